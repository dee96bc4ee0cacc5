/*
 * Answers items by reading the source item behind each one and scaling it to seconds. Read finds
 * the reply parameter in the command definition, asks the data source for its source item,
 * converts the result and folds its status into the overall one. An item that fails gets a failed
 * result and the loop goes on with the next.
 */
#include "device/model/UpdateRateReadCommand.h"

#include "device/model/ItemValues.h"

#include "hartlib/HartDataSource.h"

#include "DtmLib/config/CommandDefinition.h"
#include "DtmLib/config/ParameterDefinition.h"
#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"

namespace HartLib {

IMPLEMENT_DYNCREATE(UpdateRateReadCommand, ReadCommand)

UpdateRateReadCommand::UpdateRateReadCommand() = default;
UpdateRateReadCommand::~UpdateRateReadCommand() = default;

DtmLib::StatusCode UpdateRateReadCommand::Read(const DtmLib::ItemCollection& items,
                                               DtmLib::ItemValueResultCollection& results)
{
    DTM_SCOPE_TRACE("UpdateRateReadCommand::Read");
    DtmLib::StatusCode status = DtmLib::kStatusSuccess;
    DtmLib::CommandDefinition* definition = GetDefinition();
    // A missing definition does not end the read: each item then fails in the lookup below and
    // still gets its result.
    DtmLib::ConfigurationElementList* replies = definition != nullptr ? definition->GetReplyParameters() : nullptr;
    for (const DtmLib::Item& item : items) {
        auto* parameter = replies != nullptr
                              ? DtmLib::DefinitionCast<DtmLib::ParameterDefinition>(replies->Find(item.GetName()))
                              : nullptr;
        if (parameter == nullptr) {
            DTM_LOG_ERROR(L"UpdateRateReadCommand::Read no reply parameter for the item " + item.GetName());
            status = WorseStatus(status, DtmLib::kStatusFailure);
            results.Add(DtmLib::ItemValueResult(item.GetName(), DtmLib::kStatusFailure));
            continue;
        }
        _SourceItem = parameter->GetSource();
        DtmLib::ItemCollection source;
        source.Add(DtmLib::Item(_SourceItem));
        DtmLib::ItemValueResultCollection read;
        // The returned status is dropped because the result in read carries its own; without a
        // data source read stays empty and the item fails below.
        if (GetDataSource() != nullptr) (void)GetDataSource()->Read(source, read);

        // Starts as a failure, so the branch without a source result only has to log.
        DtmLib::ItemValueResult reply(parameter->GetName(), DtmLib::kStatusFailure);
        if (read.Contains(_SourceItem)) {
            const DtmLib::ItemValueResult& sourceResult = read[_SourceItem];
            reply.SetStatus(sourceResult.GetStatus());
            if (!IsFailure(sourceResult.GetStatus())) {
                const std::optional<std::int32_t> units = IntegerValue(sourceResult, "UpdateRateReadCommand::Read");
                if (units) {
                    // Integer division drops the rest: 64000 gives 2, 63999 gives 1.
                    CComVariant seconds(*units / kTimeValueUnitsPerSecond, VT_INT);
                    reply.SetValue(seconds);
                } else {
                    reply.SetStatus(DtmLib::kStatusValueNotConvertible);
                }
            }
        } else {
            DTM_LOG_ERROR(L"UpdateRateReadCommand::Read no result for the source item " + _SourceItem);
        }
        // Taken after the conversion, so a value that is no integer also worsens the overall
        // status.
        status = WorseStatus(status, reply.GetStatus());
        results.Add(reply);
    }
    return status;
}

}  // namespace HartLib
