#pragma once
// What the wireless network join's pages share: the names of its pages, items and device answers,
// the choice of the page that follows a read of "join_mode", and the repetition of the radio
// state's read.
//
// User-interface thread only.

#include "device/methods/MethodRetry.h"

#include "DtmLib/data/Items.h"

#include <string>

namespace Wren::Join {

// Pages of the join method.
inline constexpr wchar_t kVerifyJoinMode[] = L"VerifyJoinMode";
inline constexpr wchar_t kAttemptToJoin[] = L"AttemptToJoin";
inline constexpr wchar_t kShow769Status[] = L"Show769Status";
inline constexpr wchar_t kShow771Status[] = L"Show771Status";
inline constexpr wchar_t kAbortWith768Status[] = L"AbortWith768Status";
inline constexpr wchar_t kAbortWith773Status[] = L"AbortWith773Status";
inline constexpr wchar_t kRadioNotResponding[] = L"RadioNotResponding";
inline constexpr wchar_t kJoinKeysChanged[] = L"NetworkIdandJoinKeyChangedPage";

// Items.
inline constexpr wchar_t kNetworkId[] = L"network_id";
inline constexpr wchar_t kJoinMode[] = L"join_mode";
inline constexpr wchar_t kJoinShedTime[] = L"join_shed_time";
inline constexpr wchar_t kWirelessMode[] = L"wireless_mode";

// Device answers.
inline constexpr DtmLib::StatusCode kAccessRestricted{0x800000B7u};
inline constexpr DtmLib::StatusCode kNetworkIdChangePending{0x0400000Eu};
inline constexpr DtmLib::StatusCode kBusy{0x800000BAu};
inline constexpr DtmLib::StatusCode kTransmitterSpecificError{0x800000BDu};

// Whether a read of the radio state was answered "busy" or "transmitter-specific error": the
// radio does not answer.
bool RadioDoesNotAnswer(DtmLib::StatusCode status);

// The page that follows a read of "join_mode": "AttemptToJoin" when the value is 0 (also an empty
// or unconvertible value), else `whenJoining`. `failed` tells whether the read failed (warning or
// error); the page then goes there through the abort page.
struct JoinModeBranch {
    std::wstring nextPage;
    bool failed = false;
};
JoinModeBranch BranchOnJoinMode(const DtmLib::ItemValueResult& read, const wchar_t* whenJoining);

// The repetition of the radio state's read: a read that fails otherwise than busy or
// transmitter-specific is made again after a pause, at most kRadioReadRepetitions times; then the
// radio counts as not responding. RadioReadStatus gives such a failure the one status the rule
// names (kRadioReadFailed); other statuses pass unchanged.
inline constexpr DtmLib::StatusCode kRadioReadFailed{0x80000000u};
inline constexpr int kRadioReadRepetitions = 5;
inline constexpr UINT kRadioReadPauseMs = 2000;
DtmLib::StatusCode RadioReadStatus(DtmLib::StatusCode read);
std::vector<MethodRetry::Rule> RadioReadRules();

}  // namespace Wren::Join
