/*
 * Reads and writes the chart viewer's properties through late-bound dispatch calls, so the callers
 * need only an IDispatch and a member id. The typed getters and setters share two helpers that
 * refuse a null viewer and pass failures back. On top of them, a chart is rendered to PNG bytes,
 * made into a picture and assigned to the viewer.
 */
#include "controls/trend/TrendViewer.h"

#include "controls/PictureFromBytes.h"
#include "platform/activation/Activation.h"
#include "platform/automation/AutomationError.h"
#include "platform/automation/ComVariant.h"
#include "platform/automation/DispatchDriver.h"
#include "platform/chart/ChartApi.h"
#include "platform/chart/ChartViewer.h"

namespace wren::controls {
namespace {

// Converts the value in place to the requested type, so the callers can read the matching variant
// field directly. They leave their output unchanged on failure.
[[nodiscard]] HRESULT Get(IDispatch* viewer, DISPID member, VARTYPE type, CComVariant* value)
{
    if (viewer == nullptr) return HResultFromErrorNumber(kErrObjectVariableNotSet);
    HRESULT hr = CComDispatchDriver(viewer).GetProperty(member, value);
    if (SUCCEEDED(hr)) hr = value->ChangeType(type);
    return hr;
}

// Pictures and charts are objects and are assigned by reference; the numbers go by value.
[[nodiscard]] HRESULT Put(IDispatch* viewer, DISPID member, const CComVariant& value, bool byReference)
{
    if (viewer == nullptr) return HResultFromErrorNumber(kErrObjectVariableNotSet);
    const CComDispatchDriver driver(viewer);
    return byReference ? driver.PutPropertyRef(member, &value) : driver.PutProperty(member, &value);
}

}  // namespace

HRESULT ViewerGetLong(IDispatch* viewer, DISPID member, LONG* value)
{
    CComVariant v;
    const HRESULT hr = Get(viewer, member, VT_I4, &v);
    if (SUCCEEDED(hr)) *value = v.lVal;
    return hr;
}

HRESULT ViewerPutLong(IDispatch* viewer, DISPID member, LONG value)
{
    return Put(viewer, member, CComVariant(static_cast<int>(value)), false);
}

HRESULT ViewerGetDouble(IDispatch* viewer, DISPID member, double* value)
{
    CComVariant v;
    const HRESULT hr = Get(viewer, member, VT_R8, &v);
    if (SUCCEEDED(hr)) *value = v.dblVal;
    return hr;
}

HRESULT ViewerPutDouble(IDispatch* viewer, DISPID member, double value)
{
    return Put(viewer, member, CComVariant(value), false);
}

HRESULT ViewerUpdateRequest(IDispatch* viewer)
{
    if (viewer == nullptr) return HResultFromErrorNumber(kErrObjectVariableNotSet);
    const CComVariant yes(true), no(false);
    return CComDispatchDriver(viewer).Invoke2(DISPID_ChartViewer_updateRequest, &yes, &no);
}

// A null picture is passed on as a null object, which is how the viewer's picture is cleared.
HRESULT ViewerPutPicture(IDispatch* viewer, IPicture* picture)
{
    CComPtr<IDispatch> dispatch;
    if (picture != nullptr) {
        const HRESULT hr = picture->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
        if (FAILED(hr)) return hr;
    }
    return Put(viewer, DISPID_ChartViewer_viewerPicture, CComVariant(dispatch.p), true);
}

// The caller's pointer is the cache: the object is created on the first call and reused while that
// pointer is held.
HRESULT ChartApiOnce(CComPtr<IChartApi>& api)
{
    if (api) return S_OK;
    return CoCreateInstance(CLSID_ChartApi, nullptr, CLSCTX_INPROC_SERVER, IID_IChartApi,
                            reinterpret_cast<void**>(&api));
}

HRESULT ViewerShowRendered(IDispatch* viewer, IXYChart* chart)
{
    // The old picture goes first, so a failed rendering or an unexpected result type leaves the
    // viewer without one.
    HRESULT hr = ViewerPutPicture(viewer, nullptr);
    if (FAILED(hr)) return hr;
    CComVariant bytes;
    if (FAILED(hr = chart->renderImage(kChartImagePng, &bytes))) return hr;
    // The array pointer may be read only once the type confirms a byte array.
    if (bytes.vt != (VT_ARRAY | VT_UI1)) return HResultFromErrorNumber(kErrTypeMismatch);
    return ViewerPutPicture(viewer, LoadPictureFromBytes(bytes.parray));
}

HRESULT ViewerPutChart(IDispatch* viewer, IDispatch* chart)
{
    return Put(viewer, DISPID_ChartViewer_viewerChart, CComVariant(chart), true);
}

}  // namespace wren::controls
