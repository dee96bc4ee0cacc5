#include "controls/chart/DynamicGaugeControl.h"

namespace wren::controls {
namespace {

constexpr ChartClassInfo kDynamicGaugeInfo{L"DTMDynamicGuageControl", ChartFamily::Gauge, KeyFamily::SingleItem, true};
constexpr SingleItemRules kDynamicGaugeRules{L"Error on DataGaugeControl IDTMDataControl_SetDeviceValue",
                                 L"Error on DataGaugeControl IDTMDataControl_Value", true, NumberTest::GeneralNumber,
                                 UnknownUnit::OwnText};

}  // namespace

DTMDynamicGuageControl::DTMDynamicGuageControl() : SingleItemChartControl(L"DTMDynamicGuageControl", kDynamicGaugeInfo, kDynamicGaugeRules) {}

HRESULT DTMDynamicGuageControl::CreateConstituents()
{
    const HRESULT hr = CreateGaugeLayout();
    return FAILED(hr) ? hr : ApplyCreationValues();
}

}  // namespace wren::controls
