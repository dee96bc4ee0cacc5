/*
 * Binds a checker to a thread without a lock and reports calls from other threads, either to an
 * installed handler or on stderr followed by abort.
 */
#include "platform/threading/ThreadChecker.h"

#include "platform/threading/ThreadState.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

std::atomic<wren::ThreadCheckHandler>& Handler()
{
    // Built on first use, so it also works during static initialisation elsewhere.
    static std::atomic<wren::ThreadCheckHandler> handler{nullptr};
    return handler;
}

}  // namespace

wren::ThreadCheckHandler wren::SetThreadCheckHandlerForTesting(ThreadCheckHandler handler)
{
    return Handler().exchange(handler);
}

#ifndef NDEBUG

void wren::ThreadChecker::Check(const char* what, std::source_location where) const
{
    const DWORD current = rt::CurrentThreadId();
    DWORD bound = 0;
    // Claims an unbound checker; otherwise the failed exchange loads the owner into bound. If 1000
    // owns it and 1004 calls, bound becomes 1000 and the fault is reported.
    if (m_thread.compare_exchange_strong(bound, current) || bound == current) {
        return;
    }
    const std::string message = std::string(what) + " called on thread " + std::to_string(current) +
                                ", which belongs to thread " + std::to_string(bound) + " (" + where.file_name() + ":" +
                                std::to_string(where.line()) + ")";
    if (const ThreadCheckHandler handler = Handler().load(); handler != nullptr) {
        handler(message);
        return;
    }
    std::fprintf(stderr, "wren thread check: %s\n", message.c_str());
    std::abort();
}

#endif
