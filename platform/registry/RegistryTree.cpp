/*
 * Turns the registry tree into its text form and back, and holds the lookups and edits on keys and
 * values that both directions share. ParseRegistryText clears the tree, checks the first and last
 * lines, then goes line by line: a key line selects a key, creating it if needed, and the value
 * lines after it fill that key. FormatRegistryText walks the tree recursively and writes the same
 * syntax, so each escape or prefix written here needs its counterpart in the reader. Names are
 * compared through FoldCase, while the spelling kept in the tree is what gets written.
 */
#include "platform/registry/RegistryTree.h"

#include "platform/text/Utf8.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace wren::registry {

namespace {

// Indexed by the number of a Root, so the order must match that enumeration. The same strings
// start the key paths in the file.
constexpr const wchar_t* kRootNames[kRootCount] = {L"HKEY_LOCAL_MACHINE", L"HKEY_CLASSES_ROOT", L"HKEY_CURRENT_USER"};
// These numbers reach the file through the hex(type): form, so changing one would change what
// existing files mean.
constexpr DWORD kRegSz = 1, kRegExpandSz = 2, kRegBinary = 3, kRegDword = 4, kRegMultiSz = 7, kRegQword = 11;

// Hexadecimal digits are written in lower case; HexValue reads either case.
constexpr char kHexDigits[] = "0123456789abcdef";

// The first and last lines of a file of the present format. Files of format 1 had no end line.
constexpr std::string_view kHeaderLine = "; Wren registry, format 2.";
constexpr std::string_view kEndLine = "; end of the Wren registry";

// Gives -1 for anything that is not a digit. Callers use the same -1 when the text has run out, so
// one test covers both a bad and a missing digit.
int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void AppendHexByte(std::string& out, unsigned byte)
{
    out += kHexDigits[(byte >> 4) & 0xF];
    out += kHexDigits[byte & 0xF];
}

// --- writing ---

void AppendQuoted(std::string& out, std::wstring_view text)
{
    out += '"';
    // The bytes are taken as unsigned char so that those of multi-byte UTF-8 characters, 0x80 and
    // up, are not negative and do not fall under the control character test below. A value must
    // stay on one line, hence the escape for a line break.
    for (unsigned char c : utf8::FromWide(text)) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\0': out += "\\0"; break;
        default:
            if (c < 0x20 || c == 0x7F) {
                out += "\\x";
                AppendHexByte(out, c);
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
}

// Percent escapes are used here instead of backslash ones because a backslash separates the keys
// of a path. The percent sign itself is escaped too: "50%" becomes "50%25", which ParseKeyName
// turns back.
void AppendKeyName(std::string& out, std::wstring_view name)
{
    for (unsigned char c : utf8::FromWide(name)) {
        if (c < 0x20 || c == 0x7F || c == '%') {
            out += '%';
            AppendHexByte(out, c);
        } else {
            out += static_cast<char>(c);
        }
    }
}

// Writes exactly the given count of digits, highest first and padded with zeros: 255 with 8 digits
// starts at shift 28 and gives 000000ff. HexNumber insists on this full width.
void AppendHexNumber(std::string& out, ULONGLONG value, int digits)
{
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
        out += kHexDigits[(value >> shift) & 0xF];
    }
}

// The hex: form of REG_BINARY, hex(type): of any other type.
void AppendHexValue(std::string& out, const Value& value)
{
    if (value.type == kRegBinary) {
        out += "hex:";
    } else {
        char type[32];
        // The type goes out in hexadecimal without a prefix, so type 11 is written hex(b):, and
        // ParseValueLine reads it in base 16.
        std::snprintf(type, sizeof type, "hex(%x):", static_cast<unsigned>(value.type));
        out += type;
    }
    for (std::size_t i = 0; i < value.bytes.size(); ++i) {
        if (i != 0) out += ',';
        AppendHexByte(out, value.bytes[i]);
    }
}

void AppendValue(std::string& out, const Value& value)
{
    // The default value is the one with an empty name.
    if (value.name.empty()) {
        out += '@';
    } else {
        AppendQuoted(out, value.name);
    }
    out += '=';
    switch (value.type) {
    case kRegSz: AppendQuoted(out, value.text); break;
    case kRegExpandSz:
        out += "expand:";
        AppendQuoted(out, value.text);
        break;
    case kRegMultiSz:
        out += "multi:";
        AppendQuoted(out, value.text);
        break;
    case kRegDword:
    case kRegQword: {
        const bool dword = value.type == kRegDword;
        // Only a number of full size has a dword: or qword: form. A hex(4) of four bytes is
        // therefore written back as dword:, while one of three bytes stays hex(4).
        if (value.bytes.size() != (dword ? sizeof(DWORD) : sizeof(ULONGLONG))) {
            // Read from a hand-written hex(4) or hex(b) form: the bytes go back as they came.
            AppendHexValue(out, value);
            break;
        }
        ULONGLONG number = 0;
        if (dword) {
            DWORD d = 0;
            std::memcpy(&d, value.bytes.data(), std::min(value.bytes.size(), sizeof d));
            number = d;
        } else {
            std::memcpy(&number, value.bytes.data(), std::min(value.bytes.size(), sizeof number));
        }
        out += dword ? "dword:" : "qword:";
        AppendHexNumber(out, number, dword ? 8 : 16);
        break;
    }
    default: AppendHexValue(out, value); break;
    }
    out += '\n';
}

// Writes a key and everything below it. The path is one buffer shared by the whole recursion: each
// child appends its name and the buffer is cut back afterwards, so the caller finds it unchanged.
void AppendKey(std::string& out, const Key& key, std::string& path)
{
    // A key that has only subkeys needs no line of its own, since reading a child's path creates
    // its parents. A key with neither values nor subkeys must get one, or it would vanish on the
    // next read.
    if (!key.values.empty() || key.subkeys.empty()) {
        out += '\n';
        out += '[';
        out += path;
        out += "]\n";
        for (const Value& value : key.values) {
            AppendValue(out, value);
        }
    }
    for (const auto& [folded, child] : key.subkeys) {
        const std::size_t length = path.size();
        path += '\\';
        AppendKeyName(path, child->name);
        AppendKey(out, *child, path);
        path.resize(length);
    }
}

// --- reading ---

class LineParser {
public:
    // A cursor over one line. It only views the text, which must outlive the parser. The position
    // never passes the end of the line, so the substr calls on it cannot throw.
    explicit LineParser(std::string_view line) : m_line(line) {}

    bool AtEnd() const { return m_pos >= m_line.size(); }
    bool Take(char c)
    {
        if (!AtEnd() && m_line[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }
    // Moves on only when the word matches; after a failure the position is unchanged and the
    // caller can try the next prefix.
    bool TakeWord(std::string_view word)
    {
        if (m_line.substr(m_pos).starts_with(word)) {
            m_pos += word.size();
            return true;
        }
        return false;
    }

    // A quoted text with its escapes, as wide text.
    bool Quoted(std::wstring& text, std::string& error)
    {
        if (!Take('"')) {
            error = "a quoted text expected";
            return false;
        }
        // Collects UTF-8 bytes and converts them only once the closing quote is found, so a
        // character whose bytes were given as several \x escapes is still decoded as a whole.
        std::string raw;
        while (true) {
            if (AtEnd()) {
                error = "unterminated quoted text";
                return false;
            }
            const char c = m_line[m_pos++];
            if (c == '"') break;
            if (c != '\\') {
                raw += c;
                continue;
            }
            if (AtEnd()) {
                error = "unterminated escape";
                return false;
            }
            const char e = m_line[m_pos++];
            switch (e) {
            case '\\': raw += '\\'; break;
            case '"': raw += '"'; break;
            case 'n': raw += '\n'; break;
            case 'r': raw += '\r'; break;
            case 't': raw += '\t'; break;
            case '0': raw += '\0'; break;
            case 'x': {
                const int high = m_pos < m_line.size() ? HexValue(m_line[m_pos]) : -1;
                const int low = m_pos + 1 < m_line.size() ? HexValue(m_line[m_pos + 1]) : -1;
                if (high < 0 || low < 0) {
                    error = "bad \\x escape";
                    return false;
                }
                raw += static_cast<char>(high * 16 + low);
                m_pos += 2;
                break;
            }
            default: error = std::string("unknown escape \\") + e; return false;
            }
        }
        text = utf8::ToWide(raw);
        return true;
    }

    bool HexNumber(int digits, ULONGLONG& number, std::string& error)
    {
        std::string_view rest = m_line.substr(m_pos);
        // The digits must fill the rest of the line exactly: "dword:1f" is refused,
        // "dword:0000001f" is read as 31. This also keeps the number from overflowing.
        if (rest.size() != static_cast<std::size_t>(digits)) {
            error = "expected " + std::to_string(digits) + " hexadecimal digits";
            return false;
        }
        number = 0;
        for (char c : rest) {
            const int v = HexValue(c);
            if (v < 0) {
                error = "bad hexadecimal digit";
                return false;
            }
            number = (number << 4) | static_cast<unsigned>(v);
        }
        m_pos = m_line.size();
        return true;
    }

    // Reads pairs of digits separated by commas up to the end of the line. Nothing at all is a
    // valid value of zero bytes, but a comma at the end, as in "01,", fails because a further byte
    // must follow it.
    bool HexBytes(std::vector<BYTE>& bytes, std::string& error)
    {
        std::string_view rest = m_line.substr(m_pos);
        m_pos = m_line.size();
        if (rest.empty()) return true;
        std::size_t i = 0;
        while (true) {
            const int high = i < rest.size() ? HexValue(rest[i]) : -1;
            const int low = i + 1 < rest.size() ? HexValue(rest[i + 1]) : -1;
            if (high < 0 || low < 0) {
                error = "bad hexadecimal byte";
                return false;
            }
            bytes.push_back(static_cast<BYTE>(high * 16 + low));
            i += 2;
            if (i == rest.size()) return true;
            if (rest[i] != ',') {
                error = "',' expected between bytes";
                return false;
            }
            ++i;
        }
    }

    std::string_view Rest() const { return m_line.substr(m_pos); }

private:
    std::string_view m_line;
    std::size_t m_pos = 0;
};

// The reverse of AppendKeyName. Conversion to wide text waits until all escapes are replaced,
// because one character may be spread over several of them.
bool ParseKeyName(std::string_view text, std::wstring& name, std::string& error)
{
    std::string raw;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            raw += text[i];
            continue;
        }
        const int high = i + 1 < text.size() ? HexValue(text[i + 1]) : -1;
        const int low = i + 2 < text.size() ? HexValue(text[i + 2]) : -1;
        if (high < 0 || low < 0) {
            error = "bad % escape in a key name";
            return false;
        }
        raw += static_cast<char>(high * 16 + low);
        i += 2;
    }
    name = utf8::ToWide(raw);
    return true;
}

// Walks the path part by part and returns the last key, or null with error set. The first part
// must name a root, in any letter case; each later one is found or created. Keys created before a
// bad part stay in the tree, and ParseRegistryText clears it on failure.
Key* ParseKeyLine(std::string_view path, Tree& tree, std::string& error)
{
    std::size_t start = 0;
    Key* key = nullptr;
    while (true) {
        const std::size_t end = path.find('\\', start);
        const std::string_view part = path.substr(start, end == std::string_view::npos ? path.npos : end - start);
        if (part.empty()) {
            error = "empty key name in a key path";
            return nullptr;
        }
        std::wstring name;
        if (!ParseKeyName(part, name, error)) {
            return nullptr;
        }
        if (key == nullptr) {
            for (std::size_t r = 0; r < kRootCount; ++r) {
                if (FoldCase(name) == FoldCase(kRootNames[r])) {
                    key = &tree.roots[r];
                }
            }
            if (key == nullptr) {
                error = "unknown root key " + utf8::FromWide(name);
                return nullptr;
            }
        } else {
            key = &key->AddSubkey(name);
        }
        if (end == std::string_view::npos) {
            return key;
        }
        start = end + 1;
    }
}

// Reads the name, the equals sign, and then a form chosen by its prefix. The value is built aside
// and enters the key only after the whole line has been accepted.
bool ParseValueLine(std::string_view line, Key& key, std::string& error)
{
    LineParser p(line);
    Value value;
    if (!p.Take('@') && !p.Quoted(value.name, error)) {
        return false;
    }
    if (!p.Take('=')) {
        error = "'=' expected after the value name";
        return false;
    }
    const bool dword = p.TakeWord("dword:");
    if (dword || p.TakeWord("qword:")) {
        ULONGLONG number = 0;
        if (!p.HexNumber(dword ? 8 : 16, number, error)) return false;
        value.type = dword ? kRegDword : kRegQword;
        value.bytes.resize(dword ? sizeof(DWORD) : sizeof(ULONGLONG));
        if (dword) {
            const DWORD d = static_cast<DWORD>(number);
            std::memcpy(value.bytes.data(), &d, sizeof d);
        } else {
            std::memcpy(value.bytes.data(), &number, sizeof number);
        }
    } else if (p.TakeWord("hex:")) {
        value.type = kRegBinary;
        if (!p.HexBytes(value.bytes, error)) return false;
    } else if (p.TakeWord("hex(")) {
        const std::string_view rest = p.Rest();
        const std::size_t close = rest.find("):");
        unsigned type = 0;
        // Without a closing "):" the range given to from_chars is empty and the parse fails. The
        // end check refuses leftovers such as "b x". String types are refused because they are
        // held as text, not bytes: for "b):01,02" close is 1, the type is 11 and the bytes start
        // after the colon.
        const auto [end, ec] = std::from_chars(rest.data(), rest.data() + (close == rest.npos ? 0 : close), type, 16);
        if (close == rest.npos || close == 0 || ec != std::errc{} || end != rest.data() + close || IsStringType(type)) {
            error = "bad hex(type): form";
            return false;
        }
        value.type = type;
        p.TakeWord(rest.substr(0, close + 2));
        if (!p.HexBytes(value.bytes, error)) return false;
    } else {
        // A quoted text without a prefix is a plain REG_SZ.
        value.type = p.TakeWord("expand:") ? kRegExpandSz : p.TakeWord("multi:") ? kRegMultiSz : kRegSz;
        if (!p.Quoted(value.text, error)) return false;
    }
    // Nothing may follow a value, not even a comment.
    if (!p.AtEnd()) {
        error = "unexpected text after the value";
        return false;
    }
    // A name given twice in one key, whatever its letter case, keeps the later value, with its
    // spelling, at the place of the first.
    if (Value* existing = key.FindValue(value.name)) {
        *existing = std::move(value);
    } else {
        key.values.push_back(std::move(value));
    }
    return true;
}

// The carriage return is dropped only at the end, which lets files with CRLF line ends be read.
std::string_view TrimBlanks(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// The text without blank lines (and blanks) at its start and end.
std::string_view TrimLines(std::string_view s)
{
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

}  // namespace

const wchar_t* RootName(Root root) { return kRootNames[static_cast<std::size_t>(root)]; }

// Folds only A to Z, so the result does not depend on the locale; other letters must match
// exactly.
std::wstring FoldCase(std::wstring_view name)
{
    std::wstring folded(name);
    for (wchar_t& c : folded) {
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    }
    return folded;
}

bool IsStringType(DWORD type) { return type == kRegSz || type == kRegExpandSz || type == kRegMultiSz; }

Key* Key::FindSubkey(std::wstring_view name) const
{
    const auto it = subkeys.find(FoldCase(name));
    return it == subkeys.end() ? nullptr : it->second.get();
}

// Indexing the map makes an empty slot for an unknown name, and the null pointer then marks the
// key as new. A key already there keeps the spelling it was created with.
Key& Key::AddSubkey(std::wstring_view name, bool* created)
{
    auto& slot = subkeys[FoldCase(name)];
    if (created) *created = slot == nullptr;
    if (slot == nullptr) {
        slot = std::make_unique<Key>();
        slot->name = name;
    }
    return *slot;
}

Value* Key::FindValue(std::wstring_view name)
{
    const std::wstring folded = FoldCase(name);
    for (Value& value : values) {
        if (FoldCase(value.name) == folded) return &value;
    }
    return nullptr;
}

// Casting const away is sound because the other overload only searches and does not modify the
// key.
const Value* Key::FindValue(std::wstring_view name) const { return const_cast<Key*>(this)->FindValue(name); }

bool Key::RemoveValue(std::wstring_view name)
{
    const std::wstring folded = FoldCase(name);
    const auto it =
        std::find_if(values.begin(), values.end(), [&](const Value& v) { return FoldCase(v.name) == folded; });
    if (it == values.end()) return false;
    values.erase(it);
    return true;
}

namespace {

// Makes a deep copy, since each key owns its subkeys. The two must be different keys: the target's
// subkeys are destroyed before the source's are read.
void CopyKey(const Key& from, Key& to)
{
    to.name = from.name;
    to.values = from.values;
    to.subkeys.clear();
    for (const auto& [folded, child] : from.subkeys) {
        auto copy = std::make_unique<Key>();
        CopyKey(*child, *copy);
        to.subkeys.emplace(folded, std::move(copy));
    }
}

}  // namespace

void CopyTree(const Tree& from, Tree& to)
{
    for (std::size_t r = 0; r < kRootCount; ++r) CopyKey(from.roots[r], to.roots[r]);
}

// Destroys all keys below the roots, so pointers to them obtained earlier must not be used
// afterwards.
void Tree::Clear()
{
    for (std::size_t r = 0; r < kRootCount; ++r) {
        roots[r] = Key{};
        roots[r].name = kRootNames[r];
    }
}

// On failure error is set and the tree is left with empty roots, so no partly read contents
// remain. Where legacy is given, it can be true even if a later line fails to parse.
bool ParseRegistryText(std::string_view text, Tree& tree, std::string& error, bool* legacy)
{
    tree.Clear();
    if (legacy != nullptr) *legacy = false;
    const std::string_view trimmed = TrimLines(text);
    // Catches text that is empty or stops within or right after the header. Without this, a file
    // cut inside its header would lack the full marker, pass as the earlier format and read as an
    // empty registry.
    if (std::string_view(kHeaderLine).starts_with(trimmed)) {
        error = trimmed.empty() ? "the file is empty" : "the file ends in its first line";
        return false;
    }
    const bool current = trimmed.starts_with(kHeaderLine);
    if (current) {
        // Everything up to the end line counts; a file cut short has none.
        const std::size_t lastLine = trimmed.rfind('\n') + 1;  // 0 without a line break
        if (TrimBlanks(trimmed.substr(lastLine)) != kEndLine) {
            error = "the file has no end line \"" + std::string(kEndLine) + "\" (it was cut short)";
            return false;
        }
        // Cuts the original text, not the trimmed one, so that blank lines at the start still
        // count in the line numbers of errors.
        text = text.substr(0, static_cast<std::size_t>(trimmed.data() - text.data()) + lastLine);
    } else if (legacy != nullptr) {
        *legacy = true;
    }
    Key* key = nullptr;
    int lineNumber = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = TrimBlanks(text.substr(start, end - start));
        start = end + 1;
        ++lineNumber;
        // Comment lines are not kept in the tree, so they are lost when the file is written again.
        if (line.empty() || line.front() == ';' || line.front() == '#') {
            continue;
        }
        std::string what;
        bool ok = false;
        if (line.front() == '[') {
            if (line.size() < 2 || line.back() != ']') {
                what = "']' expected at the end of a key line";
            } else {
                key = ParseKeyLine(line.substr(1, line.size() - 2), tree, what);
                ok = key != nullptr;
            }
        } else if (key == nullptr) {
            what = "a value before the first [key] line";
        } else {
            ok = ParseValueLine(line, *key, what);
        }
        if (!ok) {
            error = "line " + std::to_string(lineNumber) + ": " + what;
            tree.Clear();
            return false;
        }
    }
    return true;
}

// The header text goes on in the same line as the marker, which is why the reader tests only how
// the file starts.
std::string FormatRegistryText(const Tree& tree)
{
    std::string out(kHeaderLine);
    out +=
        " Each [key] line is followed by the key's values:\n"
        "; \"name\"=\"text\", @= for the default value, expand:\"...\", multi:\"...\", dword:, qword:, hex:.\n"
        "; The last line must stay the end line: a file without it is taken as cut short.\n";
    std::string path;
    for (std::size_t r = 0; r < kRootCount; ++r) {
        const Key& root = tree.roots[r];
        path = utf8::FromWide(kRootNames[r]);
        // A root without values gets no line even when it is empty, unlike other keys, because
        // Clear always provides the roots.
        if (!root.values.empty()) {
            AppendKey(out, root, path);
        } else {
            for (const auto& [folded, child] : root.subkeys) {
                std::string childPath = path + '\\';
                AppendKeyName(childPath, child->name);
                AppendKey(out, *child, childPath);
            }
        }
    }
    out += kEndLine;
    out += '\n';
    return out;
}

}  // namespace wren::registry
