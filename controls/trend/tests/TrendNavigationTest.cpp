// The trends' navigation on the real viewer: tool-button sequences to mouse mode and pointer style
// (both families, the multi-trend's presses included), scroll positions to the view port, and the
// redraws counted through the viewer's event 20.

#include "controls/trend/TrendNavigation.h"
#include "controls/trend/tests/ViewerEvents.h"
#include "platform/automation/AutomationError.h"

#include <cmath>

namespace wren::test {
namespace {

using controls::MultiTrendNavigation;
using controls::NavigationTool;

constexpr NavigationTool kHand = NavigationTool::HandScroll;
constexpr NavigationTool kIn = NavigationTool::ZoomIn;
constexpr NavigationTool kOut = NavigationTool::ZoomOut;
constexpr NavigationTool kHome = NavigationTool::Home;

struct ViewerState {
    // The case rows fill this struct by position, so {1, 50, 2, 2} means mode 1, pointer 50 and
    // both settings 2; reordering the members would change what each row checks. The defaulted
    // comparison lets EXPECT_EQ compare all four at once.
    LONG mode, pointer, settingA, settingB;
    bool operator==(const ViewerState&) const = default;
};

ViewerState StateOf(IChartViewer* viewer)
{
    ViewerState s{};
    viewer->get_mouseMode(&s.mode);
    viewer->get_pointerStyle(&s.pointer);
    viewer->get_viewSettingA(&s.settingA);
    viewer->get_viewSettingB(&s.settingB);
    return s;
}

// What one click leaves for the next shows in the viewer itself. In "hand scroll, then zoom in"
// the second click writes mode 3, while pointer 50 and settings 2 and 2 stay from the first. Home
// writes pointer 1, not the 0 the viewer starts with.
TEST(TrendNavigation, ToolButtonsWriteTheViewerStateAtOnceWithoutARedraw)
{
    // Data trend, dynamic trend, waveform. The viewer starts at pointer 0 and both settings 0.
    const struct {
        const char* name;
        std::vector<NavigationTool> clicks;
        ViewerState after;
    } cases[] = {
        {"hand scroll", {kHand}, {1, 50, 2, 2}},
        {"zoom in keeps the pointer", {kIn}, {3, 0, 0, 0}},
        {"zoom out", {kOut}, {4, 0, 0, 0}},
        {"hand scroll, then zoom in", {kHand, kIn}, {3, 50, 2, 2}},
        {"zoom in, then home", {kIn, kHome}, {0, 1, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new viewer for each row, as the written state and the redraw count would otherwise
        // carry into the next one.
        TestViewer v;
        for (NavigationTool tool : c.clicks) ASSERT_OK(controls::ApplyTool(v.dispatch, tool));
        EXPECT_EQ(StateOf(v.viewer), c.after);
        EXPECT_EQ(v.Redraws(), 0);
    }
}

// A click changes the pointer at once, but a first zoom in or hand scroll changes the mode at the
// press: clicking zoom in gives mode 0 with pointer 51, and the press turns the mode to 3. After
// that, zoom out gives mode 4 and pointer 52 on the click; without it, pointer 53 and mode 0, even
// after a press.
TEST(MultiTrendNavigation, ToolsAreArmedByTheNextPressOnTheViewer)
{
    // Each step: a click (or a press when `press`), then the viewer's mode and pointer.
    struct Step {
        // When true, the step calls Press, which takes no tool, so the row's tool is ignored.
        bool press;
        NavigationTool tool;
        LONG mode, pointer;
    };
    const struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"zoom out before any zoom-in cannot be armed", {{false, kOut, 0, 53}, {true, kOut, 0, 53}}},
        {"zoom in, a press, then zoom out is armed at once",
         {{false, kIn, 0, 51}, {true, kIn, 3, 51}, {false, kOut, 4, 52}, {true, kOut, 4, 52}}},
        {"hand scroll is armed by the press", {{false, kHand, 0, 50}, {true, kHand, 1, 50}}},
        {"home clears the zoom: zoom out cannot be armed again",
         {{false, kIn, 0, 51}, {true, kIn, 3, 51}, {false, kHome, 0, 1}, {false, kOut, 0, 53}, {true, kOut, 0, 53}}},
        {"a press with no tool changes nothing", {{true, kHome, 0, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestViewer v;
        // One navigation object serves all steps of a row, because it remembers the chosen tools
        // between Click and Press.
        MultiTrendNavigation navigation;
        for (const Step& step : c.steps) {
            if (step.press) {
                ASSERT_OK(navigation.Press(v.dispatch));
            } else {
                ASSERT_OK(navigation.Click(v.dispatch, step.tool));
            }
            const ViewerState s = StateOf(v.viewer);
            EXPECT_EQ(s.mode, step.mode);
            EXPECT_EQ(s.pointer, step.pointer);
        }
    }
}

TEST(MultiTrendNavigation, HandScrollPressClearsTheZoomChoicesAndSetsTheSettings)
{
    TestViewer v;
    MultiTrendNavigation navigation;
    ASSERT_OK(navigation.Click(v.dispatch, kHand));
    navigation.zoomInChosen = false;
    ASSERT_OK(navigation.Press(v.dispatch));
    EXPECT_EQ(StateOf(v.viewer), (ViewerState{1, 50, 2, 2}));
    EXPECT_FALSE(navigation.zoomOutChosen);
    EXPECT_TRUE(navigation.handScrollChosen);
}

TEST(TrendNavigation, ScrollBoxPlaceMovesTheViewPortAndRedraws)
{
    const struct {
        const char* name;
        bool vertical;
        double extent;  // the view port's width (horizontal) or height (vertical)
        LONG value;
        double start;
    } cases[] = {
        {"horizontal at max", false, 0.25, 32767, 0.75},
        {"horizontal at min", false, 0.25, 0, 0},
        {"vertical half-way", true, 0.5, 16383, 0.5 * 16383 / 32767},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestViewer v;
        // The extent goes in first, as the distance the port can travel depends on it.
        ASSERT_OK(c.vertical ? v.viewer->put_viewPortHeight(c.extent) : v.viewer->put_viewPortWidth(c.extent));
        ASSERT_OK(controls::ScrollViewPort(v.dispatch, c.vertical, 0, 32767, c.value));
        // No row expects -1, so a getter that wrote nothing could not pass the row that expects 0.
        double start = -1;
        ASSERT_OK(c.vertical ? v.viewer->get_viewPortTop(&start) : v.viewer->get_viewPortLeft(&start));
        EXPECT_DOUBLE_EQ(start, c.start);
        EXPECT_EQ(v.Redraws(), 1);
    }
}

TEST(TrendNavigation, ScrollRangeOutsideSixteenBitsOrEmptyFailsWithoutMoving)
{
    TestViewer v;
    // The maximum alone causes the overflow: 40000 is above 32767, the largest signed 16-bit
    // value, while 0 and 10 fit.
    EXPECT_HR(HResultFromErrorNumber(kErrOverflow), controls::ScrollViewPort(v.dispatch, false, 0, 40000, 10));
    // Equal ends leave a span of 0 to divide by.
    EXPECT_HR(HResultFromErrorNumber(controls::kErrDivisionByZero),
              controls::ScrollViewPort(v.dispatch, false, 5, 5, 5));
    EXPECT_EQ(v.Redraws(), 0);
}

// The view begins as 0.25 to 0.75, so its centre is 0.5; half of the new height taken off that
// centre gives top 0.
TEST(MultiTrendNavigation, HomeRecentresTheVerticalViewAndRedraws)
{
    TestViewer v;
    ASSERT_OK(v.viewer->put_viewPortWidth(1));
    ASSERT_OK(v.viewer->put_viewPortHeight(0.5));
    ASSERT_OK(v.viewer->put_viewPortTop(0.25));
    ASSERT_OK(controls::RecentreVerticalView(v.dispatch));
    double top = -1, height = -1;
    ASSERT_OK(v.viewer->get_viewPortTop(&top));
    ASSERT_OK(v.viewer->get_viewPortHeight(&height));
    // Width over height is 2: the full height, centred where the view was.
    EXPECT_DOUBLE_EQ(height, 1);
    EXPECT_DOUBLE_EQ(top, 0);
    EXPECT_EQ(v.Redraws(), 1);
}

}  // namespace
}  // namespace wren::test
