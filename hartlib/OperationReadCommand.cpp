/*
 * Runs a device operation and reports its outcome as a status on the requested items instead of
 * decoding reply bytes. Read sends the command once, reduces the response to one status, hands
 * that to the requested items the reply names, and then expires refresh relations. A failed
 * exchange or a reported communication error ends the read before anything is expired.
 */
#include "hartlib/OperationReadCommand.h"

#include "hartlib/HartDataSource.h"
#include "hartlib/HartDefinitions.h"

#include "DtmLib/config/DataItemDefinition.h"
#include "DtmLib/config/DtmConfigurationHelper.h"
#include "DtmLib/logging/DtmLogger.h"

namespace HartLib {

IMPLEMENT_DYNCREATE(OperationReadCommand, HartCommand)

namespace {

constexpr char kOperationReadWho[] = "OperationReadCommand::Read";

}  // namespace

OperationReadCommand::OperationReadCommand() = default;
OperationReadCommand::~OperationReadCommand() = default;

DtmLib::StatusCode OperationReadCommand::Read(const DtmLib::ItemCollection& items,
                                              DtmLib::ItemValueResultCollection& results)
{
    const HartCommandDefinition* definition = GetHartDefinition();
    if (definition == nullptr) {
        return DtmLib::kStatusFailure;
    }
    const DtmLib::ConfigurationElementDefinition* transaction =
        DtmLib::CommandDefinition::GetTransaction(definition, L"transaction");
    const DtmLib::ConfigurationElementList* reply =
        transaction != nullptr ? DtmLib::TransactionDefinition::GetReply(transaction) : nullptr;
    // Walks the reply rather than the request, so a requested item the reply does not name gets no
    // result here. Without a reply definition it adds nothing.
    auto answerAsked = [&](const CComVariant& value, DtmLib::StatusCode status) {
        if (reply == nullptr) return;
        for (DtmLib::ConfigurationElementDefinition* parameter : *reply) {
            if (items.Contains(parameter->GetName())) {
                results.Add(DtmLib::ItemValueResult(parameter->GetName(), value, status));
            }
        }
    };

    HartResponse response;
    const DtmLib::StatusCode exchanged =
        RunExchange(*this, kOperationReadWho, definition->GetCommandNumber(), nullptr, &response);
    if (!(exchanged == DtmLib::kStatusSuccess)) {
        answerAsked(CComVariant(), exchanged);
        return exchanged;
    }
    if (response.communicationError) {
        DTM_LOG_ERROR(L"OperationReadCommand::Read Communication Error =  " << *response.communicationError);
        answerAsked(CComVariant(), kStatusCommunicationError);
        return kStatusCommunicationError;
    }
    // Stands unless the response is a command response or a communication status, so any other
    // status type counts as no answer to the command.
    DtmLib::StatusCode status = kStatusNoCommandResponse;
    if (response.statusType == HartCommandResponse) {
        status = StatusOfResponseCode(response.responseCode);
    } else if (response.statusType == HartCommunicationStatus) {
        status = kStatusCommunicationError;
    }
    if (reply == nullptr) {
        return DtmLib::kStatusSuccess;
    }
    // The type tag is written by hand so that the result is VT_INT whatever type a constructor
    // would choose.
    CComVariant zero;
    zero.vt = VT_INT;
    zero.intVal = 0;
    // A command response keeps the 0 even when its code means failure, since the device did
    // answer; only a failure without a command response leaves the value empty.
    answerAsked(IsFailure(status) && response.statusType != HartCommandResponse ? CComVariant() : zero, status);
    // Covers reply parameters nobody asked for too, and also runs after a response code that means
    // failure.
    for (DtmLib::ConfigurationElementDefinition* parameter : *reply) {
        DtmLib::DataItemDefinition* item = GetConfigurationHelper() != nullptr
                                               ? GetConfigurationHelper()->GetDataItemDefinition(parameter->GetName())
                                               : nullptr;
        if (item == nullptr) {
            DTM_LOG_ERROR(L"OperationReadCommand : dataItemDefinition null for item " << parameter->GetName());
        }
        _DataSource->ExpireRefreshItems(item);
    }
    return status;
}

}  // namespace HartLib
