#include "controls/chart/AngularGaugeControl.h"

namespace wren::controls {
namespace {

constexpr ChartClassInfo kAngularGaugeInfo{L"DTMDataAngularGuage", ChartFamily::Gauge, KeyFamily::SingleItemWithRange, false};
constexpr SingleItemRules kAngularGaugeRules{L"Error on IDTMDataControl_SetDeviceValue", L"Error on IDTMDataControl_SetDeviceValue",
                                 true, NumberTest::GeneralNumber, UnknownUnit::OwnText};

}  // namespace

DTMDataAngularGuage::DTMDataAngularGuage() : RangeGaugeControl(L"DTMDataAngularGuage", kAngularGaugeInfo, kAngularGaugeRules) {}

HRESULT DTMDataAngularGuage::CreateConstituents()
{
    const HRESULT hr = CreateGaugeLayout();
    return FAILED(hr) ? hr : ApplyCreationValues();
}

}  // namespace wren::controls
