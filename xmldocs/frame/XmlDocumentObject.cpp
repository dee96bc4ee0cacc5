/*
 * Wraps one MSXML document and a log for the document classes. InitObject creates the document,
 * LoadText fills it, and BindRootNamespace or SetSelectionNamespaces prepares it for prefixed
 * XPath; after that attributes can be read and written, elements appended and the text taken out
 * by BuildText. A typed read goes from ReadTyped through GetAttributeValue to FindElement and
 * ReadAttribute. The members share m_document and m_dtmLog, and work that needs one of them fails
 * with XMLOBJ_E_OBJECTNOTSET while it is null.
 */
#include "xmldocs/frame/XmlDocumentObject.h"

#include <type_traits>
#include <utility>

namespace {

constexpr wchar_t kSelectionLanguage[] = L"SelectionLanguage";
constexpr wchar_t kSelectionNamespaces[] = L"SelectionNamespaces";
constexpr wchar_t kXPath[] = L"XPath";
constexpr std::wstring_view kParseLabel = L"IXmlParser_Parse::";

// Throws instead of returning null, so the result can be used directly as a call argument. The
// guard around the COM methods keeps the exception from leaving the object.
CComBSTR MakeBstr(std::wstring_view text)
{
    CComBSTR result(text);
    if (!result) {
        throw std::bad_alloc();
    }
    return result;
}

// The declaration that binds prefix to uri in a SelectionNamespaces value. The URI comes from
// the document, so it is quoted with a quote character it does not hold; a URI holding both
// kinds cannot be bound.
HRESULT NamespaceDeclaration(std::wstring_view prefix, std::wstring_view uri, std::wstring* declaration)
{
    // Prefix fdt and URI x-schema:A.xml give xmlns:fdt='x-schema:A.xml'; a URI with an apostrophe
    // in it is put in double quotes instead.
    wchar_t quote = L'\'';
    if (uri.find(quote) != std::wstring_view::npos) {
        quote = L'"';
        if (uri.find(quote) != std::wstring_view::npos) {
            return E_INVALIDARG;
        }
    }
    declaration->assign(L"xmlns:");
    declaration->append(prefix);
    declaration->push_back(L'=');
    declaration->push_back(quote);
    declaration->append(uri);
    declaration->push_back(quote);
    return S_OK;
}

}  // namespace

XmlDocumentObject::XmlDocumentObject(std::wstring sourceName) : m_sourceName(std::move(sourceName)) {}

XmlDocumentObject::~XmlDocumentObject() = default;

HRESULT XmlDocumentObject::InitObject(IGenericDtm* dtmLog, IDispatch* schemaCollection)
{
    m_thread.Check("XmlDocumentObject::InitObject");
    // Log and document are replaced before anything can fail, so a failed Init keeps the new log
    // but has no document.
    m_dtmLog = dtmLog;
    m_document.Release();
    // The new document is kept only once it is set up: a failed Init (a schema collection that
    // is none) leaves the object without a document.
    CComPtr<IXMLDOMDocument2> document;
    HRESULT hr = CreateXmlDocument(&document);
    if (FAILED(hr)) {
        return hr;
    }
    CComVariant schemas(schemaCollection);
    // The schemas are set before any text is loaded, because MSXML applies them during the load.
    hr = document->putref_schemas(schemas);
    if (FAILED(hr)) {
        return hr;
    }
    // Loading has to be synchronous, as the tree is read as soon as the load call returns.
    hr = document->put_async(VARIANT_FALSE);
    if (FAILED(hr)) {
        return hr;
    }
    // The document is stored before OnInit so that an override can use the members that require
    // one; it is dropped again if OnInit fails.
    m_document = document;
    hr = OnInit();
    if (FAILED(hr)) {
        m_document.Release();
    }
    return hr;
}

HRESULT XmlDocumentObject::ParseText(BSTR xmlData) { return ParseCommonForm(xmlData); }

HRESULT XmlDocumentObject::BuildText(BSTR* xml)
{
    if (xml == nullptr) {
        return E_POINTER;
    }
    *xml = nullptr;
    const HRESULT hr = RequireDocument();
    if (FAILED(hr)) {
        return hr;
    }
    return m_document->get_xml(xml);
}

// The loaded flag is not needed here. A text the parser rejects leaves no root element, so even
// after a successful log entry BindRootNamespace fails with XMLOBJ_E_OBJECTNOTSET.
HRESULT XmlDocumentObject::ParseCommonForm(BSTR xmlData)
{
    bool loaded = false;
    const HRESULT hr = LoadText(xmlData, &loaded);
    if (FAILED(hr)) {
        return hr;
    }
    return BindRootNamespace();
}

// For documents whose namespaces are known beforehand: they are set before the load and the root
// is not consulted. A rejected text therefore ends in S_OK once it has been logged.
HRESULT XmlDocumentObject::ParseFixedListForm(BSTR xmlData, std::wstring_view selectionNamespaces)
{
    HRESULT hr = RequireDocument();
    if (SUCCEEDED(hr)) {
        hr = SetSelectionNamespaces(selectionNamespaces);
    }
    bool loaded = false;
    if (SUCCEEDED(hr)) {
        hr = LoadText(xmlData, &loaded);
    }
    return FAILED(hr) ? hr : S_OK;
}

// A success result does not mean that the text was loaded: for a rejected text the result is that
// of the log call, and only the loaded flag tells the two cases apart.
HRESULT XmlDocumentObject::LoadText(BSTR xmlData, bool* loaded)
{
    *loaded = false;
    HRESULT hr = RequireDocument();
    if (FAILED(hr)) {
        return hr;
    }
    // A null text is an empty one.
    CComBSTR empty;
    // The replacement string is held outside this block because xmlData points into it until
    // loadXML returns.
    if (xmlData == nullptr) {
        empty = MakeBstr(L"");
        xmlData = empty;
    }
    VARIANT_BOOL success = VARIANT_FALSE;
    hr = m_document->loadXML(xmlData, &success);
    if (FAILED(hr)) {
        return hr;
    }
    // For malformed XML loadXML returns S_FALSE, which is no failure code, so the flag has to be
    // tested.
    if (success == VARIANT_TRUE) {
        *loaded = true;
        return S_OK;
    }
    std::wstring message(kParseLabel);
    message += LastParseErrorReason();
    return LogError(message);
}

HRESULT XmlDocumentObject::SetSelectionNamespaces(std::wstring_view selectionNamespaces)
{
    HRESULT hr = RequireDocument();
    if (FAILED(hr)) {
        return hr;
    }
    // The language is set explicitly because some MSXML versions select with XSL patterns by
    // default.
    hr = m_document->setProperty(MakeBstr(kSelectionLanguage), CComVariant(kXPath));
    if (FAILED(hr)) {
        return hr;
    }
    // The property holds the complete list of prefixes, so this replaces earlier bindings and does
    // not add to them.
    return m_document->setProperty(MakeBstr(kSelectionNamespaces), CComVariant(selectionNamespaces));
}

// Binds the prefix to whatever namespace the root element has, so the same XPath fits documents
// with different namespace URIs. It must run after the load and again for each new document.
HRESULT XmlDocumentObject::BindRootNamespace(std::wstring_view prefix)
{
    HRESULT hr = RequireDocument();
    if (FAILED(hr)) {
        return hr;
    }
    hr = m_document->setProperty(MakeBstr(kSelectionLanguage), CComVariant(kXPath));
    if (FAILED(hr)) {
        return hr;
    }
    CComPtr<IXMLDOMElement> root;
    hr = m_document->get_documentElement(&root);
    if (FAILED(hr)) {
        return hr;
    }
    // A document without a root gives a null element and a success code, hence the separate test.
    if (!root) {
        return XMLOBJ_E_OBJECTNOTSET;
    }
    CComBSTR uri;
    hr = root->get_namespaceURI(&uri);
    if (FAILED(hr)) {
        return hr;
    }
    std::wstring declaration;
    hr = NamespaceDeclaration(prefix, uri.view(), &declaration);
    if (FAILED(hr)) {
        return hr;
    }
    return m_document->setProperty(MakeBstr(kSelectionNamespaces), CComVariant(std::wstring_view(declaration)));
}

// ---- Logging -----------------------------------------------------------------------------------

HRESULT XmlDocumentObject::Log(bool error, std::wstring_view text)
{
    m_thread.Check("XmlDocumentObject::Log");
    // Without a log the call fails instead of dropping the entry, so a caller that returns the log
    // result reports that failure.
    if (!m_dtmLog) {
        return XMLOBJ_E_OBJECTNOTSET;
    }
    CComBSTR source = MakeBstr(m_sourceName);
    CComBSTR message = MakeBstr(text);
    return error ? m_dtmLog->Error(source, message) : m_dtmLog->Debug(source, message);
}

HRESULT XmlDocumentObject::LogError(std::wstring_view text) { return Log(true, text); }

HRESULT XmlDocumentObject::LogDebug(std::wstring_view text) { return Log(false, text); }

// Every failure on the way yields an empty text, so a caller can still write its log entry, just
// without a reason.
std::wstring XmlDocumentObject::LastParseErrorReason() const
{
    if (!m_document) {
        return {};
    }
    CComPtr<IXMLDOMParseError> parseError;
    if (FAILED(m_document->get_parseError(&parseError)) || !parseError) {
        return {};
    }
    CComBSTR reason;
    if (FAILED(parseError->get_reason(&reason))) {
        return {};
    }
    return reason.str();
}

// Turns a failure into two log entries and then into success: S_OK comes back once both are
// written, and only a logging problem is returned as an error. The first entry holds the label and
// the parser's reason, the second the label, the error label, the error number and its
// description.
HRESULT XmlDocumentObject::HandleFailure(std::wstring_view label, std::wstring_view errorLabel, HRESULT failure)
{
    if (!m_dtmLog) {
        return XMLOBJ_E_OBJECTNOTSET;
    }
    std::wstring first(label);
    first += LastParseErrorReason();
    HRESULT hr = LogError(first);
    if (FAILED(hr)) {
        return hr;
    }
    std::wstring second(label);
    second += errorLabel;
    second += L"ErroCode = ";
    second += std::to_wstring(XmlResultNumber(failure));
    second += L" ,Description = ";
    second += XmlErrorDescription(failure);
    hr = LogError(second);
    return FAILED(hr) ? hr : S_OK;
}

// ---- Nodes ---------------------------------------------------------------------------------------

HRESULT XmlDocumentObject::RequireDocument() const
{
    // The thread check sits here so that the members that start with RequireDocument are checked
    // as well.
    m_thread.Check("XmlDocumentObject");
    return m_document ? S_OK : XMLOBJ_E_OBJECTNOTSET;
}

// Has three outcomes: S_OK with a node, S_FALSE with null when nothing matches, or a failure with
// no document or a bad expression. Callers that test only FAILED must test the node too.
HRESULT XmlDocumentObject::SelectNode(std::wstring_view xpath, IXMLDOMNode** node) const
{
    *node = nullptr;
    HRESULT hr = RequireDocument();
    if (FAILED(hr)) {
        return hr;
    }
    hr = m_document->selectSingleNode(MakeBstr(xpath), node);
    if (FAILED(hr)) {
        return hr;
    }
    return *node != nullptr ? S_OK : S_FALSE;
}

// Gives the null node and the wrong kind of node different errors: null is XMLOBJ_E_OBJECTNOTSET,
// a text or attribute node XMLOBJ_E_TYPEMISMATCH. On success the caller owns a reference of its
// own.
HRESULT XmlDocumentObject::AsElement(IXMLDOMNode* node, IXMLDOMElement** element)
{
    *element = nullptr;
    if (node == nullptr) {
        return XMLOBJ_E_OBJECTNOTSET;
    }
    DOMNodeType type = NODE_INVALID;
    HRESULT hr = node->get_nodeType(&type);
    if (FAILED(hr)) {
        return hr;
    }
    if (type != NODE_ELEMENT) {
        return XMLOBJ_E_TYPEMISMATCH;
    }
    hr = node->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(element));
    return hr == E_NOINTERFACE ? XMLOBJ_E_TYPEMISMATCH : hr;
}

// Searches by tag name and so does not depend on the selection namespaces.
HRESULT XmlDocumentObject::ElementsByTag(std::wstring_view tag, IXMLDOMNodeList** elements) const
{
    *elements = nullptr;
    const HRESULT hr = RequireDocument();
    if (FAILED(hr)) {
        return hr;
    }
    return m_document->getElementsByTagName(MakeBstr(tag), elements);
}

// Both kinds of path give the first match. When there is none, node stays null and AsElement turns
// that into XMLOBJ_E_OBJECTNOTSET, so unlike SelectNode this reports a missing element as a
// failure.
HRESULT XmlDocumentObject::FindElement(const XmlNodePath& path, IXMLDOMElement** element) const
{
    *element = nullptr;
    CComPtr<IXMLDOMNode> node;
    if (path.kind == XmlNodePath::Kind::XPath) {
        const HRESULT hr = SelectNode(path.text, &node);
        if (FAILED(hr)) {
            return hr;
        }
    } else {
        CComPtr<IXMLDOMNodeList> list;
        HRESULT hr = ElementsByTag(path.text, &list);
        if (FAILED(hr)) {
            return hr;
        }
        // On an empty list this succeeds with a null node, which AsElement then refuses.
        hr = list->get_item(0, &node);
        if (FAILED(hr)) {
            return hr;
        }
    }
    return AsElement(node, element);
}

// Treats an absent attribute as a normal answer, S_FALSE with null, for callers that have a
// default. FindAttribute is the strict form.
HRESULT XmlDocumentObject::LookUpAttribute(IXMLDOMNode* element, std::wstring_view name, IXMLDOMNode** attribute)
{
    *attribute = nullptr;
    if (element == nullptr) {
        return XMLOBJ_E_OBJECTNOTSET;
    }
    CComPtr<IXMLDOMNamedNodeMap> attributes;
    HRESULT hr = element->get_attributes(&attributes);
    if (FAILED(hr)) {
        return hr;
    }
    // Node kinds that cannot have attributes, such as text, give no map at all.
    if (!attributes) {
        return XMLOBJ_E_OBJECTNOTSET;
    }
    hr = attributes->getNamedItem(MakeBstr(name), attribute);
    if (FAILED(hr)) {
        return hr;
    }
    return *attribute != nullptr ? S_OK : S_FALSE;
}

HRESULT XmlDocumentObject::FindAttribute(IXMLDOMNode* element, std::wstring_view name, IXMLDOMNode** attribute)
{
    const HRESULT hr = LookUpAttribute(element, name, attribute);
    if (FAILED(hr)) {
        return hr;
    }
    return *attribute != nullptr ? S_OK : XMLOBJ_E_OBJECTNOTSET;
}

// Reads in two steps: the DOM's own typed value first, then the conversion to the type asked for.
// The result is moved to the caller only at the end, so a failure leaves value as it was.
HRESULT XmlDocumentObject::ReadAttribute(IXMLDOMNode* element, std::wstring_view name, VARTYPE type, VARIANT* value)
{
    CComPtr<IXMLDOMNode> attribute;
    HRESULT hr = FindAttribute(element, name, &attribute);
    if (FAILED(hr)) {
        return hr;
    }
    CComVariant typed;
    hr = attribute->get_nodeTypedValue(&typed);
    // The automation codes for a bad type and an overflow are replaced by the XMLOBJ codes that
    // the other members use; other failures pass unchanged.
    if (hr == DISP_E_TYPEMISMATCH) {
        return XMLOBJ_E_TYPEMISMATCH;
    }
    if (hr == DISP_E_OVERFLOW) {
        return XMLOBJ_E_OVERFLOW;
    }
    if (FAILED(hr)) {
        return hr;
    }
    CComVariant converted;
    hr = XmlChangeType(&converted, typed, type);
    if (FAILED(hr)) {
        return hr;
    }
    return converted.Detach(value);
}

// Changes an existing attribute only; a missing one is a failure and is not created. AddAttribute
// is the member that creates.
HRESULT XmlDocumentObject::WriteAttribute(IXMLDOMNode* element, std::wstring_view name, const VARIANT& value)
{
    CComPtr<IXMLDOMNode> attribute;
    const HRESULT hr = FindAttribute(element, name, &attribute);
    if (FAILED(hr)) {
        return hr;
    }
    return attribute->put_nodeTypedValue(value);
}

HRESULT XmlDocumentObject::GetAttributeValue(const XmlNodePath& path, std::wstring_view name, VARTYPE type,
                                             VARIANT* value) const
{
    CComPtr<IXMLDOMElement> element;
    const HRESULT hr = FindElement(path, &element);
    if (FAILED(hr)) {
        return hr;
    }
    // The element is released on return, which is fine because the value has been moved out by
    // then.
    return ReadAttribute(element, name, type, value);
}

HRESULT XmlDocumentObject::PutAttributeValue(const XmlNodePath& path, std::wstring_view name, const VARIANT& value)
{
    CComPtr<IXMLDOMElement> element;
    const HRESULT hr = FindElement(path, &element);
    if (FAILED(hr)) {
        return hr;
    }
    return WriteAttribute(element, name, value);
}

namespace {

// Reads a value of one automation type through GetAttributeValue and hands out its field.
template <class T, class Get>
HRESULT ReadTyped(T* out, VARTYPE type, Get&& get, T VARIANT::*field)
{
    // The pointer is tested and the result zeroed before the document is touched, so a failed read
    // leaves 0 or a null string and no stale value.
    if (out == nullptr) {
        return E_POINTER;
    }
    *out = T{};
    CComVariant value;
    const HRESULT hr = get(type, &value);
    if (FAILED(hr)) {
        return hr;
    }
    *out = value.*field;
    // The other types are plain numbers that the variant's destructor does not free, so only a
    // string needs this step.
    if constexpr (std::is_same_v<T, BSTR>) {
        value.vt = VT_EMPTY;  // the string now belongs to the caller
    }
    return S_OK;
}

}  // namespace

HRESULT XmlDocumentObject::GetString(const XmlNodePath& path, std::wstring_view name, BSTR* value) const
{
    // The requested type and the field must belong together, here VT_BSTR and bstrVal. VARIANT is
    // a union, so a wrong pair would compile for equal field types and read the bytes as something
    // else.
    return ReadTyped(
        value, VT_BSTR, [&](VARTYPE t, VARIANT* v) { return GetAttributeValue(path, name, t, v); }, &VARIANT::bstrVal);
}

HRESULT XmlDocumentObject::GetShort(const XmlNodePath& path, std::wstring_view name, short* value) const
{
    return ReadTyped(
        value, VT_I2, [&](VARTYPE t, VARIANT* v) { return GetAttributeValue(path, name, t, v); }, &VARIANT::iVal);
}

HRESULT XmlDocumentObject::GetLong(const XmlNodePath& path, std::wstring_view name, LONG* value) const
{
    return ReadTyped(
        value, VT_I4, [&](VARTYPE t, VARIANT* v) { return GetAttributeValue(path, name, t, v); }, &VARIANT::lVal);
}

HRESULT XmlDocumentObject::GetBool(const XmlNodePath& path, std::wstring_view name, VARIANT_BOOL* value) const
{
    // VT_BOOL is asked for explicitly because VARIANT_BOOL is a short underneath, the same type
    // that GetShort reads through iVal.
    return ReadTyped(
        value, VT_BOOL, [&](VARTYPE t, VARIANT* v) { return GetAttributeValue(path, name, t, v); }, &VARIANT::boolVal);
}

HRESULT XmlDocumentObject::GetDate(const XmlNodePath& path, std::wstring_view name, DATE* value) const
{
    return ReadTyped(
        value, VT_DATE, [&](VARTYPE t, VARIANT* v) { return GetAttributeValue(path, name, t, v); }, &VARIANT::date);
}

HRESULT XmlDocumentObject::PutString(const XmlNodePath& path, std::wstring_view name, BSTR value)
{
    // The text goes through a variant of its own, so value stays the caller's to free.
    return PutAttributeValue(path, name, CComVariant(BstrView(value)));
}

HRESULT XmlDocumentObject::PutShort(const XmlNodePath& path, std::wstring_view name, short value)
{
    return PutAttributeValue(path, name, CComVariant(value));
}

HRESULT XmlDocumentObject::PutLong(const XmlNodePath& path, std::wstring_view name, LONG value)
{
    // The cast to int and the explicit VT_I4 fix the variant type; on Windows int and LONG are
    // both 32 bits, so no value is lost.
    return PutAttributeValue(path, name, CComVariant(static_cast<int>(value), VT_I4));
}

HRESULT XmlDocumentObject::PutBool(const XmlNodePath& path, std::wstring_view name, VARIANT_BOOL value)
{
    // The comparison yields a C++ bool, which makes a boolean variant; the bare VARIANT_BOOL would
    // be taken as a short. Both 1 and -1 are written as true.
    return PutAttributeValue(path, name, CComVariant(value != VARIANT_FALSE));
}

HRESULT XmlDocumentObject::PutDate(const XmlNodePath& path, std::wstring_view name, DATE value)
{
    // DATE is a double counting days, with 0.5 as noon, so without VT_DATE the variant would hold
    // an ordinary number.
    return PutAttributeValue(path, name, CComVariant(value, VT_DATE));
}

// ---- Element and attribute procedures -----------------------------------------------------------------

HRESULT XmlDocumentObject::CreateElementWithNameSpace(IXMLDOMNode* parent, std::wstring_view name,
                                                      std::wstring_view namespaceUri, IXMLDOMElement** element)
{
    *element = nullptr;
    HRESULT hr = RequireDocument();
    if (FAILED(hr)) {
        return hr;
    }
    if (parent == nullptr) {
        return XMLOBJ_E_OBJECTNOTSET;
    }
    CComPtr<IXMLDOMNode> node;
    // createNode is used because it takes the namespace URI, and a DOM node's namespace is fixed
    // when the node is created.
    hr = m_document->createNode(CComVariant(static_cast<int>(NODE_ELEMENT), VT_I4), MakeBstr(name),
                                MakeBstr(namespaceUri), &node);
    if (FAILED(hr)) {
        return hr;
    }
    CComPtr<IXMLDOMNode> appended;
    // The element joins the tree before it has attributes or children. If a caller's later step
    // fails, the element stays where it is.
    hr = parent->appendChild(node, &appended);
    if (FAILED(hr)) {
        return hr;
    }
    return AsElement(appended, element);
}

// Like CreateElementWithNameSpace, but it passes only the name and no namespace URI. The checks,
// the immediate append and the element handed out are the same.
HRESULT XmlDocumentObject::CreateElement(IXMLDOMNode* parent, std::wstring_view name, IXMLDOMElement** element)
{
    *element = nullptr;
    HRESULT hr = RequireDocument();
    if (FAILED(hr)) {
        return hr;
    }
    if (parent == nullptr) {
        return XMLOBJ_E_OBJECTNOTSET;
    }
    CComPtr<IXMLDOMElement> created;
    hr = m_document->createElement(MakeBstr(name), &created);
    if (FAILED(hr)) {
        return hr;
    }
    CComPtr<IXMLDOMNode> appended;
    hr = parent->appendChild(created, &appended);
    if (FAILED(hr)) {
        return hr;
    }
    return AsElement(appended, element);
}

// Creates the attribute from the document, fills it and then attaches it. An attribute of that
// name already on the element is replaced, so adding twice leaves the second value.
HRESULT XmlDocumentObject::AddAttribute(IXMLDOMElement* element, std::wstring_view name, std::wstring_view value)
{
    HRESULT hr = RequireDocument();
    if (FAILED(hr)) {
        return hr;
    }
    if (element == nullptr) {
        return XMLOBJ_E_OBJECTNOTSET;
    }
    CComPtr<IXMLDOMAttribute> attribute;
    hr = m_document->createAttribute(MakeBstr(name), &attribute);
    if (FAILED(hr)) {
        return hr;
    }
    // The value is set before the attribute is attached, so a failure here leaves the element
    // unchanged.
    hr = attribute->put_value(CComVariant(value));
    if (FAILED(hr)) {
        return hr;
    }
    CComPtr<IXMLDOMAttribute> replaced;
    // MSXML hands back the attribute it displaced, if there was one; it is released here.
    return element->setAttributeNode(attribute, &replaced);
}
