#include "SheetTestSupport.h"

#include "platform/windows/UserInput.h"

#include <gmock/gmock.h>

using namespace wren::test;

namespace {

class ColorTab : public SheetFixture {};

// ---- Selection by mouse and keys, refused while a page initialises

struct SelectionCase {
    const char* name;
    int busy;
    int start;
    std::function<void(ColorTab&)> act;
    int expected;
};

TEST_F(ColorTab, ClicksAndArrowKeysChangePagesOnlyWhileNotBusy)
{
    const auto click = [](int index) {
        return
            [index](ColorTab& t) { wren::UserInput::Click(t.sheet->TabControl().GetSafeHwnd(), t.TabCentre(index)); };
    };
    const auto key = [](int vk) {
        return [vk](ColorTab& t) {
            ::SetFocus(t.sheet->TabControl().GetSafeHwnd());
            wren::UserInput::Key(vk);
        };
    };
    // A click on a tab, then a key: the click took the focus to the tab row (it stayed in the page
    // just hidden, where the arrow keys went).
    const auto clickThenKey = [](int index, int vk) {
        return [index, vk](ColorTab& t) {
            wren::UserInput::Click(t.sheet->TabControl().GetSafeHwnd(), t.TabCentre(index));
            t.pageGui.Settle();
            wren::UserInput::Key(vk);
        };
    };
    const std::vector<SelectionCase> cases = {
        {"click", 0, 0, click(2), 2},
        {"click while busy", 1, 0, click(2), 0},
        {"right", 0, 0, key(VK_RIGHT), 1},
        {"left", 0, 2, key(VK_LEFT), 1},
        {"right while busy", 1, 0, key(VK_RIGHT), 0},
        {"left while busy", 1, 2, key(VK_LEFT), 2},
        {"right on the last tab does not wrap", 0, 2, key(VK_RIGHT), 2},
        {"left on the first tab does not wrap", 0, 0, key(VK_LEFT), 0},
        {"right after a click", 0, 0, clickThenKey(1, VK_RIGHT), 2},
        {"left after a click", 0, 0, clickThenKey(2, VK_LEFT), 1},
    };
    Open(L"Setup");
    for (const SelectionCase& c : cases) {
        SCOPED_TRACE(c.name);
        sheet->SetBusy(0);
        sheet->SetActivePage(c.start);
        pageGui.Settle();
        sheet->SetBusy(c.busy);
        c.act(*this);
        pageGui.Settle();
        EXPECT_EQ(sheet->GetActiveIndex(), c.expected);
        EXPECT_EQ(sheet->TabControl().GetCurSel(), c.expected);
    }
}

TEST_F(ColorTab, EnabledTabNeighboursDoNotWrapAround)
{
    Open(L"Setup");
    DtmLib::CColorTabCtrl& tabs = sheet->TabControl();
    EXPECT_EQ(tabs.NextEnabledTab(0), 1);
    EXPECT_EQ(tabs.NextEnabledTab(2), -1);
    EXPECT_EQ(tabs.PrevEnabledTab(2), 1);
    EXPECT_EQ(tabs.PrevEnabledTab(0), -1);
    sheet->SetBusy(1);
    EXPECT_EQ(tabs.IsTabEnabled(), 0);
    EXPECT_EQ(tabs.NextEnabledTab(0), -1);
    EXPECT_EQ(tabs.PrevEnabledTab(2), -1);
}

// The arrow keys took only a negative answer to TCN_SELCHANGING as a refusal, so they left a page
// that refused to be left (the sheet answers TRUE).
TEST_F(ColorTab, ArrowKeysLeftAPageThatRefusedToBeLeft)
{
    Open(L"Setup");
    SheetSetupPage::RefuseLeave() = true;
    ::SetFocus(sheet->TabControl().GetSafeHwnd());
    wren::UserInput::Key(VK_RIGHT);
    SheetSetupPage::RefuseLeave() = false;
    EXPECT_EQ(sheet->GetActiveIndex(), 0);
    EXPECT_EQ(sheet->TabControl().GetCurSel(), 0);
    EXPECT_FALSE(sheet->TabControl().SelectTab(1) == FALSE);
    pageGui.Settle();
    EXPECT_EQ(sheet->GetActiveIndex(), 1);
}

// The tab text was read into a buffer sized in bytes but announced in characters.
TEST_F(ColorTab, TabTextBufferSizedInBytesOverflowedOnLongTitles)
{
    Open(L"Setup");
    const std::wstring title(DtmLib::kTabTextChars + 20, L'W');
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<wchar_t*>(title.c_str());
    sheet->TabControl().SetItem(0, &item);
    const std::wstring text = sheet->TabControl().ItemText(0);
    EXPECT_GE(text.size(), static_cast<std::size_t>(DtmLib::kTabTextChars - 2));
    EXPECT_LT(text.size(), static_cast<std::size_t>(DtmLib::kTabTextChars));
    EXPECT_EQ(text, title.substr(0, text.size()));
    sheet->TabControl().UpdateWindow();
}

// ---- The yellow label

// The middle row of pixels of a tab drawn by DrawItem into a black 300 x 60 image.
std::vector<COLORREF> MiddleRowAfterDraw(DtmLib::CColorTabCtrl& tabs, int index, UINT action)
{
    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 300, 60);
    HGDIOBJ previous = ::SelectObject(memory, bitmap);
    RECT all{0, 0, 300, 60};
    ::FillRect(memory, &all, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    DRAWITEMSTRUCT draw{};
    draw.CtlType = ODT_TAB;
    draw.itemID = static_cast<UINT>(index);
    draw.itemAction = action;
    draw.hDC = memory;
    draw.rcItem = RECT{0, 0, 300, 60};
    tabs.DrawItem(&draw);
    std::vector<COLORREF> row;
    for (int x = 0; x < 300; ++x) row.push_back(::GetPixel(memory, x, 31));
    ::SelectObject(memory, previous);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
    return row;
}

constexpr COLORREF kYellow = RGB(255, 255, 0);
constexpr COLORREF kBlack = RGB(0, 0, 0);

TEST_F(ColorTab, ModifiedPageKeepsItsYellowLabelForEveryDrawAction)
{
    using ::testing::Contains;
    using ::testing::Each;
    using ::testing::Not;
    Open(L"Setup");
    Control(L"tag").TypeText(L"TT-1");
    for (const UINT action :
         {static_cast<UINT>(ODA_DRAWENTIRE), static_cast<UINT>(ODA_FOCUS), static_cast<UINT>(ODA_SELECT)}) {
        SCOPED_TRACE(action);
        const std::vector<COLORREF> row = MiddleRowAfterDraw(sheet->TabControl(), 0, action);
        EXPECT_THAT(row, Contains(kYellow));
        EXPECT_EQ(row[5], ::GetSysColor(COLOR_BTNFACE));
    }
    // An unmodified page draws without yellow, and only for a whole redraw.
    EXPECT_THAT(MiddleRowAfterDraw(sheet->TabControl(), 1, ODA_DRAWENTIRE), Not(Contains(kYellow)));
    EXPECT_EQ(MiddleRowAfterDraw(sheet->TabControl(), 1, ODA_DRAWENTIRE)[5], ::GetSysColor(COLOR_BTNFACE));
    EXPECT_THAT(MiddleRowAfterDraw(sheet->TabControl(), 1, ODA_FOCUS), Each(kBlack));
    EXPECT_THAT(MiddleRowAfterDraw(sheet->TabControl(), -1, ODA_DRAWENTIRE), Each(kBlack));
}

}  // namespace
