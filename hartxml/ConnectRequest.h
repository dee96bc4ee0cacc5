#pragma once
// ConnectRequest: fills the FDT HART ConnectRequest document (template "ConnectRequest.xml") that
// opens a connection to the device: device tag, polling address and optionally a long address.
//
//   x:FDT / x:ConnectRequest fdt:tag
//             LongAddress manufacturerId deviceTypeId address1 address2 address3   (LongAddress)
//             x:ShortAddress shortAddress
//
// User-interface thread only.

#include "hartxml/HartXmlDocument.h"

namespace HartXml {

class ConnectRequest : public HartXmlDocument<_ConnectRequest>,
                       public CComCoClass<ConnectRequest, &CLSID_ConnectRequest> {
public:
    BEGIN_COM_MAP(ConnectRequest)
        COM_INTERFACE_ENTRY(_ConnectRequest)
        XML_DOCUMENT_INTERFACE_ENTRIES(_ConnectRequest)
    END_COM_MAP()

    ConnectRequest();

    STDMETHOD(put_tag)(BSTR tag) override;
    STDMETHOD(put_ShortAddress)(LONG shortAddress) override;
    // Logs "Connect Request Node null" and succeeds when the document has no request element.
    STDMETHOD(LongAddress)
    (short manufacturerId, short deviceTypeId, short address1, short address2, short address3) override;

protected:
    ~ConnectRequest() override;
};

}  // namespace HartXml
