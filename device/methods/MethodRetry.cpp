/*
 * Drives one request at a time as a small state machine: Start resets the counters and calls Run,
 * which sends the request and either passes the status to a handler or sets a one-shot window
 * timer. OnTimer then calls Run again, so the thread is never blocked between attempts. Every
 * callback may re-enter Start or Stop, so Run compares its saved m_run with the member after each
 * call and returns if they differ.
 */
#include "device/methods/MethodRetry.h"

#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/page/DtmPropertyPage.h"

#include "platform/automation/WideFormat.h"
#include "platform/threading/Clock.h"

std::vector<MethodRetry::Rule> MethodRetry::StandardRules()
{
    return {{0x800000BAu, 20, kBusyWithinMs},
            {0x800000C3u, 20, kDelayedWithinMs},
            {0x800000C4u, 20, kDelayedWithinMs},
            {0x800000BDu, 32}};
}

std::vector<MethodRetry::Rule> MethodRetry::RestoringRules()
{
    std::vector<Rule> rules = StandardRules();
    for (Rule& rule : rules) {
        // The time bound's value tells the rules apart: busy loses its limit and may use all 20
        // repetitions, while the delayed ones keep theirs.
        if (rule.withinMs != kDelayedWithinMs) rule.withinMs = 0;
    }
    return rules;
}

MethodRetry::MethodRetry(std::vector<Rule> rules, UINT pauseMs) : m_rules(std::move(rules)), m_pauseMs(pauseMs) {}

MethodRetry::~MethodRetry()
{
    m_wait = nullptr;  // the page that set it is going
    Stop();
}

void MethodRetry::EndWait()
{
    if (!m_waitTold) return;
    // Cleared before the call, so a handler that calls Stop does not get a second false.
    m_waitTold = false;
    const WaitHandler wait = m_wait;
    if (wait) wait(false);
}

const MethodRetry::Rule* MethodRetry::RuleOf(DtmLib::StatusCode status) const
{
    for (const Rule& rule : m_rules) {
        if (rule.status == status.GetCode()) return &rule;
    }
    return nullptr;
}

void MethodRetry::Start(HWND window, Request request, Handler answer, Handler giveUp)
{
    Stop();
    m_window = window;
    m_request = std::move(request);
    m_answer = std::move(answer);
    m_giveUp = std::move(giveUp);
    m_counts.assign(m_rules.size(), 0);
    m_repetitions = 0;
    m_startedMs = wren::Clock::NowMs();
    Run();
}

void MethodRetry::Run()
{
    const unsigned run = m_run;
    const DtmLib::StatusCode status = m_request ? m_request() : DtmLib::kStatusFailure;
    if (run != m_run) return;  // the request itself stopped or restarted the helper
    const Rule* rule = RuleOf(status);
    if (rule == nullptr) {
        EndWait();
        if (run != m_run) return;
        // A copy, because a handler that calls Start replaces m_answer while it is still
        // executing.
        const Handler answer = m_answer;
        if (answer) answer(status);
        return;
    }
    // The rule's position in m_rules selects its counter, so busy and delayed answers use up
    // separate bounds.
    int& count = m_counts[static_cast<std::size_t>(rule - m_rules.data())];
    const std::uint64_t elapsedMs = wren::Clock::NowMs() - m_startedMs;
    const bool late = rule->withinMs != 0 && elapsedMs >= rule->withinMs;
    // With a bound of 20, the 21st such answer gives up.
    if (count >= rule->bound || late || m_window == nullptr || !::IsWindow(m_window)) {
        DTM_LOG_ERROR(FormatWide(L"MethodRetry gave up on 0x%08X after %d repetitions (%llu ms)", status.GetCode(),
                                 count, static_cast<unsigned long long>(elapsedMs)));
        EndWait();
        if (run != m_run) return;
        const Handler giveUp = m_giveUp;
        if (giveUp) giveUp(status);
        return;
    }
    ++count;
    ++m_repetitions;
    m_timerId = DtmLib::NextWindowTimerId(m_window);
    ::SetTimer(m_window, m_timerId, m_pauseMs, nullptr);
    if (!m_waitTold) {
        m_waitTold = true;
        const WaitHandler wait = m_wait;
        if (wait) wait(true);
    }
}

bool MethodRetry::OnTimer(UINT_PTR timerId)
{
    if (timerId == 0 || timerId != m_timerId) return false;
    ::KillTimer(m_window, m_timerId);
    // Cleared first, since Run may store a new timer id.
    m_timerId = 0;
    Run();
    return true;
}

void MethodRetry::Stop()
{
    ++m_run;
    if (m_timerId != 0 && m_window != nullptr && ::IsWindow(m_window)) ::KillTimer(m_window, m_timerId);
    m_timerId = 0;
    EndWait();
}
