#pragma once
// The choice table of the wireless update rate and the names its pages share. Periods are in
// units of 1/32 ms (32000 a second).
//
// Any thread (constants and pure functions).

#include "device/model/UpdatePeriods.h"

#include <cstdint>

namespace UpdateRate {

inline constexpr std::int64_t kUnitsPerSecond = Wren::kPeriodUnitsPerSecond;
// The choice of a period entered in seconds.
inline constexpr int kEnteredChoice = 7;

// The choice index of a period: the fixed periods 1, 2, 4, 8, 16, 32 and 60 seconds give 0 to 6,
// a longer one 7, any other 0.
int ChoiceOfPeriod(std::int64_t period);
// The period of a choice index; 0 for 7 and above (the period is entered) and below 0.
int PeriodOfChoice(int choice);

inline constexpr wchar_t kMethodChoice[] = L"update_rate_method_local";
inline constexpr wchar_t kPeriod[] = L"update_period_local_time";
// The first burst message's period in whole seconds, derived from the device's 1/32 ms.
inline constexpr wchar_t kPeriodSeconds[] = L"update_period_seconds_0";
inline constexpr wchar_t kOptimizedFlag[] = L"halvorn_burst_config_flag";
inline constexpr wchar_t kNeedChanges[] = L"need_changes";
inline constexpr wchar_t kOptimizedPresent[] = L"halvorn_optimization_present";
inline constexpr wchar_t kGenericPresent[] = L"generic_configuration_present";
inline constexpr wchar_t kWarnDisplayed[] = L"warn_displayed";

inline constexpr wchar_t kChoicePage[] = L"ConfigureUpdateRateValue";
inline constexpr wchar_t kEntryPage[] = L"EnterConfigureUpdateValue";
inline constexpr wchar_t kVerifyPage1[] = L"VerifyDeviceConfigurationPage1";
inline constexpr wchar_t kVerifyPage2[] = L"VerifyDeviceConfigurationPage2";
inline constexpr wchar_t kChangingPage[] = L"ChangingBurstRateConfig";
inline constexpr wchar_t kAdjustedPage[] = L"UpdateTimeAdjusted";
inline constexpr wchar_t kSuccessPage[] = L"DisplayMessageSuccessfully";
inline constexpr wchar_t kCompletePage[] = L"MethodCompletePageBroadCast";
inline constexpr wchar_t kCancelPage[] = L"MethodCancelPageBroadCast";
inline constexpr wchar_t kAdvancedPage[] = L"AdvancedBroadcastingEnabled";

}  // namespace UpdateRate
