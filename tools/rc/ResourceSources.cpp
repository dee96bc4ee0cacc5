/*
 * Turns a tree of XML files into the Sources structure and then checks it as a whole. ReadSources
 * parses the manifest and, element by element, pulls in the dialog, string table, property list,
 * image and data files it names, each step appending to one list in Sources. Problems do not stop
 * the reading: a Reader adds a line with its place to Sources.errors and a fallback value stands
 * in, so one run can report many of them. Lint works on the filled lists, so it has to run after
 * ReadSources; it finds repeated ids, dangling references and gaps between languages.
 */
#include "tools/rc/ResourceSources.h"

#include "platform/persist/FontStream.h"
#include "platform/text/Utf8.h"
#include "platform/windows/WinUser.h"
#include "tools/rc/ImageFiles.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <strings.h>
#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>

namespace wren::rc {
namespace {

namespace fs = std::filesystem;

// Last resort for the language: it applies when the manifest's root element names none.
constexpr WORD kDefaultLanguage = 1033;
// Starting style of a control; Style returns it unchanged when the element has no style attribute.
constexpr DWORD kControlDefaults = WS_CHILD | WS_VISIBLE;

// Pairs a window class name with the ordinal a dialog template can hold in its place.
struct StandardClass {
    const char* name;
    WORD ordinal;
};
constexpr StandardClass kStandardClasses[] = {
    {"Button", kDialogClassButton},   {"Edit", kDialogClassEdit},           {"Static", kDialogClassStatic},
    {"ListBox", kDialogClassListBox}, {"ScrollBar", kDialogClassScrollBar}, {"ComboBox", kDialogClassComboBox},
};

using Document = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;

// Pairs an XML element name with the type of property it declares. Several elements may share one
// type.
struct TypeElement {
    const char* element;
    PropertyType type;
};
// Searched in both directions: by element in PropertyTypeOfElement and by type in
// PropertyTypeName. A new property type needs an entry here as well as a case in PropertyValue.
constexpr TypeElement kTypeElements[] = {
    {"short", PropertyType::Short}, {"long", PropertyType::Long}, {"colour", PropertyType::Long},
    {"text", PropertyType::Text},   {"bool", PropertyType::Bool}, {"font", PropertyType::Font},
};

// Font sizes are points; the standard font keeps 1/10,000 point.
constexpr double kFontSizeUnits = 10000.0;
// Applies to <font> properties; the font of a dialog has its own default charset in ReadDialog.
constexpr SHORT kDefaultFontCharset = 0;
constexpr USHORT kNormalWeight = 400;
constexpr USHORT kBoldWeight = 700;

// Reads one XML file of the sources; problems go to the errors of `sources`.
class Reader {
public:
    // Keeps a reference, so the Sources object has to outlive the Reader.
    explicit Reader(Sources& sources) : m_sources(sources) {}

    // Returns a null document after reporting the error, so a caller has to test the result before
    // asking for the root element.
    Document Load(const fs::path& file)
    {
        // Recorded before the parse, so a file that is missing or malformed is listed among the
        // inputs too.
        m_sources.inputs.push_back(file.string());
        // libxml2 is kept from fetching anything over the network and from printing its own
        // messages; the error text is taken from xmlGetLastError below and reported with the
        // others.
        Document doc(xmlReadFile(file.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
                     &xmlFreeDoc);
        if (!doc) {
            const xmlError* last = xmlGetLastError();
            // The message of libxml2 ends in a line break, which Trim removes so that each error
            // stays on one line.
            Error(Location{file.string(), last != nullptr ? last->line : 0},
                  "not well-formed XML" +
                      (last != nullptr && last->message != nullptr ? std::string(": ") + Trim(last->message) : ""));
        }
        return doc;
    }

    void Error(const Location& at, const std::string& message)
    {
        m_sources.errors.push_back(at.Text() + ": " + message);
    }

    // The casts to unsigned char matter: the bytes of a UTF-8 sequence can be negative as char,
    // and std::isspace is undefined for such values.
    static std::string Trim(std::string text)
    {
        while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
        while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.erase(text.begin());
        return text;
    }

    static Location At(const std::string& file, const xmlNode* node) { return Location{file, xmlGetLineNo(node)}; }

    // True for an attribute that is present but empty, which Text alone cannot tell from a missing
    // one when the fallback is empty.
    static bool Has(const xmlNode* node, const char* name)
    {
        return xmlHasProp(node, reinterpret_cast<const xmlChar*>(name)) != nullptr;
    }

    // The fallback stands in for a missing attribute; an attribute written as "" gives an empty
    // string. xmlGetProp returns an allocated copy, which is why it is freed after being copied
    // into the result.
    static std::string Text(const xmlNode* node, const char* name, const std::string& fallback = "")
    {
        xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
        if (value == nullptr) {
            return fallback;
        }
        std::string text(reinterpret_cast<const char*>(value));
        xmlFree(value);
        return text;
    }

    // Joins the text of the node and its descendants and keeps the white space around it; callers
    // that do not want that apply Trim.
    static std::string Content(const xmlNode* node)
    {
        xmlChar* value = xmlNodeGetContent(node);
        std::string text(value != nullptr ? reinterpret_cast<const char*>(value) : "");
        xmlFree(value);
        return text;
    }

    // Text and comment nodes do not match whatever their name, so loops over children can call
    // this without testing the node type first. The comparison is case-sensitive.
    static bool Named(const xmlNode* node, const char* name)
    {
        return node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
    }

    // An integer attribute within [low, high]; a missing one is the fallback.
    long Number(const Location& at, const xmlNode* node, const char* name, long fallback, long low, long high)
    {
        if (!Has(node, name)) {
            return fallback;
        }
        const std::string text = Trim(Text(node, name));
        char* end = nullptr;
        // Base 0 lets the sources write decimal, hexadecimal or octal: "16" and "0x10" both give
        // 16, while "010" gives 8.
        const long value = std::strtol(text.c_str(), &end, 0);
        // An empty text needs its own test, because strtol then leaves end on the terminator just
        // as it does after a good number. The test of *end rejects trailing characters, as in
        // "12px".
        if (text.empty() || *end != '\0' || value < low || value > high) {
            Error(at, std::string("attribute ") + name + " is not a number from " + std::to_string(low) + " to " +
                          std::to_string(high) + ": \"" + text + "\"");
            return fallback;
        }
        return value;
    }

    // Reports a missing attribute and returns low, which is also the fallback for a bad value. The
    // result is therefore within the range either way and reading goes on: a dialog without an id
    // continues as 1, a control without one as -1.
    long Required(const Location& at, const xmlNode* node, const char* name, long low, long high)
    {
        if (!Has(node, name)) {
            Error(at, std::string("attribute ") + name + " is missing");
            return low;
        }
        return Number(at, node, name, low, low, high);
    }

    // value starts as the defaults, and ParseStyle is handed it in that state; with no attribute
    // the defaults are the result.
    DWORD Style(const Location& at, const xmlNode* node, const char* name, DWORD defaults)
    {
        DWORD value = defaults;
        std::string error;
        if (Has(node, name) && !ParseStyle(Text(node, name), &value, &error)) {
            Error(at, std::string("attribute ") + name + ": " + error);
        }
        return value;
    }

    // Accepts exactly "true" and "false"; a missing attribute counts as false. Other spellings
    // such as "1" or "True" are reported and read as false.
    bool Flag(const Location& at, const xmlNode* node, const char* name)
    {
        const std::string text = Text(node, name, "false");
        if (text != "true" && text != "false") {
            Error(at, std::string("attribute ") + name + " is neither true nor false");
        }
        return text == "true";
    }

    // Lists the file among the inputs before opening it, then reads it whole. A file that cannot
    // be opened is reported at the element that names it and gives no bytes, so callers skip
    // decoding when the result is empty.
    std::vector<BYTE> File(const Location& at, const fs::path& file)
    {
        m_sources.inputs.push_back(file.string());
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            Error(at, "cannot read " + file.string());
            return {};
        }
        return std::vector<BYTE>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Builds bytes from pairs of digits, ignoring white space even inside a pair: "0A f F" gives
    // 0x0A, 0xFF. A foreign character discards everything read so far, while an odd digit at the
    // end is reported and the complete bytes before it are kept.
    std::vector<BYTE> Hex(const Location& at, const std::string& text)
    {
        std::vector<BYTE> bytes;
        // Holds the first digit of a pair until the second arrives; -1 means no digit is waiting.
        // 0 could not serve as the mark, since it is a digit itself.
        int high = -1;
        for (char c : text) {
            if (std::isspace(static_cast<unsigned char>(c))) {
                continue;
            }
            if (!std::isxdigit(static_cast<unsigned char>(c))) {
                Error(at, "hex data holds '" + std::string(1, c) + "'");
                return {};
            }
            const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10;
            if (high < 0) {
                high = digit;
            } else {
                bytes.push_back(static_cast<BYTE>(high * 16 + digit));
                high = -1;
            }
        }
        if (high >= 0) {
            Error(at, "hex data has an odd number of digits");
        }
        return bytes;
    }

private:
    Sources& m_sources;
};

std::wstring Wide(const std::string& utf8) { return utf8::ToWide(utf8); }

// Compares the text with the shape position by position: an X stands for one hex digit of either
// case, and braces and hyphens have to match exactly.
bool IsClsidText(const std::string& text)
{
    static constexpr char kShape[] = "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}";
    // sizeof counts the terminator of the array, hence the - 1; the text has to be 38 characters
    // long. Equal lengths also keep the index of the loop within both strings.
    if (text.size() != sizeof kShape - 1) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (kShape[i] == 'X' ? !std::isxdigit(static_cast<unsigned char>(text[i])) : kShape[i] != text[i]) {
            return false;
        }
    }
    return true;
}

// Gives the common form in which property names are stored and prog ids compared, so that case
// makes no difference between a dialog and the library's property list.
std::wstring Lower(std::wstring text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](wchar_t ch) { return static_cast<wchar_t>(std::towlower(static_cast<wint_t>(ch))); });
    return text;
}

// The value of a typed property element: the element's text, or the font's attributes.
bool PropertyValue(Reader& r, const Location& at, const xmlNode* node, PropertyType type, ControlPropertyValue* value)
{
    // Serves the numbers and the booleans. A text property reads the content again untrimmed, and
    // a font takes its values from attributes.
    const std::string text = Reader::Trim(Reader::Content(node));
    // Parses the trimmed text as a whole number within the range. errno is cleared first because
    // strtoll sets it on overflow but does not reset it on success, so an older error would be
    // taken for a failure.
    auto integer = [&](long long low, long long high, long long* out) {
        char* end = nullptr;
        errno = 0;
        *out = std::strtoll(text.c_str(), &end, 0);
        if (text.empty() || *end != '\0' || errno != 0 || *out < low || *out > high) {
            r.Error(at, "<" + std::string(reinterpret_cast<const char*>(node->name)) + "> is not a number from " +
                            std::to_string(low) + " to " + std::to_string(high) + ": \"" + text + "\"");
            return false;
        }
        return true;
    };
    long long number = 0;
    switch (type) {
    case PropertyType::Short:
        if (!integer(SHRT_MIN, SHRT_MAX, &number)) return false;
        *value = static_cast<SHORT>(number);
        return true;
    // Both <long> and <colour> arrive here, so the element name decides whether a leading '#' is
    // allowed. Plain numbers may be written signed or unsigned: the detour through DWORD keeps the
    // 32 bits, so -1 and 0xFFFFFFFF both store -1.
    case PropertyType::Long:
        if (Reader::Named(node, "colour") && !text.empty() && text.front() == '#') {
            COLORREF colour = 0;
            if (!ParseColour(text, &colour)) {
                r.Error(at, "<colour> is neither #RRGGBB nor a number: \"" + text + "\"");
                return false;
            }
            *value = static_cast<LONG>(colour);
            return true;
        }
        // Colours also take the system colours' 0x80000000 range.
        if (!integer(INT_MIN, UINT_MAX, &number)) return false;
        *value = static_cast<LONG>(static_cast<DWORD>(number));
        return true;
    // White space around the text is part of the value.
    case PropertyType::Text: *value = Wide(Reader::Content(node)); return true;
    case PropertyType::Bool:
        if (text != "true" && text != "false") {
            r.Error(at, "<bool> is neither true nor false: \"" + text + "\"");
            return false;
        }
        *value = text == "true";
        return true;
    case PropertyType::Font: {
        FontDescription font;
        font.name = Wide(Reader::Text(node, "face"));
        if (font.name.empty()) {
            r.Error(at, "a <font> has a face");
            return false;
        }
        const std::string size = Reader::Text(node, "size", "8");
        char* end = nullptr;
        const double points = std::strtod(size.c_str(), &end);
        // The condition is written as a negated range so that "nan", which strtod accepts, fails
        // as well: every comparison with it is false.
        if (size.empty() || *end != '\0' || !(points > 0 && points <= 1000)) {
            r.Error(at, "font size is not a number of points from 0 to 1000: \"" + size + "\"");
            return false;
        }
        // 8.25 points become 82500. Rounding keeps a size that has no exact binary form from
        // losing a unit, and the limit of 1000 points keeps the product at 10,000,000 or less.
        font.size = static_cast<ULONG>(std::lround(points * kFontSizeUnits));
        const bool bold = r.Flag(at, node, "bold");
        // bold only chooses the default weight. An explicit weight wins, so bold="true" with
        // weight="300" gives 300.
        font.weight = static_cast<USHORT>(r.Number(at, node, "weight", bold ? kBoldWeight : kNormalWeight, 0, 1000));
        font.charset = static_cast<SHORT>(r.Number(at, node, "charset", kDefaultFontCharset, 0, 255));
        font.style = static_cast<BYTE>((r.Flag(at, node, "italic") ? kFontItalic : 0) |
                                       (r.Flag(at, node, "underline") ? kFontUnderline : 0) |
                                       (r.Flag(at, node, "strikethrough") ? kFontStrikethrough : 0));
        // A font is stored as an object: the class id of the standard font together with the bytes
        // EncodeStdFont writes.
        PersistedObject object;
        object.clsid = CLSID_StdFont;
        if (FAILED(EncodeStdFont(font, &object.data))) {
            r.Error(at, "font face is longer than 255 bytes");
            return false;
        }
        *value = std::move(object);
        return true;
    }
    }
    // Each case above returns, so this is reached only by a type value that has no case.
    return false;
}

// Records a property in two places: c.properties keeps its name, type and location for Lint, and
// named keeps the value from which ReadControl makes the stream. Both are filled together and only
// when the value is valid, so a bad property is reported once and appears in neither.
void ReadNamedProperty(Reader& r, const Location& at, const xmlNode* node, PropertyType type, ControlSource& c,
                       ControlPropertySet& named)
{
    const std::wstring name = Lower(Wide(Reader::Trim(Reader::Text(node, "name"))));
    if (name.empty()) {
        r.Error(at, "a property has a name");
        return;
    }
    // The first property of a name wins. Names are compared in lower case, so "Caption" and
    // "caption" are the same property.
    for (const PropertySource& earlier : c.properties) {
        if (earlier.name == name) {
            r.Error(at, "property " + utf8::FromWide(name) + " again (first at " + earlier.at.Text() + ")");
            return;
        }
    }
    ControlPropertyValue value;
    if (PropertyValue(r, at, node, type, &value)) {
        c.properties.push_back(PropertySource{at, name, type});
        named.Set(name, std::move(value));
    }
}

// Reads the list of properties that controls persist: names and types, without values. Lint later
// holds the named properties of the dialogs against it.
void ReadPersisted(Reader& r, Sources& sources, const fs::path& path)
{
    const Document doc = r.Load(path);
    if (!doc) {
        return;
    }
    const std::string file = path.string();
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    if (root == nullptr || !Reader::Named(root, "properties")) {
        r.Error(Location{file, root != nullptr ? xmlGetLineNo(root) : 1}, "the root element is not <properties>");
        return;
    }
    for (const xmlNode* node = root->children; node != nullptr; node = node->next) {
        if (node->type != XML_ELEMENT_NODE) {
            continue;
        }
        PersistedProperties control;
        control.at = Reader::At(file, node);
        if (!Reader::Named(node, "control")) {
            r.Error(control.at, std::string("unknown element <") + reinterpret_cast<const char*>(node->name) + ">");
            continue;
        }
        control.progId = Wide(Reader::Text(node, "progid"));
        std::string clsid = Reader::Text(node, "clsid");
        // Put in upper case here and in ReadControl, because Lint compares class ids exactly.
        std::transform(clsid.begin(), clsid.end(), clsid.begin(), [](char ch) { return std::toupper(ch); });
        control.clsid = Wide(clsid);
        if (control.progId.empty() && control.clsid.empty()) {
            r.Error(control.at, "a control has a progid or a clsid");
        }
        for (const xmlNode* child = node->children; child != nullptr; child = child->next) {
            // Has no value until PropertyTypeOfElement succeeds; a failure skips the child before
            // type is used.
            PropertyType type;
            if (child->type != XML_ELEMENT_NODE) {
                continue;
            }
            const Location at = Reader::At(file, child);
            if (!PropertyTypeOfElement(reinterpret_cast<const char*>(child->name), &type)) {
                r.Error(at, std::string("unknown element <") + reinterpret_cast<const char*>(child->name) + ">");
                continue;
            }
            const std::wstring name = Lower(Wide(Reader::Text(child, "name")));
            // emplace does not overwrite, so the type given first stays: <long name="Size"/>
            // followed by <text name="size"/> keeps Long and reports the second.
            if (name.empty() || !control.names.emplace(name, type).second) {
                r.Error(at, "a property without a name, or one named twice");
            }
        }
        sources.persisted.push_back(std::move(control));
    }
}

// Fills c from one <control> element. Errors do not end it early, and ReadDialog adds the control
// in any case, so further problems in the same control show up in the same run.
void ReadControl(Reader& r, const std::string& file, const fs::path& folder, const xmlNode* node, ControlSource& c)
{
    // Gathers the values of the named properties while the children are read; they become bytes at
    // the end, once all of them are known.
    ControlPropertySet named;
    c.at = Reader::At(file, node);
    c.id = static_cast<int>(r.Required(c.at, node, "id", -1, 65535));
    const bool hasClass = Reader::Has(node, "class");
    const bool hasClsid = Reader::Has(node, "clsid");
    const bool hasProgId = Reader::Has(node, "progid");
    // The flags add up as 0 or 1 each, so both none and two of them are errors. With more than
    // one, the chain below takes class before clsid and clsid before progid.
    if (hasClass + hasClsid + hasProgId != 1) {
        r.Error(c.at, "a control has exactly one of class, clsid and progid");
    }
    if (hasClass) {
        const std::string name = Reader::Text(node, "class");
        // Case does not matter, so "BUTTON" finds the ordinal of Button. Another class name leaves
        // classOrdinal as it was and is known by className alone.
        for (const StandardClass& standard : kStandardClasses) {
            if (strcasecmp(name.c_str(), standard.name) == 0) {
                c.classOrdinal = standard.ordinal;
            }
        }
        if (name.empty()) {
            r.Error(c.at, "empty class");
        }
        c.className = Wide(name);
    } else if (hasClsid) {
        std::string clsid = Reader::Text(node, "clsid");
        std::transform(clsid.begin(), clsid.end(), clsid.begin(), [](char ch) { return std::toupper(ch); });
        if (!IsClsidText(clsid)) {
            r.Error(c.at, "clsid is not of the form {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}: \"" + clsid + "\"");
        }
        c.className = Wide(clsid);
        // Marks the control as an ActiveX site, which is the condition for a stream or named
        // properties further down.
        c.activeX = true;
    } else if (hasProgId) {
        const std::string progId = Reader::Text(node, "progid");
        if (progId.empty() || progId.find('.') == std::string::npos) {
            r.Error(c.at, "progid is not of the form Library.Class: \"" + progId + "\"");
        }
        c.className = Wide(progId);
        c.activeX = true;
    }
    c.text = Wide(Reader::Text(node, "text"));
    if (Reader::Has(node, "image")) {
        c.image = static_cast<int>(r.Number(c.at, node, "image", 0, 1, 65535));
        if (!c.text.empty()) {
            r.Error(c.at, "a control has text or an image, not both");
        }
    }
    c.style = r.Style(c.at, node, "style", kControlDefaults);
    c.exStyle = r.Style(c.at, node, "exStyle", 0);
    c.helpId = static_cast<DWORD>(r.Number(c.at, node, "helpId", 0, 0, 0x7FFFFFFF));
    // The ranges are those of a 16-bit short, so the casts lose nothing. A position may be
    // negative as far as the reader is concerned, a size may not; whether the control lies inside
    // its dialog is left to Lint.
    c.x = static_cast<short>(r.Required(c.at, node, "x", -32768, 32767));
    c.y = static_cast<short>(r.Required(c.at, node, "y", -32768, 32767));
    c.cx = static_cast<short>(r.Required(c.at, node, "width", 0, 32767));
    c.cy = static_cast<short>(r.Required(c.at, node, "height", 0, 32767));
    for (const xmlNode* child = node->children; child != nullptr; child = child->next) {
        const Location at = Reader::At(file, child);
        if (Reader::Named(child, "item")) {
            if (c.classOrdinal != kDialogClassComboBox && c.classOrdinal != kDialogClassListBox) {
                r.Error(at, "items belong to combo and list boxes");
            }
            // Kept as UTF-8 with its white space, in the order of the document.
            c.items.push_back(Reader::Content(child));
        } else if (Reader::Named(child, "stream")) {
            if (!c.activeX) {
                r.Error(at, "a persisted stream belongs to an ActiveX site (clsid or progid)");
            }
            if (c.hasStream) {
                r.Error(at, "a control has one stream");
            }
            c.hasStream = true;
            // Equal answers mean that the element has both attributes or neither, and both cases
            // are errors.
            if (Reader::Has(child, "file") == Reader::Has(child, "hex")) {
                r.Error(at, "a stream has a file or hex bytes");
            } else if (Reader::Has(child, "file")) {
                // The path is relative to the folder of the dialog file, not to that of the
                // manifest.
                c.stream = r.File(at, folder / Reader::Text(child, "file"));
            } else {
                c.stream = r.Hex(at, Reader::Text(child, "hex"));
            }
        } else if (PropertyType type; child->type == XML_ELEMENT_NODE &&
                                      PropertyTypeOfElement(reinterpret_cast<const char*>(child->name), &type)) {
            ReadNamedProperty(r, at, child, type, c, named);
        } else if (child->type == XML_ELEMENT_NODE) {
            r.Error(at, std::string("unknown element <") + reinterpret_cast<const char*>(child->name) + ">");
        }
    }
    // Without valid named properties, a stream read from a file or from hex stays as it is.
    if (c.properties.empty()) {
        return;
    }
    if (!c.activeX) {
        r.Error(c.at, "named properties belong to an ActiveX site (clsid or progid)");
    } else if (c.hasStream) {
        r.Error(c.at, "a control has a stream or named properties, not both");
    } else if (FAILED(named.ToBytes(&c.stream))) {
        // Reached only for an ActiveX site without a stream of its own, so ToBytes cannot
        // overwrite one. The result goes into the same field as a file or hex stream, which leaves
        // one form for both ways of writing it.
        r.Error(c.at, "the named properties do not fit a control-property stream");
    }
    // Has to follow the checks above: set earlier, it would make every control with named
    // properties look as if it also had a stream.
    c.hasStream = true;
}

// Reads one dialog file. language comes from the manifest entry and applies when the root element
// names none. A document with another root is dropped, while a dialog with errors inside is still
// added.
void ReadDialog(Reader& r, Sources& sources, const fs::path& path, WORD language)
{
    const Document doc = r.Load(path);
    if (!doc) {
        return;
    }
    const std::string file = path.string();
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    if (root == nullptr || !Reader::Named(root, "dialog")) {
        r.Error(Location{file, root != nullptr ? xmlGetLineNo(root) : 1}, "the root element is not <dialog>");
        return;
    }
    DialogSource d;
    d.at = Reader::At(file, root);
    d.id = static_cast<WORD>(r.Required(d.at, root, "id", 1, 65535));
    d.language = static_cast<WORD>(r.Number(d.at, root, "language", language, 0, 65535));
    // Needed before the style, whose default depends on it.
    d.hasFont = Reader::Has(root, "font");
    // DS_SETFONT tells the readers of a template that font fields follow, so a font attribute
    // supplies the flag as the default and the check below refuses the flag without a font.
    d.style = r.Style(d.at, root, "style", d.hasFont ? DS_SETFONT : 0);
    d.exStyle = r.Style(d.at, root, "exStyle", 0);
    d.helpId = static_cast<DWORD>(r.Number(d.at, root, "helpId", 0, 0, 0x7FFFFFFF));
    d.x = static_cast<short>(r.Number(d.at, root, "x", 0, -32768, 32767));
    d.y = static_cast<short>(r.Number(d.at, root, "y", 0, -32768, 32767));
    d.cx = static_cast<short>(r.Required(d.at, root, "width", 0, 32767));
    d.cy = static_cast<short>(r.Required(d.at, root, "height", 0, 32767));
    d.caption = Wide(Reader::Text(root, "caption"));
    d.className = Wide(Reader::Text(root, "class"));
    d.menu = Wide(Reader::Text(root, "menu"));
    if (d.hasFont) {
        d.face = Wide(Reader::Text(root, "font"));
        d.pointSize = static_cast<WORD>(r.Number(d.at, root, "size", 8, 1, 1000));
        d.weight = static_cast<WORD>(r.Number(d.at, root, "weight", 400, 0, 1000));
        d.italic = r.Flag(d.at, root, "italic") ? 1 : 0;
        d.charset = static_cast<BYTE>(r.Number(d.at, root, "charset", 1, 0, 255));
    } else if (d.style & DS_SETFONT) {
        r.Error(d.at, "DS_SETFONT without a font");
    }
    for (const xmlNode* child = root->children; child != nullptr; child = child->next) {
        if (Reader::Named(child, "control")) {
            ControlSource c;
            // Streams are looked up beside the dialog file, hence its parent folder.
            ReadControl(r, file, path.parent_path(), child, c);
            d.controls.push_back(std::move(c));
        } else if (child->type == XML_ELEMENT_NODE) {
            r.Error(Reader::At(file, child),
                    std::string("unknown element <") + reinterpret_cast<const char*>(child->name) + ">");
        }
    }
    sources.dialogs.push_back(std::move(d));
}

// Reads one string table, keyed by id. As with dialogs, the language of the root element goes
// before the one handed in.
void ReadStrings(Reader& r, Sources& sources, const fs::path& path, WORD language)
{
    const Document doc = r.Load(path);
    if (!doc) {
        return;
    }
    const std::string file = path.string();
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    if (root == nullptr || !Reader::Named(root, "strings")) {
        r.Error(Location{file, root != nullptr ? xmlGetLineNo(root) : 1}, "the root element is not <strings>");
        return;
    }
    StringTableSource table;
    table.at = Reader::At(file, root);
    table.language = static_cast<WORD>(r.Number(table.at, root, "language", language, 0, 65535));
    for (const xmlNode* child = root->children; child != nullptr; child = child->next) {
        const Location at = Reader::At(file, child);
        if (!Reader::Named(child, "string")) {
            if (child->type == XML_ELEMENT_NODE) {
                r.Error(at, std::string("unknown element <") + reinterpret_cast<const char*>(child->name) + ">");
            }
            continue;
        }
        const auto id = static_cast<WORD>(r.Required(at, child, "id", 0, 65535));
        const std::wstring text = Wide(Reader::Content(child));
        // Reported but still stored, so Lint does not also call the id missing in this language.
        if (text.empty()) {
            r.Error(at, "string " + std::to_string(id) + " is empty (an empty string is no string)");
        }
        // The first string of an id is kept, and the message points back to it.
        if (const auto found = table.strings.find(id); found != table.strings.end()) {
            r.Error(at, "string " + std::to_string(id) + " again (first at " + found->second.at.Text() + ")");
            continue;
        }
        table.strings.emplace(id, StringSource{at, text});
    }
    sources.stringTables.push_back(std::move(table));
}

}  // namespace

// Returns the first entry of the type, so the order of the table counts: Long is named "long" and
// not "colour" in the messages of Lint.
const char* PropertyTypeName(PropertyType type)
{
    for (const TypeElement& entry : kTypeElements) {
        if (entry.type == type) {
            return entry.element;
        }
    }
    return "?";
}

// Leaves *type untouched when the element is unknown. The match is exact, so "Long" is not found.
bool PropertyTypeOfElement(const std::string& element, PropertyType* type)
{
    for (const TypeElement& entry : kTypeElements) {
        if (element == entry.element) {
            *type = entry.type;
            return true;
        }
    }
    return false;
}

// Returns whatever could be read, even after errors, so the caller has to look at the errors
// before using the result. Files named in the manifest are relative to its folder.
Sources ReadSources(const std::string& manifest)
{
    Sources sources;
    Reader r(sources);
    const fs::path path(manifest);
    const Document doc = r.Load(path);
    if (!doc) {
        return sources;
    }
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    if (root == nullptr || !Reader::Named(root, "resources")) {
        r.Error(Location{manifest, 1}, "the root element is not <resources>");
        return sources;
    }
    const fs::path folder = path.parent_path();
    const auto language =
        static_cast<WORD>(r.Number(Reader::At(manifest, root), root, "language", kDefaultLanguage, 0, 65535));
    for (const xmlNode* node = root->children; node != nullptr; node = node->next) {
        if (node->type != XML_ELEMENT_NODE) {
            continue;
        }
        const Location at = Reader::At(manifest, node);
        // The language narrows step by step: manifest root, then entry, then the root of a dialog
        // or string file. With none on the root and 1031 on an entry, that entry's file gets 1031
        // unless it names its own.
        const auto entryLanguage = static_cast<WORD>(r.Number(at, node, "language", language, 0, 65535));
        const std::string file = Reader::Text(node, "file");
        if (Reader::Named(node, "dialog") || Reader::Named(node, "strings")) {
            if (file.empty()) {
                r.Error(at, "attribute file is missing");
            } else if (Reader::Named(node, "dialog")) {
                ReadDialog(r, sources, folder / file, entryLanguage);
            } else {
                ReadStrings(r, sources, folder / file, entryLanguage);
            }
        } else if (Reader::Named(node, "properties")) {
            if (file.empty()) {
                r.Error(at, "attribute file is missing");
            } else {
                ReadPersisted(r, sources, folder / file);
            }
        } else if (Reader::Named(node, "bitmap")) {
            BitmapSource bitmap;
            bitmap.at = at;
            bitmap.id = static_cast<WORD>(r.Required(at, node, "id", 1, 65535));
            bitmap.language = entryLanguage;
            const std::vector<BYTE> bytes = r.File(at, folder / file);
            std::string error;
            COLORREF background = 0;
            // Whether the image is flattened depends on the attribute being there, not on its
            // value, so black (#000000) is a usable background.
            const bool flatten = Reader::Has(node, "background");
            if (flatten && !ParseColour(Reader::Text(node, "background"), &background)) {
                r.Error(at, "background is not a colour of the form #RRGGBB");
            }
            if (!bytes.empty() && !DibOfImage(bytes, flatten, background, &bitmap.dib, &error)) {
                r.Error(at, file + ": " + error);
            }
            // Added even when the image could not be decoded, so the id still takes part in the
            // checks of Lint and references to it are not reported as dangling.
            sources.bitmaps.push_back(std::move(bitmap));
        } else if (Reader::Named(node, "icon")) {
            IconSource icon;
            icon.at = at;
            icon.id = static_cast<WORD>(r.Required(at, node, "id", 1, 65535));
            icon.language = entryLanguage;
            // The file attribute comes first, then the <image> children in document order. Each
            // keeps its own location, so an error points at the element that names the file.
            std::vector<std::pair<Location, std::string>> files;
            if (!file.empty()) {
                files.emplace_back(at, file);
            }
            for (const xmlNode* child = node->children; child != nullptr; child = child->next) {
                if (Reader::Named(child, "image")) {
                    files.emplace_back(Reader::At(manifest, child), Reader::Text(child, "file"));
                }
            }
            if (files.empty()) {
                r.Error(at, "an icon has a file or <image file=\"...\"/> children");
            }
            for (const auto& [where, name] : files) {
                const std::vector<BYTE> bytes = r.File(where, folder / name);
                std::string error;
                // Every file is given the same list, so the images of one icon can come from
                // several files.
                if (!bytes.empty() && !IconImagesOfFile(bytes, &icon.images, &error)) {
                    r.Error(where, name + ": " + error);
                }
            }
            sources.icons.push_back(std::move(icon));
        } else if (Reader::Named(node, "data")) {
            DataSource data;
            data.at = at;
            std::string type = Reader::Text(node, "type");
            if (type.empty()) {
                // A leading digit makes the type a number and anything else a name in upper case:
                // "10" sets typeId to 10, "typelib" sets typeName to TYPELIB. "10abc" is treated
                // as a number and refused by Number, and "-5" is refused as a name because of the
                // '-'.
                r.Error(at, "attribute type is missing");
            } else if (std::isdigit(static_cast<unsigned char>(type.front()))) {
                data.typeId = static_cast<WORD>(r.Number(at, node, "type", 0, 1, 65535));
            } else {
                std::transform(type.begin(), type.end(), type.begin(), [](char ch) { return std::toupper(ch); });
                if (!std::all_of(type.begin(), type.end(), [](char ch) {
                        return std::isupper(static_cast<unsigned char>(ch)) || ch == '_' ||
                               std::isdigit(static_cast<unsigned char>(ch));
                    })) {
                    r.Error(at, "a type name is made of letters, digits and '_': \"" + type + "\"");
                }
                data.typeName = Wide(type);
            }
            data.id = static_cast<WORD>(r.Required(at, node, "id", 1, 65535));
            data.language = entryLanguage;
            data.bytes = r.File(at, folder / file);
            sources.data.push_back(std::move(data));
        } else {
            r.Error(at, std::string("unknown element <") + reinterpret_cast<const char*>(node->name) + ">");
        }
    }
    return sources;
}

// Checks what no single element can show by itself: ids across files, references between dialogs
// and images, properties against the library's list, and strings across languages. It changes
// nothing in sources except errors, so the pointers and references into the lists stay valid
// throughout.
void Lint(Sources& sources)
{
    auto error = [&](const Location& at, const std::string& message) {
        sources.errors.push_back(at.Text() + ": " + message);
    };
    // Unique ids of each kind and language.
    std::map<std::pair<WORD, WORD>, Location> dialogs;
    for (const DialogSource& d : sources.dialogs) {
        // emplace leaves an existing entry alone, so the iterator leads to the first use, and a
        // third dialog of the same id is also compared with the first.
        if (const auto [it, fresh] = dialogs.emplace(std::make_pair(d.id, d.language), d.at); !fresh) {
            error(d.at, "dialog " + std::to_string(d.id) + " again (first at " + it->second.Text() + ")");
        }
        std::map<int, Location> controls;
        for (const ControlSource& c : d.controls) {
            // -1 (IDC_STATIC) and 0 may repeat: nothing finds a control by them.
            if (c.id != -1 && c.id != 0 && c.id != 65535) {
                if (const auto [it, fresh] = controls.emplace(c.id, c.at); !fresh) {
                    error(c.at, "control " + std::to_string(c.id) + " again in dialog " + std::to_string(d.id) +
                                    " (first at " + it->second.Text() + ")");
                }
            }
            // The far edge may touch the border but not pass it: in a dialog 200 wide, x 150 with
            // width 50 is accepted and width 60 reaches 210 and is reported. The sums are of two
            // 16-bit values and fit an int.
            if (c.x < 0 || c.y < 0 || c.x + c.cx > d.cx || c.y + c.cy > d.cy) {
                error(c.at, "control " + std::to_string(c.id) + " at " + std::to_string(c.x) + "," +
                                std::to_string(c.y) + " size " + std::to_string(c.cx) + "x" + std::to_string(c.cy) +
                                " leaves dialog " + std::to_string(d.id) + " (" + std::to_string(d.cx) + "x" +
                                std::to_string(d.cy) + ")");
            }
        }
    }
    // Reports an id met before in the same language; the same id in another language is a
    // different key. The maps filled here for bitmaps and icons are used again below to look up
    // images.
    auto unique = [&](const char* kind, WORD id, WORD language, const Location& at, auto& seen) {
        if (const auto [it, fresh] = seen.emplace(std::make_pair(id, language), at); !fresh) {
            error(at, std::string(kind) + " " + std::to_string(id) + " again (first at " + it->second.Text() + ")");
        }
    };
    std::map<std::pair<WORD, WORD>, Location> bitmaps;
    std::map<std::pair<WORD, WORD>, Location> icons;
    for (const BitmapSource& b : sources.bitmaps) unique("bitmap", b.id, b.language, b.at, bitmaps);
    for (const IconSource& i : sources.icons) unique("icon", i.id, i.language, i.at, icons);
    std::map<std::pair<std::wstring, WORD>, std::map<std::pair<WORD, WORD>, Location>> data;
    for (const DataSource& d : sources.data) {
        // A numeric type is turned into its digits to share the map with named types. The two
        // cannot be mixed up, since the reader does not take a name that begins with a digit.
        const std::wstring type = d.typeName.empty() ? std::to_wstring(d.typeId) : d.typeName;
        unique("data", d.id, d.language, d.at, data[std::make_pair(type, 0)]);
    }
    // Statics that show an image name an image of the library.
    for (const DialogSource& d : sources.dialogs) {
        for (const ControlSource& c : d.controls) {
            if (c.image < 0) {
                continue;
            }
            // The type of a static is a number in the low bits of the style, not a set of flags,
            // so it is masked and compared whole. Testing bits would take SS_BLACKFRAME (7) for
            // SS_ICON (3).
            const DWORD kind = c.style & SS_TYPEMASK;
            const bool icon = c.classOrdinal == kDialogClassStatic && kind == SS_ICON;
            const bool bitmap = c.classOrdinal == kDialogClassStatic && kind == SS_BITMAP;
            if (!icon && !bitmap) {
                error(c.at, "an image belongs to a static with SS_BITMAP or SS_ICON");
                continue;
            }
            const auto& pool = icon ? icons : bitmaps;
            // Compares the id alone, so an image in any one language is enough.
            const bool present =
                std::any_of(pool.begin(), pool.end(), [&](const auto& entry) { return entry.first.first == c.image; });
            if (!present) {
                error(c.at, std::string("control ") + std::to_string(c.id) + " shows " + (icon ? "icon " : "bitmap ") +
                                std::to_string(c.image) + ", which the library does not have");
            }
        }
    }
    // Named properties: each one the control persists, in the type it persists it.
    for (const DialogSource& d : sources.dialogs) {
        for (const ControlSource& c : d.controls) {
            if (c.properties.empty()) {
                continue;
            }
            const std::string control = "control " + std::to_string(c.id) + " (" + utf8::FromWide(c.className) + ")";
            // Prog ids match without regard to case; class ids match exactly, both sides being in
            // upper case already. The first entry that fits is the one used.
            const auto known = std::find_if(sources.persisted.begin(), sources.persisted.end(), [&](const auto& p) {
                return Lower(p.progId) == Lower(c.className) || (!p.clsid.empty() && p.clsid == c.className);
            });
            if (known == sources.persisted.end()) {
                error(c.at, control +
                                ": no persisted properties are known for this class (the manifest names the "
                                "control library's <properties file=\"...\"/>)");
                continue;
            }
            for (const PropertySource& p : c.properties) {
                // Needs no Lower: both the names in the list and those of the dialog were stored
                // in lower case.
                const auto found = known->names.find(p.name);
                if (found == known->names.end()) {
                    error(p.at, control + " persists no property " + utf8::FromWide(p.name) + " (see " +
                                    known->at.Text() + ")");
                } else if (found->second != p.type) {
                    error(p.at, control + " persists " + utf8::FromWide(p.name) + " as <" +
                                    PropertyTypeName(found->second) + ">, not <" + PropertyTypeName(p.type) + ">");
                }
            }
        }
    }
    // Every string id in every language; one table per language.
    std::map<WORD, const StringTableSource*> languages;
    for (const StringTableSource& table : sources.stringTables) {
        // Only the first table of a language takes part in the comparison below; the strings of a
        // second one neither count as present nor add ids.
        if (const auto [it, fresh] = languages.emplace(table.language, &table); !fresh) {
            error(table.at, "a second string table for language " + std::to_string(table.language) + " (first at " +
                                it->second->at.Text() + ")");
        }
    }
    // The union of the ids of all languages, against which each table is measured. If 1033 has
    // strings 1 and 2 and 1031 has only 1, the set is {1, 2} and string 2 is reported for 1031.
    std::set<WORD> ids;
    for (const auto& [language, table] : languages) {
        for (const auto& [id, text] : table->strings) {
            ids.insert(id);
        }
    }
    for (const auto& [language, table] : languages) {
        for (WORD id : ids) {
            if (table->strings.count(id) == 0) {
                // The place given is the table itself, since a missing string has no line of its
                // own.
                error(table->at,
                      "string " + std::to_string(id) + " is missing in language " + std::to_string(language));
            }
        }
    }
}

}  // namespace wren::rc
