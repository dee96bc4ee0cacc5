// The entry checks of the text boxes apart from their windows: key filter, entry patterns and the
// candidate check, under "." and "," as the user's decimal separator.

#include "controls/text/TextEntry.h"
#include "controls/text/tests/ControlHost.h"
#include "platform/automation/Locale.h"
#include "testsupport/HResultChecks.h"

#include <string>

namespace wren::test {
namespace {

using controls::BuildEntryPattern;
using controls::CandidatePasses;
using controls::DroppedKeyText;
using controls::EntryRules;
using controls::FilterKey;

// The flag picks the rule set: false for the single-line box, which follows the user's separator,
// true for the multi-line box, which keeps to "." under any locale.
constexpr EntryRules kSingle{false};
constexpr EntryRules kMulti{true};

// The user's decimal separator for one test.
class Separator {
public:
    // Overrides the process's setting until the object goes out of scope. The earlier value is not
    // saved, so two of these must not be nested: the end of the inner one would also end the outer
    // one's override.
    explicit Separator(const wchar_t* separator)
    {
        // A constructor cannot hold a fatal gtest assertion, so a failed call is reported here and
        // the row still runs.
        EXPECT_TRUE(SetLocaleInfo(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator));
    }
    ~Separator() { ResetLocaleInfoForTesting(); }
    // A copy would reset the locale at its own end, while the first object is still meant to be in
    // force.
    Separator(const Separator&) = delete;
    Separator& operator=(const Separator&) = delete;
};

// One key press: the box's text and caret before it, then what the filter must answer.
struct KeyRow {
    const char* what;
    EntryRules rules;
    const wchar_t* separator;
    // Selects the filter. The rows use 0 for Numbers, 1 AlphaNumeric, 2 Alphabets, 3 Latin1, 4
    // PackedAscii and 5 Visible; 9 stands for a type outside that range.
    LONG textType;
    wchar_t key;
    const wchar_t* text;
    // Matters for the minus sign: in the single-line box it passes at 0 of "12" and is swallowed
    // at 2.
    LONG selStart;
    bool passes;
    // Expected value of the filter's out flag. It defaults to false so that only the row where a
    // minus meets a negative text has to name it.
    bool emptiesText = false;
};

TEST(TextEntry, KeyFilterByTextType)
{
    // The two boxes treat a minus differently. At 0 of "-12" the single-line box lets it through
    // and asks for the text to be emptied; the multi-line box refuses a second minus in "5-" and
    // leaves the text alone. The multi-line box also takes a minus after one character, but not
    // after two.
    const KeyRow rows[] = {
        {"digit passes Numbers", kSingle, L".", 0, L'7', L"", 0, true},
        {"letter swallowed by Numbers", kSingle, L".", 0, L'a', L"", 0, false},
        {"first separator passes", kSingle, L".", 0, L'.', L"1", 1, true},
        {"second separator swallowed", kSingle, L".", 0, L'.', L"1.", 2, false},
        {"comma separator passes", kSingle, L",", 0, L',', L"1", 1, true},
        {"full stop not the separator under comma", kSingle, L",", 0, L'.', L"1", 1, false},
        {"minus after the start swallowed", kSingle, L".", 0, L'-', L"12", 2, false},
        {"minus at 0 of a negative text empties it", kSingle, L".", 0, L'-', L"-12", 0, true, true},
        {"minus at 0 of a plain text", kSingle, L".", 0, L'-', L"12", 0, true},
        {"backspace passes Numbers", kSingle, L".", 0, 8, L"12", 2, true},
        {"space passes AlphaNumeric", kSingle, L".", 1, L' ', L"", 0, true},
        {"comma swallowed by AlphaNumeric", kSingle, L".", 1, L',', L"", 0, false},
        {"digit swallowed by Alphabets", kSingle, L".", 2, L'1', L"", 0, false},
        {"tilde passes Latin1", kSingle, L".", 3, L'~', L"", 0, true},
        {"backquote swallowed by PackedAscii", kSingle, L".", 4, L'`', L"", 0, false},
        {"lower case passes PackedAscii", kSingle, L".", 4, L'q', L"", 0, true},
        {"slash passes Visible", kSingle, L".", 5, L'/', L"", 0, true},
        {"full stop swallowed by Visible", kSingle, L".", 5, L'.', L"", 0, false},
        {"Ctrl+C swallowed by every type", kSingle, L".", 3, 3, L"", 0, false},
        {"Ctrl+V swallowed by Visible", kSingle, L".", 5, 22, L"", 0, false},
        {"any key for an unknown type", kSingle, L".", 9, 13, L"", 0, true},
        // The multi-line box: "." whatever the locale.
        {"multi full stop under comma", kMulti, L",", 0, L'.', L"1", 1, true},
        {"multi comma refused", kMulti, L",", 0, L',', L"1", 1, false},
        {"multi minus after one digit", kMulti, L".", 0, L'-', L"5", 1, true},
        {"multi minus after two characters", kMulti, L".", 0, L'-', L"55", 2, false},
        {"multi second minus refused, text kept", kMulti, L".", 0, L'-', L"5-", 0, false},
        {"multi Enter under Visible", kMulti, L".", 5, 13, L"", 0, true},
        {"multi Enter refused under Latin1", kMulti, L".", 3, 13, L"", 0, false},
    };
    for (const KeyRow& row : rows) {
        SCOPED_TRACE(row.what);
        // Made inside the loop so that its destructor runs before the next row sets its own
        // separator.
        Separator separator(row.separator);
        // Set afresh for each row, so a true left by one row cannot carry into the next.
        bool empties = false;
        const SHORT key =
            FilterKey(row.rules, row.textType, static_cast<SHORT>(row.key), row.text, row.selStart, &empties);
        // The filter answers with the key to go on with, or 0 when the key is swallowed.
        EXPECT_EQ(key != 0, row.passes);
        // A passing key must come back unchanged, not merely as something other than 0.
        if (row.passes) {
            EXPECT_EQ(key, static_cast<SHORT>(row.key));
        }
        EXPECT_EQ(empties, row.emptiesText);
    }
}

// The Latin-1 filter dropped "\u00e9", "\u00fc" and "\u00c4", which a device's text field takes, and
// every filter dropped a character key without a word. Characters taken and dropped per filter,
// with the words the box shows for a dropped one ("": dropped silently, a control key).
TEST(TextEntry, CharactersTakenOrDroppedWithWordsPerFilter)
{
    const std::wstring latin1 = L"(Latin-1 characters): the key is dropped";
    const std::wstring alphaNumeric = L"(letters A to Z, digits and spaces): the key is dropped";
    const std::wstring packed = L"(packed ASCII: space to \"_\" and lower-case letters): the key is dropped";
    // No separator column: these rows run under the default setting. The words are compared for
    // dropped keys only, so a taken row leaves them empty.
    const struct {
        const char* what;
        EntryRules rules;
        LONG textType;
        wchar_t key;
        bool taken;
        std::wstring words;
    } rows[] = {
        {"e acute", kSingle, 3, L'\u00e9', true, L""},
        {"u umlaut", kSingle, 3, L'\u00fc', true, L""},
        {"capital A umlaut", kSingle, 3, L'\u00c4', true, L""},
        {"no-break space, the first above the controls", kSingle, 3, L'\u00a0', true, L""},
        {"y umlaut, the last", kSingle, 3, L'\u00ff', true, L""},
        {"tilde", kSingle, 3, L'~', true, L""},
        {"euro sign, no Latin-1", kSingle, 3, L'\u20ac', false, L"\"\u20ac\" is not taken here " + latin1},
        {"A macron, after Latin-1", kSingle, 3, L'\u0100', false, L"\"\u0100\" is not taken here " + latin1},
        // The C1 characters come from typing too: dropped and named by their code.
        {"0x80, the first control of Latin-1's upper half", kSingle, 3, L'\u0080', false,
         L"Character 0x80 is not taken here " + latin1},
        {"0x9F, the last", kSingle, 3, L'\u009f', false, L"Character 0x9F is not taken here " + latin1},
        {"delete", kSingle, 3, 127, false, L""},
        {"Ctrl+V", kSingle, 3, 22, false, L""},
        {"multi-line e acute", kMulti, 3, L'\u00e9', true, L""},
        {"multi-line euro sign", kMulti, 3, L'\u20ac', false, L"\"\u20ac\" is not taken here " + latin1},
        {"e acute, AlphaNumeric", kSingle, 1, L'\u00e9', false, L"\"\u00e9\" is not taken here " + alphaNumeric},
        {"comma, AlphaNumeric", kSingle, 1, L',', false, L"\",\" is not taken here " + alphaNumeric},
        {"e acute, Alphabets", kSingle, 2, L'\u00e9', false,
         L"\"\u00e9\" is not taken here (letters A to Z): the key is dropped"},
        {"e acute, PackedAscii", kSingle, 4, L'\u00e9', false, L"\"\u00e9\" is not taken here " + packed},
        {"backquote, PackedAscii", kSingle, 4, L'`', false, L"\"`\" is not taken here " + packed},
        {"e acute, Visible", kSingle, 5, L'\u00e9', false,
         L"\"\u00e9\" is not taken here (letters A to Z, digits, \"-\" and \"/\"): the key is dropped"},
        {"e acute, multi-line Visible", kMulti, 5, L'\u00e9', true, L""},
        {"e acute, multi-line Numbers", kMulti, 0, L'\u00e9', false,
         L"\"\u00e9\" is not taken here (digits, \"-\" first, one \".\"): the key is dropped"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        bool empties = false;
        // The highest code in the table, 0x20AC, still fits a positive SHORT, so the cast loses
        // nothing.
        const auto key = static_cast<SHORT>(row.key);
        // Empty text with the caret at 0 keeps the rules on position and repeated characters out
        // of play; the character alone decides. The out flag is passed because the call needs it
        // and is not checked here.
        EXPECT_EQ(FilterKey(row.rules, row.textType, key, L"", 0, &empties), row.taken ? key : SHORT{0});
        if (!row.taken) {
            EXPECT_EQ(DroppedKeyText(row.rules, row.textType, key), row.words);
        }
    }
}

// One edit format and the expression it must turn into under the given separator.
struct PatternRow {
    EntryRules rules;
    const wchar_t* separator;
    const wchar_t* format;
    const wchar_t* pattern;  // null: E_INVALIDARG
};

TEST(TextEntry, EntryPatternOfAnEditFormat)
{
    // "4.2f" reads as an optional minus, up to four digits, the separator and up to two digits. A
    // missing width, as in "s", leaves the count open: {0,}. "12" has no type letter and succeeds
    // with an empty pattern, which is not the same as the null of the refused formats.
    const PatternRow rows[] = {
        {kSingle, L".", L"4.2f", L"^[-]{0,1}[0-9]{0,4}\\.[0-9]{0,2}$"},
        {kSingle, L".", L"3d", L"^[0-9]{0,3}$"},
        {kSingle, L".", L"3u", L"^[0-9]{0,3}$"},
        {kSingle, L".", L"4X", L"^[-]{0,1}([0-9]|[a-f]|[A-F]){0,4}\\.$"},
        {kSingle, L".", L"32s", L"^.{0,32}\\.$"},
        {kSingle, L".", L"s", L"^.{0,}\\.$"},
        {kSingle, L",", L"4.2f", L"^[-]{0,1}[0-9]{0,4},[0-9]{0,2}$"},
        {kSingle, L",", L"8s", L"^.{0,8},$"},
        {kSingle, L".", L"12", L""},
        {kMulti, L",", L"4.2f", L"^[-]{0,1}[0-9]{0,4}\\.[0-9]{0,2}$"},
        {kMulti, L".", L"3d", L"^[-]{0,1}\\d{1,3}\\.$"},
        {kMulti, L".", L"8s", L"^[-]{0,1}([0-9]|[a-z]|[A-Z]|[\\s]){0,8}\\.$"},
        // Formats that give no pattern.
        {kSingle, L".", L"42f", nullptr},
        {kSingle, L".", L"a.2f", nullptr},
        {kSingle, L".", L"4.bf", nullptr},
        {kSingle, L".", L"(d", nullptr},
        {kSingle, L".", L"{s", nullptr},
        {kMulti, L".", L"x9X", nullptr},
    };
    for (const PatternRow& row : rows) {
        SCOPED_TRACE(Narrow(row.format));
        Separator separator(row.separator);
        // Filled beforehand to check both outcomes: a refused format must leave the string alone,
        // and an accepted one must overwrite it, even when the result is empty as for "12".
        std::wstring pattern = L"old";
        const HRESULT hr = BuildEntryPattern(row.rules, row.format, &pattern);
        if (row.pattern == nullptr) {
            EXPECT_EQ(hr, E_INVALIDARG);
            EXPECT_EQ(pattern, L"old");
        } else {
            ASSERT_OK(hr);
            EXPECT_EQ(pattern, row.pattern);
        }
    }
}

// One whole text, as the box would hold it after the edit, against the pattern of its format.
struct CandidateRow {
    EntryRules rules;
    const wchar_t* separator;
    const wchar_t* format;
    const wchar_t* text;
    bool passes;
};

TEST(TextEntry, CandidateAgainstThePattern)
{
    // "12" has no separator although the "4.2f" pattern demands one; it passes as "12.", completed
    // before the match. "12.555" fails on its third decimal and "12345" on its fifth digit. In the
    // multi-line box "ab\r\ncd e" is exactly eight characters, since the line break counts as two
    // and falls under \s. A lone "-" fails there because "3d" wants at least one digit.
    const CandidateRow rows[] = {
        {kSingle, L".", L"4.2f", L"12", true},
        {kSingle, L".", L"4.2f", L"12.5", true},
        {kSingle, L".", L"4.2f", L"12.555", false},
        {kSingle, L".", L"4.2f", L"12345", false},
        {kSingle, L".", L"4.2f", L"-1", true},
        {kSingle, L",", L"4.2f", L"12,5", true},
        {kSingle, L",", L"4.2f", L"12.5", false},
        {kSingle, L".", L"3d", L"123", true},
        {kSingle, L".", L"3d", L"1234", false},
        {kSingle, L".", L"3u", L"-1", false},
        {kSingle, L".", L"8s", L"abc", true},
        {kSingle, L".", L"8s", L"ab.c", false},
        {kSingle, L".", L"8s", L"abc.", true},
        {kSingle, L".", L"", L"anything at all", true},
        {kSingle, L".", L"3d", L"", true},
        // The multi-line box always appends ".".
        {kMulti, L".", L"3d", L"-", false},
        {kMulti, L".", L"3d", L"12", true},
        {kMulti, L".", L"3d", L"", true},  // an emptied box
        {kMulti, L".", L"8s", L"ab\r\ncd e", true},
        {kMulti, L".", L"8s", L"ab,", false},
        {kMulti, L".", L"8s", L"ab.", true},
        {kMulti, L".", L"8s", L"a.b", false},
        {kMulti, L".", L"8s", L"-ab", true},
    };
    for (const CandidateRow& row : rows) {
        SCOPED_TRACE(Narrow(row.format) + " / " + Narrow(row.text));
        Separator separator(row.separator);
        std::wstring pattern;
        // An empty format skips the build and goes in with an empty pattern, which must let any
        // text through.
        if (*row.format != L'\0') {
            ASSERT_OK(BuildEntryPattern(row.rules, row.format, &pattern));
        }
        // The separator object has to outlive both calls, as the pattern was built with that
        // separator and the text must be judged under the same one.
        EXPECT_EQ(CandidatePasses(row.rules, row.format, pattern, row.text), row.passes);
    }
}

// The x/X/s/S patterns ended in an escaped "." while the text was completed with the user's
// separator, so under "," nearly every edit was refused.
TEST(TextEntry, TextPatternRefusedEveryEditUnderACommaSeparator)
{
    Separator comma(L",");
    // "ab" suits all four formats, as both letters are also hex digits. Completed to "ab," it
    // matches only if the pattern ends in "," too.
    for (const wchar_t* format : {L"8s", L"8S", L"4x", L"4X"}) {
        std::wstring pattern;
        ASSERT_OK(BuildEntryPattern(kSingle, format, &pattern));
        EXPECT_TRUE(CandidatePasses(kSingle, format, pattern, L"ab")) << Narrow(format);
    }
}

TEST(TextEntry, PatternTheEngineRefusesMatchesNothing)
{
    // The bracket is never closed, so the expression is invalid. The answer must be a plain false,
    // with no exception reaching the caller.
    EXPECT_FALSE(controls::TestRegExp(L"^[0-9", L"1"));
    // A match anywhere in the text is enough, which is why the entry patterns carry ^ and $
    // themselves.
    EXPECT_TRUE(controls::TestRegExp(L"[0-9]", L"a1b"));
    // Case counts, so the hex pattern has to list both [a-f] and [A-F].
    EXPECT_FALSE(controls::TestRegExp(L"A", L"a"));
    EXPECT_TRUE(controls::TestRegExp(L"", L"x"));
}

TEST(TextEntry, DecimalSeparatorIsTheUsersSetting)
{
    // Read before any override in this test, so it also depends on earlier tests having reset
    // theirs.
    EXPECT_EQ(controls::GetDecimalSeparator(), L".");
    Separator comma(L",");
    // The second call must see the change, so the separator cannot be kept from the first one.
    EXPECT_EQ(controls::GetDecimalSeparator(), L",");
}

}  // namespace
}  // namespace wren::test
