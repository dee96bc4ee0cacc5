#pragma once
// The chart controls' persisted properties: the two key families (the five single-item controls;
// the multi-trend and the waveform), their read and write orders, types and defaults, and the
// gauges' new-control defaults. A control hands its members over as PersistedMembers, with the
// property bag of its read or write (platform/usercontrol/PropertyBag.h).
//
// - Read: each key in order, read with its default, converted to the key's type (a stored value
//   that does not convert ends the read with the conversion error) and given to the member's
//   setter; the value key is handed over as stored. The first failure ends the read; what was
//   assigned stays.
// - Write: each key in order with the member's value and the key's default; the bag stores only
//   values that differ from their defaults. The first failure ends the write.
// - The single-item controls keep one name: "IDtmControl_Name" is read with the name just read as
//   its default, and written with "IDTMDataControl_Name"'s value as its default (so never stored).
// - "BackColor"'s default is the container's background colour at that moment.
//
// User-interface thread only.

#include "platform/automation/Variant.h"
#include "platform/usercontrol/PropertyBag.h"

#include <string>

namespace wren::controls {

using wren::PropertyBag;

enum class PersistedMember {
    Active,        // "IDTMDataControl_Active", truth value
    Enable,        // "IDtmControl_Enable", truth value
    Visible,       // "IDtmControl_Visible", truth value
    DataName,      // "IDTMDataControl_Name", text
    ControlName,   // "IDtmControl_Name", text
    Unit,          // "DTMDataGaugeControl_Unit", text
    LowerRange,    // "DTMDataGaugeControl_LowerRange", text
    UpperRange,    // "DTMDataGaugeControl_UpperRange", text
    Caption,       // "IDTMDataControl_Caption", text
    CanSubscribe,  // "IDTMDataControl_CanSubscribe", truth value
    Value,         // "IDTMDataControl_Value", variant
    Source,        // "IDTMDataControl_Source", 32-bit integer
    DataMode,      // "IDtmControl_DataMode", 32-bit integer
    BackColor,     // "BackColor", 32-bit colour (the surface colour on the multi-trend and waveform)
};

// The key of a member.
const wchar_t* PersistedKey(PersistedMember member);

// A control's members as its persistence sees them: getters and setters with their effects.
class PersistedMembers {
public:
    virtual HRESULT Get(PersistedMember member, VARIANT* value) = 0;
    virtual HRESULT Put(PersistedMember member, const VARIANT& value) = 0;
    // GetContainerBackColor.
    virtual LONG ContainerBackColor() = 0;

protected:
    ~PersistedMembers() = default;
};

enum class KeyFamily {
    SingleItem,           // data trend, dynamic trend, dynamic gauge
    SingleItemWithRange,  // data gauge, angular gauge (the two range item names too)
    Surface,              // multi-trend, waveform
};

[[nodiscard]] HRESULT ReadPersistedProperties(KeyFamily family, PropertyBag& bag, PersistedMembers& members);
[[nodiscard]] HRESULT WritePersistedProperties(KeyFamily family, PropertyBag& bag, PersistedMembers& members);
// The gauges started without stored data: data mode 2 through its setter.
[[nodiscard]] HRESULT ApplyNewControlDefaults(PersistedMembers& members);

inline constexpr LONG kDefaultDataMode = 2;

}  // namespace wren::controls
