/*
 * Reads a screen item's type and unit item after the base parse; the grouping class adds no
 * parsing of its own.
 */
#include "DtmLib/config/ScreenItemDefinitions.h"

namespace DtmLib {

IMPLEMENT_DYNCREATE(ScreenItemsDefinition, ConfigurationElementDefinition)
IMPLEMENT_DYNCREATE(ScreenItemDefinition, ConfigurationElementDefinition)

void ScreenItemDefinition::ParseXML(CComPtr<IXMLDOMNode> node)
{
    ConfigurationElementDefinition::ParseXML(node);
    m_type = GetAttribute(L"type");
    m_unitItem = GetAttribute(L"unitItem");
}

}  // namespace DtmLib
