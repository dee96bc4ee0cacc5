#pragma once
// ThreadCheckCapture: while it lives, thread-check faults (platform/threading/ThreadChecker.h) are
// collected instead of aborting the test program, so a test can call from the wrong thread and
// read what the checker said. One at a time.

#include "platform/threading/ThreadChecker.h"

#include <mutex>
#include <string>
#include <vector>

namespace wren::test {

class ThreadCheckCapture {
public:
    ThreadCheckCapture() : m_previous(SetThreadCheckHandlerForTesting(&Collect)) { Clear(); }
    ~ThreadCheckCapture() { SetThreadCheckHandlerForTesting(m_previous); }
    ThreadCheckCapture(const ThreadCheckCapture&) = delete;
    ThreadCheckCapture& operator=(const ThreadCheckCapture&) = delete;

    std::vector<std::string> Faults() const
    {
        std::lock_guard lock(Mutex());
        return Collected();
    }
    void Clear()
    {
        std::lock_guard lock(Mutex());
        Collected().clear();
    }

private:
    static std::mutex& Mutex()
    {
        static std::mutex mutex;
        return mutex;
    }
    static std::vector<std::string>& Collected()
    {
        static std::vector<std::string> faults;
        return faults;
    }
    static void Collect(const std::string& message)
    {
        std::lock_guard lock(Mutex());
        Collected().push_back(message);
    }

    ThreadCheckHandler m_previous;
};

}  // namespace wren::test
