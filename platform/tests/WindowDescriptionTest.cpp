// Windows described as a screen reader tells them: each standard control by its state, hidden
// windows and their children left out, containers told through their children, a combo box's
// list and field as parts of it.

#include "platform/tests/UiTestSupport.h"

#include "platform/controls/CommCtrl.h"
#include "platform/windows/WindowDescription.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using wren::DescribeWindowTree;

class WindowDescription : public wren::test::UiFixture {
protected:
    // The name passed to the base is also a window class: a later test makes its plain panels from
    // it. The root itself has no line in the expected texts.
    WindowDescription() : UiFixture(L"WrenWindowDescriptionTest")
    {
        root = Make(nullptr, WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 400, 400});
    }

    // Makes a visible child at a fixed place and size, so siblings overlap, which doesn't affect
    // their description. Without a parent it goes into root. For a child window the menu parameter
    // of CreateWindowExW carries the control id, hence the cast of id to HMENU.
    HWND Control(const wchar_t* windowClass, DWORD style, const wchar_t* text, int id, HWND parent = nullptr)
    {
        HWND hwnd = CreateWindowExW(0, windowClass, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 120, 24,
                                    parent != nullptr ? parent : root,
                                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
        EXPECT_NE(hwnd, nullptr);
        return hwnd;
    }

    // The described windows as "id role: text" lines.
    std::string Lines(HWND of)
    {
        std::string lines;
        // Lines come in the order of the returned list, so comparing the whole string also checks
        // the order. Each line ends with a newline, and a tree with nothing to tell gives an empty
        // string.
        for (const wren::DescribedWindow& w : DescribeWindowTree(of)) {
            lines += std::to_string(w.id) + " " + Narrow(w.description.role) + ": " + Narrow(w.description.text) + "\n";
        }
        return lines;
    }
    // Converts each wide character to one char, which is right for ASCII only. The texts in these
    // tests keep to that.
    static std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

    HWND root = nullptr;
};

TEST_F(WindowDescription, EachStandardControlTellsItsTextKindAndState)
{
    // One control to create and the line it must give. An empty setUp means the control is
    // described just as it was created.
    struct Row {
        const char* what;
        const wchar_t* windowClass;
        DWORD style;
        const wchar_t* text;
        std::function<void(HWND)> setUp;
        const char* line;  // without the id
    };
    // The inner lambda copies the message and its parameters, because it runs later, from the
    // table loop, when this call's own variables are gone.
    auto send = [](UINT message, WPARAM wParam, LPARAM lParam = 0) {
        return [=](HWND hwnd) { SendMessageW(hwnd, message, wParam, lParam); };
    };
    // Adds the texts in order and then selects the zero-based index chosen. An index of -1 becomes
    // the all-ones WPARAM, which clears the selection; the combo box row without a choice relies
    // on that. Copying the vector copies pointers, which stay valid because they point to string
    // literals.
    auto addTexts = [](UINT message, std::vector<const wchar_t*> texts, int chosen, UINT choose) {
        return [=](HWND hwnd) {
            for (const wchar_t* text : texts) SendMessageW(hwnd, message, 0, reinterpret_cast<LPARAM>(text));
            SendMessageW(hwnd, choose, static_cast<WPARAM>(chosen), 0);
        };
    };
    // A password is told by its length alone, so "secret" gives "6 characters hidden". An
    // ampersand is dropped from "Device &Tag" but kept in "R&D", where SS_NOPREFIX makes it
    // ordinary text. Leading spaces of a list entry are left out, and the count covers the whole
    // list, not the selection.
    const Row rows[] = {
        // Buttons by kind: a caption without its mnemonic mark, the state a check or a press needs.
        {"push button", L"Button", BS_PUSHBUTTON, L"&Next", nullptr, "Button: Next, button, enabled"},
        {"disabled push button", L"Button", BS_PUSHBUTTON | WS_DISABLED, L"Finish", nullptr,
         "Button: Finish, button, disabled"},
        {"checked check box", L"Button", BS_AUTOCHECKBOX, L"Burst", send(BM_SETCHECK, BST_CHECKED),
         "Button: Burst, check box, checked"},
        {"check box", L"Button", BS_AUTOCHECKBOX, L"Trend", nullptr, "Button: Trend, check box, not checked"},
        {"indeterminate check box", L"Button", BS_AUTO3STATE | WS_DISABLED, L"Alerts",
         send(BM_SETCHECK, BST_INDETERMINATE), "Button: Alerts, check box, indeterminate, disabled"},
        {"radio button", L"Button", BS_AUTORADIOBUTTON, L"2-wire", send(BM_SETCHECK, BST_CHECKED),
         "Button: 2-wire, radio button, checked"},
        {"group box", L"Button", BS_GROUPBOX, L"Wireless", nullptr, "Button: Wireless, group"},
        // Texts and fields.
        {"label", L"Static", SS_LEFT, L"Device &Tag", nullptr, "Static: Device Tag"},
        {"label without a mnemonic", L"Static", SS_LEFT | SS_NOPREFIX, L"R&D", nullptr, "Static: R&D"},
        {"edit", L"Edit", ES_AUTOHSCROLL, L"TT-101", nullptr, "Edit: TT-101, edit"},
        {"read-only edit", L"Edit", ES_READONLY, L"25.3", nullptr, "Edit: 25.3, edit, read-only"},
        {"password", L"Edit", ES_PASSWORD, L"secret", nullptr, "Edit: 6 characters hidden, edit"},
        {"empty edit", L"Edit", 0, L"", nullptr, "Edit: edit"},
        // Choices.
        {"combo box", L"ComboBox", CBS_DROPDOWNLIST, L"",
         addTexts(CB_ADDSTRING, {L"Pt100", L"Pt1000"}, 1, CB_SETCURSEL), "ComboBox: Pt1000, combo box"},
        {"combo box without a choice", L"ComboBox", CBS_DROPDOWNLIST | WS_DISABLED, L"",
         addTexts(CB_ADDSTRING, {L"Pt100"}, -1, CB_SETCURSEL), "ComboBox: combo box, disabled"},
        {"list box", L"ListBox", 0, L"", addTexts(LB_ADDSTRING, {L"one", L"two", L"three"}, 1, LB_SETCURSEL),
         "ListBox: two, list, 3 entries"},
        {"list box of indented rows (a tree's)", L"ListBox", 0, L"",
         addTexts(LB_ADDSTRING, {L"Device", L"    Manual Setup"}, 1, LB_SETCURSEL),
         "ListBox: Manual Setup, list, 2 entries"},
    };
    for (const Row& row : rows) {
        // Adds the row's name to a failure message, as the rows share the same check.
        SCOPED_TRACE(row.what);
        HWND control = Control(row.windowClass, row.style, row.text, 7);
        if (row.setUp) row.setUp(control);
        EXPECT_EQ(Lines(root), std::string("7 ") + row.line + "\n");
        // The next row expects its control to be the only one under root.
        DestroyWindow(control);
    }
}

TEST_F(WindowDescription, TabsAndListViewsTellTheirItems)
{
    HWND tabs = Control(WC_TABCONTROLW, 0, L"", 12320);
    for (const wchar_t* name : {L"Overview", L"&Wireless"}) {
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<LPWSTR>(name);
        // Index 9 is past the end, so each tab is appended and the two keep the order of the list
        // above.
        SendMessageW(tabs, TCM_INSERTITEMW, 9, reinterpret_cast<LPARAM>(&item));
    }
    SendMessageW(tabs, TCM_SETCURSEL, 1, 0);
    // The selected index 1 counts from zero and is told as "2 of 2". The ampersand of "&Wireless"
    // is gone both in the selected name and in the list of tabs.
    EXPECT_EQ(Lines(root), "12320 SysTabControl32: Wireless, tab, 2 of 2, tabs: Overview | Wireless\n");
    // Removed so that the list view below is described alone.
    DestroyWindow(tabs);

    HWND list = Control(WC_LISTVIEWW, LVS_REPORT, L"", 40);
    LVCOLUMNW column{};
    // The mask says which fields are valid. The same structure then serves for the second column
    // with only its text changed.
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.cx = 60;
    column.pszText = const_cast<LPWSTR>(L"Alert");
    SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    column.pszText = const_cast<LPWSTR>(L"Time");
    SendMessageW(list, LVM_INSERTCOLUMNW, 1, reinterpret_cast<LPARAM>(&column));
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.pszText = const_cast<LPWSTR>(L"Battery low");
    // The zeroed structure stands for row 0, column 0, so this creates the row with its first
    // cell. Further cells can be set only once the row exists.
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    item.iSubItem = 1;
    item.pszText = const_cast<LPWSTR>(L"12:00");
    // Here wParam is the row and the structure gives the column, so "12:00" goes into the second
    // cell of row 0.
    SendMessageW(list, LVM_SETITEMTEXTW, 0, reinterpret_cast<LPARAM>(&item));
    // The header is a part of the list.
    EXPECT_EQ(Lines(root), "40 SysListView32: list, 1 row, Battery low | 12:00\n");
}

TEST_F(WindowDescription, HiddenWindowsAndContainersAreNotTold)
{
    // A panel without text holds the controls: it is told through them, in their order.
    HWND panel = Control(L"WrenWindowDescriptionTest", 0, L"", 100);
    Control(L"Static", SS_LEFT, L"Tag", 1, panel);
    Control(L"Edit", 0, L"TT-101", 2, panel);
    HWND hiddenLabel = Control(L"Static", SS_LEFT, L"Secret", 3, panel);
    // Control always creates visible windows, so hiding is a separate step.
    ShowWindow(hiddenLabel, SW_HIDE);
    // A hidden panel hides what it holds, visible or not.
    HWND hiddenPanel = Control(L"WrenWindowDescriptionTest", 0, L"", 200);
    // This button keeps its own WS_VISIBLE bit. It must be left out because of its parent's state,
    // not its own.
    Control(L"Button", BS_PUSHBUTTON, L"Apply", 4, hiddenPanel);
    ShowWindow(hiddenPanel, SW_HIDE);
    // Decorations and empty labels show nothing to read.
    Control(L"Static", SS_ETCHEDHORZ, L"", 5);
    Control(L"Static", SS_LEFT, L"", 6);
    // A combo box's field and list are parts of it.
    HWND combo = Control(L"ComboBox", CBS_DROPDOWN, L"", 8);
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"typed"));
    // Selecting the entry also puts its text into the combo box's field. The text must show up
    // once, on the combo box's line, with no extra line for the field or the list.
    SendMessageW(combo, CB_SETCURSEL, 0, 0);

    // The missing ids are part of the check: 3 and 4 are hidden, 5 and 6 have nothing to read, and
    // the panels 100 and 200 have no line of their own.
    EXPECT_EQ(Lines(root),
              "1 Static: Tag\n"
              "2 Edit: TT-101, edit\n"
              "8 ComboBox: typed, combo box\n");
}

}  // namespace
