/*
 * Copies ten attributes of a gauge element into string members, from which the header's getters
 * answer without going back to the XML.
 */
#include "DtmLib/config/DtmDataGaugeDefinition.h"

#include "DtmLib/logging/BlockEntryLog.h"

namespace DtmLib {

IMPLEMENT_DYNCREATE(DtmDataGaugeDefinition, ConfigurationElementDefinition)

void DtmDataGaugeDefinition::ParseXML(CComPtr<IXMLDOMNode> node)
{
    DTM_SCOPE_TRACE("DtmDataGaugeDefinition::ParseXML");
    // Must come first: GetAttribute is given no node, so it depends on what the base parse took
    // from this one.
    ConfigurationElementDefinition::ParseXML(node);
    m_lowerRange = GetAttribute(L"lowerRange");
    m_upperRange = GetAttribute(L"upperRange");
    m_highLimit = GetAttribute(L"highLimit");
    m_lowLimit = GetAttribute(L"lowLimit");
    m_highHighLimit = GetAttribute(L"highHighLimit");
    m_lowLowLimit = GetAttribute(L"lowLowLimit");
    m_highLimitColor = GetAttribute(L"highLimitColor");
    m_lowLimitColor = GetAttribute(L"lowLimitColor");
    m_highHighLimitColor = GetAttribute(L"highHighLimitColor");
    m_lowLowLimitColor = GetAttribute(L"lowLowLimitColor");
}

}  // namespace DtmLib
