/*
 * Compiles XDR schemas into plain C++ structures and validates libxml2 documents against them.
 * CompileXdrSchema parses the schema text, and SchemaCompiler reads its types in one pass and
 * settles references within the schema in a second, as a type may be used before it is declared.
 * ValidateWithXdr starts a Validator at the document element, which checks attributes, text and
 * the order of children and then descends. Types of other namespaces are looked up during
 * validation through the finder passed in. The first error ends either job and is reported with
 * its line.
 */
#include "platform/xml/internal/XdrSchema.h"

#include "platform/xml/internal/TypedValue.h"
#include "platform/xml/internal/XmlLibrary.h"
#include "platform/xml/internal/XmlString.h"
#include "platform/xml/internal/XmlTree.h"

#include <libxml/parser.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace wren::xml {

namespace {

constexpr std::string_view kXdrNamespace = "urn:schemas-microsoft-com:xml-data";
constexpr std::string_view kDataTypesNamespace = "urn:schemas-microsoft-com:datatypes";
constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";
// No network access while parsing, names stored outside a shared dictionary, and line numbers
// beyond 65535 kept, since error messages quote the line.
constexpr int kSchemaParseOptions = XML_PARSE_NONET | XML_PARSE_NODICT | XML_PARSE_BIG_LINES;

// TextOnly allows no modelled children, EltOnly allows no text but white space, and Mixed allows
// both. Validator::Children enforces this.
enum class Content { Empty, TextOnly, EltOnly, Mixed };
enum class Order { One, Seq, Many };

// A type named by a reference: the namespace of its schema and its name there.
struct TypeName {
    std::string ns;
    std::string local;
};

// The data type of a value: "" (any text) or an XDR data type name; the values of an enumeration.
struct ValueType {
    std::string name;
    std::vector<std::string> values;
};

struct AttributeType {
    std::string name;
    ValueType type;
    bool required = false;
};

// One attribute reference of an element type. A reference without a prefix is settled by the end
// of compiling; a prefixed one stays unresolved and is looked up by Validator::Resolve, because
// its schema may not be at hand earlier. When required is absent, the declaration of the attribute
// type decides.
struct AttributeRef {
    TypeName type;
    bool qualified = false;                 // written with the namespace of type in documents
    std::optional<bool> required;           // the reference's own say
    std::optional<AttributeType> resolved;  // the type, when it is one of the same schema
};

// A node of the content model tree: either an element reference, which uses the element name, or a
// group, which uses order and children. Without occurrence attributes it stands for exactly one
// occurrence.
struct Particle {
    bool isElement = false;
    TypeName element;  // an element reference
    Order order = Order::Seq;
    bool optional = false;           // minOccurs="0"
    bool repeated = false;           // maxOccurs="*"
    std::vector<Particle> children;  // a group
};

// A declared element with all that is needed to check one instance of it. The line is that of the
// declaration, kept for errors found after the schema's nodes were read. The occurrence flags of
// the model are never set, as an element type has no occurrence of its own.
struct ElementType {
    std::string name;
    Content content = Content::Mixed;
    bool closed = false;
    ValueType textType;
    std::vector<AttributeRef> attributes;
    Particle model;  // the element's own group
    int line = 0;
};

}  // namespace

// A compiled schema. It copies its strings and keeps no pointer into the parsed XML, so that
// document can be freed once compiling is done. Pointers returned by the two Find methods point
// into the maps and live as long as the schema.
class XdrSchema {
public:
    std::string ns;
    // The transparent comparison lets the Find methods search with a string_view without building
    // a string.
    std::map<std::string, ElementType, std::less<>> elementTypes;
    std::map<std::string, AttributeType, std::less<>> attributeTypes;

    const ElementType* FindElementType(std::string_view name) const
    {
        const auto it = elementTypes.find(name);
        return it != elementTypes.end() ? &it->second : nullptr;
    }
    const AttributeType* FindAttributeType(std::string_view name) const
    {
        const auto it = attributeTypes.find(name);
        return it != attributeTypes.end() ? &it->second : nullptr;
    }
};

namespace {

// ---- Values ---------------------------------------------------------------------------------------

bool IsXdrElement(xmlNodePtr node, std::string_view name)
{
    // Both the namespace and the local name must match, so the prefix chosen by the schema does
    // not matter.
    return node->type == XML_ELEMENT_NODE && NamespaceUriOf(node) == kXdrNamespace && LocalName(node) == name;
}

std::string_view Trimmed(std::string_view text)
{
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    return text;
}

// Splits at white space, as needed for the list in dt:values; "  a  b " gives "a" and "b". Blank
// text gives an empty list.
std::vector<std::string> Words(std::string_view text)
{
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t start = text.find_first_not_of(" \t\r\n", at);
        if (start == std::string_view::npos) break;
        // Without white space after the last word the search gives npos, which min turns into the
        // end of the text.
        const std::size_t end = std::min(text.find_first_of(" \t\r\n", start), text.size());
        words.emplace_back(text.substr(start, end - start));
        at = end;
    }
    return words;
}

bool IsWhiteSpace(std::string_view text) { return Trimmed(text).empty(); }

// A whole integer within [low, high].
bool IsInteger(std::string_view text, long long low, unsigned long long high)
{
    text = Trimmed(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Twenty digits are enough for the largest unsigned 64-bit number. The sign is already gone,
    // but leading zeros count.
    if (text.empty() || text.size() > 20) return false;
    unsigned long long magnitude = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        const unsigned digit = static_cast<unsigned>(c - '0');
        // Tests before multiplying whether the next digit still fits. After 1844674407370955161 a
        // 5 is accepted and gives exactly ULLONG_MAX, while a 6 is refused.
        if (magnitude > (ULLONG_MAX - digit) / 10) return false;
        magnitude = magnitude * 10 + digit;
    }
    // Compares magnitude minus one with -(low + 1), so that the lowest 64-bit value is never
    // negated. For low = -128 the right side is 127 and a magnitude of 128 passes. Minus zero is
    // accepted even where low is 0, and it has to be tested first because 0 - 1 would wrap.
    if (negative) return magnitude == 0 || (low < 0 && magnitude - 1 <= static_cast<unsigned long long>(-(low + 1)));
    return magnitude <= high;
}

// One check serves all the real types, so r4 is tested against the range of a double. The whole
// text must be used up, and infinities and NaN are refused.
bool IsNumber(std::string_view text)
{
    // strtod needs a terminated string, which a view does not promise.
    const std::string value(Trimmed(text));
    if (value.empty()) return false;
    char* end = nullptr;
    // strtod only ever sets errno, so an old error has to be cleared for the ERANGE test to mean
    // anything.
    errno = 0;
    const double number = std::strtod(value.c_str(), &end);
    return end == value.c_str() + value.size() && errno != ERANGE && std::isfinite(number) &&
           value.find_first_of("xXpP") == std::string::npos;  // no hexadecimal floats
}

// Needs 1 to 14 digits before the point and, if there is a point, 1 to 4 after it, with an
// optional sign. "-12.3456" passes; "12.", ".5" and "1.23456" do not. A second point ends up in
// the fraction and fails the digit test.
bool IsFixed144(std::string_view text)
{
    text = Trimmed(text);
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    const std::string_view digits =
        !whole.empty() && (whole.front() == '-' || whole.front() == '+') ? whole.substr(1) : whole;
    const auto allDigits = [](std::string_view s) {
        return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    return !digits.empty() && digits.size() <= 14 && allDigits(digits) && fraction.size() <= 4 && allDigits(fraction) &&
           (point == std::string_view::npos || !fraction.empty());
}

// Counts 32 hexadecimal digits, with or without braces around them. Hyphens are skipped wherever
// they stand, so the grouping is not checked.
bool IsUuid(std::string_view text)
{
    text = Trimmed(text);
    if (text.size() >= 2 && text.front() == '{' && text.back() == '}') text = text.substr(1, text.size() - 2);
    std::size_t digits = 0;
    for (const char c : text) {
        if (c == '-') continue;
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
        ++digits;
    }
    return digits == 32;
}

// The check of one data type name; null for a name the subset does not know.
using ValueCheck = bool (*)(std::string_view);

// Parses the text just as the DOM does and throws the value away, so a document passes only if its
// value can also be read. The clear releases an array or string made by the parser; after a
// failure the VARIANT is empty and clearing it does nothing.
bool Typed(XmlDataType type, std::string_view text)
{
    VARIANT value;
    VariantInit(&value);
    const bool valid = SUCCEEDED(ParseTypedText(type, FromUtf8(text), &value));
    VariantClear(&value);
    return valid;
}

// A row pairs a name with a plain function pointer. The lambdas in the table convert to one
// because they capture nothing.
struct DataTypeRow {
    std::string_view name;
    ValueCheck check;
};

// The data types of XDR, each with its check; the typed values of the DOM where it has them.
constexpr DataTypeRow kDataTypes[] = {
    {"string", [](std::string_view) { return true; }},
    {"id", [](std::string_view) { return true; }},
    {"idref", [](std::string_view) { return true; }},
    {"idrefs", [](std::string_view) { return true; }},
    {"entity", [](std::string_view) { return true; }},
    {"entities", [](std::string_view) { return true; }},
    {"nmtoken", [](std::string_view t) { return !Trimmed(t).empty(); }},
    {"nmtokens", [](std::string_view t) { return !Trimmed(t).empty(); }},
    {"notation", [](std::string_view) { return true; }},
    {"uri", [](std::string_view) { return true; }},
    {"enumeration", [](std::string_view) { return true; }},  // the values are checked apart
    {"bin.hex", [](std::string_view t) { return Typed(XmlDataType::BinHex, t); }},
    {"boolean", [](std::string_view t) { return Typed(XmlDataType::Boolean, t); }},
    {"date", [](std::string_view t) { return Typed(XmlDataType::Date, t); }},
    {"dateTime", [](std::string_view t) { return Typed(XmlDataType::Date, t); }},
    {"dateTime.tz", [](std::string_view t) { return Typed(XmlDataType::Date, t); }},
    {"i1", [](std::string_view t) { return IsInteger(t, -128, 127); }},
    {"i2", [](std::string_view t) { return IsInteger(t, -32768, 32767); }},
    {"i4", [](std::string_view t) { return Typed(XmlDataType::Int32, t); }},
    {"int", [](std::string_view t) { return Typed(XmlDataType::Int32, t); }},
    {"i8", [](std::string_view t) { return IsInteger(t, LLONG_MIN, LLONG_MAX); }},
    {"ui1", [](std::string_view t) { return Typed(XmlDataType::UInt8, t); }},
    {"ui2", [](std::string_view t) { return Typed(XmlDataType::UInt16, t); }},
    {"ui4", [](std::string_view t) { return Typed(XmlDataType::UInt32, t); }},
    {"ui8", [](std::string_view t) { return IsInteger(t, 0, ULLONG_MAX); }},
    {"number", IsNumber},
    {"r4", IsNumber},
    {"r8", IsNumber},
    {"float", IsNumber},
    {"fixed.14.4", IsFixed144},
    {"uuid", IsUuid},
    {"char", [](std::string_view t) { return FromUtf8(t).size() == 1; }},
};

// Names are compared with their letter case. Null serves the compiler as the sign of an unknown
// data type, which ReadDataType refuses.
ValueCheck FindCheck(std::string_view name)
{
    for (const DataTypeRow& row : kDataTypes) {
        if (row.name == name) return row.check;
    }
    return nullptr;
}

bool IsValid(const ValueType& type, std::string_view text)
{
    // No declared data type means that any text is valid.
    if (type.name.empty()) return true;
    // The allowed values belong to the single type, not to its name, so the table cannot check
    // them. White space around the value is ignored, but letter case counts.
    if (type.name == "enumeration") {
        const std::string_view value = Trimmed(text);
        return std::find(type.values.begin(), type.values.end(), value) != type.values.end();
    }
    const ValueCheck check = FindCheck(type.name);
    return check != nullptr && check(text);
}

// ---- Compiling ------------------------------------------------------------------------------------

class SchemaCompiler {
public:
    // The reason string must outlive the compiler, which writes to it on failure only.
    SchemaCompiler(const std::string& ns, std::wstring* reason) : m_reason(reason) { m_schema->ns = ns; }

    HRESULT Compile(xmlNodePtr root)
    {
        if (!IsXdrElement(root, "Schema")) return Fail(root, "the document element is no XDR Schema");
        for (xmlNodePtr child = root->children; child != nullptr; child = child->next) {
            if (!Relevant(child)) continue;
            if (IsXdrElement(child, "ElementType")) {
                ElementType type;
                if (FAILED(ReadElementType(child, &type))) return E_INVALIDARG;
                // The name is copied because the type is moved away in the same call that uses the
                // name as key, and the message may still need it.
                const std::string name = type.name;
                if (!m_schema->elementTypes.emplace(name, std::move(type)).second) {
                    return Fail(child, "the element type '" + name + "' is declared twice");
                }
            } else if (IsXdrElement(child, "AttributeType")) {
                AttributeType type;
                if (FAILED(ReadAttributeType(child, &type))) return E_INVALIDARG;
                const std::string name = type.name;
                if (!m_schema->attributeTypes.emplace(name, std::move(type)).second) {
                    return Fail(child, "the attribute type '" + name + "' is declared twice");
                }
            } else if (!IsXdrElement(child, "description")) {
                // An unknown XDR element stops the compilation instead of being skipped, so that
                // no rule of the schema is dropped silently.
                return Unsupported(child);
            }
        }
        // References within the schema may come before the types they name.
        for (auto& [name, type] : m_schema->elementTypes) {
            if (FAILED(CheckReferences(type.model, type.line))) return E_INVALIDARG;
            for (AttributeRef& ref : type.attributes) {
                // A reference already resolved found an AttributeType inside its own element type,
                // which takes precedence over one of the same name at schema level. Qualified
                // references wait for validation.
                if (ref.qualified || ref.resolved) continue;
                const AttributeType* global = m_schema->FindAttributeType(ref.type.local);
                if (global == nullptr) {
                    return FailAt(type.line, "the attribute type '" + ref.type.local + "' of element type '" + name +
                                                 "' is not declared");
                }
                // The declaration is copied into the reference, so the validator needs no lookup
                // for it.
                ref.resolved = *global;
            }
        }
        return S_OK;
    }

    // Moves the schema out, so it is to be called once, after Compile has succeeded; the compiler
    // is of no use afterwards.
    std::shared_ptr<const XdrSchema> Result() { return std::move(m_schema); }

private:
    // Elements of the XDR namespace; other elements (annotations) and other nodes are passed over.
    static bool Relevant(xmlNodePtr node)
    {
        return node->type == XML_ELEMENT_NODE && NamespaceUriOf(node) == kXdrNamespace;
    }

    // Gives no value when the attribute is absent, which callers keep apart from an empty one.
    // Without a namespace argument only attributes in no namespace match, as libxml2 puts no
    // default namespace on attributes.
    static std::optional<std::string> Attribute(xmlNodePtr node, const char* name, std::string_view ns = {})
    {
        for (xmlAttrPtr attribute = node->properties; attribute != nullptr; attribute = attribute->next) {
            auto* asNode = reinterpret_cast<xmlNodePtr>(attribute);
            if (LocalName(asNode) == name && NamespaceUriOf(asNode) == ns) return TextOf(asNode);
        }
        return std::nullopt;
    }

    HRESULT Fail(xmlNodePtr node, const std::string& why) { return FailAt(xmlGetLineNo(node), why); }
    // Returns E_INVALIDARG so that callers can report and leave in one statement.
    HRESULT FailAt(long line, const std::string& why)
    {
        *m_reason = FromUtf8("XDR schema " + m_schema->ns + ", line " + std::to_string(line) + ": " + why + ".");
        return E_INVALIDARG;
    }
    HRESULT Unsupported(xmlNodePtr node)
    {
        return Fail(node, "'" + std::string(LocalName(node)) + "' is not part of the XDR subset read here");
    }

    // A type name of a reference, resolved to its namespace.
    HRESULT ResolveName(xmlNodePtr node, const std::string& qualified, TypeName* name, bool* prefixed)
    {
        const std::size_t colon = qualified.find(':');
        *prefixed = colon != std::string::npos;
        // A name without a prefix refers to the schema being compiled, whatever default namespace
        // is in force at the node. An empty name, which callers pass for a missing type attribute,
        // is an error.
        if (!*prefixed) {
            *name = {m_schema->ns, qualified};
            return qualified.empty() ? Fail(node, "a reference without type") : S_OK;
        }
        const std::string prefix = qualified.substr(0, colon);
        // The prefix is looked up from the referring node outwards, so a declaration on that node
        // or on any ancestor counts.
        xmlNsPtr ns = xmlSearchNs(node->doc, node, Chars(prefix));
        if (ns == nullptr || ns->href == nullptr) return Fail(node, "the prefix '" + prefix + "' is not declared");
        *name = {std::string(View(ns->href)), qualified.substr(colon + 1)};
        return S_OK;
    }

    HRESULT ReadDataType(xmlNodePtr node, ValueType* type)
    {
        const std::optional<std::string> name = Attribute(node, "type", kDataTypesNamespace);
        // No dt:type is no error: the value type stays as it was, and an empty one accepts any
        // text.
        if (!name) return S_OK;
        if (FindCheck(*name) == nullptr) return Fail(node, "the data type '" + *name + "' is not known");
        type->name = *name;
        if (*name == "enumeration") {
            const std::optional<std::string> values = Attribute(node, "values", kDataTypesNamespace);
            if (!values || Words(*values).empty()) return Fail(node, "an enumeration without dt:values");
            type->values = Words(*values);
        }
        return S_OK;
    }

    // dt:type on the node itself or on a datatype child.
    HRESULT ReadValueType(xmlNodePtr node, ValueType* type)
    {
        // The node's own dt:type is read first, so a datatype child that names a type replaces it.
        HRESULT hr = ReadDataType(node, type);
        if (FAILED(hr)) return hr;
        for (xmlNodePtr child = node->children; child != nullptr; child = child->next) {
            if (IsXdrElement(child, "datatype")) {
                hr = ReadDataType(child, type);
                if (FAILED(hr)) return hr;
            }
        }
        return S_OK;
    }

    HRESULT ReadYesNo(xmlNodePtr node, const char* name, std::optional<bool>* value)
    {
        const std::optional<std::string> text = Attribute(node, name);
        // The value stays unset when the attribute is absent, so a reference can leave the
        // decision to the attribute type.
        if (!text) return S_OK;
        if (*text != "yes" && *text != "no") return Fail(node, std::string(name) + " is neither yes nor no");
        *value = *text == "yes";
        return S_OK;
    }

    HRESULT ReadAttributeType(xmlNodePtr node, AttributeType* type)
    {
        const std::optional<std::string> name = Attribute(node, "name");
        if (!name || name->empty()) return Fail(node, "an AttributeType without name");
        type->name = *name;
        std::optional<bool> required;
        HRESULT hr = ReadYesNo(node, "required", &required);
        if (SUCCEEDED(hr)) hr = ReadValueType(node, &type->type);
        if (FAILED(hr)) return hr;
        // At the declaration itself there is nothing further to ask, so an absent attribute means
        // not required.
        type->required = required.value_or(false);
        for (xmlNodePtr child = node->children; child != nullptr; child = child->next) {
            if (Relevant(child) && !IsXdrElement(child, "datatype") && !IsXdrElement(child, "description")) {
                return Unsupported(child);
            }
        }
        return S_OK;
    }

    HRESULT ReadOccurs(xmlNodePtr node, Particle* particle)
    {
        const std::optional<std::string> minOccurs = Attribute(node, "minOccurs");
        const std::optional<std::string> maxOccurs = Attribute(node, "maxOccurs");
        if (minOccurs && *minOccurs != "0" && *minOccurs != "1") return Fail(node, "minOccurs is neither 0 nor 1");
        if (maxOccurs && *maxOccurs != "1" && *maxOccurs != "*") return Fail(node, "maxOccurs is neither 1 nor *");
        // An absent attribute compares unequal to both strings, so the default is exactly one
        // occurrence.
        particle->optional = minOccurs == "0";
        particle->repeated = maxOccurs == "*";
        return S_OK;
    }

    HRESULT ReadOrder(xmlNodePtr node, Order fallback, Order* order)
    {
        const std::optional<std::string> text = Attribute(node, "order");
        if (!text) {
            *order = fallback;
        } else if (*text == "one") {
            *order = Order::One;
        } else if (*text == "seq") {
            *order = Order::Seq;
        } else if (*text == "many") {
            *order = Order::Many;
        } else {
            return Fail(node, "the order '" + *text + "' is not known");
        }
        return S_OK;
    }

    // The element and group children of an ElementType or group.
    HRESULT ReadParticles(xmlNodePtr parent, Particle* group)
    {
        // Builds the model tree by calling itself for nested groups, in document order, which
        // matters for a sequence. Children of other kinds are passed over; for an element type,
        // ReadElementType has already read or refused them.
        for (xmlNodePtr child = parent->children; child != nullptr; child = child->next) {
            if (!Relevant(child)) continue;
            if (IsXdrElement(child, "element")) {
                Particle element;
                element.isElement = true;
                bool prefixed = false;
                HRESULT hr = ResolveName(child, Attribute(child, "type").value_or(""), &element.element, &prefixed);
                if (SUCCEEDED(hr)) hr = ReadOccurs(child, &element);
                if (FAILED(hr)) return hr;
                group->children.push_back(std::move(element));
            } else if (IsXdrElement(child, "group")) {
                Particle inner;
                HRESULT hr = ReadOrder(child, Order::Seq, &inner.order);
                if (SUCCEEDED(hr)) hr = ReadOccurs(child, &inner);
                if (SUCCEEDED(hr)) hr = ReadParticles(child, &inner);
                if (FAILED(hr)) return hr;
                group->children.push_back(std::move(inner));
            }
        }
        return S_OK;
    }

    // Reads the value type first because the default content depends on it, and the content before
    // the order because the default order depends on that. Local attribute types and references
    // are gathered next, and the content model comes last.
    HRESULT ReadElementType(xmlNodePtr node, ElementType* type)
    {
        const std::optional<std::string> name = Attribute(node, "name");
        if (!name || name->empty()) return Fail(node, "an ElementType without name");
        type->name = *name;
        type->line = static_cast<int>(xmlGetLineNo(node));
        HRESULT hr = ReadValueType(node, &type->textType);
        if (FAILED(hr)) return hr;
        const std::optional<std::string> content = Attribute(node, "content");
        if (!content) {
            // Without a content attribute, a declared data type makes the element text only;
            // otherwise it is mixed.
            type->content = type->textType.name.empty() ? Content::Mixed : Content::TextOnly;
        } else if (*content == "empty") {
            type->content = Content::Empty;
        } else if (*content == "textOnly") {
            type->content = Content::TextOnly;
        } else if (*content == "eltOnly") {
            type->content = Content::EltOnly;
        } else if (*content == "mixed") {
            type->content = Content::Mixed;
        } else {
            return Fail(node, "the content '" + *content + "' is not known");
        }
        const std::optional<std::string> model = Attribute(node, "model");
        if (model && *model != "open" && *model != "closed") return Fail(node, "the model is neither open nor closed");
        // An absent model attribute means open, which lets in attributes and elements of other
        // namespaces.
        type->closed = model == "closed";
        hr = ReadOrder(node, type->content == Content::Mixed ? Order::Many : Order::Seq, &type->model.order);
        if (FAILED(hr)) return hr;
        // Mixed content lets children come in any order and number, so an order of one or seq
        // would contradict it.
        if (type->content == Content::Mixed && type->model.order != Order::Many) {
            return Fail(node, "mixed content takes the order many only");
        }

        // Attribute types declared inside this element type, visible to its own references only. A
        // second one with the same name is not inserted, so the first stands.
        std::map<std::string, AttributeType, std::less<>> local;
        for (xmlNodePtr child = node->children; child != nullptr; child = child->next) {
            if (!Relevant(child)) continue;
            if (IsXdrElement(child, "AttributeType")) {
                AttributeType attributeType;
                hr = ReadAttributeType(child, &attributeType);
                if (FAILED(hr)) return hr;
                const std::string attributeName = attributeType.name;
                local.emplace(attributeName, std::move(attributeType));
            } else if (IsXdrElement(child, "attribute")) {
                AttributeRef ref;
                hr = ResolveName(child, Attribute(child, "type").value_or(""), &ref.type, &ref.qualified);
                if (SUCCEEDED(hr)) hr = ReadYesNo(child, "required", &ref.required);
                if (FAILED(hr)) return hr;
                type->attributes.push_back(std::move(ref));
            } else if (!IsXdrElement(child, "element") && !IsXdrElement(child, "group") &&
                       !IsXdrElement(child, "datatype") && !IsXdrElement(child, "description")) {
                return Unsupported(child);
            }
        }
        // Runs after the loop because a reference may come before the local type it names. What is
        // not found here is left for the second pass in Compile.
        for (AttributeRef& ref : type->attributes) {
            if (ref.qualified) continue;
            if (const auto it = local.find(ref.type.local); it != local.end()) ref.resolved = it->second;
        }
        hr = ReadParticles(node, &type->model);
        if (FAILED(hr)) return hr;
        // Refused here so that the validator can rely on an empty model for these two kinds of
        // content.
        if ((type->content == Content::Empty || type->content == Content::TextOnly) && !type->model.children.empty()) {
            return Fail(node, "element type '" + type->name + "' has element references but no element content");
        }
        return S_OK;
    }

    // Walks the model tree and makes sure that each element named in this schema's own namespace
    // is declared. References to other namespaces are left alone and are settled when a document
    // uses them. The line is that of the enclosing element type.
    HRESULT CheckReferences(const Particle& particle, int line)
    {
        if (particle.isElement) {
            if (particle.element.ns == m_schema->ns && !m_schema->FindElementType(particle.element.local)) {
                return FailAt(line, "the element type '" + particle.element.local + "' is not declared");
            }
            return S_OK;
        }
        for (const Particle& child : particle.children) {
            const HRESULT hr = CheckReferences(child, line);
            if (FAILED(hr)) return hr;
        }
        return S_OK;
    }

    std::wstring* m_reason;
    std::shared_ptr<XdrSchema> m_schema = std::make_shared<XdrSchema>();
};

// ---- Validating -----------------------------------------------------------------------------------

std::string Quoted(xmlNodePtr node)
{
    std::string text(1, '\'');
    text += QualifiedName(node);
    text += '\'';
    return text;
}

// Checks one document. The finder is held by reference and must outlive the validator. The
// position sets used for content models work on shared members, so the order of calls in Children
// matters.
class Validator {
public:
    Validator(const XdrSchemaFinder& find, ParseErrorInfo* error) : m_find(find), m_error(error) {}

    bool Element(xmlNodePtr element, const XdrSchema& schema, const ElementType& type)
    {
        // Attributes come first, so a bad attribute is reported before any problem deeper in the
        // element.
        return Attributes(element, schema, type) && Children(element, schema, type);
    }

    // Fills in the error and returns false, so a check can report and leave in one statement.
    // Since each caller stops on false, the first error found is the one kept. Without a node the
    // line is 0.
    bool Fail(xmlNodePtr node, const std::string& why)
    {
        m_error->code = XML_E_INVALID_BY_SCHEMA;
        m_error->reason = FromUtf8(why);
        m_error->line = node != nullptr ? xmlGetLineNo(node) : 0;
        m_error->linePosition = 0;
        return false;
    }

private:
    std::shared_ptr<const XdrSchema> SchemaOf(std::string_view ns, const XdrSchema& current) const
    {
        // Wraps the current schema in a shared_ptr that points to it but owns nothing, which
        // spares the lookup. This holds because the caller keeps the schema alive throughout the
        // descent.
        if (ns == current.ns) return std::shared_ptr<const XdrSchema>(std::shared_ptr<const XdrSchema>(), &current);
        return m_find(ns);
    }

    static bool Matches(const AttributeRef& ref, const XdrSchema& schema, std::string_view ns, std::string_view local)
    {
        if (local != ref.type.local) return false;
        // A prefixed reference needs the attribute in the referenced namespace. One without a
        // prefix matches only an attribute in no namespace, the usual way to write an element's
        // own attributes.
        return ref.qualified ? ns == ref.type.ns : ns.empty() && ref.type.ns == schema.ns;
    }

    bool Attributes(xmlNodePtr element, const XdrSchema& schema, const ElementType& type)
    {
        // One flag for each reference, at the same index as in the attribute list, used below to
        // find required attributes that are missing.
        std::vector<bool> present(type.attributes.size(), false);
        for (xmlAttrPtr attribute = element->properties; attribute != nullptr; attribute = attribute->next) {
            auto* node = reinterpret_cast<xmlNodePtr>(attribute);
            const std::string_view ns = NamespaceUriOf(node);
            const std::string_view local = LocalName(node);
            // Attributes such as xml:lang and xml:space are allowed everywhere, even in a closed
            // model.
            if (ns == kXmlNamespace) continue;
            const std::string value = TextOf(node);
            const auto ref = std::find_if(type.attributes.begin(), type.attributes.end(),
                                          [&](const AttributeRef& r) { return Matches(r, schema, ns, local); });
            if (ref == type.attributes.end()) {
                // An open model lets through attributes of other namespaces (checked when their
                // schema types them), never undeclared ones of its own.
                if (type.closed || ns.empty() || ns == schema.ns) {
                    return Fail(element, "The attribute " + Quoted(node) + " on element " + Quoted(element) +
                                             " is not declared in the schema.");
                }
                if (const std::shared_ptr<const XdrSchema> other = m_find(ns)) {
                    const AttributeType* declared = other->FindAttributeType(local);
                    if (declared == nullptr) {
                        return Fail(element, "The attribute " + Quoted(node) + " is not declared in its schema.");
                    }
                    if (!IsValid(declared->type, value)) return BadValue(element, node, *declared);
                }
                continue;
            }
            present[static_cast<std::size_t>(ref - type.attributes.begin())] = true;
            const AttributeType* declared = Resolve(element, *ref);
            if (declared == nullptr) return false;
            if (!IsValid(declared->type, value)) return BadValue(element, node, *declared);
        }
        for (std::size_t i = 0; i < type.attributes.size(); ++i) {
            if (present[i]) continue;
            const AttributeRef& ref = type.attributes[i];
            const AttributeType* declared = Resolve(element, ref);
            if (declared == nullptr) return false;
            // The reference's own setting wins in both directions: required="no" on it makes an
            // attribute optional even if its type says yes.
            if (ref.required.value_or(declared->required)) {
                // An attribute that is missing has no prefix in the document, so a qualified one
                // is named by its namespace in braces.
                const std::string name = ref.qualified ? "{" + ref.type.ns + "}" + ref.type.local : ref.type.local;
                return Fail(element,
                            "Required attribute '" + name + "' is missing on element " + Quoted(element) + ".");
            }
        }
        return true;
    }

    // Returns the declaration behind a reference, or null after the error has been recorded, so
    // callers just return false.
    const AttributeType* Resolve(xmlNodePtr element, const AttributeRef& ref)
    {
        if (ref.resolved) return &*ref.resolved;
        const std::shared_ptr<const XdrSchema> other = m_find(ref.type.ns);
        if (!other) {
            Fail(element, "The schema of namespace '" + ref.type.ns + "' is not in the schema collection.");
            return nullptr;
        }
        // The returned pointer points into this schema. Holding the schema until the validator is
        // gone keeps the pointer valid after the local shared_ptr ends.
        m_keep.push_back(other);
        const AttributeType* declared = other->FindAttributeType(ref.type.local);
        if (declared == nullptr) {
            Fail(element,
                 "The attribute type '" + ref.type.local + "' is not declared in the schema of '" + ref.type.ns + "'.");
        }
        return declared;
    }

    bool BadValue(xmlNodePtr element, xmlNodePtr attribute, const AttributeType& declared)
    {
        return Fail(element, "'" + TextOf(attribute) + "' is not a valid value of the data type " + declared.type.name +
                                 " of attribute " + Quoted(attribute) + ".");
    }

    // Asks only whether the model names this element anywhere, at any depth of its groups.
    // Position and number are left to Sequence.
    static bool Declares(const Particle& particle, std::string_view ns, std::string_view local)
    {
        if (particle.isElement) return particle.element.ns == ns && particle.element.local == local;
        return std::any_of(particle.children.begin(), particle.children.end(),
                           [&](const Particle& child) { return Declares(child, ns, local); });
    }

    bool Children(xmlNodePtr element, const XdrSchema& schema, const ElementType& type)
    {
        // Text and CDATA sections are joined over the whole element, so a value split by a comment
        // is checked as one piece. Comments and other nodes that are neither text nor elements are
        // passed over.
        std::string text;
        std::vector<xmlNodePtr> modelled;
        std::vector<xmlNodePtr> foreign;
        for (xmlNodePtr child = element->children; child != nullptr; child = child->next) {
            if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) {
                text += View(child->content);
                continue;
            }
            if (child->type != XML_ELEMENT_NODE) continue;
            const std::string_view ns = NamespaceUriOf(child);
            // Tested before the namespace, so an element of another namespace that the model names
            // is checked for its place like any other. Only the unnamed ones become foreign, and
            // they do not count in the content model.
            if (Declares(type.model, ns, LocalName(child))) {
                modelled.push_back(child);
            } else if (!type.closed && !ns.empty() && ns != schema.ns) {
                foreign.push_back(child);
            } else {
                return Fail(child, "Element " + Quoted(child) +
                                       " is unexpected according to the content model of "
                                       "parent element " +
                                       Quoted(element) + ".");
            }
        }
        switch (type.content) {
        case Content::Empty:
            if (!modelled.empty() || !foreign.empty() || !IsWhiteSpace(text)) {
                return Fail(element, "Element " + Quoted(element) + " must be empty.");
            }
            break;
        case Content::TextOnly:  // element references are refused when the schema is added
            if (!IsValid(type.textType, text)) {
                return Fail(element, "'" + text + "' is not a valid value of the data type " + type.textType.name +
                                         " of element " + Quoted(element) + ".");
            }
            break;
        case Content::EltOnly:
            if (!IsWhiteSpace(text)) return Fail(element, "Element " + Quoted(element) + " cannot hold text.");
            break;
        case Content::Mixed: break;
        }
        // The order is checked before the children are entered. Child comes back to this method
        // for each child and overwrites m_children and m_furthest, which Sequence must no longer
        // need by then.
        if (!Sequence(element, type, modelled)) return false;
        for (xmlNodePtr child : modelled) {
            if (!Child(child, schema)) return false;
        }
        for (xmlNodePtr child : foreign) {
            // Validated by the schema of its namespace when the collection has one; let through
            // otherwise.
            if (m_find(NamespaceUriOf(child)) && !Child(child, schema)) return false;
        }
        return true;
    }

    bool Child(xmlNodePtr child, const XdrSchema& parentSchema)
    {
        const std::string_view ns = NamespaceUriOf(child);
        // The shared_ptr keeps a foreign schema alive while the element below is checked against
        // it.
        const std::shared_ptr<const XdrSchema> schema = SchemaOf(ns, parentSchema);
        if (!schema) {
            return Fail(child, "The schema of namespace '" + std::string(ns) + "' is not in the schema collection.");
        }
        const ElementType* declared = schema->FindElementType(LocalName(child));
        if (declared == nullptr) {
            return Fail(child, "The element " + Quoted(child) + " is used but not declared in its schema.");
        }
        return Element(child, *schema, *declared);
    }

    // ---- Content models: the sets of positions in the child list where a particle can end.
    using Positions = std::set<std::size_t>;

    // Finds where one occurrence of the particle can end for any of the given starts; an empty
    // result means no match. Keeping all ends at once avoids backtracking. For children A B B and
    // the sequence A, B*, the start {0} becomes {1} after A and {2, 3} after B*; 3 is the number
    // of children, so the content is complete.
    Positions Once(const Particle& particle, const Positions& starts)
    {
        Positions ends;
        if (particle.isElement) {
            for (const std::size_t at : starts) {
                if (at < m_children->size() && NamespaceUriOf((*m_children)[at]) == particle.element.ns &&
                    LocalName((*m_children)[at]) == particle.element.local) {
                    ends.insert(at + 1);
                    // Remembers how far any attempt got, including attempts that fail later, so
                    // that Sequence can name the child at fault.
                    m_furthest = std::max(m_furthest, at + 1);
                }
            }
            return ends;
        }
        switch (particle.order) {
        case Order::Seq: {
            Positions current = starts;
            // The ends of each particle are the starts of the next. Once one fails to match, the
            // set is empty and stays empty.
            for (const Particle& child : particle.children) current = Occurring(child, current);
            return current;
        }
        // Each alternative is tried from the same starts and the ends are united, so two
        // alternatives with a common beginning are both followed.
        case Order::One:
            for (const Particle& child : particle.children) {
                const Positions some = Occurring(child, starts);
                ends.insert(some.begin(), some.end());
            }
            return ends;
        case Order::Many: {
            // Any of the children, in any order, any number of times.
            ends = starts;
            Positions frontier = starts;
            // Each round continues only from positions not seen before. Positions never exceed the
            // number of children, so the loop ends, even when a group inside can match nothing.
            while (!frontier.empty()) {
                Positions next;
                for (const Particle& child : particle.children) {
                    // Uses Once instead of Occurring: the loop itself repeats each child, and the
                    // starts are already among the ends, so the occurrence flags would add
                    // nothing.
                    for (const std::size_t at : Once(child, frontier)) {
                        if (ends.insert(at).second) next.insert(at);
                    }
                }
                frontier = std::move(next);
            }
            return ends;
        }
        }
        return ends;
    }

    Positions Occurring(const Particle& particle, const Positions& starts)
    {
        // Adds minOccurs and maxOccurs to a single match. With both set, the result holds the
        // starts, the ends of one occurrence and those of further ones. New positions alone are
        // followed, so a group that can match nothing does not repeat forever.
        Positions ends = Once(particle, starts);
        if (particle.repeated) {
            Positions frontier = ends;
            while (!frontier.empty()) {
                Positions next;
                for (const std::size_t at : Once(particle, frontier)) {
                    if (ends.insert(at).second) next.insert(at);
                }
                frontier = std::move(next);
            }
        }
        // Leaving the particle out means ending where it started. The starts are added last, as
        // the loop above has to begin from true matches.
        if (particle.optional) ends.insert(starts.begin(), starts.end());
        return ends;
    }

    bool Sequence(xmlNodePtr element, const ElementType& type, const std::vector<xmlNodePtr>& children)
    {
        m_children = &children;
        m_furthest = 0;
        // The model is matched once from the first child. It is valid if some way through it ends
        // exactly after the last child.
        const Positions ends = Once(type.model, Positions{0});
        if (ends.count(children.size()) != 0) return true;
        // For the sequence A, B the children A, C get as far as 1, and child 1, the C, is
        // reported. With A alone the furthest position equals the number of children, so nothing
        // is out of place and the content is called incomplete.
        if (m_furthest < children.size()) {
            xmlNodePtr unexpected = children[m_furthest];
            return Fail(unexpected, "Element " + Quoted(unexpected) +
                                        " is unexpected according to the content model of parent element " +
                                        Quoted(element) + ".");
        }
        return Fail(element,
                    "The content of element " + Quoted(element) + " is incomplete according to its content model.");
    }

    const XdrSchemaFinder& m_find;
    ParseErrorInfo* m_error;
    std::vector<std::shared_ptr<const XdrSchema>> m_keep;  // schemas of other namespaces met
    const std::vector<xmlNodePtr>* m_children = nullptr;
    std::size_t m_furthest = 0;
};

}  // namespace

HRESULT CompileXdrSchema(const std::string& namespaceUri, const std::string& text,
                         std::shared_ptr<const XdrSchema>* schema, std::wstring* reason)
{
    *schema = nullptr;
    // xmlReadMemory takes the length as an int, so a longer text cannot be passed on.
    if (text.size() > static_cast<std::size_t>(INT_MAX)) return E_INVALIDARG;
    // Checked on the raw text, so a start tag with too many attributes is turned away before the
    // parser sees it.
    if (FindCrowdedStartTag(text, kMaxXmlAttributes)) {
        *reason = L"The schema has an element with more than " + std::to_wstring(kMaxXmlAttributes) + L" attributes.";
        return E_INVALIDARG;
    }
    EnsureXmlLibrary();
    // Must exist before parsing starts, since the message for text that is not well formed is
    // taken from it.
    ErrorCapture capture;
    DocPtr document(xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr, kSchemaParseOptions));
    xmlNodePtr root = document ? xmlDocGetRootElement(document.get()) : nullptr;
    if (root == nullptr) {
        *reason = L"The schema is not well-formed XML.";
        if (const auto& error = capture.First()) *reason += L" " + FromUtf8(error->message);
        return E_INVALIDARG;
    }
    SchemaCompiler compiler(namespaceUri, reason);
    const HRESULT hr = compiler.Compile(root);
    // The output stays null unless the whole schema compiled, so a caller never gets a partial
    // one. The parsed document is freed on return in either case.
    if (FAILED(hr)) return hr;
    *schema = compiler.Result();
    return S_OK;
}

// Returns S_OK for a valid document and S_FALSE for an invalid one, with the details in the error.
// Both count as success for SUCCEEDED, so callers must compare with S_OK.
HRESULT ValidateWithXdr(const XdrSchema& schema, xmlDocPtr document, const XdrSchemaFinder& find, ParseErrorInfo* error)
{
    xmlNodePtr root = xmlDocGetRootElement(document);
    Validator validator(find, error);
    if (root == nullptr) {
        validator.Fail(nullptr, "The document has no document element.");
        return S_FALSE;
    }
    // Looks up the root by its local name alone. The caller must therefore pass the schema that
    // belongs to the root's namespace.
    const ElementType* type = schema.FindElementType(LocalName(root));
    if (type == nullptr) {
        validator.Fail(root, "The element " + Quoted(root) + " is used but not declared in its schema.");
        return S_FALSE;
    }
    return validator.Element(root, schema, *type) ? S_OK : S_FALSE;
}

}  // namespace wren::xml
