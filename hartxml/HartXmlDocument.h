#pragma once
// HartXmlDocument<DefaultInterface>: the common part of the HART document classes, on top of the
// document object frame (XmlDocumentComObject). What the HART classes add to the frame:
// - Parse binds the fixed prefixes of the class (x for the class's FDT schema namespace, fdt for
//   the FDT data types) and succeeds whether or not the text loaded; a failed load is logged as
//   "IXmlParser_Parse::" and the parser's reason under the class's source.
// - Members that handle their own failures log under sources of their own ("DtmParameter",
//   "Data Exchange Response", ...), with the error number and description after a prefix.
// - Byte arrays ("byteArray", "errorCode") are read and written as SAFEARRAYs of VT_UI1.
// - Element procedures that insert a node first or detach it.
//
// User-interface thread only (apartment-threaded objects that share nothing).

#include "hartxml/HartXmlInterfaces.h"
#include "xmldocs/frame/XmlDocumentComObject.h"

#include <string>
#include <string_view>

namespace HartXml {

// The namespace bindings of the classes (SelectionNamespaces values).
inline constexpr std::wstring_view kCommunicationNamespaces =
    L"xmlns:x='x-schema:FDTHARTCommunicationSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'";
inline constexpr std::wstring_view kParameterNamespaces =
    L"xmlns:x='x-schema:DTMParameterSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'";
inline constexpr std::wstring_view kChannelParameterNamespaces =
    L"xmlns:x='x-schema:FDTHARTChannelParameterSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'";
inline constexpr std::wstring_view kDeviceIdentificationNamespaces =
    L"xmlns:x='x-schema:FDTHARTDeviceTypeIdentSchema.xml' "
    L"xmlns:hartident='x-schema:FDTHARTIdentSchema.xml' "
    L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml' "
    L"xmlns:ident='x-schema:DTMIdentSchema.xml'";

// The namespace of the HART communication documents (elements created through a namespace URI).
inline constexpr std::wstring_view kCommunicationNamespaceUri = L"x-schema:FDTHARTCommunicationSchema.xml";
// The namespace of the FDT data types (the prefix fdt of every class).
inline constexpr std::wstring_view kDataTypesNamespaceUri = L"x-schema:FDTDataTypesSchema.xml";

// Whether a node is the element of that namespace and local name, whatever prefix the document
// writes for the namespace.
[[nodiscard]] HRESULT IsElementNamed(IXMLDOMNode* node, std::wstring_view namespaceUri, std::wstring_view localName,
                                     bool* named);

// The separators between error number and description in the failure lines.
inline constexpr std::wstring_view kBlankSeparator = L"  ";
inline constexpr std::wstring_view kDescriptionSeparator = L" ,Description = ";

// prefix, the error number in decimal (XmlErrorNumber), separator and the error's description.
std::wstring FailureText(std::wstring_view prefix, HRESULT failure, std::wstring_view separator);

// The logger's Error under source; XMLOBJ_E_OBJECTNOTSET without a logger.
[[nodiscard]] HRESULT LogErrorTo(IGenericDtm* logger, std::wstring_view source, std::wstring_view text);

// A typed value as a byte array: the array of a VT_ARRAY | VT_UI1 value (taken from value),
// XMLOBJ_E_TYPEMISMATCH for any other value.
[[nodiscard]] HRESULT TakeByteArray(VARIANT* value, SAFEARRAY** bytes);

// DISP_E_TYPEMISMATCH as XMLOBJ_E_TYPEMISMATCH, DISP_E_OVERFLOW as XMLOBJ_E_OVERFLOW; every other
// result as it is.
[[nodiscard]] HRESULT ToAutomationError(HRESULT hr) noexcept;

// The decimal text of a number.
std::wstring DecimalText(long value);

template <class DefaultInterface>
class HartXmlDocument : public XmlDocumentComObject<DefaultInterface> {
protected:
    HartXmlDocument(std::wstring sourceName, std::wstring_view selectionNamespaces)
        : XmlDocumentComObject<DefaultInterface>(std::move(sourceName)), m_selectionNamespaces(selectionNamespaces)
    {}
    ~HartXmlDocument() override = default;

    [[nodiscard]] HRESULT ParseText(BSTR xmlData) override
    {
        return this->ParseFixedListForm(xmlData, m_selectionNamespaces);
    }

    std::wstring_view SelectionNamespaces() const noexcept { return m_selectionNamespaces; }

    // The puts of the frame, reporting a value that the attribute's type cannot hold as the
    // automation errors the gets give (XMLOBJ_E_TYPEMISMATCH, XMLOBJ_E_OVERFLOW). They hide the
    // frame's forms in the HART classes.
    [[nodiscard]] static HRESULT WriteAttribute(IXMLDOMNode* element, std::wstring_view name, const VARIANT& value)
    {
        return ToAutomationError(XmlDocumentObject::WriteAttribute(element, name, value));
    }
    [[nodiscard]] HRESULT PutAttributeValue(const XmlNodePath& path, std::wstring_view name, const VARIANT& value)
    {
        return ToAutomationError(XmlDocumentObject::PutAttributeValue(path, name, value));
    }
    [[nodiscard]] HRESULT PutString(const XmlNodePath& path, std::wstring_view name, BSTR value)
    {
        return ToAutomationError(XmlDocumentObject::PutString(path, name, value));
    }
    [[nodiscard]] HRESULT PutShort(const XmlNodePath& path, std::wstring_view name, short value)
    {
        return ToAutomationError(XmlDocumentObject::PutShort(path, name, value));
    }
    [[nodiscard]] HRESULT PutLong(const XmlNodePath& path, std::wstring_view name, LONG value)
    {
        return ToAutomationError(XmlDocumentObject::PutLong(path, name, value));
    }
    [[nodiscard]] HRESULT PutBool(const XmlNodePath& path, std::wstring_view name, VARIANT_BOOL value)
    {
        return ToAutomationError(XmlDocumentObject::PutBool(path, name, value));
    }
    [[nodiscard]] HRESULT PutDate(const XmlNodePath& path, std::wstring_view name, DATE value)
    {
        return ToAutomationError(XmlDocumentObject::PutDate(path, name, value));
    }

    // The logger's Error under a source of the member's own.
    [[nodiscard]] HRESULT LogErrorAs(std::wstring_view source, std::wstring_view text)
    {
        return LogErrorTo(this->Logger(), source, text);
    }

    // The failure handler of the members that catch their failures: logs prefix, the error
    // number, separator and the description under source and succeeds (fails only when the
    // logger is missing or fails).
    [[nodiscard]] HRESULT HandleFailureAs(std::wstring_view source, std::wstring_view prefix, HRESULT failure,
                                          std::wstring_view separator = kBlankSeparator)
    {
        const HRESULT hr = LogErrorAs(source, FailureText(prefix, failure, separator));
        return FAILED(hr) ? hr : S_OK;
    }

    // The presence test of the Is... properties: VARIANT_TRUE when the XPath selects a node.
    [[nodiscard]] HRESULT IsPresent(std::wstring_view xpath, VARIANT_BOOL* present) const
    {
        if (present == nullptr) return E_POINTER;
        *present = VARIANT_FALSE;
        CComPtr<IXMLDOMNode> node;
        const HRESULT hr = this->SelectNode(xpath, &node);
        if (FAILED(hr)) return hr;
        *present = node ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }

    // A byte-array attribute of the element found by path.
    [[nodiscard]] HRESULT GetBytes(const XmlNodePath& path, std::wstring_view name, SAFEARRAY** bytes) const
    {
        if (bytes == nullptr) return E_POINTER;
        *bytes = nullptr;
        CComVariant value;
        const HRESULT hr = this->GetAttributeValue(path, name, static_cast<VARTYPE>(VT_ARRAY | VT_UI1), &value);
        if (FAILED(hr)) return hr;
        return TakeByteArray(&value, bytes);
    }

    // The attribute's typed value as the DOM gives it, without conversion.
    [[nodiscard]] static HRESULT ReadTypedValue(IXMLDOMNode* element, std::wstring_view name, VARIANT* value)
    {
        CComPtr<IXMLDOMNode> attribute;
        HRESULT hr = XmlDocumentObject::FindAttribute(element, name, &attribute);
        if (FAILED(hr)) return hr;
        hr = attribute->get_nodeTypedValue(value);
        if (hr == DISP_E_TYPEMISMATCH) return XMLOBJ_E_TYPEMISMATCH;
        if (hr == DISP_E_OVERFLOW) return XMLOBJ_E_OVERFLOW;
        return hr;
    }

    // A new element by its literal qualified name, not yet attached.
    [[nodiscard]] HRESULT NewElement(std::wstring_view name, IXMLDOMElement** element) const
    {
        *element = nullptr;
        IXMLDOMDocument2* document = this->Document();
        if (document == nullptr) return XMLOBJ_E_OBJECTNOTSET;
        CComBSTR tag(name);
        if (!tag) return E_OUTOFMEMORY;
        return document->createElement(tag, element);
    }

    // Inserts child before the first child of parent, or appends it when parent has none.
    [[nodiscard]] static HRESULT InsertFirst(IXMLDOMNode* parent, IXMLDOMNode* child)
    {
        if (parent == nullptr || child == nullptr) return XMLOBJ_E_OBJECTNOTSET;
        CComPtr<IXMLDOMNode> first;
        HRESULT hr = parent->get_firstChild(&first);
        if (FAILED(hr)) return hr;
        CComVariant before;
        if (first) before = CComVariant(static_cast<IUnknown*>(first.p));
        CComPtr<IXMLDOMNode> inserted;
        return parent->insertBefore(child, before, &inserted);
    }

    // Appends child to parent.
    [[nodiscard]] static HRESULT AppendChild(IXMLDOMNode* parent, IXMLDOMNode* child)
    {
        if (parent == nullptr || child == nullptr) return XMLOBJ_E_OBJECTNOTSET;
        CComPtr<IXMLDOMNode> appended;
        return parent->appendChild(child, &appended);
    }

    // Removes child from parent.
    [[nodiscard]] static HRESULT RemoveChild(IXMLDOMNode* parent, IXMLDOMNode* child)
    {
        if (parent == nullptr || child == nullptr) return XMLOBJ_E_OBJECTNOTSET;
        CComPtr<IXMLDOMNode> removed;
        return parent->removeChild(child, &removed);
    }

    // A new element by its literal qualified name (no namespace declaration of its own), with one
    // attribute, appended to parent.
    [[nodiscard]] HRESULT AppendElementWithAttribute(IXMLDOMNode* parent, std::wstring_view name,
                                                     std::wstring_view attribute, std::wstring_view value,
                                                     IXMLDOMElement** element)
    {
        HRESULT hr = this->CreateElement(parent, name, element);
        if (FAILED(hr)) return hr;
        return this->AddAttribute(*element, attribute, value);
    }

private:
    std::wstring_view m_selectionNamespaces;
};

}  // namespace HartXml
