#pragma once
// XmlDocumentObject: what every document object of the document libraries shares. An object
// wraps one DOM document; the client hands it a logger and a schema collection (Init), loads
// a text into it (Parse), reads or changes values through the class's own members and takes
// the text back (Build).
//
// A document class derives from XmlDocumentComObject<DefaultInterface> (XmlDocumentComObject.h),
// which implements IXmlObject, IXmlParser and IXmlBuilder on top of this class, and reaches its
// values through the helpers below:
// - A value sits in an attribute of an element. The element is found by an XPath (evaluated
//   with the selection namespaces that Parse set, first match) or by a tag name (the first
//   element of that name as written, prefix included); the attribute by its qualified name as
//   written ("fdt:tag" is not "tag").
// - Gets read the attribute's typed value and convert it to the property's type as
//   VariantChangeType does; puts set the typed value. A put never creates an element or an
//   attribute.
// - A missing document (a call before Init), element or attribute fails with
//   XMLOBJ_E_OBJECTNOTSET, a value that does not convert with XMLOBJ_E_TYPEMISMATCH or
//   XMLOBJ_E_OVERFLOW; a failing DOM call fails with its own HRESULT (a value holding a
//   character XML cannot hold, XML_E_INVALID_CHARACTER). Nothing is logged.
//
// User-interface thread only: objects are apartment-threaded and hold no shared state. Debug
// builds check it (the thread of the first call to Init or to a member that reads the document).

#include "platform/automation/ComBstr.h"
#include "platform/automation/ComVariant.h"
#include "platform/gendtm/GenericDtm.h"
#include "platform/gendtm/XmlDocument.h"
#include "platform/threading/ThreadChecker.h"
#include "platform/xml/XmlDom.h"
#include "xmldocs/frame/XmlObjectErrors.h"

#include <string>
#include <string_view>

// Where a value's element is: an XPath or a tag name.
struct XmlNodePath {
    enum class Kind { XPath, Tag };
    Kind kind;
    std::wstring_view text;

    static constexpr XmlNodePath XPath(std::wstring_view xpath) { return {Kind::XPath, xpath}; }
    static constexpr XmlNodePath Tag(std::wstring_view tag) { return {Kind::Tag, tag}; }
};

class XmlDocumentObject {
public:
    XmlDocumentObject(const XmlDocumentObject&) = delete;
    XmlDocumentObject& operator=(const XmlDocumentObject&) = delete;

    // The bodies of IXmlObject::Init, IXmlParser::Parse and IXmlBuilder::Build.
    //
    // Init keeps the logger, creates a new document (dropping an earlier one with all it held),
    // gives it the schema collection and turns asynchronous loading off, then calls OnInit.
    // When any step fails (an object that is not a schema collection gives E_INVALIDARG) the
    // object keeps no document.
    [[nodiscard]] HRESULT InitObject(IGenericDtm* dtmLog, IDispatch* schemaCollection);
    // The class's form of Parse; the common form unless the class overrides it.
    [[nodiscard]] virtual HRESULT ParseText(BSTR xmlData);
    // The document as the DOM serialises it; an empty text when nothing is loaded.
    [[nodiscard]] HRESULT BuildText(BSTR* xml);

    // The log source of the class (its class name unless it says otherwise).
    const std::wstring& SourceName() const noexcept { return m_sourceName; }

    // The prefix that the common Parse form binds to the namespace of the document element.
    static constexpr std::wstring_view kRootPrefix = L"fdt";

    // ---- Node helpers (stateless) --------------------------------------------------------------
    // A node as an element (XMLOBJ_E_OBJECTNOTSET for null, XMLOBJ_E_TYPEMISMATCH for another kind).
    [[nodiscard]] static HRESULT AsElement(IXMLDOMNode* node, IXMLDOMElement** element);

    // The attribute of an element by its qualified name as written, or S_FALSE and null.
    [[nodiscard]] static HRESULT LookUpAttribute(IXMLDOMNode* element, std::wstring_view name, IXMLDOMNode** attribute);
    // The same, failing with XMLOBJ_E_OBJECTNOTSET when the attribute is missing.
    [[nodiscard]] static HRESULT FindAttribute(IXMLDOMNode* element, std::wstring_view name, IXMLDOMNode** attribute);
    // The attribute's typed value converted to type.
    [[nodiscard]] static HRESULT ReadAttribute(IXMLDOMNode* element, std::wstring_view name, VARTYPE type,
                                               VARIANT* value);
    // Sets the typed value of an existing attribute.
    [[nodiscard]] static HRESULT WriteAttribute(IXMLDOMNode* element, std::wstring_view name, const VARIANT& value);

protected:
    explicit XmlDocumentObject(std::wstring sourceName);
    virtual ~XmlDocumentObject();

    // Called at the end of Init, for settings of the class's own (such as validateOnParse).
    [[nodiscard]] virtual HRESULT OnInit() { return S_OK; }

    IXMLDOMDocument2* Document() const noexcept { return m_document; }
    IGenericDtm* Logger() const noexcept { return m_dtmLog; }

    // ---- Parse forms and their steps --------------------------------------------------------
    // Common form: load, log a failed load, select with XPath and bind kRootPrefix to the
    // namespace of the document element. Fails with XMLOBJ_E_OBJECTNOTSET when nothing loaded.
    [[nodiscard]] HRESULT ParseCommonForm(BSTR xmlData);
    // Fixed-list form: select with XPath and the given namespaces, load, log a failed load;
    // succeeds even when nothing loaded.
    [[nodiscard]] HRESULT ParseFixedListForm(BSTR xmlData, std::wstring_view selectionNamespaces);
    // loadXML; a failed load is logged as "IXmlParser_Parse::" and the parser's reason under
    // the source name and reported through loaded (the document is then empty). Fails only
    // when there is no document, the DOM fails or the logger does.
    [[nodiscard]] HRESULT LoadText(BSTR xmlData, bool* loaded);
    // SelectionLanguage "XPath" and SelectionNamespaces as given.
    [[nodiscard]] HRESULT SetSelectionNamespaces(std::wstring_view selectionNamespaces);
    // SelectionLanguage "XPath" and SelectionNamespaces binding prefix to the namespace of the
    // document element (XMLOBJ_E_OBJECTNOTSET without one).
    [[nodiscard]] HRESULT BindRootNamespace(std::wstring_view prefix = kRootPrefix);

    // ---- Logging -----------------------------------------------------------------------------
    // The logger's Error or Debug with the source name; XMLOBJ_E_OBJECTNOTSET before Init.
    [[nodiscard]] HRESULT LogError(std::wstring_view text);
    [[nodiscard]] HRESULT LogDebug(std::wstring_view text);
    // The logging handler of the procedures that catch their failures: logs label followed by
    // the reason of the document's last parse error, then label, errorLabel, "ErroCode = ",
    // the result code as a signed number, " ,Description = " and the description, and returns
    // S_OK. Fails with
    // XMLOBJ_E_OBJECTNOTSET when there is no logger, or with the logger's own failure.
    [[nodiscard]] HRESULT HandleFailure(std::wstring_view label, std::wstring_view errorLabel, HRESULT failure);
    // The reason text of the document's last parse error; empty when there is none.
    std::wstring LastParseErrorReason() const;

    // ---- Nodes ---------------------------------------------------------------------------------
    // The first node the XPath selects, or S_FALSE and null when none does (the presence test).
    [[nodiscard]] HRESULT SelectNode(std::wstring_view xpath, IXMLDOMNode** node) const;
    // The first element the path finds; XMLOBJ_E_OBJECTNOTSET when there is none,
    // XMLOBJ_E_TYPEMISMATCH when the node found is not an element.
    [[nodiscard]] HRESULT FindElement(const XmlNodePath& path, IXMLDOMElement** element) const;
    [[nodiscard]] HRESULT SelectElement(std::wstring_view xpath, IXMLDOMElement** element) const
    {
        return FindElement(XmlNodePath::XPath(xpath), element);
    }
    // All elements of a tag as written, in document order.
    [[nodiscard]] HRESULT ElementsByTag(std::wstring_view tag, IXMLDOMNodeList** elements) const;
    // Value of an attribute of the element found by path, converted to type.
    [[nodiscard]] HRESULT GetAttributeValue(const XmlNodePath& path, std::wstring_view name, VARTYPE type,
                                            VARIANT* value) const;
    [[nodiscard]] HRESULT PutAttributeValue(const XmlNodePath& path, std::wstring_view name, const VARIANT& value);

    // The typed accessors of the properties.
    [[nodiscard]] HRESULT GetString(const XmlNodePath& path, std::wstring_view name, BSTR* value) const;
    [[nodiscard]] HRESULT GetShort(const XmlNodePath& path, std::wstring_view name, short* value) const;
    [[nodiscard]] HRESULT GetLong(const XmlNodePath& path, std::wstring_view name, LONG* value) const;
    [[nodiscard]] HRESULT GetBool(const XmlNodePath& path, std::wstring_view name, VARIANT_BOOL* value) const;
    [[nodiscard]] HRESULT GetDate(const XmlNodePath& path, std::wstring_view name, DATE* value) const;
    [[nodiscard]] HRESULT PutString(const XmlNodePath& path, std::wstring_view name, BSTR value);
    [[nodiscard]] HRESULT PutShort(const XmlNodePath& path, std::wstring_view name, short value);
    [[nodiscard]] HRESULT PutLong(const XmlNodePath& path, std::wstring_view name, LONG value);
    [[nodiscard]] HRESULT PutBool(const XmlNodePath& path, std::wstring_view name, VARIANT_BOOL value);
    [[nodiscard]] HRESULT PutDate(const XmlNodePath& path, std::wstring_view name, DATE value);

    // ---- Element and attribute procedures ---------------------------------------------------------
    // A new element in namespaceUri (createNode), appended as the last child of parent. A
    // prefixed name keeps its prefix.
    [[nodiscard]] HRESULT CreateElementWithNameSpace(IXMLDOMNode* parent, std::wstring_view name,
                                                     std::wstring_view namespaceUri, IXMLDOMElement** element);
    // A new element without a namespace of its own (createElement), appended as the last child
    // of parent; a prefixed name binds to whatever the prefix means where it is put.
    [[nodiscard]] HRESULT CreateElement(IXMLDOMNode* parent, std::wstring_view name, IXMLDOMElement** element);
    // A new attribute with a text value put on the element, replacing one of the same name.
    [[nodiscard]] HRESULT AddAttribute(IXMLDOMElement* element, std::wstring_view name, std::wstring_view value);

    // A parsed document may go to another thread (IGenericDtm::Parse makes documents for its
    // caller's threads): its next user owns it from then on.
    void HandOver() { m_thread.Detach(); }

private:
    [[nodiscard]] HRESULT RequireDocument() const;
    [[nodiscard]] HRESULT Log(bool error, std::wstring_view text);

    std::wstring m_sourceName;
    CComPtr<IGenericDtm> m_dtmLog;
    CComPtr<IXMLDOMDocument2> m_document;
    wren::ThreadChecker m_thread;
};

// A BSTR argument as a view of its whole length, zeros included (null is empty): a zero inside
// a value reaches the DOM, which refuses it, instead of cutting the value short. Only for real
// BSTRs, never for plain wide literals.
inline std::wstring_view BstrView(const wchar_t* text) noexcept
{
    return text != nullptr ? std::wstring_view(text, SysStringLen(const_cast<BSTR>(text))) : std::wstring_view();
}
