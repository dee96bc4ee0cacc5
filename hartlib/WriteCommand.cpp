/*
 * Sends written values to the device, one exchange for each transaction whose request names one of
 * them. Write sorts the request's parameters into written and still missing ones, has the missing
 * ones read into its copy of the values, builds the bytes from that copy and completes the items
 * with the device's answer. Items that the reply echoes are then expired in the data source's
 * cache.
 */
#include "hartlib/WriteCommand.h"

#include "hartlib/HartDataSource.h"
#include "hartlib/HartDefinitions.h"

#include "DtmLib/config/DataItemDefinition.h"
#include "DtmLib/config/DtmConfigurationHelper.h"
#include "DtmLib/logging/DtmLogger.h"

namespace HartLib {

IMPLEMENT_DYNCREATE(WriteCommand, HartCommand)

namespace {

constexpr char kWriteWho[] = "WriteCommand::Write";

}  // namespace

WriteCommand::WriteCommand() = default;
WriteCommand::~WriteCommand() = default;

DtmLib::StatusCode WriteCommand::Write(DtmLib::ItemValueCollection values, DtmLib::ItemResultCollection& results)
{
    const HartCommandDefinition* definition = GetHartDefinition();
    if (definition == nullptr) {
        return DtmLib::kStatusFailure;
    }
    // The caller's items: values grows by the fields read to complete a request, which are
    // neither reported nor a reason to send a later transaction.
    const DtmLib::ItemValueCollection asked = values;
    // Tells "no transaction matched" from "all went well", as status is success in both cases.
    bool sentOrRefused = false;
    DtmLib::StatusCode status = DtmLib::kStatusSuccess;
    for (DtmLib::ConfigurationElementDefinition* transaction : *definition->GetChildren()) {
        const DtmLib::ConfigurationElementList* request = DtmLib::TransactionDefinition::GetRequest(transaction);
        if (request == nullptr) {
            continue;
        }
        std::vector<std::wstring> written;
        DtmLib::ItemCollection missing;
        for (DtmLib::ConfigurationElementDefinition* element : *request) {
            const auto* parameter = DtmLib::DefinitionCast<HartParameterDefinition>(element);
            if (parameter == nullptr) {
                continue;
            }
            // Tested first, so a written name counts as written even if the parameter is a
            // constant. Constants and parameters with a process item name are not put on the list
            // of fields to read.
            if (asked.Contains(parameter->GetName())) {
                written.push_back(parameter->GetName());
            } else if (!parameter->IsConstantParam() && parameter->GetProcessItemName().empty()) {
                missing.Add(DtmLib::Item(parameter->GetName()));
            }
        }
        if (written.empty()) {
            continue;
        }
        sentOrRefused = true;
        if (!missing.empty()) {
            // The fields read are added to values, from which the request is built below. A
            // failure gives up this transaction only.
            const DtmLib::StatusCode read = ReadOtherFields(missing, written, values, kWriteWho, results);
            if (IsFailure(read)) {
                status = WorseStatus(status, read);
                continue;
            }
        }
        std::vector<unsigned char> bytes;
        RegisterValues registers;
        const DtmLib::StatusCode built = BuildWriteRequest(request, values, false, kWriteWho, &bytes, &registers);
        if (IsFailure(built)) {
            FailItems(written, built, results, _WriteRefusal);
            status = WorseStatus(status, built);
            continue;
        }
        HartResponse response;
        const DtmLib::StatusCode exchanged =
            RunExchange(*this, kWriteWho, definition->GetCommandNumber(), &bytes, &response);
        // Unlike a refused build, which moves on to the next transaction, a failed exchange ends
        // the whole write and later transactions are not sent.
        if (!(exchanged == DtmLib::kStatusSuccess)) {
            FailItems(written, exchanged, results);
            return WorseStatus(exchanged, status);
        }
        const DtmLib::StatusCode answered = WriteResponseStatus(response, kWriteWho);
        CompleteWrite(values, written, response, answered, registers, kWriteWho, results);
        // Done whatever status the device answered, so the reply's cachable items are expired
        // after a refused write too.
        if (const DtmLib::ConfigurationElementList* reply = DtmLib::TransactionDefinition::GetReply(transaction)) {
            for (DtmLib::ConfigurationElementDefinition* parameter : *reply) {
                const DtmLib::DataItemDefinition* item =
                    GetConfigurationHelper() != nullptr
                        ? GetConfigurationHelper()->GetDataItemDefinition(parameter->GetName())
                        : nullptr;
                if (item != nullptr && item->IsCachable()) {
                    _DataSource->ExpireCache(parameter->GetName());
                }
            }
        }
        status = WorseStatus(status, answered);
    }
    return sentOrRefused ? status : DtmLib::kStatusFailure;
}

}  // namespace HartLib
