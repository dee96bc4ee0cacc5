/*
 * Builds the waveform's children from a fixed layout, keeps labels, bounds and arrays in m_state
 * and passes that state on when a drawing is asked for. The setters only store, so a change shows
 * after the next DrawChart, which the host calls or the viewer's view-changed event triggers.
 * CreateConstituents has to succeed before any event can arrive, because it makes the children and
 * attaches their handlers last.
 */
#include "controls/chart/WaveFormControl.h"

#include "controls/chart/TrendChildren.h"
#include "controls/trend/NavigationPictures.h"
#include "controls/trend/TrendNavigation.h"
#include "controls/trend/TrendViewer.h"
#include "platform/activation/Activation.h"
#include "platform/chart/ChartApi.h"
#include "platform/chart/ChartViewer.h"

namespace wren::controls {
namespace {

constexpr ChartClassInfo kWaveFormInfo{L"DTMWaveFormControl", ChartFamily::Surface, KeyFamily::Surface, true};
constexpr TrendLayout kWaveFormLayout{
    11130, 7305, 495, 10800, 6975, 6960, 11055, 11055, 7215, L"ChartViewer1", {3, 1, 2, 0, 5, 4}};

}  // namespace

DTMWaveFormControl::DTMWaveFormControl() : ChartControl(L"DTMWaveFormControl", kWaveFormInfo) {}

HRESULT DTMWaveFormControl::CreateConstituents()
{
    HRESULT hr = CreateTrendLayout(kWaveFormLayout);
    if (SUCCEEDED(hr)) hr = ApplyCreationValues();
    if (FAILED(hr)) return hr;
    if (FAILED(hr = ResetViewer(ViewerDispatch()))) return hr;
    SetNavigationPictures(zoomIn, ZoomOut, Home, HandScroll);
    // Must follow CreateTrendLayout, since the wiring dereferences the children; a failure further
    // up leaves them without handlers.
    WireNavigation();
    return S_OK;
}

void DTMWaveFormControl::WireNavigation()
{
    const auto tool = [this](NavigationTool which) {
        return [this, which] { (void)ApplyTool(ViewerDispatch(), which); };
    };
    HandScroll->OnClick = tool(NavigationTool::HandScroll);
    zoomIn->OnClick = tool(NavigationTool::ZoomIn);
    ZoomOut->OnClick = tool(NavigationTool::ZoomOut);
    Home->OnClick = [this] {
        HRESULT hr = ApplyTool(ViewerDispatch(), NavigationTool::Home);
        if (SUCCEEDED(hr) && m_state.xValues.vt != VT_EMPTY && m_state.yValues.vt != VT_EMPTY) {
            hr = ViewerUpdateRequest(ViewerDispatch());
        }
        // Covers both steps: hr holds ApplyTool's failure or that of the redraw request. The other
        // tools drop their result.
        if (FAILED(hr)) LogFailure(L"Error on Home_Click", hr);
    };
    WireScrollBarsAndTimer(ChartViewer1, HScrollbar, VScrollbar, false, ChartUpdateTimer);
    ChartViewer1->OnEvent = [this](DISPID dispid, DISPPARAMS*) {
        if (dispid == DISPID_ChartViewerEvents_ViewChanged) (void)DrawChart();
    };
}

HRESULT DTMWaveFormControl::put_XLabel(BSTR label)
{
    // A null BSTR means the empty string in COM, so it is mapped to empty text before the
    // assignment reads the pointer.
    m_state.xLabel = label != nullptr ? label : L"";
    return S_OK;
}

HRESULT DTMWaveFormControl::put_YLabel(BSTR label)
{
    m_state.yLabel = label != nullptr ? label : L"";
    return S_OK;
}

HRESULT DTMWaveFormControl::put_title(BSTR title)
{
    m_state.title = title != nullptr ? title : L"";
    return S_OK;
}

HRESULT DTMWaveFormControl::DrawChart()
{
    HRESULT hr = ChartApiOnce(m_chartApi);
    if (SUCCEEDED(hr))
        hr = DrawWaveform(m_chartApi, ViewerDispatch(), m_userControl.Width(), m_userControl.Height(), m_state);
    if (FAILED(hr)) LogFailure(L"Error on Trend IDtmWaveFormControl_DrawChart", hr);
    return S_OK;
}

HRESULT DTMWaveFormControl::putref_TrendDataDef(IDispatch* node)
{
    HRESULT hr = NodeOfObject(node, m_trendNode);
    if (FAILED(hr)) return hr;
    // By now the former node is gone: after a null definition get_TrendDataDef has no node to
    // return, while m_state.definition keeps what was read last.
    if (!m_trendNode) {
        (void)LogError(L"TrendNode is null for trend" + m_name);
        return S_OK;
    }
    if (FAILED(hr = ReadWaveformNode(m_trendNode, &m_state.definition)))
        LogFailure(L"Error on Trend ReadTrendNode", hr);
    return S_OK;
}

}  // namespace wren::controls
