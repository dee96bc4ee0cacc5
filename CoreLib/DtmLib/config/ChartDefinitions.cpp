/*
 * Loads the three kinds of chart and their sources from XML and hands the sources out by name.
 * Each parse step calls the base parse, which also builds the child elements, and then copies its
 * own attributes as text without converting or checking them. The chart getters search those
 * children on each call, so a chart without an optional source yields null.
 */
#include "DtmLib/config/ChartDefinitions.h"

#include "DtmLib/logging/BlockEntryLog.h"

namespace DtmLib {

// The band and bar bases use IMPLEMENT_DYNAMIC because their constructors are protected: they take
// part in IsKindOf checks but cannot be created from an element name. A class meant to be created
// for an XML element needs IMPLEMENT_DYNCREATE.
IMPLEMENT_DYNCREATE(TrendSourceDefinition, ConfigurationElementDefinition)
IMPLEMENT_DYNAMIC(TrendBandSourceDefinition, ConfigurationElementDefinition)
IMPLEMENT_DYNCREATE(TrendRangeSourceDefinition, TrendBandSourceDefinition)
IMPLEMENT_DYNCREATE(TrendLimitSourceDefinition, TrendBandSourceDefinition)
IMPLEMENT_DYNCREATE(TrendAlertSourceDefinition, TrendBandSourceDefinition)
IMPLEMENT_DYNCREATE(DtmTrendDefinition, ConfigurationElementDefinition)
IMPLEMENT_DYNAMIC(BarSourceDefinition, ConfigurationElementDefinition)
IMPLEMENT_DYNCREATE(BarOneSourceDefinition, BarSourceDefinition)
IMPLEMENT_DYNCREATE(BarTwoSourceDefinition, BarSourceDefinition)
IMPLEMENT_DYNCREATE(DtmBarChartDefinition, ConfigurationElementDefinition)
IMPLEMENT_DYNCREATE(TrendWaveFormInitActionsDefinition, ConfigurationElementDefinition)
IMPLEMENT_DYNCREATE(DtmWaveFormTrendDefinition, ConfigurationElementDefinition)

namespace {

// "<class>::ParseXML" of the element's own class, for the shared parse steps.
std::string ParseTraceName(const CObject& element)
{
    // GetRuntimeClass is virtual, so a limit band gives "TrendLimitSourceDefinition::ParseXML"
    // even though the code running belongs to its base.
    return std::string(element.GetRuntimeClass()->m_lpszClassName) + "::ParseXML";
}

}  // namespace

void TrendSourceDefinition::ParseXML(CComPtr<IXMLDOMNode> node)
{
    DTM_SCOPE_TRACE("TrendSourceDefinition::ParseXML");
    // The base parse stores the node that GetAttribute reads, so the attributes can only be
    // fetched after it.
    ConfigurationElementDefinition::ParseXML(node);
    m_label = GetAttribute(L"label");
    m_itemName = GetAttribute(L"itemName");
    m_color = GetAttribute(L"color");
}

void TrendBandSourceDefinition::ParseXML(CComPtr<IXMLDOMNode> node)
{
    // Three band classes share this parse, so the trace name comes from the object and not from a
    // literal.
    DTM_SCOPE_TRACE(ParseTraceName(*this));
    ConfigurationElementDefinition::ParseXML(node);
    m_label = GetAttribute(L"label");
    m_color = GetAttribute(L"color");
    m_itemNameHi = GetAttribute(L"itemNameHi");
    m_itemNameLow = GetAttribute(L"itemNameLow");
}

void DtmTrendDefinition::ParseXML(CComPtr<IXMLDOMNode> node)
{
    DTM_SCOPE_TRACE("DtmTrendDefinition::ParseXML");
    // Also creates and parses the child sources, so they are already in place when the chart's own
    // attributes are read.
    ConfigurationElementDefinition::ParseXML(node);
    m_xLabel = GetAttribute(L"xLabel");
    m_yLabel = GetAttribute(L"yLabel");
    m_lowerRange = GetAttribute(L"lowerRange");
    m_upperRange = GetAttribute(L"upperRange");
}

TrendSourceDefinition* DtmTrendDefinition::GetTrendSource() const
{
    DTM_SCOPE_TRACE("DtmTrendDefinition::GetTrendSource");
    // The key is the child's name, not its tag: a "trendSource" element with name="flow" is filed
    // under "flow" and is not found here. The same holds for the other source getters.
    return DefinitionCast<TrendSourceDefinition>(GetChild(L"trendSource"));
}

TrendRangeSourceDefinition* DtmTrendDefinition::GetTrendRangeSource() const
{
    DTM_SCOPE_TRACE("DtmTrendDefinition::GetTrendRangeSource");
    return DefinitionCast<TrendRangeSourceDefinition>(GetChild(L"rangeSource"));
}

TrendLimitSourceDefinition* DtmTrendDefinition::GetTrendLimitSource() const
{
    DTM_SCOPE_TRACE("DtmTrendDefinition::GetTrendLimitSource");
    return DefinitionCast<TrendLimitSourceDefinition>(GetChild(L"limitSource"));
}

TrendAlertSourceDefinition* DtmTrendDefinition::GetTrendAlertSource() const
{
    DTM_SCOPE_TRACE("DtmTrendDefinition::GetTrendAlertSource");
    return DefinitionCast<TrendAlertSourceDefinition>(GetChild(L"alertSource"));
}

void BarSourceDefinition::ParseXML(CComPtr<IXMLDOMNode> node)
{
    DTM_SCOPE_TRACE(ParseTraceName(*this));
    ConfigurationElementDefinition::ParseXML(node);
    m_label = GetAttribute(L"label");
    m_itemName = GetAttribute(L"itemName");
}

void DtmBarChartDefinition::ParseXML(CComPtr<IXMLDOMNode> node)
{
    DTM_SCOPE_TRACE("DtmBarChartDefinition::ParseXML");
    ConfigurationElementDefinition::ParseXML(node);
    m_xLabel = GetAttribute(L"xLabel");
    m_yLabel = GetAttribute(L"yLabel");
    // The bars' colours sit on the chart itself, whereas each trend source carries its own
    // "color".
    m_barOneLineColor = GetAttribute(L"barOneLineColor");
    m_barTwoLineColor = GetAttribute(L"barTwoLineColor");
    m_lowerRange = GetAttribute(L"lowerRange");
    m_upperRange = GetAttribute(L"upperRange");
    m_yLabelUnit = GetAttribute(L"yLabelUnit");
}

BarOneSourceDefinition* DtmBarChartDefinition::GetBarOneSource() const
{
    DTM_SCOPE_TRACE("DtmBarChartDefinition::GetBarOneSource");
    return DefinitionCast<BarOneSourceDefinition>(GetChild(L"barOneSource"));
}

BarTwoSourceDefinition* DtmBarChartDefinition::GetBarTwoSource() const
{
    DTM_SCOPE_TRACE("DtmBarChartDefinition::GetBarTwoSource");
    return DefinitionCast<BarTwoSourceDefinition>(GetChild(L"barTwoSource"));
}

void TrendWaveFormInitActionsDefinition::ParseXML(CComPtr<IXMLDOMNode> node)
{
    DTM_SCOPE_TRACE("TrendWaveFormInitActionsDefinition::ParseXML");
    ConfigurationElementDefinition::ParseXML(node);
    // Only the name is kept; no lookup happens here, so a name that matches no module passes the
    // parse unnoticed.
    m_funcName = GetAttribute(L"funcName");
}

void DtmWaveFormTrendDefinition::ParseXML(CComPtr<IXMLDOMNode> node)
{
    DTM_SCOPE_TRACE("DtmWaveFormTrendDefinition::ParseXML");
    ConfigurationElementDefinition::ParseXML(node);
    m_xLabel = GetAttribute(L"xLabel");
    m_yLabel = GetAttribute(L"yLabel");
    m_lowerRange = GetAttribute(L"lowerRange");
    m_upperRange = GetAttribute(L"upperRange");
    m_lineColor = GetAttribute(L"lineColor");
    m_title = GetAttribute(L"title");
    m_xLabelUnit = GetAttribute(L"xLabelUnit");
    m_yLabelUnit = GetAttribute(L"yLabelUnit");
}

TrendWaveFormInitActionsDefinition* DtmWaveFormTrendDefinition::GetWaveFormInitActions() const
{
    DTM_SCOPE_TRACE("DtmWaveFormTrendDefinition::GetWaveFormInitActions");
    // Found by name like the chart sources, so the child must have no "name" attribute or repeat
    // its tag there.
    return DefinitionCast<TrendWaveFormInitActionsDefinition>(GetChild(L"waveFormInitActions"));
}

}  // namespace DtmLib
