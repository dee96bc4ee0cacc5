#include "controls/chart/WaveFormControl.h"

namespace wren::controls {
namespace {

constexpr ChartClassInfo kWaveFormInfo{L"DTMWaveFormControl", ChartFamily::Surface, KeyFamily::Surface, true};
constexpr TrendLayout kWaveFormLayout{11130, 7305, 495, 10800, 6975, 6960, 11055, 11055, 7215, L"ChartViewer1",
                              {3, 1, 2, 0, 5, 4}};

}  // namespace

DTMWaveFormControl::DTMWaveFormControl() : ChartControl(L"DTMWaveFormControl", kWaveFormInfo) {}

HRESULT DTMWaveFormControl::CreateConstituents()
{
    const HRESULT hr = CreateTrendLayout(kWaveFormLayout);
    return FAILED(hr) ? hr : ApplyCreationValues();
}

}  // namespace wren::controls
