/*
 * Loads a screen's own attributes and hands out the entries of its three grouping children. The
 * children are not copied into members: each getter asks for its group by name at every call,
 * through the shared GroupEntries.
 */
#include "DtmLib/config/ScreenDefinition.h"

#include "DtmLib/logging/BlockEntryLog.h"

namespace DtmLib {

IMPLEMENT_DYNCREATE(ScreenDefinition, ConfigurationElementDefinition)

namespace {

// Null means that the screen has no such group, so a caller must test the result before walking
// it.
ConfigurationElementList* GroupEntries(const ConfigurationElementDefinition* screen, const wchar_t* groupName)
{
    ConfigurationElementDefinition* group = screen->GetChild(groupName);
    return group != nullptr ? group->GetChildren() : nullptr;
}

}  // namespace

void ScreenDefinition::ParseXML(CComPtr<IXMLDOMNode> node)
{
    ConfigurationElementDefinition::ParseXML(node);
    // m_type is inherited; assigning it after the base parse makes this value the final one.
    m_type = GetAttribute(L"type");
    m_description = GetAttribute(L"description");
    m_textboxlabel = GetAttribute(L"textboxlabel");
    m_gaugestatusimage = GetAttribute(L"gaugestatusimage");
    m_recommendedAction = GetAttribute(L"recommendedAction");
    m_deviceImage = GetAttribute(L"deviceImage");
    m_status = GetAttribute(L"status");
    m_functionId = GetAttributeAsInt(L"functionId");
    m_popupFunctionId = GetAttributeAsInt(L"popupFunctionId");
    m_buttonText = GetAttribute(L"buttonText");
    m_alertName = GetAttribute(L"alertName");
    m_alertGroup = GetAttribute(L"alertGroup");
}

ConfigurationElementList* ScreenDefinition::GetSubscriptionItems() const
{
    DTM_SCOPE_TRACE("ScreenDefinition::GetSubscriptionItems");
    // The literal has to match the group's name in the configuration: a mismatch raises no error
    // and looks just like a screen without that group.
    return GroupEntries(this, L"subscriptionItems");
}

ConfigurationElementList* ScreenDefinition::GetScreenPostProcessors() const
{
    DTM_SCOPE_TRACE("ScreenDefinition::GetScreenPostProcessors");
    return GroupEntries(this, L"screenPostProcessors");
}

ConfigurationElementList* ScreenDefinition::GetScreenPreWriteActions() const
{
    DTM_SCOPE_TRACE("ScreenDefinition::GetScreenPreWriteActions");
    return GroupEntries(this, L"preWriteActions");
}

}  // namespace DtmLib
