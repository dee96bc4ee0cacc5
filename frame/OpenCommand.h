#pragma once
// wren-frame open: the DTM's user interface of one function in a window of the frame, against the
// simulated Wren. The frame asks the DTM for the function's ProgID, hosts that GUI object in an
// ActiveX container inside a top-level window, Inits it with the function call, lets it read, plays
// an input script of clicks and keys as a person would give them, writes the window's image and
// releases the GUI object before the session ends.

#include "platform/windows/WinUser.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace wren::frame {

// Runs "open <function id> [options]" (args[0] is "open"); returns the exit code.
int RunOpenCommand(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

// The usage text of the open command and its input scripts.
extern const char* const kOpenUsage;

// Called with the frame's window once a whole-page image has grown it, before the image is drawn
// (none: nothing is called). On the window's own thread.
void SetWholePageProbeForTesting(std::function<void(HWND)> probe);

}  // namespace wren::frame
