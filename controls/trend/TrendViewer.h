#pragma once
// The chart viewer's members as the trend controls reach them: late-bound, by the viewer's DISPIDs
// (platform/chart/ChartViewer.h), so that any viewer object serves. Failures of the viewer come
// back unchanged.
//
// User-interface thread only, as the viewer.

#include "platform/automation/Dispatch.h"
#include "platform/chart/ChartInterfaces.h"
#include "platform/com/ComPtr.h"
#include "platform/gdi/Picture.h"

namespace wren::controls {

[[nodiscard]] HRESULT ViewerGetLong(IDispatch* viewer, DISPID member, LONG* value);
[[nodiscard]] HRESULT ViewerPutLong(IDispatch* viewer, DISPID member, LONG value);
[[nodiscard]] HRESULT ViewerGetDouble(IDispatch* viewer, DISPID member, double* value);
[[nodiscard]] HRESULT ViewerPutDouble(IDispatch* viewer, DISPID member, double value);
// updateRequest(True, False): the viewer answers with its event 20.
[[nodiscard]] HRESULT ViewerUpdateRequest(IDispatch* viewer);
// The picture shown (null: none), put by reference.
[[nodiscard]] HRESULT ViewerPutPicture(IDispatch* viewer, IPicture* picture);
// The chart component's API object of a control, made at its first use and kept.
[[nodiscard]] HRESULT ChartApiOnce(CComPtr<IChartApi>& api);
// Clears the viewer's picture, renders the chart and shows the result (a failure after the clearing
// leaves the viewer empty).
[[nodiscard]] HRESULT ViewerShowRendered(IDispatch* viewer, IXYChart* chart);
// A chart of the component for the viewer to render and show, put by reference.
[[nodiscard]] HRESULT ViewerPutChart(IDispatch* viewer, IDispatch* chart);

}  // namespace wren::controls
