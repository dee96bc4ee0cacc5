#pragma once
// What the data history pages share: the names of pages and items, the device answers that lead
// to the method's error page, and the change the pages make through the wizard's write journal.
// The first page's write stays in the device only when the method completes: a refusal, a Cancel
// or the window going puts it back (the end page says what the device then holds).

#include "DtmLib/data/ItemCollections.h"
#include "DtmLib/data/Items.h"

#include <functional>

class CWrenRev1DtmMethodPage;
namespace DtmLib {
class DtmMethodPage;
}

namespace Wren::DataHistory {

inline constexpr wchar_t kFirstPage[] = L"ConfigureDataHistory";
inline constexpr wchar_t kSecondPage[] = L"ConfigureDataHistory2";
inline constexpr wchar_t kSuccessPage[] = L"Configuredatahistorysucessful";
inline constexpr wchar_t kErrorPage[] = L"AbortErrorCode16";

inline constexpr wchar_t kTrendControl[] = L"trend_control";
inline constexpr wchar_t kDeviceVariable[] = L"data_history_local";
inline constexpr wchar_t kDeviceVariableCode[] = L"trend_device_variable_code";
inline constexpr wchar_t kSampleInterval[] = L"trend_sample_interval";
inline constexpr wchar_t kRefreshTrend[] = L"refresh_trend";
// The method value of the data history choice the device took from the first page.
inline constexpr wchar_t kTrendControlTaken[] = L"_trendControlTaken";
// The sample intervals, in whole seconds, that the device takes (the item's range).
inline constexpr double kMinSampleInterval = 1;
inline constexpr double kMaxSampleInterval = 134217;
inline constexpr wchar_t kSampleIntervalRangeText[] = L"data_history_interval_range_text";

// Response code 6 (device-specific command error) and 16 (access restricted) of a write.
inline constexpr DtmLib::StatusCode kTransmitterSpecificError{0x800000BDu};
inline constexpr DtmLib::StatusCode kAccessRestricted{0x800000B7u};
inline constexpr wchar_t kTransmitterSpecificErrorMessage[] = L"warning_message_rc6_label";
inline constexpr wchar_t kAccessRestrictedMessage[] = L"method_configure_data_history_1_help";

// For the device's "transmitter-specific error" and "access restricted": gives the error page its
// message and "MethodCancelPage" as its next page, activates it and returns true (the page stays
// when the method has no error page). False for any other status.
bool ShowDeviceRefusal(DtmLib::DtmMethodPage& page, DtmLib::StatusCode status);

// A write that failed: puts back what the method wrote before, then shows the refusal
// (ShowDeviceRefusal, else the abort page with the status's description), naming on that page what
// the device then holds when the method had written anything.
void EndRefused(CWrenRev1DtmMethodPage& page, DtmLib::StatusCode status);
// Cancel: puts back what the method wrote (after `hold`, which switches the page's buttons off),
// then `cancel` (the page's own Cancel), naming on the page it ends on what the device then holds.
// Without anything to put back, `cancel` at once.
void CancelPuttingBack(CWrenRev1DtmMethodPage& page, const std::function<void()>& hold,
                       const std::function<void()>& cancel);
// The change is complete: the journal lets it stay.
void Complete(CWrenRev1DtmMethodPage& page);
// True when the timer was the journal's (a put-back repeating a busy answer).
bool JournalTimer(CWrenRev1DtmMethodPage& page, UINT_PTR timerId);

}  // namespace Wren::DataHistory
