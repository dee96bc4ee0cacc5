#pragma once
// The y range that follows a control's values (CalculateRange of the data trend and the dynamic
// gauge): each value's band is the value plus and minus 15 % of its magnitude (-2 to 2 for 0). The
// first value after a restart sets the range to its band; later values widen it to take in their
// band, and, where the control falls back, an end five times the value's magnitude or more away
// from the value returns to the value's band.
//
// Every call writes its lines through the log: the first value's " GAUGE Prev Value Initialized
// for <name>" (at the level the rules give), later values two debug lines, one per end.
//
// A value that is no number (a text that does not read as one, "NaN", an infinite value) fails
// with the type mismatch error and leaves the range as it was.
//
// User-interface thread only, as the controls.

#include "platform/automation/Variant.h"

#include <functional>
#include <string>

namespace wren::controls {

enum class LogLevel { Error, Debug };
using LogLine = std::function<HRESULT(LogLevel level, const std::wstring& line)>;

class RangeFollower {
public:
    struct Rules {
        LogLevel firstValueLevel;  // the data trend: error; the dynamic gauge: debug
        bool fallBack;             // the dynamic gauge pulls a far end back to the value's band
    };
    explicit RangeFollower(Rules rules) : m_rules(rules) {}

    // Init: the next value starts the range afresh (the range itself stays until it arrives).
    void Restart();
    [[nodiscard]] HRESULT Calculate(const VARIANT& value, const std::wstring& name, const LogLine& log);

    bool Started() const { return m_started; }
    double Low() const { return m_low; }
    double High() const { return m_high; }
    // The drawing replaced the range by the one the chart chose; the kept ends stay.
    void SetScale(double low, double high);

private:
    Rules m_rules;
    bool m_started = false;
    double m_prevLow = 0, m_prevHigh = 0;
    double m_low = 0, m_high = 0;
};

// A number as the controls write it into a text (a variant's default text: 42.5, -2, 1E+20).
std::wstring DefaultText(double value);

}  // namespace wren::controls
