#pragma once
// DisconnectRequest: fills the FDT HART DisconnectRequest document (template
// "DisconnectRequest.xml") with the communication reference of the connection to close.
//
//   x:FDT / x:DisconnectRequest communicationReference
//
// User-interface thread only.

#include "hartxml/HartXmlDocument.h"

namespace HartXml {

class DisconnectRequest : public HartXmlDocument<_DisconnectRequest>,
                          public CComCoClass<DisconnectRequest, &CLSID_DisconnectRequest> {
public:
    BEGIN_COM_MAP(DisconnectRequest)
        COM_INTERFACE_ENTRY(_DisconnectRequest)
        XML_DOCUMENT_INTERFACE_ENTRIES(_DisconnectRequest)
    END_COM_MAP()

    DisconnectRequest();

    // Logs "CommunicationReference xmlNode null" and succeeds when the document has no request
    // element.
    STDMETHOD(put_CommunicationReference)(BSTR reference) override;

protected:
    ~DisconnectRequest() override;
};

}  // namespace HartXml
