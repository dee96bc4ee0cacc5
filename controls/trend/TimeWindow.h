#pragma once
// The time window on a trend's x axis, in chart seconds. The first drawing with data starts it at
// the newest sample time; whenever the newest sample passes its end, a drawing moves it on by a
// tenth of its width (one step per drawing, so a newest sample far beyond the end is caught up
// over several drawings).
//
// User-interface thread only, as the controls.

namespace wren::controls {

struct TimeWindow {
    double width;  // 3600 (data trend, multi-trend) or 600 (dynamic trend)
    double unset;  // the start that means "no window yet": 0, or noValue on the dynamic trend
    double start;
    double end;

    static TimeWindow Starting(double width, double unset) { return TimeWindow{width, unset, unset, unset}; }
    // The window for a drawing whose newest sample time is newest (noValue: none yet).
    void Follow(double newest);
    // Whether the newest sample of the last Follow gave the window a place (not noValue).
    static bool HasData(double newest);
};

}  // namespace wren::controls
