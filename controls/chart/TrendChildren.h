#pragma once
// What the trend controls wire alike on their designer children: the viewer reached late-bound,
// the scroll bars that move its view port (controls/trend/TrendNavigation.h) and ChartUpdateTimer,
// whose event asks the viewer for a redraw. The handlers have no failure handling of their own: a
// failing viewer call ends them at that step.
//
// User-interface thread only.

#include "platform/com/ComPtr.h"
#include "platform/usercontrol/Constituents.h"

namespace wren::controls {

// The viewer child's IDispatch (null when the child holds no control).
CComPtr<IDispatch> ViewerDispatchOf(const ActiveXConstituent* viewer);

// HScrollbar's Scroll and Change, VScrollbar's Scroll (and its Change where verticalChange) set the
// view port's left or top and ask for a redraw; the timer's event asks for a redraw.
void WireScrollBarsAndTimer(ActiveXConstituent* viewer, ScrollBar* horizontal, ScrollBar* vertical, bool verticalChange,
                            Timer* updateTimer);

}  // namespace wren::controls
