#pragma once
// The reference frame run as a program of its own, for tests that drive the DTM end to end
// through "wren-frame": in a folder of the test's own (where a script's images go) with a
// registry in that folder.

#include <filesystem>
#include <string>

namespace wren::test {

// Runs `frame` with the arguments (shell words, quoted by the caller) in `folder`; gives its exit
// code (-1 when it did not exit) and puts what it printed on stdout and stderr into `output`.
int RunFrameProgram(const std::string& frame, const std::filesystem::path& folder, const std::string& arguments,
                    std::string& output);

}  // namespace wren::test
