#pragma once
// Internal to platform/xml: XDR schemas (XML-Data Reduced, the schemas of the "x-schema:"
// namespaces of FDT documents) and the validation of documents against them.
//
// The subset read, everything else in the XDR namespace being refused when the schema is added:
// - Schema, holding ElementType, AttributeType and description;
// - ElementType: name; content "empty", "textOnly", "eltOnly" or "mixed" (textOnly when it has
//   a data type, else mixed); order "one", "seq" or "many" (seq for eltOnly, many for mixed);
//   model "open" or "closed" (open); a data type for its text; local AttributeTypes; attribute
//   references; element references and groups;
// - AttributeType: name, data type, dt:values of an enumeration, required, default;
// - attribute (type, required, default), element (type, minOccurs 0 or 1, maxOccurs 1 or *),
//   group (order, minOccurs, maxOccurs), datatype (dt:type), description.
// A type named "p:name" is a type of the schema that the collection holds for p's namespace;
// an unprefixed one a type of the same schema (attribute types: the element's own first). An
// attribute referred to with a prefix is written qualified in documents, one without unqualified.
//
// Validation, from the document element on: every element of a namespace the collection has an
// XDR schema for must be declared there; its attributes must be declared (an open model also
// lets through attributes and elements of other namespaces, which the schema of their namespace
// checks when the collection has one), required ones present, values of
// their data type (bin.hex, boolean, date, dateTime, i1 to i8, ui1 to ui8, int, number, r4, r8,
// float, fixed.14.4, uuid, char, enumeration; string and the name types take any text); its
// content must be of its kind, and its child elements must follow the references, groups and
// their occurrences. Default values are not added to the document.

#include "platform/xml/internal/XmlCollections.h"

#include <libxml/tree.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace wren::xml {

class XdrSchema;

// The schema a collection holds for a namespace, or null.
using XdrSchemaFinder = std::function<std::shared_ptr<const XdrSchema>(std::string_view namespaceUri)>;

// Compiles the XDR schema text (UTF-8) of a namespace. E_INVALIDARG, with a reason, when the
// text is no XDR schema or uses what the subset above does not hold.
[[nodiscard]] HRESULT CompileXdrSchema(const std::string& namespaceUri, const std::string& text,
                                       std::shared_ptr<const XdrSchema>* schema, std::wstring* reason);

// Validates document against schema, the schema of the namespace of its document element:
// S_OK when it is valid, S_FALSE when it is not (error tells why and where: the first fault
// met in document order).
[[nodiscard]] HRESULT ValidateWithXdr(const XdrSchema& schema, xmlDocPtr document, const XdrSchemaFinder& find,
                                      ParseErrorInfo* error);

}  // namespace wren::xml
