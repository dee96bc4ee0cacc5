#pragma once
// DTMWaveFormControl: the waveform, a chart control (ChartControl.h) of the surface family
// over the trends' children with ChartViewer1, like the multi-trend. Through IDtmWaveFormControl
// the host sets the labels, the x bounds and the X/Y arrays (copied) and asks for a drawing
// (controls/trend/Waveform.h); the interface's members are also bound late under its names. The
// navigation (controls/trend/TrendNavigation.h): the tool buttons write the viewer's state, Home also asks for a redraw once both arrays are there, the scroll bars
// move the view port, and the viewer's event 20 draws.
//
// Failures logged: DrawChart "Error on Trend IDtmWaveFormControl_DrawChart", the definition
// "Error on Trend ReadTrendNode" (a null definition "TrendNode is null for trend<name>"), Home
// "Error on Home_Click"; each member then succeeds.
//
// User-interface thread only.

#include "controls/DTMControlsWrenR1.h"
#include "controls/chart/ChartControl.h"
#include "controls/chart/TrendChildren.h"
#include "controls/trend/Waveform.h"
#include "platform/gendtm/ChartInterfaces.h"

DECLARE_CLSID(DTMWaveFormControl, "B75855F4-5AAA-44BC-AAF8-460A7B18A235");
DECLARE_IID(_DTMWaveFormControl, "18EB1490-49C4-4238-8CC4-CE3DAF8B8192");
inline constexpr IID DIID___DTMWaveFormControl = GuidFromLiteral("B9CAFF04-66DB-4454-A8D3-C0C7117ACD15");

struct _DTMWaveFormControl : IChartControlMembers {
protected:
    ~_DTMWaveFormControl() = default;
};

namespace wren::controls {

namespace wave_form_dispid {
inline constexpr DISPID kXLabel = chart_dispid::kFirstClassProperty;
inline constexpr DISPID kYLabel = chart_dispid::kFirstClassProperty + 1;
inline constexpr DISPID kSetXUnit = chart_dispid::kFirstClassProperty + 2;
inline constexpr DISPID kSetYUnit = chart_dispid::kFirstClassProperty + 3;
inline constexpr DISPID kSetXUpperValue = chart_dispid::kFirstClassProperty + 4;
inline constexpr DISPID kSetXLowerValue = chart_dispid::kFirstClassProperty + 5;
inline constexpr DISPID kSetXAxisValues = chart_dispid::kFirstClassProperty + 6;
inline constexpr DISPID kSetYAxisValues = chart_dispid::kFirstClassProperty + 7;
inline constexpr DISPID kTrendDataDef = chart_dispid::kFirstClassProperty + 8;
inline constexpr DISPID kTitle = chart_dispid::kFirstClassProperty + 9;
inline constexpr DISPID kDrawChart = chart_dispid::kFirstClassMethod;
}  // namespace wave_form_dispid

class DTMWaveFormControl : public ChartControl<DTMWaveFormControl, &CLSID_DTMWaveFormControl, _DTMWaveFormControl,
                                               &DIID___DTMWaveFormControl>,
                           public IDispatchImpl<IDtmWaveFormControl> {
public:
    DTMWaveFormControl();

    BEGIN_COM_MAP(DTMWaveFormControl)
        COM_INTERFACE_ENTRY(_DTMWaveFormControl)
        COM_INTERFACE_ENTRY2(IDispatch, _DTMWaveFormControl)
        COM_INTERFACE_ENTRY(IDtmControl)
        COM_INTERFACE_ENTRY(IDtmWaveFormControl)
        USER_CONTROL_COM_ENTRIES()
    END_COM_MAP()

    // IDtmWaveFormControl's members under its names, for late binding through that interface.
    BEGIN_DISPATCH_MAP(DTMWaveFormControl)
        CHART_CONTROL_DISPATCH_ENTRIES()
        CHART_CONTROL_HOST_DISPATCH_ENTRIES()
        DISP_PROPERTY(L"XLabel", wave_form_dispid::kXLabel, &DTMWaveFormControl::get_XLabel,
                      &DTMWaveFormControl::put_XLabel, VT_BSTR)
        DISP_PROPERTY(L"YLabel", wave_form_dispid::kYLabel, &DTMWaveFormControl::get_YLabel,
                      &DTMWaveFormControl::put_YLabel, VT_BSTR)
        DISP_PROPERTY_PUT(L"SetXUnit", wave_form_dispid::kSetXUnit, &DTMWaveFormControl::put_SetXUnit, VT_VARIANT)
        DISP_PROPERTY_PUT(L"SetYUnit", wave_form_dispid::kSetYUnit, &DTMWaveFormControl::put_SetYUnit, VT_VARIANT)
        DISP_PROPERTY_PUT(L"SetXUpperValue", wave_form_dispid::kSetXUpperValue, &DTMWaveFormControl::put_SetXUpperValue,
                          VT_VARIANT)
        DISP_PROPERTY_PUT(L"SetXLowerValue", wave_form_dispid::kSetXLowerValue, &DTMWaveFormControl::put_SetXLowerValue,
                          VT_VARIANT)
        DISP_PROPERTY_PUT(L"SetXAxisValues", wave_form_dispid::kSetXAxisValues, &DTMWaveFormControl::PutXValues,
                          VT_ARRAY | VT_VARIANT)
        DISP_PROPERTY_PUT(L"SetYAxisValues", wave_form_dispid::kSetYAxisValues, &DTMWaveFormControl::PutYValues,
                          VT_ARRAY | VT_VARIANT)
        DISP_METHOD(L"DrawChart", wave_form_dispid::kDrawChart, &DTMWaveFormControl::DrawChart, VT_EMPTY)
        DISP_PROPERTY(L"TrendDataDef", wave_form_dispid::kTrendDataDef, &DTMWaveFormControl::get_TrendDataDef,
                      &DTMWaveFormControl::putref_TrendDataDef, VT_DISPATCH)
        DISP_PROPERTY(L"title", wave_form_dispid::kTitle, &DTMWaveFormControl::get_title,
                      &DTMWaveFormControl::put_title, VT_BSTR)
    END_DISPATCH_MAP()

    BEGIN_MSG_MAP(DTMWaveFormControl)
        CHAIN_MSG_MAP(UserControlMap)
    END_MSG_MAP()

    HRESULT CreateConstituents() override;

    // IDtmWaveFormControl
    STDMETHOD(get_XLabel)(BSTR* label) override { return TextToBstr(m_state.xLabel, label); }
    STDMETHOD(put_XLabel)(BSTR label) override;
    STDMETHOD(get_YLabel)(BSTR* label) override { return TextToBstr(m_state.yLabel, label); }
    STDMETHOD(put_YLabel)(BSTR label) override;
    STDMETHOD(put_SetXUnit)(VARIANT) override { return S_OK; }
    STDMETHOD(put_SetYUnit)(VARIANT) override { return S_OK; }
    STDMETHOD(put_SetXUpperValue)(VARIANT value) override { return m_state.xUpper.Copy(&value); }
    STDMETHOD(put_SetXLowerValue)(VARIANT value) override { return m_state.xLower.Copy(&value); }
    STDMETHOD(put_SetXAxisValues)(SAFEARRAY** values) override { return CopyArray(values, &m_state.xValues); }
    STDMETHOD(put_SetYAxisValues)(SAFEARRAY** values) override { return CopyArray(values, &m_state.yValues); }
    STDMETHOD(DrawChart)() override;
    STDMETHOD(get_TrendDataDef)(IDispatch** node) override { return NodeOut(m_trendNode, node); }
    STDMETHOD(putref_TrendDataDef)(IDispatch* node) override;
    STDMETHOD(get_title)(BSTR* title) override { return TextToBstr(m_state.title, title); }
    STDMETHOD(put_title)(BSTR title) override;

    // The arrays as late binding hands them over (by value; copied as the vtable members do).
    HRESULT PutXValues(SAFEARRAY* values) { return put_SetXAxisValues(&values); }
    HRESULT PutYValues(SAFEARRAY* values) { return put_SetYAxisValues(&values); }

    // For tests: what the drawings read.
    const WaveformState& StateForTesting() const { return m_state; }
    ActiveXConstituent* ViewerForTesting() const { return ChartViewer1; }

private:
    void ReleaseHeld() override { m_chartApi.Release(); }
    void WireNavigation();
    CComPtr<IDispatch> ViewerDispatch() const { return ViewerDispatchOf(ChartViewer1); }

    WaveformState m_state;
    CComPtr<IXMLDOMNode> m_trendNode;
    CComPtr<IChartApi> m_chartApi;
};

}  // namespace wren::controls
