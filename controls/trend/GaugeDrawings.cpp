/*
 * Builds a half-circle dial from a gauge's state and hands the rendered image to the gauge's host.
 * Both entry points follow one path: StartMeter creates the meter, the value and the two range
 * ends are tested, a scaled dial or a bare one with a no-value pointer follows, and FinishDial
 * writes the text, renders and sets the picture. The scale has to be set before the zones are
 * added or the ticks are read, since both are expressed in its values. The host is touched in
 * FinishDial alone, and each step passes its failure straight up.
 */
#include "controls/trend/GaugeDrawings.h"

#include "controls/PictureFromBytes.h"
#include "controls/chart/DataMembers.h"
#include "controls/chart/GaugeDefinition.h"
#include "controls/trend/TrendSampling.h"
#include "platform/automation/AutomationError.h"
#include "platform/automation/ComBstr.h"

namespace wren::controls {
namespace {

constexpr double kDialWidth = 208, kAngularHeight = 145, kDynamicHeight = 148;
constexpr LONG kDialGrey = 90;
constexpr int kDialLabelColour = -65534;  // 0xFFFF0002
// Both radii stay below the 85 given to setMeterGeometry, which keeps the coloured ring inside the
// dial's edge.
constexpr double kDialZoneInner = 73, kDialZoneOuter = 80;

// Creates the meter and fixes its geometry. The 104 is half of kDialWidth, so a new width needs a
// new centre too. When the geometry call fails, the meter already exists and is released by the
// caller's CComPtr.
[[nodiscard]] HRESULT StartMeter(IChartApi* api, double height, IMeterChart** meter)
{
    if (api == nullptr) return HResultFromErrorNumber(kErrObjectVariableNotSet);
    LONG face = 0;
    HRESULT hr = api->styleValue(kDialGrey, &face);
    if (FAILED(hr)) return hr;
    if (FAILED(hr = api->createMeter(kDialWidth, height, CComVariant(static_cast<int>(face)), 0, -1, meter))) return hr;
    return (*meter)->setMeterGeometry(104, 117, 85, -90, 90);
}

// The scale between the range ends in six major steps (Empty counts as 0).
[[nodiscard]] HRESULT SetDialScale(IMeterChart* meter, const DataGaugeState& state)
{
    double lower = 0, upper = 0;
    HRESULT hr = NumberOrZero(state.lowerValue, &lower);
    if (SUCCEEDED(hr)) hr = NumberOrZero(state.upperValue, &upper);
    // A range of 0 to 120 gives steps of 20, 10 and 2. DrawDynamicGauge counts on the 60 smallest
    // steps, ten to each major one, when it picks ticks by index.
    const double span = upper - lower;
    return FAILED(hr) ? hr : meter->setScale(lower, upper, span / 6, span / 12, span / 60);
}

[[nodiscard]] HRESULT AnyValueNotNumber(std::initializer_list<const VARIANT*> values, bool* any)
{
    *any = false;
    // The loop goes on after the first value that is no number, so a test that fails on a later
    // value is still reported.
    for (const VARIANT* v : values) {
        bool notNumber = false;
        const HRESULT hr = IsNotNumber(*v, NumberTest::GeneralNumber, &notNumber);
        if (FAILED(hr)) return hr;
        *any = *any || notNumber;
    }
    return S_OK;
}

// The value line under the dial, then the picture.
[[nodiscard]] HRESULT FinishDial(IChartApi* api, IMeterChart* meter, const DataGaugeState& state,
                                 const std::wstring& valueText, DataGaugeHost& host)
{
    std::wstring unit;
    HRESULT hr = GetUnitText(state.unitValue, state.entries, UnknownUnit::OwnText, &unit);
    if (FAILED(hr)) return hr;
    LONG textColour = 0, alignment = 0;
    if (FAILED(hr = api->get_textParamA(&textColour)) || FAILED(hr = api->get_textParamB(&alignment))) return hr;
    // The space is added even for an empty unit, so "12" then becomes "12 ".
    if (FAILED(hr = meter->addText(100, 130, CComBSTR((valueText + L" " + unit).c_str()), CComBSTR(L"arial.ttf"), 8,
                                   CComVariant(static_cast<int>(textColour)), alignment, 0, VARIANT_FALSE))) {
        return hr;
    }
    // From here on a failure leaves the host without a picture, because the old one is dropped
    // before the new one is rendered.
    host.SetPicture(nullptr);
    CComVariant bytes;
    if (FAILED(hr = meter->renderImage(kChartImagePng, &bytes))) return hr;
    // The type is checked first because parray is one member of the variant's union and holds an
    // array pointer only for this type.
    if (bytes.vt != (VT_ARRAY | VT_UI1)) return HResultFromErrorNumber(kErrTypeMismatch);
    host.SetPicture(LoadPictureFromBytes(bytes.parray));
    return S_OK;
}

// Adds one coloured ring segment per pair of neighbouring limits, in ascending order for
// "low_limit" and descending for "high_limit". With another limit type the dial gets no zones.
[[nodiscard]] HRESULT AddDialZones(IMeterChart* meter, const DataGaugeState& state)
{
    std::vector<CComVariant> starts, ends;
    ComputeZoneBounds(state.lowerValue, state.limitValues, &starts, &ends);
    // Three limits give two zones, 0 and 1. The test for empty keeps the unsigned subtraction from
    // wrapping round to a huge count.
    const std::size_t m = state.limitValues.empty() ? 0 : state.limitValues.size() - 1;
    const auto addZone = [&](std::size_t k) -> HRESULT {
        // There may be fewer colours than zones, so each index is checked against all three lists
        // before use. A short list ends the drawing with an error.
        if (k >= starts.size() || k >= ends.size() || k >= state.limitColours.size()) {
            return HResultFromErrorNumber(kErrSubscriptOutOfRange);
        }
        double start = 0, end = 0;
        HRESULT hr = NumberOrZero(starts[k], &start);
        if (SUCCEEDED(hr)) hr = NumberOrZero(ends[k], &end);
        if (FAILED(hr)) return hr;
        return meter->addZone(start, end, kDialZoneInner, kDialZoneOuter, CComVariant(state.limitColours[k].c_str()),
                              CComVariant(-1));
    };
    HRESULT hr = S_OK;
    if (state.limitType == L"low_limit") {
        for (std::size_t k = 0; k < m && SUCCEEDED(hr); ++k) hr = addZone(k);
    } else if (state.limitType == L"high_limit") {
        // The test looks at k before lowering it: m = 2 visits 1 and then 0, and m = 0 never
        // enters the body.
        for (std::size_t k = m; k-- > 0 && SUCCEEDED(hr);) hr = addZone(k);
    }
    return hr;
}

}  // namespace

HRESULT DrawAngularGauge(IChartApi* api, const DataGaugeState& state, DataGaugeHost& host)
{
    CComPtr<IMeterChart> meter;
    HRESULT hr = StartMeter(api, kAngularHeight, &meter);
    if (FAILED(hr)) return hr;
    LONG face = 0;
    if (FAILED(hr = api->styleValue(kDialGrey, &face))) return hr;
    const CComVariant none(-1);
    if (FAILED(hr = meter->setMeterStyle(CComVariant(static_cast<int>(face)), 4, none, none, none))) return hr;
    if (FAILED(hr = meter->setLabelStyle(CComBSTR(L"arial.ttf"), 8, CComVariant(kDialLabelColour), 0))) return hr;

    bool anyNotNumber = false;
    if (FAILED(hr = AnyValueNotNumber({&state.value, &state.lowerValue, &state.upperValue}, &anyNotNumber))) return hr;
    const CComVariant pointerColour(state.pointerColour.c_str());
    std::wstring valueText = L"NaN";
    // One value that is no number is enough for the other branch, which sets neither scale nor
    // zones, since a range end may be the one at fault.
    if (!anyNotNumber) {
        double value = 0;
        if (FAILED(hr = SetDialScale(meter, state))) return hr;
        if (FAILED(hr = AddDialZones(meter, state))) return hr;
        if (FAILED(hr = meter->setLabelFormat(CComBSTR(L"{value|2}")))) return hr;
        if (FAILED(hr = NumberOrZero(state.value, &value))) return hr;
        // The text under the dial and the pointer take separate routes: the text comes from
        // NumberText, the pointer from the leading number of ValueText.
        valueText = NumberText(value);
        std::wstring text;
        if (FAILED(hr = ValueText(state.value, &text))) return hr;
        if (FAILED(hr = meter->addPointer(CComVariant(LeadingNumber(text)), pointerColour, 0))) return hr;
    } else {
        double noValue = 0;
        if (FAILED(hr = api->get_noValue(&noValue))) return hr;
        if (FAILED(hr = meter->addPointer(CComVariant(noValue), pointerColour, 0))) return hr;
    }
    return FinishDial(api, meter, state, valueText, host);
}

HRESULT DrawDynamicGauge(IChartApi* api, const DataGaugeState& state, DataGaugeHost& host)
{
    CComPtr<IMeterChart> meter;
    HRESULT hr = StartMeter(api, kDynamicHeight, &meter);
    if (FAILED(hr)) return hr;
    bool anyNotNumber = false;
    if (FAILED(hr = AnyValueNotNumber({&state.value, &state.lowerValue, &state.upperValue}, &anyNotNumber))) return hr;
    std::wstring valueText = L"NaN";
    if (!anyNotNumber) {
        double value = 0;
        if (FAILED(hr = SetDialScale(meter, state))) return hr;
        if (FAILED(hr = ValueText(state.value, &valueText))) return hr;
        if (FAILED(hr = NumberOrZero(state.value, &value))) return hr;
        // The ticks follow from the scale, so they are read only after SetDialScale.
        CComVariant ticks;
        if (FAILED(hr = meter->tickValues(&ticks))) return hr;
        if (FAILED(hr = meter->setLabelFormat(CComBSTR(L"{value|2}"))) ||
            FAILED(hr = meter->setMeterOption(VARIANT_TRUE, 10)) ||
            FAILED(hr = meter->setLabelStyle(CComBSTR(L"bold"), 8, CComVariant(kDialLabelColour), 0))) {
            return hr;
        }
        // SafeArrayGetElement copies an element in the array's own type, so the array must hold
        // doubles to fit into tick.
        if (ticks.vt != (VT_ARRAY | VT_R8)) return HResultFromErrorNumber(kErrTypeMismatch);
        // Index 0 and index 60 are the range ends and keep their labels; 10, 20, 30, 40 and 50 are
        // the inner major ticks. On a scale from 0 to 120, index 10 is the value 20.
        for (LONG i = 1; i <= 5; ++i) {
            LONG index = 10 * i;
            double tick = 0;
            if (FAILED(hr = SafeArrayGetElement(ticks.parray, &index, &tick))) {
                return HResultFromErrorNumber(kErrSubscriptOutOfRange);
            }
            if (FAILED(hr = meter->setTickLabel(tick, CComBSTR(L" ")))) return hr;
        }
        // The pointer gets the same text that is shown under the dial, not a double as in the
        // angular gauge.
        if (FAILED(hr = meter->addPointer(CComVariant(valueText.c_str()), CComVariant(0), 0))) return hr;
    } else {
        double noValue = 0;
        if (FAILED(hr = api->get_noValue(&noValue))) return hr;
        if (FAILED(hr = meter->addPointer(CComVariant(noValue), CComVariant(0), 0))) return hr;
    }
    return FinishDial(api, meter, state, valueText, host);
}

}  // namespace wren::controls
