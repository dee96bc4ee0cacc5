#pragma once
// MethodRetry: repeats a device request that the device answered busy or delayed, the one helper
// every method page uses for such answers. It runs the request at once; an answer whose status is
// one of its rules is repeated after a pause carried on a timer of the page's window (never a
// blocking loop or a nested message loop), at most the rule's bound times and, for a rule with a
// time bound, only while the run is younger than that bound; any other answer, a repeated one
// included, goes to the page's answer handler exactly as a first answer would. When an answer
// still has a rule's status after either bound, the give-up handler gets it.
//
//   MethodRetry retry(MethodRetry::StandardRules());
//   retry.Start(m_hWnd, [this] { return WriteKey(); },
//               [this](DtmLib::StatusCode status) { OnWritten(status); },
//               [this](DtmLib::StatusCode status) { AbortOnError(status); });
//   // in the page's OnTimer:      if (retry.OnTimer(timerId)) return;
//   // in the page's OnKillActive: retry.Stop();
//
// The handlers may start the helper again (a next step), or stop it.
//
// A wait handler, when set, hears when a repetition is first pending (true) and when the run ends
// (false: before the answer or give-up handler is called, or on Stop), so that the page can show
// that it waits for the device and take no second request meanwhile.
//
// User-interface thread only (the page's thread).

#include "DtmLib/data/Items.h"

#include "platform/windows/WinUser.h"

#include <cstdint>
#include <functional>
#include <vector>

class MethodRetry {
public:
    struct Rule {
        std::uint32_t status;
        int bound;  // repetitions after the first answer
        // No repetition once the run (from Start) has lasted this long; 0: the count alone bounds.
        std::uint32_t withinMs = 0;
    };
    using Request = std::function<DtmLib::StatusCode()>;
    using Handler = std::function<void(DtmLib::StatusCode)>;
    using WaitHandler = std::function<void(bool waiting)>;

    // The device's busy answer 0x800000BA (and the delayed-response answers 0x800000C3 and
    // 0x800000C4) repeated up to 20 times, the delayed answer 0x800000BD up to 32 times, one second
    // apart. Busy is repeated for kBusyWithinMs at most: each busy attempt already carries the HART
    // layer's own resends (about five seconds), so twenty would keep the user waiting for nearly two
    // minutes. The delayed-response answers are repeated for kDelayedWithinMs at most: the HART layer
    // itself asks a device that keeps answering them for ten minutes, so such an answer that reaches
    // a page after that is final; one that follows a busy answer comes within seconds.
    static std::vector<Rule> StandardRules();
    // The standard rules by their counts alone, for the writes that put back what a method changed
    // or switch off a setting it switched on: a setting left changed costs more than the wait. The
    // delayed-response answers keep their time bound (each attempt may last ten minutes).
    static std::vector<Rule> RestoringRules();
    static constexpr UINT kStandardPauseMs = 1000;
    // About as long as the burst writes repeat a busy answer before they give up.
    static constexpr std::uint32_t kBusyWithinMs = 44000;
    static constexpr std::uint32_t kDelayedWithinMs = 60000;

    explicit MethodRetry(std::vector<Rule> rules, UINT pauseMs = kStandardPauseMs);
    ~MethodRetry();
    MethodRetry(const MethodRetry&) = delete;
    MethodRetry& operator=(const MethodRetry&) = delete;

    // Runs the request now. A window is needed only for a repetition; without one the answer
    // that would be repeated goes to giveUp.
    void Start(HWND window, Request request, Handler answer, Handler giveUp);
    // The page hands each of its timers here first; true when the timer was this helper's (the
    // request then ran again).
    bool OnTimer(UINT_PTR timerId);
    // Kills the pending repetition; nothing more is called.
    void Stop();

    void SetWaitHandler(WaitHandler handler) { m_wait = std::move(handler); }

    bool IsWaiting() const { return m_timerId != 0; }
    // Repetitions of the current run so far.
    int Repetitions() const { return m_repetitions; }

private:
    void Run();
    const Rule* RuleOf(DtmLib::StatusCode status) const;
    // Tells the wait handler that the run no longer waits (once per waiting run).
    void EndWait();

    std::vector<Rule> m_rules;
    UINT m_pauseMs;
    HWND m_window = nullptr;
    UINT_PTR m_timerId = 0;
    Request m_request;
    Handler m_answer;
    Handler m_giveUp;
    WaitHandler m_wait;
    bool m_waitTold = false;
    std::vector<int> m_counts;
    int m_repetitions = 0;
    std::uint64_t m_startedMs = 0;
    // Bumped by Start and Stop, so that a handler that restarts the helper is not overridden.
    unsigned m_run = 0;
};
