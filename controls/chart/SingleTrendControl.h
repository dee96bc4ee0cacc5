#pragma once
// The COM side of the data trend and the dynamic trend (SingleTrend.h): their own interface begins
// with ISingleTrendMembers (frame, appearance and data members, then the subscription members,
// createChart and yMajorTick), their dispatch map lists SINGLE_TREND_DISPATCH_ENTRIES(), and the
// class implements the subscription items and values. IDtmDataSubscriptionControl is answered
// here; the class puts it into its COM map.
//
// User-interface thread only.

#include "controls/chart/SingleItemChartControl.h"
#include "controls/chart/SingleTrend.h"
#include "platform/gendtm/ChartInterfaces.h"

struct ISingleTrendMembers : ISingleItemChartMembers {
    STDMETHOD(get_IDtmDataSubscriptionControl_SubscriptionItems)(SAFEARRAY** items) PURE;
    STDMETHOD(put_IDtmDataSubscriptionControl_SubscriptionItems)(SAFEARRAY* items) PURE;
    STDMETHOD(IDtmDataSubscriptionControl_UpdateSubscriptionValues)(BSTR name, VARIANT value) PURE;
    STDMETHOD(createChart)() PURE;
    STDMETHOD(get_yMajorTick)(double* step) PURE;

protected:
    ~ISingleTrendMembers() = default;
};

namespace single_trend_dispid {
inline constexpr DISPID kUpdateSubscriptionValues = chart_dispid::kFirstClassMethod;
inline constexpr DISPID kCreateChart = chart_dispid::kFirstClassMethod + 1;
inline constexpr DISPID kCalculateRange = chart_dispid::kFirstClassMethod + 2;
inline constexpr DISPID kSubscriptionItems = chart_dispid::kFirstClassProperty;
inline constexpr DISPID kYMajorTick = chart_dispid::kFirstClassProperty + 1;
}  // namespace single_trend_dispid

#define SINGLE_TREND_DISPATCH_ENTRIES()                                                                          \
    DISP_PROPERTY(L"IDtmDataSubscriptionControl_SubscriptionItems", single_trend_dispid::kSubscriptionItems,     \
                  &_DispatchMapClass::get_IDtmDataSubscriptionControl_SubscriptionItems,                         \
                  &_DispatchMapClass::put_IDtmDataSubscriptionControl_SubscriptionItems, VT_ARRAY | VT_BSTR)     \
    DISP_METHOD(                                                                                                 \
        L"IDtmDataSubscriptionControl_UpdateSubscriptionValues", single_trend_dispid::kUpdateSubscriptionValues, \
        &_DispatchMapClass::IDtmDataSubscriptionControl_UpdateSubscriptionValues, VT_EMPTY, VT_BSTR, VT_VARIANT) \
    DISP_METHOD(L"createChart", single_trend_dispid::kCreateChart, &_DispatchMapClass::createChart, VT_EMPTY)    \
    DISP_PROPERTY_GET(L"yMajorTick", single_trend_dispid::kYMajorTick, &_DispatchMapClass::get_yMajorTick, VT_R8)

namespace wren::controls {

template <class T, const CLSID* pclsid, class Interface, const IID* piidEvents>
class SingleTrendControl : public SingleItemChartControl<T, pclsid, Interface, piidEvents, SingleTrend>,
                           public IDispatchImpl<IDtmDataSubscriptionControl> {
public:
    STDMETHOD(put_IDtmDataSubscriptionControl_SubscriptionItems)(SAFEARRAY*) override { return S_OK; }
    STDMETHOD(createChart)() override { return this->DrawTrend(); }
    STDMETHOD(get_yMajorTick)(double* step) override { return this->YMajorTick(step); }

    // IDtmDataSubscriptionControl
    STDMETHOD(get_SubscriptionItems)(SAFEARRAY** items) override
    {
        return this->get_IDtmDataSubscriptionControl_SubscriptionItems(items);
    }
    STDMETHOD(put_SubscriptionItems)(SAFEARRAY* items) override
    {
        return put_IDtmDataSubscriptionControl_SubscriptionItems(items);
    }
    STDMETHOD(UpdateSubscriptionValues)(BSTR name, VARIANT value) override
    {
        return this->IDtmDataSubscriptionControl_UpdateSubscriptionValues(name, value);
    }

    void UserControl_Resize() override { this->ResizeTrend(); }

protected:
    using SingleItemChartControl<T, pclsid, Interface, piidEvents, SingleTrend>::SingleItemChartControl;

    // The name of a delivered item (null: the empty text).
    static std::wstring ItemName(BSTR name)
    {
        return name != nullptr ? std::wstring(name, SysStringLen(name)) : std::wstring();
    }
};

}  // namespace wren::controls
