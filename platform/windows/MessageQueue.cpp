/*
 * Gives a thread a message queue when it first needs one, and builds posting, sending, peeking,
 * waiting and timers on it. Queues are found by thread id in one table; the table and the queues
 * are guarded by SyncMutex(), which the functions ending in Locked expect their caller to hold. A
 * sent item goes on the target's sent list, is run there by DeliverSentItems when that thread
 * reads, waits for messages or sends, and is then marked done to release its sender. Other
 * messages are picked by TakeMessageLocked in a fixed order. Window procedures, closures and hooks
 * are called with the mutex released.
 */
#include "platform/windows/MessageQueue.h"

#include "platform/threading/Clock.h"
#include "platform/threading/SyncCore.h"
#include "platform/threading/ThreadState.h"
#include "platform/threading/Timing.h"
#include "platform/windows/WindowObject.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

namespace wren::rt {
namespace {

// Guarded by SyncMutex().
std::unordered_map<DWORD, std::shared_ptr<MessageQueue>>& Queues()
{
    static auto* queues = new std::unordered_map<DWORD, std::shared_ptr<MessageQueue>>;
    return *queues;
}

thread_local int t_sentNesting = 0;  // > 0 while a window message sent by another thread is handled

void Report(const SentItem& item, DWORD threadId, const char* what)
{
    std::fprintf(stderr, "wren messages: %s, to thread %lu: %s\n", DescribeSentItem(item).c_str(),
                 static_cast<unsigned long>(threadId), what);
}

// Ends a thread's queue, from the exit callback that CurrentQueue registers. Under the lock it
// takes the queue out of the table and marks waited items done with delivered still unset, so
// SendToThread returns ERROR_INVALID_THREAD_ID to their senders instead of leaving them blocked.
void TearDownQueue(const std::shared_ptr<MessageQueue>& queue)
{
    std::deque<std::shared_ptr<SentItem>> pending;
    {
        SyncGuard lock(SyncMutex());
        queue->alive = false;
        // Swapped out so that reports and closures run after the lock is released; a closure may
        // itself post or send, which takes the same mutex.
        pending.swap(queue->sent);
        queue->posted.clear();
        queue->input.clear();
        queue->paints.clear();
        queue->timers.clear();
        Queues().erase(queue->threadId);
        for (const auto& item : pending) {
            if (item->waited) {
                MarkDoneLocked(*item);
            }
        }
        WakeAll();
    }
    for (const auto& item : pending) {
        if (item->waited) {
            Report(*item, queue->threadId, "dropped, the thread ended first");
        }
    }
    // Fire-and-forget closures are releases that belong to this thread: run them here.
    for (const auto& item : pending) {
        if (!item->waited && item->closure) {
            item->closure();
        }
    }
}

bool PassesWindowFilter(HWND messageWindow, HWND filter)
{
    if (filter == nullptr) {
        return true;
    }
    // -1 selects messages posted to the thread itself, whose window is null.
    if (filter == reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1))) {
        return messageWindow == nullptr;
    }
    return messageWindow == filter;
}

bool InRange(UINT message, UINT filterMin, UINT filterMax)
{
    if (filterMin == 0 && filterMax == 0) {
        return true;
    }
    return message >= filterMin && message <= filterMax;
}

// The thread's key states follow the input messages it takes.
void NoteKeyState(MessageQueue& queue, const MSG& msg)
{
    // Bit 0x80 means down. Bit 0x01 is the toggle, which flips only when the key goes from up to
    // down, so auto-repeat leaves it alone. From 0x00 a press gives 0x81, a repeat 0x81, the
    // release 0x01 and the next press 0x80.
    auto press = [&](int vk, bool down) {
        BYTE& state = queue.keyState[vk & 0xFF];
        if (down && !(state & 0x80)) {
            state ^= 0x01;
        }
        state = static_cast<BYTE>((state & 0x01) | (down ? 0x80 : 0));
    };
    switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
        const bool down = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
        const int vk = static_cast<int>(msg.wParam);
        press(vk, down);
        if (vk == VK_LSHIFT || vk == VK_RSHIFT) {
            press(VK_SHIFT, down);
        } else if (vk == VK_LCONTROL || vk == VK_RCONTROL) {
            press(VK_CONTROL, down);
        } else if (vk == VK_LMENU || vk == VK_RMENU) {
            press(VK_MENU, down);
        }
        break;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK: press(VK_LBUTTON, true); break;
    case WM_LBUTTONUP:
    case WM_NCLBUTTONUP: press(VK_LBUTTON, false); break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_NCRBUTTONDOWN: press(VK_RBUTTON, true); break;
    case WM_RBUTTONUP:
    case WM_NCRBUTTONUP: press(VK_RBUTTON, false); break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK: press(VK_MBUTTON, true); break;
    case WM_MBUTTONUP: press(VK_MBUTTON, false); break;
    default: break;
    }
}

// Runs one item on the receiving thread. The caller has already taken it off the sent list and
// must not hold SyncMutex(), which is locked here both before and after the handler.
void Deliver(const std::shared_ptr<SentItem>& item)
{
    // Completes the item even when the handler throws, so that the sender never hangs.
    struct Completion {
        // This object is created first and so destroyed last, after result and delivered are
        // written: the sender sees done only with the outcome in place.
        const std::shared_ptr<SentItem>& item;
        ~Completion()
        {
            SyncGuard lock(SyncMutex());
            MarkDoneLocked(*item);
            WakeAll();
        }
    } completion{item};
    bool late = false;
    {
        SyncGuard lock(SyncMutex());  // the sender may give up meanwhile
        late = item->abandoned;
    }
    if (late) {
        // A late item is reported and still run, although its sender has already returned
        // ERROR_TIMEOUT.
        Report(*item, CurrentThreadId(), "handled after its sender stopped waiting");
    }
    if (item->closure) {
        item->closure();
        // Not reached when the closure throws, so the sender then gets an error and not success.
        item->delivered = true;
        return;
    }
    bool valid = false;
    // Counted and not just flagged, since a handler can send a message and be sent another one
    // while it waits. Closures are not counted.
    ++t_sentNesting;
    struct Nesting {
        ~Nesting() { --t_sentNesting; }
    } nesting;
    item->result = CallProcSentOfWindow(item->hwnd, item->message, item->wParam, item->lParam, &valid);
    item->delivered = valid;
}

}  // namespace

// The queue is made on first need and reached through a thread slot; the table entry lets other
// threads find it by id. Null means that there is none and create is false, or that the slot could
// not be set.
std::shared_ptr<MessageQueue> CurrentQueue(bool create)
{
    auto queue = std::static_pointer_cast<MessageQueue>(GetThreadSlot(ThreadSlot::MessageQueue));
    if (queue || !create) {
        return queue;
    }
    queue = std::make_shared<MessageQueue>(CurrentThreadId());
    if (!SetThreadSlot(ThreadSlot::MessageQueue, queue)) {
        return nullptr;
    }
    {
        SyncGuard lock(SyncMutex());
        Queues()[queue->threadId] = queue;
    }
    // The callback holds its own reference, so the queue still exists when TearDownQueue runs,
    // even if the slot has been cleared by then.
    AtCurrentThreadExit(kExitOrderQueue, [queue] { TearDownQueue(queue); });
    return queue;
}

// The raw pointer is good only while the caller holds SyncMutex(), as TearDownQueue can drop the
// table's reference after that.
MessageQueue* QueueOfThreadLocked(DWORD threadId)
{
    const auto found = Queues().find(threadId);
    return found == Queues().end() || !found->second->alive ? nullptr : found->second.get();
}

// Returns 0 or an error code fit for SetLastError. A full queue refuses the new message and keeps
// the old ones.
DWORD PostLocked(MessageQueue& queue, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!queue.alive) {
        return ERROR_INVALID_THREAD_ID;
    }
    if (queue.posted.size() >= kPostedMessageQuota) {
        return ERROR_NOT_ENOUGH_QUOTA;
    }
    queue.posted.push_back(MSG{hwnd, message, wParam, lParam, GetTickCount(), POINT{0, 0}});
    WakeAll();
    return 0;
}

void PushSentLocked(MessageQueue& queue, std::shared_ptr<SentItem> item)
{
    queue.sent.push_back(std::move(item));
    // Set while the owner of this queue is itself blocked in SendToThread. Waking it lets it run
    // this item at once, which is what keeps two threads that send to each other from blocking for
    // ever.
    if (queue.sendingWaiter != nullptr) WakeAfterUnlock(*queue.sendingWaiter);
}

void MarkDoneLocked(SentItem& item)
{
    item.done = true;
    if (item.sender != nullptr) WakeAfterUnlock(*item.sender);
}

// Queues the item for another thread and, when it is waited, blocks until it is done or the
// deadline passes. While blocked it delivers items sent to the calling thread, so handlers can run
// inside this call and the caller must not hold SyncMutex(). Returns 0, ERROR_TIMEOUT, or
// ERROR_INVALID_THREAD_ID when the target has no live queue, admit refuses or the item ended
// undelivered.
DWORD SendToThread(DWORD threadId, const std::shared_ptr<SentItem>& item, std::int64_t deadlineNs,
                   const std::function<bool()>& admit)
{
    const std::shared_ptr<MessageQueue> own = CurrentQueue(false);
    SyncLock lock(SyncMutex());
    MessageQueue* target = QueueOfThreadLocked(threadId);
    // admit is asked under the same lock as the push, so state guarded by SyncMutex() cannot
    // change between the check and the push.
    if (target == nullptr || (admit && !admit())) {
        return ERROR_INVALID_THREAD_ID;
    }
    // The sender waits on its own waiter, woken by its item's end or an item sent to it: not by
    // every change of the process, which with many waiting senders would wake all of them each time.
    ObjectWaiter& waiter = ObjectWaiter::OfThisThread();
    if (item->waited) item->sender = &waiter;
    PushSentLocked(*target, item);
    // This is for a target waiting in SyncWait, as in GetMessageW; PushSentLocked wakes just a
    // target that is blocked in a send.
    WakeAll();
    if (!item->waited) {
        return 0;
    }
    // Must run before each return below: the waiter belongs to the thread and serves its next send
    // too, so neither the item nor the queue may go on pointing to it.
    const auto stopWaiting = [&] {
        item->sender = nullptr;
        if (own && own->sendingWaiter == &waiter) own->sendingWaiter = nullptr;
    };
    for (;;) {
        // The reset comes before the checks. A wake for something that happens after them then
        // stays set and ends the Wait below at once; resetting later could lose it.
        waiter.Reset();
        if (own) own->sendingWaiter = &waiter;  // again after a nested send
        if (item->done) {
            stopWaiting();
            return item->delivered ? 0 : ERROR_INVALID_THREAD_ID;
        }
        if (own && !own->sent.empty()) {
            lock.unlock();
            DeliverSentItems();
            lock.lock();
            // Start over: the item may have been finished meanwhile, and a send made by a handler
            // uses this same waiter and clears sendingWaiter when it ends.
            continue;
        }
        lock.unlock();
        const bool waited = waiter.Wait(deadlineNs);
        lock.lock();
        // The item can be finished between the time-out and taking the lock again. The loop then
        // turns once more and returns its real outcome.
        if (!waited && !item->done) {
            stopWaiting();
            // The item is not withdrawn, as the target may be handling it right now. The flag
            // makes Deliver report it if it starts later, and the shared pointer in the queue
            // keeps it alive until then.
            item->abandoned = true;
            lock.unlock();
            Report(*item, threadId, "no answer within the time-out");
            return ERROR_TIMEOUT;
        }
    }
}

std::shared_ptr<SentItem> ClosureItem(std::function<void()> closure, const char* name, std::source_location where)
{
    auto item = std::make_shared<SentItem>();
    item->closure = std::move(closure);
    item->name = name != nullptr ? name : where.function_name();
    item->where = where;
    return item;
}

std::string DescribeSentItem(const SentItem& item)
{
    char text[96];
    if (!item.closure) {
        std::snprintf(text, sizeof text, "message 0x%04X to window %p", item.message, static_cast<void*>(item.hwnd));
        return text;
    }
    std::string description = item.name != nullptr ? item.name : "closure";
    if (item.where.line() != 0) {
        description += std::string(" (") + item.where.file_name() + ":" + std::to_string(item.where.line()) + ")";
    }
    return description;
}

void DeliverSentItems()
{
    const std::shared_ptr<MessageQueue> queue = CurrentQueue(false);
    if (!queue) {
        return;
    }
    // One item is taken per turn and the lock is released while it runs. Its handler may send, and
    // the nested call of this function may then take the next items, so the front is read afresh
    // each time.
    for (;;) {
        std::shared_ptr<SentItem> item;
        {
            SyncGuard lock(SyncMutex());
            if (queue->sent.empty()) {
                return;
            }
            item = std::move(queue->sent.front());
            queue->sent.pop_front();
        }
        Deliver(item);
    }
}

// Ends the items of one tag in the calling thread's own queue; items with other tags keep their
// order. Waited ones are marked done without being run, so their senders get an error. The others
// are run here, after the lock is released.
void CancelSentItems(const void* tag)
{
    const std::shared_ptr<MessageQueue> queue = CurrentQueue(false);
    if (!queue) {
        return;
    }
    std::vector<std::shared_ptr<SentItem>> runs;
    std::vector<std::shared_ptr<SentItem>> dropped;
    {
        SyncGuard lock(SyncMutex());
        for (auto it = queue->sent.begin(); it != queue->sent.end();) {
            if ((*it)->tag != tag) {
                ++it;
                continue;
            }
            if ((*it)->waited) {
                MarkDoneLocked(**it);
                dropped.push_back(*it);
            } else {
                runs.push_back(*it);
            }
            it = queue->sent.erase(it);
        }
        WakeAll();
    }
    for (const auto& item : dropped) {
        Report(*item, queue->threadId, "dropped, its apartment ended first");
    }
    for (const auto& item : runs) {
        if (item->closure) {
            item->closure();
        }
    }
}

// The earliest due time among the timers that pass the filters, or kNoDeadline when there is none.
// GetMessageW sleeps until then, so it passes the same filters it reads with; otherwise it would
// wake for a timer that it cannot return.
std::int64_t NextTimerDueLocked(const MessageQueue& queue, HWND hwnd, UINT filterMin, UINT filterMax)
{
    std::int64_t next = kNoDeadline;
    if (!InRange(WM_TIMER, filterMin, filterMax)) {
        return next;
    }
    for (const TimerEntry& timer : queue.timers) {
        if (PassesWindowFilter(timer.hwnd, hwnd)) {
            next = std::min(next, timer.due);
        }
    }
    return next;
}

bool InputAvailableLocked(const MessageQueue& queue, UINT mask)
{
    if ((mask & (QS_POSTMESSAGE | QS_ALLPOSTMESSAGE)) && (!queue.posted.empty() || queue.quitPending)) {
        return true;
    }
    if ((mask & QS_SENDMESSAGE) && !queue.sent.empty()) {
        return true;
    }
    if ((mask & QS_INPUT) && !queue.input.empty()) {
        return true;
    }
    if ((mask & QS_PAINT) && !queue.paints.empty()) {
        return true;
    }
    // Without timers the due time is kNoDeadline, which has not come, so an empty timer list does
    // not count as input.
    if ((mask & QS_TIMER) && NextTimerDueLocked(queue) <= Clock::NowNs()) {
        return true;
    }
    return false;
}

// Picks one message in a fixed order: posted, input, quit, paint, timer. A kind is reached only
// when those before it held nothing that passes the filters, so a steady flow of posts holds back
// painting and timers. When stop accepts a candidate, it is copied to msg, stopped is set and the
// result is false with the message still queued; stopped must not be null then.
bool TakeMessageLocked(MessageQueue& queue, MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, bool remove,
                       UINT kinds, const std::function<bool(const MSG&)>* stop, bool* stopped)
{
    auto offer = [&](const MSG& candidate) {
        if (stop != nullptr && (*stop)(candidate)) {
            *msg = candidate;
            *stopped = true;
            return false;
        }
        *msg = candidate;
        return true;
    };
    if (stopped != nullptr) {
        *stopped = false;
    }
    if (kinds & (QS_POSTMESSAGE | QS_ALLPOSTMESSAGE)) {
        for (auto it = queue.posted.begin(); it != queue.posted.end(); ++it) {
            if (PassesWindowFilter(it->hwnd, hwnd) && InRange(it->message, filterMin, filterMax)) {
                if (!offer(*it)) {
                    return false;
                }
                if (remove) {
                    queue.posted.erase(it);
                }
                return true;
            }
        }
    }
    if (kinds & QS_INPUT) {
        for (auto it = queue.input.begin(); it != queue.input.end(); ++it) {
            if (PassesWindowFilter(it->hwnd, hwnd) && InRange(it->message, filterMin, filterMax)) {
                if (!offer(*it)) {
                    return false;
                }
                if (remove) {
                    // Key state follows messages as they are removed, so a peek that leaves the
                    // message in the queue does not change it.
                    NoteKeyState(queue, *it);
                    queue.input.erase(it);
                }
                return true;
            }
        }
    }
    if (kinds & (QS_POSTMESSAGE | QS_ALLPOSTMESSAGE)) {
        // WM_QUIT belongs to the thread, not to a window: a window filter does not see it.
        const bool threadFilter = hwnd == nullptr || hwnd == reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1));
        // Quit is a flag and not a queue entry. It is looked at after posted and input messages,
        // so those are read first even when they were added after PostQuitMessage.
        if (queue.quitPending && threadFilter && InRange(WM_QUIT, filterMin, filterMax)) {
            if (!offer(MSG{nullptr, WM_QUIT, static_cast<WPARAM>(queue.quitCode), 0, GetTickCount(), POINT{0, 0}})) {
                return false;
            }
            if (remove) {
                queue.quitPending = false;
            }
            return true;
        }
    }
    if ((kinds & QS_PAINT) && InRange(WM_PAINT, filterMin, filterMax)) {
        // WM_PAINT stays until the window is validated.
        const PaintEntry* first = nullptr;
        for (const PaintEntry& entry : queue.paints) {
            // The smallest depth wins, and among equals the oldest request. Entries of depth 2, 1
            // and 1 with orders 5, 7 and 6 give the one with order 6.
            if (PassesWindowFilter(entry.hwnd, hwnd) && (first == nullptr || entry.depth < first->depth ||
                                                         (entry.depth == first->depth && entry.order < first->order))) {
                first = &entry;
            }
        }
        if (first != nullptr) {
            // remove has no effect here: until the window is validated, a call with the same
            // filters finds its entry again and does not reach the timers below.
            return offer(MSG{first->hwnd, WM_PAINT, 0, 0, GetTickCount(), POINT{0, 0}});
        }
    }
    if ((kinds & QS_TIMER) && InRange(WM_TIMER, filterMin, filterMax)) {
        const std::int64_t now = Clock::NowNs();
        TimerEntry* due = nullptr;
        for (TimerEntry& timer : queue.timers) {
            if (timer.due <= now && PassesWindowFilter(timer.hwnd, hwnd) && (due == nullptr || timer.due < due->due)) {
                due = &timer;
            }
        }
        if (due != nullptr) {
            const MSG timerMessage{
                due->hwnd,  WM_TIMER, due->id, reinterpret_cast<LPARAM>(due->proc), static_cast<DWORD>(now / 1000000),
                POINT{0, 0}};
            if (!offer(timerMessage)) {
                return false;
            }
            if (remove) {
                // Counted from now and not from the old due time, so missed periods are not made
                // up: a 50 ms timer due at 100 and read at 180 is next due at 230.
                due->due = now + static_cast<std::int64_t>(due->interval) * 1000000;
            }
            return true;
        }
    }
    return false;
}

// Adds or removes the window's single paint entry. A window that is already pending keeps its
// order, and so its turn; just the depth is refreshed. The order counter is shared by all queues
// and guarded by SyncMutex().
void SetPaintPendingLocked(DWORD threadId, HWND hwnd, int depth, bool pending)
{
    static std::uint64_t order = 0;
    MessageQueue* queue = QueueOfThreadLocked(threadId);
    if (queue == nullptr) {
        return;
    }
    const auto found =
        std::find_if(queue->paints.begin(), queue->paints.end(), [&](const PaintEntry& e) { return e.hwnd == hwnd; });
    if (!pending) {
        if (found != queue->paints.end()) {
            queue->paints.erase(found);
        }
        return;
    }
    if (found == queue->paints.end()) {
        queue->paints.push_back(PaintEntry{hwnd, depth, ++order});
        WakeAll();
    } else {
        found->depth = depth;
    }
}

DWORD PostInputLocked(DWORD threadId, const MSG& msg)
{
    MessageQueue* queue = QueueOfThreadLocked(threadId);
    if (queue == nullptr) {
        return ERROR_INVALID_THREAD_ID;
    }
    // Input has a list and a quota of its own, so a full posted list does not keep input out.
    if (queue->input.size() >= kPostedMessageQuota) {
        return ERROR_NOT_ENOUGH_QUOTA;
    }
    queue->input.push_back(msg);
    WakeAll();
    return 0;
}

void KillTimersOfWindow(HWND hwnd)
{
    const std::shared_ptr<MessageQueue> queue = CurrentQueue(false);
    // Thread timers have a null window, so going on with a null hwnd would erase them.
    if (!queue || hwnd == nullptr) {
        return;
    }
    SyncGuard lock(SyncMutex());
    std::erase_if(queue->timers, [&](const TimerEntry& t) { return t.hwnd == hwnd; });
}

}  // namespace wren::rt

using namespace wren::rt;

namespace {

UINT KindsOfPeekFlags(UINT flags)
{
    // The high word of the flags carries QS_ bits: PM_QS_INPUT is QS_INPUT << 16. None set means
    // that every kind is wanted.
    const UINT kinds = flags >> 16;
    return kinds == 0 ? QS_ALLINPUT | QS_ALLPOSTMESSAGE : kinds;
}

// A window filter must name a window of the calling thread (or be null or -1).
bool WindowFilterValid(HWND hwnd)
{
    if (hwnd == nullptr || hwnd == reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1))) {
        return true;
    }
    const auto window = wren::GetWindowObject(hwnd);
    return window && window->ThreadId() == CurrentThreadId();
}

}  // namespace

BOOL PostThreadMessageW(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    if (idThread == CurrentThreadId()) {
        // A thread may post to itself before it has read any message, so its queue is made here.
        // Another thread must already have one.
        CurrentQueue(true);
    }
    SyncGuard lock(SyncMutex());
    MessageQueue* queue = QueueOfThreadLocked(idThread);
    const DWORD error = queue == nullptr ? ERROR_INVALID_THREAD_ID : PostLocked(*queue, nullptr, Msg, wParam, lParam);
    if (error != 0) {
        SetLastError(error);
        return FALSE;
    }
    return TRUE;
}

void PostQuitMessage(int nExitCode)
{
    const auto queue = CurrentQueue(true);
    if (!queue) {
        return;
    }
    SyncGuard lock(SyncMutex());
    // A flag and a code, so a second call before the first is read just replaces the code.
    queue->quitPending = true;
    queue->quitCode = nExitCode;
    WakeAll();
}

BOOL InSendMessage() { return t_sentNesting > 0 ? TRUE : FALSE; }

BOOL PeekMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg)
{
    if (lpMsg == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const auto queue = CurrentQueue(true);
    if (!queue) {
        return FALSE;
    }
    if (!WindowFilterValid(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Sent messages are handled on each valid peek, even when the filters find nothing to return.
    DeliverSentItems();
    const UINT kinds = KindsOfPeekFlags(wRemoveMsg);
    bool taken = false;
    {
        SyncGuard lock(SyncMutex());
        taken =
            TakeMessageLocked(*queue, lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, (wRemoveMsg & PM_REMOVE) != 0, kinds);
    }
    // Hooks see a message only when it is removed, so peeking first and taking it later does not
    // show it to them twice.
    if (taken && (wRemoveMsg & PM_REMOVE)) {
        CallGetMessageHooks(lpMsg);
    }
    return taken ? TRUE : FALSE;
}

BOOL GetMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax)
{
    if (lpMsg == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    const auto queue = CurrentQueue(true);
    if (!queue) {
        return -1;
    }
    if (!WindowFilterValid(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    for (;;) {
        DeliverSentItems();
        SyncLock lock(SyncMutex());
        if (TakeMessageLocked(*queue, lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, true,
                              QS_ALLINPUT | QS_ALLPOSTMESSAGE)) {
            lock.unlock();
            CallGetMessageHooks(lpMsg);
            return lpMsg->message == WM_QUIT ? FALSE : TRUE;
        }
        // An item sent after DeliverSentItems returned would otherwise sit there while this thread
        // sleeps. The wait also ends when the next matching timer falls due.
        if (queue->sent.empty()) {
            SyncWait(lock, NextTimerDueLocked(*queue, hWnd, wMsgFilterMin, wMsgFilterMax));
        }
    }
}

BOOL WaitMessage()
{
    const auto queue = CurrentQueue(true);
    if (!queue) {
        return FALSE;
    }
    for (;;) {
        DeliverSentItems();
        SyncLock lock(SyncMutex());
        // QS_SENDMESSAGE is left out because sent items are handled in this loop and do not end
        // the wait.
        if (InputAvailableLocked(*queue, QS_ALLINPUT & ~QS_SENDMESSAGE)) {
            return TRUE;
        }
        if (queue->sent.empty()) {
            SyncWait(lock, NextTimerDueLocked(*queue));
        }
    }
}

DWORD GetQueueStatus(UINT flags)
{
    const auto queue = CurrentQueue(true);
    if (!queue) {
        return 0;
    }
    SyncGuard lock(SyncMutex());
    UINT present = 0;
    for (UINT kind : {QS_POSTMESSAGE | QS_ALLPOSTMESSAGE, QS_SENDMESSAGE, QS_TIMER, QS_PAINT, QS_INPUT}) {
        if (InputAvailableLocked(*queue, kind)) {
            present |= kind;
        }
    }
    present &= flags;
    return (static_cast<DWORD>(present) << 16) | present;
}

LRESULT DispatchMessageW(const MSG* lpMsg)
{
    if (lpMsg == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (lpMsg->message == WM_TIMER && lpMsg->lParam != 0) {
        // Only a timer procedure that is still set for this timer is called.
        const auto proc = reinterpret_cast<TIMERPROC>(lpMsg->lParam);
        bool set = false;
        // A timer that was killed or given another procedure after its message was read is not
        // called. The lock is released before the call, so the procedure may set or kill timers
        // itself.
        if (const auto queue = CurrentQueue(false)) {
            SyncGuard lock(SyncMutex());
            set = std::any_of(queue->timers.begin(), queue->timers.end(), [&](const TimerEntry& t) {
                return t.hwnd == lpMsg->hwnd && t.id == lpMsg->wParam && t.proc == proc;
            });
        }
        if (set) {
            proc(lpMsg->hwnd, WM_TIMER, lpMsg->wParam, GetTickCount());
        }
        return 0;
    }
    if (lpMsg->hwnd == nullptr) {
        return 0;
    }
    bool valid = false;
    const LRESULT result = CallProcOfWindow(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam, &valid);
    if (!valid) {
        // Tells a window that belongs to another thread from one that does not exist.
        SetLastError(wren::GetWindowObject(lpMsg->hwnd) ? ERROR_WINDOW_OF_OTHER_THREAD : ERROR_INVALID_WINDOW_HANDLE);
    }
    return result;
}

UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc)
{
    if (hWnd != nullptr) {
        const auto window = wren::GetWindowObject(hWnd);
        if (!window) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        if (window->ThreadId() != CurrentThreadId()) {
            SetLastError(ERROR_ACCESS_DENIED);
            return 0;
        }
    }
    const auto queue = CurrentQueue(true);
    if (!queue) {
        return 0;
    }
    // An interval of 0 is raised to USER_TIMER_MINIMUM, which is 10 ms.
    const UINT interval = std::clamp(uElapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
    // The counter is raised before use, so the first thread timer gets 0x7FF1. It is shared by all
    // threads.
    static UINT_PTR nextThreadTimerId = 0x7FF0;  // under SyncMutex()
    SyncGuard lock(SyncMutex());
    const std::int64_t due = wren::Clock::NowNs() + static_cast<std::int64_t>(interval) * 1000000;
    for (TimerEntry& timer : queue->timers) {
        // The same window and id restart the existing timer instead of adding a second. A thread
        // timer is matched as well when the caller passes an id it was given earlier; with id 0 it
        // gets a new one.
        if (timer.hwnd == hWnd && timer.id == nIDEvent && (hWnd != nullptr || nIDEvent != 0)) {
            timer.interval = interval;
            timer.due = due;
            timer.proc = lpTimerFunc;
            return hWnd != nullptr ? std::max<UINT_PTR>(nIDEvent, 1) : timer.id;
        }
    }
    UINT_PTR id = nIDEvent;
    if (hWnd == nullptr) {
        // Thread timers get an id of their own.
        id = ++nextThreadTimerId;
    }
    queue->timers.push_back(TimerEntry{hWnd, id, interval, due, lpTimerFunc});
    WakeAll();
    // A window timer may have the id 0; success is still a non-zero result.
    return std::max<UINT_PTR>(id, 1);
}

// WM_TIMER is made up at the moment of reading, so no message of the killed timer is left in the
// queue. One that was already read can still be dispatched.
BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent)
{
    const auto queue = CurrentQueue(false);
    if (queue) {
        SyncGuard lock(SyncMutex());
        const auto removed =
            std::erase_if(queue->timers, [&](const TimerEntry& t) { return t.hwnd == hWnd && t.id == uIDEvent; });
        if (removed > 0) {
            return TRUE;
        }
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

namespace {

// Lets WaitForObjects wait for queue input as well as for handles. Both methods use functions that
// need SyncMutex() to be held. It keeps a plain reference, so the queue must outlive the wait; the
// shared pointer in MsgWaitForMultipleObjectsEx sees to that.
class QueueInput final : public wren::WaitCondition {
public:
    QueueInput(const MessageQueue& queue, DWORD mask) : m_queue(queue), m_mask(mask) {}
    bool Ready() override { return InputAvailableLocked(m_queue, m_mask); }
    // Without QS_TIMER in the mask a due timer must not end the wait, so it sets no deadline
    // either.
    std::int64_t NextDeadlineNs() override { return (m_mask & QS_TIMER) ? NextTimerDueLocked(m_queue) : kNoDeadline; }

private:
    const MessageQueue& m_queue;
    const DWORD m_mask;
};

}  // namespace

DWORD MsgWaitForMultipleObjectsEx(DWORD nCount, const HANDLE* pHandles, DWORD dwMilliseconds, DWORD dwWakeMask,
                                  DWORD dwFlags)
{
    const auto queue = CurrentQueue(true);
    if (!queue) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return WAIT_FAILED;
    }
    if (dwWakeMask & ~static_cast<DWORD>(QS_ALLINPUT | QS_ALLPOSTMESSAGE)) {
        SetLastError(ERROR_INVALID_FLAGS);
        return WAIT_FAILED;
    }
    QueueInput input(*queue, dwWakeMask);
    return wren::WaitForObjects(nCount, pHandles, (dwFlags & MWMO_WAITALL) != 0, dwMilliseconds, &input);
}

DWORD MsgWaitForMultipleObjects(DWORD nCount, const HANDLE* pHandles, BOOL fWaitAll, DWORD dwMilliseconds,
                                DWORD dwWakeMask)
{
    return MsgWaitForMultipleObjectsEx(nCount, pHandles, dwMilliseconds, dwWakeMask, fWaitAll ? MWMO_WAITALL : 0);
}
