#pragma once
// Internal to the platform: the message queue of a thread.
//
// A thread's queue is created on first use and goes away when the thread ends (senders still
// waiting are then failed). All queue state is guarded by the platform's SyncMutex(). Besides
// posted window messages the queue carries "sent items": window messages sent from other threads
// and closures run on the thread (the calls between apartments). Sent items are delivered, ahead
// of posted messages, whenever the thread looks at its queue (PeekMessage, GetMessage,
// WaitMessage) or waits for a sent item of its own.

#include "platform/windows/WinUser.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <source_location>
#include <string>
#include <vector>

namespace wren::rt {

class ObjectWaiter;

struct SentItem {
    // A window message when closure is empty.
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    std::function<void()> closure;
    // The apartment or other owner a closure belongs to, for CancelSentItems.
    const void* tag = nullptr;
    // True when the sender waits for the reply; false for fire-and-forget items.
    bool waited = true;
    // What a closure is and where it was sent from, for the reports of items that time out, are
    // handled late or are dropped (a window message names itself by its number).
    const char* name = nullptr;
    std::source_location where{};
    // Set when the sender stopped waiting (time-out): handling it later is reported.
    bool abandoned = false;
    // Written by the receiving thread; read by the sender once done is set (under SyncMutex()).
    bool done = false;
    bool delivered = false;
    LRESULT result = 0;
    // The waiting sender, woken when the item is done (under SyncMutex(); null once it stopped waiting).
    ObjectWaiter* sender = nullptr;
};

struct TimerEntry {
    HWND hwnd;
    UINT_PTR id;
    DWORD interval;
    std::int64_t due;  // platform clock, ns
    TIMERPROC proc;
};

// A window of the thread with something to paint; WM_PAINT goes to the shallowest first.
struct PaintEntry {
    HWND hwnd;
    int depth;  // number of ancestors
    std::uint64_t order;
};

class MessageQueue {
public:
    explicit MessageQueue(DWORD threadId) : threadId(threadId) {}

    const DWORD threadId;
    // Guarded by SyncMutex().
    bool alive = true;
    std::deque<MSG> posted;
    std::deque<std::shared_ptr<SentItem>> sent;
    bool quitPending = false;
    int quitCode = 0;
    std::vector<TimerEntry> timers;
    // Mouse and keyboard messages, taken after posted messages.
    std::deque<MSG> input;
    std::vector<PaintEntry> paints;
    // Key states as of the last input message taken (GetKeyState).
    BYTE keyState[256] = {};
    // The owner's waiter while it waits in SendToThread: woken by an item sent to it.
    ObjectWaiter* sendingWaiter = nullptr;
};

// Under SyncMutex(): queues a sent item and wakes the thread when it waits for a reply of its own.
void PushSentLocked(MessageQueue& queue, std::shared_ptr<SentItem> item);
// Under SyncMutex(): marks a waited item done and wakes its sender.
void MarkDoneLocked(SentItem& item);

// A closure for SendToThread, named (null: the sending function's name) with where it was sent from.
std::shared_ptr<SentItem> ClosureItem(std::function<void()> closure, const char* name = nullptr,
                                      std::source_location where = std::source_location::current());
// "name (file:line)" of a closure, "message 0x0010 to window 0x..." of a window message.
std::string DescribeSentItem(const SentItem& item);

// Posted messages a queue holds at most; PostMessage fails with ERROR_NOT_ENOUGH_QUOTA beyond.
constexpr std::size_t kPostedMessageQuota = 10000;

// The calling thread's queue; created when asked (null once the thread has ended).
std::shared_ptr<MessageQueue> CurrentQueue(bool create);
// Under SyncMutex(): the live queue of a thread, or null.
MessageQueue* QueueOfThreadLocked(DWORD threadId);

// Under SyncMutex(): posts a message; 0 or the Win32 error.
[[nodiscard]] DWORD PostLocked(MessageQueue& queue, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Queues a sent item for the thread and, when the item is waited for, waits until it was handled
// (handling the calling thread's own incoming sent items meanwhile) or the deadline passes.
// Returns 0 when handled, else ERROR_INVALID_THREAD_ID (no such queue, the thread ended first,
// or `admit`, checked under SyncMutex() before queueing, said no) or ERROR_TIMEOUT.
// Reported on stderr with the item's description: a time-out, an item handled after its sender
// stopped waiting, and a waited item dropped because its thread or apartment ended.
[[nodiscard]] DWORD SendToThread(DWORD threadId, const std::shared_ptr<SentItem>& item, std::int64_t deadlineNs,
                                 const std::function<bool()>& admit = {});

// Delivers the sent items waiting in the calling thread's queue.
void DeliverSentItems();
// For the calling thread's queue: removes the items with the tag; fails those that are waited for,
// runs the others (they are releases that must happen on this thread).
void CancelSentItems(const void* tag);

// Under SyncMutex(): whether the queue holds input of the QS_ kinds in mask.
bool InputAvailableLocked(const MessageQueue& queue, UINT mask);
// Under SyncMutex(): the earliest deadline of the timers that pass the filter, or INT64_MAX.
std::int64_t NextTimerDueLocked(const MessageQueue& queue, HWND hwnd = nullptr, UINT filterMin = 0, UINT filterMax = 0);

// Under SyncMutex(): takes (or with remove false, copies) the first message that passes the
// filter: posted messages first, then WM_QUIT, then a due timer. `stop`, when given, is shown
// a message before it is removed: if it returns true the message stays and *stopped is set.
bool TakeMessageLocked(MessageQueue& queue, MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, bool remove,
                       UINT kinds, const std::function<bool(const MSG&)>* stop = nullptr, bool* stopped = nullptr);

// Under SyncMutex(): marks a window of the thread as having (or no longer having) something to
// paint.
void SetPaintPendingLocked(DWORD threadId, HWND hwnd, int depth, bool pending);
// Under SyncMutex(): queues an input message for a thread; 0 or the Win32 error.
[[nodiscard]] DWORD PostInputLocked(DWORD threadId, const MSG& msg);

// Removes the timers of a window from the calling thread's queue.
void KillTimersOfWindow(HWND hwnd);

// Implemented with the windows: calls the window procedure of a window of the calling thread.
// *valid is false (and 0 returned) when the window is gone or belongs to another thread.
LRESULT CallProcOfWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool* valid);
// The same for a sent message: the WH_CALLWNDPROC and WH_CALLWNDPROCRET hooks see it.
LRESULT CallProcSentOfWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool* valid);
// Shows a message taken from the queue to the WH_GETMESSAGE hooks.
void CallGetMessageHooks(MSG* msg);

}  // namespace wren::rt
