#pragma once
// The thread contract of code that runs for a window on the window's thread only (drawing,
// dialogs, pages, wizards): debug builds check the caller against the window's thread
// (ThreadChecker) and report a call from any other thread. Any thread.

#include "platform/threading/ThreadChecker.h"
#include "platform/windows/WinUser.h"

#include <source_location>

namespace wren {

// Checks that the caller is the thread of window; a window that is gone passes.
void CheckWindowThread(HWND window, const char* what, std::source_location where = std::source_location::current());

}  // namespace wren
