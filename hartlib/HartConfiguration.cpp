/*
 * Indexes the commands of a loaded HART configuration tree by data item name, so that a caller can
 * ask which command reads or writes an item. RegisterElementClasses ties the XML element names to
 * classes and has to run before the tree is built; Initialize then walks the command section and
 * hands each command to both map builders. The builders store the command in the parameter and the
 * parameter in a map, and the two getters follow that path back from the item name. The maps point
 * into the tree, so they are valid only as long as the tree is.
 */
#include "hartlib/HartConfiguration.h"

#include "DtmLib/config/Section.h"
#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"

#include <utility>

namespace HartLib {

IMPLEMENT_DYNCREATE(HartConfiguration, DtmLib::DtmConfiguration)

namespace {

// The HartParameterDefinition children of a parameter list, in document order.
template <class Visit>
void ForEachParameter(DtmLib::ConfigurationElementList* parameters, Visit visit)
{
    // A null list counts as an empty one, so the builders can pass on what GetReply or GetRequest
    // returns without a check of their own.
    if (parameters == nullptr) {
        return;
    }
    for (DtmLib::ConfigurationElementDefinition* element : *parameters) {
        // Elements of other classes in the list are skipped, not treated as an error.
        if (auto* parameter = DtmLib::DefinitionCast<HartParameterDefinition>(element)) {
            visit(parameter);
        }
    }
}

}  // namespace

HartConfiguration::HartConfiguration() { DTM_SCOPE_TRACE(" HartConfiguration::HartConfiguration"); }

HartConfiguration::~HartConfiguration()
{
    DTM_SCOPE_TRACE("HartConfiguration::~HartConfiguration");
    // The maps hold borrowed pointers, so clearing them deletes no parameter.
    _ReadParamMap.clear();
    _WriteParamMap.clear();
}

void HartConfiguration::RegisterElementClasses()
{
    // The map builders find commands and parameters by casting to these classes. If "command" or
    // "param" were tied to another class, the casts would skip those elements and the items would
    // have no command.
    const std::pair<const wchar_t*, CRuntimeClass*> table[] = {
        {L"commandSection", RUNTIME_CLASS(DtmLib::Section)},
        {L"command", RUNTIME_CLASS(HartCommandDefinition)},
        {L"param", RUNTIME_CLASS(HartParameterDefinition)},
        {L"extensionReply", RUNTIME_CLASS(ExtensionReplyDefintion)},
        {L"parameterGroup", RUNTIME_CLASS(ParameterGroupDefinition)},
        {L"transaction", RUNTIME_CLASS(HartTransactionDefinition)},
        {L"request", RUNTIME_CLASS(DtmLib::TransactionRequestDefinition)},
        {L"reply", RUNTIME_CLASS(DtmLib::TransactionResponseDefinition)},
        {L"responseCodes", RUNTIME_CLASS(ResponseCodesDefinition)},
        {L"responseCode", RUNTIME_CLASS(ResponseCodeDefinition)},
    };
    for (const auto& [elementName, runtimeClass] : table) {
        GetRuntimeClassProvider()->Register(elementName, runtimeClass);
    }
}

HRESULT HartConfiguration::LoadConfiguration(std::wstring path)
{
    DTM_SCOPE_TRACE("HartConfiguration::LoadConfiguration");
    return DtmLib::DtmConfiguration::LoadConfiguration(std::move(path));
}

void HartConfiguration::Initialize()
{
    DTM_SCOPE_TRACE("HartConfiguration::Initialize");
    const DtmLib::ConfigurationElementDefinition* section = GetChild(L"commandSection");
    if (section == nullptr) {
        DTM_LOG_ERROR("HartConfiguration::Initialize commandSection not found, no HART command is known");
        return;
    }
    // Document order matters here: where two commands deliver the same item, the one visited last
    // stays in the map.
    for (DtmLib::ConfigurationElementDefinition* element : *section->GetChildren()) {
        if (auto* command = DtmLib::DefinitionCast<HartCommandDefinition>(element)) {
            BuildReadParameterMap(command);
            BuildWriteParameterMap(command);
        }
    }
}

// Reply and extension-reply parameters of read commands; a later command replaces an earlier
// one for the same item.
void HartConfiguration::BuildReadParameterMap(HartCommandDefinition* command)
{
    if (!command->IsReadCommand()) {
        return;
    }
    auto enter = [&](HartParameterDefinition* parameter) {
        // The parameter carries its command, which is how GetReadCommandDefinition gets from an
        // item to a command. A parameter that is later replaced in the map still keeps its own
        // command.
        parameter->SetReadCommand(command);
        _ReadParamMap[parameter->GetName()] = parameter;
    };
    for (DtmLib::ConfigurationElementDefinition* transaction : *command->GetChildren()) {
        ForEachParameter(DtmLib::TransactionDefinition::GetReply(transaction), enter);
        // Extension replies are nested one level deeper: the parameters are children of the
        // groups, not of the list itself.
        if (DtmLib::ConfigurationElementList* groups = HartTransactionDefinition::GetExtensionReply(transaction)) {
            for (DtmLib::ConfigurationElementDefinition* group : *groups) {
                ForEachParameter(group->GetChildren(), enter);
            }
        }
    }
}

// Request parameters of every command name that command as their write command; only write
// commands enter the write map, since a read command cannot write. A later write command
// replaces an earlier one for the same item. A parameter marked writes="false" only sends what
// the device holds (the units a simulated value is given in) and is no way to write its item.
void HartConfiguration::BuildWriteParameterMap(HartCommandDefinition* command)
{
    const bool writes = !command->IsReadCommand();
    auto enter = [&](HartParameterDefinition* parameter) {
        parameter->SetWriteCommand(command);
        // Only the exact text "false" keeps a parameter out; with any other value of the attribute
        // it is entered.
        if (writes && parameter->GetAttribute(L"writes") != L"false") {
            _WriteParamMap[parameter->GetName()] = parameter;
        }
    };
    for (DtmLib::ConfigurationElementDefinition* transaction : *command->GetChildren()) {
        ForEachParameter(DtmLib::TransactionDefinition::GetRequest(transaction), enter);
    }
}

HartCommandDefinition* HartConfiguration::GetReadCommandDefinition(const std::wstring& itemName) const
{
    DTM_SCOPE_TRACE("HartConfiguration::GetReadCommandDefinition");
    // The result would be null without this test too; it only adds the log entry that tells an
    // empty index from a single unknown item.
    if (_ReadParamMap.empty()) {
        DTM_LOG_DEBUG("HartConfiguration::GetReadCommandDefinition _ReadParamMap Null");
        return nullptr;
    }
    const auto found = _ReadParamMap.find(itemName);
    return found != _ReadParamMap.end() ? found->second->GetReadCommand() : nullptr;
}

HartCommandDefinition* HartConfiguration::GetWriteCommandDefinition(const std::wstring& itemName) const
{
    DTM_SCOPE_TRACE("HartConfiguration::GetWriteCommandDefinition");
    // An item that only read commands send in their requests is not found here and gives null.
    const auto found = _WriteParamMap.find(itemName);
    return found != _WriteParamMap.end() ? found->second->GetWriteCommand() : nullptr;
}

}  // namespace HartLib
