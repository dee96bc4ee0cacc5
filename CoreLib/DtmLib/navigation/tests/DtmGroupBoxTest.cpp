/*
 * Checks the group box at three levels: the caption's position as pure arithmetic, the values
 * taken over when a real control is subclassed, and the painted pixels. The painting tests share a
 * fixture with one visible parent window, on which Add places subclassed boxes; the parent has to
 * be redrawn before an image is taken. The last test uses the same fixture for the cursor of
 * CNavigationWindow.
 */
#include "DtmLib/gui/DtmGui.h"
#include "DtmLib/navigation/DtmGroupBox.h"
#include "DtmLib/navigation/NavigationWindow.h"

#include "platform/tests/GoldenImage.h"
#include "platform/tests/UiTestSupport.h"
#include "platform/windows/UserInput.h"
#include "platform/windows/WindowImage.h"

#include <gtest/gtest.h>

using namespace wren::test;

namespace {

// ---- Where the caption goes

struct SpanCase {
    const char* name;
    int alignment;
    RECT frame;
    // Width of the caption; the distance to the frame's edge is 8 in every case.
    int cx;
    int left;
    int right;
};

TEST(DtmGroupBox, CaptionSpanFollowsTheAlignment)
{
    // Right: 200 - 8 = 192 is the right end and 192 - 50 = 142 the left. Centre: (200 - 50) / 2 =
    // 75. The last case moves the frame by 20, so 8 becomes 28.
    const SpanCase cases[] = {
        {"left", BS_LEFT, {0, 0, 200, 100}, 50, 8, 58},
        {"right", BS_RIGHT, {0, 0, 200, 100}, 50, 142, 192},
        {"centre", BS_CENTER, {0, 0, 200, 100}, 50, 75, 125},
        {"left of a frame that starts at 20", BS_LEFT, {20, 0, 220, 100}, 50, 28, 78},
    };
    for (const SpanCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [left, right] = DtmGroupBox::CaptionSpan(c.alignment, c.frame, 8, c.cx);
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(right, c.right);
    }
}

// The centred caption was placed from x = 0 whatever the frame's left edge.
TEST(DtmGroupBox, CentredCaptionIgnoredTheFrameLeftEdge)
{
    // The frame is 200 wide and starts at 20: 20 + (200 - 50) / 2 = 95, and 95 + 50 = 145. The
    // left edge must be counted for this to hold.
    const auto [left, right] = DtmGroupBox::CaptionSpan(BS_CENTER, RECT{20, 0, 220, 100}, 8, 50);
    EXPECT_EQ(left, 95);
    EXPECT_EQ(right, 145);
}

// ---- Subclassing and painting

class GroupBoxPaint : public UiFixture {
protected:
    GroupBoxPaint() : UiFixture(L"WrenGroupBoxTest")
    {
        parent = Make(nullptr, WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 480, 160});
    }
    // A group box control of 200 x 100 at (x, 10), subclassed by box.
    void Add(DtmGroupBox& box, int x, const wchar_t* caption, DWORD style, bool enabled = true)
    {
        HWND control = ::CreateWindowExW(0, L"Button", caption, WS_CHILD | WS_VISIBLE | BS_GROUPBOX | style, x, 10, 200,
                                         100, parent, nullptr, nullptr, nullptr);
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_NE(control, nullptr);
        if (!enabled) ::EnableWindow(control, FALSE);
        ASSERT_TRUE(box.SubclassWindow(control));
    }
    HWND parent = nullptr;
};

TEST_F(GroupBoxPaint, SubclassingTakesCaptionAlignmentAndFrame)
{
    struct StyleCase {
        DWORD style;
        int alignment;
    };
    // A style with no alignment bits must come out as BS_LEFT, the same as the explicit one.
    const StyleCase cases[] = {{0, BS_LEFT}, {BS_LEFT, BS_LEFT}, {BS_RIGHT, BS_RIGHT}, {BS_CENTER, BS_CENTER}};
    for (const StyleCase& c : cases) {
        SCOPED_TRACE(c.style);
        DtmGroupBox box;
        Add(box, 10, L"Range", c.style);
        EXPECT_EQ(box.alignment, c.alignment);
        EXPECT_EQ(box.caption, CString(L"Range"));
        EXPECT_EQ(box.frameRect.left, 0);
        EXPECT_EQ(box.frameRect.top, 0);
        EXPECT_EQ(box.frameRect.right, 200);
        EXPECT_EQ(box.frameRect.bottom, 100);
        // Removes the control before box leaves scope, so the next case starts with an empty
        // parent.
        box.DestroyWindow();
    }
}

TEST_F(GroupBoxPaint, FrameRunsAlongTheEdgesWithAGapForTheCaption)
{
    DtmGroupBox left;
    DtmGroupBox right;
    Add(left, 10, L"Range", BS_LEFT);
    Add(right, 250, L"", BS_RIGHT);
    ::RedrawWindow(parent, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    const auto image = wren::RenderWindow(left.GetSafeHwnd(), true);
    ASSERT_TRUE(image);
    const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW);
    // x = 0, y = 99 and x = 199 carry the shadow line; x = 200 and y = 100 are outside.
    EXPECT_EQ(image->Pixel(0, 60), shadow);
    EXPECT_EQ(image->Pixel(100, 99), shadow);
    EXPECT_EQ(image->Pixel(199, 60), shadow);
    // The highlight line lies one pixel inside the shadow line, which gives the frame its etched
    // look.
    EXPECT_EQ(image->Pixel(1, 60), ::GetSysColor(COLOR_BTNHIGHLIGHT));

    // The top line: shadow up to the caption's left end (x = 8) and again after its right end.
    int ty = -1;
    // The height of the top line is searched for instead of fixed. Column 3 lies left of the
    // caption, so the first shadow pixel there belongs to the line; ty stays -1 if the first 20
    // rows hold none.
    for (int y = 0; y < 20 && ty < 0; ++y) {
        if (image->Pixel(3, y) == shadow) ty = y;
    }
    ASSERT_GE(ty, 0);
    // The caption starts at x = 8: pixel 7 still belongs to the line and pixel 9 to the gap.
    EXPECT_EQ(image->Pixel(7, ty), shadow);
    EXPECT_NE(image->Pixel(9, ty), shadow);
    EXPECT_EQ(image->Pixel(190, ty), shadow);

    // An empty caption still leaves the gap of two spaces on the right.
    const auto empty = wren::RenderWindow(right.GetSafeHwnd(), true);
    // The gap ends at 200 - 8 = 192, so 191 lies inside it and 193 on the line again. The row ty
    // comes from the other box, so both top lines must be at the same height.
    EXPECT_NE(empty->Pixel(191, ty), shadow);
    EXPECT_EQ(empty->Pixel(193, ty), shadow);
}

TEST_F(GroupBoxPaint, EnabledAndDisabledBoxesLookAsDrawn)
{
    DtmGroupBox enabled;
    DtmGroupBox disabled;
    Add(enabled, 10, L"Sensor range", BS_CENTER);
    Add(disabled, 250, L"Sensor range", BS_RIGHT, false);
    ::RedrawWindow(parent, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    // The parent is rendered, not a single box, so that both states are in one picture.
    const auto image = wren::RenderWindow(parent, true);
    ASSERT_TRUE(image);
    EXPECT_TRUE(MatchesGolden(*image, "group-boxes", 8, 40));
}

// ---- The navigation window's cursor

TEST_F(GroupBoxPaint, NavigationWindowShowsTheWaitCursorWhileTheGuiIsBusy)
{
    HWND host = Make(parent, WS_CHILD | WS_VISIBLE, RECT{10, 10, 150, 150});
    // Declared before window, so it outlives the window that points to it.
    DtmLib::DtmGui gui;
    DtmLib::CNavigationWindow window;
    window.gui = &gui;
    ASSERT_TRUE(window.SubclassWindow(host));
    gui.updateInProgress = true;
    wren::UserInput::MoveTo(host, POINT{20, 20});
    EXPECT_EQ(wren::CursorName(::GetCursor()), L"IDC_WAIT");
    gui.updateInProgress = false;
    // The cursor follows the flag only when a message arrives, hence a second move, to another
    // point.
    wren::UserInput::MoveTo(host, POINT{30, 30});
    EXPECT_EQ(wren::CursorName(::GetCursor()), L"IDC_ARROW");
    // Detaches the object before its destructor runs; the host window stays with the fixture.
    window.UnsubclassWindow();
}

}  // namespace
