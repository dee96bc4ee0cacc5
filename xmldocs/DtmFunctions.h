#pragma once
// DtmFunctions: a DTM functions document to which document entries (label, help text, path and
// MIME type) are appended, under the first child element of the document element.
// User-interface thread only.

#include "platform/com/ComObject.h"
#include "xmldocs/GenericDtmWrenR1.h"
#include "xmldocs/frame/XmlDocumentComObject.h"

class DtmFunctions : public XmlDocumentComObject<_DtmFunctions>, public CComCoClass<DtmFunctions, &CLSID_DtmFunctions> {
public:
    BEGIN_COM_MAP(DtmFunctions)
        COM_INTERFACE_ENTRY(_DtmFunctions)
        XML_DOCUMENT_INTERFACE_ENTRIES(_DtmFunctions)
    END_COM_MAP()

    // Loads the text (a failed load is logged), binds "fdt" to the namespace of the document
    // element and finds where documents go: the first child of "fdt:FDT". A document without
    // "fdt:FDT" is logged and accepted (AddDocument then fails); a first child that is not an
    // element fails Parse.
    HRESULT ParseText(BSTR xmlData) override;

    // _DtmFunctions
    // Puts a new attribute with a text value on the element, replacing one of the same name.
    STDMETHOD(AddAttribute)(IXMLDOMElement** nodeElement, BSTR attrbuteName, BSTR value) override;
    // A new element of the functions namespace, appended as the last child of parentElement.
    STDMETHOD(CreateElementWithNameSpace)
    (IXMLDOMElement* parentElement, BSTR elementName, IXMLDOMElement** element) override;
    // Appends a Document entry (label, help, path) with its MimeType.
    STDMETHOD(put_AddDocument)(BSTR labelName, BSTR mimeType, BSTR helpText, BSTR path) override;

protected:
    DtmFunctions();
    ~DtmFunctions() override;

    HRESULT OnInit() override;

private:
    CComPtr<IXMLDOMElement> m_root;
    CComPtr<IXMLDOMElement> m_documentsParent;
};
