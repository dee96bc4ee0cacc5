// The data text boxes in a container, driven by messages as a user drives them: keystroke scripts
// under "." and "," as decimal separator, the clipboard keys, the business object's verdict, the
// hot state and the container's notifications, values shown, geometry, and pictures.

#include "controls/DTMStatusControl.h"
#include "controls/text/DataTextBox.h"
#include "controls/text/tests/ControlHost.h"
#include "platform/automation/AutomationError.h"
#include "platform/automation/Locale.h"
#include "platform/gdi/Surface.h"
#include "platform/persist/MemoryStream.h"
#include "platform/tests/GoldenImage.h"
#include "platform/text/Utf8.h"
#include "platform/usercontrol/Clipboard.h"
#include "platform/windows/UserInput.h"

#include <cmath>
#include <cwctype>
#include <functional>
#include <limits>

namespace wren::test {
namespace {

constexpr wchar_t kHome = L'\u2302';  // in a script: the Home key

// Takes blanks off the end alone; those inside or in front stay, and a text of nothing but blanks
// becomes empty.
std::wstring TrimmedEnd(std::wstring text)
{
    while (!text.empty() && text.back() == L' ') text.pop_back();
    return text;
}

// Drives either text box through one set of helpers. MakeBox sets box or multiBox, depending on
// which interface the control answers to, and the helpers use box when it is set and multiBox
// otherwise, so MakeBox has to run before them.
class TextBoxFixture : public ControlHost {
protected:
    void MakeBox(const wchar_t* progId = L"DTMControlsWrenR1.DTMDataTextBox", int height = 25)
    {
        Make(progId, 140, height);
        CComPtr<_DTMDataTextBox> own;
        if (unknown && SUCCEEDED(unknown->QueryInterface(IID__DTMDataTextBox, reinterpret_cast<void**>(&own)))) {
            // The downcast gives access to the members meant for tests. The pointer owns nothing:
            // own lets go at the end of the scope, and the fixture's unknown keeps the control
            // alive.
            box = static_cast<DTMDataTextBox*>(own.p);
        }
        CComPtr<_DTMDataMultiLnTextBox> multi;
        if (unknown &&
            SUCCEEDED(unknown->QueryInterface(IID__DTMDataMultiLnTextBox, reinterpret_cast<void**>(&multi)))) {
            multiBox = static_cast<DTMDataMultiLnTextBox*>(multi.p);
        }
    }
    void TearDown() override
    {
        // Cleared before the base class releases the control these two point into.
        box = nullptr;
        multiBox = nullptr;
        // Undoes a test's separator even when an assertion ended that test before its own reset.
        ResetLocaleInfoForTesting();
        ControlHost::TearDown();
    }
    TextBox* Inner() const { return box != nullptr ? box->TextForTesting() : multiBox->TextForTesting(); }
    LONG Mode() { return box != nullptr ? box->StatusModeForTesting() : multiBox->StatusModeForTesting(); }
    // Clicks into the inner box (the committed text is taken then) and puts the caret at the end.
    void ClickIn()
    {
        HWND edit = Inner()->hWnd();
        RECT r{};
        GetClientRect(edit, &r);
        UserInput::Click(edit, POINT{r.right - 2, r.bottom / 2});
        Inner()->SetSelStart(static_cast<LONG>(Shown().size()));
    }
    // One key as messages to the inner box, which need not have the focus: down, character, up.
    void SendKey(wchar_t c)
    {
        HWND edit = Inner()->hWnd();
        // For letters and digits the virtual key code is the upper-case character's code, so "a"
        // goes down as "A" while WM_CHAR below still carries "a".
        const WPARAM vk = c == 8 ? VK_BACK : static_cast<WPARAM>(std::towupper(c));
        SendMessageW(edit, WM_KEYDOWN, vk, 1);
        SendMessageW(edit, WM_CHAR, c, 1);
        // A release carries bits 30 and 31, the key having been down and now going up, over a
        // repeat count of 1. The box does its checking and tells its container on this message.
        SendMessageW(edit, WM_KEYUP, vk, 0xC0000001);
    }
    // Types a script: characters by their keys, kHome as the Home key.
    void Script(std::wstring_view keys)
    {
        for (wchar_t c : keys) {
            if (c == kHome) {
                UserInput::Key(VK_HOME);
            } else {
                // One character at a time, so that each key is released, and its text checked,
                // before the next one goes down.
                UserInput::Type(std::wstring(1, c));
            }
        }
    }
    void Ctrl(wchar_t key)
    {
        // Control stays down around the whole key stroke and is let go afterwards, so keys sent
        // later arrive as plain ones.
        UserInput::KeyDown(VK_CONTROL);
        UserInput::Key(key);
        UserInput::KeyUp(VK_CONTROL);
    }
    std::wstring Shown() const { return Inner()->Text(); }

    DTMDataTextBox* box = nullptr;
    DTMDataMultiLnTextBox* multiBox = nullptr;
};

// One run of keys on an emptied box. A null refused means that the status after the last key must
// not be the invalid one.
struct ScriptRow {
    const char* what;
    LONG textType;
    const wchar_t* editFormat;
    const wchar_t* separator;
    const wchar_t* keys;
    const wchar_t* shown;
    // A number box keeps a key its filter refuses and marks the value invalid (104), naming it.
    const wchar_t* refused = nullptr;
};

// Number boxes dropped refused keys from the number: "1.5" under a comma became 15, "1e9" 19.
TEST_F(TextBoxFixture, KeystrokeScriptsUnderEitherSeparator)
{
    // In the "8s" rows the text is completed with the separator when it holds none: "ab" is tested
    // as "ab.", and a typed "ab." as it stands. "ab.c" holds one but does not end in it, so the
    // "c" is undone. In the packed row the back quote, whose code lies between "_" and "a", is
    // dropped while its neighbours would pass.
    const ScriptRow rows[] = {
        {"separator typed twice", 0, L"", L".", L"1..", L"1..", L"\".\""},
        {"comma separator typed twice", 0, L"", L",", L"1,,", L"1,,", L"\",\""},
        {"full stop refused under comma", 0, L"", L",", L"1.5", L"1.5", L"\".\""},
        {"comma refused under full stop", 0, L"", L".", L"12,5", L"12,5", L"\",\""},
        {"exponent", 0, L"", L".", L"1e9", L"1e9", L"\"e\""},
        {"minus after the first position", 0, L"", L".", L"1-2", L"1-2", L"\"-\""},
        {"minus at 0 of a negative text", 0, L"", L".", L"-12\u2302-", L"-"},
        {"letters kept in numbers", 0, L"", L".", L"1a2", L"1a2", L"\"a\""},
        {"a plain number", 0, L"", L".", L"-12.5", L"-12.5"},
        {"4.2f third decimal undone", 0, L"4.2f", L".", L"1.234", L"1.23"},
        {"4.2f fifth integer digit undone", 0, L"4.2f", L".", L"12345", L"1234"},
        {"4.2f under comma", 0, L"4.2f", L",", L"12,55", L"12,55"},
        {"3d fourth digit undone", 0, L"3d", L".", L"1234", L"123"},
        {"3u minus undone", 0, L"3u", L".", L"-12", L"12"},
        {"8s separator at the end", 3, L"8s", L".", L"ab.", L"ab."},
        {"8s text after the separator undone", 3, L"8s", L".", L"ab.c", L"ab."},
        {"8s ninth character undone", 3, L"8s", L".", L"abcdefghi", L"abcdefgh"},
        {"8s under comma", 3, L"8s", L",", L"ab cd", L"ab cd"},
        {"4X hexadecimal", 3, L"4X", L".", L"1fZ", L"1f"},
        {"no edit format", 3, L"", L".", L"any (text)!", L"any (text)!"},
        {"packed ASCII", 4, L"", L".", L"Ab`c", L"Abc"},
    };
    // One box serves all rows, so each row has to put the type, the format and the text afresh.
    MakeBox();
    Bind(nullptr);
    for (const ScriptRow& row : rows) {
        SCOPED_TRACE(row.what);
        // Goes before the edit format, because the entry pattern built from that format contains
        // the separator.
        ASSERT_TRUE(SetLocaleInfo(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, row.separator));
        ASSERT_OK(Put(L"TextType", CComVariant(row.textType)));
        ASSERT_OK(Put(L"IDTMControlFormatter_EditFormat", CComVariant(row.editFormat)));
        ASSERT_OK(Put(L"text", CComVariant(L"")));
        ClickIn();
        Script(row.keys);
        EXPECT_EQ(Shown(), row.shown);
        if (row.refused != nullptr) {
            EXPECT_EQ(Mode(), kStatusModeInvalidValue) << row.refused;
        } else {
            // Rows with an undone key land here as well: taking a key back leaves a text that
            // fits, so "1fZ" under "4X" ends as a valid "1f".
            EXPECT_NE(Mode(), kStatusModeInvalidValue);
        }
        // The next row starts from the real setting again; TearDown does the same for a row that
        // stops early.
        ResetLocaleInfoForTesting();
    }
}

// Types at the front of a number that already has decimals, so that an undone key has a caret
// position to lose.
TEST_F(TextBoxFixture, UndoneChangePutsTheCaretAtTheEnd)
{
    MakeBox();
    Bind(nullptr);
    ASSERT_OK(Put(L"TextType", CComVariant(0)));
    ASSERT_OK(Put(L"IDTMControlFormatter_EditFormat", CComVariant(L"4.2f")));
    ClickIn();
    Script(L"12.34");
    UserInput::Key(VK_HOME);
    Script(L"9");  // 912.34 still fits
    EXPECT_EQ(Shown(), L"912.34");
    UserInput::Key(VK_HOME);
    Script(L"9");  // 9912.34 fits too
    UserInput::Key(VK_HOME);
    Script(L"9");  // five integer digits: undone
    EXPECT_EQ(Shown(), L"9912.34");
    // 7 is the length of "9912.34": the caret goes behind the last character and not back to 0,
    // where the refused key was typed.
    EXPECT_EQ(Inner()->SelStart(), 7);
}

// A swallowed key leaves its check pending; a value from the host is no key's change: it is shown
// even where the edit format would undo it, and an arrow key afterwards finds nothing to write.
TEST_F(TextBoxFixture, HostValueAfterASwallowedKeyWasUndoneToTheStaleText)
{
    MakeBox();
    Bind(nullptr);
    ASSERT_OK(Put(L"TextType", CComVariant(0)));
    ASSERT_OK(Put(L"IDTMControlFormatter_EditFormat", CComVariant(L"3d")));
    // Three ways for the host to set a text follow, each after a typed "a": SetDeviceValue,
    // put_Value and the text property. "9876" and "98765" are longer than the three digits of
    // "3d", so a check of the host's text against the format would show.
    CComVariant device(L"12");
    ASSERT_OK(dataControl->SetDeviceValue(&device));
    ClickIn();
    Script(L"a");                   // swallowed: the key stays pending
    device = CComVariant(L"9876");  // longer than the edit format allows
    ASSERT_OK(dataControl->SetDeviceValue(&device));
    EXPECT_EQ(Shown(), L"9876");
    // The key changes no text, but its release still runs the check; the box must find the device
    // value there and stay cold.
    UserInput::Key(VK_RIGHT);
    EXPECT_FALSE(Hot());
    Script(L"a");
    ASSERT_OK(dataControl->put_Value(CComVariant(L"98765")));
    EXPECT_EQ(Shown(), L"98765");
    Script(L"a");
    ASSERT_OK(Put(L"text", CComVariant(L"45")));
    EXPECT_EQ(Shown(), L"45");
}

// Covers the three keys in one run: the copy must leave "abc" alone, and the cut must take "ab"
// out of it.
TEST_F(TextBoxFixture, ClipboardKeysCopyCutAndPaste)
{
    MakeBox();
    Bind(nullptr);
    ClickIn();
    Script(L"abc");
    Inner()->SetSelStart(0);
    Inner()->SetSelLength(2);
    Ctrl(L'C');
    EXPECT_EQ(clipboard::GetText(), L"ab");
    EXPECT_EQ(Shown(), L"abc");
    Ctrl(L'X');
    EXPECT_EQ(clipboard::GetText(), L"ab");
    EXPECT_EQ(Shown(), L"c");
    // After the cut the caret stands before "c". Pasting there would bring back "abc", which could
    // not be told from a cut that did nothing; behind "c" the paste gives "cab".
    UserInput::Key(VK_END);
    Ctrl(L'V');
    EXPECT_EQ(Shown(), L"cab");
}

TEST_F(TextBoxFixture, BusinessObjectVerdictShowsOnTheIndicator)
{
    MakeBox();
    Bind(L"<dataItem name='upper_range' type='float' help='Upper range'/>");
    // The object accepts while the device value goes in and refuses from just before the key on,
    // so the invalid mark can be traced to the typed text.
    dtm->SetFlagAnswer(L"IGenericDtm::Validate", VARIANT_TRUE);
    ASSERT_OK(dtmControl->put_Name(CComBSTR(L"upper_range")));
    CComVariant device(L"100");
    ASSERT_OK(dataControl->SetDeviceValue(&device));
    ClickIn();
    dtm->SetFlagAnswer(L"IGenericDtm::Validate", VARIANT_FALSE);
    dtm->SetValidationMessage(L"Value out of range");
    Script(L"0");
    EXPECT_EQ(Shown(), L"1000");
    EXPECT_TRUE(Hot());
    EXPECT_EQ(Mode(), kStatusModeInvalidValue) << "an invalid value stays marked invalid while hot";
    EXPECT_EQ(Inner()->BackColor(), kYellow);
    // One key released, one notification; the backspace and the "1" further down bring the count
    // to 3.
    EXPECT_EQ(container->changes, 1);
    const auto calls = dtm->Recorder().CallsTo(L"IGenericDtm::Validate");
    ASSERT_FALSE(calls.empty());
    // The last question to the business object carries the control's name and the whole new text,
    // not just the typed character.
    EXPECT_EQ(calls.back().args, (std::vector<std::wstring>{L"upper_range", L"1000"}));
    // Lets pending paint messages run before the window is drawn into the picture.
    PumpPendingMessages();
    auto image = RenderWindow(parent, true);
    ASSERT_TRUE(image);
    EXPECT_TRUE(MatchesGolden(*image, "text-box-invalid", 8, 4));

    // A valid text: mode 0, then 102 at once while hot.
    dtm->SetFlagAnswer(L"IGenericDtm::Validate", VARIANT_TRUE);
    UserInput::Key(VK_BACK);
    EXPECT_EQ(Shown(), L"100");
    EXPECT_FALSE(Hot()) << "the text is the device value again";
    EXPECT_EQ(Mode(), kStatusModeNone);
    // Makes "1001", which differs from the device value "100", so the box is hot again and its
    // status is the changed one.
    Script(L"1");
    EXPECT_EQ(Mode(), kStatusModeValueChanged);
    EXPECT_EQ(container->changes, 3);
}

// The long tag's box dropped "\u00e9", "\u00fc" and "\u00c4" without a word although the device takes
// them. Keys typed after the device value "Wren", with the text, the status and the words of the
// indicator after the last key ("": the words of the value's own verdict).
TEST_F(TextBoxFixture, DroppedKeyIsNamedOnTheIndicatorUntilTheNextKey)
{
    // The euro sign has the code 20AC, far above the 255 where type 3 ends, while the three
    // accented letters lie between 160 and 255. The second and third rows hold the same two keys
    // in either order, to show that the last key decides the status.
    const struct {
        const char* what;
        LONG textType;
        const wchar_t* keys;
        const wchar_t* shown;
        LONG mode;
        const wchar_t* words;
    } rows[] = {
        {"Latin-1 letters taken", 3, L"\u00e9\u00fc\u00c4", L"Wren\u00e9\u00fc\u00c4", kStatusModeValueChanged, L""},
        {"a euro sign dropped with its words", 3, L"s\u20ac", L"Wrens", kStatusModeInvalidValue,
         L"\"\u20ac\" is not taken here (Latin-1 characters): the key is dropped"},
        {"the next key's verdict replaces them", 3, L"\u20acs", L"Wrens", kStatusModeValueChanged, L""},
        {"a dropped key on an unchanged text", 3, L"\u20ac", L"Wren", kStatusModeInvalidValue,
         L"\"\u20ac\" is not taken here (Latin-1 characters): the key is dropped"},
        {"e acute in a packed ASCII box", 4, L"\u00e9", L"Wren", kStatusModeInvalidValue,
         L"\"\u00e9\" is not taken here (packed ASCII: space to \"_\" and lower-case letters): the key is dropped"},
    };
    MakeBox();
    Bind(L"<dataItem name='longTag' type='String' help='Long tag'/>");
    // The business object accepts each text here, so an invalid status can only come from the
    // dropped key.
    dtm->SetFlagAnswer(L"IGenericDtm::Validate", VARIANT_TRUE);
    ASSERT_OK(dtmControl->put_Name(CComBSTR(L"longTag")));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_OK(Put(L"TextType", CComVariant(row.textType)));
        // The earlier row may have left the box hot, and a hot box does not show a device value;
        // it has to be cooled before "Wren" is set.
        ASSERT_OK(dataControl->put_Hot(VARIANT_FALSE));
        CComVariant device(L"Wren");
        ASSERT_OK(dataControl->SetDeviceValue(&device));
        ClickIn();
        Script(row.keys);
        EXPECT_EQ(Shown(), row.shown);
        EXPECT_EQ(Mode(), row.mode);
        CComVariant words;
        // The words are read from the status control itself, where the user would see them, and
        // not from the box.
        ASSERT_OK(box->StatusIndicator()->Object().GetProperty(DISPID_DTMStatusControl_Text, &words));
        // An empty entry means that the words are not compared for this row.
        if (*row.words != L'\0') {
            EXPECT_EQ(Text(words), row.words);
        }
    }
}

// The long tag's box took typing past its 32 characters and refused the text only at Apply. Typing
// stops at the item's length, as a Windows edit box with a text limit does; a longer device value
// is still shown whole, and a paste is cut at the limit.
TEST_F(TextBoxFixture, TypingStopsAtTheItemLength)
{
    MakeBox();
    Bind(
        L"<dataItem name='tag' type='String'><validators>"
        L"<validator name='lengthValidation' min='0' max='8' errorString='At most 8.'/></validators></dataItem>");
    dtm->SetFlagAnswer(L"IGenericDtm::Validate", VARIANT_TRUE);
    ASSERT_OK(Put(L"TextType", CComVariant(LONG{4})));
    CComVariant device(L"WREN");
    ASSERT_OK(dataControl->SetDeviceValue(&device));
    ClickIn();
    // "WREN" leaves room for four of the eight characters, so "ABCD" goes in and "E" and "F" do
    // not.
    Script(L"ABCDEF");
    EXPECT_EQ(Shown(), L"WRENABCD");
    EXPECT_TRUE(Hot());

    // Cools the box, since a device value that arrives while it is hot would not be shown.
    ASSERT_OK(dataControl->put_Hot(VARIANT_FALSE));
    CComVariant longer(L"WRENTOOLONG");
    ASSERT_OK(dataControl->SetDeviceValue(&longer));
    EXPECT_EQ(Shown(), L"WRENTOOLONG") << "a device value is shown as it is";
    ClickIn();
    // The text has 11 characters, already past the limit of 8: the key adds nothing, and the text
    // is not cut down either.
    Script(L"X");
    EXPECT_EQ(Shown(), L"WRENTOOLONG");

    ASSERT_OK(dataControl->SetDeviceValue(&device));
    ClickIn();
    // Nine characters for four free places: the paste keeps "1234" and drops the rest.
    clipboard::SetText(L"123456789");
    Ctrl(L'V');
    EXPECT_EQ(Shown(), L"WREN1234");

    // An item without a length rule takes any length again.
    ASSERT_OK(dataControl->putref_DataItemDef(Node(L"<dataItem name='tag' type='String'/>")));
    // The caret is still behind the pasted digits, so the four keys extend the text to 12
    // characters, which the old limit would have stopped.
    Script(L"5678");
    EXPECT_EQ(Shown(), L"WREN12345678");
}

// One step of the run below. hot and changes describe the state after the step, and changes is the
// running total of notifications, not the number made by the step.
struct HotStep {
    const char* what;
    enum { Device, Type, Back, Focus } action;
    const wchar_t* argument;
    const wchar_t* shown;
    bool hot;
    int changes;
};

// A locked box is read-only: Ctrl+X and Ctrl+V of the box's own clipboard keys cut from it and
// pasted into it all the same, and every key release (the caret moved) checked and told an edit
// and put the box's normal colour back over the colour it was given.
TEST_F(TextBoxFixture, LockedBoxOnlyCopiesAndItsKeysAreNoEdit)
{
    MakeBox();
    Bind(nullptr);
    CComDispatchDriver driver(unknown);
    CComVariant locked(true), face(static_cast<LONG>(kOleButtonFace));
    ASSERT_OK(driver.PutPropertyByName(L"Locked", &locked));
    ASSERT_OK(driver.PutPropertyByName(L"BackColor", &face));
    CComVariant value(L"WREN WIRELESS TEMPERATURE XMTR 1");
    ASSERT_OK(dataControl->SetDeviceValue(&value));
    ClickIn();
    // The count before the keys that matter; setting the properties and clicking in must not be
    // mistaken for their effect.
    const int told = container->changes;
    clipboard::Clear();
    clipboard::SetText(L"pasted");
    UserInput::Key(VK_HOME);
    // Selects the first four characters, "WREN", for both keys that follow.
    Inner()->SetSelLength(4);
    // Paste goes first, while the clipboard still holds "pasted"; were the box to take it, the
    // text checked below would differ.
    Ctrl(L'V');
    Ctrl(L'X');
    // The cut key still copies in a locked box, though it removes nothing: "pasted" has been
    // replaced by the selection.
    EXPECT_EQ(clipboard::GetText(), L"WREN");
    UserInput::Key(VK_END);
    EXPECT_EQ(Shown(), L"WREN WIRELESS TEMPERATURE XMTR 1");
    // The text has 32 characters, so the End key did move the caret: the box reacts to the key
    // without counting it as an edit.
    EXPECT_EQ(Inner()->SelStart(), 32);
    EXPECT_FALSE(Hot());
    EXPECT_EQ(container->changes, told);
    EXPECT_EQ(Inner()->BackColor(), kOleButtonFace);
}

// Walks the box through hot and cold in one sequence, where each step starts from the state the
// one before it left.
TEST_F(TextBoxFixture, HotStateFollowsTheCommittedText)
{
    // The count rises once per released key and not for device values: it stays at 2 while "12"
    // arrives, and the four backspaces take it from 4 to 8.
    const HotStep steps[] = {
        {"typing before anything is captured is never hot", HotStep::Type, L"7", L"7", false, 1},
        {"but every release still tells the container", HotStep::Type, L"8", L"78", false, 2},
        {"a device value is shown and committed", HotStep::Device, L"12", L"12", false, 2},
        {"typing away from it makes the box hot", HotStep::Type, L"3", L"123", true, 3},
        {"a device value while hot is not shown", HotStep::Device, L"1234", L"123", true, 3},
        {"typing the device value's text clears hot", HotStep::Type, L"4", L"1234", false, 4},
        {"back to an empty text is hot", HotStep::Back, L"\b\b\b\b", L"", true, 8},
    };
    MakeBox();
    Bind(nullptr);
    ASSERT_OK(Put(L"text", CComVariant(L"")));
    for (const HotStep& step : steps) {
        SCOPED_TRACE(step.what);
        switch (step.action) {
        case HotStep::Device: {
            CComVariant value(step.argument);
            ASSERT_OK(dataControl->SetDeviceValue(&value));
            break;
        }
        case HotStep::Type:
        case HotStep::Back:
            // No click has placed the caret, so it is put at the end by hand; a "3" after "12"
            // must give "123".
            Inner()->SetSelStart(static_cast<LONG>(Shown().size()));
            // Sent as messages rather than typed, because the box would need the focus for typing,
            // and gaining it captures the committed text. The first two steps depend on nothing
            // being captured yet.
            for (const wchar_t* c = step.argument; *c != L'\0'; ++c) SendKey(*c);
            break;
        case HotStep::Focus: break;
        }
        EXPECT_EQ(Shown(), step.shown);
        EXPECT_EQ(Hot(), step.hot);
        EXPECT_EQ(container->changes, step.changes);
    }
}

// The committed text is what the box compares with to decide whether it is hot; the test follows
// when it is taken.
TEST_F(TextBoxFixture, FocusCapturesTheCommittedTextOnce)
{
    MakeBox();
    Bind(nullptr);
    ASSERT_OK(Put(L"text", CComVariant(L"ab")));
    ClickIn();
    EXPECT_EQ(box->CommittedTextForTesting(), L"ab");
    Script(L"c");
    EXPECT_TRUE(Hot());
    // A second click on the changed text must not take "abc" as committed, or the user's pending
    // change would no longer count as one.
    ClickIn();
    EXPECT_EQ(box->CommittedTextForTesting(), L"ab");
    // Clearing hot accepts the shown text: "abc" becomes the committed one, and the colour and the
    // status go back to normal.
    ASSERT_OK(dataControl->put_Hot(VARIANT_FALSE));
    EXPECT_EQ(box->CommittedTextForTesting(), L"abc");
    EXPECT_EQ(Inner()->BackColor(), kOleWindow);
    EXPECT_EQ(Mode(), kStatusModeNone);
}

// A value put by the host and the text the box must show for it under the given type.
struct ShownRow {
    const char* what;
    LONG textType;
    CComVariant value;
    const wchar_t* shown;
};

TEST_F(TextBoxFixture, ValuePutShowsTheValuesText)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // Under Numbers the three ways of saying "no number" come out as one word: a NaN or infinite
    // double, a text with "nan" in any case, and a text with "#". The type 1 row stands for
    // ordinary texts, which lose just the blanks at their end.
    const ShownRow rows[] = {
        {"number", 0, CComVariant(12.5), L"12.5"},
        {"trailing blanks go", 1, CComVariant(L"TAG   "), L"TAG"},
        {"NaN under Numbers", 0, CComVariant(nan), L"NaN"},
        {"infinity under Numbers", 0, CComVariant(infinity), L"NaN"},
        {"text with nan under Numbers", 0, CComVariant(L"Nan-value"), L"NaN"},
        {"text with # under Numbers", 0, CComVariant(L"1.#QNAN"), L"NaN"},
        {"plain text under Numbers", 0, CComVariant(L"12"), L"12"},
    };
    MakeBox();
    Bind(nullptr);
    for (const ShownRow& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_OK(Put(L"TextType", CComVariant(row.textType)));
        ASSERT_OK(dataControl->put_Value(row.value));
        EXPECT_EQ(Shown(), row.shown);
        CComVariant value;
        ASSERT_OK(dataControl->get_Value(&value));
        EXPECT_EQ(value.vt, VT_BSTR) << "the host always gets the text";
        CComVariant previous;
        ASSERT_OK(dataControl->get_PreviousValue(&previous));
        // The blanks at the end are taken off before comparing, so "TAG   " and "TAG" both count
        // as the value shown.
        EXPECT_EQ(TrimmedEnd(Text(previous)), row.shown) << "PreviousValue is the value as shown";
    }
    // AlphaNumeric shows the platform's text of a NaN.
    ASSERT_OK(Put(L"TextType", CComVariant(1)));
    // The same double as in the rows, now under type 1, where it is not replaced by "NaN".
    ASSERT_OK(dataControl->put_Value(CComVariant(nan)));
    EXPECT_NE(Shown(), L"NaN");
    // Nothing has been logged up to here, so the single line counted after the Null belongs to it.
    EXPECT_EQ(ErrorLines(), 0u);
    // A value without text (Null) is logged; the put reports success.
    CComVariant null;
    null.vt = VT_NULL;
    ASSERT_OK(dataControl->put_Value(null));
    EXPECT_EQ(ErrorLines(), 1u);
    // Searching backwards from position 0 can only match at the very start, so this tests that the
    // line begins with the words.
    EXPECT_EQ(LastErrorLine().rfind(L"Error on IDTMDataControl_Value94 ,Description = ", 0), 0u)
        << Narrow(LastErrorLine());
}

// Puts a format before Init on purpose, to show that Init wipes both the format and the pattern
// made from it.
TEST_F(TextBoxFixture, EditFormatMembers)
{
    MakeBox();
    ASSERT_OK(Put(L"IDTMControlFormatter_EditFormat", CComVariant(L"3d")));
    ASSERT_OK(dtmControl->Init(dtm));
    EXPECT_EQ(Text(Get(L"IDTMControlFormatter_EditFormat")), L"") << "Init empties the edit format";
    EXPECT_EQ(box->EntryPatternForTesting(), L"");
    // ScaleFormat and EditFormat are two names for one value: a put through either one reads back
    // through the other.
    ASSERT_OK(Put(L"IDTMControlFormatter_ScaleFormat", CComVariant(L"3d")));
    EXPECT_EQ(Text(Get(L"IDTMControlFormatter_EditFormat")), L"3d");
    ASSERT_OK(Put(L"IDTMControlFormatter_EditFormat", CComVariant(L"4.2f")));
    EXPECT_EQ(Text(Get(L"IDTMControlFormatter_ScaleFormat")), L"4.2f");
    CComPtr<IDTMControlFormatter> formatter;
    ASSERT_OK(unknown->QueryInterface(IID_IDTMControlFormatter, reinterpret_cast<void**>(&formatter)));
    // Reads the format once more through the formatter interface, as a client that does not go
    // through dispatch names would.
    CComBSTR format;
    ASSERT_OK(formatter->get_EditFormat(&format));
    EXPECT_EQ(format.str(), L"4.2f");
}

// A width or precision that is no number gave a pattern the engine rejects; now the put fails and
// the old pattern stays.
TEST_F(TextBoxFixture, EditFormatWithoutNumbersBrokeThePattern)
{
    MakeBox();
    Bind(nullptr);
    ASSERT_OK(Put(L"IDTMControlFormatter_EditFormat", CComVariant(L"3d")));
    // The pattern of the valid "3d", which has to survive each of the bad formats below.
    const std::wstring pattern = box->EntryPatternForTesting();
    // "42f" lacks the full stop an "f" format needs; in the others the width or the precision is
    // not a number.
    for (const wchar_t* format : {L"42f", L"a.bf", L"(s", L"[x"}) {
        EXPECT_NE(Put(L"IDTMControlFormatter_EditFormat", CComVariant(format)), S_OK) << Narrow(format);
        EXPECT_EQ(box->EntryPatternForTesting(), pattern);
        // The format text itself is taken although the put fails; it is the pattern that stays.
        EXPECT_EQ(Text(Get(L"IDTMControlFormatter_EditFormat")), format);
    }
}

// A failure in the key release handler (here the container's) had no handling; it is logged and
// typing goes on.
TEST_F(TextBoxFixture, FailingContainerStoppedTyping)
{
    // Counts for itself, since it replaces the base class's method, and then fails, so that the
    // test can tell a call that failed from one that was never made.
    struct Failing : CountingContainer {
        STDMETHOD(UserValueChanged)(IDtmControl*) override
        {
            ++changes;
            return E_FAIL;
        }
    };
    MakeBox();
    auto failing = MakeComObject<Failing>();
    // Connected by hand, because Bind would put the fixture's own container, which succeeds, in
    // place of this one.
    ASSERT_OK(dtmControl->Init(dtm));
    ASSERT_OK(dtmControl->put_DtmContainer(failing));
    ClickIn();
    Script(L"ab");
    EXPECT_EQ(Shown(), L"ab");
    EXPECT_EQ(failing->changes, 2);
    // One line for each of the two released keys: the first failure stops neither the second key
    // nor its notification.
    EXPECT_EQ(ErrorLines(), 2u);
    EXPECT_EQ(LastErrorLine().rfind(L"Error on Text1_KeyUp ", 0), 0u) << Narrow(LastErrorLine());
}

TEST_F(TextBoxFixture, GeometryKeepsTheSmallestSize)
{
    MakeBox();
    // Both sizes are below the smallest: the width is raised to about 500 and the height to about
    // 150, which the inner box fills.
    box->Size(300, 80);
    PumpPendingMessages();
    EXPECT_NEAR(box->Width(), 500, 15);
    EXPECT_NEAR(box->Height(), 150, 15);
    EXPECT_NEAR(Inner()->Height(), 150, 15);
    box->Size(3000, 400);
    PumpPendingMessages();
    // At a width of 3000 the inner box begins at 385 and takes all the rest, 2615, each within 15
    // either way.
    EXPECT_NEAR(Inner()->Left(), 385, 15);
    EXPECT_NEAR(Inner()->Width(), 3000 - 385, 15);
}

TEST_F(TextBoxFixture, AccessEnablesTheInnerBox)
{
    MakeBox();
    // Read-only comes first, so the two entries after it also show that a disabled inner box is
    // enabled again.
    for (const auto& [access, enabled] :
         {std::pair{kAccessReadOnly, false}, {kAccessWriteOnly, true}, {kAccessReadWrite, true}}) {
        ASSERT_OK(dataControl->put_Access(access));
        EXPECT_EQ(Inner()->Enabled(), enabled) << access;
    }
}

// Two pictures of one box, before and after it is made hot from the host's side, without a key.
TEST_F(TextBoxFixture, PicturesNormalAndHot)
{
    MakeBox();
    Bind(L"<dataItem name='tag' type='string' help='The tag'/>");
    CComVariant value(L"TT-101");
    ASSERT_OK(dataControl->SetDeviceValue(&value));
    PumpPendingMessages();
    auto image = RenderWindow(parent, true);
    ASSERT_TRUE(image);
    EXPECT_TRUE(MatchesGolden(*image, "text-box-normal", 8, 4));
    // Setting hot by hand gives the same changed status as typing does.
    ASSERT_OK(dataControl->put_Hot(VARIANT_TRUE));
    EXPECT_EQ(Mode(), kStatusModeValueChanged);
    PumpPendingMessages();
    image = RenderWindow(parent, true);
    ASSERT_TRUE(image);
    EXPECT_TRUE(MatchesGolden(*image, "text-box-hot", 8, 4));
}

// ---- The multi-line box.

TEST_F(TextBoxFixture, MultiLineShowsLinesAndTakesEveryKeyUnderVisible)
{
    MakeBox(L"DTMControlsWrenR1.DTMDataMultiLnTextBox", 60);
    ASSERT_NE(multiBox, nullptr);
    Bind(L"<dataItem name='message' type='string'/>");
    EXPECT_EQ(Get(L"MultiLine").boolVal, VARIANT_TRUE);
    EXPECT_EQ(Get(L"ScrollBars").iVal, 0);
    // Under type 5 the multi-line box takes each key; the single-line filter would refuse the
    // blanks and the Enter key typed here.
    ASSERT_OK(Put(L"TextType", CComVariant(5)));
    ClickIn();
    Script(L"Line one\rLine two\rLine three");
    // The Enter key is typed as a single carriage return, but the text holds a carriage return and
    // a line feed for each break.
    EXPECT_EQ(Shown(), L"Line one\r\nLine two\r\nLine three");
    CComVariant value;
    ASSERT_OK(dataControl->get_Value(&value));
    EXPECT_EQ(Text(value), L"Line one\r\nLine two\r\nLine three");
    PumpPendingMessages();
    auto image = RenderWindow(parent, true);
    ASSERT_TRUE(image);
    EXPECT_TRUE(MatchesGolden(*image, "multi-line-box-three-lines", 8, 4));
}

TEST_F(TextBoxFixture, MultiLineDeviceValuesAndCommittedText)
{
    MakeBox(L"DTMControlsWrenR1.DTMDataMultiLnTextBox", 60);
    Bind(nullptr);
    ASSERT_OK(Put(L"text", CComVariant(L"ab ")));
    ClickIn();  // commits "ab " with its blank
    CComVariant value(L"xyz");
    ASSERT_OK(dataControl->SetDeviceValue(&value));
    EXPECT_EQ(Shown(), L"xyz") << "shown while not hot";
    EXPECT_EQ(multiBox->CommittedTextForTesting(), L"ab ") << "and the committed text stays";
    Inner()->SetText(L"ab");
    // The text was set directly, which runs no check. The End key alters nothing, but its release
    // compares "ab" with the committed "ab " and finds the blank missing.
    UserInput::Key(VK_END);
    EXPECT_TRUE(Hot()) << "a blank at the end still differs";
    value = L"abc";
    ASSERT_OK(dataControl->SetDeviceValue(&value));
    EXPECT_EQ(Shown(), L"ab") << "not shown while hot";
    // Completes "ab" to "abc", the value that arrived while the box was hot and was not shown.
    Script(L"c");
    EXPECT_FALSE(Hot()) << "typing the device value's text clears hot";
    // A double that is no number is shown as its text.
    ASSERT_OK(Put(L"TextType", CComVariant(0)));
    ASSERT_OK(dataControl->put_Value(CComVariant(std::numeric_limits<double>::infinity())));
    // The single-line box shows "NaN" for the same value under the same type; the two boxes differ
    // here.
    EXPECT_NE(Shown(), L"NaN");
}

TEST_F(TextBoxFixture, MultiLineEntryUsesTheFullStopWhateverTheLocale)
{
    MakeBox(L"DTMControlsWrenR1.DTMDataMultiLnTextBox", 60);
    Bind(nullptr);
    ASSERT_TRUE(SetLocaleInfo(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, L","));
    ASSERT_OK(Put(L"TextType", CComVariant(0)));
    ASSERT_OK(Put(L"IDTMControlFormatter_EditFormat", CComVariant(L"3d")));
    ClickIn();
    Script(L"-");
    // Completed, the minus becomes "-.", while the pattern of "3d" wants at least one digit before
    // the full stop, so the key is undone.
    EXPECT_EQ(Shown(), L"") << "a lone minus with \".\" holds no digit";
    // The comma is the user's separator, but this box asks for "."; "12" is tested as "12." and
    // passes, and the comma does not stay.
    Script(L"12,");
    EXPECT_EQ(Shown(), L"12");
}

// Completed with ".", an empty text failed the whole-number pattern, so deleting the last digit
// was undone and the box could not be emptied.
TEST_F(TextBoxFixture, MultiLineWholeNumberBoxCouldNotBeEmptied)
{
    MakeBox(L"DTMControlsWrenR1.DTMDataMultiLnTextBox", 60);
    Bind(nullptr);
    ASSERT_OK(Put(L"TextType", CComVariant(0)));
    for (const wchar_t* format : {L"3d", L"3u"}) {
        ASSERT_OK(Put(L"IDTMControlFormatter_EditFormat", CComVariant(format)));
        ClickIn();
        Script(L"12");
        // Leaves "1", which still passes as "1."; the next backspace makes the empty text, which
        // is accepted without asking the pattern. That also leaves the box empty for the second
        // format.
        UserInput::Key(VK_BACK);
        UserInput::Key(VK_BACK);
        EXPECT_EQ(Shown(), L"");
    }
}

TEST_F(TextBoxFixture, MultiLineFocusChangesLeaveOneTooltip)
{
    MakeBox(L"DTMControlsWrenR1.DTMDataMultiLnTextBox", 60);
    Bind(L"<dataItem name='message' help='Message'/>");
    // A window outside the control, there to be clicked so that the box loses the focus in each
    // round.
    HWND other =
        CreateWindowExW(0, L"Edit", L"", WS_POPUP | WS_VISIBLE, 300, 40, 50, 20, nullptr, nullptr, nullptr, nullptr);
    std::vector<HWND> made;
    for (int i = 0; i < 3; ++i) {
        ClickIn();
        UserInput::Click(other, POINT{5, 5});
        made.push_back(multiBox->TooltipWindowForTesting());
    }
    ASSERT_NE(made.back(), nullptr);
    for (std::size_t i = 0; i + 1 < made.size(); ++i) {
        // An earlier handle may equal the last one, in which case that window is rightly still
        // there; a different one must be gone.
        if (made[i] != made.back()) {
            EXPECT_FALSE(IsWindow(made[i])) << "an earlier tooltip window is left";
        }
    }
    DestroyWindow(other);
}

// ---- The look of the inner box.

DWORD StyleOf(HWND window) { return static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)); }
DWORD ExStyleOf(HWND window) { return static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE)); }

// Makes a picture from a filled square of 12 x 12 pixels, by way of PNG bytes in a memory stream,
// so the tests need no image file.
CComPtr<IPictureDisp> Picture(COLORREF colour)
{
    CComPtr<IStream> stream;
    // The size 0 in the load below means the whole stream, so the length of the PNG need not be
    // passed.
    EXPECT_OK(CreateStreamOnBytes(gdi::Surface::Create(12, 12, colour)->EncodePng(), &stream));
    CComPtr<IPictureDisp> picture;
    EXPECT_OK(OleLoadPicture(stream, 0, FALSE, IID_IPictureDisp, reinterpret_cast<void**>(&picture)));
    return picture;
}

// PasswordChar, BorderStyle, Appearance, RightToLeft, MousePointer and MouseIcon are the inner
// box's: each put shows on it and reads back, in both boxes; a value it cannot take is refused and
// changes nothing.
class TextBoxLook : public TextBoxFixture {
protected:
    void CheckLookProperties(const wchar_t* progId);
};

TEST_F(TextBoxLook, PropertiesReachTheInnerBoxAndBadValuesAreRefused)
{
    CheckLookProperties(L"DTMControlsWrenR1.DTMDataTextBox");
}

TEST_F(TextBoxLook, PropertiesReachTheInnerMultiLineBoxAndBadValuesAreRefused)
{
    CheckLookProperties(L"DTMControlsWrenR1.DTMDataMultiLnTextBox");
}

void TextBoxLook::CheckLookProperties(const wchar_t* progId)
{
    const CComPtr<IPictureDisp> picture = Picture(RGB(0, 0, 255));
    const CComVariant pictureValue(static_cast<IDispatch*>(picture.p));
    {
        MakeBox(progId, 40);
        Bind(L"<dataItem name='tag' type='string'/>");
        // Fetched once for all rows, so the checks also need each put to change this window and
        // not to replace it with a new one.
        HWND edit = Inner()->hWnd();
        // These helpers ask the window itself, so a property that merely reads back what was put
        // would not satisfy them.
        const auto border = [&] { return (StyleOf(edit) & WS_BORDER) != 0; };
        const auto edge = [&] { return (ExStyleOf(edit) & WS_EX_CLIENTEDGE) != 0; };
        const auto mask = [&] { return static_cast<wchar_t>(SendMessageW(edit, EM_GETPASSWORDCHAR, 0, 0)); };
        EXPECT_TRUE(edge() && !border()) << "a fixed single 3-D border at first";

        struct Row {
            const char* what;
            const wchar_t* name;
            CComVariant put;
            std::function<bool()> shown;
        };
        // The order matters, as each row builds on the ones before it: "border again" brings back
        // the flat line because Appearance is still 0, and "3-D" then turns that line into the
        // sunken edge.
        const Row rows[] = {
            {"mask", L"PasswordChar", CComVariant(L"*"), [&] { return mask() == L'*'; }},
            {"no mask", L"PasswordChar", CComVariant(L""), [&] { return mask() == 0; }},
            {"flat", L"Appearance", CComVariant(0), [&] { return border() && !edge(); }},
            {"no border", L"BorderStyle", CComVariant(0), [&] { return !border() && !edge(); }},
            {"border again", L"BorderStyle", CComVariant(1), [&] { return border() && !edge(); }},
            {"3-D", L"Appearance", CComVariant(1), [&] { return !border() && edge(); }},
            {"right to left", L"RightToLeft", CComVariant(true), [&] { return (StyleOf(edit) & ES_RIGHT) != 0; }},
            {"left to right", L"RightToLeft", CComVariant(false), [&] { return (StyleOf(edit) & ES_RIGHT) == 0; }},
            {"hourglass", L"MousePointer", CComVariant(SHORT{11}), [&] { return Inner()->MousePointer() == 11; }},
            {"own pointer", L"MousePointer", CComVariant(SHORT{99}), [&] { return Inner()->MousePointer() == 99; }},
            {"icon", L"MouseIcon", pictureValue,
             [&] {
                 CComPtr<IPictureDisp> held;
                 return SUCCEEDED(Inner()->get_MouseIcon(&held)) && held == picture;
             }},
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.what);
            ASSERT_OK(Put(row.name, row.put));
            EXPECT_TRUE(row.shown());
            CComVariant read = Get(row.name);
            // The property may answer with another number type than the one put; converting first
            // makes the comparison one of values.
            EXPECT_OK(read.ChangeType(row.put.vt));
            EXPECT_EQ(read, row.put);
        }
        // The pointer over the box is the one set (99 with the icon: a pointer of its own).
        ASSERT_OK(Put(L"MousePointer", CComVariant(SHORT{11})));
        // Asks the box for its cursor as Windows would when the mouse moves over it, without
        // needing the real mouse there.
        SendMessageW(edit, WM_SETCURSOR, reinterpret_cast<WPARAM>(edit), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_WAIT));

        // Gives the mask a value that differs from what "**" would leave, so that a put which is
        // refused but half done would show.
        ASSERT_OK(Put(L"PasswordChar", CComVariant(L"#")));
        // An XML node is an object with a dispatch interface but no picture, so MouseIcon must
        // refuse it for its type.
        CComPtr<IDispatch> notAPicture = Node(L"<dataItem name='x'/>");
        const struct {
            const wchar_t* name;
            CComVariant put;
            HRESULT refusal;
        } refused[] = {
            {L"PasswordChar", CComVariant(L"**"), HResultFromErrorNumber(kErrInvalidPropertyValue)},
            {L"BorderStyle", CComVariant(2), HResultFromErrorNumber(kErrInvalidPropertyValue)},
            {L"Appearance", CComVariant(-1), HResultFromErrorNumber(kErrInvalidPropertyValue)},
            {L"MousePointer", CComVariant(SHORT{16}), HResultFromErrorNumber(kErrInvalidPropertyValue)},
            {L"MousePointer", CComVariant(SHORT{-1}), HResultFromErrorNumber(kErrInvalidPropertyValue)},
            {L"MouseIcon", CComVariant(notAPicture.p), HResultFromErrorNumber(kErrTypeMismatch)},
        };
        for (const auto& bad : refused) {
            SCOPED_TRACE(utf8::FromWide(bad.name));
            // Read just before each refused put, so the comparison holds whatever the value is at
            // that moment.
            const CComVariant before = Get(bad.name);
            EXPECT_HR(bad.refusal, Put(bad.name, bad.put));
            EXPECT_EQ(Get(bad.name), before);
        }
        // Then the window is asked as well: mask, border, pointer and icon must still be what the
        // accepted puts made them.
        EXPECT_EQ(mask(), L'#');
        EXPECT_TRUE(!border() && edge());
        EXPECT_EQ(Inner()->MousePointer(), 11);
        CComPtr<IPictureDisp> held;
        EXPECT_OK(Inner()->get_MouseIcon(&held));
        EXPECT_EQ(held, picture);
    }
}

// The box's own PasswordChar outlives a new item definition, and never unmasks a secret item.
TEST_F(TextBoxFixture, PasswordCharOutlivesANewItemAndNeverUnmasksASecret)
{
    MakeBox();
    Bind(L"<dataItem name='tag' type='string'/>");
    HWND edit = Inner()->hWnd();
    ASSERT_OK(Put(L"PasswordChar", CComVariant(L"#")));
    // The new item asks for no mask, and the box keeps the "#" it was given.
    ASSERT_OK(dataControl->putref_DataItemDef(Node(L"<dataItem name='descriptor' type='PackedAscii'/>")));
    EXPECT_EQ(SendMessageW(edit, EM_GETPASSWORDCHAR, 0, 0), L'#');
    ASSERT_OK(dataControl->putref_DataItemDef(Node(L"<dataItem name='join_key_1' type='UInt32' secret='true'/>")));
    // Emptying the box's own character takes the "#" away but leaves the "*" that the secret item
    // brings.
    ASSERT_OK(Put(L"PasswordChar", CComVariant(L"")));
    EXPECT_EQ(SendMessageW(edit, EM_GETPASSWORDCHAR, 0, 0), L'*');
}

// What a user sees of the look properties: the text masked, a flat line border, the text at the
// right; then no border.
TEST_F(TextBoxFixture, PictureWithTheLookProperties)
{
    MakeBox();
    Bind(L"<dataItem name='tag' type='string' help='The tag'/>");
    CComVariant value(L"TT-101");
    // The text is set before the look, so the picture shows the properties acting on a value
    // already displayed.
    ASSERT_OK(dataControl->SetDeviceValue(&value));
    ASSERT_OK(Put(L"PasswordChar", CComVariant(L"*")));
    ASSERT_OK(Put(L"Appearance", CComVariant(0)));
    ASSERT_OK(Put(L"RightToLeft", CComVariant(true)));
    PumpPendingMessages();
    auto image = RenderWindow(parent, true);
    ASSERT_TRUE(image);
    EXPECT_TRUE(MatchesGolden(*image, "text-box-look", 8, 4));
    // Without a border the text sits on the window's white.
    ASSERT_OK(Put(L"BorderStyle", CComVariant(0)));
    PumpPendingMessages();
    image = RenderWindow(parent, true);
    ASSERT_TRUE(image);
    EXPECT_TRUE(MatchesGolden(*image, "text-box-look-no-border", 8, 4));
}

// A secret item (a join key) is shown masked, and its text never reaches the clipboard; an item
// without the flag shows its text.
TEST_F(TextBoxFixture, SecretItemIsMaskedAndNotCopied)
{
    MakeBox();
    Bind(nullptr);
    ASSERT_OK(dataControl->putref_DataItemDef(Node(L"<dataItem name='join_key_1' type='UInt32' secret='true'/>")));
    EXPECT_EQ(SendMessageW(Inner()->hWnd(), EM_GETPASSWORDCHAR, 0, 0), L'*');
    ClickIn();
    Script(L"1234");
    EXPECT_EQ(Shown(), L"1234");  // the value itself is kept for the write
    // A known text goes on the clipboard first; whatever the two keys copied would replace it.
    clipboard::Clear();
    clipboard::SetText(L"before");
    // All four digits are selected, so both keys would have something to take.
    Inner()->SetSelStart(0);
    Inner()->SetSelLength(4);
    Ctrl(L'C');
    Ctrl(L'X');
    EXPECT_EQ(clipboard::GetText(), L"before");
    // The cut key is ignored as a whole here: it neither copies the digits nor removes them.
    EXPECT_EQ(Shown(), L"1234");

    // The mask belongs to the item and not to the box: with an item that is not secret the edit
    // window reports 0, no mask character.
    ASSERT_OK(dataControl->putref_DataItemDef(Node(L"<dataItem name='tag' type='PackedAscii'/>")));
    EXPECT_EQ(SendMessageW(Inner()->hWnd(), EM_GETPASSWORDCHAR, 0, 0), 0);
}

}  // namespace
}  // namespace wren::test
