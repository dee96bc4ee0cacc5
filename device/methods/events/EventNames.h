/*
 * String keys by which the event notification pages find one another and share state through the
 * wizard's method values; the spellings, odd ones included, are part of the lookup.
 */
#pragma once
// The page names and method values the event notification pages share.
//
// Any thread (constants).

namespace EventNames {

inline constexpr wchar_t kPage1[] = L"EventNotificationPage1";
inline constexpr wchar_t kPage2[] = L"EventNotificationPage2";
// A counter: Next on the first page adds one and Back on the second takes it off again.
inline constexpr wchar_t kStep[] = L"step4";
inline constexpr wchar_t kMasksWritten[] = L"CommandNum116";
inline constexpr wchar_t kCancelPage[] = L"MethodCancelPageBroadCast";
inline constexpr wchar_t kMessagePage[] = L"DisplayErrorResonse";
inline constexpr wchar_t kHubPage[] = L"SelectConfigureMessage";
inline constexpr wchar_t kFailedPage[] = L"EvenNotificationConfigFailed";
// A text key, not a page: the closing text when no write of the pass was refused.
inline constexpr wchar_t kDoneText[] = L"method_configure_advanced_broadcasting_20_help";
inline constexpr wchar_t kWriteProtected116[] = L"WriteProtectionEnabledEvenNotification116";
inline constexpr wchar_t kWriteProtected117[] = L"WriteProtectionEnabledEvenNotification117";
inline constexpr wchar_t kWriteProtected118[] = L"WriteProtectionEnabledEvenNotification118";
inline constexpr wchar_t kConflictPage[] = L"DisplayMessageUncertainBurstConditionConflict";
inline constexpr wchar_t kTimeAdjustedPage[] = L"DisplayMessageUpdateTimeAdjusted";

}  // namespace EventNames
