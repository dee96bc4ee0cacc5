#pragma once
// Proxies of the FDT interfaces and of the GenericDtm type library's interfaces: through them a
// thread that takes the frame's, the business object's or a GUI object's interface from the
// Global Interface Table calls it on the object's own thread.
//
// Each proxy forwards every method, in order, with all its arguments (Proxy.h). Methods that hand
// out a frame, channel, DTM, GUI-object or method-host interface hand it out marshalled for the
// calling thread (MarshalOut); the document objects of IGenericDtm::Parse, the record
// information of ITypeInfoProvider::GetRecordInfo and type information go out as they are:
// they serve one thread at a time and are not bound to the thread that made them.
//
// The proxies are registered when the platform library is loaded. Any thread.

#include "platform/com/Unknown.h"

namespace wren {

// Registers the proxies of every interface family; once per process, later calls only answer
// the first one's result (S_OK, or the first failure).
HRESULT RegisterInterfaceProxies();

namespace proxies {
// One family each; S_OK, or the first failure. Called by RegisterInterfaceProxies.
HRESULT RegisterGenericDtmProxies();
HRESULT RegisterFdtFrameProxies();
HRESULT RegisterFdtCommunicationProxies();
HRESULT RegisterFdtDtmProxies();
}  // namespace proxies

}  // namespace wren
