// wren-frame: the reference FDT frame: registers the DTM's libraries, edits its settings and runs
// it against the simulated Wren.
#include "frame/FrameCommands.h"
#include "frame/Interruption.h"

#include <log4cxx/helpers/loglog.h>

int main(int argc, char** argv)
{
    // The DTM logs only where its settings ask for it; an unconfigured log says nothing.
    log4cxx::helpers::LogLog::setQuietMode(true);
    wren::frame::InstallInterruptionHandlers();
    return wren::frame::RunCommand(std::vector<std::string>(argv + 1, argv + argc), stdout, stderr);
}
