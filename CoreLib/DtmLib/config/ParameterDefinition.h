#pragma once
// ParameterDefinition: one parameter of a request or reply, describing the bytes
// [position, position + length) of the command data and the value converter ("type") that
// turns them into the value of the data item of the parameter's name. All numbers are
// decimal ("bitmask" 0x0F reads as 0).

#include "DtmLib/config/ConfigurationElementDefinition.h"

namespace DtmLib {

class ParameterDefinition : public ConfigurationElementDefinition {
    DECLARE_DYNCREATE(ParameterDefinition)

public:
    ParameterDefinition() = default;
    ~ParameterDefinition() override = default;

    // The base parse (its "type" is the converter name), then "length", "position", "source"
    // (kept at "Device" when empty), "bitmask", "shiftLeft", "shiftRight", "bitPosition",
    // "bitLength", "processItemName", "format".
    void ParseXML(CComPtr<IXMLDOMNode> node) override;

    virtual void SetIndex(int index) { m_index = index; }

    int GetLength() const { return m_length; }
    int GetPosition() const { return m_position; }
    std::wstring GetSource() const { return m_source; }
    int GetBitmask() const { return m_bitmask; }
    int GetShiftLeft() const { return m_shiftLeft; }
    int GetShiftRight() const { return m_shiftRight; }
    int GetBitPosition() const { return m_bitPosition; }
    int GetBitLength() const { return m_bitLength; }
    std::wstring GetProcessItemName() const { return m_processItemName; }
    std::wstring GetFormat() const { return m_format; }
    int GetIndex() const { return m_index; }

private:
    int m_length = 0;
    int m_position = 0;
    std::wstring m_source = L"Device";
    int m_bitmask = 0;
    int m_shiftLeft = 0;
    int m_shiftRight = 0;
    int m_bitPosition = 0;
    int m_bitLength = 0;
    std::wstring m_processItemName;
    std::wstring m_format;
    int m_index = 0;
};

}  // namespace DtmLib
