/*
 * Connects a single-item trend to its data deliveries. A delivered unit value is only stored; a
 * value of the control's own item first moves the range follower, whose ends are copied into
 * m_trend as the scale, and then becomes the device value. A delivery that succeeds ends in a
 * redraw request, while a failure is returned before it.
 */
#include "controls/chart/DataTrendControl.h"

namespace wren::controls {
namespace {

constexpr ChartClassInfo kDataTrendInfo{L"DTMDataTrendControl", ChartFamily::Trend, KeyFamily::SingleItem, true};
constexpr SingleItemRules kDataTrendRules{L"Error on Data TrendControl IDTMDataControl_SetDeviceValue",
                                          L"Error on IDTMDataControl_Value", false, NumberTest::GeneralNumber,
                                          UnknownUnit::OwnText};
constexpr TrendLayout kDataTrendLayout{
    9855, 5835, 375, 10320, 5535, 5520, 10575, 10575, 5775, L"ChartViewer1", {2, 0, 1, 5, 4, 3}};
// 1500 samples on a grid of DataRateTimer's interval / 100 (2.5 s), taken at each drawing; a
// one-hour window that starts at 0 ("none yet").
const SingleTrendRules kDataTrendSampling{1500, 3600,  0,   SampleGrid::Due::AtOrBeforeNow, 100, &kDataTrendRecipe,
                                          true, false, true};

}  // namespace

DTMDataTrendControl::DTMDataTrendControl()
    : SingleTrendControl(L"DTMDataTrendControl", kDataTrendInfo, kDataTrendRules, kDataTrendSampling)
{}

HRESULT DTMDataTrendControl::CreateConstituents() { return CreateTrend(kDataTrendLayout); }

HRESULT DTMDataTrendControl::get_IDtmDataSubscriptionControl_SubscriptionItems(SAFEARRAY** items)
{
    return NameArray({m_unit, L"", L"", m_name}, items);
}

HRESULT DTMDataTrendControl::IDtmDataSubscriptionControl_UpdateSubscriptionValues(BSTR name, VARIANT value)
{
    const std::wstring item = ItemName(name);
    HRESULT hr = S_OK;
    // The unit name is compared first, so it takes the delivery if both names are the same.
    if (item == m_unit) {
        hr = m_unitValue.Copy(&value);
    } else if (item == m_name) {
        // A value that is no number cannot move the range, but it is the current value now.
        if (IsSampledNumber(value)) hr = CalculateRange(value);
        // hr is still S_OK when the range step was skipped, so such a value is stored as well; a
        // failed range calculation keeps the value out.
        if (SUCCEEDED(hr)) hr = SetDeviceValue(value);
    }
    if (FAILED(hr)) return hr;
    return RequestRedraw();
}

HRESULT DTMDataTrendControl::CalculateRange(VARIANT value)
{
    // Any level other than Debug goes out as an error line.
    const HRESULT hr = m_range.Calculate(value, m_name, [this](LogLevel level, const std::wstring& line) {
        return level == LogLevel::Debug ? LogDebug(line) : LogError(line);
    });
    if (FAILED(hr)) return hr;
    // Both ends are copied only after success, so a failed value leaves the previous scale whole.
    m_trend.scaleLow = m_range.Low();
    m_trend.scaleHigh = m_range.High();
    return S_OK;
}

HRESULT DTMDataTrendControl::ResetOnInit()
{
    // Only the follower is restarted here; the ends already copied to m_trend are replaced by the
    // next successful CalculateRange.
    m_range.Restart();
    return S_OK;
}

}  // namespace wren::controls
