#pragma once
// DTMDynamicGuageControl: the dynamic gauge, a single-item chart control (SingleItemChartControl.h)
// with the gauges' Label1 over ChartViewer1, whose Visible shows and hides both. It publishes
// neither IDTMDataControl_Name (the persisted name key uses the one stored name) nor
// IDtmControl_GenericDtm / IDtmControl_DtmContainer on its own interface (IDtmControl has them),
// and answers no IDTMEnumeration1.
//
// It subscribes its unit item and its own item. Each own value first moves the range that follows
// the values (CalculateRange, controls/trend/RangeFollower.h: its lines at debug level, a value
// that is no number logged as "Error on CalculateRange " and the range kept), then becomes the
// device value, which draws the dial (controls/trend/GaugeDrawings.h) with one chart API object
// for all drawings. Init restarts the range. Failures of the subscription member are logged
// ("Error on DataGaugeControl IDtmDataSubscriptionControl_UpdateSubscriptionValues").
//
// User-interface thread only.

#include "controls/DTMControlsWrenR1.h"
#include "controls/chart/DataGaugeDrawing.h"
#include "controls/chart/SingleItemChartControl.h"
#include "controls/trend/RangeFollower.h"
#include "platform/gendtm/ChartInterfaces.h"

DECLARE_CLSID(DTMDynamicGuageControl, "A17EFD21-AAEA-4C51-96E2-93ACEF6F2F4A");
DECLARE_IID(_DTMDynamicGuageControl, "BFEBCC63-2044-48DC-ADAC-28667F3CC6CC");
inline constexpr IID DIID___DTMDynamicGuageControl = GuidFromLiteral("DD4748C9-9AAF-4E72-BDE5-EBD28F473F7F");

struct _DTMDynamicGuageControl : ISingleItemChartMembers {
    STDMETHOD(get_IDtmDataSubscriptionControl_SubscriptionItems)(SAFEARRAY** items) PURE;
    STDMETHOD(put_IDtmDataSubscriptionControl_SubscriptionItems)(SAFEARRAY* items) PURE;
    STDMETHOD(IDtmDataSubscriptionControl_UpdateSubscriptionValues)(BSTR name, VARIANT value) PURE;
    STDMETHOD(CalculateRange)(VARIANT value) PURE;
    STDMETHOD(createChart)() PURE;

protected:
    ~_DTMDynamicGuageControl() = default;
};

namespace wren::controls {

inline constexpr int kDynamicGaugeViewerHeight = 148;

namespace dynamic_gauge_dispid {
inline constexpr DISPID kUpdateSubscriptionValues = chart_dispid::kFirstClassMethod;
inline constexpr DISPID kCalculateRange = chart_dispid::kFirstClassMethod + 1;
inline constexpr DISPID kCreateChart = chart_dispid::kFirstClassMethod + 2;
inline constexpr DISPID kSubscriptionItems = chart_dispid::kFirstClassProperty;
}  // namespace dynamic_gauge_dispid

class DTMDynamicGuageControl : public SingleItemChartControl<DTMDynamicGuageControl, &CLSID_DTMDynamicGuageControl,
                                                             _DTMDynamicGuageControl, &DIID___DTMDynamicGuageControl>,
                               public IDispatchImpl<IDtmDataSubscriptionControl>,
                               private DataGaugeHost {
public:
    DTMDynamicGuageControl();

    BEGIN_COM_MAP(DTMDynamicGuageControl)
        COM_INTERFACE_ENTRY(_DTMDynamicGuageControl)
        COM_INTERFACE_ENTRY2(IDispatch, _DTMDynamicGuageControl)
        COM_INTERFACE_ENTRY(IDtmControl)
        COM_INTERFACE_ENTRY(IDTMEnumeration)
        COM_INTERFACE_ENTRY(IDtmDataSubscriptionControl)
        USER_CONTROL_COM_ENTRIES()
    END_COM_MAP()

    BEGIN_DISPATCH_MAP(DTMDynamicGuageControl)
        CHART_CONTROL_DISPATCH_ENTRIES()
        CHART_APPEARANCE_DISPATCH_ENTRIES()
        SINGLE_ITEM_DISPATCH_ENTRIES()
        DISP_PROPERTY(L"IDtmDataSubscriptionControl_SubscriptionItems", dynamic_gauge_dispid::kSubscriptionItems,
                      &DTMDynamicGuageControl::get_IDtmDataSubscriptionControl_SubscriptionItems,
                      &DTMDynamicGuageControl::put_IDtmDataSubscriptionControl_SubscriptionItems, VT_ARRAY | VT_BSTR)
        DISP_METHOD(L"IDtmDataSubscriptionControl_UpdateSubscriptionValues",
                    dynamic_gauge_dispid::kUpdateSubscriptionValues,
                    &DTMDynamicGuageControl::IDtmDataSubscriptionControl_UpdateSubscriptionValues, VT_EMPTY, VT_BSTR,
                    VT_VARIANT)
        DISP_METHOD(L"CalculateRange", dynamic_gauge_dispid::kCalculateRange, &DTMDynamicGuageControl::CalculateRange,
                    VT_EMPTY, VT_VARIANT)
        DISP_METHOD(L"createChart", dynamic_gauge_dispid::kCreateChart, &DTMDynamicGuageControl::createChart, VT_EMPTY)
    END_DISPATCH_MAP()

    BEGIN_MSG_MAP(DTMDynamicGuageControl)
        CHAIN_MSG_MAP(UserControlMap)
    END_MSG_MAP()

    HRESULT CreateConstituents() override;
    // As the other gauges, with a viewer 148 pixels high.
    void UserControl_Resize() override { ResizeGauge(kDynamicGaugeViewerHeight); }

    STDMETHOD(get_IDtmDataSubscriptionControl_SubscriptionItems)(SAFEARRAY** items) override;
    STDMETHOD(put_IDtmDataSubscriptionControl_SubscriptionItems)(SAFEARRAY*) override { return S_OK; }
    STDMETHOD(IDtmDataSubscriptionControl_UpdateSubscriptionValues)(BSTR name, VARIANT value) override;
    STDMETHOD(CalculateRange)(VARIANT value) override;
    STDMETHOD(createChart)() override;

    // IDtmDataSubscriptionControl
    STDMETHOD(get_SubscriptionItems)(SAFEARRAY** items) override
    {
        return get_IDtmDataSubscriptionControl_SubscriptionItems(items);
    }
    STDMETHOD(put_SubscriptionItems)(SAFEARRAY* items) override
    {
        return put_IDtmDataSubscriptionControl_SubscriptionItems(items);
    }
    STDMETHOD(UpdateSubscriptionValues)(BSTR name, VARIANT value) override
    {
        return IDtmDataSubscriptionControl_UpdateSubscriptionValues(name, value);
    }

    // For tests: the range and the viewer.
    const RangeFollower& RangeForTesting() const { return m_range; }
    ActiveXConstituent* ViewerForTesting() const { return ChartViewer1; }

private:
    HRESULT OnDeviceValue() override { return createChart(); }
    HRESULT ResetOnInit() override;
    void ReleaseHeld() override;
    // DataGaugeHost
    void SetPicture(IPicture* picture) override { SetViewerPicture(picture); }
    HRESULT LogError(const std::wstring& line) override { return ChartFrame::LogError(line); }

    RangeFollower m_range{{LogLevel::Debug, true}};
    CComPtr<IChartApi> m_chartApi;
};

}  // namespace wren::controls
