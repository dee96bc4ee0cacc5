/*
 * Sends a request to the device and repeats it while the answer is a timeout, busy or delayed
 * response. ExecuteCommand drives the loop: RunTransaction makes one exchange, the parsed response
 * goes first to GetCommunicationErrorType and then to IsRetryRequired, and Pause waits before the
 * next send. One CTimer spans the whole call, and a stop request or an aborted connection also
 * ends the waiting. IsRetryRequired tells the loop about a busy device through _Busy. Errors,
 * progress and the loss of the device go to _Observer, which may be null.
 */
#include "hartlib/HartTransactionManager.h"

#include "hartlib/HartExchange.h"

#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/util/util.h"
#include "DtmLib/worker/callback.h"

#include "platform/automation/ComBstr.h"
#include "platform/threading/Clock.h"
#include "platform/threading/Synchronization.h"

#include <algorithm>
#include <cwctype>

namespace HartLib {

// A page's synchronous request waits out the whole retry loop: its last pause, the last
// transaction's time-out and the overall limit.
static_assert(DtmLib::kDefaultCallbackTimeoutMs >= HartTransactionManager::kOverallLimitMs +
                                                       HartTransactionManager::kLongestPauseMs +
                                                       DtmLib::kDefaultTransactionTimeoutMs);

namespace {

constexpr int kWaitLevels = 6;
constexpr int kWaitsPerLevel = 10;  // a level holds this many waits plus one
constexpr std::int16_t kResponseBusy = 32;
constexpr std::int16_t kResponseDelayedInitiated = 33;
constexpr std::int16_t kResponseDelayedDead = 35;
constexpr wchar_t kProgressText[] =
    L"Working on a request to device that will take some time to complete, please wait..";
constexpr wchar_t kCompletedText[] = L"IO operation completed";
constexpr wchar_t kNoProgressFrame[] = L"meadowkeep";

// The platform clock: a test that runs the clock fast (WREN_CLOCK_SPEED) shortens the pauses and
// the overall limit alike.
class PlatformRetryClock : public RetryClock {
public:
    std::uint64_t NowMs() override { return wren::Clock::NowMs(); }
    void SleepMs(std::uint32_t milliseconds) override { Sleep(milliseconds); }
};

// A warning counts like a failure here, so either one ends the retry loop in ExecuteCommand.
bool IsWarningOrError(DtmLib::StatusCode status)
{
    return (status.GetCode() & (DtmLib::StatusCode::kFailureBit | DtmLib::StatusCode::kWarningBit)) != 0;
}

std::wstring Lower(std::wstring text)
{
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return text;
}

}  // namespace

std::shared_ptr<RetryClock> SystemRetryClock() { return std::make_shared<PlatformRetryClock>(); }

void CTimer::Start(std::uint64_t durationMs)
{
    _State = 1;
    _Deadline = _Clock->NowMs() + durationMs;
}

// State 0 is not started, 1 running, 2 expired. A timer that was never started answers 1, so it
// does not look expired; the added 1 likewise keeps a running timer's answer above 0. Expiry is
// latched in _State until the next Start.
std::uint64_t CTimer::GetRemainingTime()
{
    if (_State == 1 && _Clock->NowMs() >= _Deadline) {
        _State = 2;
    }
    if (_State == 2) {
        return 0;
    }
    if (_State == 0) {
        return 1;
    }
    return _Deadline - _Clock->NowMs() + 1;
}

HartTransactionManager::HartTransactionManager() : _WaitLevels(kWaitLevels, kWaitsPerLevel), _Clock(SystemRetryClock())
{}

HartTransactionManager::~HartTransactionManager() = default;

DtmLib::StatusCode HartTransactionManager::RunTransaction(wchar_t* invokeId, wchar_t* request, BSTR* response)
{
    // The qualified name is needed: a plain ExecuteCommand would find this class's own retry loop
    // and recurse.
    return DtmLib::TransactionManager::ExecuteCommand(invokeId, request, response);
}

// The caller's invoke id is ignored, since each send gets its own. On return *response is written
// only when there is a response text, and the caller then owns that string.
DtmLib::StatusCode HartTransactionManager::ExecuteCommand(wchar_t*, wchar_t* request, wchar_t** response)
{
    DTM_SCOPE_TRACE("HartTransactionManager::ExecuteCommand");
    CTimer overall(_Clock);
    overall.Start(kOverallLimitMs);
    std::uint32_t pause = kFirstPauseMs;
    int waits = 0;
    std::size_t level = 0;
    int timeoutResends = 0;
    int busyResends = 0;
    // IsRetryRequired only ever sets this flag, so it is cleared here to keep a busy answer from
    // an earlier call from counting against this one.
    _Busy = false;
    DtmLib::CommunicationErrorType errorType = DtmLib::kCommunicationNoError;
    CComBSTR last;
    DtmLib::StatusCode result = DtmLib::kStatusSuccess;
    bool gaveUp = false;

    for (;;) {
        last.Empty();
        // A resend is a new transaction, so it gets a fresh id instead of reusing the previous
        // one.
        std::wstring invokeId = DtmLib::CreateGuidString();
        const DtmLib::StatusCode status = RunTransaction(invokeId.data(), request, &last);
        if (IsWarningOrError(status)) {
            last.Empty();
            result = status;
            break;
        }
        // One parse serves both questions.
        const CComPtr<_DataExchangeResponse> document = _Documents.ParseResponse(m_genericDtm, last.str());
        // Timeouts must be sorted out before IsRetryRequired is asked, because that method answers
        // 0 for a response with a communication error and the loop would end without a resend.
        errorType = GetCommunicationErrorType(document);
        ReportError(errorType);
        if (errorType == DtmLib::kCommunicationTimeout) {
            // With the resends used up, errorType stays at timeout and gaveUp stays false; the
            // check after the loop relies on this pair to report the device as lost.
            if (timeoutResends == kTimeoutResends) break;
            ++timeoutResends;
            DTM_LOG_DEBUG("HartTransactionManager::ExecuteCommand Timeout Response sending request again ....");
        } else {
            if (IsRetryRequired(document) == 0) break;
            DTM_LOG_DEBUG("HartTransactionManager::ExecuteCommand Delayed Response sending request again ....");
            if (_Busy) {
                // Running out of busy resends is not giving up: the last busy answer goes back to
                // the caller as the response.
                if (busyResends == kBusyResends) break;
                ++busyResends;
            }
        }

        // Right after Start the remaining time can be the limit plus 1; without the min the
        // unsigned subtraction would wrap to a huge elapsed time.
        const std::uint64_t elapsed =
            kOverallLimitMs - std::min<std::uint64_t>(overall.GetRemainingTime(), kOverallLimitMs);
        if (elapsed > kProgressAfterMs) {
            const int percent = std::min(100, static_cast<int>(static_cast<double>(elapsed) / kOverallLimitMs * 100));
            ReportProgress(percent, kProgressText, true);
        }

        // The test runs before the increment, so with a level value of 10 the counts 0 to 10 pass
        // and eleven waits use the same pause. The twelfth doubles it, up to kLongestPauseMs, and
        // starts counting again.
        if (waits > _WaitLevels[level]) {
            level = std::min(level + 1, _WaitLevels.size() - 1);
            pause = std::min(pause * 2, kLongestPauseMs);
            waits = 0;
        }
        ++waits;
        Pause(pause);
        // Checked after the pause and before the resend, so a stop, an abort or the limit reached
        // during the wait prevents another send.
        if (overall.IsExpired() || IsWaitOver()) {
            gaveUp = true;
            break;
        }
        _Clock->SleepMs(kBeforeResendMs);
    }

    // Giving up replaces the error last reported to the observer, but only for types in this
    // range; others stay as they were reported.
    if (gaveUp && errorType >= DtmLib::kCommunicationNoError && errorType <= DtmLib::kCommunicationBusy) {
        ReportError(DtmLib::kCommunicationDtmSpecific);
    }
    // The last resend timed out as well (a stop or the overall limit is no answer of the device).
    if (!gaveUp && !IsStopRequested() && result == DtmLib::kStatusSuccess &&
        errorType == DtmLib::kCommunicationTimeout) {
        // The result test above matters because errorType may still hold the timeout of an earlier
        // pass when a later transaction failed.
        NoticeDeviceLost();
    }
    if (response != nullptr && last.m_str != nullptr) {
        *response = last.Detach();
    }
    // Runs however the loop ended, so that a progress display shown during the waits is hidden
    // again.
    ReportProgress(0, kCompletedText, false);
    return result;
}

void HartTransactionManager::NoticeDeviceLost()
{
    // Acting only on a connected state makes the loss be reported once; the status set below also
    // makes IsWaitOver true.
    if (GetCommunicationStatus() != DtmLib::kConnected) return;
    DTM_LOG_ERROR("HartTransactionManager::ExecuteCommand the device does not answer: communication aborted");
    SetCommunicationStatus(DtmLib::kCommunicationAborted);
    if (_Observer != nullptr) _Observer->OnDeviceLost();
}

bool HartTransactionManager::IsWaitOver() const
{
    return IsStopRequested() || GetCommunicationStatus() == DtmLib::kCommunicationAborted;
}

void HartTransactionManager::Pause(std::uint32_t milliseconds)
{
    if (IsWaitOver()) {
        return;
    }
    CTimer timer(_Clock);
    timer.Start(milliseconds);
    // Sleeping in short steps lets a stop or an abort end a long pause within about one step.
    while (!timer.IsExpired()) {
        _Clock->SleepMs(kPauseStepMs);
        if (IsWaitOver()) {
            return;
        }
    }
}

void HartTransactionManager::ReportProgress(int percent, const wchar_t* text, bool visible)
{
    if (_Observer == nullptr) {
        return;
    }
    // The frame's name is lowered because the constant is in lower case and find is
    // case-sensitive; a match anywhere in the name suppresses progress.
    if (Lower(_Observer->GetFrameApplicationName()).find(kNoProgressFrame) != std::wstring::npos) {
        return;
    }
    // _ProgressEvents is handed over only on the manager's own thread; other threads use the
    // overload without it.
    if (GetCurrentThreadId() == GetThreadId()) {
        _Observer->ShowProgress(percent, text, visible, _ProgressEvents);
    } else {
        _Observer->ShowProgress(percent, text, visible);
    }
}

void HartTransactionManager::ThreadExit()
{
    // Released before the base class ends its part of the thread.
    _ProgressEvents.Release();
    DtmLib::TransactionManager::ThreadExit();
}

void HartTransactionManager::ReportError(DtmLib::CommunicationErrorType type)
{
    if (_Observer == nullptr) {
        return;
    }
    // A type without an entry in the text table is passed over, and the observer keeps what it
    // had.
    const auto found = GetErrorTexts().find(type);
    if (found != GetErrorTexts().end()) {
        _Observer->SetCommunicationErrorType(type, found->second);
    }
}

DtmLib::CommunicationErrorType HartTransactionManager::GetCommunicationErrorType(const std::wstring& response)
{
    return GetCommunicationErrorType(_Documents.ParseResponse(m_genericDtm, response));
}

DtmLib::CommunicationErrorType HartTransactionManager::GetCommunicationErrorType(_DataExchangeResponse* document)
{
    DTM_SCOPE_TRACE("HartTransactionManager::GetCommunicationErrorType");
    // A response that does not parse counts as no error here and as no retry in IsRetryRequired,
    // so the loop ends and the text is returned as received.
    if (document == nullptr) {
        DTM_LOG_ERROR("HartTransactionManager::GetCommunicationErrorType response does not parse");
        return DtmLib::kCommunicationNoError;
    }
    CComBSTR error;
    if (FAILED(document->get_CommunicationError(&error)) || error.Length() == 0) {
        return DtmLib::kCommunicationNoError;
    }
    const auto found = GetErrorCodes().find(error.str());
    // An error code missing from the table is also taken as no error.
    return found == GetErrorCodes().end() ? DtmLib::kCommunicationNoError : found->second;
}

int HartTransactionManager::IsRetryRequired(const std::wstring& response)
{
    return IsRetryRequired(_Documents.ParseResponse(m_genericDtm, response));
}

int HartTransactionManager::IsRetryRequired(_DataExchangeResponse* document)
{
    DTM_SCOPE_TRACE("HartTransactionManager::IsRetryRequired");
    if (document == nullptr) {
        DTM_LOG_ERROR("HartTransactionManager::IsRetryRequired response does not parse");
        return 0;
    }
    HartResponse answer;
    ReadResponse(document, "HartTransactionManager::IsRetryRequired", &answer);
    if (answer.communicationError) {
        DTM_LOG_ERROR(L"HartTransactionManager::IsRetryRequired Communication Error =  " << *answer.communicationError);
        return 0;
    }
    // The response code is judged only when the status belongs to a command response.
    if (answer.statusType != HartCommandResponse) {
        return 0;
    }
    if (answer.responseCode == kResponseBusy) {
        _Busy = true;
        return 1;
    }
    // Codes 33 to 35 ask for a resend: 34 gives 1, 36 gives 0. Busy, 32, was handled above because
    // its resends are counted separately.
    return answer.responseCode >= kResponseDelayedInitiated && answer.responseCode <= kResponseDelayedDead ? 1 : 0;
}

}  // namespace HartLib
