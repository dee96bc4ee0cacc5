/*
 * Runs the frame through a shell command that sends its output to a log in the folder, then reads
 * that log back.
 */
#include "testsupport/FrameProgram.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace wren::test {

int RunFrameProgram(const std::string& frame, const std::filesystem::path& folder, const std::string& arguments,
                    std::string& output)
{
    const std::filesystem::path log = folder / "frame.log";
    // The arguments stay unquoted so that the shell splits them; `2>&1` must follow the file
    // redirection for stderr to reach the log.
    const std::string command = "cd '" + folder.string() + "' && WREN_REGISTRY='" + (folder / "registry").string() +
                                "' '" + frame + "' " + arguments + " > '" + log.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream file(log);
    std::stringstream text;
    text << file.rdbuf();
    output = text.str();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace wren::test
