/*
 * Reads one parameter's byte range, bit handling and converter name from XML; the index is not an
 * attribute and stays 0 until SetIndex is called.
 */
#include "DtmLib/config/ParameterDefinition.h"

namespace DtmLib {

IMPLEMENT_DYNCREATE(ParameterDefinition, ConfigurationElementDefinition)

void ParameterDefinition::ParseXML(CComPtr<IXMLDOMNode> node)
{
    ConfigurationElementDefinition::ParseXML(node);
    m_type = GetAttribute(L"type");
    m_length = GetAttributeAsInt(L"length");
    m_position = GetAttributeAsInt(L"position");
    std::wstring source = GetAttribute(L"source");
    // The test protects the member's initial value; the other fields are assigned whatever their
    // attribute gives.
    if (!source.empty()) {
        m_source = std::move(source);
    }
    m_bitmask = GetAttributeAsInt(L"bitmask");
    m_shiftLeft = GetAttributeAsInt(L"shiftLeft");
    m_shiftRight = GetAttributeAsInt(L"shiftRight");
    m_bitPosition = GetAttributeAsInt(L"bitPosition");
    m_bitLength = GetAttributeAsInt(L"bitLength");
    m_processItemName = GetAttribute(L"processItemName");
    m_format = GetAttribute(L"format");
}

}  // namespace DtmLib
