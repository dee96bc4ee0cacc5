#include "controls/chart/DataGaugeControl.h"

#include "platform/activation/Activation.h"
#include "platform/chart/ChartApi.h"

namespace wren::controls {
namespace {

constexpr ChartClassInfo kDataGaugeInfo{L"DTMDataGuageControl", ChartFamily::Gauge, KeyFamily::SingleItemWithRange,
                                        false};
constexpr SingleItemRules kDataGaugeRules{L"Error on IDTMDataControl_SetDeviceValue",
                                          L"Error on IDTMDataControl_SetDeviceValue", true, NumberTest::TextMarks,
                                          UnknownUnit::UnknownUnlessEmptyOrStarred};

}  // namespace

DTMDataGuageControl::DTMDataGuageControl() : RangeGaugeControl(L"DTMDataGuageControl", kDataGaugeInfo, kDataGaugeRules)
{}

HRESULT DTMDataGuageControl::CreateConstituents()
{
    const HRESULT hr = CreateGaugeLayout();
    return FAILED(hr) ? hr : ApplyCreationValues();
}

void DTMDataGuageControl::UserControl_Resize() { ResizeGauge(); }

// The dial is drawn once both range values are there.
HRESULT DTMDataGuageControl::OnDeviceValue()
{
    m_deviceValue = m_value;
    return HasRangeValues() ? DrawChart() : S_OK;
}

// Drawn again from the own value as received, once one has come.
void DTMDataGuageControl::OnDialInputChanged()
{
    if (m_deviceValue.vt == VT_EMPTY || !HasRangeValues()) return;
    DataGaugeState state = DialState();
    state.value = m_deviceValue;
    (void)Draw(state);
}

HRESULT DTMDataGuageControl::DrawChart() { return Draw(DialState()); }

// A read error is drawn at once; once it ends, the dial of the values there (none yet: blank).
void DTMDataGuageControl::OnReadErrorChanged()
{
    if (!m_readError.empty() || (m_deviceValue.vt != VT_EMPTY && HasRangeValues())) {
        (void)DrawChart();
    } else {
        SetViewerPicture(nullptr);
    }
}

HRESULT DTMDataGuageControl::Draw(const DataGaugeState& state)
{
    CComPtr<IChartApi> api;
    HRESULT hr =
        CoCreateInstance(CLSID_ChartApi, nullptr, CLSCTX_INPROC_SERVER, IID_IChartApi, reinterpret_cast<void**>(&api));
    if (SUCCEEDED(hr)) hr = DrawDataGauge(api, state, *this);
    if (FAILED(hr)) LogFailure(L"Error on createChart ", hr);
    return S_OK;
}

}  // namespace wren::controls
