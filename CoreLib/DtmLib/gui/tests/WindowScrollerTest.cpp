// WindowScroller on a window of its own (the table of sizes, steps and ends) and inside a GUI
// object whose screen is larger than the space the frame gives it (scroll bars, clicks, images).
#include "DtmLib/gui/WindowScroller.h"
#include "DtmLib/gui/tests/GuiTestSupport.h"

#include "platform/tests/GoldenImage.h"
#include "platform/windows/MessageWait.h"
#include "platform/windows/WindowImage.h"

#include <gtest/gtest.h>

namespace wren::test {
namespace {

using DtmLib::WindowScroller;

class ScrolledWindow : public UiFixture {
protected:
    ScrolledWindow() : UiFixture(L"WrenScrollerTest")
    {
        hwnd = Make(nullptr, WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 400});
        window.Attach(hwnd);
        scroller.window = &window;
    }
    ~ScrolledWindow() override { window.Detach(); }

    void Resize(int width, int height)
    {
        SetWindowPos(hwnd, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
        scroller.HandleSize();
    }
    SCROLLINFO Bar(int bar)
    {
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_ALL;
        GetScrollInfo(hwnd, bar, &info);
        return info;
    }

    HWND hwnd = nullptr;
    CWnd window;
    WindowScroller scroller;
};

TEST_F(ScrolledWindow, ContentThatFitsNeedsNoBars)
{
    scroller.displayWidth = 100;
    scroller.displayHeight = 100;
    Resize(300, 400);
    EXPECT_EQ(scroller.pageWidth, 0);
    EXPECT_EQ(scroller.pageHeight, 0);
    EXPECT_EQ(Bar(SB_VERT).nMax, 0);
    EXPECT_EQ(Bar(SB_HORZ).nMax, 0);
    EXPECT_EQ(scroller.scrollY, 0);
}

TEST_F(ScrolledWindow, SizesStepsAndEnds)
{
    scroller.displayWidth = 200;
    scroller.displayHeight = 1000;
    Resize(300, 400);
    ASSERT_EQ(scroller.pageHeight, 400);
    EXPECT_EQ(Bar(SB_VERT).nMax, 999);
    EXPECT_EQ(Bar(SB_VERT).nPage, 400u);

    const struct {
        const char* step;
        UINT code;
        int position;  // after the step
    } steps[] = {
        {"a line down", SB_LINEDOWN, 60},
        {"another", SB_LINEDOWN, 120},
        {"a line up", SB_LINEUP, 60},
        {"a page down", SB_PAGEDOWN, 460},
        {"a page down stops at the end", SB_PAGEDOWN, 600},
        {"a line down at the end", SB_LINEDOWN, 600},
        {"a page up", SB_PAGEUP, 200},
        {"a page up stops at the start", SB_PAGEUP, 0},
        {"a line up at the start", SB_LINEUP, 0},
        {"to the bottom", SB_BOTTOM, 600},
        {"to the top", SB_TOP, 0},
        {"an unknown code", SB_ENDSCROLL, 0},
    };
    for (const auto& row : steps) {
        scroller.HandleVScroll(row.code, nullptr);
        EXPECT_EQ(scroller.scrollY, row.position) << row.step;
        EXPECT_EQ(GetScrollPos(hwnd, SB_VERT), row.position) << row.step;
    }
}

TEST_F(ScrolledWindow, ShrinkingThePageScalesThePosition)
{
    scroller.displayWidth = 200;
    scroller.displayHeight = 1000;
    Resize(300, 400);
    scroller.HandleVScroll(SB_LINEDOWN, nullptr);
    scroller.HandleVScroll(SB_LINEDOWN, nullptr);
    scroller.HandleVScroll(SB_LINEUP, nullptr);
    scroller.HandleVScroll(SB_LINEDOWN, nullptr);
    scroller.HandleVScroll(SB_LINEUP, nullptr);
    scroller.HandleVScroll(SB_LINEUP, nullptr);
    ASSERT_EQ(scroller.scrollY, 0);
    // Position 100: from 0, a page of 400 at thumb 100.
    SCROLLINFO track{};
    track.cbSize = sizeof track;
    track.fMask = SIF_POS;
    track.nPos = 100;
    SetScrollInfo(hwnd, SB_VERT, &track, TRUE);
    scroller.scrollY = 100;
    Resize(300, 200);
    EXPECT_EQ(scroller.pageHeight, 200);
    EXPECT_EQ(scroller.scrollY, 50);
    EXPECT_EQ(GetScrollPos(hwnd, SB_VERT), 50);
}

TEST_F(ScrolledWindow, WithoutAWindowNothingHappens)
{
    WindowScroller alone;
    alone.displayHeight = 1000;
    alone.HandleSize();
    alone.ScrollToOrigin();
    alone.HandleVScroll(SB_LINEDOWN, nullptr);
    EXPECT_EQ(alone.scrollY, 0);
    EXPECT_EQ(alone.pageHeight, 0);
}

// A screen of 400 x 300 in a control the frame makes 200 x 150.
class UndersizedControl : public GuiObjectTest {
protected:
    UndersizedControl()
    {
        EXPECT_EQ(InitAndShow(17), VARIANT_TRUE);
        SetWindowPos(host, nullptr, 0, 0, 200, 150, SWP_NOMOVE | SWP_NOZORDER);
        SetWindowPos(control->m_hWnd, nullptr, 0, 0, 200, 150, SWP_NOMOVE | SWP_NOZORDER);
        PumpPendingMessages();
    }
    std::shared_ptr<gdi::Surface> Image()
    {
        PumpPendingMessages();
        return RenderWindow(host);
    }
};

TEST_F(UndersizedControl, ScrollBarsAppearAndClicksMoveTheScreen)
{
    const WindowScroller& scroller = *control->_ScrollHelper;
    EXPECT_GT(scroller.pageWidth, 0);
    EXPECT_GT(scroller.pageHeight, 0);
    EXPECT_TRUE(MatchesGolden(*Image(), "undersized-control-at-origin", 8, 40));

    SendMessageW(control->m_hWnd, WM_VSCROLL, SB_LINEDOWN, 0);
    SendMessageW(control->m_hWnd, WM_HSCROLL, SB_LINERIGHT, 0);
    EXPECT_EQ(scroller.scrollY, 60);
    EXPECT_EQ(scroller.scrollX, 60);
    RECT screen{};
    GetWindowRect(control->_ScreenObject->GetSafeHwnd(), &screen);
    POINT origin{screen.left, screen.top};
    ::ScreenToClient(control->m_hWnd, &origin);
    EXPECT_EQ(origin.x, -60);
    EXPECT_EQ(origin.y, -60);
    EXPECT_TRUE(MatchesGolden(*Image(), "undersized-control-scrolled", 8, 40));

    control->_ScrollHelper->ScrollToOrigin();
    GetWindowRect(control->_ScreenObject->GetSafeHwnd(), &screen);
    origin = {screen.left, screen.top};
    ::ScreenToClient(control->m_hWnd, &origin);
    EXPECT_EQ(origin.x, 0);
    EXPECT_EQ(origin.y, 0);
}

}  // namespace
}  // namespace wren::test
