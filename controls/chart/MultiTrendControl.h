#pragma once
// DTMMultiTrendControl: the multi-trend, a chart control (ChartControl.h) of the surface family
// over the trends' children with its viewer MultiChartViewer: no appearance members, its own surface
// takes the container colour, it starts invisible and logs as "DtmDynamicTrend".
//
// The host hands it a trend definition (controls/trend/MultiTrend.h: the main item and its range,
// alert and limit bands, with the business object evaluating the bands' conditions), subscribes the
// two items of the y-axis bounds (IDtmDataSubscriptionControl) and sets the current values through
// IDtmTrendControl (also public on the own interface as IDtmTrendControl_<member>). Setting the
// item value enables DataRateTimer and asks the viewer for a redraw; the viewer's event 20 then
// samples and draws:
//
// - Sampling: the sample times due since the last pass, on a grid whose step is DataRateTimer's
//   interval / 100 seconds (2.5 s at 250 ms), at most one history length of them after a pause;
//   every sample appends to all eight histories together with the values current at the pass.
// - Drawing: a new XY chart handed to the viewer by reference, over a one-hour window.
//
// Navigation (controls/trend/TrendNavigation.h): the tool buttons only choose a tool, a press on the
// viewer (its event 23) arms the mouse mode and redraws, Home clears the choice and recentres the
// vertical view, the scroll bars move the view port (the vertical one on Scroll only).
// ChartUpdateTimer's event asks for a redraw.
//
// Failures logged, after which the member succeeds: "Error on Trend ReadTrendNode", "Error on
// createChart ", "Error on MultiTrend IDtmDataSubscriptionControl_SubscriptionItems", "Error on
// MultiTrend IDtmDataSubscriptionControl_UpdateSubscriptionValues"; a null definition logs
// "TrendNode is null for trend<name>". An object that is no XML node fails TrendDataDef.
//
// User-interface thread only.

#include "controls/DTMControlsWrenR1.h"
#include "controls/chart/ChartControl.h"
#include "controls/chart/TrendChildren.h"
#include "controls/trend/MultiTrend.h"
#include "controls/trend/TrendNavigation.h"
#include "controls/trend/TrendSampling.h"
#include "platform/gendtm/ChartInterfaces.h"

DECLARE_CLSID(DTMMultiTrendControl, "A4CF55E5-C21A-42DC-AEA4-5D74E0FDD836");
DECLARE_IID(_DTMMultiTrendControl, "7ACACD4F-D6C5-466E-BB30-5368D131ED9A");
inline constexpr IID DIID___DTMMultiTrendControl = GuidFromLiteral("D85883E9-49B7-45CA-B439-38ED15F6FB71");

struct _DTMMultiTrendControl : IChartControlMembers {
    STDMETHOD(get_IDtmTrendControl_TrendDataDef)(IDispatch** node) PURE;
    STDMETHOD(putref_IDtmTrendControl_TrendDataDef)(IDispatch* node) PURE;
    STDMETHOD(get_IDtmTrendControl_ItemValue)(VARIANT* value) PURE;
    STDMETHOD(put_IDtmTrendControl_ItemValue)(VARIANT value) PURE;
    STDMETHOD(get_IDtmTrendControl_RangeHighValue)(VARIANT* value) PURE;
    STDMETHOD(put_IDtmTrendControl_RangeHighValue)(VARIANT value) PURE;
    STDMETHOD(get_IDtmTrendControl_RangeLowValue)(VARIANT* value) PURE;
    STDMETHOD(put_IDtmTrendControl_RangeLowValue)(VARIANT value) PURE;
    STDMETHOD(get_IDtmTrendControl_AlertHighValue)(VARIANT* value) PURE;
    STDMETHOD(put_IDtmTrendControl_AlertHighValue)(VARIANT value) PURE;
    STDMETHOD(get_IDtmTrendControl_AlertLowValue)(VARIANT* value) PURE;
    STDMETHOD(put_IDtmTrendControl_AlertLowValue)(VARIANT value) PURE;
    STDMETHOD(get_IDtmTrendControl_LimitHighValue)(VARIANT* value) PURE;
    STDMETHOD(put_IDtmTrendControl_LimitHighValue)(VARIANT value) PURE;
    STDMETHOD(get_IDtmTrendControl_LimitLowValue)(VARIANT* value) PURE;
    STDMETHOD(put_IDtmTrendControl_LimitLowValue)(VARIANT value) PURE;
    STDMETHOD(get_IDtmTrendControl_XLabel)(BSTR* label) PURE;
    STDMETHOD(put_IDtmTrendControl_XLabel)(BSTR label) PURE;
    STDMETHOD(get_IDtmTrendControl_YLabel)(BSTR* label) PURE;
    STDMETHOD(put_IDtmTrendControl_YLabel)(BSTR label) PURE;
    // Kept for the interface's shape: a put does nothing, a get gives the empty text.
    STDMETHOD(get_IDtmTrendControl_LowerRange)(BSTR* text) PURE;
    STDMETHOD(put_IDtmTrendControl_LowerRange)(BSTR text) PURE;
    STDMETHOD(get_IDtmTrendControl_UpperRange)(BSTR* text) PURE;
    STDMETHOD(put_IDtmTrendControl_UpperRange)(BSTR text) PURE;

protected:
    ~_DTMMultiTrendControl() = default;
};

namespace wren::controls {

namespace multi_trend_dispid {
inline constexpr DISPID kTrendDataDef = chart_dispid::kFirstClassProperty;
inline constexpr DISPID kItemValue = chart_dispid::kFirstClassProperty + 1;
inline constexpr DISPID kRangeHighValue = chart_dispid::kFirstClassProperty + 2;
inline constexpr DISPID kRangeLowValue = chart_dispid::kFirstClassProperty + 3;
inline constexpr DISPID kAlertHighValue = chart_dispid::kFirstClassProperty + 4;
inline constexpr DISPID kAlertLowValue = chart_dispid::kFirstClassProperty + 5;
inline constexpr DISPID kLimitHighValue = chart_dispid::kFirstClassProperty + 6;
inline constexpr DISPID kLimitLowValue = chart_dispid::kFirstClassProperty + 7;
inline constexpr DISPID kXLabel = chart_dispid::kFirstClassProperty + 8;
inline constexpr DISPID kYLabel = chart_dispid::kFirstClassProperty + 9;
inline constexpr DISPID kLowerRange = chart_dispid::kFirstClassProperty + 10;
inline constexpr DISPID kUpperRange = chart_dispid::kFirstClassProperty + 11;
// The members of the implemented interfaces under their own names (late binding through
// IDtmTrendControl and IDtmDataSubscriptionControl).
inline constexpr DISPID kInterfaceTrendDataDef = chart_dispid::kFirstClassProperty + 0x20;
inline constexpr DISPID kInterfaceItemValue = kInterfaceTrendDataDef + 1;
inline constexpr DISPID kInterfaceRangeHighValue = kInterfaceTrendDataDef + 2;
inline constexpr DISPID kInterfaceRangeLowValue = kInterfaceTrendDataDef + 3;
inline constexpr DISPID kInterfaceAlertHighValue = kInterfaceTrendDataDef + 4;
inline constexpr DISPID kInterfaceAlertLowValue = kInterfaceTrendDataDef + 5;
inline constexpr DISPID kInterfaceLimitHighValue = kInterfaceTrendDataDef + 6;
inline constexpr DISPID kInterfaceLimitLowValue = kInterfaceTrendDataDef + 7;
inline constexpr DISPID kInterfaceXLabel = kInterfaceTrendDataDef + 8;
inline constexpr DISPID kInterfaceYLabel = kInterfaceTrendDataDef + 9;
inline constexpr DISPID kSubscriptionItems = kInterfaceTrendDataDef + 10;
inline constexpr DISPID kUpdateSubscriptionValues = chart_dispid::kFirstClassMethod;
}  // namespace multi_trend_dispid

// The values set through IDtmTrendControl, in the interface's order.
enum class TrendValue { Item, RangeHigh, RangeLow, AlertHigh, AlertLow, LimitHigh, LimitLow };

#define MULTI_TREND_VALUE_MEMBERS(Name, Slot)                                                                         \
    STDMETHOD(get_IDtmTrendControl_##Name)(VARIANT * value) override                                                  \
    {                                                                                                                 \
        return GetTrendValue(TrendValue::Slot, value);                                                                \
    }                                                                                                                 \
    STDMETHOD(put_IDtmTrendControl_##Name)(VARIANT value) override { return PutTrendValue(TrendValue::Slot, value); } \
    STDMETHOD(get_##Name)(VARIANT * value) override { return GetTrendValue(TrendValue::Slot, value); }                \
    STDMETHOD(put_##Name)(VARIANT value) override { return PutTrendValue(TrendValue::Slot, value); }

#define MULTI_TREND_VALUE_DISPATCH(Name, Id)                                                                \
    DISP_PROPERTY(L"IDtmTrendControl_" #Name, multi_trend_dispid::k##Id, &DTMMultiTrendControl::get_##Name, \
                  &DTMMultiTrendControl::put_##Name, VT_VARIANT)                                            \
    DISP_PROPERTY(L"" #Name, multi_trend_dispid::kInterface##Id, &DTMMultiTrendControl::get_##Name,         \
                  &DTMMultiTrendControl::put_##Name, VT_VARIANT)

class DTMMultiTrendControl : public ChartControl<DTMMultiTrendControl, &CLSID_DTMMultiTrendControl,
                                                 _DTMMultiTrendControl, &DIID___DTMMultiTrendControl>,
                             public IDispatchImpl<IDtmTrendControl>,
                             public IDispatchImpl<IDtmDataSubscriptionControl> {
public:
    DTMMultiTrendControl();

    BEGIN_COM_MAP(DTMMultiTrendControl)
        COM_INTERFACE_ENTRY(_DTMMultiTrendControl)
        COM_INTERFACE_ENTRY2(IDispatch, _DTMMultiTrendControl)
        COM_INTERFACE_ENTRY(IDtmControl)
        COM_INTERFACE_ENTRY(IDtmTrendControl)
        COM_INTERFACE_ENTRY(IDtmDataSubscriptionControl)
        USER_CONTROL_COM_ENTRIES()
    END_COM_MAP()

    BEGIN_DISPATCH_MAP(DTMMultiTrendControl)
        CHART_CONTROL_DISPATCH_ENTRIES()
        CHART_CONTROL_HOST_DISPATCH_ENTRIES()
        DISP_PROPERTY(L"IDtmTrendControl_TrendDataDef", multi_trend_dispid::kTrendDataDef,
                      &DTMMultiTrendControl::get_TrendDataDef, &DTMMultiTrendControl::putref_TrendDataDef, VT_DISPATCH)
        DISP_PROPERTY(L"TrendDataDef", multi_trend_dispid::kInterfaceTrendDataDef,
                      &DTMMultiTrendControl::get_TrendDataDef, &DTMMultiTrendControl::putref_TrendDataDef, VT_DISPATCH)
        MULTI_TREND_VALUE_DISPATCH(ItemValue, ItemValue)
        MULTI_TREND_VALUE_DISPATCH(RangeHighValue, RangeHighValue)
        MULTI_TREND_VALUE_DISPATCH(RangeLowValue, RangeLowValue)
        MULTI_TREND_VALUE_DISPATCH(AlertHighValue, AlertHighValue)
        MULTI_TREND_VALUE_DISPATCH(AlertLowValue, AlertLowValue)
        MULTI_TREND_VALUE_DISPATCH(LimitHighValue, LimitHighValue)
        MULTI_TREND_VALUE_DISPATCH(LimitLowValue, LimitLowValue)
        DISP_PROPERTY(L"IDtmTrendControl_XLabel", multi_trend_dispid::kXLabel, &DTMMultiTrendControl::get_XLabel,
                      &DTMMultiTrendControl::put_XLabel, VT_BSTR)
        DISP_PROPERTY(L"XLabel", multi_trend_dispid::kInterfaceXLabel, &DTMMultiTrendControl::get_XLabel,
                      &DTMMultiTrendControl::put_XLabel, VT_BSTR)
        DISP_PROPERTY(L"IDtmTrendControl_YLabel", multi_trend_dispid::kYLabel, &DTMMultiTrendControl::get_YLabel,
                      &DTMMultiTrendControl::put_YLabel, VT_BSTR)
        DISP_PROPERTY(L"YLabel", multi_trend_dispid::kInterfaceYLabel, &DTMMultiTrendControl::get_YLabel,
                      &DTMMultiTrendControl::put_YLabel, VT_BSTR)
        DISP_PROPERTY(L"IDtmTrendControl_LowerRange", multi_trend_dispid::kLowerRange,
                      &DTMMultiTrendControl::get_IDtmTrendControl_LowerRange,
                      &DTMMultiTrendControl::put_IDtmTrendControl_LowerRange, VT_BSTR)
        DISP_PROPERTY(L"IDtmTrendControl_UpperRange", multi_trend_dispid::kUpperRange,
                      &DTMMultiTrendControl::get_IDtmTrendControl_UpperRange,
                      &DTMMultiTrendControl::put_IDtmTrendControl_UpperRange, VT_BSTR)
        DISP_PROPERTY(L"SubscriptionItems", multi_trend_dispid::kSubscriptionItems,
                      &DTMMultiTrendControl::get_SubscriptionItems, &DTMMultiTrendControl::put_SubscriptionItems,
                      VT_ARRAY | VT_BSTR)
        DISP_METHOD(L"UpdateSubscriptionValues", multi_trend_dispid::kUpdateSubscriptionValues,
                    &DTMMultiTrendControl::UpdateSubscriptionValues, VT_EMPTY, VT_BSTR, VT_VARIANT)
    END_DISPATCH_MAP()

    BEGIN_MSG_MAP(DTMMultiTrendControl)
        CHAIN_MSG_MAP(UserControlMap)
    END_MSG_MAP()

    HRESULT CreateConstituents() override;
    void UserControl_Resize() override;

    // IDtmTrendControl, and the same on the own interface.
    STDMETHOD(get_TrendDataDef)(IDispatch** node) override { return NodeOut(m_trendNode, node); }
    STDMETHOD(putref_TrendDataDef)(IDispatch* node) override;
    MULTI_TREND_VALUE_MEMBERS(ItemValue, Item)
    MULTI_TREND_VALUE_MEMBERS(RangeHighValue, RangeHigh)
    MULTI_TREND_VALUE_MEMBERS(RangeLowValue, RangeLow)
    MULTI_TREND_VALUE_MEMBERS(AlertHighValue, AlertHigh)
    MULTI_TREND_VALUE_MEMBERS(AlertLowValue, AlertLow)
    MULTI_TREND_VALUE_MEMBERS(LimitHighValue, LimitHigh)
    MULTI_TREND_VALUE_MEMBERS(LimitLowValue, LimitLow)
    STDMETHOD(get_XLabel)(BSTR* label) override { return TextToBstr(m_state.xLabel, label); }
    STDMETHOD(put_XLabel)(BSTR label) override;
    STDMETHOD(get_YLabel)(BSTR* label) override { return TextToBstr(m_state.yLabel, label); }
    STDMETHOD(put_YLabel)(BSTR label) override;
    STDMETHOD(get_IDtmTrendControl_TrendDataDef)(IDispatch** node) override { return get_TrendDataDef(node); }
    STDMETHOD(putref_IDtmTrendControl_TrendDataDef)(IDispatch* node) override { return putref_TrendDataDef(node); }
    STDMETHOD(get_IDtmTrendControl_XLabel)(BSTR* label) override { return get_XLabel(label); }
    STDMETHOD(put_IDtmTrendControl_XLabel)(BSTR label) override { return put_XLabel(label); }
    STDMETHOD(get_IDtmTrendControl_YLabel)(BSTR* label) override { return get_YLabel(label); }
    STDMETHOD(put_IDtmTrendControl_YLabel)(BSTR label) override { return put_YLabel(label); }
    STDMETHOD(get_IDtmTrendControl_LowerRange)(BSTR* text) override { return TextToBstr(std::wstring(), text); }
    STDMETHOD(put_IDtmTrendControl_LowerRange)(BSTR) override { return S_OK; }
    STDMETHOD(get_IDtmTrendControl_UpperRange)(BSTR* text) override { return TextToBstr(std::wstring(), text); }
    STDMETHOD(put_IDtmTrendControl_UpperRange)(BSTR) override { return S_OK; }

    // IDtmDataSubscriptionControl
    STDMETHOD(get_SubscriptionItems)(SAFEARRAY** items) override;
    STDMETHOD(put_SubscriptionItems)(SAFEARRAY*) override { return S_OK; }
    STDMETHOD(UpdateSubscriptionValues)(BSTR name, VARIANT value) override;

    // The viewer's drawing: samples what is due, then hands the viewer a new chart.
    void createChart();

    // For tests: what the drawings read, the navigation choices and the children.
    const MultiTrendState& StateForTesting() const { return m_state; }
    const MultiTrendNavigation& NavigationForTesting() const { return m_navigation; }
    double NextSampleTimeForTesting() const { return m_grid.Next(); }
    ActiveXConstituent* ViewerForTesting() const { return MultiChartViewer; }

private:
    [[nodiscard]] HRESULT GetTrendValue(TrendValue slot, VARIANT* value);
    [[nodiscard]] HRESULT PutTrendValue(TrendValue slot, const VARIANT& value);
    CComVariant& ValueOf(TrendValue slot);
    [[nodiscard]] HRESULT SampleValues();
    void ReadDefinition();
    void WireNavigation();
    CComPtr<IDispatch> ViewerDispatch() const { return ViewerDispatchOf(MultiChartViewer); }
    void ReleaseHeld() override { m_chartApi.Release(); }

    CComPtr<IXMLDOMNode> m_trendNode;
    CComPtr<IChartApi> m_chartApi;
    MultiTrendState m_state;
    MultiTrendValues m_values;
    ValueTimeline<MultiTrendValues> m_valuesOverTime;
    TrendClock m_clock;
    SampleGrid m_grid{0, SampleGrid::Due::AtOrBeforeNow};
    MultiTrendNavigation m_navigation;
};

#undef MULTI_TREND_VALUE_MEMBERS

}  // namespace wren::controls
