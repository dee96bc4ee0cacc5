/*
 * Parses a command's attributes and gives access to the parameter lists of its transaction. Both
 * list getters go through GetTransaction and pass its result on unchecked, so a missing
 * transaction ends as a null list.
 */
#include "DtmLib/config/CommandDefinition.h"

#include "DtmLib/config/TransactionDefinitions.h"
#include "DtmLib/logging/BlockEntryLog.h"

namespace DtmLib {

IMPLEMENT_DYNCREATE(CommandDefinition, ConfigurationElementDefinition)

void CommandDefinition::ParseXML(CComPtr<IXMLDOMNode> node)
{
    ConfigurationElementDefinition::ParseXML(node);
    // The comparison is exact and case-sensitive: "Read" or a missing attribute makes the command
    // a write.
    m_operation = GetAttribute(L"operation") == L"read" ? kCommandOperationRead : kCommandOperationWrite;
    m_type = GetAttribute(L"type");
    m_source = GetAttribute(L"source");
    m_processItemName = GetAttribute(L"processItemName");
}

ConfigurationElementList* CommandDefinition::GetRequestParameters() const
{
    DTM_SCOPE_TRACE("CommandDefinition::GetRequestParameters");
    // The transaction is passed on as its base type, uncast, and looked up again on each call.
    return TransactionDefinition::GetRequest(GetTransaction(this, L"transaction"));
}

ConfigurationElementList* CommandDefinition::GetReplyParameters() const
{
    DTM_SCOPE_TRACE("CommandDefinition::GetReplyParameters");
    return TransactionDefinition::GetReply(GetTransaction(this, L"transaction"));
}

ConfigurationElementDefinition* CommandDefinition::GetTransaction(const ConfigurationElementDefinition* command,
                                                                  const std::wstring& name)
{
    DTM_SCOPE_TRACE("CommandDefinition::GetTransaction");
    return command != nullptr ? command->GetChild(name) : nullptr;
}

}  // namespace DtmLib
