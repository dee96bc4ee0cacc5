#include "controls/chart/DynamicTrendControl.h"

namespace wren::controls {
namespace {

constexpr ChartClassInfo kDynamicTrendInfo{L"DtmDynamicTrend", ChartFamily::Trend, KeyFamily::SingleItem, true};
constexpr SingleItemRules kDynamicTrendRules{L"Error on Dynamic Trend IDTMDataControl_SetDeviceValue", nullptr, true,
                                 NumberTest::GeneralNumber, UnknownUnit::UnknownUnlessEmpty};
constexpr TrendLayout kDynamicTrendLayout{10620, 5745, 375, 10320, 5535, 5520, 10575, 10575, 5775, L"ChartViewer1",
                              {3, 5, 4, 0, 1, 2}};

}  // namespace

DTMDynamicTrendControl::DTMDynamicTrendControl() : SingleItemChartControl(L"DTMDynamicTrendControl", kDynamicTrendInfo, kDynamicTrendRules)
{
}

HRESULT DTMDynamicTrendControl::CreateConstituents()
{
    const HRESULT hr = CreateTrendLayout(kDynamicTrendLayout);
    return FAILED(hr) ? hr : ApplyCreationValues();
}

}  // namespace wren::controls
