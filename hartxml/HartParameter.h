#pragma once
// HartParameter: builds and reads the FDT DTM parameter document of a HART device (templates
// "DTMParameterInstance.xml" and "DTMParameterInstance1_2.xml").
//
//   x:FDT fdt:storageState fdt:dataSetState fdt:modifiedInDevice
//     fdt:DtmDeviceType dtmDevTypeID dtmDevTypeIDVersion
//       fdt:VersionInformation name
//     x:DtmDevice fdt:tag
//       fdt:ChannelReferences / fdt:ChannelReference idref [/ fdt:ChannelInformation ...]
//       x:BusInformation / x:SlaveAddress slaveAddress fdt:readAccess fdt:writeAccess
//       x:ExportedVariables / fdt:DtmVariables / fdt:DtmVariable name / fdt:Value / (fdt:Display | fdt:Variant ...)
//
// The channel-references element is found (or created first under x:DtmDevice) by the first
// channel-reference call and kept for the object's life, also across a later Parse: one object
// serves one document.
//
// User-interface thread only.

#include "hartxml/HartXmlDocument.h"

namespace HartXml {

class HartParameter : public HartXmlDocument<_HartParameter>, public CComCoClass<HartParameter, &CLSID_HartParameter> {
public:
    BEGIN_COM_MAP(HartParameter)
        COM_INTERFACE_ENTRY(_HartParameter)
        XML_DOCUMENT_INTERFACE_ENTRIES(_HartParameter)
    END_COM_MAP()

    HartParameter();

    STDMETHOD(get_StorageState)(BSTR* state) override;
    // Does nothing when the document has no FDT element.
    STDMETHOD(put_modifiedInDevice)(VARIANT_BOOL modified) override;
    STDMETHOD(get_modifiedInDevice)(VARIANT_BOOL* modified) override;
    STDMETHOD(put_StorageState)(BSTR state) override;
    STDMETHOD(get_DataSetState)(BSTR* state) override;
    STDMETHOD(put_DataSetState)(BSTR state) override;
    STDMETHOD(get_SlaveAddress)(short* address) override;
    STDMETHOD(put_SlaveAddress)(short address) override;
    STDMETHOD(get_ReadAccess)(VARIANT_BOOL* access) override;
    STDMETHOD(put_ReadAccess)(VARIANT_BOOL access) override;
    STDMETHOD(get_WriteAccess)(VARIANT_BOOL* access) override;
    STDMETHOD(put_WriteAccess)(VARIANT_BOOL access) override;
    STDMETHOD(get_DeviceTag)(BSTR* tag) override;
    STDMETHOD(put_DeviceTag)(BSTR tag) override;
    // Both channel-reference methods log their failures under "DtmParameter" and succeed.
    STDMETHOD(AddChannelReference)(BSTR channelName, BSTR busCategory, BSTR channelMode) override;
    // Changes nothing.
    STDMETHOD(AddDtmVariables)(BSTR Name, SAFEARRAY** DtmVariables) override;
    STDMETHOD(GetExportedVariables)(SAFEARRAY** exportedVariables) override;
    // Each Add...Node method appends a new variable, also when one of that name exists.
    STDMETHOD(AddDtmVariableDisplayNode)(BSTR Name, BSTR str) override;
    STDMETHOD(AddDtmVariableVariantStringDataNode)(BSTR Name, BSTR datatype, BSTR str) override;
    STDMETHOD(AddDtmVariableVariantNumberDataNode)(BSTR Name, BSTR datatype, BSTR number) override;
    STDMETHOD(AddDtmVariableVariantTimeDataNode)(BSTR Name, BSTR datatype, BSTR time) override;
    STDMETHOD(AddDtmVariableVariantEnumeratorVariableNode)(BSTR Name, BSTR datatype, BSTR index, BSTR nameStr) override;
    STDMETHOD(AddDtmVariableVariantBitEnumeratorVariableNode)
    (BSTR Name, BSTR datatype, BSTR index, BSTR nameStr) override;
    STDMETHOD(AddDtmVariableVariantBinaryVariableNode)(BSTR Name, BSTR datatype, BSTR binData) override;
    STDMETHOD(AddDtmVariableVariantStructuredVariableNode)
    (BSTR Name, BSTR datatype, BSTR binData, BSTR bitLength, BSTR str, BSTR reference) override;
    // "1" for VARIANT_TRUE, "0" for any other value; nothing when the document has no FDT element.
    STDMETHOD(AddModifiedInDevice)(VARIANT_BOOL modifiedInDevice) override;
    STDMETHOD(AddDtmDevTypeIdandVersion)(BSTR dtmDevTypeID, BSTR dtmDevTypeIDVersion) override;
    STDMETHOD(get_VersionName)(BSTR* name) override;
    STDMETHOD(put_VersionName)(BSTR name) override;
    STDMETHOD(AddChannelReference1_2)(BSTR channelName) override;

protected:
    ~HartParameter() override;

    // Validation on parse on.
    [[nodiscard]] HRESULT OnInit() override;

private:
    [[nodiscard]] HRESULT AddReference(BSTR channelName, IXMLDOMElement** reference);
    [[nodiscard]] HRESULT AddReferenceWithInformation(BSTR channelName, BSTR busCategory, BSTR channelMode);
    [[nodiscard]] HRESULT FindChannelReferences();
    // A new variable with its value element; NewVariant adds the variant element to the value.
    [[nodiscard]] HRESULT NewVariable(BSTR name, IXMLDOMElement** value);
    [[nodiscard]] HRESULT NewVariant(BSTR name, BSTR datatype, IXMLDOMElement** variant);
    // A new variable whose variant holds one element with one attribute.
    [[nodiscard]] HRESULT AddSimpleVariant(BSTR name, BSTR datatype, std::wstring_view form,
                                           std::wstring_view attribute, BSTR value);
    [[nodiscard]] HRESULT AddEnumerator(BSTR name, BSTR datatype, std::wstring_view form, std::wstring_view variable,
                                        BSTR index, BSTR nameStr);
    [[nodiscard]] HRESULT ReadExportedVariable(IXMLDOMNode* variable, VARIANT* value) const;

    CComPtr<IXMLDOMElement> m_channelReferences;
};

}  // namespace HartXml
