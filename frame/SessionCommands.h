#pragma once
// The commands of wren-frame that drive the DTM against the simulated device: the whole session,
// reads, writes, upload, download, the DTM's documents and the offline data set.

#include <cstdio>
#include <string>
#include <vector>

namespace wren::frame {

bool IsSessionCommand(const std::string& command);
// Runs a session command (args[0] names it); output to out, reports and errors to err, dialogs
// asked on the terminal read from in. Returns the exit code.
int RunSessionCommand(const std::vector<std::string>& args, std::FILE* out, std::FILE* err, std::FILE* in);

// The usage text of the session commands.
extern const char* const kSessionUsage;

}  // namespace wren::frame
