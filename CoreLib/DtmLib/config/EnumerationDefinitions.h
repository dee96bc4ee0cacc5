#pragma once
// EnumerationDefinition ("enumeration" of "enumerationSection"): the codes a data item may
// take, as "enum" children (EnumItem) in document order, each with the label shown for it.

#include "DtmLib/config/ConfigurationElementDefinition.h"

namespace DtmLib {

class EnumItem : public ConfigurationElementDefinition {
    DECLARE_DYNCREATE(EnumItem)

public:
    EnumItem() = default;
    ~EnumItem() override = default;

    // The base parse, then "name", "label", "code", "functionId".
    void ParseXML(CComPtr<IXMLDOMNode> node) override;

    // The "name" attribute itself: "" when missing (GetName falls back to the tag name).
    std::wstring GetNameAttribute() const { return m_nameAttribute; }
    std::wstring GetCode() const { return m_code; }
    int GetFunctionId() const { return m_functionId; }

private:
    std::wstring m_nameAttribute;
    std::wstring m_code;
    int m_functionId = 0;
};

class EnumerationDefinition : public ConfigurationElementDefinition {
    DECLARE_DYNCREATE(EnumerationDefinition)

public:
    EnumerationDefinition() = default;
    ~EnumerationDefinition() override = default;

    // The label of the first entry, in document order, whose code equals code exactly (no
    // trimming, no numeric comparison); "" when none does.
    std::wstring GetEnumLabel(const std::wstring& code) const;
};

}  // namespace DtmLib
