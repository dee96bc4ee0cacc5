// wren-frame: the reference FDT frame: registers the DTM's libraries, edits its settings and runs
// it against the simulated Wren.
#include "frame/FrameCommands.h"
#include "frame/Interruption.h"

#include "platform/threading/Clock.h"

#include <log4cxx/helpers/loglog.h>

#include <cstdio>

// Never destroyed: the DTM's threads that end after main still read the clock. A global, so that
// the leak checker sees it held.
wren::FastClockForTesting* g_fastClock = nullptr;

int main(int argc, char** argv)
{
    // A test run waits for the simulated device on a fast clock (WREN_CLOCK_SPEED); it runs so until
    // the process ends, also for the DTM's threads that end after main.
    const wren::ClockSpeedRequest clock = wren::ClockSpeedFromEnvironment();
    if (!clock.error.empty()) {
        std::fprintf(stderr, "wren-frame: %s\n", clock.error.c_str());
        return wren::frame::kExitUsage;
    }
    if (clock.speed > 1.0) g_fastClock = new wren::FastClockForTesting(clock.speed);
    // The DTM logs only where its settings ask for it; an unconfigured log says nothing.
    log4cxx::helpers::LogLog::setQuietMode(true);
    wren::frame::InstallInterruptionHandlers();
    return wren::frame::RunCommand(std::vector<std::string>(argv + 1, argv + argc), stdout, stderr);
}
