#include "controls/chart/DataTrendControl.h"

namespace wren::controls {
namespace {

constexpr ChartClassInfo kDataTrendInfo{L"DTMDataTrendControl", ChartFamily::Trend, KeyFamily::SingleItem, true};
constexpr SingleItemRules kDataTrendRules{L"Error on Data TrendControl IDTMDataControl_SetDeviceValue",
                                 L"Error on IDTMDataControl_Value", false, NumberTest::GeneralNumber,
                                 UnknownUnit::OwnText};
constexpr TrendLayout kDataTrendLayout{9855, 5835, 375, 10320, 5535, 5520, 10575, 10575, 5775, L"ChartViewer1",
                              {2, 0, 1, 5, 4, 3}};

}  // namespace

DTMDataTrendControl::DTMDataTrendControl() : SingleItemChartControl(L"DTMDataTrendControl", kDataTrendInfo, kDataTrendRules) {}

HRESULT DTMDataTrendControl::CreateConstituents()
{
    const HRESULT hr = CreateTrendLayout(kDataTrendLayout);
    return FAILED(hr) ? hr : ApplyCreationValues();
}

}  // namespace wren::controls
