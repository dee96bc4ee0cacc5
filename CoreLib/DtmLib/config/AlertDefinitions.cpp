/*
 * Fills an alert from the attributes of its XML node and lets a definition find alerts among its
 * child elements. Parsing runs the base class first and then copies the attributes into fields, as
 * text or as integers. The lookups keep no index of their own: they go through the inherited child
 * list, by name or as a whole.
 */
#include "DtmLib/config/AlertDefinitions.h"

#include "DtmLib/logging/BlockEntryLog.h"

namespace DtmLib {

// MFC's macro lets objects be created from their runtime class, which requires a default
// constructor.
IMPLEMENT_DYNCREATE(Alert, ConditionalElementDefinition)
IMPLEMENT_DYNCREATE(AlertDefinition, ConfigurationElementDefinition)

void Alert::ParseXML(CComPtr<IXMLDOMNode> node)
{
    ConditionalElementDefinition::ParseXML(node);
    m_nameAttribute = GetAttribute(L"name");
    m_itemName = GetAttribute(L"itemName");
    m_includeIf = GetAttribute(L"includeIf");
    m_label = GetAttribute(L"label");
    m_functionId = GetAttributeAsInt(L"functionId");
    m_description = GetAttribute(L"description");
    m_recommendedAction = GetAttribute(L"recommendedAction");
    m_textboxlabel = GetAttribute(L"textboxlabel");
    m_gaugestatusimage = GetAttribute(L"gaugestatusimage");
    m_height = GetAttributeAsInt(L"height");
    m_controlName = GetAttribute(L"controlName");
    m_statusImageName = GetAttribute(L"statusImageName");
    m_controlType = GetAttribute(L"controlType");
    m_labelHeight = GetAttributeAsInt(L"labelHeight");
    m_descriptionHeight = GetAttributeAsInt(L"descriptionHeight");
    m_rAHeight = GetAttributeAsInt(L"rAHeight");
    m_controlUnitItem = GetAttribute(L"controlUnitItem");
    m_controlLabel = GetAttribute(L"controlLabel");
    m_isDetailAvailable = GetAttribute(L"isDetailAvailable");
    // The comparison is exact, including case: a missing attribute or "insidecontainer" gives
    // kAlertLaunchOutsideContainer.
    m_launchType =
        GetAttribute(L"launchType") == L"InsideContainer" ? kAlertLaunchInsideContainer : kAlertLaunchOutsideContainer;
    m_help = GetAttribute(L"help");
}

Alert* AlertDefinition::GetAlert(std::wstring alertName) const
{
    DTM_SCOPE_TRACE("AlertDefinition::GetAlert");
    return DefinitionCast<Alert>(GetChild(alertName));
}

ConfigurationElementList* AlertDefinition::GetAlertCollection() const
{
    DTM_SCOPE_TRACE("AlertDefinition::GetAlertCollection");
    // Returns the child list without the cast that GetAlert applies, so its elements are not
    // checked to be alerts.
    return GetChildren();
}

bool AlertDefinition::HasAlert(std::wstring alertName) const
{
    DTM_SCOPE_TRACE("AlertDefinition::HasAlert");
    // As GetAlert, so that a true answer always comes with an alert.
    return DefinitionCast<Alert>(GetChild(alertName)) != nullptr;
}

}  // namespace DtmLib
