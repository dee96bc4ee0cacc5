/*
 * Reads the folders and leaves of the navigation tree from XML, the inherited attributes first and
 * then those each class adds.
 */
#include "DtmLib/config/MenuDefinitions.h"

namespace DtmLib {

IMPLEMENT_DYNCREATE(MenuGroupDefinition, ConfigurationElementDefinition)
IMPLEMENT_DYNCREATE(MenuItem, ConditionalElementDefinition)

void MenuGroupDefinition::ParseXML(CComPtr<IXMLDOMNode> node)
{
    ConfigurationElementDefinition::ParseXML(node);
    m_key = GetAttribute(L"key");
    m_treeName = GetAttribute(L"treeName");
    m_iconPath = GetAttribute(L"iconPath");
    m_functionId = GetAttribute(L"functionId");
}

void MenuItem::ParseXML(CComPtr<IXMLDOMNode> node)
{
    ConditionalElementDefinition::ParseXML(node);
    m_action = GetAttribute(L"action");
    // m_includeIf is inherited, so this stores the attribute's text over whatever the base parse
    // left in it.
    m_includeIf = GetAttribute(L"includeIf");
    m_key = GetAttribute(L"key");
    m_functionId = GetAttribute(L"functionId");
}

}  // namespace DtmLib
