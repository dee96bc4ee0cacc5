// Owner drawing of the selection controls' lists: the selected-index table, the painting of combo
// items on the subclassed parent window, the procedure kept per window, and the list hook that
// touches only lists created while it is in place.

#include "controls/select/ComboOwnerDraw.h"
#include "platform/gdi/WinGdi.h"
#include "platform/tests/UiTestSupport.h"
#include "platform/windows/StandardControls.h"
#include "platform/windows/WindowMessages.h"
#include "testsupport/HResultChecks.h"
#include "testsupport/MainApartment.h"

#include <string>
#include <vector>

// Drives the owner drawing from outside: a parent window whose procedure records what reaches it
// is subclassed and sent messages, and the records, the pixels on a memory bitmap and the list
// styles show what was handled and what was passed on. An item's colour comes from a table that
// maps a window handle to its remembered index, so the painting test fills that table before it
// sends WM_DRAWITEM. The table and the records outlive a single test: the fixture empties the
// first, Parent the second. A test that installs the subclass removes it again before it ends.
WREN_TEST_MAIN_APARTMENT(COINIT_APARTMENTTHREADED);

namespace wren::controls {
namespace {

class ComboOwnerDraw : public test::UiFixture {
protected:
    // Entries left by another test would change the counts and positions that the table test
    // expects, so the table is emptied on both sides of a test.
    ComboOwnerDraw() : UiFixture(L"WrenComboOwnerDrawTest") { ResetComboTableForTesting(); }
    ~ComboOwnerDraw() override { ResetComboTableForTesting(); }

    // What the previous procedure of a subclassed window saw.
    static LRESULT CALLBACK Recording(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        // WM_USER + 7 is answered with 1234 because DefWindowProcW gives 0 for such a message: the
        // answer alone proves that this procedure was reached.
        if (message == WM_USER + 7 || message == WM_DRAWITEM) seen.push_back({message, wParam, lParam});
        if (message == WM_USER + 7) return 1234;
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    struct Seen {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    // Static because a window procedure is called without a fixture object; it therefore keeps its
    // content from test to test until Parent clears it.
    static inline std::vector<Seen> seen;

    HWND Parent()
    {
        HWND window = Make(nullptr, WS_OVERLAPPEDWINDOW, RECT{0, 0, 200, 200});
        // Put in place before a test calls InstallComboOwnerDraw, so that Recording is the
        // previous procedure that the subclass finds and forwards to.
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Recording));
        seen.clear();
        return window;
    }
};

TEST_F(ComboOwnerDraw, TableRemembersTheLatestIndexPerWindowInRegistrationOrder)
{
    // Made-up handle values are enough here, since the table is keyed by the handle and no window
    // message is sent.
    HWND a = reinterpret_cast<HWND>(0x10), b = reinterpret_cast<HWND>(0x20), c = reinterpret_cast<HWND>(0x30);
    EXPECT_EQ(GetComboSelectedIndex(a), -1);
    EXPECT_EQ(FindComboEntry(a), -1);
    SetComboSelectedIndex(a, 2);
    SetComboSelectedIndex(b, 0);
    // The second index for a replaces the first instead of adding an entry: after a=2, b=0, a=5
    // there are two entries, a still at position 0 and now holding 5. The 0 stored for b is a real
    // index; -1 is the answer for a window without one.
    SetComboSelectedIndex(a, 5);
    EXPECT_EQ(ComboEntryCountForTesting(), 2u);
    EXPECT_EQ(FindComboEntry(a), 0);
    EXPECT_EQ(FindComboEntry(b), 1);
    EXPECT_EQ(GetComboSelectedIndex(a), 5);
    EXPECT_EQ(GetComboSelectedIndex(b), 0);
    EXPECT_EQ(GetComboSelectedIndex(c), -1);
}

TEST_F(ComboOwnerDraw, ForgottenWindowGivesANewWindowOfTheSameHandleNoEntry)
{
    HWND reused = reinterpret_cast<HWND>(0x40);
    SetComboSelectedIndex(reused, 3);
    // Windows may give the handle value of a destroyed window to a new one, which would then
    // inherit index 3 if the entry stayed.
    ForgetComboEntry(reused);
    EXPECT_EQ(GetComboSelectedIndex(reused), -1);
    EXPECT_EQ(ComboEntryCountForTesting(), 0u);
}

TEST_F(ComboOwnerDraw, OtherMessagesAndListBoxItemsReachThePreviousProcedureUnchanged)
{
    HWND parent = Parent();
    ASSERT_TRUE(InstallComboOwnerDraw(parent));
    // A second install on the same window is refused, so the stored previous procedure stays
    // Recording; the check after the removal relies on that.
    EXPECT_FALSE(InstallComboOwnerDraw(parent));
    EXPECT_EQ(SendMessageW(parent, WM_USER + 7, 11, 22), 1234);
    // The item type decides the route: ODT_LISTBOX is not a combo item, so the message goes on
    // with the very same structure address in lParam.
    DRAWITEMSTRUCT listItem{ODT_LISTBOX, 1, 0, ODA_DRAWENTIRE, 0, parent, nullptr, RECT{}, 0};
    SendMessageW(parent, WM_DRAWITEM, 1, reinterpret_cast<LPARAM>(&listItem));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].wParam, 11u);
    EXPECT_EQ(seen[0].lParam, 22);
    EXPECT_EQ(seen[1].message, static_cast<UINT>(WM_DRAWITEM));
    EXPECT_EQ(seen[1].lParam, reinterpret_cast<LPARAM>(&listItem));
    ASSERT_TRUE(RemoveComboOwnerDraw(parent));
    EXPECT_EQ(GetWindowLongPtrW(parent, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&Recording));
}

TEST_F(ComboOwnerDraw, EachSubclassedWindowForwardsToItsOwnPreviousProcedure)
{
    HWND first = Parent();
    HWND second = Make(nullptr, WS_OVERLAPPEDWINDOW, RECT{0, 0, 50, 50});  // the test class's own procedure
    ASSERT_TRUE(InstallComboOwnerDraw(first));
    ASSERT_TRUE(InstallComboOwnerDraw(second));
    // The window subclassed first still reaches its own procedure, not the one the second replaced.
    EXPECT_EQ(SendMessageW(first, WM_USER + 7, 0, 0), 1234);
    EXPECT_EQ(seen.size(), 1u);
    // Anything but 1234, with the record count still 1, shows that the second window did not
    // borrow the first one's previous procedure.
    EXPECT_NE(SendMessageW(second, WM_USER + 7, 0, 0), 1234);
    EXPECT_EQ(seen.size(), 1u);
    RemoveComboOwnerDraw(first);
    RemoveComboOwnerDraw(second);
}

// Combo items on a bitmap: the remembered index white, others yellow, the selection state ignored,
// a focus rectangle for the focused item.
TEST_F(ComboOwnerDraw, RememberedEntryPaintsWhiteOthersYellow)
{
    HWND parent = Parent();
    ASSERT_TRUE(InstallComboOwnerDraw(parent));
    // The combo has no owner-draw style, so the drawing messages are those the test sends by hand.
    // CBS_HASSTRINGS keeps the item texts in the control, where they can be fetched by index.
    HWND combo = CreateWindowExW(0, L"ComboBox", L"", WS_CHILD | CBS_DROPDOWNLIST | CBS_HASSTRINGS, 0, 0, 100, 100,
                                 parent, nullptr, nullptr, nullptr);
    for (const wchar_t* text : {L"first", L"second", L"third"}) {
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    }
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 100, 60);
    HGDIOBJ old = SelectObject(dc, bitmap);
    struct Row {
        UINT item;
        UINT state;
        SHORT remembered;
        COLORREF colour;
    };
    // Rows 1 and 2 paint item 1 while 1 is remembered, white with or without ODS_SELECTED. Row 3
    // paints a selected item 0 while 1 is remembered, so yellow. Row 4 has no entry at all (-1),
    // so yellow too.
    const Row rows[] = {
        {1, 0, 1, RGB(255, 255, 255)},
        {1, ODS_SELECTED, 1, RGB(255, 255, 255)},
        {0, ODS_SELECTED, 1, RGB(255, 255, 0)},
        {2, 0, -1, RGB(255, 255, 0)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.item);
        // Without the reset the last row, which sets no index, would still find the entry of the
        // row before it.
        ResetComboTableForTesting();
        if (row.remembered >= 0) SetComboSelectedIndex(combo, row.remembered);
        DRAWITEMSTRUCT item{ODT_COMBOBOX, 1, row.item, ODA_DRAWENTIRE, row.state, combo, dc, RECT{0, 0, 100, 20}, 0};
        EXPECT_EQ(SendMessageW(parent, WM_DRAWITEM, 1, reinterpret_cast<LPARAM>(&item)), 0);
        // The point lies near the right end of the 100 pixel row, clear of the short item text, so
        // it shows the background.
        EXPECT_EQ(GetPixel(dc, 90, 10), row.colour);
    }
    EXPECT_TRUE(seen.empty());  // painted items do not reach the previous procedure
    // The focused item gets a dotted focus rectangle over its whole rectangle.
    DRAWITEMSTRUCT focused{ODT_COMBOBOX, 1, 0, ODA_DRAWENTIRE, ODS_FOCUS, combo, dc, RECT{0, 20, 100, 40}, 0};
    SendMessageW(parent, WM_DRAWITEM, 1, reinterpret_cast<LPARAM>(&focused));
    // The last table row left no remembered index, so the background of this item is yellow, and
    // the corner pixel differs from it only through the focus rectangle.
    EXPECT_NE(GetPixel(dc, 0, 20), RGB(255, 255, 0));
    // GDI does not delete a bitmap that is still selected into a device context, so the old one
    // goes back first.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    RemoveComboOwnerDraw(parent);
}

TEST_F(ComboOwnerDraw, LongItemTextIsReadWhole)
{
    HWND parent = Parent();
    ASSERT_TRUE(InstallComboOwnerDraw(parent));
    HWND combo = CreateWindowExW(0, L"ComboBox", L"", WS_CHILD | CBS_DROPDOWNLIST | CBS_HASSTRINGS, 0, 0, 100, 100,
                                 parent, nullptr, nullptr, nullptr);
    const std::wstring longText(400, L'W');
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(longText.c_str()));
    HDC dc = CreateCompatibleDC(nullptr);
    // Wide enough for the far end of the text: 400 characters reach x = 2900 at 7.25 pixels each,
    // while 255 characters would need more than 11 pixels each to get there.
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 3000, 20);
    HGDIOBJ old = SelectObject(dc, bitmap);
    DRAWITEMSTRUCT item{ODT_COMBOBOX, 1, 0, ODA_DRAWENTIRE, 0, combo, dc, RECT{0, 0, 3000, 20}, 0};
    SendMessageW(parent, WM_DRAWITEM, 1, reinterpret_cast<LPARAM>(&item));
    // Text is drawn far beyond where 255 characters end.
    bool inkLate = false;
    for (int x = 2900; x < 3000 && !inkLate; ++x) {
        for (int y = 0; y < 20 && !inkLate; ++y) inkLate = GetPixel(dc, x, y) != RGB(255, 255, 0);
    }
    EXPECT_TRUE(inkLate);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    RemoveComboOwnerDraw(parent);
}

TEST_F(ComboOwnerDraw, HookMakesOnlyListsCreatedInItsScopeOwnerDrawn)
{
    HWND parent = Make(nullptr, WS_OVERLAPPEDWINDOW, RECT{0, 0, 200, 200});
    // The drop-down list of a combo box: the "ComboLBox" pop-up it owns.
    auto listOf = [](HWND combo) {
        struct Search {
            HWND combo;
            HWND list;
        } search{combo, nullptr};
        // EnumWindows takes a plain function, so the lambda captures nothing and gets the search
        // through the LPARAM. The list is a pop-up and so found among the top-level windows, not
        // among the combo's children.
        EnumWindows(
            [](HWND window, LPARAM data) -> BOOL {
                auto* s = reinterpret_cast<Search*>(data);
                wchar_t name[32] = {};
                GetClassNameW(window, name, 32);
                if (std::wstring(name) == L"ComboLBox" &&
                    (GetWindow(window, GW_OWNER) == s->combo || GetParent(window) == s->combo)) {
                    s->list = window;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&search));
        EXPECT_NE(search.list, nullptr);
        return search.list;
    };
    HWND inside = nullptr;
    {
        // The hook lasts as long as this object; the closing brace ends it before the second combo
        // is created with the same styles, which leaves the hook as the one difference between the
        // two.
        ComboListHookScope scope;
        EXPECT_TRUE(ComboListHookScope::ActiveForTesting());
        inside = CreateWindowExW(0, L"ComboBox", L"", WS_CHILD | CBS_DROPDOWNLIST | CBS_HASSTRINGS, 0, 0, 100, 100,
                                 parent, nullptr, nullptr, nullptr);
    }
    EXPECT_FALSE(ComboListHookScope::ActiveForTesting());
    HWND outside = CreateWindowExW(0, L"ComboBox", L"", WS_CHILD | CBS_DROPDOWNLIST | CBS_HASSTRINGS, 0, 0, 100, 100,
                                   parent, nullptr, nullptr, nullptr);
    // The style is read from the list window, not from the combo, whose own style carries no
    // owner-draw flag.
    EXPECT_TRUE(GetWindowLongW(listOf(inside), GWL_STYLE) & LBS_OWNERDRAWVARIABLE);
    EXPECT_FALSE(GetWindowLongW(listOf(outside), GWL_STYLE) & LBS_OWNERDRAWVARIABLE);
}

}  // namespace
}  // namespace wren::controls
