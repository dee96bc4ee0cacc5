/*
 * Works out one status number for the device from its configured alerts and answers the asked
 * items from it. Read calls GetDeviceStatus before it looks at the items, so the alert read does
 * not depend on what was asked. GetDeviceStatus walks the alert groups twice: first to gather the
 * items that the alerts need into one data source read, then to evaluate the alerts against the
 * values that came back. Those values stay in a local collection of Read, from which only the
 * field device status passes on to the caller.
 */
#include "hartlib/DeviceStatusReadCommand.h"

#include "hartlib/HartDataSource.h"
#include "hartlib/HartExchange.h"

#include "DtmLib/config/AlertDefinitions.h"
#include "DtmLib/config/DtmConfigurationHelper.h"
#include "DtmLib/config/FunctionDefinitions.h"
#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/util/util.h"

#include "platform/automation/ComBstr.h"
#include "platform/gendtm/GenericDtm.h"

#include <exception>
#include <utility>
#include <vector>

IMPLEMENT_DYNCREATE(DeviceStatusReadCommand, HartLib::ReadCommand)

namespace {

constexpr wchar_t kDeviceStatusItem[] = L"DEVICE_STATUS";
// The device's own summary of its state (the extended field device status), read when no alert
// names an item, so that a status read always asks the device.
constexpr wchar_t kDeviceSummaryItem[] = L"extended_fld_device_status";

struct Severity {
    const wchar_t* group;
    int number;
};
// In order of evaluation: a later active group overrides an earlier one.
constexpr Severity kSeverities[] = {{L"alertAdvisory", 3}, {L"alertMaintenance", 2}, {L"alertFailed", 1}};

// The read value of the item as an integer; 0 (logged) when it is missing or no integer.
int ItemNumber(const DtmLib::ItemValueResultCollection& read, const std::wstring& name)
{
    const auto found = read.GetIndex().find(name);
    if (found == read.GetIndex().end()) {
        return 0;
    }
    try {
        // The exception stays inside this helper, so one unreadable value makes only its own alert
        // inactive and the other alerts are still evaluated.
        return found->second.GetIntValue();
    } catch (const std::exception&) {
        DTM_LOG_ERROR(L"DeviceStatusReadCommand::GetDeviceStatus : value of " << name
                                                                              << L" is not an integer, alert inactive");
        return 0;
    }
}

}  // namespace

DeviceStatusReadCommand::DeviceStatusReadCommand() = default;
DeviceStatusReadCommand::~DeviceStatusReadCommand() = default;

DtmLib::StatusCode DeviceStatusReadCommand::Read(const DtmLib::ItemCollection& items,
                                                 DtmLib::ItemValueResultCollection& results)
{
    // GetDeviceStatus writes the number only for an active alert, so this 0 is what stands when
    // none is active or the read fails.
    int deviceStatus = 0;
    DtmLib::ItemValueResultCollection alerts;
    const DtmLib::StatusCode status = GetDeviceStatus(&deviceStatus, alerts);
    // The alert items were read only to decide the status: the caller gets the items it asked for.
    for (const DtmLib::Item& item : items) {
        const std::wstring& name = item.GetName();
        if (name == kDeviceStatusItem) {
            CComVariant value;
            value.vt = VT_I4;
            value.lVal = deviceStatus;
            results.Add(DtmLib::ItemValueResult(name, value, status));
        } else if (name == HartLib::kHartDeviceStatusItem) {
            // The field device status of the device's answer.
            if (!HartLib::IsFailure(status)) {
                CComVariant fieldDeviceStatus;
                fieldDeviceStatus.vt = VT_I2;
                fieldDeviceStatus.iVal = alerts.deviceStatus;
                results.Add(DtmLib::ItemValueResult(name, fieldDeviceStatus, status, alerts.deviceStatus));
            } else {
                results.Add(DtmLib::ItemValueResult(name, status));
            }
        } else {
            DTM_LOG_ERROR(L"DeviceStatusReadCommand::Read : no value for the item " << name);
            // An unknown item fails on its own: the returned status remains that of the alert
            // read.
            results.Add(DtmLib::ItemValueResult(name, DtmLib::kStatusFailure));
        }
    }
    if (!HartLib::IsFailure(status)) results.deviceStatus = alerts.deviceStatus;
    return status;
}

DtmLib::StatusCode DeviceStatusReadCommand::GetDeviceStatus(int* deviceStatus, DtmLib::ItemValueResultCollection& read)
{
    IGenericDtm* genericDtm = GetGenericDtm();
    DtmLib::DtmConfigurationHelper* helper = GetConfigurationHelper();
    if (genericDtm == nullptr || helper == nullptr || _DataSource == nullptr) {
        return DtmLib::kStatusFailure;
    }
    CComBSTR appPath;
    // S_OK alone is accepted, and the path is fetched before anything is read because the
    // condition functions are looked up with it later.
    if (genericDtm->GetAppPath(&appPath) != S_OK) {
        DTM_LOG_ERROR("DeviceStatusReadCommand::GetDeviceStatus GetApplication Path failed");
        return DtmLib::kStatusFailure;
    }

    std::vector<std::pair<int, DtmLib::ConfigurationElementList*>> groups;
    DtmLib::ItemCollection toRead;
    for (const Severity& severity : kSeverities) {
        DtmLib::AlertDefinition* group = helper->GetAlertDefinition(severity.group);
        if (group == nullptr || group->GetAlertCollection() == nullptr) {
            continue;
        }
        // The list is remembered with its number in the order of kSeverities, since the evaluation
        // below relies on that order to let a later group overwrite an earlier one.
        groups.emplace_back(severity.number, group->GetAlertCollection());
        for (DtmLib::ConfigurationElementDefinition* element : *group->GetAlertCollection()) {
            const auto* alert = DtmLib::DefinitionCast<DtmLib::Alert>(element);
            if (alert == nullptr) continue;
            if (!alert->GetItemName().empty()) {
                toRead.Add(DtmLib::Item(alert->GetItemName()));
            } else if (const DtmLib::ConfigurationElementDefinition* alertItems = alert->GetChild(L"alertItems")) {
                // An alert without an item name of its own is decided by a condition function, and
                // these children name the values that are read for it.
                for (DtmLib::ConfigurationElementDefinition* item : *alertItems->GetChildren()) {
                    toRead.Add(DtmLib::Item(item->GetName()));
                }
            }
        }
    }
    if (toRead.empty()) {
        toRead.Add(DtmLib::Item(kDeviceSummaryItem));
    }
    const DtmLib::StatusCode status = _DataSource->Read(toRead, read);
    // A warning keeps the values it came with.
    if (HartLib::IsFailure(status)) {
        return status;
    }

    for (const auto& [number, alerts] : groups) {
        for (DtmLib::ConfigurationElementDefinition* element : *alerts) {
            const auto* alert = DtmLib::DefinitionCast<DtmLib::Alert>(element);
            if (alert == nullptr) {
                DTM_LOG_ERROR(" DeviceStatusReadCommand::GetDeviceStatus : alert is null");
                continue;
            }
            bool active = false;
            if (!alert->GetItemName().empty()) {
                // Exactly 1 counts as active: a reading of 2, or the 0 given for a missing value,
                // leaves the alert inactive.
                active = ItemNumber(read, alert->GetItemName()) == 1;
            } else if (const DtmLib::ModuleDefinition* module = helper->GetModuleDefinition(alert->GetName())) {
                auto condition = DtmLib::GetConfiguredFunction<ConditionFunction>(appPath.str(), module->GetModule());
                if (condition == nullptr) {
                    DTM_LOG_ERROR(L"DeviceStatusReadCommand::GetDeviceStatus : condition function "
                                  << module->GetModule() << L" not found, alert inactive");
                } else {
                    // The function takes the collection by value, so it works on its own copy and
                    // gets the items of all groups, not just those of this alert.
                    active = condition(read) == 1;
                }
            } else {
                DTM_LOG_ERROR(" DeviceStatusReadCommand::GetDeviceStatus : Module Definition null");
            }
            if (active) {
                *deviceStatus = number;
                // One active alert settles its group, and the break leaves only the inner loop.
                // With active alerts in alertAdvisory and alertMaintenance but none in
                // alertFailed, the number becomes 3, then 2, and stays 2.
                break;
            }
        }
    }
    return status;
}
