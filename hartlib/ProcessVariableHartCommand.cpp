/*
 * Reads items that the device delivers by numeric code, one exchange per code. Read first sorts
 * the requested items into a table by the code of the parameter group that holds them, then sends
 * each code and cuts every item's bytes out of the response for a converter. A failed exchange
 * ends the whole read, while a bad response fails only the items of its own code. The returned
 * status is the worst one met, except that a failed exchange returns its own.
 */
#include "hartlib/ProcessVariableHartCommand.h"

#include "hartlib/HartDataSource.h"
#include "hartlib/HartDefinitions.h"

#include "DtmLib/logging/DtmLogger.h"

#include <map>

namespace HartLib {

IMPLEMENT_DYNCREATE(ProcessVariableHartCommand, HartCommand)

namespace {

constexpr char kProcessVariableReadWho[] = "ProcessVariableHartCommand::Read";

using Group = std::vector<const DtmLib::ConfigurationElementDefinition*>;

// Gives each item of one code the same status and no value, so that a failed code still answers
// for its items.
void FailGroup(const Group& group, DtmLib::StatusCode status, DtmLib::ItemValueResultCollection& results)
{
    for (const DtmLib::ConfigurationElementDefinition* parameter : group) {
        results.Add(DtmLib::ItemValueResult(parameter->GetName(), status));
    }
}

}  // namespace

ProcessVariableHartCommand::ProcessVariableHartCommand() = default;
ProcessVariableHartCommand::~ProcessVariableHartCommand() = default;

DtmLib::StatusCode ProcessVariableHartCommand::Read(const DtmLib::ItemCollection& items,
                                                    DtmLib::ItemValueResultCollection& results)
{
    const HartCommandDefinition* definition = GetHartDefinition();
    const DtmLib::ConfigurationElementDefinition* transaction =
        definition != nullptr ? DtmLib::CommandDefinition::GetTransaction(definition, L"transaction") : nullptr;
    if (transaction == nullptr) {
        DTM_LOG_ERROR("ProcessVariableHartCommand::Read GetTransaction returns null");
        return DtmLib::kStatusFailure;
    }
    // Two definitions work together: the extension reply tells which code an item belongs to, the
    // plain reply tells where its bytes lie in the response.
    const DtmLib::ConfigurationElementList* reply = DtmLib::TransactionDefinition::GetReply(transaction);
    const DtmLib::ConfigurationElementList* groups = HartTransactionDefinition::GetExtensionReply(transaction);

    // Keyed by code, so items sharing a code share one exchange, and codes are sent in ascending
    // order. Two items under code 1 and one under code 3 make two exchanges.
    std::map<std::uint64_t, Group> table;
    if (groups != nullptr) {
        for (const DtmLib::Item& item : items) {
            for (DtmLib::ConfigurationElementDefinition* element : *groups) {
                const auto* group = DtmLib::DefinitionCast<ParameterGroupDefinition>(element);
                if (group == nullptr) continue;
                // The search goes on after a match: an item found in two groups is queued under
                // both codes and gets a result from each. An item found in no group gets no
                // result.
                if (DtmLib::ConfigurationElementDefinition* parameter = group->GetChild(item.GetName())) {
                    table[static_cast<std::uint64_t>(group->GetCode())].push_back(parameter);
                }
            }
        }
    }
    // No requested item belongs to a group, so there is nothing to send.
    if (table.empty()) {
        return DtmLib::kStatusFailure;
    }

    DtmLib::StatusCode status = DtmLib::kStatusSuccess;
    for (auto code = table.begin(); code != table.end(); ++code) {
        const Group& group = code->second;
        const std::vector<unsigned char> request = {static_cast<unsigned char>(code->first & 0xFF)};
        std::vector<std::wstring> names;
        for (const DtmLib::ConfigurationElementDefinition* parameter : group) names.push_back(parameter->GetName());
        HartResponse response;
        const DtmLib::StatusCode exchanged =
            RunReadExchange(*this, kProcessVariableReadWho, definition->GetCommandNumber(), &request, names, &response);
        if (!(exchanged == DtmLib::kStatusSuccess)) {
            DTM_LOG_ERROR(kProcessVariableReadWho << " Process variable code = "
                                                  << static_cast<std::int64_t>(code->first));
            // Starts at the current code, because earlier ones already have their results. With
            // codes 0, 1 and 3 and a failure at 1, the items of 1 and 3 get the exchange's status
            // and those of 0 stay as they are.
            for (auto rest = code; rest != table.end(); ++rest) FailGroup(rest->second, exchanged, results);
            return exchanged;
        }
        // The checks run from the outside in: a reported communication error first, then the kind
        // of response, and only then the response code and data, which count only in a command
        // response.
        DtmLib::StatusCode codeStatus = DtmLib::kStatusSuccess;
        if (response.communicationError) {
            DTM_LOG_ERROR(L"ProcessVariableHartCommand::Read Communication Error =  " << *response.communicationError);
            codeStatus = kStatusCommunicationError;
        } else if (response.statusType == HartCommunicationStatus) {
            codeStatus = kStatusCommunicationError;
        } else if (response.statusType != HartCommandResponse) {
            codeStatus = kStatusNoCommandResponse;
        } else if (!response.data || IsFailure(StatusOfResponseCode(response.responseCode))) {
            // A refused command carries no data of its items.
            codeStatus =
                response.responseCode == 0 ? kStatusNoCommandResponse : StatusOfResponseCode(response.responseCode);
        }
        if (!(codeStatus == DtmLib::kStatusSuccess)) {
            FailGroup(group, codeStatus, results);
            status = WorseStatus(status, codeStatus);
            // The remaining codes are still asked; this failure survives in the overall status.
            continue;
        }
        // Not a failure here, but possibly something other than plain success; each item starts
        // from it and keeps it unless its own decoding fails.
        const DtmLib::StatusCode codeResult = StatusOfResponseCode(response.responseCode);
        const std::vector<unsigned char>& bytes = *response.data;
        for (const DtmLib::ConfigurationElementDefinition* groupParameter : group) {
            // The group parameter's type serves as the key of the reply parameter that holds
            // position, length and data type; the result still carries the group parameter's own
            // name.
            const auto* field =
                reply != nullptr
                    ? DtmLib::DefinitionCast<DtmLib::ParameterDefinition>(reply->Find(groupParameter->GetType()))
                    : nullptr;
            const std::wstring name = groupParameter->GetName();
            CComVariant value;
            DtmLib::StatusCode itemStatus = codeResult;
            if (field == nullptr) {
                DTM_LOG_ERROR(L"ProcessVariableHartCommand::Read no reply parameter " << groupParameter->GetType()
                                                                                      << L" for item " << name);
                itemStatus = DtmLib::kStatusFailure;
            } else if (field->GetPosition() < 0 || field->GetLength() < 0 ||
                       static_cast<std::size_t>(field->GetPosition()) + field->GetLength() > bytes.size()) {
                DTM_LOG_ERROR(L"ProcessVariableHartCommand::Read data range invalid for item "
                              << name << L", response size = " << bytes.size() << L", position = "
                              << field->GetPosition() << L", length = " << field->GetLength());
                itemStatus = kStatusReplyTooShort;
            } else if (DtmLib::DeviceToHostConverter* converter =
                           _DataSource->GetDeviceToHostConverter(field->GetType())) {
                // The settings must be in place before Convert, which is handed only the field's
                // bytes.
                converter->TakeFieldSettings(*field);
                const auto first = bytes.begin() + field->GetPosition();
                if (converter->Convert(std::vector<unsigned char>(first, first + field->GetLength()), &value, 0) == 0) {
                    DTM_LOG_ERROR(L"ProcessVariableHartCommand::Read Convert operation failed for item " << name);
                    itemStatus = kStatusConversionFailed;
                    // Drops whatever a failed conversion left, so the failure status never travels
                    // with a half-made value.
                    value.Clear();
                }
            } else {
                itemStatus = kStatusNoConverter;
            }
            // Reached by failed items as well, so each item of the group gets a result, here
            // together with the device status of the response.
            results.Add(
                DtmLib::ItemValueResult(name, value, itemStatus, static_cast<std::int16_t>(response.deviceStatus)));
            status = WorseStatus(status, itemStatus);
        }
    }
    return status;
}

}  // namespace HartLib
