/*
 * Supplies the trends' sample times and sample values. The clock gives the present as a chart
 * time, the grid turns it into the sample times that fell due, and histories hold the results and
 * hand them to the chart as arrays. Values that are no number become the chart's missing-point
 * mark, which passes through unshifted.
 */
#include "controls/trend/TrendSampling.h"

#include "controls/chart/DataMembers.h"
#include "platform/automation/AutomationError.h"
#include "platform/automation/ComVariant.h"
#include "platform/automation/SafeArray.h"
#include "platform/threading/Clock.h"
#include "platform/threading/WallClock.h"

#include <algorithm>
#include <cmath>

namespace wren::controls {

History::History(std::size_t length) : m_values(length, kChartNoValue) {}

// One out and one in keeps the length fixed; a history of length zero ignores the sample, as there
// is nothing to pop.
void History::Append(double value)
{
    if (m_values.empty()) return;
    m_values.pop_front();
    m_values.push_back(value);
}

void History::Clear() { std::fill(m_values.begin(), m_values.end(), kChartNoValue); }

HRESULT History::ToVariant(VARIANT* series, double shift) const
{
    if (series == nullptr) return E_POINTER;
    SAFEARRAY* array = SafeArrayCreateVector(VT_R8, 0, static_cast<ULONG>(m_values.size()));
    if (array == nullptr) return E_OUTOFMEMORY;
    std::transform(m_values.begin(), m_values.end(), static_cast<double*>(array->pvData),
                   [shift](double v) { return v == kChartNoValue ? v : v + shift; });
    // The variant is initialised without being cleared, so it must come in empty. It then owns the
    // array, and the caller clears it.
    VariantInit(series);
    series->vt = VT_ARRAY | VT_R8;
    series->parray = array;
    return S_OK;
}

// With next time 10, step 5, now 22 and most 2, three times are due (10, 15, 20); the result is 15
// and 20, and the grid moves to 25.
std::vector<double> SampleGrid::Take(double now, double step, std::size_t most)
{
    std::vector<double> times;
    if (!(step > 0) || !std::isfinite(now) || !std::isfinite(m_next)) return times;
    const auto due = [&](double t) { return m_due == Due::AtOrBeforeNow ? t <= now : t < now; };
    if (!due(m_next)) return times;
    // The count of due times, from the distance, then corrected for the rounding of the division.
    double count = std::floor((now - m_next) / step) + 1;
    while (due(m_next + count * step)) ++count;
    while (count > 1 && !due(m_next + (count - 1) * step)) --count;
    const double taken = std::min(count, static_cast<double>(most));
    const double skipped = count - taken;
    for (double k = 0; k < taken; ++k) times.push_back(m_next + (skipped + k) * step);
    m_next += count * step;
    return times;
}

HRESULT TrendClock::Read(IChartApi* api, Reading* reading)
{
    if (api == nullptr) return HResultFromErrorNumber(kErrObjectVariableNotSet);
    std::int64_t offsetMs = 0;
    const std::int64_t utcMs = NowUnixMsAndLocalOffset(&offsetMs);
    const auto monotonicMs = static_cast<std::int64_t>(Clock::NowMs());
    // The anchor is set once. Later readings add only monotonic time to it, so a clock put forward
    // an hour leaves now on its course and makes labelOffset 3600.
    if (!m_localAtZero) {
        m_localAtZero = utcMs + offsetMs - monotonicMs;
        m_firstOffsetMs = offsetMs;
    }
    const SYSTEMTIME t = UnixMsToSystemTime(*m_localAtZero + monotonicMs);
    double chartTime = 0;
    const HRESULT hr = api->chartTime(t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, &chartTime);
    if (FAILED(hr)) return hr;
    // Whole seconds: the milliseconds do not enter, as sample times stay on whole-second grids.
    reading->now = chartTime;
    reading->labelOffset = static_cast<double>(offsetMs - m_firstOffsetMs) / 1000;
    return S_OK;
}

double SampleOf(const VARIANT& value)
{
    bool notNumber = false;
    if (FAILED(IsNotNumber(value, NumberTest::GeneralNumber, &notNumber)) || notNumber) return kChartNoValue;
    CComVariant number;
    if (FAILED(VariantChangeType(&number, &value, 0, VT_R8)) || !std::isfinite(number.dblVal)) return kChartNoValue;
    return number.dblVal;
}

// Only an Empty variant counts as 0. An empty text goes through the conversion and fails, and
// every conversion failure is reported as a type mismatch.
HRESULT NumberOrZero(const VARIANT& value, double* number)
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

}  // namespace wren::controls
