#pragma once
// HartTransactionManager: the transaction manager of the HART device DTM. It keeps the
// framework's queue, worker and stop protocol and replaces the single transaction by the HART
// retry loop: a command is sent again, under a new invoke id each time and after a growing
// pause, while the channel reports a communication time-out (at most 5 resends), while the
// device answers busy (response code 32; at most 3 resends after the first busy answer, later
// delayed answers included) or a delayed response (codes 33 to 35; no count limit), until the
// device gives a final answer, the manager is stopped or ten minutes have passed.
//
// A command that meets only time-outs through its resends means the device is lost: the communication status becomes aborted, so that the
// requests still queued and the rest of the request under way fail at once as not connected
// instead of each waiting its own resends, and the observer hears OnDeviceLost.
//
// Pauses: 11 x 1 s, 11 x 2 s, 11 x 4 s, 11 x 8 s, 11 x 16 s, then 30 s each; a pause sleeps in
// 300 ms steps and ends at the next step once the stop flag is set or the frame has aborted the
// communication (which no resend would pass); 100 ms pass before each resend. While a command has taken more than six seconds the frame shows progress, and the
// command's end takes it down.
//
// Threads: ExecuteCommand runs on the worker (one command at a time, so its counters take no
// lock). The stop flag is set by any thread. The clock and the observer are set by the owner
// before the worker starts, on the owner's thread (debug builds check it).

#include "hartlib/HartExchange.h"

#include "DtmLib/worker/TransactionManager.h"

#include "platform/com/ComPtr.h"
#include "platform/fdt/FdtFrame.h"
#include "platform/threading/ThreadChecker.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct _DataExchangeResponse;

namespace HartLib {

// Time as the retry loop sees it: a monotonic millisecond count and a sleep. Tests replace it
// with a clock that the sleeps advance.
class RetryClock {
public:
    virtual ~RetryClock() = default;
    virtual std::uint64_t NowMs() = 0;
    virtual void SleepMs(std::uint32_t milliseconds) = 0;
};

// The platform clock (platform/threading/Clock.h) and its sleeps.
std::shared_ptr<RetryClock> SystemRetryClock();

// What the retry loop tells the device DTM; the HART device DTM implements it. Called on the
// worker thread.
class HartTransactionObserver {
public:
    virtual ~HartTransactionObserver() = default;
    // The communication error a response reported (after every attempt), or dtmSpecific when
    // the loop gave up for time or stop.
    virtual void SetCommunicationErrorType(DtmLib::CommunicationErrorType type, const std::wstring& text) = 0;
    // Progress of a long command: percent 0 to 100, the text and whether the indication shows.
    virtual void ShowProgress(int percent, const std::wstring& text, bool visible) = 0;
    // The same through the frame's events that the worker keeps for its thread: `events` is
    // filled when empty and emptied when the frame no longer answers. By default the events
    // are not kept.
    virtual void ShowProgress(int percent, const std::wstring& text, bool visible, CComPtr<IDtmEvents>& events)
    {
        (void)events;
        ShowProgress(percent, text, visible);
    }
    // The frame application's name; a frame whose name holds "meadowkeep" (in any case) gets
    // no progress.
    virtual std::wstring GetFrameApplicationName() = 0;
    // The device gave no answer to a command through all its resends (the channel reported a
    // time-out each time): the manager refuses every later transaction at once, as not
    // connected, until the connection is set again. By default nothing more is done.
    virtual void OnDeviceLost() {}
};

// A deadline on a RetryClock: state 0 not started, 1 running, 2 expired.
class CTimer {
public:
    explicit CTimer(std::shared_ptr<RetryClock> clock) : _Clock(std::move(clock)) {}

    void Start(std::uint64_t durationMs);
    // Milliseconds to the deadline plus one, so a running timer never reports 0; 0 once
    // expired. A timer never started reports 1.
    std::uint64_t GetRemainingTime();
    bool IsExpired() { return GetRemainingTime() == 0; }

private:
    std::shared_ptr<RetryClock> _Clock;
    int _State = 0;
    std::uint64_t _Deadline = 0;
};

class HartTransactionManager : public DtmLib::TransactionManager {
public:
    static constexpr std::uint64_t kOverallLimitMs = 600000;
    static constexpr std::uint32_t kFirstPauseMs = 1000;
    static constexpr std::uint32_t kLongestPauseMs = 30000;
    static constexpr std::uint32_t kPauseStepMs = 300;
    static constexpr std::uint32_t kBeforeResendMs = 100;
    static constexpr std::uint64_t kProgressAfterMs = 6000;
    static constexpr int kTimeoutResends = 5;
    static constexpr int kBusyResends = 3;

    HartTransactionManager();
    ~HartTransactionManager() override;

    // One HART command with the retry rules (worker thread). The caller's invoke id is not
    // used. Success (0) hands out the last response, which the caller frees; when the
    // framework's transaction fails (stop, no channel, no answer in time) its status is
    // returned and no response is handed out.
    DtmLib::StatusCode ExecuteCommand(wchar_t* invokeId, wchar_t* request, wchar_t** response) override;

    // The FDT communication error the response names (0 when none, or when it does not parse).
    DtmLib::CommunicationErrorType GetCommunicationErrorType(const std::wstring& response);
    // The same of a parsed response (null: it did not parse).
    DtmLib::CommunicationErrorType GetCommunicationErrorType(_DataExchangeResponse* document);
    // 1 when the response is a command response with code 32 (busy; sets the busy flag) or
    // 33 to 35 (delayed response), else 0.
    int IsRetryRequired(const std::wstring& response);
    int IsRetryRequired(_DataExchangeResponse* document);

    // Not owned; null: nothing is reported.
    void SetObserver(HartTransactionObserver* observer)
    {
        _OwnerThread.Check("HartTransactionManager::SetObserver");
        _Observer = observer;
    }
    void SetClock(std::shared_ptr<RetryClock> clock)
    {
        _OwnerThread.Check("HartTransactionManager::SetClock");
        _Clock = std::move(clock);
    }
    // The business object that parses responses, for tests that drive ExecuteCommand without
    // starting the worker (which takes its own proxy).
    void SetGenericDtmForTesting(IGenericDtm* genericDtm) { m_genericDtm = genericDtm; }

protected:
    void ThreadExit() override;
    // The framework's single transaction; tests may script it.
    virtual DtmLib::StatusCode RunTransaction(wchar_t* invokeId, wchar_t* request, BSTR* response);

private:
    // The device does not answer: the communication is aborted, the observer told (once while
    // connected).
    void NoticeDeviceLost();
    // The stop flag is set, or the frame aborted the communication: no resend is to follow.
    bool IsWaitOver() const;
    // Waits the pause in steps, ending early once the wait is over.
    void Pause(std::uint32_t milliseconds);
    void ReportProgress(int percent, const wchar_t* text, bool visible);
    void ReportError(DtmLib::CommunicationErrorType type);

    HartDocuments _Documents;      // the responses, parsed on the worker
    std::vector<int> _WaitLevels;  // waits at level n: entry n + 1
    bool _Busy = false;
    HartTransactionObserver* _Observer = nullptr;
    // The frame's events for progress, kept by the worker for its life: every command ends its
    // progress, and taking them from the global table each time cost two calls to the frame's
    // thread and two releases.
    CComPtr<IDtmEvents> _ProgressEvents;
    std::shared_ptr<RetryClock> _Clock;
    wren::ThreadChecker _OwnerThread;
};

}  // namespace HartLib
