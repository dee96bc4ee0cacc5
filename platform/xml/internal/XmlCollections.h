#pragma once
// Internal to platform/xml: node lists, attribute maps, parse errors and schema collections.

#include "platform/xml/internal/XmlNodeObject.h"

#include <libxml/xmlschemas.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace wren::xml {

// The live list of a node's children. One thread at a time.
[[nodiscard]] HRESULT CreateChildList(NodeObject* owner, IXMLDOMNodeList** list);
// The live list of the elements below owner with a qualified name ("*": all), in document order.
[[nodiscard]] HRESULT CreateElementList(NodeObject* owner, std::string name, IXMLDOMNodeList** list);
// A list of the given nodes of the document, as they were when it was made.
[[nodiscard]] HRESULT CreateSnapshotList(XmlDocument* document, std::vector<xmlNodePtr> nodes, IXMLDOMNodeList** list);
// The live attributes of an element.
[[nodiscard]] HRESULT CreateAttributeMap(NodeObject* element, IXMLDOMNamedNodeMap** map);

struct ParseErrorInfo {
    HRESULT code = S_OK;
    std::wstring url;
    std::wstring reason;
    std::wstring sourceText;
    long line = 0;
    long linePosition = 0;
    long filePosition = 0;
};
[[nodiscard]] HRESULT CreateParseError(ParseErrorInfo info, IXMLDOMParseError** error);

// A compiled XSD schema of a schema collection.
class CompiledSchema {
public:
    explicit CompiledSchema(xmlSchemaPtr schema) : m_schema(schema) {}
    ~CompiledSchema();
    CompiledSchema(const CompiledSchema&) = delete;
    CompiledSchema& operator=(const CompiledSchema&) = delete;
    xmlSchemaPtr Get() const { return m_schema; }

private:
    xmlSchemaPtr m_schema;
};

class XmlSchemaCollection;

// Reaches the implementation behind an IXMLDOMSchemaCollection of this DOM.
DECLARE_IID(IXmlSchemaSource, "0E7A4F21-93C6-4B0D-8F15-6A2D4C9B7E38");
struct IXmlSchemaSource : IUnknown {
    // The compiled schema of a namespace, or null ("x-schema:" namespaces and unknown ones).
    virtual std::shared_ptr<const CompiledSchema> FindSchema(const std::string& namespaceUri) = 0;
    virtual XmlSchemaCollection* Implementation() = 0;

protected:
    ~IXmlSchemaSource() = default;
};

// A new, empty schema collection queried for riid.
[[nodiscard]] HRESULT CreateSchemaCollectionInstance(REFIID riid, void** out);

// Validates the document against the schema that collection holds for the namespace of its
// document element: S_OK when it is valid or there is no such schema (nothing to check),
// S_FALSE when it is not (error tells why).
[[nodiscard]] HRESULT ValidateWithSchemas(IXMLDOMSchemaCollection* collection, xmlDocPtr document,
                                          ParseErrorInfo* error);

}  // namespace wren::xml
