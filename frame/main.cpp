// wren-frame: registers the DTM's libraries, lists what is registered, reads and writes settings.
#include "frame/FrameCommands.h"

int main(int argc, char** argv)
{
    return wren::frame::RunCommand(std::vector<std::string>(argv + 1, argv + argc), stdout, stderr);
}
