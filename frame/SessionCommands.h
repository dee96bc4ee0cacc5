#pragma once
// The commands of wren-frame that drive the DTM against the simulated device: the whole session,
// reads, writes, upload, download, the DTM's documents and the offline data set.

#include "frame/Session.h"

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace wren::frame {

bool IsSessionCommand(const std::string& command);
// Runs a session command (args[0] names it); output to out, reports and errors to err, dialogs
// asked on the terminal read from in. Returns the exit code.
int RunSessionCommand(const std::vector<std::string>& args, std::FILE* out, std::FILE* err, std::FILE* in);

// Takes args[i] when it is an option that sets up the session (--load, --answers, --user-level,
// --tag, --trace, the simulated device's --device, --busy, --delayed, --time-out, --silent,
// --wrong-device, --channel-time-out), with its value (i moves past it). Nothing when it is none;
// otherwise an error text, empty when the option was taken.
std::optional<std::string> TakeSessionOption(const std::vector<std::string>& args, std::size_t& i,
                                             SessionOptions& options);

// The usage text of the session commands.
extern const char* const kSessionUsage;

}  // namespace wren::frame
