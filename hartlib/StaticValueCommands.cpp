/*
 * Serves reads and writes of items from the data item definitions of the configuration helper,
 * with no exchange. Read walks the command's reply parameters and returns the text of each
 * definition; Write puts new text into the same definitions, so a later Read through that helper
 * returns it. Both look the helper up for each item and treat a missing helper like a missing
 * definition.
 */
#include "hartlib/StaticValueCommands.h"

#include "hartlib/HartDefinitions.h"

#include "DtmLib/config/DataItemDefinition.h"
#include "DtmLib/config/DtmConfigurationHelper.h"
#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"

namespace HartLib {

IMPLEMENT_DYNCREATE(StaticValueReadCommand, ReadCommand)
IMPLEMENT_DYNCREATE(StaticValueWriteCommand, WriteCommand)

namespace {

constexpr wchar_t kDeviceSource[] = L"Device";

}  // namespace

StaticValueReadCommand::StaticValueReadCommand() = default;
StaticValueReadCommand::~StaticValueReadCommand() = default;

DtmLib::StatusCode StaticValueReadCommand::Read(const DtmLib::ItemCollection&,
                                                DtmLib::ItemValueResultCollection& results)
{
    DTM_SCOPE_TRACE("StaticValueReadCommand::Read");
    const HartCommandDefinition* definition = GetHartDefinition();
    const DtmLib::ConfigurationElementList* reply = definition != nullptr ? definition->GetReplyParameters() : nullptr;
    DtmLib::StatusCode status = DtmLib::kStatusSuccess;
    // No definition or no reply parameters means nothing to answer: success with no rows added.
    if (reply == nullptr) {
        return status;
    }
    for (DtmLib::ConfigurationElementDefinition* element : *reply) {
        const auto* parameter = DtmLib::DefinitionCast<DtmLib::ParameterDefinition>(element);
        if (parameter == nullptr) {
            DTM_LOG_ERROR("StaticValueReadCommand::Read paramDef null");
            continue;
        }
        // Without a generic DTM every parameter is skipped, so the call succeeds with no rows.
        if (parameter->GetSource() == kDeviceSource || GetGenericDtm() == nullptr) {
            continue;
        }
        const DtmLib::DataItemDefinition* item =
            GetConfigurationHelper() != nullptr ? GetConfigurationHelper()->GetDataItemDefinition(parameter->GetName())
                                                : nullptr;
        const DtmLib::StatusCode itemStatus = item != nullptr ? DtmLib::kStatusSuccess : DtmLib::kStatusFailure;
        const CComVariant text(item != nullptr ? item->GetValue().c_str() : L"");
        results.Add(DtmLib::ItemValueResult(parameter->GetName(), text, itemStatus));
        status = WorseStatus(status, itemStatus);
    }
    return status;
}

StaticValueWriteCommand::StaticValueWriteCommand() = default;
StaticValueWriteCommand::~StaticValueWriteCommand() = default;

DtmLib::StatusCode StaticValueWriteCommand::Write(DtmLib::ItemValueCollection values,
                                                  DtmLib::ItemResultCollection& results)
{
    DTM_SCOPE_TRACE("StaticValueWriteCommand::Build");
    for (const DtmLib::ItemValue& value : values) {
        // Starts as a failure, which stands when the item has no definition.
        DtmLib::ItemResult result(value.GetName(), DtmLib::kStatusFailure);
        CComVariant text(value.GetValueRef());
        DtmLib::DataItemDefinition* item = GetConfigurationHelper() != nullptr
                                               ? GetConfigurationHelper()->GetDataItemDefinition(value.GetName())
                                               : nullptr;
        // The conversion works in place on a copy, so the caller's value keeps its type. It must
        // succeed before bstrVal is read, and it is judged before the definition: a value without
        // text form gives kStatusConversionFailed even for an unknown item.
        if (FAILED(VariantChangeType(&text, &text, 0, VT_BSTR))) {
            DTM_LOG_ERROR(L"StaticValueWriteCommand::Write value of " << value.GetName() << L" has no text form");
            result.SetStatus(kStatusConversionFailed);
        } else if (item != nullptr) {
            item->SetValue(wren::BstrToWString(text.bstrVal));
            result.SetStatus(DtmLib::kStatusSuccess);
        }
        results.Add(result);
    }
    // Failures of single items show only in their rows, not in this status.
    return DtmLib::kStatusSuccess;
}

}  // namespace HartLib
