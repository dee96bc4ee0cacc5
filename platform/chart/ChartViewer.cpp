/*
 * Shows a picture in an ActiveX control and turns mouse presses and drags into changes of a view
 * port held as fractions of the full range. A chart put into the control is rendered once to PNG
 * bytes, which become the picture that OnDraw paints. Presses and drags are mapped through
 * PressArea, which looks for a plot area in that same picture. The control only moves its view
 * port and fires an event; it doesn't render the chart again, so a new picture or chart has to be
 * put to show the new view.
 */
#include "platform/chart/ChartViewer.h"

#include "platform/chart/MeterChart.h"
#include "platform/chart/PlotAreaNote.h"
#include "platform/chart/XYChart.h"
#include "platform/persist/MemoryStream.h"

#include <algorithm>
#include <cmath>

namespace wren::chart {
namespace {

// Values of mouseMode that act on the view. With any other value a press fires the pointer event
// and changes nothing.
constexpr LONG kHandScroll = 1;
constexpr LONG kZoomIn = 3;
constexpr LONG kZoomOut = 4;
constexpr double kZoomFactor = 2;
constexpr SIZEL kNaturalSize{200, 120};

// The picture of rendered bytes.
HRESULT PictureOf(const VARIANT& bytes, IPicture** picture)
{
    *picture = nullptr;
    // Only a plain byte array is accepted, the form ImageBytes produces.
    if (bytes.vt != (VT_ARRAY | VT_UI1) || bytes.parray == nullptr) return E_UNEXPECTED;
    void* data = nullptr;
    if (FAILED(SafeArrayAccessData(bytes.parray, &data))) return E_UNEXPECTED;
    LONG upper = -1;
    SafeArrayGetUBound(bytes.parray, 1, &upper);
    // The bytes are copied so that the array can be unlocked before the stream is made. With upper
    // left at -1 the copy is empty.
    const std::vector<BYTE> copy(static_cast<BYTE*>(data), static_cast<BYTE*>(data) + upper + 1);
    SafeArrayUnaccessData(bytes.parray);
    CComPtr<IStream> stream;
    HRESULT hr = CreateStreamOnBytes(copy, &stream);
    if (FAILED(hr)) return hr;
    // A size of 0 reads the whole stream. FALSE asks for the original picture data to be kept,
    // which PressArea needs when it saves the picture and searches it for the plot area.
    return OleLoadPicture(stream, 0, FALSE, IID_IPicture, reinterpret_cast<void**>(picture));
}

}  // namespace

// The extent is kept in HIMETRIC units, so the natural size in pixels has to be converted.
ChartViewer::ChartViewer() { AtlPixelToHiMetric(&kNaturalSize, &m_sizeExtent); }

HRESULT ChartViewer::OnDraw(ATL_DRAWINFO& di)
{
    const RECT r = *di.prcBounds;
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(di.hdcDraw, &r, white);
    DeleteObject(white);
    if (!m_picture) return S_OK;
    OLE_XSIZE_HIMETRIC width = 0;
    OLE_YSIZE_HIMETRIC height = 0;
    m_picture->get_Width(&width);
    m_picture->get_Height(&height);
    // Picture sizes are HIMETRIC with the origin at the bottom left. Render therefore gets the
    // full height as its source start and a negative source height, else the picture would be
    // upside down.
    SIZEL himetric{width, height}, pixels{};
    AtlHiMetricToPixel(&himetric, &pixels);
    // The picture at its own size from the top left, as much as fits.
    return m_picture->Render(di.hdcDraw, r.left, r.top, pixels.cx, pixels.cy, 0, height, width, -height, nullptr);
}

STDMETHODIMP ChartViewer::get_viewerPicture(IPictureDisp** picture)
{
    if (picture == nullptr) return E_POINTER;
    *picture = nullptr;
    // No picture is no error: the caller gets null and S_OK.
    if (!m_picture) return S_OK;
    return m_picture->QueryInterface(IID_IPictureDisp, reinterpret_cast<void**>(picture));
}

STDMETHODIMP ChartViewer::putref_viewerPicture(IPictureDisp* picture)
{
    // The new picture is fetched into a local first, so an object without IPicture leaves the
    // current one in place.
    CComPtr<IPicture> held;
    if (picture != nullptr && FAILED(picture->QueryInterface(IID_IPicture, reinterpret_cast<void**>(&held)))) {
        return DISP_E_TYPEMISMATCH;
    }
    m_picture = held;
    FireViewChange();
    return S_OK;
}

STDMETHODIMP ChartViewer::get_viewerChart(IDispatch** chart)
{
    if (chart == nullptr) return E_POINTER;
    return m_chart.CopyTo(chart);
}

STDMETHODIMP ChartViewer::putref_viewerChart(IDispatch* chart)
{
    if (chart == nullptr) {
        m_chart = nullptr;
        m_picture = nullptr;
        FireViewChange();
        return S_OK;
    }
    CComPtr<IXYChart> xy;
    CComPtr<IMeterChart> meter;
    CComVariant bytes;
    HRESULT hr = E_NOINTERFACE;
    if (SUCCEEDED(chart->QueryInterface(IID_IXYChart, reinterpret_cast<void**>(&xy)))) {
        hr = xy->renderImage(kChartImagePng, &bytes);
    } else if (SUCCEEDED(chart->QueryInterface(IID_IMeterChart, reinterpret_cast<void**>(&meter)))) {
        hr = meter->renderImage(kChartImagePng, &bytes);
    } else {
        return DISP_E_TYPEMISMATCH;
    }
    // Chart and picture are replaced together and only after rendering and loading succeed; any
    // failure before that keeps the old pair.
    if (FAILED(hr)) return hr;
    CComPtr<IPicture> picture;
    hr = PictureOf(bytes, &picture);
    if (FAILED(hr)) return hr;
    m_chart = chart;
    m_picture = picture;
    FireViewChange();
    return S_OK;
}

HRESULT ChartViewer::Put(LONG& field, LONG value)
{
    field = value;
    return S_OK;
}

HRESULT ChartViewer::PutFraction(double& field, double value)
{
    // NaN and infinity would spread through all later view port sums. The range isn't limited
    // here, so values outside 0 to 1 are stored as given.
    if (!std::isfinite(value)) return E_INVALIDARG;
    field = value;
    return S_OK;
}

STDMETHODIMP ChartViewer::updateRequest(VARIANT_BOOL, VARIANT_BOOL)
{
    ViewChanged();
    return S_OK;
}

void ChartViewer::ViewChanged()
{
    Events::FireDispatch(DISPID_ChartViewerEvents_ViewChanged, {CComVariant(true), CComVariant(false)});
}

// Saves the picture to a stream on every call, so it runs once per press and once per drag step.
PlotRectangle ChartViewer::PressArea() const
{
    if (m_picture) {
        CComPtr<IStream> stream;
        std::vector<BYTE> bytes;
        LONG size = 0;
        if (SUCCEEDED(CreateStreamOnBytes({}, &stream)) && SUCCEEDED(m_picture->SaveAsFile(stream, TRUE, &size)) &&
            SUCCEEDED(GetStreamBytes(stream, &bytes))) {
            if (auto plot = PlotAreaOf(bytes)) return *plot;
        }
    }
    RECT r{};
    if (m_hWnd != nullptr) ::GetClientRect(m_hWnd, &r);
    // At least 1 by 1, because callers divide by the width and height.
    return PlotRectangle{0, 0, static_cast<double>(std::max<LONG>(1, r.right - r.left)),
                         static_cast<double>(std::max<LONG>(1, r.bottom - r.top))};
}

void ChartViewer::Press(int button, int shift, int x, int y)
{
    Events::FireDispatch(DISPID_ChartViewerEvents_PointerEvent,
                         {CComVariant(static_cast<SHORT>(button)), CComVariant(static_cast<SHORT>(shift)),
                          CComVariant(static_cast<float>(x)), CComVariant(static_cast<float>(y))});
    // The mode is read after the event has been fired, so a change made by its handler already
    // counts for this press.
    if (button != 1 || (m_mouseMode != kZoomIn && m_mouseMode != kZoomOut)) return;
    const PlotRectangle area = PressArea();
    // The pressed point as a fraction of the full range, taken before the width changes. From the
    // full view, zooming in at three quarters of the plot gives fx 0.75, width 0.5 and left 0.5.
    const double fx = m_left + m_width * std::clamp((x - area.x) / area.width, 0.0, 1.0);
    const double fy = m_top + m_height * std::clamp((y - area.y) / area.height, 0.0, 1.0);
    const double factor = m_mouseMode == kZoomIn ? 1 / kZoomFactor : kZoomFactor;
    m_width = std::min(1.0, m_width * factor);
    m_height = std::min(1.0, m_height * factor);
    // Centres the view on the point, then pushes it back inside the range. The width is at most 1
    // by now, so the upper limit can't fall below 0.
    m_left = std::clamp(fx - m_width / 2, 0.0, 1.0 - m_width);
    m_top = std::clamp(fy - m_height / 2, 0.0, 1.0 - m_height);
    ViewChanged();
}

LRESULT ChartViewer::OnPress(UINT message, WPARAM wParam, LPARAM lParam, BOOL&)
{
    const int button = message == WM_LBUTTONDOWN ? 1 : message == WM_RBUTTONDOWN ? 2 : 4;
    const int shift = ((wParam & MK_SHIFT) != 0 ? 1 : 0) | ((wParam & MK_CONTROL) != 0 ? 2 : 0);
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    // The drag is armed before the event goes out, and its start is kept in client pixels.
    if (button == 1 && m_mouseMode == kHandScroll) {
        m_dragging = true;
        m_dragFrom = POINT{x, y};
    }
    Press(button, shift, x, y);
    return 0;
}

LRESULT ChartViewer::OnMouseMove(UINT, WPARAM wParam, LPARAM lParam, BOOL& handled)
{
    // The button state is checked too, since a release outside the window may not arrive here.
    if (!m_dragging || (wParam & MK_LBUTTON) == 0) {
        handled = FALSE;
        return 0;
    }
    const PlotRectangle area = PressArea();
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    // Dragging right moves the view left: with width 0.5, 80 pixels over a 400 pixel plot take 0.1
    // from left. The inner max keeps the clamp limits in order when a width above 1 was put.
    m_left = std::clamp(m_left - m_width * (x - m_dragFrom.x) / area.width, 0.0, std::max(0.0, 1.0 - m_width));
    m_top = std::clamp(m_top - m_height * (y - m_dragFrom.y) / area.height, 0.0, std::max(0.0, 1.0 - m_height));
    // Each step is measured from the previous one, so the start moves along.
    m_dragFrom = POINT{x, y};
    ViewChanged();
    return 0;
}

LRESULT ChartViewer::OnRelease(UINT, WPARAM, LPARAM, BOOL& handled)
{
    m_dragging = false;
    // Left unhandled so that default processing still sees the release.
    handled = FALSE;
    return 0;
}

}  // namespace wren::chart
