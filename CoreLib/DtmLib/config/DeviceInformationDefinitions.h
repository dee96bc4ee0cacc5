#pragma once
// DeviceInformationDefinition ("deviceInformation" of "deviceInformationSection"): the device
// type the DTM serves and the DTM's communication timing, with three optional lists: the
// accepted device software revisions ("softwareRevisions" of SoftwareRevisionDefinition), the
// accepted hardware revisions ("hardwareRevisions" of HardwareRevisionDefinition) and the
// supported FDT versions ("fdtVersions" of FdtVersionDefinition). Revisions and versions are
// text and are compared as text.

#include "DtmLib/config/ConfigurationElementDefinition.h"

#include <cstdint>

namespace DtmLib {

inline constexpr std::uint16_t kDefaultDelayedResponseWaitTime = 1000;  // milliseconds
inline constexpr int kDefaultTransactionTimeOut = 15000;                // milliseconds
inline constexpr std::uint16_t kDefaultMaxDRTries = 50;

class DeviceInformationDefinition : public ConfigurationElementDefinition {
    DECLARE_DYNCREATE(DeviceInformationDefinition)

public:
    DeviceInformationDefinition() = default;
    ~DeviceInformationDefinition() override = default;

    // Addresses keep the low 8 bits of their decimal text; delayedResponseWaitTime, maxDRTries
    // and transactionTimeOut keep their defaults when their text is empty or missing.
    void ParseXML(CComPtr<IXMLDOMNode> node) override;

    std::wstring GetDtmVersion() const { return m_dtmVersion; }
    std::wstring GetDeviceTypeId() const { return m_deviceTypeId; }
    int GetManufacturerCode() const { return m_manufacturerCode; }
    std::wstring GetDeviceRevision() const { return m_deviceRevision; }
    std::wstring GetDeviceName() const { return m_deviceName; }
    std::wstring GetHardwareRevision() const { return m_hardwareRevision; }
    std::wstring GetProtocol() const { return m_protocol; }
    std::wstring GetDeviceImage() const { return m_deviceImage; }
    std::uint8_t GetAddress1() const { return m_address1; }
    std::uint8_t GetAddress2() const { return m_address2; }
    std::uint8_t GetAddress3() const { return m_address3; }
    std::uint8_t GetShortAddress() const { return m_shortAddress; }
    bool Is8xx() const { return m_is8xx; }
    int GetOnlineSupportRev() const { return m_onlineSupportRev; }
    std::uint16_t GetDelayedResponseWaitTime() const { return m_delayedResponseWaitTime; }
    int GetTransactionTimeOut() const { return m_transactionTimeOut; }
    std::uint16_t GetMaxDRTries() const { return m_maxDRTries; }

    // The entries of the named list, in document order; null when there is no such list.
    ConfigurationElementList* GetSoftwareRevisions() const;
    ConfigurationElementList* GetHardwareRevisions() const;
    ConfigurationElementList* GetFDTversions() const;

private:
    std::wstring m_dtmVersion;
    std::wstring m_deviceTypeId;
    int m_manufacturerCode = 0;
    std::wstring m_deviceRevision;
    std::wstring m_deviceName;
    std::wstring m_hardwareRevision;
    std::wstring m_protocol;
    std::wstring m_deviceImage;
    std::uint8_t m_address1 = 0;
    std::uint8_t m_address2 = 0;
    std::uint8_t m_address3 = 0;
    std::uint8_t m_shortAddress = 0;
    bool m_is8xx = false;
    int m_onlineSupportRev = 0;
    std::uint16_t m_delayedResponseWaitTime = kDefaultDelayedResponseWaitTime;
    int m_transactionTimeOut = kDefaultTransactionTimeOut;
    std::uint16_t m_maxDRTries = kDefaultMaxDRTries;
};

class SoftwareRevisionDefinition : public ConfigurationElementDefinition {
    DECLARE_DYNCREATE(SoftwareRevisionDefinition)

public:
    SoftwareRevisionDefinition() = default;
    ~SoftwareRevisionDefinition() override = default;

    void ParseXML(CComPtr<IXMLDOMNode> node) override;

    std::wstring GetRevision() const { return m_revision; }

private:
    std::wstring m_revision;
};

class HardwareRevisionDefinition : public ConfigurationElementDefinition {
    DECLARE_DYNCREATE(HardwareRevisionDefinition)

public:
    HardwareRevisionDefinition() = default;
    ~HardwareRevisionDefinition() override = default;

    void ParseXML(CComPtr<IXMLDOMNode> node) override;

    std::wstring GetRevision() const { return m_revision; }

private:
    std::wstring m_revision;
};

class FdtVersionDefinition : public ConfigurationElementDefinition {
    DECLARE_DYNCREATE(FdtVersionDefinition)

public:
    FdtVersionDefinition() = default;
    ~FdtVersionDefinition() override = default;

    void ParseXML(CComPtr<IXMLDOMNode> node) override;

    std::wstring GetMajor() const { return m_major; }
    std::wstring GetMinor() const { return m_minor; }
    std::wstring GetRelease() const { return m_release; }
    std::wstring GetBuild() const { return m_build; }

private:
    std::wstring m_major;
    std::wstring m_minor;
    std::wstring m_release;
    std::wstring m_build;
};

}  // namespace DtmLib
