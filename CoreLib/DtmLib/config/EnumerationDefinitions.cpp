/*
 * Parses enumeration entries and translates a code into its label by a linear search through the
 * enumeration's children.
 */
#include "DtmLib/config/EnumerationDefinitions.h"

#include "DtmLib/logging/BlockEntryLog.h"

namespace DtmLib {

IMPLEMENT_DYNCREATE(EnumItem, ConfigurationElementDefinition)
IMPLEMENT_DYNCREATE(EnumerationDefinition, ConfigurationElementDefinition)

void EnumItem::ParseXML(CComPtr<IXMLDOMNode> node)
{
    ConfigurationElementDefinition::ParseXML(node);
    m_nameAttribute = GetAttribute(L"name");
    // Stored in an inherited member, unlike the other three; it follows the base parse so that
    // this value stands.
    m_label = GetAttribute(L"label");
    m_code = GetAttribute(L"code");
    m_functionId = GetAttributeAsInt(L"functionId");
}

std::wstring EnumerationDefinition::GetEnumLabel(const std::wstring& code) const
{
    DTM_SCOPE_TRACE("EnumerationDefinition::GetEnumLabel");
    for (ConfigurationElementDefinition* child : *GetChildren()) {
        // Entries of another element class have no code.
        const EnumItem* entry = DefinitionCast<EnumItem>(child);
        if (entry != nullptr && entry->GetCode() == code) {
            return entry->GetLabel();
        }
    }
    // An entry whose label is empty gives the same result, so callers cannot tell it from an
    // unknown code.
    return {};
}

}  // namespace DtmLib
