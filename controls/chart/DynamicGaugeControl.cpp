/*
 * Runs a gauge whose range follows the values it receives. A delivery for the control's own item
 * moves m_range and then sets the device value; createChart gathers value, range, unit and entries
 * into a fresh DataGaugeState and passes it to DrawDynamicGauge with the control itself as the
 * host. Failures in deliveries, range and drawing are logged and the caller still gets S_OK.
 */
#include "controls/chart/DynamicGaugeControl.h"

#include "controls/trend/GaugeDrawings.h"
#include "controls/trend/TrendViewer.h"
#include "platform/activation/Activation.h"
#include "platform/automation/SafeArray.h"
#include "platform/chart/ChartApi.h"

namespace wren::controls {
namespace {

constexpr ChartClassInfo kDynamicGaugeInfo{L"DTMDynamicGuageControl", ChartFamily::Gauge, KeyFamily::SingleItem, true};
constexpr SingleItemRules kDynamicGaugeRules{L"Error on DataGaugeControl IDTMDataControl_SetDeviceValue",
                                             L"Error on DataGaugeControl IDTMDataControl_Value", true,
                                             NumberTest::GeneralNumber, UnknownUnit::OwnText};

}  // namespace

DTMDynamicGuageControl::DTMDynamicGuageControl()
    : SingleItemChartControl(L"DTMDynamicGuageControl", kDynamicGaugeInfo, kDynamicGaugeRules)
{}

HRESULT DTMDynamicGuageControl::CreateConstituents()
{
    const HRESULT hr = CreateGaugeLayout();
    return FAILED(hr) ? hr : ApplyCreationValues();
}

HRESULT DTMDynamicGuageControl::get_IDtmDataSubscriptionControl_SubscriptionItems(SAFEARRAY** items)
{
    if (items == nullptr) return E_POINTER;
    SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 0, 2);
    if (array == nullptr) return E_OUTOFMEMORY;
    const std::wstring names[] = {m_unit, m_name};
    // SafeArrayPutElement stores its own copy of the string, so each pass can free its BSTR. The
    // finished array belongs to the caller.
    for (LONG i = 0; i < 2; ++i) {
        CComBSTR name(names[i].c_str());
        SafeArrayPutElement(array, &i, name.m_str);
    }
    *items = array;
    return S_OK;
}

HRESULT DTMDynamicGuageControl::IDtmDataSubscriptionControl_UpdateSubscriptionValues(BSTR name, VARIANT value)
{
    // A null BSTR is a valid empty string, but std::wstring cannot be built from a null pointer.
    const std::wstring item = name != nullptr ? name : L"";
    HRESULT hr = S_OK;
    if (item == m_unit) {
        hr = m_unitValue.Copy(&value);
    } else if (item == m_name) {
        // CalculateRange logs its own failure and returns S_OK, so the value is stored even when
        // the range could not follow it.
        hr = CalculateRange(value);
        if (SUCCEEDED(hr)) hr = SetDeviceValue(value);
    }
    if (FAILED(hr)) LogFailure(L"Error on DataGaugeControl IDtmDataSubscriptionControl_UpdateSubscriptionValues", hr);
    return S_OK;
}

HRESULT DTMDynamicGuageControl::CalculateRange(VARIANT value)
{
    const HRESULT hr = m_range.Calculate(value, m_name, [this](LogLevel level, const std::wstring& line) {
        return level == LogLevel::Debug ? LogDebug(line) : ChartFrame::LogError(line);
    });
    if (FAILED(hr)) LogFailure(L"Error on CalculateRange ", hr);
    return S_OK;
}

HRESULT DTMDynamicGuageControl::createChart()
{
    // The chart interface is kept in m_chartApi between drawings, until ReleaseHeld lets it go.
    HRESULT hr = ChartApiOnce(m_chartApi);
    if (SUCCEEDED(hr)) {
        DataGaugeState state;
        state.value = m_value;
        // Before the first value has started the range both ends stay Empty. Limits, pointer
        // colour and read error are not set here and keep the struct's defaults.
        if (m_range.Started()) {
            state.lowerValue = CComVariant(m_range.Low());
            state.upperValue = CComVariant(m_range.High());
        }
        state.unitValue = m_unitValue;
        state.entries = m_entries;
        hr = DrawDynamicGauge(m_chartApi, state, *this);
    }
    if (FAILED(hr)) LogFailure(L"Error on createChart ", hr);
    return S_OK;
}

HRESULT DTMDynamicGuageControl::ResetOnInit()
{
    // Started() is what createChart asks before it uses the ends, so a restart also decides
    // whether the next drawing gets any.
    m_range.Restart();
    return S_OK;
}

void DTMDynamicGuageControl::ReleaseHeld()
{
    SingleItemChartControl::ReleaseHeld();
    // This class holds the chart interface itself, so it has to release it in addition to what the
    // base lets go.
    m_chartApi.Release();
}

}  // namespace wren::controls
