/*
 * Places and advances the x-axis window from the newest sample time, leaving it untouched while
 * that time is missing.
 */
#include "controls/trend/TimeWindow.h"

#include "platform/chart/ChartInterfaces.h"

namespace wren::controls {

bool TimeWindow::HasData(double newest) { return newest + 3600 != kChartNoValue && newest != kChartNoValue; }

void TimeWindow::Follow(double newest)
{
    if (!HasData(newest)) return;
    if (start == unset) {
        start = newest;
        end = newest + width;
    }
    // With width 600, start 1000 and newest 1700, the window becomes 1060 to 1660.
    if (newest > end) {
        start += (end - start) / 10;
        end = start + width;
    }
}

}  // namespace wren::controls
