/*
 * Builds the gauge's layout and redraws its dial through a shared chart API object, passing itself
 * as the host that receives the picture and logs errors.
 */
#include "controls/chart/AngularGaugeControl.h"

#include "controls/trend/GaugeDrawings.h"
#include "controls/trend/TrendViewer.h"
#include "platform/activation/Activation.h"
#include "platform/chart/ChartApi.h"

namespace wren::controls {
namespace {

constexpr ChartClassInfo kAngularGaugeInfo{L"DTMDataAngularGuage", ChartFamily::Gauge, KeyFamily::SingleItemWithRange,
                                           false};
constexpr SingleItemRules kAngularGaugeRules{L"Error on IDTMDataControl_SetDeviceValue",
                                             L"Error on IDTMDataControl_SetDeviceValue", true,
                                             NumberTest::GeneralNumber, UnknownUnit::OwnText};

}  // namespace

DTMDataAngularGuage::DTMDataAngularGuage()
    : RangeGaugeControl(L"DTMDataAngularGuage", kAngularGaugeInfo, kAngularGaugeRules)
{}

HRESULT DTMDataAngularGuage::CreateConstituents()
{
    const HRESULT hr = CreateGaugeLayout();
    // Creation values are applied only after the layout succeeds; a layout failure is returned
    // unchanged.
    return FAILED(hr) ? hr : ApplyCreationValues();
}

HRESULT DTMDataAngularGuage::DrawChart()
{
    HRESULT hr = ChartApiOnce(m_chartApi);
    if (SUCCEEDED(hr)) {
        hr = DrawAngularGauge(m_chartApi, DialState(), *this);
    }
    // Logged, not returned: OnDeviceValue passes on this method's result, so a failed drawing does
    // not make the device value fail.
    if (FAILED(hr)) LogFailure(L"Error on createChart ", hr);
    return S_OK;
}

void DTMDataAngularGuage::ReleaseHeld()
{
    RangeGaugeControl::ReleaseHeld();
    m_chartApi.Release();
}

}  // namespace wren::controls
