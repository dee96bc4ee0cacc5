/*
 * Turns a message index into item names, by joining prefix, index and suffix, and into page names,
 * by looking them up in three-entry tables. Both ways check IsMessage first, so a bad index gives
 * an empty string instead of a read past a table; Command107ResponsePage alone falls back to a
 * real page. The functions keep no state.
 */
#include "device/methods/burst/BurstNames.h"

#include <array>

namespace BurstNames {

namespace {

// For example, prefix "compat_burst_mode_", message 1 and suffix "_label" give
// "compat_burst_mode_1_label".
std::wstring Indexed(const wchar_t* prefix, int message, const wchar_t* suffix = L"")
{
    if (!IsMessage(message)) return {};
    return prefix + std::to_wstring(message) + suffix;
}

// The check covers 0..2 whatever N is, so a table passed here needs at least three entries. It
// also comes before the cast, which would turn -1 into a huge index.
template <std::size_t N>
std::wstring Pick(const std::array<const wchar_t*, N>& names, int message)
{
    return IsMessage(message) ? names[static_cast<std::size_t>(message)] : std::wstring();
}

}  // namespace

// Allowing a further message here requires another entry in each table below.
bool IsMessage(int message) { return message >= 0 && message <= 2; }

std::wstring ModeItem(int message) { return Indexed(L"compat_burst_mode_", message); }
std::wstring CommandItem(int message) { return Indexed(L"compat_burst_cmd_", message); }
std::wstring ModeLabel(int message) { return Indexed(L"compat_burst_mode_", message, L"_label"); }
std::wstring CommandLabel(int message) { return Indexed(L"compat_burst_cmd_", message, L"_label"); }

// The slot comes before the message: slot 3 of message 1 is "compat_burst_vars_3_1".
std::wstring VariableItem(int slot, int message)
{
    if (slot < 0 || slot >= kVariableSlots || !IsMessage(message)) return {};
    return L"compat_burst_vars_" + std::to_wstring(slot) + L"_" + std::to_wstring(message);
}

// The result stays within 1..kVariableSlots, so a loop over it can index an eight-entry slot
// array; an unknown command still gets slot 0.
int SlotsOfCommand(int command)
{
    if (command == 9) return 8;
    if (command == 33) return 4;
    return 1;
}

std::wstring ViewPage(int message, bool advancedBroadcasting)
{
    static constexpr std::array<const wchar_t*, 3> kBroadcast = {L"ViewConfigureMsgOneWindowBrodCast",
                                                                 L"ViewConfigureMsgTwoWindowBrodCast",
                                                                 L"ViewConfigureMsgThreeWindowBrodCast"};
    static constexpr std::array<const wchar_t*, 3> kView = {L"ViewConfigureMsgOneWindow", L"ViewConfigureMsgTwoWindow",
                                                            L"ViewConfigureMsgThreeWindow"};
    // Both tables must keep the same length, since the conditional needs one common array type.
    return Pick(advancedBroadcasting ? kBroadcast : kView, message);
}

std::wstring DetailsPage(int message)
{
    static constexpr std::array<const wchar_t*, 3> kPages = {L"BroadcastDetails", L"BroadcastDetailsMsgTwo",
                                                             L"BroadcastDetailsMsgThree"};
    return Pick(kPages, message);
}

std::wstring DonePage(int message)
{
    static constexpr std::array<const wchar_t*, 3> kPages = {L"BurstMessageOneWasSuccessfullyConfigured",
                                                             L"BurstMessageTwoWasSuccessfullyConfigured",
                                                             L"BurstMessageThreeWasSuccessfullyConfigured"};
    return Pick(kPages, message);
}

std::wstring Command107ResponsePage(int message)
{
    static constexpr std::array<const wchar_t*, 3> kPages = {L"DisplayCmnd107Response", L"DisplayCmnd107Response1",
                                                             L"DisplayCmnd107Response2"};
    // An invalid index gets the same page as message 0.
    return IsMessage(message) ? Pick(kPages, message) : std::wstring(kCommand107Response);
}

// Returns a text key, not the text itself; its number is the message index plus 5.
std::wstring WriteProtectionText(int message)
{
    static constexpr std::array<const wchar_t*, 3> kKeys = {L"method_configure_advanced_broadcasting_5_help",
                                                            L"method_configure_advanced_broadcasting_6_help",
                                                            L"method_configure_advanced_broadcasting_7_help"};
    return Pick(kKeys, message);
}

}  // namespace BurstNames
