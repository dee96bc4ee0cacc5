#pragma once
// HartDeviceIdentification: loads and checks the FDT HART device-type identification document
// (instance "DTMDeviceIdentificationInstance.xml") against the identification schemas of the
// caller's schema collection. It reads no values: it tells whether loading failed and hands the
// text back through Build.
//
// The parse-error flag is set by the first failed Parse and stays set: one object per check.
//
// User-interface thread only.

#include "hartxml/HartXmlDocument.h"

namespace HartXml {

class HartDeviceIdentification : public HartXmlDocument<_HartDeviceIdentification>,
                                 public CComCoClass<HartDeviceIdentification, &CLSID_HartDeviceIdentification> {
public:
    BEGIN_COM_MAP(HartDeviceIdentification)
        COM_INTERFACE_ENTRY(_HartDeviceIdentification)
        XML_DOCUMENT_INTERFACE_ENTRIES(_HartDeviceIdentification)
    END_COM_MAP()

    HartDeviceIdentification();

    STDMETHOD(IsParseError)(VARIANT_BOOL* isError) override;

protected:
    ~HartDeviceIdentification() override;

    // Validation on parse on.
    [[nodiscard]] HRESULT OnInit() override;
    // Loads the text; a failed load, or any other failure, sets the flag and is logged. Fails only
    // before Init.
    [[nodiscard]] HRESULT ParseText(BSTR xmlData) override;

private:
    [[nodiscard]] HRESULT LoadAndBind(BSTR xmlData);

    bool m_parseError = false;
};

}  // namespace HartXml
