#pragma once
// The commands of wren-frame: registering the DTM's libraries, listing what is registered, and
// reading and writing registry values.

#include <cstdio>
#include <string>
#include <vector>

namespace wren::frame {

// Exit codes.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;        // the command ran and failed
constexpr int kExitUsage = 2;         // the command line is wrong
constexpr int kExitMissingNames = 3;  // strict mode (WREN_STRICT=1): the DTM looked up names that do not exist
// A run ended by SIGINT or SIGTERM exits with 128 + the signal's number (130, 143): Interruption.h.

// Runs the command in args (the program's arguments without the program name); output goes to
// out, errors to err. Returns the exit code.
int RunCommand(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

}  // namespace wren::frame
