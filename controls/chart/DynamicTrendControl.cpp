#include "controls/chart/DynamicTrendControl.h"

namespace wren::controls {
namespace {

constexpr ChartClassInfo kDynamicTrendInfo{L"DtmDynamicTrend", ChartFamily::Trend, KeyFamily::SingleItem, true};
constexpr SingleItemRules kDynamicTrendRules{L"Error on Dynamic Trend IDTMDataControl_SetDeviceValue", nullptr, true,
                                             NumberTest::GeneralNumber, UnknownUnit::UnknownUnlessEmpty};
constexpr TrendLayout kDynamicTrendLayout{
    10620, 5745, 375, 10320, 5535, 5520, 10575, 10575, 5775, L"ChartViewer1", {3, 5, 4, 0, 1, 2}};
// 2500 samples on a grid of DataRateTimer's interval / 1000 (0.25 s), taken at its ticks; a
// ten-minute window that starts at noValue ("none yet").
const SingleTrendRules kDynamicTrendSampling{
    2500, 600, kChartNoValue, SampleGrid::Due::BeforeNow, 1000, &kDynamicTrendRecipe, true, true, false};

}  // namespace

DTMDynamicTrendControl::DTMDynamicTrendControl()
    : SingleTrendControl(L"DTMDynamicTrendControl", kDynamicTrendInfo, kDynamicTrendRules, kDynamicTrendSampling)
{}

HRESULT DTMDynamicTrendControl::CreateConstituents()
{
    const HRESULT hr = CreateTrend(kDynamicTrendLayout);
    if (FAILED(hr)) return hr;
    DataRateTimer->OnTimer = [this] { (void)SampleValues(); };
    return S_OK;
}

HRESULT DTMDynamicTrendControl::get_IDtmDataSubscriptionControl_SubscriptionItems(SAFEARRAY** items)
{
    return NameArray({m_unit, m_name}, items);
}

HRESULT DTMDynamicTrendControl::IDtmDataSubscriptionControl_UpdateSubscriptionValues(BSTR name, VARIANT value)
{
    const std::wstring item = ItemName(name);
    HRESULT hr = S_OK;
    if (item == m_unit) {
        hr = m_unitValue.Copy(&value);
    } else if (item == m_name) {
        hr = SetDeviceValue(value);
    }
    if (FAILED(hr)) {
        LogFailure(L"Error on DynamicTrend Control IDtmDataSubscriptionControl_UpdateSubscriptionValues", hr);
    }
    return S_OK;
}

HRESULT DTMDynamicTrendControl::OnDeviceValue()
{
    // Enabled again would restart the timer: values faster than its interval would hold off the tick.
    if (!DataRateTimer->Enabled()) DataRateTimer->SetEnabled(true);
    return RequestRedraw();
}

}  // namespace wren::controls
