#pragma once
// DTMWaveFormControl: the waveform, a chart control (ChartControl.h) of the surface family
// over the trends' children with ChartViewer1, like the multi-trend. Through IDtmWaveFormControl
// the host sets the labels, the x bounds and the X/Y arrays (copied) and asks for a drawing
// (controls/trend/Waveform.h). The navigation (controls/trend/TrendNavigation.h): the tool buttons
// write the viewer's state, Home also asks for a redraw once both arrays are there, the scroll bars
// move the view port, and the viewer's event 20 draws.
//
// Failures logged: DrawChart "Error on Trend IDtmWaveFormControl_DrawChart", the definition
// "Error on Trend ReadTrendNode" (a null definition "TrendNode is null for trend<name>"), Home
// "Error on Home_Click"; each member then succeeds.
//
// User-interface thread only.

#include "controls/DTMControlsWrenR1.h"
#include "controls/chart/ChartControl.h"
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

    BEGIN_DISPATCH_MAP(DTMWaveFormControl)
        CHART_CONTROL_DISPATCH_ENTRIES()
        CHART_CONTROL_HOST_DISPATCH_ENTRIES()
    END_DISPATCH_MAP()

    BEGIN_MSG_MAP(DTMWaveFormControl)
        CHAIN_MSG_MAP(UserControlMap)
    END_MSG_MAP()

    HRESULT CreateConstituents() override;

    // IDtmWaveFormControl
    STDMETHOD(get_XLabel)(BSTR* label) override { return TextOut(m_state.xLabel, label); }
    STDMETHOD(put_XLabel)(BSTR label) override;
    STDMETHOD(get_YLabel)(BSTR* label) override { return TextOut(m_state.yLabel, label); }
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
    STDMETHOD(get_title)(BSTR* title) override { return TextOut(m_state.title, title); }
    STDMETHOD(put_title)(BSTR title) override;

    // For tests: what the drawings read.
    const WaveformState& StateForTesting() const { return m_state; }
    ActiveXConstituent* ViewerForTesting() const { return ChartViewer1; }

private:
    void ReleaseHeld() override { m_chartApi.Release(); }
    void WireNavigation();
    CComPtr<IDispatch> ViewerDispatch() const;

    WaveformState m_state;
    CComPtr<IXMLDOMNode> m_trendNode;
    CComPtr<IChartApi> m_chartApi;
};

}  // namespace wren::controls
