// The standard controls driven as a person drives them, in the controls dialog of the test library:
// the parent's notifications in order and the pictures after the steps that change the look.

#include "platform/tests/DialogTestSupport.h"
#include "platform/tests/GoldenImage.h"
#include "platform/windows/WindowImage.h"

namespace {

using wren::UserInput;
using wren::test::DialogFixture;
using wren::test::Notification;
using wren::test::Recorder;
using wren::test::TextOf;

// Opens a fresh dialog for each test and reaches its controls by number. Input goes through
// UserInput or as messages straight to a control; what the dialog hears is gathered in Recorder(),
// and tests set its "only" list to the codes they compare. Each test asserts the dialog handle
// before using it.
class StandardControls : public DialogFixture {
protected:
    StandardControls() { dialog = Open(100); }
    HWND Item(int id) const { return GetDlgItem(dialog, id); }
    void Click(int id) { UserInput::Click(Item(id), Centre(Item(id))); }
    UINT Check(int id) const { return IsDlgButtonChecked(dialog, id); }
    // Draws the dialog together with its pop-ups, so that a dropped list is in the picture. A
    // drawing that fails counts as a mismatch.
    bool Matches(const std::string& golden) const
    {
        const auto image = wren::RenderWindowWithPopups(dialog);
        return image && wren::test::MatchesGolden(*image, golden, 8, 40);
    }

    HWND dialog = nullptr;
};

TEST_F(StandardControls, CheckBoxesAndRadioButtonsByMouseAndKeys)
{
    ASSERT_NE(dialog, nullptr);
    Recorder().only = {BN_CLICKED};
    // One action and the complete state after it. The steps build on each other, so a row also
    // shows that the controls it did not touch kept their state.
    struct Step {
        const char* what;
        int click;  // a control clicked, or 0 for the space bar on the focus
        UINT check1001, check1002, check1003, check1004;
    };
    const Step steps[] = {
        {"check", 1001, BST_CHECKED, BST_UNCHECKED, BST_UNCHECKED, BST_UNCHECKED},
        {"space unchecks the focus", 0, BST_UNCHECKED, BST_UNCHECKED, BST_UNCHECKED, BST_UNCHECKED},
        {"three states: checked", 1002, BST_UNCHECKED, BST_CHECKED, BST_UNCHECKED, BST_UNCHECKED},
        {"three states: indeterminate", 1002, BST_UNCHECKED, BST_INDETERMINATE, BST_UNCHECKED, BST_UNCHECKED},
        {"red", 1003, BST_UNCHECKED, BST_INDETERMINATE, BST_CHECKED, BST_UNCHECKED},
        {"blue unchecks red", 1004, BST_UNCHECKED, BST_INDETERMINATE, BST_UNCHECKED, BST_CHECKED},
        {"check again", 1001, BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED, BST_CHECKED},
    };
    std::vector<Notification> expected;
    int lastClicked = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.click != 0) {
            Click(step.click);
            lastClicked = step.click;
        } else {
            // The space bar acts on the control with the focus, which is the one clicked last; the
            // expected sender therefore stays lastClicked.
            UserInput::Key(VK_SPACE);
        }
        // Each step adds exactly one notification. When blue unchecks red, only the button that
        // was clicked reports it.
        expected.push_back(Notification{lastClicked, BN_CLICKED});
        EXPECT_EQ(Check(1001), step.check1001);
        EXPECT_EQ(Check(1002), step.check1002);
        EXPECT_EQ(Check(1003), step.check1003);
        EXPECT_EQ(Check(1004), step.check1004);
        EXPECT_EQ(GetFocus(), Item(lastClicked));
    }
    EXPECT_EQ(Recorder().Commands(), expected);
    EXPECT_TRUE(Matches("controls-checked"));

    // A press that leaves the button before the release is no click.
    Recorder().Clear();
    RECT r{};
    GetClientRect(Item(1001), &r);
    // The release lies 40 pixels beyond the button's lower right corner.
    UserInput::Drag(Item(1001), Centre(Item(1001)), POINT{r.right + 40, r.bottom + 40});
    EXPECT_EQ(Check(1001), BST_CHECKED);
    EXPECT_TRUE(Recorder().Commands().empty());
    // The group box and the static text are transparent to the mouse: a click goes to the dialog.
    UserInput::Click(Item(1000), POINT{4, 40});
    EXPECT_TRUE(Recorder().Commands().empty());
}

TEST_F(StandardControls, TypingWithUndoAndPaste)
{
    ASSERT_NE(dialog, nullptr);
    HWND edit = Item(1011);
    Recorder().only = {EN_CHANGE, EN_UPDATE, EN_MAXTEXT};
    UserInput::Click(edit, Centre(edit));
    EXPECT_EQ(GetFocus(), edit);
    // The click put the caret somewhere in the text; End moves it behind "Wren" so that the typing
    // is appended.
    UserInput::Key(VK_END);
    UserInput::Type(L" 1");
    EXPECT_EQ(TextOf(edit), L"Wren 1");
    // Each of the two characters sends its own pair, EN_UPDATE before EN_CHANGE.
    EXPECT_EQ(Recorder().Commands(),
              (std::vector<Notification>{{1011, EN_UPDATE}, {1011, EN_CHANGE}, {1011, EN_UPDATE}, {1011, EN_CHANGE}}));
    // The typed run undoes at once; undo of the undo redoes.
    EXPECT_TRUE(SendMessageW(edit, EM_CANUNDO, 0, 0));
    // While Ctrl is held, the letters typed below act as shortcuts and not as text.
    UserInput::KeyDown(VK_CONTROL);
    UserInput::Type(L"z");
    EXPECT_EQ(TextOf(edit), L"Wren");
    UserInput::Type(L"z");
    EXPECT_EQ(TextOf(edit), L"Wren 1");
    // Select all, copy, paste twice at the end.
    UserInput::Type(L"a");
    UserInput::Type(L"c");
    UserInput::KeyUp(VK_CONTROL);
    // End drops the selection left by select all; otherwise the first paste would replace the
    // text. Two pastes behind "Wren 1" give three copies.
    UserInput::Key(VK_END);
    UserInput::KeyDown(VK_CONTROL);
    UserInput::Type(L"vv");
    UserInput::KeyUp(VK_CONTROL);
    EXPECT_EQ(TextOf(edit), L"Wren 1Wren 1Wren 1");
    // Shift with arrows selects; a character replaces the selection.
    UserInput::KeyDown(VK_SHIFT);
    // Twelve steps back from the end at 18 leave 6 to 18 selected, which is the two pasted copies.
    for (int i = 0; i < 12; ++i) UserInput::Key(VK_LEFT);
    UserInput::KeyUp(VK_SHIFT);
    DWORD start = 0;
    DWORD end = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 6u);
    EXPECT_EQ(end, 18u);
    // An input method's character arrives as WM_IME_CHAR.
    SendMessageW(edit, WM_IME_CHAR, 0x6E29, 0);
    EXPECT_EQ(TextOf(edit), L"Wren 1\u6E29");
    UserInput::KeyDown(VK_SHIFT);
    // With Shift held, Home selects from the caret back to the start, so Delete below empties the
    // edit and a single undo restores all seven characters.
    UserInput::Key(VK_HOME);
    UserInput::KeyUp(VK_SHIFT);
    EXPECT_TRUE(Matches("controls-edit-selected"));
    UserInput::Key(VK_DELETE);
    EXPECT_EQ(TextOf(edit), L"");
    SendMessageW(edit, WM_UNDO, 0, 0);
    EXPECT_EQ(TextOf(edit), L"Wren 1\u6E29");
}

TEST_F(StandardControls, MultiLineEditBreaksLinesAndScrolls)
{
    ASSERT_NE(dialog, nullptr);
    HWND edit = Item(1012);
    UserInput::Click(edit, Centre(edit));
    // A typed carriage return is stored as two characters, CR and LF, and the indexes below count
    // both.
    UserInput::Type(L"one\rtwo\rthree\rfour\rfive");
    EXPECT_EQ(TextOf(edit), L"one\r\ntwo\r\nthree\r\nfour\r\nfive");
    EXPECT_EQ(SendMessageW(edit, EM_GETLINECOUNT, 0, 0), 5);
    EXPECT_EQ(SendMessageW(edit, EM_LINEINDEX, 2, 0), 10);
    EXPECT_EQ(SendMessageW(edit, EM_LINELENGTH, 10, 0), 5);
    EXPECT_EQ(SendMessageW(edit, EM_LINEFROMCHAR, 12, 0), 2);
    EXPECT_GT(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0) << "the caret's line is scrolled into view";
    // EM_GETLINE reads the room in the buffer from its first element, here 7, and adds no
    // terminating null; the four characters are therefore compared by length.
    wchar_t line[8] = {7};
    EXPECT_EQ(SendMessageW(edit, EM_GETLINE, 3, reinterpret_cast<LPARAM>(line)), 4);
    EXPECT_EQ(std::wstring(line, 4), L"four");
    // Backspace at a line's start joins it to the line before.
    UserInput::Key(VK_HOME);
    // The caret is in front of "five", so one backspace removes both characters of the break.
    UserInput::Key(VK_BACK);
    EXPECT_EQ(TextOf(edit), L"one\r\ntwo\r\nthree\r\nfourfive");
    UserInput::Key(VK_UP);
    UserInput::Key(VK_HOME);
    SendMessageW(edit, EM_SETSEL, 0, 0);
    SendMessageW(edit, EM_SCROLLCARET, 0, 0);
    EXPECT_EQ(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
}

// In a dialog a multi-line edit answered DLGC_WANTALLKEYS for every key: Tab typed a tab character
// and Enter never reached the default button.
TEST_F(StandardControls, MultiLineEditInADialogTookTabAndEnter)
{
    ASSERT_NE(dialog, nullptr);
    HWND edit = Item(1012);
    const LONG style = GetWindowLongW(edit, GWL_STYLE);
    Recorder().only = {BN_CLICKED};
    // One key with the text, the focus and the default button's state expected after it. The rows
    // do not depend on each other: style, text, focus and recorder are set anew for each.
    struct Row {
        const char* what;
        bool wantReturn;
        int vk;  // 0: the character 'a' typed
        bool shift, control;
        const wchar_t* text;
        int focus;     // the control with the focus afterwards
        bool pressed;  // the default button (OK) was pressed
    };
    const Row rows[] = {
        {"Tab moves on", true, VK_TAB, false, false, L"", 1020, false},
        {"Shift+Tab moves back", true, VK_TAB, true, false, L"", 1011, false},
        {"Ctrl+Tab types a tab", true, VK_TAB, false, true, L"\t", 1012, false},
        {"Enter with ES_WANTRETURN breaks the line", true, VK_RETURN, false, false, L"\r\n", 1012, false},
        {"Enter without it presses the default button", false, VK_RETURN, false, false, L"", 1012, true},
        {"a character is typed", false, 0, false, false, L"a", 1012, false},
        {"arrows stay in the edit", false, VK_DOWN, false, false, L"", 1012, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The style is changed while the edit exists, so the edit has to look at ES_WANTRETURN
        // when the key arrives and not only when it is created.
        SetWindowLongW(edit, GWL_STYLE, row.wantReturn ? style | ES_WANTRETURN : style & ~ES_WANTRETURN);
        SetWindowTextW(edit, L"");
        SetFocus(edit);
        Recorder().Clear();
        // Press has an argument for Shift only, so Ctrl is held down around it.
        if (row.control) UserInput::KeyDown(VK_CONTROL);
        if (row.vk != 0) {
            Press(dialog, row.vk, row.shift);
        } else {
            Char(dialog, L'a');
        }
        if (row.control) UserInput::KeyUp(VK_CONTROL);
        EXPECT_EQ(TextOf(edit), row.text);
        EXPECT_EQ(GetFocus(), Item(row.focus));
        const std::vector<Notification> pressed = {{IDOK, BN_CLICKED}};
        // Apart from the row that presses OK, the dialog must hear no click at all.
        EXPECT_EQ(Recorder().Commands(), row.pressed ? pressed : std::vector<Notification>());
    }
    SetWindowLongW(edit, GWL_STYLE, style);
}

// Only a single-line edit tells its parent of a WM_SETTEXT; a multi-line edit did as well.
TEST_F(StandardControls, SetTextToAMultiLineEditSentEnChange)
{
    ASSERT_NE(dialog, nullptr);
    Recorder().only = {EN_UPDATE, EN_CHANGE};
    const struct {
        int id;
        std::vector<Notification> heard;
    } rows[] = {
        {1011, {{1011, EN_UPDATE}, {1011, EN_CHANGE}}},
        {1012, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        Recorder().Clear();
        SetWindowTextW(Item(row.id), L"set");
        EXPECT_EQ(TextOf(Item(row.id)), L"set");
        // Both edits took the new text, so an empty list for 1012 means that the change went
        // unreported, not that it failed.
        EXPECT_EQ(Recorder().Commands(), row.heard);
    }
}

// Without ES_AUTOHSCROLL the words of a multi-line edit ran past its right edge in one line.
TEST_F(StandardControls, MultiLineEditWithoutHorizontalScrollDidNotWrap)
{
    ASSERT_NE(dialog, nullptr);
    HWND edit = Item(1012);
    SetWindowTextW(edit,
                   L"The sensor reads the process temperature\r\nevery second; averyveryverylongwordthatcannotfit");
    const int lines = static_cast<int>(SendMessageW(edit, EM_GETLINECOUNT, 0, 0));
    // The text has one real break and so two lines of its own; four or more lines mean that
    // wrapping added at least two.
    EXPECT_GT(lines, 3) << "the long lines wrap";
    RECT format{};
    SendMessageW(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
    HDC dc = GetDC(edit);
    // Text is measured with the font selected into the device context, so the edit's own font must
    // be in place or the widths below mean nothing.
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(edit, WM_GETFONT, 0, 0)));
    const std::wstring text = TextOf(edit);
    std::wstring joined;
    for (int line = 0; line < lines; ++line) {
        const int start = static_cast<int>(SendMessageW(edit, EM_LINEINDEX, static_cast<WPARAM>(line), 0));
        // EM_LINELENGTH takes the index of a character in the line, not the line's number, so the
        // start is looked up first.
        const int length = static_cast<int>(SendMessageW(edit, EM_LINELENGTH, static_cast<WPARAM>(start), 0));
        const std::wstring piece = text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(length));
        SCOPED_TRACE(std::string(piece.begin(), piece.end()));
        const std::wstring ink = piece.substr(0, piece.find_last_not_of(L' ') + 1);  // spaces may hang past the edge
        SIZE extent{};
        GetTextExtentPoint32W(dc, ink.c_str(), static_cast<int>(ink.size()), &extent);
        // The formatting rectangle is the room the edit gives its text, which can be narrower than
        // its client area.
        EXPECT_LE(extent.cx, format.right - format.left) << "the line fits the edit";
        joined += piece;
    }
    // The old font goes back before the context is released, so the edit's font is not left
    // selected in it.
    SelectObject(dc, old);
    ReleaseDC(edit, dc);
    // Line lengths leave out the CR and LF, so the joined text runs "temperature" and "every"
    // together; nothing else may be missing or doubled.
    EXPECT_EQ(joined, L"The sensor reads the process temperatureevery second; averyveryverylongwordthatcannotfit")
        << "the lines hold every character once";
    // Left at the start of a wrapped line steps back one character (two only over a line break).
    SendMessageW(edit, EM_SETSEL, 0, 0);
    SetFocus(edit);
    const int second = static_cast<int>(SendMessageW(edit, EM_LINEINDEX, 1, 0));
    SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(second), second);
    UserInput::Key(VK_LEFT);
    DWORD caret = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&caret), 0);
    EXPECT_EQ(static_cast<int>(caret), second - 1);
    EXPECT_TRUE(Matches("controls-edit-wrapped"));
}

TEST(EditControl, StylesFilterWhatIsTyped)
{
    // Each row fills either typed or replaced and leaves the other null. A limit of 0 keeps the
    // edit's default limit.
    struct Row {
        const char* name;
        DWORD style;
        int limit;
        const wchar_t* typed;     // character by character
        const wchar_t* replaced;  // or at once (EM_REPLACESEL)
        const wchar_t* text;      // null: a part of what was typed, not all
    };
    const Row rows[] = {
        {"number", ES_NUMBER | ES_AUTOHSCROLL, 0, L"a1b2", nullptr, L"12"},
        {"upper case", ES_UPPERCASE | ES_AUTOHSCROLL, 0, L"Wren", nullptr, L"WREN"},
        {"lower case", ES_LOWERCASE | ES_AUTOHSCROLL, 0, L"Wren", nullptr, L"wren"},
        {"limit", ES_AUTOHSCROLL, 3, L"Wren", nullptr, L"Wre"},
        {"limit on a paste", ES_AUTOHSCROLL, 3, nullptr, L"Wren", L"Wre"},
        {"no scrolling: the width is the limit", 0, 0, L"a long text that cannot fit", nullptr, nullptr},
        {"read only", ES_READONLY | ES_AUTOHSCROLL, 0, L"Wren", nullptr, L""},
        {"one line: a break ends the text", ES_AUTOHSCROLL, 0, nullptr, L"ab\r\ncd", L"ab"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A window without a parent, 48 pixels wide, so that the row without ES_AUTOHSCROLL runs
        // out of room.
        HWND edit = CreateWindowExW(0, L"Edit", L"", WS_POPUP | WS_VISIBLE | row.style, 0, 0, 48, 20, nullptr, nullptr,
                                    nullptr, nullptr);
        ASSERT_NE(edit, nullptr);
        if (row.limit > 0) SendMessageW(edit, EM_LIMITTEXT, static_cast<WPARAM>(row.limit), 0);
        std::wstring given;
        if (row.typed != nullptr) {
            given = row.typed;
            // Characters are sent straight to the window, so the edit needs neither the focus nor
            // a message loop.
            for (const wchar_t c : given) SendMessageW(edit, WM_CHAR, c, 0);
        } else {
            given = row.replaced;
            SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(row.replaced));
        }
        if (row.text != nullptr) {
            EXPECT_EQ(TextOf(edit), row.text);
        } else {
            // How many characters fit depends on the font, so this row asks only for a shorter
            // text that is a beginning of what was given.
            EXPECT_LT(TextOf(edit).size(), given.size());
            EXPECT_EQ(given.rfind(TextOf(edit), 0), 0u) << "the start of what was typed";
        }
        DestroyWindow(edit);
    }
}

TEST_F(StandardControls, ComboBoxChoiceByMouseAndKeys)
{
    ASSERT_NE(dialog, nullptr);
    HWND combo = Item(1021);
    Recorder().only = {CBN_DROPDOWN, CBN_CLOSEUP, CBN_SELCHANGE, CBN_SELENDOK, CBN_SELENDCANCEL};
    Click(1021);
    EXPECT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_TRUE(Matches("controls-combo-dropped"));
    // The dropped list is a "ComboLBox" pop-up below the field; a click on its third item chooses it.
    RECT dropped{};
    SendMessageW(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
    // The open list holds the mouse capture, which is how the test finds its window.
    HWND list = GetCapture();
    ASSERT_NE(list, nullptr);
    wchar_t className[32] = L"";
    GetClassNameW(list, className, 32);
    EXPECT_STREQ(className, L"ComboLBox");
    {
        // Drawn from the client area only, as the frame draws its window, the list still shows
        // where it stands; without the popups the dialog's face shows there.
        const auto whole = wren::RenderWindowWithPopups(dialog);
        const auto client = wren::RenderWindowWithPopups(dialog, true);
        const auto bare = wren::RenderWindow(dialog, true);
        ASSERT_TRUE(whole && client && bare);
        // Drawing is completed before single pixels are read from the images.
        for (const auto& image : {whole, client, bare}) image->Flush();
        RECT window{}, listRect{};
        POINT origin{0, 0};
        GetWindowRect(dialog, &window);
        GetWindowRect(list, &listRect);
        ClientToScreen(dialog, &origin);
        // A point three pixels inside the list's lower left corner, in screen coordinates.
        const POINT at{listRect.left + 3, listRect.bottom - 3};
        ASSERT_LT(at.y - origin.y, client->Height());
        // The client image starts at the client area's corner and the whole image at the window's,
        // so the same screen point is reduced by a different origin for each.
        const std::uint32_t shown = client->Row(at.y - origin.y)[at.x - origin.x];
        EXPECT_EQ(shown, whole->Row(at.y - window.top)[at.x - window.left]);
        // The image without pop-ups may end above this point when the list hangs below the dialog;
        // there is then nothing to compare.
        if (at.y - origin.y < bare->Height()) {
            EXPECT_NE(shown, bare->Row(at.y - origin.y)[at.x - origin.x]);
        }
    }
    RECT item{};
    SendMessageW(list, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&item));
    UserInput::Click(list, POINT{(item.left + item.right) / 2, (item.top + item.bottom) / 2});
    EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(TextOf(combo), L"Both");
    // The choice is confirmed and the list closed before the parent hears that the selection
    // changed.
    EXPECT_EQ(Recorder().Commands(),
              (std::vector<Notification>{
                  {1021, CBN_DROPDOWN}, {1021, CBN_SELENDOK}, {1021, CBN_CLOSEUP}, {1021, CBN_SELCHANGE}}));
    // Arrows on the closed field move the choice; a click outside the dropped list cancels.
    Recorder().Clear();
    // The field still has the focus, so Up moves the choice from item 2 to item 1 without opening
    // the list.
    UserInput::Key(VK_UP);
    EXPECT_EQ(TextOf(combo), L"Wireless");
    UserInput::Key(VK_F4);
    UserInput::Click(dialog, POINT{5, 5});
    EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(TextOf(combo), L"Wireless");
    // The only CBN_SELCHANGE comes from the arrow key. Cancelling closes the list and keeps the
    // choice.
    EXPECT_EQ(Recorder().Commands(),
              (std::vector<Notification>{
                  {1021, CBN_SELCHANGE}, {1021, CBN_DROPDOWN}, {1021, CBN_SELENDCANCEL}, {1021, CBN_CLOSEUP}}));
}

TEST_F(StandardControls, ComboBoxChoiceOfAnEqualTextSentNoSelChange)
{
    ASSERT_NE(dialog, nullptr);
    HWND combo = Item(1021);
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    // The first two texts are equal, so a change can be told only by the item's index, not by
    // comparing texts.
    for (const wchar_t* text : {L"Same", L"Same", L"Other"}) {
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    }
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
    Recorder().only = {CBN_SELCHANGE};
    Recorder().Clear();
    struct Pick {
        const char* what;
        int item;
        // A running total, as the recorder is not cleared between picks: choosing item 1 again
        // leaves it at 1, and going back to item 0 makes it 2.
        std::size_t notifications;  // CBN_SELCHANGE so far
    };
    const Pick picks[] = {
        {"the second of two equal texts", 1, 1},
        {"the same item again", 1, 1},
        {"back to the first", 0, 2},
    };
    for (const Pick& pick : picks) {
        SCOPED_TRACE(pick.what);
        Click(1021);
        HWND list = GetCapture();
        ASSERT_NE(list, nullptr);
        RECT item{};
        SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(pick.item), reinterpret_cast<LPARAM>(&item));
        UserInput::Click(list, POINT{(item.left + item.right) / 2, (item.top + item.bottom) / 2});
        EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), pick.item);
        EXPECT_EQ(Recorder().Commands().size(), pick.notifications);
    }
}

TEST_F(StandardControls, ListBoxSelectsAndScrolls)
{
    ASSERT_NE(dialog, nullptr);
    HWND list = Item(1020);
    Recorder().only = {LBN_SELCHANGE, LBN_DBLCLK};
    // Makes the list longer than its window. With these three it has eight items, so End selects
    // index 7.
    for (const wchar_t* more : {L"Delisle", L"Newton", L"Romer"}) {
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(more));
    }
    RECT item{};
    SendMessageW(list, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item));
    UserInput::Click(list, POINT{item.left + 5, item.top + 2});
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 1);
    UserInput::Key(VK_DOWN);
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 2);
    UserInput::Key(VK_END);
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 7);
    EXPECT_GT(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 0) << "the list scrolled to show its last item";
    EXPECT_TRUE(Matches("controls-list-scrolled"));
    SendMessageW(list, LB_GETITEMRECT, 7, reinterpret_cast<LPARAM>(&item));
    UserInput::DoubleClick(list, POINT{item.left + 5, item.top + 2});
    // The click, Down and End each change the selection once. The double click hits the item
    // already selected and adds only LBN_DBLCLK.
    EXPECT_EQ(Recorder().Commands(),
              (std::vector<Notification>{
                  {1020, LBN_SELCHANGE}, {1020, LBN_SELCHANGE}, {1020, LBN_SELCHANGE}, {1020, LBN_DBLCLK}}));
    // The wheel and the scroll bar move the view, not the selection.
    UserInput::Wheel(WHEEL_DELTA);
    EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 0);
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 7);
    // A character finds the next item that starts with it.
    UserInput::Type(L"k");
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 2);
}

TEST(ListBoxControl, SortedMultipleSelectionAndErrors)
{
    HWND list = CreateWindowExW(0, L"ListBox", L"", WS_POPUP | LBS_SORT | LBS_EXTENDEDSEL, 0, 0, 100, 100, nullptr,
                                nullptr, nullptr, nullptr);
    ASSERT_NE(list, nullptr);
    // Sorting gives Apple, banana, fig, pear; the indexes below refer to this order. Compared by
    // character code, "Apple" would still be first, but "FIG" would not match "fig".
    for (const wchar_t* text : {L"pear", L"Apple", L"fig", L"banana"}) {
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    }
    wchar_t buffer[16];
    SendMessageW(list, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(buffer));
    EXPECT_STREQ(buffer, L"banana") << "sorted without regard to case";
    // A start of -1 searches the list from its first item.
    EXPECT_EQ(SendMessageW(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(L"FIG")), 2);
    EXPECT_EQ(SendMessageW(list, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(L"pe")), 3);
    // Selects items 1 to 2, banana and fig, with both ends included.
    EXPECT_EQ(SendMessageW(list, LB_SELITEMRANGEEX, 1, 2), 0);
    EXPECT_EQ(SendMessageW(list, LB_GETSELCOUNT, 0, 0), 2);
    int selected[4] = {};
    EXPECT_EQ(SendMessageW(list, LB_GETSELITEMS, 4, reinterpret_cast<LPARAM>(selected)), 2);
    EXPECT_EQ(selected[0], 1);
    EXPECT_EQ(selected[1], 2);
    // Errors: indexes outside the list, single-selection messages on a multiple-selection list.
    EXPECT_EQ(SendMessageW(list, LB_GETTEXTLEN, 9, 0), LB_ERR);
    EXPECT_EQ(SendMessageW(list, LB_DELETESTRING, 9, 0), LB_ERR);
    EXPECT_EQ(SendMessageW(list, LB_INSERTSTRING, 9, reinterpret_cast<LPARAM>(L"x")), LB_ERR);
    EXPECT_EQ(SendMessageW(list, LB_SETCURSEL, 0, 0), LB_ERR);
    // The result is the number of items left. With Apple gone the two selected items stand at 0
    // and 1, and their selection must have moved along.
    EXPECT_EQ(SendMessageW(list, LB_DELETESTRING, 0, 0), 3);
    EXPECT_EQ(SendMessageW(list, LB_GETSELCOUNT, 0, 0), 2) << "the selection moved with its items";
    DestroyWindow(list);
}

TEST_F(StandardControls, ScrollBarControlTellsItsParent)
{
    ASSERT_NE(dialog, nullptr);
    HWND bar = Item(1040);
    // The range is 0 to 100, a page is 10 and the position is 50.
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 100, 10, 50, 0};
    EXPECT_EQ(SetScrollInfo(bar, SB_CTL, &si, TRUE), 50);
    RECT r{};
    GetClientRect(bar, &r);
    UserInput::Click(bar, POINT{r.right - 3, r.bottom / 2});  // the right arrow
    UserInput::Click(bar, POINT{3, r.bottom / 2});            // the left arrow
    UserInput::Click(bar, POINT{r.right / 4, r.bottom / 2});  // the track left of the thumb
    // A horizontal bar shares its codes with a vertical one, so SB_LINEDOWN means right here. Each
    // click sends its action and then SB_ENDSCROLL.
    EXPECT_EQ(Recorder().scrolls, (std::vector<Notification>{{1040, SB_LINEDOWN},
                                                             {1040, SB_ENDSCROLL},
                                                             {1040, SB_LINEUP},
                                                             {1040, SB_ENDSCROLL},
                                                             {1040, SB_PAGEUP},
                                                             {1040, SB_ENDSCROLL}}));
    // The parent moves the bar; positions stay within what the page allows.
    EXPECT_EQ(SetScrollPos(bar, SB_CTL, 500, TRUE), 50) << "the position before";
    // The highest position is 100 - 10 + 1 = 91, where the last page ends exactly at the end of
    // the range; 500 is cut down to it.
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 91);
    int low = 0;
    int high = 0;
    GetScrollRange(bar, SB_CTL, &low, &high);
    EXPECT_EQ(high, 100);
}

}  // namespace
