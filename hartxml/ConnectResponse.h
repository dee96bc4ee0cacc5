#pragma once
// ConnectResponse: reads the channel's FDT HART ConnectResponse document.
//
//   x:FDT / x:ConnectResponse fdt:tag preambleCount primaryMaster communicationReference
//             x:ShortAddress shortAddress
//             x:LongAddress manufacturerId deviceTypeId address1 address2 address3   (optional)
//           fdt:CommunicationError communicationError tag descriptor errorCode      (on failure)
//
// User-interface thread only.

#include "hartxml/HartXmlDocument.h"

namespace HartXml {

class ConnectResponse : public HartXmlDocument<_ConnectResponse>,
                        public CComCoClass<ConnectResponse, &CLSID_ConnectResponse> {
public:
    BEGIN_COM_MAP(ConnectResponse)
        COM_INTERFACE_ENTRY(_ConnectResponse)
        XML_DOCUMENT_INTERFACE_ENTRIES(_ConnectResponse)
    END_COM_MAP()

    ConnectResponse();

    STDMETHOD(get_tag)(BSTR* tag) override;
    STDMETHOD(get_PreambleCount)(short* count) override;
    STDMETHOD(get_PrimaryMaster)(VARIANT_BOOL* primaryMaster) override;
    STDMETHOD(get_CommunicationReference)(BSTR* reference) override;
    STDMETHOD(get_ShortAddress)(short* shortAddress) override;
    STDMETHOD(get_IsLongAddressSupported)(VARIANT_BOOL* supported) override;
    STDMETHOD(get_manufacturerId)(short* value) override;
    STDMETHOD(get_deviceTypeId)(short* value) override;
    STDMETHOD(get_address1)(short* value) override;
    STDMETHOD(get_address2)(short* value) override;
    STDMETHOD(get_address3)(short* value) override;
    // True when any element of the document is written "fdt:CommunicationError", at any depth.
    STDMETHOD(get_IsCommunicationError)(VARIANT_BOOL* isError) override;
    // The error element directly under the document element only.
    STDMETHOD(get_CommunicationErrorString)(BSTR* text) override;
    STDMETHOD(get_CommunicationErrorTag)(BSTR* tag) override;
    STDMETHOD(get_CommunicationErrorDescriptor)(BSTR* descriptor) override;
    STDMETHOD(get_CommunicationErrorData)(SAFEARRAY** data) override;

protected:
    ~ConnectResponse() override;
};

}  // namespace HartXml
