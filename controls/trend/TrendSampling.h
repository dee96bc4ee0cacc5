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
// - The clock (TrendClock): sample times follow the platform's monotonic clock from the local time
//   of the first reading, so a change of the local time (daylight saving, a new time zone) neither
//   skips nor repeats samples; how far local time has moved since is the labels' offset. A reading
//   takes date and time together, so a sample at midnight cannot take today's time with
//   yesterday's date.
// - A grid time takes the value that held at that time (ValueTimeline), not the value at the pass:
//   a change shows where it happened, and times before the first value stay missing points.
//
// User-interface thread only, as the controls.

#include "platform/automation/Variant.h"
#include "platform/chart/ChartInterfaces.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <utility>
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
    // As the chart takes a series: VT_ARRAY | VT_R8, bounds 0 to length - 1; shift is added to
    // every sample but noValue.
    [[nodiscard]] HRESULT ToVariant(VARIANT* series, double shift = 0) const;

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

class TrendClock {
public:
    struct Reading {
        double now;          // chart seconds, whole
        double labelOffset;  // seconds local time has moved since the first reading
    };
    [[nodiscard]] HRESULT Read(IChartApi* api, Reading* reading);

private:
    std::optional<std::int64_t> m_localAtZero;  // local milliseconds at monotonic 0
    std::int64_t m_firstOffsetMs = 0;
};

// The values a control had over time: each holds from the time it came until the next.
template <class T>
class ValueTimeline {
public:
    // A value from time on; times come in order (an equal time replaces the last value).
    void Record(double time, T value)
    {
        if (!m_changes.empty() && m_changes.back().first >= time) {
            m_changes.back().second = std::move(value);
            return;
        }
        m_changes.emplace_back(time, std::move(value));
    }
    // The value that held at time; null before the first.
    const T* At(double time) const
    {
        const T* found = nullptr;
        for (const auto& [since, value] : m_changes) {
            if (since > time) break;
            found = &value;
        }
        return found;
    }
    // Forgets the values no time from `time` on can take.
    void ForgetBefore(double time)
    {
        while (m_changes.size() > 1 && m_changes[1].first <= time) m_changes.pop_front();
    }

private:
    std::deque<std::pair<double, T>> m_changes;
};

// The number a value is sampled as: noValue for a value that is no number (IsNotNumber's "General
// Number" rule, or a text that does not read as a number, the empty text included).
double SampleOf(const VARIANT& value);

// A number the controls draw with: Empty counts as 0; what does not convert is kErrTypeMismatch.
[[nodiscard]] HRESULT NumberOrZero(const VARIANT& value, double* number);

}  // namespace wren::controls
