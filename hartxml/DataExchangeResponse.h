#pragma once
// DataExchangeResponse: reads the DataExchangeResponse document that the channel returns for one
// HART command.
//
//   x:FDT / x:DataExchangeResponse commandNumber communicationReference [burstFrame]
//             fdt:CommunicationData byteArray          (optional)
//             x:Status deviceStatus
//               x:CommunicationStatus value | x:CommandResponse value   (first child)
//           fdt:CommunicationError communicationError  (when the exchange failed)
//
// Input from the channel is not trusted: a missing element or attribute fails with
// XMLOBJ_E_OBJECTNOTSET, a value that is no number, no boolean or no even-length hex text with
// XMLOBJ_E_TYPEMISMATCH, a number outside 16 bits with XMLOBJ_E_OVERFLOW.
//
// User-interface thread only.

#include "hartxml/HartXmlDocument.h"

namespace HartXml {

class DataExchangeResponse : public HartXmlDocument<_DataExchangeResponse>,
                             public CComCoClass<DataExchangeResponse, &CLSID_DataExchangeResponse> {
public:
    BEGIN_COM_MAP(DataExchangeResponse)
        COM_INTERFACE_ENTRY(_DataExchangeResponse)
        XML_DOCUMENT_INTERFACE_ENTRIES(_DataExchangeResponse)
    END_COM_MAP()

    DataExchangeResponse();

    STDMETHOD(get_CommandNumber)(short* commandNumber) override;
    STDMETHOD(get_CommunicationReference)(BSTR* reference) override;
    // The text of the communication error under the document element (prefixed FDT root first,
    // then a root FDT in no namespace); a null string when there is none. Failures are logged
    // under "Data Exchange Response" and give the null string.
    STDMETHOD(get_CommunicationError)(BSTR* error) override;
    // False when the response element has no "burstFrame".
    STDMETHOD(get_IsBurstFrame)(VARIANT_BOOL* burst) override;
    STDMETHOD(get_CommunicationData)(SAFEARRAY** data) override;
    STDMETHOD(get_IsCommunicationDataAvailable)(VARIANT_BOOL* available) override;
    STDMETHOD(get_DeviceStatus)(short* status) override;
    // By the name of the status element's first child; HartUnkownResponse for anything else.
    STDMETHOD(get_DeviceStatusType)(HartStatusResponseType* type) override;
    STDMETHOD(get_CommunicationStatus)(short* status) override;
    STDMETHOD(get_CommandResponse)(short* responseCode) override;

protected:
    ~DataExchangeResponse() override;

private:
    [[nodiscard]] HRESULT ReadCommunicationError(BSTR* error) const;
};

}  // namespace HartXml
