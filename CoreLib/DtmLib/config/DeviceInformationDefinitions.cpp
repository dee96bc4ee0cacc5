/*
 * Reads the device type, addresses and communication timing from the "deviceInformation" element,
 * and the text of its revision and version entries. Each ParseXML calls the base first, which
 * stores the node and builds the children, and then reads its own attributes. Timing values with a
 * default are replaced only by non-empty text, whereas other missing numbers become 0. The three
 * list getters share ListOf and search the children anew on each call.
 */
#include "DtmLib/config/DeviceInformationDefinitions.h"

#include "DtmLib/logging/BlockEntryLog.h"

namespace DtmLib {

// Each class needs its record here so that the element-class registry can create it by tag and
// DefinitionCast can recognize it.
IMPLEMENT_DYNCREATE(DeviceInformationDefinition, ConfigurationElementDefinition)
IMPLEMENT_DYNCREATE(SoftwareRevisionDefinition, ConfigurationElementDefinition)
IMPLEMENT_DYNCREATE(HardwareRevisionDefinition, ConfigurationElementDefinition)
IMPLEMENT_DYNCREATE(FdtVersionDefinition, ConfigurationElementDefinition)

namespace {

// Gives null when the list element is absent and an empty list when it has no entries, so a caller
// can tell the two apart. The list belongs to the child element and lives as long as it does.
ConfigurationElementList* ListOf(const ConfigurationElementDefinition* element, const wchar_t* listName)
{
    ConfigurationElementDefinition* list = element->GetChild(listName);
    return list != nullptr ? list->GetChildren() : nullptr;
}

}  // namespace

void DeviceInformationDefinition::ParseXML(CComPtr<IXMLDOMNode> node)
{
    ConfigurationElementDefinition::ParseXML(node);
    m_dtmVersion = GetAttribute(L"dtmVersion");
    m_deviceTypeId = GetAttribute(L"deviceTypeId");
    m_manufacturerCode = GetAttributeAsInt(L"manufacturerCode");
    m_deviceRevision = GetAttribute(L"deviceRevision");
    m_deviceName = GetAttribute(L"deviceName");
    m_hardwareRevision = GetAttribute(L"hardwareRevision");
    // The cast keeps the value modulo 256 without any range check: "300" is stored as 44, and a
    // missing address as 0.
    m_address1 = static_cast<std::uint8_t>(GetAttributeAsInt(L"address1"));
    m_address2 = static_cast<std::uint8_t>(GetAttributeAsInt(L"address2"));
    m_address3 = static_cast<std::uint8_t>(GetAttributeAsInt(L"address3"));
    m_shortAddress = static_cast<std::uint8_t>(GetAttributeAsInt(L"shortAddress"));
    // "protocolType" is read by no one; it is not kept.
    m_is8xx = GetAttributeAsBool(L"is8xx");
    m_onlineSupportRev = GetAttributeAsInt(L"onlineSupportRev");
    // The text is fetched first because GetAttributeAsInt gives 0 for a missing attribute, which
    // would overwrite the default. An explicit "0" does replace it.
    const std::wstring delayedResponseWaitTime = GetAttribute(L"delayedResponseWaitTime");
    if (!delayedResponseWaitTime.empty()) {
        // Narrowed to 16 bits like maxDRTries below: "70000" is stored as 4464 (70000 - 65536).
        // transactionTimeOut stays a full int.
        m_delayedResponseWaitTime = static_cast<std::uint16_t>(ParseDecimalInt(delayedResponseWaitTime));
    }
    const std::wstring maxDRTries = GetAttribute(L"maxDRTries");
    if (!maxDRTries.empty()) {
        m_maxDRTries = static_cast<std::uint16_t>(ParseDecimalInt(maxDRTries));
    }
    const std::wstring transactionTimeOut = GetAttribute(L"transactionTimeOut");
    if (!transactionTimeOut.empty()) {
        m_transactionTimeOut = ParseDecimalInt(transactionTimeOut);
    }
    m_protocol = GetAttribute(L"protocol");
    m_deviceImage = GetAttribute(L"deviceImage");
}

ConfigurationElementList* DeviceInformationDefinition::GetSoftwareRevisions() const
{
    DTM_SCOPE_TRACE("DeviceInformationDefinition::GetSoftwareRevisions");
    return ListOf(this, L"softwareRevisions");
}

ConfigurationElementList* DeviceInformationDefinition::GetHardwareRevisions() const
{
    DTM_SCOPE_TRACE("DeviceInformationDefinition::GetHardwareRevisions");
    return ListOf(this, L"hardwareRevisions");
}

ConfigurationElementList* DeviceInformationDefinition::GetFDTversions() const
{
    DTM_SCOPE_TRACE("DeviceInformationDefinition::GetFDTversions");
    return ListOf(this, L"fdtVersions");
}

void SoftwareRevisionDefinition::ParseXML(CComPtr<IXMLDOMNode> node)
{
    DTM_SCOPE_TRACE("SoftwareRevisionDefinition::ParseXML");
    ConfigurationElementDefinition::ParseXML(node);
    // Kept as text, so "01" and "1" remain different revisions.
    m_revision = GetAttribute(L"revision");
}

void HardwareRevisionDefinition::ParseXML(CComPtr<IXMLDOMNode> node)
{
    DTM_SCOPE_TRACE("HardwareRevisionDefinition::ParseXML");
    ConfigurationElementDefinition::ParseXML(node);
    m_revision = GetAttribute(L"revision");
}

void FdtVersionDefinition::ParseXML(CComPtr<IXMLDOMNode> node)
{
    DTM_SCOPE_TRACE("FdtVersionDefinition::ParseXML");
    ConfigurationElementDefinition::ParseXML(node);
    // The four parts stay separate strings; a missing one is "", not "0".
    m_major = GetAttribute(L"major");
    m_minor = GetAttribute(L"minor");
    m_release = GetAttribute(L"release");
    m_build = GetAttribute(L"build");
}

}  // namespace DtmLib
