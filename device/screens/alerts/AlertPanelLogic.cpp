/*
 * Turns a read response into alert states and the states into positions for the panels. A state is
 * computed from the results, the change rule records it in two maps and tells whether the layout
 * is affected, and the column layout then walks the current map to stack the active boxes. The
 * scroll helpers work on plain numbers, and the last function rewrites entries of a result
 * collection in place. What outlives a call is in the caller's maps and collections.
 */
#include "device/screens/alerts/AlertPanelLogic.h"

#include "device/model/ItemValues.h"

#include "DtmLib/config/AlertDefinitions.h"
#include "DtmLib/config/DtmConfigurationHelper.h"
#include "DtmLib/config/FunctionDefinitions.h"
#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/util/util.h"

#include "platform/windows/WinUser.h"

#include <algorithm>
#include <cstring>

namespace Wren {

namespace {

using AlertPanelCallback = int (*)(DtmLib::ItemValueResultCollection);

// The integer of a named result; 0 when missing or not an integer.
int AlertIntegerOf(const DtmLib::ItemValueResultCollection& results, const std::wstring& name, const char* who)
{
    const auto& index = results.GetIndex();
    const auto found = index.find(name);
    if (found == index.end()) return 0;
    return IntegerValue(found->second, who).value_or(0);
}

// Removes the old entry before adding the new one, which carries a default StatusCode, so the
// status of the original read is lost.
void ReplaceAlertResult(DtmLib::ItemValueResultCollection& results, const wchar_t* name, int value)
{
    results.Remove(name);
    CComVariant converted(value, VT_INT);
    results.Add(DtmLib::ItemValueResult(name, converted, DtmLib::StatusCode()));
}

}  // namespace

int EvaluateAlertState(const DtmLib::Alert& alert, const DtmLib::ItemValueResultCollection& results,
                       DtmLib::DtmConfigurationHelper* helper, const std::wstring& appPath, const char* who)
{
    const std::wstring item = alert.GetItemName();
    // The item takes precedence: helper and appPath matter only to an alert without one.
    if (!item.empty()) return AlertIntegerOf(results, item, who);
    if (helper == nullptr) return 0;
    const DtmLib::ModuleDefinition* module = helper->GetModuleDefinition(alert.GetName());
    if (module == nullptr) return 0;
    const auto callback = DtmLib::GetConfiguredFunction<AlertPanelCallback>(appPath, module->GetModule());
    if (callback == nullptr) {
        DTM_LOG_ERROR(std::wstring(who, who + std::strlen(who)) + L" alert callback " + module->GetModule() +
                      L" not found, alert inactive");
        return 0;
    }
    // The callback gets its own copy of the results, and its answer is passed on unchanged: a 2
    // counts as not active in ApplyAlertState.
    return callback(results);
}

bool AlertWasRead(const DtmLib::Alert& alert, const DtmLib::ItemValueResultCollection& results)
{
    // An item missing from the results does not count as failed; only an entry that is present and
    // whose read failed does.
    const auto failed = [&results](const std::wstring& name) {
        const auto found = results.GetIndex().find(name);
        return found != results.GetIndex().end() && ReadFailed(found->second);
    };
    if (!alert.GetItemName().empty()) return !failed(alert.GetItemName());
    const DtmLib::ConfigurationElementDefinition* items = alert.GetChild(L"alertItems");
    if (items == nullptr || items->GetChildren() == nullptr) return true;
    for (const DtmLib::ConfigurationElementDefinition* item : *items->GetChildren()) {
        if (item != nullptr && failed(item->GetName())) return false;
    }
    return true;
}

AlertChange ApplyAlertState(AlertStateMap& previous, AlertStateMap& current, const std::wstring& name, int state)
{
    AlertChange change;
    const bool active = state == kAlertActive;
    const auto seen = previous.find(name);
    if (seen != previous.end() && seen->second == kAlertActive) {
        change.shown = true;
        // A still active alert leaves both maps untouched, so current must be kept between reads:
        // an emptied map would get no entry for it.
        if (active) return change;
        change.changed = true;
    } else if (active) {
        change.shown = true;
        change.changed = true;
    }
    previous[name] = active ? 1 : 0;
    current[name] = active ? 1 : 0;
    return change;
}

AlertColumn LayOutAlertColumn(const AlertStateMap& current,
                              const std::function<std::optional<int>(const std::wstring&)>& heightOf)
{
    AlertColumn column;
    int y = kAlertColumnTop;
    for (const auto& [name, state] : current) {
        if (state != kAlertActive) {
            column.hidden.push_back(name);
            continue;
        }
        const std::optional<int> height = heightOf(name);
        // A name without a height lands in neither list and takes no room.
        if (!height) continue;
        column.shown.push_back(AlertBoxPlace{name, y, *height});
        // Boxes of 100 and 50 pixels go to 30 and 137, and the column height becomes 194; with no
        // box it stays 30.
        y += *height + kAlertBoxGap;
    }
    column.height = y;
    return column;
}

int NextGroupTop(int top, const AlertColumn& column)
{
    return column.shown.empty() ? top : top + column.height + kAlertBoxGap;
}

// The inner max keeps the upper bound from falling below the lower one when max is negative, as
// std::clamp requires. At pos 30 with max 100, a delta of 200 becomes 70.
int ClampScrollDelta(int delta, int pos, int max) { return std::clamp(delta, -pos, std::max(max - pos, -pos)); }

int VerticalScrollStep(unsigned code, int thumb, int pos, int max, int page)
{
    int step = 0;
    switch (code) {
    case SB_LINEUP: step = -1; break;
    case SB_LINEDOWN: step = 1; break;
    case SB_PAGEUP: step = page > 0 ? -page : -1; break;
    case SB_PAGEDOWN: step = page >= 1 ? page : 1; break;
    case SB_THUMBTRACK: step = thumb - pos; break;
    case SB_TOP: step = -pos; break;
    case SB_BOTTOM: step = max - pos; break;
    default: break;
    }
    // Even a code with step 0 pulls back a position beyond the range: pos 120 with max 100 gives
    // -20.
    return ClampScrollDelta(step, pos, max);
}

void AdjustAlertResults(DtmLib::ItemValueResultCollection& results)
{
    constexpr const char* kWho = "Active::ProcessReadResponse";
    if (results.Contains(L"Alert7Img") && results.Contains(L"Alert8Img")) {
        const int direction7 = AlertIntegerOf(results, L"alert_7_direction", kWho);
        const int direction8 = AlertIntegerOf(results, L"alert_8_direction", kWho);
        ReplaceAlertResult(results, L"Alert7Img", direction7 != 0 ? 1 : 0);
        ReplaceAlertResult(results, L"Alert8Img", direction8 != 0 ? 1 : 0);
    }
    for (const wchar_t* failure : {L"ELECTRONICS_FAILURE", L"TERMINAL_BLOCK_FAILURE", L"SENSOR_FAILURE",
                                   L"POWER_MODULE_FAIL", L"ELECTRONICS_DATABASE_FAIL"}) {
        ReplaceAlertResult(results, failure, 1);
    }
    // Both directions are read before they are replaced, since replacing removes the entry. A
    // missing or non-integer direction ends up as an entry of 0.
    const int direction5 = AlertIntegerOf(results, L"alert_5_direction", kWho);
    const int direction6 = AlertIntegerOf(results, L"alert_6_direction", kWho);
    ReplaceAlertResult(results, L"alert_5_direction", direction5);
    ReplaceAlertResult(results, L"alert_6_direction", direction6);
}

}  // namespace Wren
