/*
 * Adds the feature name to the base parse, which runs first because GetAttribute reads its node.
 */
#include "DtmLib/config/ConditionalElementDefinition.h"

namespace DtmLib {

IMPLEMENT_DYNAMIC(ConditionalElementDefinition, ConfigurationElementDefinition)

void ConditionalElementDefinition::ParseXML(CComPtr<IXMLDOMNode> node)
{
    ConfigurationElementDefinition::ParseXML(node);
    m_includeIf = GetAttribute(L"includeIf");
}

}  // namespace DtmLib
