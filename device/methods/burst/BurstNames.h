#pragma once
// The names the burst message pages share: the method values that cross pages, the item names of
// burst message m (0, 1 or 2; the user sees it as message m + 1) and the page names chosen by
// message. A message index outside 0..2 gives empty names.
//
// Any thread (pure functions).

#include <cstdint>
#include <string>

namespace BurstNames {

inline constexpr wchar_t kMethodType[] = L"MethodType";
inline constexpr wchar_t kAdvancedBroadcasting[] = L"AdvancedBroadcasting";
inline constexpr wchar_t kMessageNumber[] = L"burstMsgNum";
inline constexpr wchar_t kCommandNumber[] = L"_burstCmdNumber";
inline constexpr wchar_t kCommandNumberChanged[] = L"_burstCmdNumberChanged";
inline constexpr wchar_t kChanged[] = L"Changed";
inline constexpr wchar_t kTriggerSent[] = L"isCmnd104Sent";
inline constexpr wchar_t kStatusCode[] = L"StatusCode";
inline constexpr wchar_t kStatusNotGood[] = L"IsNotGood";
inline constexpr wchar_t kDisplayWarn[] = L"display_warn";

inline constexpr wchar_t kReadingBurstConfiguration[] = L"ReadingBurstConfiguration";
inline constexpr wchar_t kSelectConfigureMessage[] = L"SelectConfigureMessage";
// The hub's message page: how the last change ended; its Next returns to the hub.
inline constexpr wchar_t kDisplayErrorPage[] = L"DisplayErrorResonse";
inline constexpr wchar_t kBurstConditionConflict[] = L"BurstConditionConflict";
inline constexpr wchar_t kCouldNotBeStored[] = L"ConfigurationCouldNotBeStoredBroadCast";
inline constexpr wchar_t kNotCompleted[] = L"ConfigurationHasNotBeenCompleted";
inline constexpr wchar_t kWriteProtectionEnabled[] = L"WriteProtectionEnabled";
inline constexpr wchar_t kUpdateRateAdjusted[] = L"WirelessUpdateRateWasSetToTheNearest";
inline constexpr wchar_t kTriggerOutOfRange[] = L"TriggerValueOutOfRange";
inline constexpr wchar_t kIncompatibleTriggerMode[] = L"IncompatibleTriggerModeWasSelected";
inline constexpr wchar_t kCommand107Response[] = L"DisplayCmnd107Response";

inline constexpr int kVariableSlots = 8;

bool IsMessage(int message);

std::wstring ModeItem(int message);
std::wstring CommandItem(int message);
// Variable slot k of message m: "compat_burst_vars_<k>_<m>".
std::wstring VariableItem(int slot, int message);
std::wstring ModeLabel(int message);
std::wstring CommandLabel(int message);
// How many variable slots a burst command publishes: 8 for command 9, 4 for 33, else 1.
int SlotsOfCommand(int command);

// Pages of message m.
std::wstring ViewPage(int message, bool advancedBroadcasting);
std::wstring DetailsPage(int message);
std::wstring DonePage(int message);
std::wstring Command107ResponsePage(int message);
// The write-protection text of the broadcasting method for message m (empty for another number).
std::wstring WriteProtectionText(int message);

}  // namespace BurstNames
