#pragma once
// ThreadChecker: a class that belongs to one thread checks it in debug builds. A member checker
// binds to the first thread that checks (or to the thread named at construction); a check on any
// other thread is a fault: it reports what was called, where, and on which threads, on stderr and
// aborts. Tests observe faults instead through SetThreadCheckHandlerForTesting.
//
//     class Thing {  // user-interface thread only
//         void Change() { m_thread.Check("Thing::Change"); ... }
//         wren::ThreadChecker m_thread;
//     };
//
// Builds with NDEBUG get an empty checker whose checks do nothing. Any thread.

#include "platform/com/WinTypes.h"

#include <source_location>
#include <string>

#ifndef NDEBUG
#include <atomic>
#endif

namespace wren {

#ifndef NDEBUG

class ThreadChecker {
public:
    // Bound to the first thread that checks.
    ThreadChecker() = default;
    // Bound to the thread of that id (GetCurrentThreadId).
    explicit ThreadChecker(DWORD threadId) : m_thread(threadId) {}
    ThreadChecker(const ThreadChecker&) = delete;
    ThreadChecker& operator=(const ThreadChecker&) = delete;

    // Reports a fault unless the caller is the bound thread (binding it when none is).
    void Check(const char* what, std::source_location where = std::source_location::current()) const;
    // The next check binds again (an object handed to another thread before its use there).
    void Detach() { m_thread.store(0); }

private:
    mutable std::atomic<DWORD> m_thread{0};
};

#else

class ThreadChecker {
public:
    ThreadChecker() = default;
    explicit ThreadChecker(DWORD) {}
    ThreadChecker(const ThreadChecker&) = delete;
    ThreadChecker& operator=(const ThreadChecker&) = delete;
    void Check(const char*, std::source_location = std::source_location::current()) const {}
    void Detach() {}
};

#endif

// What a fault does: receives its message ("<what> called on thread <id>, which belongs to
// thread <id> (<file>:<line>)"). Null restores the default (stderr, then abort).
using ThreadCheckHandler = void (*)(const std::string& message);
// Sets the handler; gives the previous one (null for the default).
ThreadCheckHandler SetThreadCheckHandlerForTesting(ThreadCheckHandler handler);

}  // namespace wren
