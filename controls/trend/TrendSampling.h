#pragma once
// What the trend controls keep over time: histories of a fixed length, the grid of sample times
// they are filled on, the present time as a chart time, and the number a value is sampled as.
//
// - A history holds its length of samples, oldest first; a new sample pushes the oldest out. It
//   starts full of noValue, the chart's mark of a missing point.
// - The grid: samples are due at the next sample time and every step after it. A pass takes the
//   times due, each time with the values current at the pass; after a long pause it takes at most
//   one history length of them (the histories would drop the older ones at once) and moves the
//   grid past all.
// - GetChartNow takes the local date and time from one reading of the wall clock, so a sample at
//   midnight cannot take today's time with yesterday's date.
//
// User-interface thread only, as the controls.

#include "platform/automation/Variant.h"
#include "platform/chart/ChartInterfaces.h"

#include <cstddef>
#include <deque>
#include <vector>

namespace wren::controls {

class History {
public:
    explicit History(std::size_t length);
    std::size_t Length() const { return m_values.size(); }
    double operator[](std::size_t i) const { return m_values[i]; }
    double Newest() const { return m_values.back(); }
    void Append(double value);
    // Every sample back to noValue.
    void Clear();
    // As the chart takes a series: VT_ARRAY | VT_R8, bounds 0 to length - 1.
    [[nodiscard]] HRESULT ToVariant(VARIANT* series) const;

private:
    std::deque<double> m_values;
};

class SampleGrid {
public:
    // Whether a sample time equal to the present is due (data trend, multi-trend) or only earlier
    // ones (dynamic trend).
    enum class Due { AtOrBeforeNow, BeforeNow };

    SampleGrid(double next, Due due) : m_next(next), m_due(due) {}
    double Next() const { return m_next; }
    // The sample times due at now, oldest first, at most `most` of them, and the grid moved past
    // them all. A step that is not positive takes nothing.
    std::vector<double> Take(double now, double step, std::size_t most);

private:
    double m_next;
    Due m_due;
};

// The present local date and time as a chart time (api->chartTime), from one clock reading.
[[nodiscard]] HRESULT GetChartNow(IChartApi* api, double* now);

// The number a value is sampled as: noValue for a value that is no number (IsNotNumber's "General
// Number" rule, or a text that does not read as a number, the empty text included).
double SampleOf(const VARIANT& value);

// A number the controls draw with: Empty counts as 0; what does not convert is kErrTypeMismatch.
[[nodiscard]] HRESULT NumberOrZero(const VARIANT& value, double* number);

}  // namespace wren::controls
