/*
 * Turns scroll and timer events into late-bound calls on the viewer; its IDispatch is looked up
 * again at each event, so a control placed in the child after the wiring is still reached.
 */
#include "controls/chart/TrendChildren.h"

#include "controls/trend/TrendNavigation.h"
#include "controls/trend/TrendViewer.h"

namespace wren::controls {

CComPtr<IDispatch> ViewerDispatchOf(const ActiveXConstituent* viewer)
{
    CComPtr<IDispatch> dispatch;
    if (viewer != nullptr && viewer->Control() != nullptr) {
        viewer->Control()->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
    }
    return dispatch;
}

void WireScrollBarsAndTimer(ActiveXConstituent* viewer, ScrollBar* horizontal, ScrollBar* vertical, bool verticalChange,
                            Timer* updateTimer)
{
    // The handlers keep raw pointers, so the viewer and both bars must outlive them; range and
    // value are read when the event fires.
    const auto scroll = [viewer](ScrollBar* bar, bool isVertical) {
        return [viewer, bar, isVertical] {
            (void)ScrollViewPort(ViewerDispatchOf(viewer), isVertical, bar->Min(), bar->Max(), bar->Value());
        };
    };
    horizontal->OnScroll = scroll(horizontal, false);
    horizontal->OnChange = scroll(horizontal, false);
    vertical->OnScroll = scroll(vertical, true);
    if (verticalChange) vertical->OnChange = scroll(vertical, true);
    updateTimer->OnTimer = [viewer] { (void)ViewerUpdateRequest(ViewerDispatchOf(viewer)); };
}

}  // namespace wren::controls
