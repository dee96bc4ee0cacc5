#pragma once
// The outside method host "DTM.ActiveXHost": a process of its own that shows a method's GUI
// object in a window of its own.

#include "platform/automation/Dispatch.h"

struct IDtm;

DECLARE_IID(IActiveXHost, "65B0A2D0-A450-4189-B476-517B3234D6C5");

inline constexpr wchar_t kProgIdActiveXHost[] = L"DTM.ActiveXHost";

// Dual interface.
struct IActiveXHost : IDispatch {
    // Creates the method's GUI object in the host's process and initialises it with invokeId,
    // the function-call document and the business object; hostDescription is the INI text of
    // IGenericDtmExternal::GetMeta. result is not used by the DTM.
    STDMETHOD(Init)(BSTR invokeId, BSTR functionCall, BSTR hostDescription, IDtm* dtm, VARIANT_BOOL* result) PURE;
    // force VARIANT_FALSE asks the host to close its window, VARIANT_TRUE forces it; closed
    // tells whether the window closed.
    STDMETHOD(CloseActiveXHostWindow)(VARIANT_BOOL force, VARIANT_BOOL* closed) PURE;
    // Brings the host's window to the front.
    STDMETHOD(Activate)() PURE;
    // Fails once the host's process has ended.
    STDMETHOD(GetProcessId)(LONG* processId) PURE;

protected:
    ~IActiveXHost() = default;
};
