// Painting: which windows get WM_NCPAINT / WM_ERASEBKGND / WM_PAINT for each invalidation and
// RedrawWindow flag set; scrolling moves pixels and children; scroll bars and thumb tracking.

#include "platform/gdi/GdiObjects.h"
#include "platform/tests/GoldenImage.h"
#include "platform/tests/UiTestSupport.h"
#include "platform/windows/OwnerDraw.h"
#include "platform/windows/WindowImage.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

namespace {

using wren::PumpPendingMessages;
using wren::UserInput;

// Window tree and message log shared by the painting tests. The log covers all windows of the
// fixture's class, so Build and Painted clear it to make each result start from a known point. The
// members are public because the table's lambdas reach them through a WindowPaint reference, which
// the class derived by TEST_F could not do with protected members.
class WindowPaint : public wren::test::UiFixture {
public:
    // A visible top-level window P (300x200) with a child A (10,10 - 160,110) holding a child B
    // (20,20 - 60,60), and a child C (200,10 - 280,60) of P.
    void Build(DWORD topStyle = 0, DWORD childStyle = 0)
    {
        p = Make(nullptr, WS_POPUP | WS_VISIBLE | topStyle, RECT{0, 0, 300, 200});
        a = Make(p, WS_CHILD | WS_VISIBLE | childStyle, RECT{10, 10, 160, 110}, 1);
        b = Make(a, WS_CHILD | WS_VISIBLE, RECT{20, 20, 60, 60}, 2);
        c = Make(p, WS_CHILD | WS_VISIBLE, RECT{200, 10, 280, 60}, 3);
        // Lets the first painting of the new windows happen and then drops it from the log.
        // Otherwise it would appear in the first result of the test.
        PumpPendingMessages();
        windowClass.Log().Clear();
    }

    // "P:erase P:paint A:paint ..." for the painting messages logged so far.
    std::string Painted()
    {
        // Built anew on each call, because the handles change whenever the windows are made again.
        // A window that isn't one of the four shows as "?".
        const std::map<HWND, std::string> names{{p, "P"}, {a, "A"}, {b, "B"}, {c, "C"}};
        std::string out;
        for (const auto& [hwnd, message] : windowClass.Log().Sequence({WM_NCPAINT, WM_ERASEBKGND, WM_PAINT})) {
            const auto name = names.find(hwnd);
            out += (out.empty() ? "" : " ") + (name == names.end() ? std::string("?") : name->second) + ":" +
                   (message == WM_NCPAINT      ? "nc"
                    : message == WM_ERASEBKGND ? "erase"
                                               : "paint");
        }
        // Reading uses up the log, so a second call gives only what came in between, or "-" for
        // nothing.
        windowClass.Log().Clear();
        return out.empty() ? "-" : out;
    }

    HWND p = nullptr;
    HWND a = nullptr;
    HWND b = nullptr;
    HWND c = nullptr;
};

TEST_F(WindowPaint, PaintTable)
{
    // Each action is checked twice: for what it sends before it returns, and for what is left for
    // the message loop.
    struct Row {
        const char* name;
        DWORD topStyle;
        std::function<void(WindowPaint&)> action;
        const char* immediately;  // before the queue is pumped
        const char* whenIdle;     // after
    };
    // B covers 20 to 60 of A's client area in both directions, so 25 to 35 lies within it, while
    // the other rectangle starts at x = 80, to the right of B.
    const RECT overB{25, 25, 35, 35};    // in A's client area, over B
    const RECT besideB{80, 5, 120, 15};  // in A's client area, not over B
    // When idle, a window's paint is logged before its erase, because the erasing happens while
    // WM_PAINT is being handled; updating at once erases first. The order of windows differs as
    // well: P, A, C, B when idle, level by level, but P, A, B, C when updating at once, where A's
    // child comes before A's sibling.
    const Row rows[] = {
        {"InvalidateRect erase: children too (no WS_CLIPCHILDREN)", 0,
         [](WindowPaint& t) { InvalidateRect(t.p, nullptr, TRUE); }, "-",
         "P:paint P:erase A:paint A:erase C:paint C:erase B:paint B:erase"},
        {"InvalidateRect without erase", 0, [](WindowPaint& t) { InvalidateRect(t.p, nullptr, FALSE); }, "-",
         "P:paint A:paint C:paint B:paint"},
        {"WS_CLIPCHILDREN keeps children out", WS_CLIPCHILDREN,
         [](WindowPaint& t) { InvalidateRect(t.p, nullptr, TRUE); }, "-", "P:paint P:erase"},
        {"RDW_NOCHILDREN", 0,
         [](WindowPaint& t) { RedrawWindow(t.p, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_NOCHILDREN); }, "-",
         "P:paint P:erase"},
        {"RDW_ALLCHILDREN despite WS_CLIPCHILDREN", WS_CLIPCHILDREN,
         [](WindowPaint& t) { RedrawWindow(t.p, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN); }, "-",
         "P:paint A:paint C:paint B:paint"},
        {"RDW_UPDATENOW paints before returning", 0,
         [](WindowPaint& t) {
             // The messages arrive inside this call, so nothing remains for the pump.
             RedrawWindow(t.p, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
         },
         "P:erase P:paint A:erase A:paint B:erase B:paint C:erase C:paint", "-"},
        {"RDW_ERASENOW erases now, paints when idle", 0,
         [](WindowPaint& t) {
             // Splits the two halves: the erase is sent within the call, and the later WM_PAINT
             // comes without a second erase.
             RedrawWindow(t.p, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_NOCHILDREN | RDW_ERASENOW);
         },
         "P:erase", "P:paint"},
        {"a rectangle beside the grandchild", 0, [&](WindowPaint& t) { InvalidateRect(t.a, &besideB, TRUE); }, "-",
         "A:paint A:erase"},
        {"a rectangle over the grandchild", 0, [&](WindowPaint& t) { InvalidateRect(t.a, &overB, TRUE); }, "-",
         "A:paint A:erase B:paint B:erase"},
        {"validated before it was painted", 0,
         [](WindowPaint& t) {
             // Without WS_CLIPCHILDREN this marks all four windows, so each one is validated below
             // to leave nothing pending.
             InvalidateRect(t.p, nullptr, TRUE);
             ValidateRect(t.p, nullptr);
             ValidateRect(t.a, nullptr);
             ValidateRect(t.b, nullptr);
             ValidateRect(t.c, nullptr);
         },
         "-", "-"},
        {"a hidden child collects nothing", 0,
         [](WindowPaint& t) {
             // Hiding C makes P repaint the place it covered. That painting is pumped and
             // discarded here, so the row shows only the effect of the last invalidation.
             ShowWindow(t.c, SW_HIDE);
             t.Painted();
             PumpPendingMessages();
             t.Painted();
             InvalidateRect(t.p, nullptr, FALSE);
         },
         "-", "P:paint A:paint B:paint"},
        {"UpdateWindow paints what is pending at once", 0,
         [](WindowPaint& t) {
             InvalidateRect(t.p, nullptr, TRUE);
             UpdateWindow(t.p);
         },
         "P:erase P:paint A:erase A:paint B:erase B:paint C:erase C:paint", "-"},
        {"RDW_FRAME repaints the frame", WS_CAPTION,
         [](WindowPaint& t) { RedrawWindow(t.p, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_NOCHILDREN); }, "-",
         "P:paint P:nc"},
        {"RDW_INTERNALPAINT gives WM_PAINT without an update region", 0,
         [](WindowPaint& t) { RedrawWindow(t.p, nullptr, nullptr, RDW_INTERNALPAINT | RDW_NOCHILDREN); }, "-",
         "P:paint"},
    };
    for (const Row& row : rows) {
        // Each row gets new windows with its own top style, so no pending region carries over from
        // the row before.
        Build(row.topStyle);
        row.action(*this);
        // Must be read before the pump; afterwards the two phases could not be told apart.
        EXPECT_EQ(Painted(), row.immediately) << row.name;
        PumpPendingMessages();
        EXPECT_EQ(Painted(), row.whenIdle) << row.name;
        // Takes A, B and C with it. Their handles are stale until the next Build sets them again.
        DestroyWindow(p);
    }
}

TEST_F(WindowPaint, PaintComesWhenTheQueueIsIdleBeforeTimers)
{
    Build();
    constexpr UINT kPosted = WM_APP + 1;
    // Marked before the message is posted, so the expected order can't come merely from the order
    // of these calls.
    InvalidateRect(p, nullptr, FALSE);
    PostMessageW(p, kPosted, 0, 0);
    // Has to exist before the timer is set, so that the timer runs on this clock and not on real
    // time.
    wren::ManualClockForTesting clock;
    SetTimer(p, 7, 10, nullptr);
    // 20 ms is past the 10 ms interval, so the timer is already due when the pump starts, together
    // with the posted message and the painting.
    clock.Advance(20);
    PumpPendingMessages();
    const auto order = windowClass.Log().Sequence({kPosted, WM_PAINT, WM_TIMER});
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(order[0].second, kPosted);
    EXPECT_EQ(order[1], std::make_pair(p, WM_PAINT)) << "parents first";
    // The children are invalidated along with P, so several paints lie between the posted message
    // and the timer. Checking the last entry shows that the timer waited for all of them.
    EXPECT_EQ(order.back().second, static_cast<UINT>(WM_TIMER));
    KillTimer(p, 7);
}

TEST_F(WindowPaint, GeometryConvertsBetweenClientAndScreen)
{
    p = Make(nullptr, WS_POPUP | WS_CAPTION | WS_VISIBLE, RECT{100, 50, 400, 250}, 0, L"Framed", WS_EX_CLIENTEDGE);
    a = Make(p, WS_CHILD | WS_VISIBLE | WS_BORDER, RECT{10, 20, 110, 70}, 1);
    RECT window{};
    GetWindowRect(a, &window);
    // The frame on one side of P: the dialog frame of a captioned popup plus the sunken client
    // edge. A's position counts from inside it, and vertically from below the caption as well.
    const int frame = GetSystemMetrics(SM_CXDLGFRAME) + GetSystemMetrics(SM_CXEDGE);
    EXPECT_EQ(window.left, 100 + frame + 10);
    EXPECT_EQ(window.top, 50 + frame + GetSystemMetrics(SM_CYCAPTION) + 20);
    RECT client{};
    GetClientRect(a, &client);
    // A is 100 wide, so 100 - 2 = 98.
    EXPECT_EQ(client.right, 98) << "one-pixel border on each side";
    POINT pt{0, 0};
    ClientToScreen(a, &pt);
    EXPECT_EQ(pt.x, window.left + 1);
    ScreenToClient(p, &pt);
    // The point is A's client origin, which in P's client area is A's left edge 10 plus the border
    // of 1.
    EXPECT_EQ(pt.x, 11);
    EXPECT_EQ(WindowFromPoint(POINT{window.left + 5, window.top + 5}), a);
    // WM_NCHITTEST takes screen coordinates: y = 60 is 10 pixels below P's top edge at 50, where
    // the caption is.
    EXPECT_EQ(SendMessageW(p, WM_NCHITTEST, 0, MAKELPARAM(110, 60)), HTCAPTION);
    EXPECT_EQ(ChildWindowFromPoint(p, POINT{15, 25}), a);
    RECT adjusted{0, 0, 100, 100};
    AdjustWindowRectEx(&adjusted, WS_POPUP | WS_CAPTION, FALSE, WS_EX_CLIENTEDGE);
    // The client rectangle starts at 0, so the frame and caption above it give a negative top.
    EXPECT_EQ(adjusted.top, -(frame + GetSystemMetrics(SM_CYCAPTION)));
}

TEST_F(WindowPaint, ScrollWindowMovesPixelsAndChildren)
{
    Build();
    HDC dc = GetDC(p);
    // A full-width band drawn straight into P as a marker. A covers part of it, so it is later
    // looked up at x = 250, to the right of A.
    RECT band{0, 100, 300, 110};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &band, red);
    DeleteObject(red);
    ReleaseDC(p, dc);
    windowClass.Log().Clear();
    // Without a scroll or clip rectangle the whole client area moves, and the children with it.
    ASSERT_TRUE(ScrollWindow(p, 0, -30, nullptr, nullptr));
    RECT rect{};
    GetWindowRect(a, &rect);
    // A's top edge was at 10, and 10 - 30 = -20.
    EXPECT_EQ(rect.top, -20) << "the child moved with the content";
    EXPECT_EQ(windowClass.Log().Sequence({WM_MOVE}).front(), std::make_pair(a, static_cast<UINT>(WM_MOVE)));
    RECT update{};
    EXPECT_TRUE(GetUpdateRect(p, &update, FALSE));
    // Moving 200 rows up by 30 leaves rows 170 to 200 without content, and these become the update
    // region.
    EXPECT_EQ(update.top, 170) << "the uncovered strip";
    EXPECT_EQ(update.bottom, 200);
    const auto image = wren::RenderWindow(p);
    // The band moved from 100-110 to 70-80, so row 75 is inside it and row 105, its old place,
    // must no longer be red.
    EXPECT_EQ(image->Pixel(250, 75), RGB(255, 0, 0)) << "the band moved up";
    EXPECT_NE(image->Pixel(250, 105), RGB(255, 0, 0));
}

TEST_F(WindowPaint, ScrollWindowExReportsTheUncoveredRegion)
{
    Build();
    // ScrollWindowEx fills an existing region and doesn't create one, so an empty region is made
    // first and deleted by this test.
    HRGN uncovered = CreateRectRgn(0, 0, 0, 0);
    RECT box{};
    const RECT scroll{0, 0, 100, 100};
    // Shifting the content right by 10 uncovers the strip from 0 to 10, a single rectangle, hence
    // SIMPLEREGION. With flags 0 the strip is only reported, through the region and the box.
    EXPECT_EQ(ScrollWindowEx(p, 10, 0, &scroll, nullptr, uncovered, &box, 0), SIMPLEREGION);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.right, 10);
    EXPECT_FALSE(GetUpdateRect(p, nullptr, FALSE)) << "no SW_INVALIDATE";
    RECT rect{};
    GetWindowRect(a, &rect);
    EXPECT_EQ(rect.left, 10) << "no SW_SCROLLCHILDREN";
    DeleteObject(uncovered);
}

TEST_F(WindowPaint, ScrollBarsFollowTheRangeAndChangeTheClientArea)
{
    p = Make(nullptr, WS_POPUP | WS_VISIBLE, RECT{0, 0, 200, 100});
    RECT client{};
    GetClientRect(p, &client);
    EXPECT_EQ(client.right, 200);
    // The largest position is 999 - 100 + 1 = 900, so the requested 950 is cut back to it.
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 999, 100, 950, 0};
    EXPECT_EQ(SetScrollInfo(p, SB_VERT, &si, TRUE), 900) << "the position stops at max - page + 1";
    GetClientRect(p, &client);
    // The window was made without a scroll bar. Setting a range larger than the page adds the
    // WS_VSCROLL style, and the bar takes its width from the client area.
    EXPECT_EQ(client.right, 200 - GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_TRUE(GetWindowLongW(p, GWL_STYLE) & WS_VSCROLL);
    // The range 0 to 50 has 51 steps and the page 100, so there is nothing to scroll. No position
    // is given, so the 0 checked below comes from cutting back the earlier 900.
    si = SCROLLINFO{sizeof si, SIF_RANGE | SIF_PAGE, 0, 50, 100, 0, 0};
    SetScrollInfo(p, SB_VERT, &si, TRUE);
    GetClientRect(p, &client);
    EXPECT_EQ(client.right, 200) << "the content fits: the bar goes";
    EXPECT_EQ(GetScrollPos(p, SB_VERT), 0);
}

TEST_F(WindowPaint, DraggingTheThumbGivesTheTrackPosition)
{
    std::vector<std::pair<WORD, int>> scrolls;  // code, track position read with SIF_TRACKPOS
    windowClass.SetHandler([&](HWND hwnd, UINT message, WPARAM wParam, LPARAM, LRESULT*) {
        if (message == WM_VSCROLL) {
            // The message carries the position in 16 bits and GetScrollInfo gives it in full. Both
            // must agree here, as positions stay at 800 or below.
            SCROLLINFO si{sizeof si, SIF_TRACKPOS, 0, 0, 0, 0, 0};
            GetScrollInfo(hwnd, SB_VERT, &si);
            scrolls.emplace_back(LOWORD(wParam), si.nTrackPos);
            if (LOWORD(wParam) == SB_THUMBTRACK) {
                EXPECT_EQ(HIWORD(wParam), si.nTrackPos);
            }
            return true;
        }
        return false;
    });
    // The height of 216 is chosen for the arithmetic below: with 16 pixels for each arrow, 184
    // remain for the track.
    p = Make(nullptr, WS_POPUP | WS_VISIBLE, RECT{0, 0, 200, 216});
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE, 0, 999, 200, 0, 0};
    SetScrollInfo(p, SB_VERT, &si, TRUE);
    PumpPendingMessages();
    // Track from 16 to 200 (184 px); thumb 36 px: positions 0..800 over 148 px.
    const int x = 200 - GetSystemMetrics(SM_CXVSCROLL) + 8;
    // The thumb is 184 * 200 / 1000, rounded down to 36, so y = 20 grabs it near its top. Moving
    // by 74 of the 148 free pixels is half the way, and half of 800 is 400.
    UserInput::Drag(p, POINT{x, 20}, POINT{x, 20 + 74}, 2);
    ASSERT_GE(scrolls.size(), 4u);
    EXPECT_EQ(scrolls.front().first, SB_THUMBTRACK);
    EXPECT_EQ(scrolls[1], std::make_pair(static_cast<WORD>(SB_THUMBTRACK), 400));
    // Releasing the button first sends the final position and then the end of scrolling, so the
    // position is the last entry but one.
    EXPECT_EQ(scrolls[scrolls.size() - 2], std::make_pair(static_cast<WORD>(SB_THUMBPOSITION), 400));
    EXPECT_EQ(scrolls.back().first, SB_ENDSCROLL);
    EXPECT_EQ(GetCapture(), nullptr);
    scrolls.clear();
    // y = 190 is on the track, below the thumb and above the lower arrow that starts at 200, so
    // the click pages down.
    UserInput::Click(p, POINT{x, 190});
    ASSERT_FALSE(scrolls.empty());
    EXPECT_EQ(scrolls.front().first, SB_PAGEDOWN);
    EXPECT_EQ(scrolls.back().first, SB_ENDSCROLL);
}

TEST_F(WindowPaint, ControlColorsDefaultToTheSystemColours)
{
    p = Make(nullptr, WS_POPUP, RECT{0, 0, 50, 50});
    HDC dc = GetDC(p);
    // Checked before the colour message is sent, because handling that message changes the
    // background colour of this same DC.
    EXPECT_EQ(GetBkColor(dc), RGB(255, 255, 255)) << "a fresh DC has a white background";
    // The default handling does two things: it returns the brush for the background and sets the
    // matching text background in the DC.
    const auto brush = reinterpret_cast<HBRUSH>(DefWindowProcW(p, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), 0));
    EXPECT_EQ(brush, GetSysColorBrush(COLOR_BTNFACE));
    EXPECT_EQ(GetBkColor(dc), GetSysColor(COLOR_BTNFACE));
    // Edit fields get the window colour, unlike static controls, which get the button face.
    EXPECT_EQ(reinterpret_cast<HBRUSH>(DefWindowProcW(p, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), 0)),
              GetSysColorBrush(COLOR_WINDOW));
    ReleaseDC(p, dc);
}

TEST_F(WindowPaint, SystemMenuCloseGreyedStopsSysCommandClose)
{
    p = Make(nullptr, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, RECT{0, 0, 200, 100}, 0, L"Wizard");
    HMENU menu = GetSystemMenu(p, FALSE);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(GetSystemMenu(p, FALSE), menu) << "one menu per window";
    // EnableMenuItem returns the state before the change, so a new menu must answer that Close was
    // enabled.
    EXPECT_EQ(EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED), static_cast<BOOL>(MF_ENABLED));
    EXPECT_TRUE(GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED);
    SendMessageW(p, WM_SYSCOMMAND, SC_CLOSE, 0);
    // The greyed entry blocks the command even when it is sent straight to the window and not
    // chosen from the menu.
    EXPECT_TRUE(IsWindow(p)) << "Close is greyed";
    EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | MF_ENABLED);
    SendMessageW(p, WM_SYSCOMMAND, SC_CLOSE, 0);
    // With the entry enabled again, the same message closes the window, so p is no longer a valid
    // handle from here on.
    EXPECT_FALSE(IsWindow(p));
    EXPECT_EQ(GetSystemMenu(Make(nullptr, WS_POPUP, RECT{0, 0, 10, 10}), FALSE), nullptr) << "no WS_SYSMENU";
}

}  // namespace

namespace {

class OwnerDrawTest : public wren::test::UiFixture {
public:
    OwnerDrawTest() : UiFixture(L"WrenOwnerDraw") {}
};

TEST_F(OwnerDrawTest, ParentAnswersColourDrawAndCustomDraw)
{
    // The handler hands this brush out as its answer, so it is deleted only after the last message
    // that could return it.
    HBRUSH yellow = CreateSolidBrush(RGB(255, 255, 0));
    std::vector<DWORD> stages;
    UINT drawnItem = 0;
    bool answerColour = true;
    windowClass.SetHandler([&](HWND, UINT message, WPARAM, LPARAM lParam, LRESULT* result) {
        switch (message) {
        case WM_CTLCOLORSTATIC:
            // Leaving the message unanswered tests the fallback: SendControlColor must then give
            // the system brush.
            if (!answerColour) {
                return false;
            }
            *result = reinterpret_cast<LRESULT>(yellow);
            return true;
        case WM_DRAWITEM: {
            const auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            drawnItem = dis->itemID;
            EXPECT_EQ(dis->CtlType, ODT_COMBOBOX);
            EXPECT_TRUE(dis->itemState & ODS_FOCUS);
            *result = TRUE;
            return true;
        }
        case WM_NOTIFY: {
            auto* nm = reinterpret_cast<NMCUSTOMDRAW*>(lParam);
            // WM_NOTIFY carries other notifications too, and the structure is an NMCUSTOMDRAW only
            // for this code.
            if (nm->hdr.code != NM_CUSTOMDRAW) {
                return false;
            }
            stages.push_back(nm->dwDrawStage);
            // Each answer asks for what comes next. The first asks for item notifications, and the
            // item's answer asks for a call after the item is painted.
            if (nm->dwDrawStage == CDDS_PREPAINT) {
                *result = CDRF_NOTIFYITEMDRAW;
            } else if (nm->dwDrawStage == CDDS_ITEMPREPAINT) {
                nm->uItemState &= ~CDIS_FOCUS;  // as the grid does: no default focus rectangle
                *result = CDRF_NOTIFYPOSTPAINT | CDRF_NOTIFYSUBITEMDRAW;
            }
            return true;
        }
        default: return false;
        }
    });
    HWND parent = Make(nullptr, WS_POPUP, RECT{0, 0, 100, 100});
    HWND control = Make(parent, WS_CHILD, RECT{0, 0, 50, 20}, 1083);
    HDC dc = GetDC(control);
    EXPECT_EQ(wren::SendControlColor(control, dc, WM_CTLCOLORSTATIC), yellow);
    answerColour = false;
    EXPECT_EQ(wren::SendControlColor(control, dc, WM_CTLCOLORSTATIC), GetSysColorBrush(COLOR_BTNFACE));
    EXPECT_TRUE(wren::SendDrawItem(control, ODT_COMBOBOX, 2, ODA_DRAWENTIRE, ODS_FOCUS, dc, RECT{0, 0, 50, 15}));
    EXPECT_EQ(drawnItem, 2u);
    wren::CustomDraw draw(control, dc, RECT{0, 0, 50, 20});
    const LRESULT pre = draw.PrePaint();
    // Passed by address, because the parent may change the state before the item is drawn.
    UINT state = CDIS_FOCUS | CDIS_SELECTED;
    const LRESULT item = draw.ItemPrePaint(0, &state, RECT{0, 0, 50, 10});
    EXPECT_EQ(state, CDIS_SELECTED) << "the parent took the focus bit away";
    // Takes the item's answer, which asked for this notification, so the stage is sent.
    draw.ItemPostPaint(0, state, RECT{0, 0, 50, 10}, item);
    // The first answer didn't ask for a notification after painting, so nothing is sent here and
    // the stages below end with the item.
    draw.PostPaint(pre);
    EXPECT_EQ(stages, (std::vector<DWORD>{CDDS_PREPAINT, CDDS_ITEMPREPAINT, CDDS_ITEMPOSTPAINT}));
    ReleaseDC(control, dc);
    DeleteObject(yellow);
}

}  // namespace

namespace {

TEST_F(WindowPaint, DestroyingAVisibleChildRepaintsItsPlace)
{
    Build();
    DestroyWindow(c);
    // The handle is no longer valid, so it is cleared and Painted can't match it.
    c = nullptr;
    PumpPendingMessages();
    // C's place lies on P alone, clear of A, so A and B aren't painted again.
    EXPECT_EQ(Painted(), "P:paint P:erase");
    SetWindowTextW(p, L"New title");
    PumpPendingMessages();
    EXPECT_EQ(Painted(), "-") << "no caption, nothing to repaint";
}

}  // namespace

namespace {

TEST_F(WindowPaint, ZOrderDecidesWhichSiblingIsHit)
{
    p = Make(nullptr, WS_POPUP | WS_VISIBLE, RECT{0, 0, 200, 100});
    a = Make(p, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, RECT{0, 0, 100, 100}, 1);
    // Overlaps A from x = 50 to 100, and the point at 75 below lies in both.
    b = Make(p, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, RECT{50, 0, 150, 100}, 2);
    EXPECT_EQ(GetWindow(p, GW_CHILD), a) << "the first made is on top";
    EXPECT_EQ(ChildWindowFromPoint(p, POINT{75, 50}), a);
    // The zeros are ignored because of the two flags; only the order of the siblings changes.
    SetWindowPos(a, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetWindow(p, GW_CHILD), b);
    EXPECT_EQ(ChildWindowFromPoint(p, POINT{75, 50}), b);
    POINT screen{75, 50};
    // WindowFromPoint takes screen coordinates, while ChildWindowFromPoint above takes those of
    // the parent.
    ClientToScreen(p, &screen);
    EXPECT_EQ(WindowFromPoint(screen), b);
}

TEST_F(WindowPaint, FramedWindowWithScrollBarsMatchesTheGoldenImage)
{
    // Made hidden, so that the scroll bars are in place before anything is painted.
    p = Make(nullptr, WS_OVERLAPPEDWINDOW, RECT{0, 0, 240, 160}, 0, L"Scrolled view", WS_EX_CLIENTEDGE);
    a = Make(p, WS_CHILD | WS_VISIBLE | WS_BORDER, RECT{10, 10, 120, 50}, 1);
    SCROLLINFO vertical{sizeof vertical, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 299, 100, 50, 0};
    // FALSE asks for no redraw. The bars first appear when the window is shown.
    SetScrollInfo(p, SB_VERT, &vertical, FALSE);
    SCROLLINFO horizontal{sizeof horizontal, SIF_RANGE | SIF_PAGE, 0, 399, 200, 0, 0};
    SetScrollInfo(p, SB_HORZ, &horizontal, FALSE);
    ShowWindow(p, SW_SHOW);
    // Finishes the pending painting, so the image shows the settled window.
    PumpPendingMessages();
    const auto image = wren::RenderWindow(p);
    // Fatal, because the image is dereferenced next.
    ASSERT_TRUE(image);
    EXPECT_TRUE(wren::test::MatchesGolden(*image, "framed-window"));
}

}  // namespace
