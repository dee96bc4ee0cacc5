/*
 * Draws a gauge dial through the chart component and hands the finished picture to a host.
 * DrawDataGauge builds one meter from a DataGaugeState and takes one of three paths: the reason of
 * a failed read, a full scale with zones and pointer, or a bare dial when a value or range end is
 * no number. All three end in ShowMeter, the one place that touches the viewer, so it has to stay
 * the last step. The small helpers turn variants and texts into doubles and turn missing slots
 * into error codes. No state is kept between drawings.
 */
#include "controls/chart/DataGaugeDrawing.h"

#include "controls/PictureFromBytes.h"
#include "controls/chart/DataMembers.h"
#include "controls/chart/GaugeDefinition.h"
#include "platform/automation/AutomationError.h"
#include "platform/automation/ComBstr.h"

#include <cmath>
#include <cwctype>
#include <sstream>
#include <vector>

namespace wren::controls {
namespace {

constexpr double kWidth = 208, kHeight = 145;
constexpr LONG kFaceGrey = 90;
constexpr LONG kLabelColour = -65534;  // 0xFFFF0002
constexpr double kLargestPlainEnd = 9999;
constexpr double kZoneInner = 73, kZoneOuter = 80;
// Base line of the last text line and the distance between lines; DrawReadError counts upwards
// from the bottom one.
constexpr double kReadErrorBottom = 94, kReadErrorLineHeight = 14;
constexpr std::size_t kReadErrorLineLength = 26;  // characters of the bold face inside the dial

// Empty counts as 0; Null or a text that is no number comes back as a type mismatch, whatever code
// the conversion itself gave. On failure *number is left as it was.
[[nodiscard]] HRESULT NumberOf(const VARIANT& value, double* number)
{
    if (value.vt == VT_EMPTY) {
        *number = 0;
        return S_OK;
    }
    CComVariant converted;
    if (FAILED(VariantChangeType(&converted, &value, 0, VT_R8))) return HResultFromErrorNumber(kErrTypeMismatch);
    *number = converted.dblVal;
    return S_OK;
}

// Checked access: a slot past the end becomes a subscript error for the caller to return instead
// of a read outside the vector.
[[nodiscard]] HRESULT Element(const std::vector<CComVariant>& values, std::size_t k, double* number)
{
    if (k >= values.size()) return HResultFromErrorNumber(kErrSubscriptOutOfRange);
    return NumberOf(values[k], number);
}

// Shows the meter's picture in the viewer (cleared first).
[[nodiscard]] HRESULT ShowMeter(IMeterChart* meter, DataGaugeHost& host)
{
    // Clearing comes before rendering, so a failed rendering cannot leave an outdated dial on
    // show.
    host.SetPicture(nullptr);
    CComVariant bytes;
    const HRESULT hr = meter->renderImage(kChartImagePng, &bytes);
    if (FAILED(hr)) return hr;
    // LoadPictureFromBytes is handed the array itself, so any other variant type has to be turned
    // away before parray is read.
    if (bytes.vt != (VT_ARRAY | VT_UI1)) return HResultFromErrorNumber(kErrTypeMismatch);
    host.SetPicture(LoadPictureFromBytes(bytes.parray));
    return S_OK;
}

// The dial of a failed read: no scale, the pointer at noValue and the reason under it, its head
// ("Read Error") over the device's answer.
[[nodiscard]] HRESULT DrawReadError(IChartApi* api, IMeterChart* meter, const DataGaugeState& state,
                                    const CComVariant& pointerColour, DataGaugeHost& host)
{
    // From here each call runs only if the one before succeeded, and a single check after the last
    // one returns the first failure.
    double noValue = 0;
    HRESULT hr = api->get_noValue(&noValue);
    if (SUCCEEDED(hr)) hr = meter->addPointer(CComVariant(noValue), pointerColour, 0);
    LONG textColour = 0, alignment = 0;
    if (SUCCEEDED(hr)) hr = api->get_textParamA(&textColour);
    if (SUCCEEDED(hr)) hr = api->get_textParamB(&alignment);
    if (FAILED(hr)) return hr;
    // The head on its own line, the answer broken between words to fit the dial.
    const std::size_t split = state.readError.find(L": ");
    // Without ": " in the reason, find gives npos: the whole text becomes the head and the word
    // stream below stays empty. The head is pushed in either case, so lines is never empty and
    // size() - 1 further down cannot wrap.
    std::vector<std::wstring> lines{state.readError.substr(0, split)};
    std::wstring line;
    std::wistringstream words(split == std::wstring::npos ? std::wstring() : state.readError.substr(split + 2));
    for (std::wstring word; words >> word;) {
        // The 1 counts the joining blank. After a line of 20 characters a word of 5 still fits
        // (26), while one of 6 starts a new line (27). A word longer than the limit is not split;
        // it gets a line of its own.
        if (!line.empty() && line.size() + 1 + word.size() > kReadErrorLineLength) {
            lines.push_back(line);
            line.clear();
        }
        line += (line.empty() ? L"" : L" ") + word;
    }
    // The loop stores a line only when the next word overflows it, so the last one is still
    // pending here.
    if (!line.empty()) lines.push_back(line);
    // The last line stands just above the dial's base.
    double y = kReadErrorBottom - kReadErrorLineHeight * static_cast<double>(lines.size() - 1);
    // With three lines y starts at 94 - 14 * 2 = 66, and the texts stand at 66, 80 and 94.
    for (const std::wstring& text : lines) {
        hr = meter->addText(100, y, CComBSTR(text.c_str()), CComBSTR(L"arialbd.ttf"), 8,
                            CComVariant(static_cast<int>(textColour)), alignment, 0, VARIANT_FALSE);
        if (FAILED(hr)) return hr;
        y += kReadErrorLineHeight;
    }
    return ShowMeter(meter, host);
}

}  // namespace

// Collects the characters that belong to the number into a clean string and lets wcstod convert
// that. Blanks are dropped even between digits, so " 1 234.5 mV" is gathered as "1234.5" and stops
// at the "m".
double LeadingNumber(const std::wstring& text)
{
    std::wstring number;
    std::size_t i = 0;
    while (i < text.size() && text[i] == L' ') ++i;
    // A sign counts only here, ahead of the digits; a later one outside an exponent ends the
    // number.
    if (i < text.size() && (text[i] == L'-' || text[i] == L'+')) number += text[i++];
    bool point = false;
    for (; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c == L' ') continue;
        // Only the first point is taken, so "1.2.3" yields 1.2.
        if (std::iswdigit(c) || (c == L'.' && !point)) {
            point = point || c == L'.';
            number += c;
        } else if ((c == L'E' || c == L'e') && i + 1 < text.size()) {
            // An exponent belongs to the number when digits follow.
            std::size_t j = i + 1;
            std::wstring exponent(1, c);
            if (text[j] == L'-' || text[j] == L'+') exponent += text[j++];
            // Without a digit here the gathered exponent is thrown away and the number ends before
            // the letter: "5 eV" yields 5.
            if (j >= text.size() || !std::iswdigit(text[j])) break;
            while (j < text.size() && std::iswdigit(text[j])) exponent += text[j++];
            // Nothing can follow an exponent, so the scan stops after it: "1.2E3.4" yields 1200.
            number += exponent;
            break;
        } else {
            break;
        }
    }
    // wcstod leaves end at the start when it converts nothing, as for an empty string, a lone sign
    // or a lone point.
    wchar_t* end = nullptr;
    const double value = std::wcstod(number.c_str(), &end);
    return end == number.c_str() ? 0 : value;
}

// Sets up the meter first, then chooses the path by the tests on value and range ends. The host's
// picture is not touched before ShowMeter, though LogError may already have been called by then.
HRESULT DrawDataGauge(IChartApi* api, const DataGaugeState& state, DataGaugeHost& host)
{
    if (api == nullptr) return HResultFromErrorNumber(kErrObjectVariableNotSet);
    std::wstring valueText;
    LONG face = 0;
    HRESULT hr = api->styleValue(kFaceGrey, &face);
    if (FAILED(hr)) return hr;
    CComPtr<IMeterChart> meter;
    if (FAILED(hr = api->createMeter(kWidth, kHeight, CComVariant(static_cast<int>(face)), 0, 0, &meter))) return hr;
    // With centre x 104 and radius 85 the dial spans x 19 to 189, centred in the width of 208; its
    // base at y 117 leaves room for the text at 130.
    if (FAILED(hr = meter->setMeterGeometry(104, 117, 85, -90, 90))) return hr;
    if (FAILED(hr = api->styleValue(kFaceGrey, &face))) return hr;
    const CComVariant none(-1);
    if (FAILED(hr = meter->setMeterStyle(CComVariant(static_cast<int>(face)), 4, none, none, none))) return hr;
    const CComBSTR labelFont(L"arial.ttf");
    const CComVariant labelColour(static_cast<int>(kLabelColour));
    if (FAILED(hr = meter->setLabelStyle(labelFont, 8, labelColour, 0))) return hr;

    bool valueFails = false, lowerFails = false, upperFails = false;
    // These tests run ahead of the readError check, so a Null in any of the three ends the drawing
    // even when a read error is set. Empty passes them and later counts as 0.
    if (FAILED(hr = IsNotNumber(state.value, NumberTest::TextMarks, &valueFails)) ||
        FAILED(hr = IsNotNumber(state.lowerValue, NumberTest::TextMarks, &lowerFails)) ||
        FAILED(hr = IsNotNumber(state.upperValue, NumberTest::TextMarks, &upperFails))) {
        return hr;
    }
    const CComVariant pointerColour(state.pointerColour.c_str());
    if (!state.readError.empty()) return DrawReadError(api, meter, state, pointerColour, host);
    // The tests only look for marks in the text. A text such as "off" gets this far and then ends
    // the drawing with a type mismatch from NumberOf.
    if (!valueFails && !lowerFails && !upperFails) {
        double value = 0, lower = 0, upper = 0;
        if (FAILED(hr = NumberOf(state.value, &value))) return hr;
        valueText = NumberText(value);
        if (FAILED(hr = NumberOf(state.lowerValue, &lower)) || FAILED(hr = NumberOf(state.upperValue, &upper))) {
            return hr;
        }
        const double span = upper - lower;
        // A range of 0 to 120 gives a major step of 20, a medium one of 10 and a minor one of 2.
        if (FAILED(hr = meter->setScale(lower, upper, span / 6, span / 12, span / 60))) return hr;
        if (FAILED(hr = meter->setLabelStyle(labelFont, 8, labelColour, 0))) return hr;

        std::vector<CComVariant> starts, ends;
        ComputeZoneBounds(state.lowerValue, state.limitValues, &starts, &ends);
        // The slots run from 0 to m, so four limit values make three zones; the test for empty
        // keeps the unsigned subtraction from wrapping.
        const std::size_t m = state.limitValues.empty() ? 0 : state.limitValues.size() - 1;
        // Both bounds and the colour are looked up before the meter is called, so a missing slot
        // fails without adding that zone.
        const auto addZone = [&](std::size_t k) -> HRESULT {
            double start = 0, end = 0;
            HRESULT zoneHr = Element(starts, k, &start);
            if (SUCCEEDED(zoneHr)) zoneHr = Element(ends, k, &end);
            if (FAILED(zoneHr)) return zoneHr;
            if (k >= state.limitColours.size()) return HResultFromErrorNumber(kErrSubscriptOutOfRange);
            return meter->addZone(start, end, kZoneInner, kZoneOuter, CComVariant(state.limitColours[k].c_str()), none);
        };
        // Any other limit type draws no zones and is not an error.
        if (state.limitType == L"low_limit") {
            for (std::size_t k = 0; k < m; ++k) {
                if (FAILED(hr = addZone(k))) return hr;
            }
        } else if (state.limitType == L"high_limit") {
            // The decrement sits in the condition because k is unsigned: with m = 3 the body sees
            // 2, 1, 0, and with m = 0 it does not run.
            for (std::size_t k = m; k-- > 0;) {
                if (FAILED(hr = addZone(k))) return hr;
            }
        }

        // The limit itself is still plain: an end of 9999 keeps two decimals, one of 10000
        // switches the labels to exponent form.
        if (upper > kLargestPlainEnd || upper < -kLargestPlainEnd || lower > kLargestPlainEnd ||
            lower < -kLargestPlainEnd) {
            if (FAILED(hr = meter->setLabelFormat(CComBSTR(L"{value|e3}")))) return hr;
            std::wstring upperText;
            if (FAILED(hr = ValueText(CComVariant(upper), &upperText))) return hr;
            // The dial is still drawn after this line is logged; only a failure of the logging
            // itself ends the drawing.
            if (FAILED(hr = host.LogError(L"entered =" + upperText))) return hr;
        } else if (FAILED(hr = meter->setLabelFormat(CComBSTR(L"{value|2}")))) {
            return hr;
        }

        // A value beyond an end puts the pointer just past it; the value stays what the device said.
        const double step = span / 60;
        std::wstring currentText;
        if (FAILED(hr = ValueText(state.value, &currentText))) return hr;
        double pointer = LeadingNumber(currentText);
        // For 0 to 120 and a value of 150, step is 2 and the pointer goes to 122.
        if (upper > lower) {
            if (value > upper) pointer = upper + step;
            if (value < lower) pointer = lower - step;
        } else {
            // In a reversed range span and step are negative, so the same formulas still lead
            // outwards: from 100 to 40 step is -1, a value of 30 puts the pointer at 39 and one of
            // 110 at 101.
            if (value < upper) pointer = upper + step;
            if (value > lower) pointer = lower - step;
        }
        if (FAILED(hr = meter->addPointer(CComVariant(pointer), pointerColour, 0))) return hr;
    } else {
        // A bad range end alone costs only the scale; a numeric value is still written under the
        // dial.
        if (!valueFails) {
            double value = 0;
            if (FAILED(hr = NumberOf(state.value, &value))) return hr;
            valueText = NumberText(value);
        } else {
            valueText = L"NaN";
        }
        double noValue = 0;
        if (FAILED(hr = api->get_noValue(&noValue))) return hr;
        if (FAILED(hr = meter->addPointer(CComVariant(noValue), pointerColour, 0))) return hr;
    }

    std::wstring unit;
    // Both remaining paths need the unit, and a Null unit fails here, before the viewer is
    // cleared. The read error path has already returned.
    if (FAILED(hr = GetUnitText(state.unitValue, state.entries, UnknownUnit::UnknownUnlessEmptyOrStarred, &unit))) {
        return hr;
    }
    LONG textColour = 0, alignment = 0;
    if (FAILED(hr = api->get_textParamA(&textColour)) || FAILED(hr = api->get_textParamB(&alignment))) return hr;
    if (FAILED(hr = meter->addText(100, 130, CComBSTR((valueText + L" " + unit).c_str()), CComBSTR(L"arialbd.ttf"), 8,
                                   CComVariant(static_cast<int>(textColour)), alignment, 0, VARIANT_FALSE))) {
        return hr;
    }

    return ShowMeter(meter, host);
}

}  // namespace wren::controls
