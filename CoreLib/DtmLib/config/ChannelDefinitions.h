#pragma once
// The DTM's process channels:
// - ChannelDefinition ("channel" of "channelSection"): one channel, with the HART command,
//   byte count and bit position of its value and the properties of its FDT channel object;
// - ChannelModuleDefinition ("channelModule" of "channelModuleSection") holds
//   ChannelModuleOptionDefinition ("option") children, each listing as
//   ChannelElementDefinition ("channelElement") children the names of the channels that exist
//   with that module and option.

#include "DtmLib/config/ConfigurationElementDefinition.h"

#include <cstdint>
#include <list>

namespace DtmLib {

class ChannelDefinition : public ConfigurationElementDefinition {
    DECLARE_DYNCREATE(ChannelDefinition)

public:
    ChannelDefinition() = default;
    ~ChannelDefinition() override = default;

    // The integers keep the low 16 bits of their decimal text.
    void ParseXML(CComPtr<IXMLDOMNode> node) override;

    std::wstring GetDataType() const { return m_dataType; }
    std::wstring GetChannelType() const { return m_channelType; }
    std::int16_t GetSlot() const { return m_slot; }
    std::int16_t GetIndex() const { return m_index; }
    std::uint16_t GetBitPosition() const { return m_bitPosition; }
    std::uint16_t GetBitLength() const { return m_bitLength; }
    std::uint16_t GetByteCount() const { return m_byteCount; }
    bool IsProtected() const { return m_protected; }
    std::uint16_t GetApi() const { return m_api; }
    std::int16_t GetCommandNumber() const { return m_commandNumber; }
    // "input" for an input channel.
    std::wstring GetOperation() const { return m_operation; }

private:
    std::wstring m_dataType;
    std::wstring m_channelType;
    std::int16_t m_slot = 0;
    std::int16_t m_index = 0;
    std::uint16_t m_bitPosition = 0;
    std::uint16_t m_bitLength = 0;
    std::uint16_t m_byteCount = 0;
    bool m_protected = false;
    std::uint16_t m_api = 0;
    std::int16_t m_commandNumber = 0;
    std::wstring m_operation;
};

class ChannelElementDefinition : public ConfigurationElementDefinition {
    DECLARE_DYNCREATE(ChannelElementDefinition)

public:
    ChannelElementDefinition() = default;
    ~ChannelElementDefinition() override = default;
};

class ChannelModuleOptionDefinition : public ConfigurationElementDefinition {
    DECLARE_DYNCREATE(ChannelModuleOptionDefinition)

public:
    ChannelModuleOptionDefinition() = default;
    ~ChannelModuleOptionDefinition() override = default;
};

class ChannelModuleDefinition : public ConfigurationElementDefinition {
    DECLARE_DYNCREATE(ChannelModuleDefinition)

public:
    ChannelModuleDefinition() = default;
    ~ChannelModuleDefinition() override = default;

    // The option filed under optionName (the one added last when several share it), or null.
    ChannelModuleOptionDefinition* GetOption(const std::wstring& optionName) const;
    // Appends the names of the option's children, in document order, to channels (which is
    // not cleared first); appends nothing when the option is missing.
    void GetChannelCollection(const std::wstring& optionName, std::list<std::wstring>& channels) const;
};

}  // namespace DtmLib
