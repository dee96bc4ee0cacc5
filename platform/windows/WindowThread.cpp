/*
 * A debug build compares the caller with the window's thread, skipping windows whose thread reads
 * 0.
 */
#include "platform/windows/WindowThread.h"

void wren::CheckWindowThread(HWND window, const char* what, std::source_location where)
{
#ifndef NDEBUG
    if (const DWORD thread = GetWindowThreadProcessId(window, nullptr); thread != 0) {
        ThreadChecker(thread).Check(what, where);
    }
#else
    (void)window, (void)what, (void)where;
#endif
}
