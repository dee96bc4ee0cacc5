#include "platform/threading/ThreadState.h"

#include <atomic>
#include <map>

namespace wren::rt {
namespace {

struct ThreadRecord {
    std::multimap<int, std::function<void()>> exitActions;
    std::shared_ptr<void> slots[static_cast<int>(ThreadSlot::Count)];
};

// Plain thread-locals have no destructor and stay readable while other thread-locals are destroyed.
thread_local DWORD t_threadId = 0;
thread_local ThreadRecord* t_record = nullptr;
thread_local bool t_ended = false;

// Runs the exit actions of threads that the platform did not start (the main thread, std::thread).
struct ExitGuard {
    bool armed = false;
    ~ExitGuard() { RunThreadExitActions(); }
};
thread_local ExitGuard t_guard;

std::atomic<DWORD> g_nextThreadId{1000};

ThreadRecord* Record()
{
    if (t_ended) {
        return nullptr;
    }
    if (t_record == nullptr) {
        t_record = new ThreadRecord;
        t_guard.armed = true;
    }
    return t_record;
}

}  // namespace

DWORD AllocateThreadId()
{
    // Ids are never handed out twice, so a message for an ended thread cannot reach a new one.
    return g_nextThreadId.fetch_add(4, std::memory_order_relaxed);
}

DWORD CurrentThreadId()
{
    if (t_threadId == 0) {
        t_threadId = AllocateThreadId();
    }
    return t_threadId;
}

void AdoptThreadId(DWORD id) { t_threadId = id; }

std::shared_ptr<void> GetThreadSlot(ThreadSlot slot)
{
    if (t_ended || t_record == nullptr) {
        return nullptr;
    }
    return t_record->slots[static_cast<int>(slot)];
}

bool SetThreadSlot(ThreadSlot slot, std::shared_ptr<void> value)
{
    ThreadRecord* record = Record();
    if (record == nullptr) {
        return false;
    }
    record->slots[static_cast<int>(slot)] = std::move(value);
    return true;
}

void AtCurrentThreadExit(int order, std::function<void()> fn)
{
    ThreadRecord* record = Record();
    if (record == nullptr) {
        fn();
        return;
    }
    record->exitActions.emplace(order, std::move(fn));
}

void RunThreadExitActions()
{
    ThreadRecord* record = t_record;
    if (record == nullptr || t_ended) {
        t_ended = true;
        return;
    }
    // Actions may add further actions; take them one at a time, lowest order first.
    while (!record->exitActions.empty()) {
        auto first = record->exitActions.begin();
        std::function<void()> fn = std::move(first->second);
        record->exitActions.erase(first);
        fn();
    }
    t_ended = true;
    t_record = nullptr;
    delete record;
}

}  // namespace wren::rt
