#include "controls/chart/MultiTrendControl.h"

namespace wren::controls {
namespace {

constexpr ChartClassInfo kMultiTrendInfo{L"DtmDynamicTrend", ChartFamily::Surface, KeyFamily::Surface, true};
constexpr TrendLayout kMultiTrendLayout{11070, 7260, 495, 10800, 6975, 6960, 11055, 11055, 7215, L"MultiChartViewer",
                              {3, 5, 4, 0, 1, 2}};

}  // namespace

DTMMultiTrendControl::DTMMultiTrendControl() : ChartControl(L"DTMMultiTrendControl", kMultiTrendInfo) {}

HRESULT DTMMultiTrendControl::CreateConstituents()
{
    const HRESULT hr = CreateTrendLayout(kMultiTrendLayout);
    return FAILED(hr) ? hr : ApplyCreationValues();
}

}  // namespace wren::controls
