#pragma once
// DisconnectResponse: reads the communication reference back from an FDT HART DisconnectResponse.
//
//   x:FDT / x:DisconnectResponse communicationReference
//
// User-interface thread only.

#include "hartxml/HartXmlDocument.h"

namespace HartXml {

class DisconnectResponse : public HartXmlDocument<_DisconnectResponse>,
                           public CComCoClass<DisconnectResponse, &CLSID_DisconnectResponse> {
public:
    BEGIN_COM_MAP(DisconnectResponse)
        COM_INTERFACE_ENTRY(_DisconnectResponse)
        XML_DOCUMENT_INTERFACE_ENTRIES(_DisconnectResponse)
    END_COM_MAP()

    DisconnectResponse();

    STDMETHOD(get_CommunicationReference)(BSTR* reference) override;

protected:
    ~DisconnectResponse() override;
};

}  // namespace HartXml
