#pragma once
// DataItemDefinition: one "dataItem" element of "dataItemSection", the description of one
// named value of the DTM (a device parameter or an application value).
//
// Optional grouping children list the item's validators ("validators"), the items to refresh
// after a write ("refreshRelation") and the actions run after an edit, a read or a write and
// before a write ("postEditActions", "postReadActions", "postWriteActions",
// "preWriteActions"); their entries are the classes of DataItemChildDefinitions.h.

#include "DtmLib/config/ConfigurationElementDefinition.h"

namespace DtmLib {

class ValidatorElementDefinition;

// The "type" attribute; the names are those of the table in DataItemTypeName.
enum class DataItemType : int {
    Bit = 0,
    Bool = 1,
    Byte = 2,
    UInt8 = 3,
    Int16 = 4,
    UInt16 = 5,
    Int24 = 6,
    UInt24 = 7,
    Int32 = 8,
    UInt32 = 9,
    Float = 10,
    String = 11,
    Time_Value = 12,
    Time = 13,
    Duration = 14,
    PackedAscii = 15,
    DATE = 16,
    BitString8 = 17,
    BitString16 = 18,
    BitString32 = 19,
    BitString64 = 20,
    Date_Time = 21,
    Unknown = 22,  // any other text, the empty one included
};

// The "access" attribute.
enum class DataItemAccess : int {
    Read = 0,
    Write = 1,
    ReadWrite = 2,
};

// The "storageType" attribute; 1 is never produced.
enum class DataItemStorageType : int {
    Constant = 0,
    NonVolatile = 0,
    Static = 2,  // also any other text, a missing one included
    Dynamic = 3,
    ApplicationRequest = 4,
};

// The "source" attribute: Device only for exactly "Device".
inline constexpr int kDataItemSourceDevice = 0;
inline constexpr int kDataItemSourceOther = 1;

// The type for its exact, case-sensitive name; Unknown for any other text.
DataItemType DataItemTypeFromName(const std::wstring& name);
// The name of a type 0 to 21; "" for any other value.
std::wstring DataItemTypeName(DataItemType type);

class DataItemDefinition : public ConfigurationElementDefinition {
    DECLARE_DYNCREATE(DataItemDefinition)

public:
    DataItemDefinition() = default;
    ~DataItemDefinition() override = default;

    void ParseXML(CComPtr<IXMLDOMNode> node) override;

    DataItemType GetDataType() const { return m_dataType; }
    DataItemAccess GetAccess() const { return m_access; }
    int GetSource() const { return m_source; }
    std::wstring GetFormatString() const { return m_formatString; }
    std::wstring GetUnit() const { return m_unit; }
    std::wstring GetUnitItem() const { return m_unitItem; }
    std::wstring GetEnumeration() const { return m_enumeration; }
    std::wstring GetLowerRangeItem() const { return m_lowerRangeItem; }
    std::wstring GetUpperRangeItem() const { return m_upperRangeItem; }
    std::wstring GetStatusItem() const { return m_statusItem; }
    std::wstring GetDescription() const { return m_description; }
    std::wstring GetTextboxLabel() const { return m_textboxlabel; }
    std::wstring GetGaugeStatusImage() const { return m_gaugestatusimage; }
    std::wstring GetHelp() const { return m_help; }
    std::wstring GetPrintLabel() const { return m_printlabel; }
    std::wstring GetFormatter() const { return m_formatter; }
    std::wstring GetUnitLabel() const { return m_unitLabel; }
    DataItemStorageType GetStorageType() const { return m_storageType; }
    int GetOrder() const { return m_order; }
    bool IsCachable() const { return m_cachable; }
    // A secret (a join key): its value is never logged, traced or kept in the offline data set.
    bool IsSecret() const { return m_secret; }
    int GetCacheExpiry() const { return m_cacheExpiry; }  // seconds
    std::wstring GetDefaultValue() const { return m_defaultValue; }
    std::wstring GetSpecialUnitItem() const { return m_specialUnitItem; }
    std::wstring GetEditFormat() const { return m_editFormat; }
    std::wstring GetEditFormatter() const { return m_editFormatter; }
    int GetSpecialUnitCode() const { return m_specialUnitCode; }

    // The name of the item's type; "" for Unknown.
    std::wstring GetDataTypeName() const { return DataItemTypeName(m_dataType); }

    // The entries of the named grouping child, in document order; null when there is none.
    ConfigurationElementList* GetRefreshItems() const;
    ConfigurationElementList* GetValidatorList() const;
    ConfigurationElementList* GetPostEditActions() const;
    ConfigurationElementList* GetPostReadActions() const;
    ConfigurationElementList* GetPostWriteActions() const;
    ConfigurationElementList* GetPreWriteActions() const;
    // The "validator" of that name in "validators" (the one added last when several share
    // it); null when either is missing.
    ValidatorElementDefinition* GetValidator(std::wstring validatorName) const;

private:
    ConfigurationElementList* GetGroupEntries(const wchar_t* groupName) const;

    DataItemType m_dataType = DataItemType::Unknown;
    DataItemAccess m_access = DataItemAccess::Read;  // kept when "access" is no known text
    int m_source = kDataItemSourceOther;
    std::wstring m_formatString;
    std::wstring m_unit;
    std::wstring m_unitItem;
    std::wstring m_enumeration;
    std::wstring m_lowerRangeItem;
    std::wstring m_upperRangeItem;
    std::wstring m_statusItem;
    std::wstring m_description;
    std::wstring m_textboxlabel;
    std::wstring m_gaugestatusimage;
    std::wstring m_help;
    std::wstring m_printlabel;
    std::wstring m_formatter;
    std::wstring m_unitLabel;
    DataItemStorageType m_storageType = DataItemStorageType::Static;
    int m_order = 0;  // kept when "order" is empty
    bool m_cachable = false;
    bool m_secret = false;
    int m_cacheExpiry = 0;
    std::wstring m_defaultValue;
    std::wstring m_specialUnitItem;
    std::wstring m_editFormat;
    std::wstring m_editFormatter;
    int m_specialUnitCode = 0;
};

}  // namespace DtmLib
