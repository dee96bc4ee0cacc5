#pragma once
// DataExchangeRequest: builds the FDT HART DataExchangeRequest document (template
// "DataExchangeRequest.xml") that carries one HART command to the channel.
//
//   x:FDT / x:DataExchangeRequest commandNumber communicationReference
//             fdt:CommunicationData byteArray      (first child; left out unless written)
//
// A command without request data sends no data element: as long as CommunicationData has not been
// written, every Build removes the first child of the request element. The flag that tells is
// set by the first successful CommunicationData and stays set for the object's life.
//
// User-interface thread only.

#include "hartxml/HartXmlDocument.h"

namespace HartXml {

class DataExchangeRequest : public HartXmlDocument<_DataExchangeRequest>,
                            public CComCoClass<DataExchangeRequest, &CLSID_DataExchangeRequest> {
public:
    BEGIN_COM_MAP(DataExchangeRequest)
        COM_INTERFACE_ENTRY(_DataExchangeRequest)
        XML_DOCUMENT_INTERFACE_ENTRIES(_DataExchangeRequest)
    END_COM_MAP()

    DataExchangeRequest();

    STDMETHOD(put_CommandNumber)(short commandNumber) override;
    STDMETHOD(put_CommunicationReference)(BSTR reference) override;
    // data: a one-dimensional array of bytes (a null array writes no bytes).
    STDMETHOD(put_CommunicationData)(SAFEARRAY** data) override;

    // IXmlBuilder: fails without text when the data element is to be removed and the request
    // element is missing or has no child.
    STDMETHOD(Build)(BSTR* xml) override;

protected:
    ~DataExchangeRequest() override;

private:
    bool m_dataSet = false;
};

}  // namespace HartXml
