/*
 * Supplies what HART commands share: reads and writes that fail until a subclass overrides them,
 * and the translation of a response code into a status. That translation takes two steps, first
 * from the code to its name through the command's configuration, then from the name to a status
 * through the command's own map or the shared one.
 */
#include "hartlib/HartCommand.h"

#include "hartlib/HartDefinitions.h"

#include "DtmLib/logging/DtmLogger.h"

namespace HartLib {

IMPLEMENT_DYNAMIC(HartCommand, DtmLib::DtmCommand)

HartCommand::HartCommand() = default;

HartCommand::~HartCommand() { CommandStatusMap.clear(); }

DtmLib::StatusCode HartCommand::Read(const DtmLib::ItemCollection&, DtmLib::ItemValueResultCollection&)
{
    return DtmLib::kStatusFailure;
}

DtmLib::StatusCode HartCommand::Write(DtmLib::ItemValueCollection, DtmLib::ItemResultCollection&)
{
    return DtmLib::kStatusFailure;
}

HartCommandDefinition* HartCommand::GetHartDefinition() const
{
    return DtmLib::DefinitionCast<HartCommandDefinition>(GetDefinition());
}

std::wstring HartCommand::GetResponseName(int responseCode) const
{
    return ResponseNameOf(GetDefinition(), responseCode);
}

std::wstring ResponseNameOf(const DtmLib::ConfigurationElementDefinition* command, int responseCode)
{
    if (command == nullptr || responseCode < 0 || responseCode > 0xFF) {
        return {};
    }
    const DtmLib::ConfigurationElementDefinition* responseCodes = command->GetChild(L"responseCodes");
    if (responseCodes == nullptr) {
        return {};
    }
    for (DtmLib::ConfigurationElementDefinition* element : *responseCodes->GetChildren()) {
        const auto* entry = DtmLib::DefinitionCast<ResponseCodeDefinition>(element);
        // The first matching entry wins, so a code listed twice takes the name that stands earlier
        // in the configuration.
        if (entry != nullptr && entry->GetCode() == responseCode) {
            return entry->GetName();
        }
    }
    return {};
}

DtmLib::StatusCode HartCommand::GetCommandSpecificStatusCode(const std::wstring& responseName) const
{
    // The command's own entry is tried first, so it can override the shared status of the same
    // name. For example, Command_not_implemented gives 0x8000022D from the shared table when the
    // own map lacks it.
    const auto found = CommandStatusMap.find(responseName);
    if (found != CommandStatusMap.end()) {
        return found->second;
    }
    const std::map<std::wstring, DtmLib::StatusCode>& shared = SharedCommandStatusMap();
    if (const auto known = shared.find(responseName); known != shared.end()) {
        return known->second;
    }
    DTM_LOG_ERROR(
        L"Command Specific Response name not found in CommandStatusMap.Please verify and add "
        L"commandspecific ResponseName " +
        responseName + L" in CommandStatusMap");
    return DtmLib::kStatusFailure;
}

}  // namespace HartLib
