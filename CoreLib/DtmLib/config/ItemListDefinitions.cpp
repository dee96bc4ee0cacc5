/*
 * Fills the item-list elements from their XML nodes. Each ParseXML here runs its base class's
 * parse first and then stores the attributes its own class adds; the classes without one use the
 * inherited parse unchanged. Values are kept as text, except for a task's interval.
 */
#include "DtmLib/config/ItemListDefinitions.h"

#include "DtmLib/logging/BlockEntryLog.h"

namespace DtmLib {

// The second name must be the direct base class, because run-time type checks climb that chain;
// creation by class information needs the default constructor.
IMPLEMENT_DYNCREATE(PrintItemDefinition, ConditionalElementDefinition)
IMPLEMENT_DYNCREATE(PrintDefinition, ConfigurationElementDefinition)
IMPLEMENT_DYNCREATE(BlockItemDefinition, ConditionalElementDefinition)
IMPLEMENT_DYNCREATE(BlockDefinition, ConfigurationElementDefinition)
IMPLEMENT_DYNCREATE(UploadDownloadItemDefinition, ConditionalElementDefinition)
IMPLEMENT_DYNCREATE(DtmItemDefinition, ConditionalElementDefinition)
IMPLEMENT_DYNCREATE(DeviceValidityItemDefinition, ConfigurationElementDefinition)
IMPLEMENT_DYNCREATE(VendorInformationDefinition, ConfigurationElementDefinition)
IMPLEMENT_DYNCREATE(TaskDefinition, ConfigurationElementDefinition)

ConfigurationElementList* PrintDefinition::GetPrintItemCollection() const
{
    DTM_SCOPE_TRACE("PrintDefinition::GetPrintItemCollection");
    // No includeIf test is made here, so a caller that wants only the enabled items must check
    // them itself.
    return GetChildren();
}

void DtmItemDefinition::ParseXML(CComPtr<IXMLDOMNode> node)
{
    ConditionalElementDefinition::ParseXML(node);
    // Both bounds stay text: nothing here checks that they are numbers or that lower is below
    // upper.
    m_lowerRange = GetAttribute(L"lowerRange");
    m_upperRange = GetAttribute(L"upperRange");
}

void DeviceValidityItemDefinition::ParseXML(CComPtr<IXMLDOMNode> node)
{
    ConfigurationElementDefinition::ParseXML(node);
    m_deviceTypeIdItem = GetAttribute(L"deviceTypeIdItem");
    m_manufacturerCodeItem = GetAttribute(L"manufacturerCodeItem");
    m_deviceRevisionItem = GetAttribute(L"deviceRevisionItem");
    m_softwareRevisionItem = GetAttribute(L"softwareRevisionItem");
    m_hardwareRevisionItem = GetAttribute(L"hardwareRevisionItem");
}

void VendorInformationDefinition::ParseXML(CComPtr<IXMLDOMNode> node)
{
    ConfigurationElementDefinition::ParseXML(node);
    m_vendorImage = GetAttribute(L"vendorImage");
    m_logoPathSmall = GetAttribute(L"logoPathSmall");
    m_address = GetAttribute(L"address");
}

void TaskDefinition::ParseXML(CComPtr<IXMLDOMNode> node)
{
    ConfigurationElementDefinition::ParseXML(node);
    m_interval = GetAttributeAsInt(L"interval");
    // Must come after the base parse: m_name is inherited, and the value stored last wins.
    m_name = GetAttribute(L"name");
    m_params = GetAttribute(L"params");
}

}  // namespace DtmLib
