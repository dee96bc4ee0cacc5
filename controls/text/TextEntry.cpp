/*
 * Decides what a text box takes, at three points: a single key (FilterKey), a whole number text
 * (NumberTextFault), and a candidate text held against a pattern (BuildEntryPattern, then
 * CandidatePasses, which ends in TestRegExp). No state is kept; the caller hands in EntryRules,
 * whose multiLine flag selects the key table, the pattern forms and the decimal separator. A
 * pattern has to be tested under the rules it was built with, because the separator is part of
 * both the pattern and the completed text.
 */
#include "controls/text/TextEntry.h"

#include "platform/automation/Locale.h"

#include <algorithm>
#include <cstdio>
#include <regex>

namespace wren::controls {
namespace {

constexpr SHORT kBackspace = 8;
constexpr SHORT kSpace = 32;
constexpr SHORT kMinus = 45;
constexpr SHORT kFullStop = 46;
constexpr SHORT kSlash = 47;
constexpr std::size_t kLocaleBuffer = 1024;

bool InRange(SHORT key, SHORT low, SHORT high) { return key >= low && key <= high; }
bool Digit(SHORT key) { return InRange(key, '0', '9'); }
bool Letter(SHORT key) { return InRange(key, 'A', 'Z') || InRange(key, 'a', 'z'); }
// Latin-1 without its control characters: what a device's "String" field holds.
bool Latin1(SHORT key) { return InRange(key, 32, 126) || InRange(key, 160, 255); }

// Empty text passes, so a format may leave its width out: "s" yields the bound {0,}, which sets no
// upper limit.
bool AllDigits(std::wstring_view text)
{
    return std::all_of(text.begin(), text.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
}

// The separator as a literal of the pattern.
std::wstring Literal(std::wstring_view text)
{
    // Without the backslash a "." separator would match any character in the pattern.
    static constexpr std::wstring_view kSpecial = L"\\^$.|?*+()[]{}/-";
    std::wstring out;
    for (wchar_t c : text) {
        if (kSpecial.find(c) != std::wstring_view::npos) out += L'\\';
        out += c;
    }
    return out;
}

bool SingleLineKey(LONG textType, SHORT key, SHORT separator)
{
    switch (textType) {
    case 0: return key == kBackspace || key == kMinus || key == separator || Digit(key);
    case 1: return key == kBackspace || key == kSpace || Digit(key) || Letter(key);
    case 2: return key == kBackspace || Letter(key);
    case 3: return key == kBackspace || Latin1(key);
    // The two ranges leave out 96, the backquote, and everything from "{" upwards.
    case 4: return key == kBackspace || InRange(key, 32, 95) || InRange(key, 97, 122);
    // The slash is 47 and "0" is 48, so one range covers the slash and the ten digits.
    case 5: return key == kBackspace || key == kMinus || InRange(key, kSlash, '9') || Letter(key);
    default: return true;
    }
}

// Types 1 to 4 share the single-line table, where the separator argument matters only to type 0.
// Type 5 is restricted in single-line boxes only; here it takes every key.
bool MultiLineKey(LONG textType, SHORT key)
{
    switch (textType) {
    case 0: return key == kBackspace || key == kMinus || key == kFullStop || Digit(key);
    case 1:
    case 2:
    case 3:
    case 4: return SingleLineKey(textType, key, kFullStop);
    default: return true;
    }
}

}  // namespace

std::wstring GetDecimalSeparator()
{
    char buffer[kLocaleBuffer] = "";
    if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buffer, static_cast<int>(kLocaleBuffer)) == 0) return {};
    // The setting is ASCII in every locale the platform knows; other bytes are kept one to one.
    std::wstring separator;
    // The cast through unsigned char keeps a byte above 127 from being sign-extended into a
    // different character.
    for (const char* c = buffer; *c != '\0'; ++c) separator += static_cast<wchar_t>(static_cast<unsigned char>(*c));
    return separator;
}

std::wstring EntryRules::Separator() const { return multiLine ? L"." : GetDecimalSeparator(); }

// Returns the key to accept it and 0 to drop it. The character table is asked first; the rules
// that depend on the text and caret apply to type 0 alone.
SHORT FilterKey(const EntryRules& rules, LONG textType, SHORT keyAscii, std::wstring_view text, LONG selStart,
                bool* emptyText)
{
    *emptyText = false;
    const std::wstring separator = rules.Separator();
    const SHORT separatorKey = separator.empty() ? 0 : static_cast<SHORT>(separator[0]);
    if (rules.multiLine) {
        if (!MultiLineKey(textType, keyAscii)) return 0;
        if (textType != 0) return keyAscii;
        if (keyAscii == kFullStop && text.find(L'.') != std::wstring_view::npos) return 0;
        if (keyAscii == kMinus && (selStart > 1 || text.find(L'-') != std::wstring_view::npos)) return 0;
        return keyAscii;
    }
    if (!SingleLineKey(textType, keyAscii, separatorKey)) return 0;
    if (textType != 0) return keyAscii;
    // With "." as separator and "1.5" in the box, a second "." is dropped.
    if (keyAscii == separatorKey && !separator.empty() && text.find(separator) != std::wstring_view::npos) return 0;
    if (keyAscii == kMinus) {
        if (selStart != 0) return 0;
        // A minus typed at the start of "-5" is still accepted, but emptyText tells the caller
        // that the text already has one.
        if (text.find(L'-') != std::wstring_view::npos) *emptyText = true;
    }
    return keyAscii;
}

// Does not test the key itself, so it is meant for one that FilterKey has answered with 0. An
// empty result means there is nothing to report.
std::wstring DroppedKeyText(const EntryRules& rules, LONG textType, SHORT keyAscii)
{
    // A key's character as the text box receives it: a UTF-16 unit, above 0x7FFF negative.
    const auto code = static_cast<unsigned short>(keyAscii);
    // Control keys (Ctrl+C is 3, Ctrl+Backspace 127) go silently; the C1 characters 0x80 to 0x9F
    // come from typing and are named by their code, having no face.
    if (code < kSpace || code == 127) return {};
    std::wstring takes;
    switch (textType) {
    case 0: takes = L"digits, \"-\" first, one \"" + rules.Separator() + L"\""; break;
    case 1: takes = L"letters A to Z, digits and spaces"; break;
    case 2: takes = L"letters A to Z"; break;
    case 3: takes = L"Latin-1 characters"; break;
    case 4: takes = L"packed ASCII: space to \"_\" and lower-case letters"; break;
    // Type 5 ends here; FilterKey refuses no key of a higher type.
    default: takes = L"letters A to Z, digits, \"-\" and \"/\""; break;
    }
    wchar_t c1[16];
    std::swprintf(c1, std::size(c1), L"0x%02X", static_cast<unsigned>(code));
    const std::wstring named = code >= 0x80 && code < 0xA0
                                   ? std::wstring(L"Character ") + c1
                                   : L"\"" + std::wstring(1, static_cast<wchar_t>(code)) + L"\"";
    return named + L" is not taken here (" + takes + L"): the key is dropped";
}

// Replays the text as if typed from left to right, each character meeting only the text before it.
// With "." as separator, "1.2.3" fails at index 3, because "1.2" already has its separator. An
// empty result means no fault; "-" alone also gives that, since only characters are judged, not
// completeness.
std::wstring NumberTextFault(const EntryRules& rules, std::wstring_view text)
{
    for (std::size_t at = 0; at < text.size(); ++at) {
        const wchar_t c = text[at];
        bool emptyText = false;
        // Characters above 0x7FFF would turn negative in a SHORT, so they become 0. Key 0 has to
        // be excluded below: FilterKey's refusal is also 0 and would compare equal to it.
        const SHORT key = c > 0x7FFF ? SHORT{0} : static_cast<SHORT>(c);
        if (key != 0 && FilterKey(rules, 0, key, text.substr(0, at), static_cast<LONG>(at), &emptyText) == key &&
            !emptyText)
            continue;
        return L"\"" + std::wstring(1, c) + L"\" is not part of a number here (digits, \"-\" first, one \"" +
               rules.Separator() + L"\"): the value is not taken";
    }
    return {};
}

// The last character of the format is the kind and the rest the width. The output is written only
// on success; an unknown kind succeeds with an empty pattern, which matches any text.
HRESULT BuildEntryPattern(const EntryRules& rules, std::wstring_view editFormat, std::wstring* pattern)
{
    if (editFormat.empty()) return E_INVALIDARG;
    const wchar_t last = editFormat.back();
    const std::wstring_view width = editFormat.substr(0, editFormat.size() - 1);
    const std::wstring separator = Literal(rules.Separator());
    std::wstring built;
    switch (last) {
    case L'f': {
        const std::size_t point = width.find(L'.');
        if (point == std::wstring_view::npos) return E_INVALIDARG;
        const std::wstring_view integer = width.substr(0, point);
        const std::wstring_view fraction = width.substr(point + 1);
        if (!AllDigits(integer) || !AllDigits(fraction)) return E_INVALIDARG;
        // With "." as separator, "5.2f" gives ^[-]{0,1}[0-9]{0,5}\.[0-9]{0,2}$. The separator is
        // mandatory here, so CandidatePasses has to supply it for whole numbers.
        built = L"^[-]{0,1}[0-9]{0," + std::wstring(integer) + L"}" + separator + L"[0-9]{0," + std::wstring(fraction) +
                L"}$";
        break;
    }
    case L'd':
    case L'u':
        if (!AllDigits(width)) return E_INVALIDARG;
        // The multi-line form ends in a full stop because CandidatePasses appends one: under "4d",
        // "-12" is tested as "-12.". The single-line form has no separator and gets none.
        built = rules.multiLine ? L"^[-]{0,1}\\d{1," + std::wstring(width) + L"}\\.$"
                                : L"^[0-9]{0," + std::wstring(width) + L"}$";
        break;
    case L'x':
    case L'X':
        if (!AllDigits(width)) return E_INVALIDARG;
        built = L"^[-]{0,1}([0-9]|[a-f]|[A-F]){0," + std::wstring(width) + L"}" + separator + L"$";
        break;
    case L's':
    case L'S':
        if (!AllDigits(width)) return E_INVALIDARG;
        built = rules.multiLine ? L"^[-]{0,1}([0-9]|[a-z]|[A-Z]|[\\s]){0," + std::wstring(width) + L"}\\.$"
                                : L"^.{0," + std::wstring(width) + L"}" + separator + L"$";
        break;
    default: break;
    }
    *pattern = std::move(built);
    return S_OK;
}

bool CandidatePasses(const EntryRules& rules, std::wstring_view editFormat, std::wstring_view pattern,
                     std::wstring_view text)
{
    // An emptied box always passes: completed with the separator it would fail a whole-number pattern.
    if (editFormat.empty() || text.empty()) return true;
    const std::wstring separator = rules.Separator();
    std::wstring candidate(text);
    const wchar_t last = editFormat.back();
    // Must agree with BuildEntryPattern on which patterns contain a separator. Under "5.2f", "12"
    // becomes "12." and passes with no fraction digits, while "12.5" is left as it is.
    const bool completes = rules.multiLine || (last != L'd' && last != L'u');
    if (completes && !separator.empty() && candidate.find(separator) == std::wstring::npos) candidate += separator;
    return TestRegExp(pattern, candidate);
}

// Searches for a match anywhere in the text; whole-text matching comes from the ^ and $ in the
// pattern.
bool TestRegExp(std::wstring_view pattern, std::wstring_view text)
{
    try {
        const std::wregex expression(pattern.begin(), pattern.end(), std::regex_constants::ECMAScript);
        return std::regex_search(text.begin(), text.end(), expression);
    } catch (const std::exception&) {
        // A pattern that does not compile counts as no match, so the caller sees a refusal and not
        // an exception.
        return false;
    }
}

}  // namespace wren::controls
