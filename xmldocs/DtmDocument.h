#pragma once
// DtmDocument: the DTM's documentation document (a header with the device's and the DTM's
// identity, and groups of documented variables with value, description and status and
// optionally unit and range), filled from the template "DocumentTemplate.xml".
//
// Parse keeps three elements of the template: the root, its first child (the header) and its
// second child (the body, which holds the groups). The setters write existing attributes of
// these and do nothing when the element is missing; groups and variables are appended.
//
// User-interface thread only.

#include "platform/com/ComObject.h"
#include "xmldocs/GenericDtmWrenR1.h"
#include "xmldocs/frame/XmlDocumentComObject.h"

class DtmDocument : public XmlDocumentComObject<_DtmDocument>,
                    public IDispatchImpl<IGenericDtmDocument>,
                    public CComCoClass<DtmDocument, &CLSID_DtmDocument> {
public:
    BEGIN_COM_MAP(DtmDocument)
        COM_INTERFACE_ENTRY(_DtmDocument)
        XML_DOCUMENT_INTERFACE_ENTRIES(_DtmDocument)
        COM_INTERFACE_ENTRY(IGenericDtmDocument)
    END_COM_MAP()

    // The namespace of the groups and variables the class creates.
    static constexpr std::wstring_view kNamespace = L"x-schema:DTMDocumentationSchema.xml";

    // Loads the text; a failed load is logged and succeeds with nothing kept.
    HRESULT ParseText(BSTR xmlData) override;

    // IGenericDtmDocument
    STDMETHOD(AddGroup)(BSTR groupName) override;
    STDMETHOD(AddVariable)(BSTR groupName, BSTR variableName, BSTR value, BSTR description, BSTR status) override;
    STDMETHOD(AddVariableWithRange)
    (BSTR groupName, BSTR variableName, BSTR value, BSTR description, BSTR lowerRange, BSTR upperRange,
     BSTR status) override;
    STDMETHOD(AddVariableWithUnit)
    (BSTR groupName, BSTR variableName, BSTR value, BSTR description, BSTR unitValue, BSTR unitDescription,
     BSTR status) override;
    STDMETHOD(AddVariableWithUnitAndRange)
    (BSTR groupName, BSTR variableName, BSTR value, BSTR description, BSTR unitValue, BSTR unitDescription,
     BSTR lowerRange, BSTR upperRange, BSTR status) override;
    STDMETHOD(SetDate)(BSTR dtmDate) override;
    STDMETHOD(SetDeviceDate)(BSTR deviceDate) override;
    STDMETHOD(SetDeviceDescriptor)(BSTR deviceDescriptor) override;
    STDMETHOD(SetDeviceName)(BSTR deviceName) override;
    STDMETHOD(SetDeviceTypeId)(BSTR deviceTypeId) override;
    STDMETHOD(SetDeviceTypeInformation)(BSTR deviceTypeInfo) override;
    STDMETHOD(SetMainGroupImage)(BSTR title, BSTR path) override;
    STDMETHOD(SetMainGroupTitle)(BSTR sectionTitle) override;
    STDMETHOD(SetManufacturerId)(BSTR id) override;
    STDMETHOD(SetClassificationId)(BSTR id) override;
    STDMETHOD(SetTitle)(BSTR title) override;
    STDMETHOD(SetVendorName)(BSTR vendorName) override;
    STDMETHOD(SetVersion)(BSTR version) override;

    // _DtmDocument: the members above under their own names, the common interfaces, then the
    // element procedures.
    STDMETHOD(IGenericDtmDocument_AddGroup)(BSTR groupName) override;
    STDMETHOD(IGenericDtmDocument_AddVariable)
    (BSTR groupName, BSTR variableName, BSTR value, BSTR description, BSTR status) override;
    STDMETHOD(IGenericDtmDocument_AddVariableWithRange)
    (BSTR groupName, BSTR variableName, BSTR value, BSTR description, BSTR lowerRange, BSTR upperRange,
     BSTR status) override;
    STDMETHOD(IGenericDtmDocument_AddVariableWithUnit)
    (BSTR groupName, BSTR variableName, BSTR value, BSTR description, BSTR unitValue, BSTR unitDescription,
     BSTR status) override;
    STDMETHOD(IGenericDtmDocument_AddVariableWithUnitAndRange)
    (BSTR groupName, BSTR variableName, BSTR value, BSTR description, BSTR unitValue, BSTR unitDescription,
     BSTR lowerRange, BSTR upperRange, BSTR status) override;
    STDMETHOD(IGenericDtmDocument_SetDate)(BSTR dtmDate) override;
    STDMETHOD(IGenericDtmDocument_SetDeviceDate)(BSTR deviceDate) override;
    STDMETHOD(IGenericDtmDocument_SetDeviceDescriptor)(BSTR deviceDescriptor) override;
    STDMETHOD(IGenericDtmDocument_SetDeviceName)(BSTR deviceName) override;
    STDMETHOD(IGenericDtmDocument_SetDeviceTypeId)(BSTR deviceTypeId) override;
    STDMETHOD(IGenericDtmDocument_SetDeviceTypeInformation)(BSTR deviceTypeInfo) override;
    STDMETHOD(IGenericDtmDocument_SetMainGroupImage)(BSTR title, BSTR path) override;
    STDMETHOD(IGenericDtmDocument_SetMainGroupTitle)(BSTR sectionTitle) override;
    STDMETHOD(IGenericDtmDocument_SetManufacturerId)(BSTR id) override;
    STDMETHOD(IGenericDtmDocument_SetClassificationId)(BSTR id) override;
    STDMETHOD(IGenericDtmDocument_SetTitle)(BSTR title) override;
    STDMETHOD(IGenericDtmDocument_SetVendorName)(BSTR vendorName) override;
    STDMETHOD(IGenericDtmDocument_SetVersion)(BSTR version) override;
    STDMETHOD(IXmlBuilder_Build)(BSTR* xml) override;
    STDMETHOD(IXmlObject_Init)(IGenericDtm* dtmLog, IDispatch* schemaCollection) override;
    STDMETHOD(IXmlParser_Parse)(BSTR xmlData) override;
    STDMETHOD(CreateElementWithNameSpace)
    (IXMLDOMElement* parentElement, BSTR elementName, IXMLDOMElement** element) override;
    STDMETHOD(CreateElement)(IXMLDOMElement* parentElement, BSTR elementName, IXMLDOMElement** element) override;
    STDMETHOD(AddAttribute)(IXMLDOMElement** nodeElement, BSTR attrbuteName, BSTR value) override;
    STDMETHOD(AddVariableWithUnit)
    (IXMLDOMElement** variableElement, BSTR unitValue, BSTR unitDescription, IXMLDOMElement** variable) override;
    STDMETHOD(AddVariableWithRange)
    (IXMLDOMElement** variableElement, BSTR lowerRange, BSTR upperRange, IXMLDOMElement** variable) override;

protected:
    DtmDocument();
    ~DtmDocument() override;

private:
    enum class Part { Root, Header, Body };

    [[nodiscard]] HRESULT DoAddGroup(BSTR groupName);
    // The last group of that name below the body's position, or null.
    [[nodiscard]] HRESULT FindGroup(std::wstring_view groupName, IXMLDOMElement** group);
    // A new variable in the group, or null when there is no such group.
    [[nodiscard]] HRESULT AddDocumentVariable(BSTR groupName, BSTR variableName, BSTR value, BSTR description,
                                              BSTR status, IXMLDOMElement** variable);
    [[nodiscard]] HRESULT AddUnit(IXMLDOMElement* variableElement, BSTR unitValue, BSTR unitDescription,
                                  IXMLDOMElement** variable);
    [[nodiscard]] HRESULT AddRange(IXMLDOMElement* variableElement, BSTR lowerRange, BSTR upperRange);
    [[nodiscard]] HRESULT AddVariableWith(BSTR groupName, BSTR variableName, BSTR value, BSTR description, BSTR status,
                                          BSTR unitValue, BSTR unitDescription, BSTR lowerRange, BSTR upperRange,
                                          bool withUnit, bool withRange);
    // Sets an existing attribute of the root, header or body; nothing when that is missing.
    [[nodiscard]] HRESULT SetPartAttribute(Part part, std::wstring_view attribute, BSTR value);
    [[nodiscard]] HRESULT DoSetMainGroupImage(BSTR title, BSTR path);

    CComPtr<IXMLDOMElement> m_root;
    CComPtr<IXMLDOMElement> m_header;
    CComPtr<IXMLDOMElement> m_body;
};
