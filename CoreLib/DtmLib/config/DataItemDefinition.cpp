/*
 * Turns a "dataItem" element into typed fields and gives access to its grouping children. ParseXML
 * runs the base parse first, which builds the children, then maps the item's own attributes;
 * unknown text falls back to a default instead of failing. The group getters go through
 * GetGroupEntries and look the group up by name on every call, so they find nothing before
 * ParseXML has run. The lists they return stay owned by the group element.
 */
#include "DtmLib/config/DataItemDefinition.h"

#include "DtmLib/config/DataItemChildDefinitions.h"
#include "DtmLib/logging/BlockEntryLog.h"

#include <array>

namespace DtmLib {

// The base named here lets DefinitionCast accept a DataItemDefinition through a pointer to its
// base class.
IMPLEMENT_DYNCREATE(DataItemDefinition, ConfigurationElementDefinition)

namespace {

// Indexed by the type's number.
constexpr std::array<const wchar_t*, 22> kDataItemTypeNames = {
    L"Bit",   L"Bool",       L"Byte",        L"UInt8",       L"Int16",       L"UInt16",    L"Int24",    L"UInt24",
    L"Int32", L"UInt32",     L"Float",       L"String",      L"Time_Value",  L"Time",      L"Duration", L"PackedAscii",
    L"DATE",  L"BitString8", L"BitString16", L"BitString32", L"BitString64", L"Date_Time",
};

// Compares exact, case-sensitive text. "Constant" and "NonVolatile" share one value, so the
// original word cannot be recovered from the result; "dynamic" in lower case ends up as Static.
DataItemStorageType StorageTypeFromName(const std::wstring& name)
{
    if (name == L"Constant" || name == L"NonVolatile") {
        return DataItemStorageType::Constant;
    }
    if (name == L"Dynamic") {
        return DataItemStorageType::Dynamic;
    }
    if (name == L"ApplicationRequest") {
        return DataItemStorageType::ApplicationRequest;
    }
    return DataItemStorageType::Static;
}

}  // namespace

// The position in the name table is the enum value, so table and enum must keep the same order:
// "UInt16" is found at index 5, which is DataItemType::UInt16. A new type needs an entry in both,
// placed before Unknown.
DataItemType DataItemTypeFromName(const std::wstring& name)
{
    for (std::size_t i = 0; i < kDataItemTypeNames.size(); ++i) {
        if (name == kDataItemTypeNames[i]) {
            return static_cast<DataItemType>(i);
        }
    }
    return DataItemType::Unknown;
}

std::wstring DataItemTypeName(DataItemType type)
{
    // Unknown is 22, equal to the table size, so it fails the upper bound and gives "". The
    // negative test has to come before the cast to size_t, which would turn -1 into a huge index.
    const auto index = static_cast<int>(type);
    if (index < 0 || index >= static_cast<int>(kDataItemTypeNames.size())) {
        return {};
    }
    return kDataItemTypeNames[static_cast<std::size_t>(index)];
}

void DataItemDefinition::ParseXML(CComPtr<IXMLDOMNode> node)
{
    // Must come first: the attribute readers below work on the node that the base call stores.
    ConfigurationElementDefinition::ParseXML(node);

    // The base keeps the same attribute as plain text for GetType; this is its enum form, which is
    // Unknown for text outside the table.
    m_dataType = DataItemTypeFromName(GetAttribute(L"type"));
    // There is no final else: missing or unrecognized text leaves m_access as it was, which is
    // Read on a new object.
    const std::wstring access = GetAttribute(L"access");
    if (access == L"Read") {
        m_access = DataItemAccess::Read;
    } else if (access == L"Write") {
        m_access = DataItemAccess::Write;
    } else if (access == L"ReadWrite") {
        m_access = DataItemAccess::ReadWrite;
    }
    m_source = GetAttribute(L"source") == L"Device" ? kDataItemSourceDevice : kDataItemSourceOther;
    m_formatString = GetAttribute(L"formatString");
    m_unit = GetAttribute(L"unit");
    m_unitItem = GetAttribute(L"unitItem");
    m_enumeration = GetAttribute(L"enumeration");
    m_lowerRangeItem = GetAttribute(L"lowerRangeItem");
    m_upperRangeItem = GetAttribute(L"upperRangeItem");
    m_statusItem = GetAttribute(L"statusItem");
    m_description = GetAttribute(L"description");
    m_textboxlabel = GetAttribute(L"textboxlabel");
    m_gaugestatusimage = GetAttribute(L"gaugestatusimage");
    m_help = GetAttribute(L"help");
    m_printlabel = GetAttribute(L"printlabel");
    m_formatter = GetAttribute(L"formatter");
    m_unitLabel = GetAttribute(L"unitLabel");
    m_storageType = StorageTypeFromName(GetAttribute(L"storageType"));
    const std::wstring order = GetAttribute(L"order");
    // Text that is present but not a number still replaces m_order, with the 0 that the decimal
    // conversion gives.
    if (!order.empty()) {
        m_order = ParseDecimalInt(order);
    }
    // Only the exact text "true" sets these flags; "True" or "1" leaves an item neither cachable
    // nor secret.
    m_cachable = GetAttributeAsBool(L"cachable");
    m_secret = GetAttributeAsBool(L"secret");
    m_cacheExpiry = GetAttributeAsInt(L"cacheExpiry");
    m_defaultValue = GetAttribute(L"defaultValue");
    m_specialUnitItem = GetAttribute(L"specialUnitItem");
    m_editFormat = GetAttribute(L"editFormat");
    m_editFormatter = GetAttribute(L"editFormatter");
    m_specialUnitCode = GetAttributeAsInt(L"specialUnitCode");
}

// Null means the grouping element is absent, while a group without entries gives an empty list, so
// callers must test for null before walking the result.
ConfigurationElementList* DataItemDefinition::GetGroupEntries(const wchar_t* groupName) const
{
    ConfigurationElementDefinition* group = GetChild(groupName);
    return group != nullptr ? group->GetChildren() : nullptr;
}

ConfigurationElementList* DataItemDefinition::GetRefreshItems() const
{
    DTM_SCOPE_TRACE("DataItemDefinition::GetRefreshItems");
    return GetGroupEntries(L"refreshRelation");
}

ConfigurationElementList* DataItemDefinition::GetValidatorList() const
{
    DTM_SCOPE_TRACE("DataItemDefinition::GetValidatorList");
    return GetGroupEntries(L"validators");
}

ConfigurationElementList* DataItemDefinition::GetPostEditActions() const
{
    DTM_SCOPE_TRACE("DataItemDefinition::GetPostEditActions");
    return GetGroupEntries(L"postEditActions");
}

ConfigurationElementList* DataItemDefinition::GetPostReadActions() const
{
    DTM_SCOPE_TRACE("DataItemDefinition::GetPostReadActions");
    return GetGroupEntries(L"postReadActions");
}

ConfigurationElementList* DataItemDefinition::GetPostWriteActions() const
{
    DTM_SCOPE_TRACE("DataItemDefinition::GetPostWriteActions");
    return GetGroupEntries(L"postWriteActions");
}

ConfigurationElementList* DataItemDefinition::GetPreWriteActions() const
{
    DTM_SCOPE_TRACE("DataItemDefinition::GetPreWriteActions");
    return GetGroupEntries(L"preWriteActions");
}

ValidatorElementDefinition* DataItemDefinition::GetValidator(std::wstring validatorName) const
{
    DTM_SCOPE_TRACE("DataItemDefinition::GetValidator");
    ConfigurationElementDefinition* validators = GetChild(L"validators");
    if (validators == nullptr) {
        return nullptr;
    }
    // An entry filed under this name but created as another class also gives null, because the
    // cast checks the run-time class.
    return DefinitionCast<ValidatorElementDefinition>(validators->GetChild(validatorName));
}

}  // namespace DtmLib
