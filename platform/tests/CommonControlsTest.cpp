// The common controls driven as a person drives them, in the common-controls dialog of the test
// library: tabs chosen by click and arrows with the parent's veto, the report list view's selection,
// scrolling and columns, and the tooltip with its ANSI and wide messages.

#include "platform/tests/DialogTestSupport.h"
#include "platform/tests/GoldenImage.h"
#include "platform/threading/Clock.h"
#include "platform/windows/WindowImage.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

namespace {

using wren::UserInput;
using wren::test::DialogFixture;
using wren::test::Notification;
using wren::test::Recorder;

// Each test gets its own dialog, opened by the constructor, and fills an empty control through
// AddTabs, AddRows or messages of its own. The tests then alternate simulated input with control
// messages, and compare three things: the state a control answers, the notifications the recorder
// kept for the parent, and a rendered picture of the dialog. The recorder's filter and callback
// are set per test, and the order of steps within a test matters, since later expectations build
// on the selection and scroll position left by earlier ones.
class CommonControls : public DialogFixture {
protected:
    // A constructor cannot end a test with ASSERT, so a failed Open shows up as a null handle,
    // which is why the tests begin by asserting that dialog is not null.
    CommonControls() { dialog = Open(102); }
    HWND Item(int id) const { return GetDlgItem(dialog, id); }
    // Popups are rendered along with the dialog, which is what lets the tooltip, a separate
    // top-level window, appear in its golden image. If no image could be rendered the result is
    // false, so the expectation fails rather than dereferencing an empty image.
    bool Matches(const std::string& golden) const
    {
        const auto image = wren::RenderWindowWithPopups(dialog);
        return image && wren::test::MatchesGolden(*image, golden, 8, 40);
    }
    // The result is in the same coordinates as the rectangle passed in, so a caller must pair it
    // with the window those coordinates belong to.
    static POINT CentreOf(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

    // Leaves three tabs, at indexes 0 to 2. An ASSERT in a helper returns from the helper alone,
    // so the calling test would go on with fewer tabs after a failure here.
    void AddTabs()
    {
        HWND tabs = Item(1100);
        const wchar_t* titles[] = {L"General", L"Process values"};
        for (int i = 0; i < 2; ++i) {
            TCITEMW item{};
            item.mask = TCIF_TEXT | TCIF_PARAM;
            item.pszText = const_cast<LPWSTR>(titles[i]);
            // Gives each wide tab a value that can be told from its index: tab 1 carries 101,
            // which the tab test reads back.
            item.lParam = 100 + i;
            ASSERT_EQ(SendMessageW(tabs, TCM_INSERTITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item)), i);
        }
        // Index 9 lies beyond the two tabs present, so the insertion answers 2, the index the tab
        // really got, and not the one asked for.
        TCITEMA ansi{};
        ansi.mask = TCIF_TEXT;
        ansi.pszText = const_cast<LPSTR>("Device \xC2\xB0");  // UTF-8, as every ANSI text of the platform
        ASSERT_EQ(SendMessageW(tabs, TCM_INSERTITEMA, 9, reinterpret_cast<LPARAM>(&ansi)), 2) << "appended";
    }

    // Builds three columns first and the rows after them, because the texts for subitems 1 and 2
    // need columns to belong to. The row label and the value go in as wide text and the unit as
    // ANSI text, so both message forms fill the same list.
    void AddRows(int count)
    {
        HWND list = Item(1200);
        struct Column {
            const wchar_t* title;
            int width;
            int format;
        };
        const Column columns[] = {
            {L"Parameter", 150, LVCFMT_LEFT}, {L"Value", 90, LVCFMT_RIGHT}, {L"Unit", 60, LVCFMT_LEFT}};
        for (int c = 0; c < 3; ++c) {
            LVCOLUMNW column{};
            column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
            column.pszText = const_cast<LPWSTR>(columns[c].title);
            column.cx = columns[c].width;
            column.fmt = columns[c].format;
            ASSERT_EQ(SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column)),
                      c);
        }
        for (int i = 0; i < count; ++i) {
            const std::wstring name = L"Variable " + std::to_wstring(i);
            LVITEMW item{};
            item.mask = LVIF_TEXT | LVIF_PARAM;
            item.iItem = i;
            item.pszText = const_cast<LPWSTR>(name.c_str());
            item.lParam = 1000 + i;
            ASSERT_EQ(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)), i);
            // The value follows from the row index, so a test can predict it: row 4 gets 20 + 4
            // and \".5\", that is \"24.5\".
            const std::wstring value = std::to_wstring(20 + i) + L".5";
            LVITEMW sub{};
            // LVM_SETITEMTEXTW takes the row from wParam and the column from iSubItem, so neither
            // mask nor iItem needs setting here.
            sub.iSubItem = 1;
            sub.pszText = const_cast<LPWSTR>(value.c_str());
            SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&sub));
            LVITEMA unit{};
            unit.iSubItem = 2;
            // The literal is split because a hex escape takes in every hex digit that follows:
            // written as one string, the C would become part of the escape after \\xB0.
            unit.pszText = const_cast<LPSTR>(
                "\xC2\xB0"
                "C");
            SendMessageW(list, LVM_SETITEMTEXTA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&unit));
        }
    }

    HWND dialog = nullptr;
};

TEST_F(CommonControls, TabChangesByClickAndArrowsTheParentMayVeto)
{
    ASSERT_NE(dialog, nullptr);
    AddTabs();
    HWND tabs = Item(1100);
    EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 0);
    // The callback below captures this flag by reference, so switching it changes the parent's
    // answer without installing a new callback.
    bool veto = false;
    // The filter limits what Notifies() reports, not what onNotify is called for: the list view
    // test answers LVN_ITEMCHANGING although its filter leaves that code out.
    Recorder().only = {TCN_SELCHANGING, TCN_SELCHANGE};
    Recorder().Clear();
    // TRUE in answer to TCN_SELCHANGING forbids the change. For TCN_SELCHANGE the answer is FALSE
    // whatever the flag says, as the selection has already moved by then.
    Recorder().onNotify = [&](HWND, const NMHDR& header) -> LRESULT {
        return header.code == TCN_SELCHANGING && veto ? TRUE : FALSE;
    };

    RECT second{};
    ASSERT_TRUE(SendMessageW(tabs, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second)));
    UserInput::Click(tabs, CentreOf(second));
    EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 1);
    EXPECT_TRUE(Matches("common-tab-second"));

    // Key names no window, so the keystrokes reach the tab control through the keyboard focus.
    SetFocus(tabs);
    veto = true;
    UserInput::Key(VK_RIGHT);
    EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 1) << "the parent refused";
    RECT first{};
    SendMessageW(tabs, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
    UserInput::Click(tabs, CentreOf(first));
    EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 1) << "the parent refused the click too";
    veto = false;
    UserInput::Key(VK_RIGHT);
    EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 2);
    UserInput::Key(VK_RIGHT);  // no tab beyond the last: nothing is asked
    // Six entries in input order: the accepted click gives a pair, the refused key and the refused
    // click give TCN_SELCHANGING alone, and the accepted key gives the last pair. A refused change
    // must not be followed by TCN_SELCHANGE.
    EXPECT_EQ(Recorder().Notifies(), (std::vector<Notification>{{1100, TCN_SELCHANGING},
                                                                {1100, TCN_SELCHANGE},
                                                                {1100, TCN_SELCHANGING},
                                                                {1100, TCN_SELCHANGING},
                                                                {1100, TCN_SELCHANGING},
                                                                {1100, TCN_SELCHANGE}}));
    // TCM_SETCURSEL answers the old selection and tells nobody.
    Recorder().Clear();
    // The accepted arrow key left tab 2 selected, so that is the old selection answered here. The
    // next call names index 7 of three tabs and gets -1.
    EXPECT_EQ(SendMessageW(tabs, TCM_SETCURSEL, 0, 0), 2);
    EXPECT_EQ(SendMessageW(tabs, TCM_SETCURSEL, 7, 0), -1);
    EXPECT_TRUE(Recorder().Notifies().empty());

    // Hit tests, and the items as they were given.
    struct Hit {
        POINT at;
        int item;
        UINT flags;
    };
    // The first two points lie in the middle of a tab. The third shares its horizontal position
    // with the second tab but lies at y = 200, below the row, so it must report no item.
    const Hit hits[] = {{CentreOf(first), 0, TCHT_ONITEMLABEL},
                        {CentreOf(second), 1, TCHT_ONITEMLABEL},
                        {POINT{second.left + 1, 200}, -1, TCHT_NOWHERE}};
    for (const Hit& hit : hits) {
        TCHITTESTINFO info{hit.at, 0};
        EXPECT_EQ(SendMessageW(tabs, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)), hit.item);
        EXPECT_EQ(info.flags, hit.flags);
    }
    wchar_t text[32] = L"";
    TCITEMW item{};
    item.mask = TCIF_TEXT | TCIF_PARAM;
    item.pszText = text;
    // The capacity counts characters including the terminating null, hence the full size of the
    // array.
    item.cchTextMax = 32;
    ASSERT_TRUE(SendMessageW(tabs, TCM_GETITEMW, 1, reinterpret_cast<LPARAM>(&item)));
    EXPECT_STREQ(text, L"Process values");
    EXPECT_EQ(item.lParam, 101);
    char ansi[32] = "";
    TCITEMA itemA{};
    itemA.mask = TCIF_TEXT;
    itemA.pszText = ansi;
    itemA.cchTextMax = 32;
    ASSERT_TRUE(SendMessageW(tabs, TCM_GETITEMA, 2, reinterpret_cast<LPARAM>(&itemA)));
    EXPECT_STREQ(ansi, "Device \xC2\xB0");
    // The display area lies below the tabs, inside the panel's frame.
    RECT area{};
    // Starts from the whole client area, which TCM_ADJUSTRECT with FALSE shrinks to the display
    // area. The call with TRUE is the inverse, so the top and right edges must come back to those
    // of the client area.
    GetClientRect(tabs, &area);
    SendMessageW(tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
    EXPECT_GT(area.top, second.bottom - 1);
    SendMessageW(tabs, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&area));
    RECT client{};
    GetClientRect(tabs, &client);
    EXPECT_EQ(area.top, client.top);
    EXPECT_EQ(area.right, client.right);
}

// More tabs than fit ran one row past the right edge, the selected tab out of sight, and
// TCS_MULTILINE was ignored.
TEST_F(CommonControls, TabsThatDoNotFitRanPastTheEdge)
{
    ASSERT_NE(dialog, nullptr);
    HWND tabs = Item(1100);
    for (int i = 0; i < 9; ++i) {
        const std::wstring title = L"Screen " + std::to_wstring(i + 1);
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<LPWSTR>(title.c_str());
        ASSERT_EQ(SendMessageW(tabs, TCM_INSERTITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item)), i);
    }
    RECT client{};
    GetClientRect(tabs, &client);
    auto itemRect = [tabs](int index) {
        RECT r{};
        SendMessageW(tabs, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
        return r;
    };
    // Works on a copy of the client rectangle, because TCM_ADJUSTRECT changes its argument in
    // place. Each call therefore measures afresh from the same start.
    auto panelTop = [tabs, client] {
        RECT area = client;
        SendMessageW(tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
        return area.top;
    };
    // The baseline for the single row, taken before any scrolling or style change. Scrolling must
    // leave it as it is, and several rows must push it down.
    const LONG oneRowTop = panelTop();

    // One row: the last tab chosen scrolls into view, left of the scroll arrows, which take no tab.
    EXPECT_EQ(SendMessageW(tabs, TCM_GETROWCOUNT, 0, 0), 1);
    SendMessageW(tabs, TCM_SETCURSEL, 8, 0);
    // The two scroll arrows stand side by side at the right edge, each as wide as a vertical
    // scroll bar. With 17 pixels, for example, they take the last 34: a point 3 pixels from the
    // edge hits the right arrow, and one at 34 - 4 = 30 pixels from it hits the left arrow.
    const int arrows = 2 * GetSystemMetrics(SM_CXVSCROLL);
    EXPECT_GE(itemRect(8).left, 0);
    EXPECT_LE(itemRect(8).right, client.right - arrows + 2) << "the selected tab shows whole";
    EXPECT_LT(itemRect(0).right, 0) << "the first tabs scrolled out on the left";
    TCHITTESTINFO onArrow{POINT{client.right - 3, itemRect(8).top + 8}, 0};
    EXPECT_EQ(SendMessageW(tabs, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&onArrow)), -1);
    EXPECT_TRUE(Matches("common-tabs-scrolled-to-last"));
    // The left arrow brings the tab before the first shown back; the selection stays.
    const LONG before = itemRect(8).left;
    UserInput::Click(tabs, POINT{client.right - arrows + 4, onArrow.pt.y});
    // Scrolling towards the first tab moves the whole strip to the right, so the left edge of the
    // selected tab grows although the selection itself stays at 8.
    EXPECT_GT(itemRect(8).left, before);
    EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 8);
    EXPECT_EQ(panelTop(), oneRowTop);

    // Several rows: each tab within the width, the selected tab's row next to the panel.
    SetWindowLongW(tabs, GWL_STYLE, GetWindowLongW(tabs, GWL_STYLE) | TCS_MULTILINE);
    // The style bit was added to a live control, so the row count shows that the layout follows
    // the new style without the tabs being inserted again.
    const int rows = static_cast<int>(SendMessageW(tabs, TCM_GETROWCOUNT, 0, 0));
    EXPECT_GT(rows, 1);
    LONG lowest = 0;
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        const RECT r = itemRect(i);
        EXPECT_GE(r.left, 0);
        EXPECT_LE(r.right, client.right);
        lowest = std::max(lowest, r.bottom);
    }
    // Tab 0 is chosen first because tab 8 is still selected from above, so the rows have to be
    // rearranged and then arranged back. The comparison allows a larger bottom, since lowest was
    // measured once, before these selections.
    for (const int selected : {0, 8}) {
        SCOPED_TRACE(selected);
        SendMessageW(tabs, TCM_SETCURSEL, static_cast<WPARAM>(selected), 0);
        EXPECT_GE(itemRect(selected).bottom, lowest) << "the selected row is the lowest";
    }
    EXPECT_GT(panelTop(), oneRowTop) << "the display area lies below every row";
    EXPECT_TRUE(Matches("common-tabs-rows"));
}

TEST_F(CommonControls, ListViewSelectionScrollingAndColumns)
{
    ASSERT_NE(dialog, nullptr);
    AddRows(12);
    HWND list = Item(1200);
    // The first value is the mask of bits to change and the second their new state. Full-row
    // selection matters to the clicks below: the columns add up to 150 + 90 + 60 = 300, so the
    // middle of a row falls around x = 150, past the label column.
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES,
                 LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    Recorder().only = {LVN_ITEMCHANGED, LVN_COLUMNCLICK, LVN_ITEMACTIVATE};
    Recorder().Clear();

    // LVM_GETITEMRECT reads the wanted part from the left member and then overwrites it with a
    // coordinate, so the code has to be put back before the rectangle is used for another query.
    RECT row{LVIR_BOUNDS, 0, 0, 0};
    ASSERT_TRUE(SendMessageW(list, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&row)));
    UserInput::Click(list, CentreOf(row));
    EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 1);
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMSTATE, 1, LVIS_SELECTED | LVIS_FOCUSED), LVIS_SELECTED | LVIS_FOCUSED);
    UserInput::Key(VK_DOWN);
    EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 2);
    EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), 1) << "single selection";
    // One notification for row 1 gaining focus and selection, two for it losing them one at a
    // time, and one for row 2 gaining both make four.
    EXPECT_EQ(Recorder().Notifies(),
              (std::vector<Notification>{
                  {1200, LVN_ITEMCHANGED}, {1200, LVN_ITEMCHANGED}, {1200, LVN_ITEMCHANGED}, {1200, LVN_ITEMCHANGED}}))
        << "the new item, then the old one losing focus and selection, then the next";

    // End scrolls the last row into view.
    const int perPage = static_cast<int>(SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0));
    // The scrolling checks mean nothing if all twelve rows fit on one page, so the test stops here
    // in that case.
    ASSERT_LT(perPage, 12);
    UserInput::Key(VK_END);
    EXPECT_EQ(SendMessageW(list, LVM_GETTOPINDEX, 0, 0), 12 - perPage);
    EXPECT_TRUE(Matches("common-list-scrolled"));
    UserInput::Key(VK_HOME);
    EXPECT_EQ(SendMessageW(list, LVM_GETTOPINDEX, 0, 0), 0);
    // With five rows per page, for example, the top row goes from 0 to 5, while the last possible
    // top is 12 - 5 = 7. The equality below relies on a page of at most six rows, since a larger
    // one would meet that limit first.
    SendMessageW(list, WM_VSCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(SendMessageW(list, LVM_GETTOPINDEX, 0, 0), perPage);
    SendMessageW(list, WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_EQ(SendMessageW(list, LVM_GETTOPINDEX, 0, 0), 12 - perPage) << "the last page ends with the last row";

    // The parent may refuse a change.
    SendMessageW(list, LVM_ENSUREVISIBLE, 0, FALSE);
    // A nonzero answer to LVN_ITEMCHANGING refuses the change. The selection stays on row 0, where
    // the Home key put it, although row 3 is clicked.
    Recorder().onNotify = [](HWND, const NMHDR& header) -> LRESULT { return header.code == LVN_ITEMCHANGING; };
    SendMessageW(list, LVM_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&(row = RECT{LVIR_BOUNDS, 0, 0, 0})));
    UserInput::Click(list, CentreOf(row));
    EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 0);
    Recorder().onNotify = nullptr;

    // A click on a column's header tells the parent which column.
    Recorder().Clear();
    // The header is a child window with its own client coordinates, so both the item rectangle and
    // the click go to it. The notification still carries the list's id, 1200, because the list
    // view reports the click to its own parent.
    HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    RECT column{};
    SendMessageW(header, HDM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&column));
    UserInput::Click(header, CentreOf(column));
    EXPECT_EQ(Recorder().Notifies(), (std::vector<Notification>{{1200, LVN_COLUMNCLICK}}));

    // Columns in another display order: the header maps positions to columns, the cells follow.
    int order[3] = {2, 0, 1};
    // The array is indexed by position and holds column indexes: {2, 0, 1} shows Unit, then
    // Parameter, then Value. Column indexes themselves do not change, so subitem 2 is still the
    // unit afterwards.
    ASSERT_TRUE(SendMessageW(list, LVM_SETCOLUMNORDERARRAY, 3, reinterpret_cast<LPARAM>(order)));
    EXPECT_EQ(SendMessageW(header, HDM_ORDERTOINDEX, 0, 0), 2);
    EXPECT_EQ(SendMessageW(header, HDM_ORDERTOINDEX, 1, 0), 0);
    // As input, left holds the wanted part, here 0 for LVIR_BOUNDS, and top holds the subitem,
    // here 2. Both are replaced by coordinates in the answer.
    RECT unit{0, 2, 0, 0};
    ASSERT_TRUE(SendMessageW(list, LVM_GETSUBITEMRECT, 0, reinterpret_cast<LPARAM>(&unit)));
    EXPECT_EQ(unit.left, 0) << "the unit column stands first";
    // Column 0 appears twice and column 2 not at all, so this is no permutation and the list must
    // refuse it.
    int wrong[3] = {0, 0, 1};
    EXPECT_FALSE(SendMessageW(list, LVM_SETCOLUMNORDERARRAY, 3, reinterpret_cast<LPARAM>(wrong)));

    // Texts back in both forms.
    wchar_t wide[16] = L"";
    LVITEMW get{};
    get.iSubItem = 1;
    get.pszText = wide;
    get.cchTextMax = 16;
    // The message answers the number of characters copied without the terminator, 4 for \"24.5\".
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMTEXTW, 4, reinterpret_cast<LPARAM>(&get)), 4);
    EXPECT_STREQ(wide, L"24.5");
    char ansi[16] = "";
    LVITEMA getA{};
    getA.iSubItem = 2;
    getA.pszText = ansi;
    getA.cchTextMax = 16;
    SendMessageW(list, LVM_GETITEMTEXTA, 4, reinterpret_cast<LPARAM>(&getA));
    EXPECT_STREQ(ansi,
                 "\xC2\xB0"
                 "C");
}

// LVS_SINGLESEL held whatever selects: a message that selects one item unselects the others, and
// selecting every item at once is refused.
TEST_F(CommonControls, SingleSelectionListKeptSeveralItemsSelected)
{
    ASSERT_NE(dialog, nullptr);
    AddRows(4);
    HWND list = Item(1200);
    // An index of -1 addresses every item at once. The mask names the selection bit alone, so the
    // focus bit is left out of the request.
    auto setState = [list](int index, UINT state) {
        LVITEMW item{};
        item.stateMask = LVIS_SELECTED;
        item.state = state;
        return SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    };
    // LVIF_STATE must be in the mask for the selected state to count during insertion. The answer
    // is the new item's index, not a TRUE or FALSE as from the other two helpers.
    auto insertSelected = [list](int index) {
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_STATE;
        item.iItem = index;
        item.pszText = const_cast<LPWSTR>(L"Inserted");
        item.stateMask = LVIS_SELECTED;
        item.state = LVIS_SELECTED;
        return SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    };
    auto setItem = [list](int index) {
        LVITEMW item{};
        item.mask = LVIF_STATE;
        item.iItem = index;
        item.stateMask = LVIS_SELECTED;
        item.state = LVIS_SELECTED;
        return SendMessageW(list, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    };
    // The steps run in array order on the same list, and each starts from the selection the
    // previous one left. The selection goes 1, 3, 0, then 2 for the inserted row, and the refused
    // request must leave it at 2.
    struct Step {
        const char* what;
        std::function<LRESULT()> act;
        LRESULT result;
        int selected;  // the one selected item afterwards
    };
    const Step steps[] = {
        {"LVM_SETITEMSTATE", [&] { return setState(1, LVIS_SELECTED); }, TRUE, 1},
        {"another by LVM_SETITEMSTATE", [&] { return setState(3, LVIS_SELECTED); }, TRUE, 3},
        {"LVM_SETITEM", [&] { return setItem(0); }, TRUE, 0},
        {"an item inserted selected", [&] { return insertSelected(2); }, 2, 2},
        {"every item at once is refused", [&] { return setState(-1, LVIS_SELECTED); }, FALSE, 2},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // The action runs here and not while the array is built, so the two checks after it see
        // the list straight after that one step.
        EXPECT_EQ(step.act(), step.result);
        EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), 1);
        EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), step.selected);
    }
    // Unselecting every item is allowed.
    EXPECT_EQ(setState(-1, 0), TRUE);
    EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), 0);
}

TEST_F(CommonControls, TooltipShowsAfterItsDelayAndSpeaksBothRecordForms)
{
    ASSERT_NE(dialog, nullptr);
    // Stands in for real time: a delay passes when Advance is called, and the messages due by then
    // are handled by the PumpPendingMessages that follows.
    wren::ManualClockForTesting clock;
    // The tooltip is a popup owned by the dialog. TTS_ALWAYSTIP lets it show even when its owner
    // is not the active window, so the test does not depend on activation.
    HWND tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0, dialog,
                               nullptr, nullptr, nullptr);
    ASSERT_NE(tip, nullptr);
    SendMessageW(tip, WM_SETFONT, SendMessageW(dialog, WM_GETFONT, 0, 0), FALSE);
    // The ANSI record as a 32-bit program gives it: cbSize 40, without lParam.
    TTTOOLINFOA ok{};
    ok.cbSize = TTTOOLINFO_V1_SIZE_WIN32;
    // With TTF_IDISHWND the tool is the button's window itself: uId holds its handle and no
    // rectangle is needed. The second tool lacks the flag, so it has a plain id and a rectangle in
    // the dialog's client coordinates.
    ok.uFlags = TTF_IDISHWND;
    ok.hwnd = dialog;
    ok.uId = reinterpret_cast<UINT_PTR>(Item(IDOK));
    ok.lpszText = const_cast<LPSTR>("Accept the changes");
    ok.lParam = 77;                                                           // beyond cbSize: not read
    EXPECT_TRUE(SendMessageW(tip, 0x404, 0, reinterpret_cast<LPARAM>(&ok)));  // TTM_ADDTOOLA
    // The different uId keeps this from being a repeat of the tool just added, so the refusal is
    // due to the size of 20. The count of 2 further down confirms that nothing was added.
    TTTOOLINFOA tooShort = ok;
    tooShort.cbSize = 20;
    tooShort.uId = 1;
    EXPECT_FALSE(SendMessageW(tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tooShort)));
    // The wide record with a text the tool's window gives when asked.
    TTTOOLINFOW list{};
    list.cbSize = sizeof list;
    list.hwnd = dialog;
    list.uId = 5;
    list.lpszText = LPSTR_TEXTCALLBACKW;
    list.lParam = 42;
    GetWindowRect(Item(1200), &list.rect);
    // Converts from screen to dialog coordinates. A RECT is laid out as two points, hence the
    // count of 2.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&list.rect), 2);
    EXPECT_TRUE(SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&list)));
    EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 2);

    SendMessageW(tip, 0x403, TTDT_INITIAL, 300);                // TTM_SETDELAYTIME
    EXPECT_EQ(SendMessageW(tip, 0x415, TTDT_INITIAL, 0), 300);  // TTM_GETDELAYTIME
    // The old width is -1, which means that no maximum was set.
    EXPECT_EQ(SendMessageW(tip, 0x418, 0, 200), -1);            // TTM_SETMAXTIPWIDTH answers the old width
    EXPECT_EQ(SendMessageW(tip, TTM_GETMAXTIPWIDTH, 0, 0), 200);

    TTTOOLINFOA back{};
    // This size takes in lParam, unlike the one the tool was added with. Presetting lParam to -1
    // shows that the control really writes a 0 there and does not merely leave the field alone.
    back.cbSize = TTTOOLINFO_V2_SIZE_WIN32;
    back.hwnd = dialog;
    back.uId = ok.uId;
    back.lParam = -1;
    char text[80] = "";
    back.lpszText = text;
    ASSERT_TRUE(SendMessageW(tip, TTM_GETTOOLINFOA, 0, reinterpret_cast<LPARAM>(&back)));
    EXPECT_STREQ(text, "Accept the changes");
    EXPECT_EQ(back.lParam, 0) << "the tool was added without lParam";

    Recorder().only = {TTN_SHOW, TTN_POP};
    Recorder().Clear();
    Recorder().onNotify = [](HWND, const NMHDR& header) -> LRESULT {
        if (header.code == TTN_GETDISPINFOW) {
            // The recorder hands over a const header, but the answer to TTN_GETDISPINFOW is given
            // by writing into the same structure, so the const has to be cast away. The lParam of
            // 42 shows that the value registered with the tool comes back in the request.
            auto& info = const_cast<NMTTDISPINFOW&>(reinterpret_cast<const NMTTDISPINFOW&>(header));
            std::wcscpy(info.szText, info.lParam == 42 ? L"Process values of the device" : L"?");
        }
        return 0;
    };
    // The dialog relays its mouse messages, as its owner's loop would.
    auto relayMove = [&](HWND over) {
        RECT r{};
        GetWindowRect(over, &r);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
        const POINT at = CentreOf(r);
        UserInput::MoveTo(dialog, at);
        MSG msg{dialog, WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y), 0, {}};
        SendMessageW(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
    };
    relayMove(Item(IDOK));
    clock.Advance(200);
    wren::PumpPendingMessages();
    EXPECT_FALSE(IsWindowVisible(tip)) << "before the initial delay";
    // Brings the total to 200 + 150 = 350 milliseconds, past the initial delay of 300 set above.
    clock.Advance(150);
    wren::PumpPendingMessages();
    EXPECT_TRUE(IsWindowVisible(tip));
    EXPECT_TRUE(Matches("common-tooltip"));
    // Another tool: the tip follows; the text comes from the tool's window.
    relayMove(Item(1200));
    clock.Advance(350);
    wren::PumpPendingMessages();
    ASSERT_TRUE(IsWindowVisible(tip));
    wchar_t shown[80] = L"";
    TTTOOLINFOW current{};
    current.cbSize = sizeof current;
    current.lpszText = shown;
    ASSERT_TRUE(SendMessageW(tip, TTM_GETCURRENTTOOLW, 0, reinterpret_cast<LPARAM>(&current)));
    EXPECT_EQ(current.uId, 5u);
    // The auto-pop delay hides it.
    clock.Advance(static_cast<DWORD>(SendMessageW(tip, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0)) + 1);
    // The clock went one millisecond past the auto-pop delay read from the control itself, so the
    // check does not depend on a particular default.
    wren::PumpPendingMessages();
    EXPECT_FALSE(IsWindowVisible(tip));
    // The first tool is identified by its window handle, cut down to int as in the recorded id,
    // and the second by its plain 5. The first TTN_POP comes from moving to the other tool, the
    // second from the auto-pop delay.
    EXPECT_EQ(
        Recorder().Notifies(),
        (std::vector<Notification>{
            {static_cast<int>(ok.uId), TTN_SHOW}, {static_cast<int>(ok.uId), TTN_POP}, {5, TTN_SHOW}, {5, TTN_POP}}));
    // The tooltip goes while the manual clock still exists, since clock is destroyed only when the
    // test body ends.
    DestroyWindow(tip);
}

}  // namespace
