/*
 * Turns tool buttons, viewer presses and scroll bar positions into property writes on the chart
 * viewer. The free functions keep no state and write at once. The multi-trend class instead
 * remembers the chosen tool in its flags: Click sets them and the pointer, and Press later turns
 * them into a mouse mode. Scrolling and recentring compute a new view port from the one the viewer
 * holds, then request an update.
 */
#include "controls/trend/TrendNavigation.h"

#include "controls/trend/TrendViewer.h"
#include "platform/automation/AutomationError.h"
#include "platform/chart/ChartViewer.h"

#include <limits>

namespace wren::controls {
namespace {

[[nodiscard]] HRESULT Mode(IDispatch* viewer, LONG mode)
{
    return ViewerPutLong(viewer, DISPID_ChartViewer_mouseMode, mode);
}

[[nodiscard]] HRESULT Pointer(IDispatch* viewer, LONG style)
{
    return ViewerPutLong(viewer, DISPID_ChartViewer_pointerStyle, style);
}

[[nodiscard]] HRESULT Settings(IDispatch* viewer)
{
    const HRESULT hr = ViewerPutLong(viewer, DISPID_ChartViewer_viewSettingB, kViewSetting);
    return FAILED(hr) ? hr : ViewerPutLong(viewer, DISPID_ChartViewer_viewSettingA, kViewSetting);
}

// Subtracts in 64 bits so that the subtraction itself cannot overflow before the 16-bit check:
// 32767 - 0 passes, 32768 - 0 is refused.
[[nodiscard]] HRESULT ShortDifference(LONG a, LONG b, double* difference)
{
    const long long d = static_cast<long long>(a) - b;
    if (d < std::numeric_limits<SHORT>::min() || d > std::numeric_limits<SHORT>::max()) {
        return HResultFromErrorNumber(kErrOverflow);
    }
    *difference = static_cast<double>(d);
    return S_OK;
}

}  // namespace

// The zoom tools write the mouse mode alone, so the pointer style of the tool before them stays.
HRESULT ApplyTool(IDispatch* viewer, NavigationTool tool)
{
    HRESULT hr = S_OK;
    switch (tool) {
    case NavigationTool::HandScroll:
        if (FAILED(hr = Pointer(viewer, kPointerHandScroll)) || FAILED(hr = Mode(viewer, kMouseModeHandScroll))) {
            return hr;
        }
        return Settings(viewer);
    case NavigationTool::ZoomIn: return Mode(viewer, kMouseModeZoomIn);
    case NavigationTool::ZoomOut: return Mode(viewer, kMouseModeZoomOut);
    case NavigationTool::Home:
        if (FAILED(hr = Mode(viewer, kMouseModeHome))) return hr;
        return Pointer(viewer, kPointerHome);
    }
    return hr;
}

// The mouse mode is written only after both settings were accepted. The pointer style and the
// flags of MultiTrendNavigation are not touched.
HRESULT ResetViewer(IDispatch* viewer)
{
    HRESULT hr = ViewerPutLong(viewer, DISPID_ChartViewer_viewSettingA, kViewSetting);
    if (SUCCEEDED(hr)) hr = ViewerPutLong(viewer, DISPID_ChartViewer_viewSettingB, kViewSetting);
    return FAILED(hr) ? hr : Mode(viewer, kMouseModeHome);
}

// Flags set before a failing viewer call keep their new value, and those after it their old one,
// so the order of the steps decides what a failure leaves behind.
HRESULT MultiTrendNavigation::Click(IDispatch* viewer, NavigationTool tool)
{
    HRESULT hr = S_OK;
    switch (tool) {
    case NavigationTool::HandScroll:
        handScrollChosen = true;
        if (FAILED(hr = Pointer(viewer, kPointerHandScroll))) return hr;
        zoomOutChosen = false;
        zoomInChosen = false;
        return S_OK;
    case NavigationTool::ZoomIn:
        zoomOutChosen = false;
        zoomInChosen = true;
        handScrollChosen = false;
        return Pointer(viewer, kPointerZoomIn);
    case NavigationTool::ZoomOut:
        zoomOutChosen = true;
        if (FAILED(hr = Pointer(viewer, kPointerZoomOutUnarmed))) return hr;
        // zoomedIn tells whether a zoom-in was armed since the last Home. Without one the pointer
        // stays at the unarmed style and the mouse mode is not written.
        if (zoomedIn) {
            if (FAILED(hr = Pointer(viewer, kPointerZoomOutArmed)) || FAILED(hr = Mode(viewer, kMouseModeZoomOut))) {
                return hr;
            }
        }
        zoomInChosen = false;
        handScrollChosen = false;
        return S_OK;
    case NavigationTool::Home:
        handScrollChosen = false;
        if (FAILED(hr = Mode(viewer, kMouseModeHome)) || FAILED(hr = Pointer(viewer, kPointerHome))) return hr;
        // These are cleared only once the viewer has taken the mode and the pointer. With zoomedIn
        // false, the next zoom-out is unarmed again.
        zoomOutChosen = false;
        zoomInChosen = false;
        zoomedIn = false;
        return S_OK;
    }
    return hr;
}

// With no tool chosen, or zoom-out chosen before a zoom-in, this succeeds without writing to the
// viewer.
HRESULT MultiTrendNavigation::Press(IDispatch* viewer)
{
    HRESULT hr = S_OK;
    if (zoomInChosen) {
        if (FAILED(hr = Mode(viewer, kMouseModeZoomIn))) return hr;
        // Set only after the mode was written, so a failed press does not arm a later zoom-out.
        zoomedIn = true;
    } else if (zoomOutChosen) {
        if (zoomedIn) return Mode(viewer, kMouseModeZoomOut);
    } else if (handScrollChosen) {
        if (FAILED(hr = Mode(viewer, kMouseModeHandScroll)) || FAILED(hr = Settings(viewer))) return hr;
        zoomOutChosen = false;
        zoomInChosen = false;
    }
    return S_OK;
}

HRESULT ScrollViewPort(IDispatch* viewer, bool vertical, LONG min, LONG max, LONG value)
{
    double span = 0, place = 0, extent = 0;
    HRESULT hr = ViewerGetDouble(
        viewer, vertical ? DISPID_ChartViewer_viewPortHeight : DISPID_ChartViewer_viewPortWidth, &extent);
    if (FAILED(hr) || FAILED(hr = ShortDifference(max, min, &span)) ||
        FAILED(hr = ShortDifference(value, min, &place))) {
        return hr;
    }
    if (span == 0) return HResultFromErrorNumber(kErrDivisionByZero);
    // The start can travel only over what the view leaves free. With Min 0, Max 100, value 50 and
    // an extent of 0.4 it is 0.6 x 0.5 = 0.3; at Max it is 0.6, where the view ends exactly at 1.
    // Min above Max works too, as both differences change sign.
    const double start = (1 - extent) * (place / span);
    if (FAILED(hr = ViewerPutDouble(viewer, vertical ? DISPID_ChartViewer_viewPortTop : DISPID_ChartViewer_viewPortLeft,
                                    start))) {
        return hr;
    }
    return ViewerUpdateRequest(viewer);
}

HRESULT RecentreVerticalView(IDispatch* viewer)
{
    double top = 0, height = 0, width = 0;
    HRESULT hr = ViewerGetDouble(viewer, DISPID_ChartViewer_viewPortTop, &top);
    if (SUCCEEDED(hr)) hr = ViewerGetDouble(viewer, DISPID_ChartViewer_viewPortHeight, &height);
    if (SUCCEEDED(hr)) hr = ViewerGetDouble(viewer, DISPID_ChartViewer_viewPortWidth, &width);
    if (FAILED(hr)) return hr;
    if (height == 0) return HResultFromErrorNumber(kErrDivisionByZero);
    // The centre has to be taken before the height is overwritten. With top 0.3 and width and
    // height 0.4, the centre is 0.5 and the ratio 1, so the height becomes 1 and the top 0.
    const double centre = top + height / 2;
    const double ratio = width / height;
    if (ratio == 0) return HResultFromErrorNumber(kErrDivisionByZero);
    if (FAILED(hr = ViewerPutDouble(viewer, DISPID_ChartViewer_viewPortHeight, ratio > 1 ? 1 : 1 / ratio))) return hr;
    double newHeight = 0;
    // The height is read back so that the top is centred on what the viewer holds, not on what was
    // asked for.
    if (FAILED(hr = ViewerGetDouble(viewer, DISPID_ChartViewer_viewPortHeight, &newHeight))) return hr;
    if (FAILED(hr = ViewerPutDouble(viewer, DISPID_ChartViewer_viewPortTop, centre - newHeight / 2))) return hr;
    return ViewerUpdateRequest(viewer);
}

}  // namespace wren::controls
