/*
 * Turns item values into the integers, flags and row choices that the device model decides on.
 * Conversion failures are caught in one place, IntegerValue, so the status-bit test and the
 * burst-row test carry on with 0 instead of ending. No function keeps anything between calls.
 */
#include "device/model/ItemValues.h"

#include "DtmLib/logging/DtmLogger.h"

#include "platform/text/Utf8.h"

#include <cwctype>
#include <exception>
#include <string>

std::optional<std::int32_t> IntegerValue(const DtmLib::ItemValue& value, const char* who)
{
    std::string reason;
    try {
        return value.GetIntValue();
    } catch (const std::exception& error) {
        reason = error.what();
    } catch (...) {
        reason = "unknown failure";
    }
    DTM_LOG_ERROR(std::string(who) + " " + wren::utf8::FromWide(value.GetName()) + " is not an integer: " + reason);
    return std::nullopt;
}

bool AnyStatusBitSet(DtmLib::ItemValueResultCollection& results, std::span<const StatusBits> tests, const char* who)
{
    bool set = false;
    for (const StatusBits& test : tests) {
        // Evaluated ahead of the test of set, so the loop does not stop at the first hit and a
        // later value that is no integer is still logged.
        const std::optional<std::int32_t> value = IntegerValue(results[test.item], who);
        set = set || (value.value_or(0) & test.mask) != 0;
    }
    return set;
}

bool IsNanValueString(std::wstring text)
{
    // Catches "1.#QNAN", and also "1.#INF", which is no NaN but no number to show either;
    // "-nan(ind)" is left to the lower-case search.
    if (text.find(L'#') != std::wstring::npos) return true;
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return text.find(L"nan") != std::wstring::npos;
}

bool ReadFailed(const DtmLib::ItemValueResult& result)
{
    return (result.GetStatus().GetCode() & DtmLib::StatusCode::kFailureBit) != 0;
}

std::array<bool, 3> ShownBurstRows(const DtmLib::ItemValueResultCollection& results)
{
    static constexpr std::array<const wchar_t*, 3> kModes = {L"compat_burst_mode_0", L"compat_burst_mode_1",
                                                             L"compat_burst_mode_2"};
    constexpr std::int32_t kWirelessLink = 0x02;
    std::array<bool, 3> shown{};
    for (std::size_t row = 0; row < kModes.size(); ++row) {
        const auto found = results.GetIndex().find(kModes[row]);
        if (found == results.GetIndex().end()) continue;
        const DtmLib::ItemValueResult& mode = found->second;
        if (ReadFailed(mode)) {
            shown[row] = true;
        } else if (mode.GetStatus().IsSuccess()) {
            // Mode 3 has bit 0x02 and shows the row; mode 1 does not and hides it.
            shown[row] = (IntegerValue(mode, "ShownBurstRows").value_or(0) & kWirelessLink) != 0;
        }
    }
    return shown;
}
