/*
 * Reads channel elements from the configuration XML and tells which channel names belong to a
 * module and option. Channel attributes are converted once, while parsing; the module classes add
 * no parsing of their own and rely on the children that the base parse files by name.
 */
#include "DtmLib/config/ChannelDefinitions.h"

#include "DtmLib/logging/BlockEntryLog.h"

namespace DtmLib {

IMPLEMENT_DYNCREATE(ChannelDefinition, ConfigurationElementDefinition)
IMPLEMENT_DYNCREATE(ChannelElementDefinition, ConfigurationElementDefinition)
IMPLEMENT_DYNCREATE(ChannelModuleOptionDefinition, ConfigurationElementDefinition)
IMPLEMENT_DYNCREATE(ChannelModuleDefinition, ConfigurationElementDefinition)

void ChannelDefinition::ParseXML(CComPtr<IXMLDOMNode> node)
{
    // Has to run first: it stores the node that each GetAttribute call below reads.
    ConfigurationElementDefinition::ParseXML(node);
    m_dataType = GetAttribute(L"dataType");
    m_channelType = GetAttribute(L"channelType");
    // The cast wraps without an error: "40000" becomes -25536 in the signed slot, while the
    // unsigned api field keeps 40000.
    m_slot = static_cast<std::int16_t>(GetAttributeAsInt(L"slot"));
    m_index = static_cast<std::int16_t>(GetAttributeAsInt(L"index"));
    m_bitPosition = static_cast<std::uint16_t>(GetAttributeAsInt(L"bitPosition"));
    m_bitLength = static_cast<std::uint16_t>(GetAttributeAsInt(L"bitLength"));
    m_protected = GetAttributeAsBool(L"protected");
    m_api = static_cast<std::uint16_t>(GetAttributeAsInt(L"api"));
    m_byteCount = static_cast<std::uint16_t>(GetAttributeAsInt(L"byteCount"));
    m_commandNumber = static_cast<std::int16_t>(GetAttributeAsInt(L"commandNumber"));
    m_operation = GetAttribute(L"operation");
}

ChannelModuleOptionDefinition* ChannelModuleDefinition::GetOption(const std::wstring& optionName) const
{
    DTM_SCOPE_TRACE("ChannelModuleDefinition::GetOption");
    return DefinitionCast<ChannelModuleOptionDefinition>(GetChild(optionName));
}

void ChannelModuleDefinition::GetChannelCollection(const std::wstring& optionName,
                                                   std::list<std::wstring>& channels) const
{
    DTM_SCOPE_TRACE("ChannelModuleDefinition::GetChannelCollection");
    const ChannelModuleOptionDefinition* option = GetOption(optionName);
    if (option == nullptr) {
        return;
    }
    for (const ConfigurationElementDefinition* channel : *option->GetChildren()) {
        // Children are taken whatever their class; one without a "name" attribute contributes its
        // tag name.
        channels.push_back(channel->GetName());
    }
}

}  // namespace DtmLib
