/*
 * Reads the functions of the DTM and their pages from XML, and decides from the parsed operational
 * mode whether a function may run in a given connection state.
 */
#include "DtmLib/config/UseCaseDefinitions.h"

namespace DtmLib {

IMPLEMENT_DYNCREATE(UseCaseDefinition, ConfigurationElementDefinition)
IMPLEMENT_DYNCREATE(ScreenInfo, ConditionalElementDefinition)

void UseCaseDefinition::ParseXML(CComPtr<IXMLDOMNode> node)
{
    ConfigurationElementDefinition::ParseXML(node);
    m_progId = GetAttribute(L"progId");
    m_type = GetAttribute(L"type");
    m_operationalMode = GetAttribute(L"operationalMode");
    // The comparison is case-sensitive: "Tab" gives 0, while "tab" or an empty type gives 1, even
    // though the member starts as kScreenTypeTab.
    m_screenType = m_type == L"Tab" ? kScreenTypeTab : kScreenTypeDialog;
    m_apply = GetAttributeAsBool(L"apply");
    // Read with a different helper from apply, in line with the initial values: true here, false
    // there.
    m_applyAll = GetAttributeAsNotFalse(L"applyAll");
    m_module = GetAttribute(L"module");
    m_method = GetAttribute(L"method");
    m_features = GetAttribute(L"features");
    m_isPopupOnPopup = GetAttributeAsBool(L"isPopupOnPopup");
}

bool UseCaseDefinition::IsAvailable(bool connected) const
{
    // Only these two exact texts restrict the function. "OfflineOnline", "online" or an empty mode
    // falls through to the final true, whatever connected is.
    if (m_operationalMode == L"Online") {
        return connected;
    }
    if (m_operationalMode == L"Offline") {
        return !connected;
    }
    return true;
}

void ScreenInfo::ParseXML(CComPtr<IXMLDOMNode> node)
{
    ConditionalElementDefinition::ParseXML(node);
    // Kept apart from the inherited name, which can fall back to the tag name.
    m_screenName = GetAttribute(L"name");
    m_order = GetAttributeAsInt(L"order");
    m_functionId = GetAttributeAsInt(L"functionId");
    m_subscriptionInterval = GetAttributeAsInt(L"subscriptionInterval");
    m_includeIf = GetAttribute(L"includeIf");
    m_canSubscriped = GetAttributeAsBool(L"canSubscriped");
    m_canPrint = GetAttributeAsBool(L"canPrint");
    m_printGroupName = GetAttribute(L"printGroupName");
    m_dynamicSubsription = GetAttributeAsBool(L"dynamicSubsription");
    m_finishButton = GetAttributeAsBool(L"finishButton");
    m_message = GetAttribute(L"message");
    m_isAbortPage = GetAttributeAsBool(L"isAbortPage");
    m_enableCancel = GetAttributeAsNotFalse(L"enableCancel");
    m_enableOK = GetAttributeAsNotFalse(L"enableOK");
    m_delayInterval = GetAttributeAsInt(L"delayInterval");
    m_processItem = GetAttribute(L"processItem");
    m_unitItem = GetAttribute(L"unitItem");
    m_processValue = GetAttributeAsVariant(L"processValue");
    m_nextPage = GetAttribute(L"nextPage");
    // Assigned without a test for empty text, so a page parsed without this attribute loses the
    // initial "MethodCancelPage".
    m_cancelPage = GetAttribute(L"cancelPage");
    m_previousPage = GetAttribute(L"previousPage");
}

}  // namespace DtmLib
