/*
 * Builds charts from raw automation arguments and answers small queries for colours, packed
 * effects and chart times. Both create methods pass their arguments through StyleOf, make the
 * object and hand it out by QueryInterface. The methods test the output pointer first and return
 * E_POINTER for null. They share no state, so no order of calls is needed.
 */
#include "platform/chart/ChartApi.h"

#include "platform/chart/ChartValues.h"
#include "platform/chart/MeterChart.h"
#include "platform/chart/XYChart.h"

#include <algorithm>
#include <cmath>

namespace wren::chart {
namespace {

// ColourOf reads a top byte of 0xFF as opacity 255 - 255 = 0, so this is black that leaves no ink.
constexpr LONG kTransparent = static_cast<LONG>(0xFF000000u);

// Serves both chart kinds, whose Style types share these members. A NaN or infinite size becomes
// 1; finite sizes pass unchanged, zero and negatives included.
template <class Style>
Style StyleOf(double width, double height, const VARIANT& background, LONG borderWidth, LONG raised)
{
    Style style;
    style.width = std::isfinite(width) ? width : 1;
    style.height = std::isfinite(height) ? height : 1;
    style.background = ColourOf(background);
    style.borderWidth = std::clamp<LONG>(borderWidth, 0, 20);
    style.raised = raised != 0;
    return style;
}

}  // namespace

STDMETHODIMP ChartApi::createMeter(double width, double height, VARIANT background, LONG borderWidth, LONG raised,
                                   IMeterChart** chart)
{
    if (chart == nullptr) return E_POINTER;
    *chart = nullptr;
    auto meter = MeterChart::Create(StyleOf<MeterChart::Style>(width, height, background, borderWidth, raised));
    if (!meter) return E_OUTOFMEMORY;
    // The caller gets its own reference; after a failure above, *chart already holds null.
    return meter->QueryInterface(IID_IMeterChart, reinterpret_cast<void**>(chart));
}

STDMETHODIMP ChartApi::createXYChart(double width, double height, VARIANT background, LONG borderWidth, LONG raised,
                                     IXYChart** chart)
{
    if (chart == nullptr) return E_POINTER;
    *chart = nullptr;
    auto xy = XYChart::Create(StyleOf<XYChart::Style>(width, height, background, borderWidth, raised));
    if (!xy) return E_OUTOFMEMORY;
    return xy->QueryInterface(IID_IXYChart, reinterpret_cast<void**>(chart));
}

STDMETHODIMP ChartApi::get_noValue(double* value)
{
    if (value == nullptr) return E_POINTER;
    *value = kChartNoValue;
    return S_OK;
}

STDMETHODIMP ChartApi::chartTime(LONG year, LONG month, LONG day, LONG hour, LONG minute, double second, double* value)
{
    if (value == nullptr) return E_POINTER;
    const auto time = ChartTimeOf(year, month, day, hour, minute, second);
    // An impossible date or time leaves *value untouched.
    if (!time) return E_INVALIDARG;
    *value = *time;
    return S_OK;
}

STDMETHODIMP ChartApi::styleValue(LONG code, LONG* colour)
{
    if (colour == nullptr) return E_POINTER;
    // Code 50 gives 12750 / 100.0 = 127.5, rounded to 128, so the grey is 0x808080.
    const LONG level = static_cast<LONG>(std::lround(std::clamp<LONG>(code, 0, 100) * 255 / 100.0));
    *colour = (level << 16) | (level << 8) | level;
    return S_OK;
}

// Clamping keeps a part from spilling into the next byte: 2, 10 and 20 pack to 0x140A02, with the
// edge pixels lowest.
STDMETHODIMP ChartApi::effectValue(LONG a, LONG b, LONG c, LONG* effect)
{
    if (effect == nullptr) return E_POINTER;
    *effect = (std::clamp<LONG>(c, 0, 255) << 16) | (std::clamp<LONG>(b, 0, 255) << 8) | std::clamp<LONG>(a, 0, 255);
    return S_OK;
}

STDMETHODIMP ChartApi::get_colourParam(LONG* colour)
{
    if (colour == nullptr) return E_POINTER;
    *colour = kTransparent;
    return S_OK;
}

STDMETHODIMP ChartApi::get_textParamA(LONG* colour)
{
    if (colour == nullptr) return E_POINTER;
    *colour = kChartTextColour;
    return S_OK;
}

STDMETHODIMP ChartApi::get_textParamB(LONG* alignment)
{
    if (alignment == nullptr) return E_POINTER;
    *alignment = kChartAlignTopCentre;
    return S_OK;
}

}  // namespace wren::chart
