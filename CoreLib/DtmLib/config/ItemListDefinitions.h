#pragma once
// Lists of data item names with a little extra information. In the print, block, upload,
// download and DTM item lists an element's name is the name of the data item it stands for,
// and "includeIf" names the feature that must be enabled for the item to be listed.
// - PrintDefinition ("printGroup" of "printSection") of PrintItemDefinition ("printItem");
// - BlockDefinition ("blockGroup" of "blockSection") of BlockItemDefinition ("blockItem");
// - UploadDownloadItemDefinition ("uploadDataItem" of "uploadSection" and "downloadDataItem"
//   of "downloadSection": its section tells which list it belongs to);
// - DtmItemDefinition ("dtmItem" of "dtmItemListSection"): the items of the single-device
//   data access, found by their numeric "id";
// - DeviceValidityItemDefinition ("deviceValidityItems" of "deviceValidityItemSection"): the
//   items read to check a connected device;
// - VendorInformationDefinition ("vendorInformation") and TaskDefinition ("task"): parsed
//   and kept, read by no one.

#include "DtmLib/config/ConditionalElementDefinition.h"

namespace DtmLib {

class PrintItemDefinition : public ConditionalElementDefinition {
    DECLARE_DYNCREATE(PrintItemDefinition)

public:
    PrintItemDefinition() = default;
    ~PrintItemDefinition() override = default;
};

class PrintDefinition : public ConfigurationElementDefinition {
    DECLARE_DYNCREATE(PrintDefinition)

public:
    PrintDefinition() = default;
    ~PrintDefinition() override = default;

    // The group's own children, in document order; never null.
    ConfigurationElementList* GetPrintItemCollection() const;
};

class BlockItemDefinition : public ConditionalElementDefinition {
    DECLARE_DYNCREATE(BlockItemDefinition)

public:
    BlockItemDefinition() = default;
    ~BlockItemDefinition() override = default;
};

class BlockDefinition : public ConfigurationElementDefinition {
    DECLARE_DYNCREATE(BlockDefinition)

public:
    BlockDefinition() = default;
    ~BlockDefinition() override = default;
};

class UploadDownloadItemDefinition : public ConditionalElementDefinition {
    DECLARE_DYNCREATE(UploadDownloadItemDefinition)

public:
    UploadDownloadItemDefinition() = default;
    ~UploadDownloadItemDefinition() override = default;
};

class DtmItemDefinition : public ConditionalElementDefinition {
    DECLARE_DYNCREATE(DtmItemDefinition)

public:
    DtmItemDefinition() = default;
    ~DtmItemDefinition() override = default;

    // "includeIf", "lowerRange", "upperRange".
    void ParseXML(CComPtr<IXMLDOMNode> node) override;

    std::wstring GetLowerRange() const { return m_lowerRange; }
    std::wstring GetUpperRange() const { return m_upperRange; }

private:
    std::wstring m_lowerRange;
    std::wstring m_upperRange;
};

class DeviceValidityItemDefinition : public ConfigurationElementDefinition {
    DECLARE_DYNCREATE(DeviceValidityItemDefinition)

public:
    DeviceValidityItemDefinition() = default;
    ~DeviceValidityItemDefinition() override = default;

    void ParseXML(CComPtr<IXMLDOMNode> node) override;

    // Names of the data items that give the device's identification.
    std::wstring GetDeviceTypeIdItem() const { return m_deviceTypeIdItem; }
    std::wstring GetManufacturerCodeItem() const { return m_manufacturerCodeItem; }
    std::wstring GetDeviceRevisionItem() const { return m_deviceRevisionItem; }
    std::wstring GetSoftwareRevisionItem() const { return m_softwareRevisionItem; }
    std::wstring GetHardwareRevisionItem() const { return m_hardwareRevisionItem; }

private:
    std::wstring m_deviceTypeIdItem;
    std::wstring m_manufacturerCodeItem;
    std::wstring m_deviceRevisionItem;
    std::wstring m_softwareRevisionItem;
    std::wstring m_hardwareRevisionItem;
};

class VendorInformationDefinition : public ConfigurationElementDefinition {
    DECLARE_DYNCREATE(VendorInformationDefinition)

public:
    VendorInformationDefinition() = default;
    ~VendorInformationDefinition() override = default;

    void ParseXML(CComPtr<IXMLDOMNode> node) override;

    std::wstring GetVendorImage() const { return m_vendorImage; }
    std::wstring GetLogoPathSmall() const { return m_logoPathSmall; }
    std::wstring GetAddress() const { return m_address; }

private:
    std::wstring m_vendorImage;
    std::wstring m_logoPathSmall;
    std::wstring m_address;
};

class TaskDefinition : public ConfigurationElementDefinition {
    DECLARE_DYNCREATE(TaskDefinition)

public:
    TaskDefinition() = default;
    ~TaskDefinition() override = default;

    // "interval", then "name" again without the fall-back to the tag name (a task without
    // "name" has an empty name), then "params".
    void ParseXML(CComPtr<IXMLDOMNode> node) override;

    int GetInterval() const { return m_interval; }
    std::wstring GetParams() const { return m_params; }

private:
    int m_interval = 0;
    std::wstring m_params;
};

}  // namespace DtmLib
