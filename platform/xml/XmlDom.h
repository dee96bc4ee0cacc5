#pragma once
// The XML DOM of the platform: MSXML 4 style interfaces over libxml2.
//
// Documents are created with CreateXmlDocument or by COM activation as CLSID_DOMDocument40 /
// "Msxml2.DOMDocument.4.0" (threading model "Apartment"); schema collections with
// CreateXmlSchemaCollection or as CLSID_XMLSchemaCache40 / "Msxml2.XMLSchemaCache.4.0" ("Both").
// Both are built-in classes of the platform (platform/com/BuiltinClasses.h).
//
// Behaviour callers rely on:
// - One object per node: asking twice for the same node gives the same object, and every
//   node object keeps its document alive.
// - "Nothing found" answers S_FALSE with a null pointer or a VT_NULL VARIANT
//   (selectSingleNode, getNamedItem, getAttribute, firstChild and the other navigation
//   properties, documentElement). Argument errors give E_INVALIDARG, operations the DOM
//   does not allow (a second document element, a node under its own descendant) E_FAIL,
//   XPath syntax or evaluation errors E_FAIL.
// - load and loadXML answer S_FALSE and VARIANT_FALSE when the text does not parse; the
//   document is then empty and parseError tells why (errorCode is XML_E_PARSE_BASE plus the
//   parser's error number, INET_E_OBJECT_NOT_FOUND for a missing file or one that is no regular
//   file, XML_E_EXPANSION_LIMIT for a file larger than 256 MiB, not read). Nothing is fetched
//   over the network, no external entity or DTD is loaded, DOCTYPE declarations are not kept,
//   internal entities are expanded (within a budget of ten times the document's size plus
//   1 MiB, nested at most 40 deep: XML_E_EXPANSION_LIMIT beyond), a text may be up to 64 MiB
//   long (XML_E_TEXT_LIMIT beyond), elements may be nested kMaxXmlElementDepth deep
//   (XML_E_DEPTH_LIMIT beyond), an element may hold kMaxXmlAttributes attributes
//   (XML_E_ATTRIBUTE_LIMIT beyond, found before parsing) and whitespace-only text is dropped unless preserveWhiteSpace is set.
// - An XML declaration is kept as the processing instruction "xml" (without its encoding).
//   xml serialises compactly; each top-level node of a document ends with "\r\n". A node's
//   own xml carries the namespace declarations its content needs, xmlns="" included where an
//   element in no namespace stands under a default namespace (so a reload keeps its namespace).
// - createElement("p:name") makes an element named exactly so, with no namespace of its own:
//   it serialises as <p:name/>, and when it is put under an element where the prefix p is
//   declared it takes that namespace (so XPath finds it). Unprefixed names stay in no
//   namespace. createNode(NODE_ELEMENT, name, uri) declares its namespace on the element.
// - Names of elements and attributes are compared as written, prefix included
//   (getAttribute, getNamedItem, getElementsByTagName): "fdt:tag" is not "tag".
// - childNodes, attributes and getElementsByTagName lists are live: they show the tree as it is
//   when they are read. selectNodes gives the nodes found when it ran.
// - SelectionNamespaces takes declarations "xmlns:p='uri'" (single or double quotes,
//   separated by white space); a default declaration xmlns='uri' is accepted but XPath 1.0
//   cannot use it: bind a prefix instead. SelectionLanguage accepts "XPath" and "XSLPattern"
//   (both evaluate XPath 1.0).
// - nodeTypedValue follows the table of TypedValueTable.cpp for attributes of FDT documents
//   (bin.hex byte arrays, booleans, dates, integers); every other node reads as its text.
// - Namespace declarations are not attributes here: they do not appear in attributes.
// - Texts and names the DOM stores (text, nodeValue, value, data, attribute values, the data
//   and names of created nodes) are counted BSTRs read with their whole length; a text or name
//   holding a character XML 1.0 cannot hold (a control character other than tab, line feed and
//   carriage return, a zero, a lone surrogate, U+FFFE, U+FFFF), or the end marker of a comment,
//   CDATA section or processing instruction, is refused with XML_E_INVALID_CHARACTER and
//   nothing changes, so the document always serialises to text that parses again. Other BSTR
//   arguments (queries, names looked up) are read up to their first zero character.
// - Nodes move only within their document (another document's node gives E_INVALIDARG).
//   Removed nodes, nodes not yet inserted and the content replaced by a load stay usable and
//   may be inserted again; the document frees them once nothing refers to them.
// - Not provided (E_NOTIMPL): save, transformNode, transformNodeToObject, put_dataType,
//   createDocumentFragment, createEntityReference, nodeFromID, namespaces, implementation,
//   the event sinks, late binding through IDispatch and _newEnum.
//
// Threading: a document and its nodes are used by one thread at a time; different
// documents may be used on different threads. A schema collection may be shared.

#include "platform/automation/ComBstr.h"
#include "platform/automation/ComVariant.h"
#include "platform/automation/Dispatch.h"
#include "platform/com/ComPtr.h"

enum DOMNodeType {
    NODE_INVALID = 0,
    NODE_ELEMENT = 1,
    NODE_ATTRIBUTE = 2,
    NODE_TEXT = 3,
    NODE_CDATA_SECTION = 4,
    NODE_ENTITY_REFERENCE = 5,
    NODE_ENTITY = 6,
    NODE_PROCESSING_INSTRUCTION = 7,
    NODE_COMMENT = 8,
    NODE_DOCUMENT = 9,
    NODE_DOCUMENT_TYPE = 10,
    NODE_DOCUMENT_FRAGMENT = 11,
    NODE_NOTATION = 12,
};

// Parse errors: XML_E_PARSE_BASE + the parser's error number.
constexpr HRESULT XML_E_PARSE_BASE = HResultOf(0xC00CE000);
// A document whose entities would expand beyond the size budget.
constexpr HRESULT XML_E_EXPANSION_LIMIT = HResultOf(0xC00CEFFE);
// A document holding a text (text node, attribute value, comment) longer than 64 MiB.
constexpr HRESULT XML_E_TEXT_LIMIT = HResultOf(0xC00CEFFC);
// A document whose elements are nested deeper than kMaxXmlElementDepth.
constexpr HRESULT XML_E_DEPTH_LIMIT = HResultOf(0xC00CEFFB);
// The deepest nesting of elements a loaded document may have: far beyond any the DTM writes or
// reads (a few levels), so that a hostile document costs bounded time and memory.
inline constexpr int kMaxXmlElementDepth = 256;
// A document with an element holding more than kMaxXmlAttributes attributes (namespace
// declarations counted).
constexpr HRESULT XML_E_ATTRIBUTE_LIMIT = HResultOf(0xC00CEFFA);
// The most attributes one element of a loaded document may hold: the DTM's own files hold at most
// a handful, and checking them for duplicates costs the square of their number.
inline constexpr int kMaxXmlAttributes = 1024;
// A document that does not match a schema of its schema collection.
constexpr HRESULT XML_E_INVALID_BY_SCHEMA = HResultOf(0xC00CEFFD);
// A text or name that XML 1.0 cannot hold (see above); nothing was changed.
constexpr HRESULT XML_E_INVALID_CHARACTER = HResultOf(0xC00CEFF0);
// The file (or resource) to load does not exist.
constexpr HRESULT INET_E_OBJECT_NOT_FOUND = HResultOf(0x800C0006);

DECLARE_IID(IXMLDOMNode, "2933BF80-7B36-11D2-B20E-00C04F983E60");
DECLARE_IID(IXMLDOMDocument, "2933BF81-7B36-11D2-B20E-00C04F983E60");
DECLARE_IID(IXMLDOMNodeList, "2933BF82-7B36-11D2-B20E-00C04F983E60");
DECLARE_IID(IXMLDOMNamedNodeMap, "2933BF83-7B36-11D2-B20E-00C04F983E60");
DECLARE_IID(IXMLDOMCharacterData, "2933BF84-7B36-11D2-B20E-00C04F983E60");
DECLARE_IID(IXMLDOMAttribute, "2933BF85-7B36-11D2-B20E-00C04F983E60");
DECLARE_IID(IXMLDOMElement, "2933BF86-7B36-11D2-B20E-00C04F983E60");
DECLARE_IID(IXMLDOMText, "2933BF87-7B36-11D2-B20E-00C04F983E60");
DECLARE_IID(IXMLDOMComment, "2933BF88-7B36-11D2-B20E-00C04F983E60");
DECLARE_IID(IXMLDOMProcessingInstruction, "2933BF89-7B36-11D2-B20E-00C04F983E60");
DECLARE_IID(IXMLDOMCDATASection, "2933BF8A-7B36-11D2-B20E-00C04F983E60");
DECLARE_IID(IXMLDOMDocumentType, "2933BF8B-7B36-11D2-B20E-00C04F983E60");
DECLARE_IID(IXMLDOMEntityReference, "2933BF8E-7B36-11D2-B20E-00C04F983E60");
DECLARE_IID(IXMLDOMImplementation, "2933BF8F-7B36-11D2-B20E-00C04F983E60");
DECLARE_IID(IXMLDOMDocumentFragment, "3EFAA413-272F-11D2-836F-0000F87A7782");
DECLARE_IID(IXMLDOMParseError, "3EFAA426-272F-11D2-836F-0000F87A7782");
DECLARE_IID(IXMLDOMDocument2, "2933BF95-7B36-11D2-B20E-00C04F983E60");
DECLARE_IID(IXMLDOMSchemaCollection, "373984C8-B845-449B-91E7-45AC83036ADE");

DECLARE_CLSID(DOMDocument40, "88D969C0-F192-11D4-A65F-0040963251E5");
DECLARE_CLSID(XMLSchemaCache40, "88D969C2-F192-11D4-A65F-0040963251E5");

inline constexpr LPCOLESTR PROGID_DOMDocument40 = L"Msxml2.DOMDocument.4.0";
inline constexpr LPCOLESTR PROGID_XMLSchemaCache40 = L"Msxml2.XMLSchemaCache.4.0";

struct IXMLDOMNode;
struct IXMLDOMNodeList;
struct IXMLDOMNamedNodeMap;
struct IXMLDOMDocument;
struct IXMLDOMParseError;
struct IXMLDOMSchemaCollection;

struct IXMLDOMNode : IDispatch {
    STDMETHOD(get_nodeName)(BSTR* name) PURE;
    STDMETHOD(get_nodeValue)(VARIANT* value) PURE;
    STDMETHOD(put_nodeValue)(VARIANT value) PURE;
    STDMETHOD(get_nodeType)(DOMNodeType* type) PURE;
    STDMETHOD(get_parentNode)(IXMLDOMNode** parent) PURE;
    STDMETHOD(get_childNodes)(IXMLDOMNodeList** childList) PURE;
    STDMETHOD(get_firstChild)(IXMLDOMNode** firstChild) PURE;
    STDMETHOD(get_lastChild)(IXMLDOMNode** lastChild) PURE;
    STDMETHOD(get_previousSibling)(IXMLDOMNode** previousSibling) PURE;
    STDMETHOD(get_nextSibling)(IXMLDOMNode** nextSibling) PURE;
    STDMETHOD(get_attributes)(IXMLDOMNamedNodeMap** attributeMap) PURE;
    // refChild: VT_EMPTY, VT_NULL or a null pointer appends; otherwise the node to insert before.
    STDMETHOD(insertBefore)(IXMLDOMNode* newChild, VARIANT refChild, IXMLDOMNode** outNewChild) PURE;
    STDMETHOD(replaceChild)(IXMLDOMNode* newChild, IXMLDOMNode* oldChild, IXMLDOMNode** outOldChild) PURE;
    STDMETHOD(removeChild)(IXMLDOMNode* childNode, IXMLDOMNode** oldChild) PURE;
    STDMETHOD(appendChild)(IXMLDOMNode* newChild, IXMLDOMNode** outNewChild) PURE;
    STDMETHOD(hasChildNodes)(VARIANT_BOOL* hasChild) PURE;
    STDMETHOD(get_ownerDocument)(IXMLDOMDocument** document) PURE;
    STDMETHOD(cloneNode)(VARIANT_BOOL deep, IXMLDOMNode** cloneRoot) PURE;
    STDMETHOD(get_nodeTypeString)(BSTR* nodeType) PURE;
    STDMETHOD(get_text)(BSTR* text) PURE;
    STDMETHOD(put_text)(BSTR text) PURE;
    STDMETHOD(get_specified)(VARIANT_BOOL* isSpecified) PURE;
    STDMETHOD(get_definition)(IXMLDOMNode** definitionNode) PURE;
    STDMETHOD(get_nodeTypedValue)(VARIANT* typedValue) PURE;
    STDMETHOD(put_nodeTypedValue)(VARIANT typedValue) PURE;
    STDMETHOD(get_dataType)(VARIANT* dataTypeName) PURE;
    STDMETHOD(put_dataType)(BSTR dataTypeName) PURE;
    STDMETHOD(get_xml)(BSTR* xmlString) PURE;
    STDMETHOD(transformNode)(IXMLDOMNode* stylesheet, BSTR* xmlString) PURE;
    STDMETHOD(selectNodes)(BSTR queryString, IXMLDOMNodeList** resultList) PURE;
    STDMETHOD(selectSingleNode)(BSTR queryString, IXMLDOMNode** resultNode) PURE;
    STDMETHOD(get_parsed)(VARIANT_BOOL* isParsed) PURE;
    STDMETHOD(get_namespaceURI)(BSTR* namespaceURI) PURE;
    STDMETHOD(get_prefix)(BSTR* prefixString) PURE;
    STDMETHOD(get_baseName)(BSTR* nameString) PURE;
    STDMETHOD(transformNodeToObject)(IXMLDOMNode* stylesheet, VARIANT outputObject) PURE;

protected:
    ~IXMLDOMNode() = default;
};

struct IXMLDOMNodeList : IDispatch {
    STDMETHOD(get_item)(long index, IXMLDOMNode** listItem) PURE;
    STDMETHOD(get_length)(long* listLength) PURE;
    STDMETHOD(nextNode)(IXMLDOMNode** nextItem) PURE;
    STDMETHOD(reset)() PURE;
    STDMETHOD(get__newEnum)(IUnknown** ppUnk) PURE;

protected:
    ~IXMLDOMNodeList() = default;
};

struct IXMLDOMNamedNodeMap : IDispatch {
    STDMETHOD(getNamedItem)(BSTR name, IXMLDOMNode** namedItem) PURE;
    STDMETHOD(setNamedItem)(IXMLDOMNode* newItem, IXMLDOMNode** nameItem) PURE;
    STDMETHOD(removeNamedItem)(BSTR name, IXMLDOMNode** namedItem) PURE;
    STDMETHOD(get_item)(long index, IXMLDOMNode** listItem) PURE;
    STDMETHOD(get_length)(long* listLength) PURE;
    STDMETHOD(getQualifiedItem)(BSTR baseName, BSTR namespaceURI, IXMLDOMNode** qualifiedItem) PURE;
    STDMETHOD(removeQualifiedItem)(BSTR baseName, BSTR namespaceURI, IXMLDOMNode** qualifiedItem) PURE;
    STDMETHOD(nextNode)(IXMLDOMNode** nextItem) PURE;
    STDMETHOD(reset)() PURE;
    STDMETHOD(get__newEnum)(IUnknown** ppUnk) PURE;

protected:
    ~IXMLDOMNamedNodeMap() = default;
};

struct IXMLDOMAttribute : IXMLDOMNode {
    STDMETHOD(get_name)(BSTR* attributeName) PURE;
    STDMETHOD(get_value)(VARIANT* attributeValue) PURE;
    STDMETHOD(put_value)(VARIANT attributeValue) PURE;

protected:
    ~IXMLDOMAttribute() = default;
};

struct IXMLDOMElement : IXMLDOMNode {
    STDMETHOD(get_tagName)(BSTR* tagName) PURE;
    STDMETHOD(getAttribute)(BSTR name, VARIANT* value) PURE;
    STDMETHOD(setAttribute)(BSTR name, VARIANT value) PURE;
    STDMETHOD(removeAttribute)(BSTR name) PURE;
    STDMETHOD(getAttributeNode)(BSTR name, IXMLDOMAttribute** attributeNode) PURE;
    // Replaces an attribute of the same qualified name and hands back the replaced one (or null).
    STDMETHOD(setAttributeNode)(IXMLDOMAttribute* DOMAttribute, IXMLDOMAttribute** attributeNode) PURE;
    STDMETHOD(removeAttributeNode)(IXMLDOMAttribute* DOMAttribute, IXMLDOMAttribute** attributeNode) PURE;
    STDMETHOD(getElementsByTagName)(BSTR tagName, IXMLDOMNodeList** resultList) PURE;
    STDMETHOD(normalize)() PURE;

protected:
    ~IXMLDOMElement() = default;
};

struct IXMLDOMCharacterData : IXMLDOMNode {
    STDMETHOD(get_data)(BSTR* data) PURE;
    STDMETHOD(put_data)(BSTR data) PURE;
    STDMETHOD(get_length)(long* dataLength) PURE;
    STDMETHOD(substringData)(long offset, long count, BSTR* data) PURE;
    STDMETHOD(appendData)(BSTR data) PURE;
    STDMETHOD(insertData)(long offset, BSTR data) PURE;
    STDMETHOD(deleteData)(long offset, long count) PURE;
    STDMETHOD(replaceData)(long offset, long count, BSTR data) PURE;

protected:
    ~IXMLDOMCharacterData() = default;
};

struct IXMLDOMText : IXMLDOMCharacterData {
    STDMETHOD(splitText)(long offset, IXMLDOMText** rightHandTextNode) PURE;

protected:
    ~IXMLDOMText() = default;
};

struct IXMLDOMComment : IXMLDOMCharacterData {
protected:
    ~IXMLDOMComment() = default;
};

struct IXMLDOMCDATASection : IXMLDOMText {
protected:
    ~IXMLDOMCDATASection() = default;
};

struct IXMLDOMProcessingInstruction : IXMLDOMNode {
    STDMETHOD(get_target)(BSTR* name) PURE;
    STDMETHOD(get_data)(BSTR* value) PURE;
    STDMETHOD(put_data)(BSTR value) PURE;

protected:
    ~IXMLDOMProcessingInstruction() = default;
};

// Declared for the signatures of IXMLDOMDocument; this DOM hands out none of these.
struct IXMLDOMDocumentType : IXMLDOMNode {
    STDMETHOD(get_name)(BSTR* rootName) PURE;

protected:
    ~IXMLDOMDocumentType() = default;
};
struct IXMLDOMEntityReference : IXMLDOMNode {
protected:
    ~IXMLDOMEntityReference() = default;
};
struct IXMLDOMDocumentFragment : IXMLDOMNode {
protected:
    ~IXMLDOMDocumentFragment() = default;
};
struct IXMLDOMImplementation : IDispatch {
    STDMETHOD(hasFeature)(BSTR feature, BSTR version, VARIANT_BOOL* hasFeature) PURE;

protected:
    ~IXMLDOMImplementation() = default;
};

struct IXMLDOMParseError : IDispatch {
    STDMETHOD(get_errorCode)(long* errorCode) PURE;
    STDMETHOD(get_url)(BSTR* urlString) PURE;
    STDMETHOD(get_reason)(BSTR* reasonString) PURE;
    STDMETHOD(get_srcText)(BSTR* sourceString) PURE;
    STDMETHOD(get_line)(long* lineNumber) PURE;
    STDMETHOD(get_linepos)(long* linePosition) PURE;
    STDMETHOD(get_filepos)(long* filePosition) PURE;

protected:
    ~IXMLDOMParseError() = default;
};

struct IXMLDOMDocument : IXMLDOMNode {
    STDMETHOD(get_doctype)(IXMLDOMDocumentType** documentType) PURE;
    STDMETHOD(get_implementation)(IXMLDOMImplementation** impl) PURE;
    STDMETHOD(get_documentElement)(IXMLDOMElement** DOMElement) PURE;
    STDMETHOD(putref_documentElement)(IXMLDOMElement* DOMElement) PURE;
    STDMETHOD(createElement)(BSTR tagName, IXMLDOMElement** element) PURE;
    STDMETHOD(createDocumentFragment)(IXMLDOMDocumentFragment** docFrag) PURE;
    STDMETHOD(createTextNode)(BSTR data, IXMLDOMText** text) PURE;
    STDMETHOD(createComment)(BSTR data, IXMLDOMComment** comment) PURE;
    STDMETHOD(createCDATASection)(BSTR data, IXMLDOMCDATASection** cdata) PURE;
    STDMETHOD(createProcessingInstruction)(BSTR target, BSTR data, IXMLDOMProcessingInstruction** pi) PURE;
    STDMETHOD(createAttribute)(BSTR name, IXMLDOMAttribute** attribute) PURE;
    STDMETHOD(createEntityReference)(BSTR name, IXMLDOMEntityReference** entityRef) PURE;
    STDMETHOD(getElementsByTagName)(BSTR tagName, IXMLDOMNodeList** resultList) PURE;
    // type: a DOMNodeType number (VT_I2, VT_I4, ...) or its name ("element", "attribute", ...).
    STDMETHOD(createNode)(VARIANT type, BSTR name, BSTR namespaceURI, IXMLDOMNode** node) PURE;
    STDMETHOD(nodeFromID)(BSTR idString, IXMLDOMNode** node) PURE;
    // xmlSource: a file path (VT_BSTR); a "file://" URL is accepted too.
    STDMETHOD(load)(VARIANT xmlSource, VARIANT_BOOL* isSuccessful) PURE;
    STDMETHOD(get_readyState)(long* value) PURE;
    STDMETHOD(get_parseError)(IXMLDOMParseError** errorObj) PURE;
    STDMETHOD(get_url)(BSTR* urlString) PURE;
    STDMETHOD(get_async)(VARIANT_BOOL* isAsync) PURE;
    STDMETHOD(put_async)(VARIANT_BOOL isAsync) PURE;
    STDMETHOD(abort)() PURE;
    STDMETHOD(loadXML)(BSTR bstrXML, VARIANT_BOOL* isSuccessful) PURE;
    STDMETHOD(save)(VARIANT destination) PURE;
    STDMETHOD(get_validateOnParse)(VARIANT_BOOL* isValidating) PURE;
    STDMETHOD(put_validateOnParse)(VARIANT_BOOL isValidating) PURE;
    STDMETHOD(get_resolveExternals)(VARIANT_BOOL* isResolving) PURE;
    STDMETHOD(put_resolveExternals)(VARIANT_BOOL isResolving) PURE;
    STDMETHOD(get_preserveWhiteSpace)(VARIANT_BOOL* isPreserving) PURE;
    STDMETHOD(put_preserveWhiteSpace)(VARIANT_BOOL isPreserving) PURE;
    STDMETHOD(put_onreadystatechange)(VARIANT readystatechangeSink) PURE;
    STDMETHOD(put_ondataavailable)(VARIANT ondataavailableSink) PURE;
    STDMETHOD(put_ontransformnode)(VARIANT ontransformnodeSink) PURE;

protected:
    ~IXMLDOMDocument() = default;
};

struct IXMLDOMDocument2 : IXMLDOMDocument {
    STDMETHOD(get_namespaces)(IXMLDOMSchemaCollection** namespaceCollection) PURE;
    STDMETHOD(get_schemas)(VARIANT* otherCollection) PURE;
    // VT_DISPATCH or VT_UNKNOWN holding a schema collection; VT_EMPTY, VT_NULL or a null pointer clears it.
    STDMETHOD(putref_schemas)(VARIANT otherCollection) PURE;
    STDMETHOD(validate)(IXMLDOMParseError** errorObj) PURE;
    STDMETHOD(setProperty)(BSTR name, VARIANT value) PURE;
    STDMETHOD(getProperty)(BSTR name, VARIANT* value) PURE;

protected:
    ~IXMLDOMDocument2() = default;
};

// Schemas by namespace URI: a file path or a document holding the schema, compiled at add
// (E_INVALIDARG for what is no schema, INET_E_OBJECT_NOT_FOUND for a missing file) and used by
// validate and validateOnParse for documents whose document element is in that namespace.
// "x-schema:" namespaces take XDR schemas (the subset internal/XdrSchema.h names), whose types
// may refer to the XDR schemas of other namespaces of the same collection; other namespaces
// take XSD schemas.
struct IXMLDOMSchemaCollection : IDispatch {
    STDMETHOD(add)(BSTR namespaceURI, VARIANT var) PURE;
    STDMETHOD(get)(BSTR namespaceURI, IXMLDOMNode** schemaNode) PURE;
    STDMETHOD(remove)(BSTR namespaceURI) PURE;
    STDMETHOD(get_length)(long* length) PURE;
    STDMETHOD(get_namespaceURI)(long index, BSTR* length) PURE;
    STDMETHOD(addCollection)(IXMLDOMSchemaCollection* otherCollection) PURE;
    STDMETHOD(get__newEnum)(IUnknown** ppUnk) PURE;

protected:
    ~IXMLDOMSchemaCollection() = default;
};

using IXMLDOMNodePtr = CComPtr<IXMLDOMNode>;
using IXMLDOMNodeListPtr = CComPtr<IXMLDOMNodeList>;
using IXMLDOMNamedNodeMapPtr = CComPtr<IXMLDOMNamedNodeMap>;
using IXMLDOMElementPtr = CComPtr<IXMLDOMElement>;
using IXMLDOMAttributePtr = CComPtr<IXMLDOMAttribute>;
using IXMLDOMTextPtr = CComPtr<IXMLDOMText>;
using IXMLDOMCommentPtr = CComPtr<IXMLDOMComment>;
using IXMLDOMCDATASectionPtr = CComPtr<IXMLDOMCDATASection>;
using IXMLDOMProcessingInstructionPtr = CComPtr<IXMLDOMProcessingInstruction>;
using IXMLDOMParseErrorPtr = CComPtr<IXMLDOMParseError>;
using IXMLDOMDocumentPtr = CComPtr<IXMLDOMDocument>;
using IXMLDOMDocument2Ptr = CComPtr<IXMLDOMDocument2>;
using IXMLDOMSchemaCollectionPtr = CComPtr<IXMLDOMSchemaCollection>;

// A new, empty document (async true, validateOnParse true, preserveWhiteSpace false, XPath selection).
HRESULT CreateXmlDocument(IXMLDOMDocument2** document);
// A new, empty schema collection.
HRESULT CreateXmlSchemaCollection(IXMLDOMSchemaCollection** collection);
// Why the document's last load failed, in words: the parser's reason, with its line and column when
// it has them ("... (line 3, column 7)"); empty when it did not fail.
std::wstring ParseErrorText(IXMLDOMDocument* document);
