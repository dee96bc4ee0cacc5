/*
 * Carries a chart control's members to and from a property bag, one key at a time. Both directions
 * walk a member list chosen by Order, drop what Skipped names, and ask DefaultOf for the key's
 * default before they touch the bag. Nothing is remembered between calls: the control's state is
 * reached through PersistedMembers alone. The list order is part of the behaviour, because the
 * control name's default is taken from the data name assigned a few steps earlier in the same
 * read.
 */
#include "controls/chart/PersistedProperties.h"

#include "platform/automation/AutomationError.h"
#include "platform/automation/ComVariant.h"

#include <span>

namespace wren::controls {
namespace {

using M = PersistedMember;

struct KeyRule {
    PersistedMember member;
    VARTYPE type;  // VT_VARIANT: handed over as stored
};

// A member without a row here is treated as VT_VARIANT by TypeOf, so its stored value would reach
// the setter unconverted. Give a new typed member a row as well as a place in the order lists.
constexpr KeyRule kRules[] = {
    {M::Active, VT_BOOL},      {M::Enable, VT_BOOL},       {M::Visible, VT_BOOL},    {M::DataName, VT_BSTR},
    {M::ControlName, VT_BSTR}, {M::Unit, VT_BSTR},         {M::LowerRange, VT_BSTR}, {M::UpperRange, VT_BSTR},
    {M::Caption, VT_BSTR},     {M::CanSubscribe, VT_BOOL}, {M::Value, VT_VARIANT},   {M::Source, VT_I4},
    {M::DataMode, VT_I4},      {M::BackColor, VT_I4},
};

VARTYPE TypeOf(PersistedMember member)
{
    for (const KeyRule& rule : kRules) {
        if (rule.member == member) return rule.type;
    }
    return VT_VARIANT;
}

// The orders of the families.
constexpr M kSingleRead[] = {M::Active, M::Enable,     M::Visible,    M::DataName, M::ControlName,
                             M::Unit,   M::LowerRange, M::UpperRange, M::Caption,  M::CanSubscribe,
                             M::Value,  M::Source,     M::DataMode,   M::BackColor};
// Differs from the read order in one place: Value comes before CanSubscribe here and after it in
// kSingleRead. Keep the two lists apart, since merging them would change one of the sequences.
constexpr M kSingleWrite[] = {M::Active,       M::Enable,     M::Visible,    M::DataName, M::ControlName,
                              M::Unit,         M::LowerRange, M::UpperRange, M::Caption,  M::Value,
                              M::CanSubscribe, M::Source,     M::DataMode,   M::BackColor};
// Serves both directions. It has no DataName, which is why DefaultOf cannot borrow that name for
// this family.
constexpr M kSurface[] = {M::Enable, M::Visible, M::ControlName, M::DataMode, M::BackColor};

// The spans refer to arrays at namespace scope, so they stay valid after the return.
std::span<const M> Order(KeyFamily family, bool reading)
{
    if (family == KeyFamily::Surface) return kSurface;
    return reading ? std::span<const M>(kSingleRead) : std::span<const M>(kSingleWrite);
}

// Both single-item families share the same lists; this filter takes the two range keys out for the
// controls without range items.
bool Skipped(KeyFamily family, M member)
{
    return family == KeyFamily::SingleItem && (member == M::LowerRange || member == M::UpperRange);
}

// The default of a key at this moment.
[[nodiscard]] HRESULT DefaultOf(KeyFamily family, M member, PersistedMembers& members, CComVariant* value)
{
    switch (member) {
    case M::Active:
    case M::Enable:
    case M::Visible:
    case M::CanSubscribe: *value = CComVariant(true); return S_OK;
    case M::ControlName:
        // For the single-item families DataName stands before ControlName in both lists. If the
        // data name was just read as "T1", the control name is read with "T1" as its default.
        if (family == KeyFamily::Surface) {
            *value = CComVariant(L"");
            return S_OK;
        }
        // The name as it stands (just read, or the one name being written).
        return members.Get(M::DataName, value);
    case M::Source: *value = CComVariant(0); return S_OK;
    case M::DataMode: *value = CComVariant(kDefaultDataMode); return S_OK;
    case M::BackColor: *value = CComVariant(static_cast<int>(members.ContainerBackColor())); return S_OK;
    // Covers the text members and also Value, whose default is therefore an empty text variant and
    // not VT_EMPTY.
    default: *value = CComVariant(L""); return S_OK;
    }
}

}  // namespace

// These strings are the storage format: changing one makes values saved under the old key
// unreachable.
const wchar_t* PersistedKey(PersistedMember member)
{
    switch (member) {
    case M::Active: return L"IDTMDataControl_Active";
    case M::Enable: return L"IDtmControl_Enable";
    case M::Visible: return L"IDtmControl_Visible";
    case M::DataName: return L"IDTMDataControl_Name";
    case M::ControlName: return L"IDtmControl_Name";
    case M::Unit: return L"DTMDataGaugeControl_Unit";
    case M::LowerRange: return L"DTMDataGaugeControl_LowerRange";
    case M::UpperRange: return L"DTMDataGaugeControl_UpperRange";
    case M::Caption: return L"IDTMDataControl_Caption";
    case M::CanSubscribe: return L"IDTMDataControl_CanSubscribe";
    case M::Value: return L"IDTMDataControl_Value";
    case M::Source: return L"IDTMDataControl_Source";
    case M::DataMode: return L"IDtmControl_DataMode";
    case M::BackColor: return L"BackColor";
    }
    return L"";
}

HRESULT ReadPersistedProperties(KeyFamily family, PropertyBag& bag, PersistedMembers& members)
{
    for (M member : Order(family, true)) {
        if (Skipped(family, member)) continue;
        CComVariant defaultValue, stored;
        HRESULT hr = DefaultOf(family, member, members, &defaultValue);
        if (FAILED(hr)) return hr;
        hr = bag.ReadProperty(PersistedKey(member), defaultValue, &stored);
        if (FAILED(hr)) return hr;
        const VARTYPE type = TypeOf(member);
        // A stored text "5" under the Source key is turned into the VT_I4 value 5 here, while a
        // value already of the right type skips the conversion.
        if (type != VT_VARIANT && stored.vt != type) {
            CComVariant converted;
            if (FAILED(VariantChangeType(&converted, &stored, 0, type))) {
                // Whatever code VariantChangeType gave, the caller sees a type mismatch.
                return HResultFromErrorNumber(kErrTypeMismatch);
            }
            stored = converted;
        }
        hr = members.Put(member, stored);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

HRESULT WritePersistedProperties(KeyFamily family, PropertyBag& bag, PersistedMembers& members)
{
    for (M member : Order(family, false)) {
        if (Skipped(family, member)) continue;
        CComVariant defaultValue, value;
        HRESULT hr = DefaultOf(family, member, members, &defaultValue);
        if (FAILED(hr)) return hr;
        hr = members.Get(member, &value);
        if (FAILED(hr)) return hr;
        // The value goes before the default here, whereas ReadProperty takes the default as its
        // second argument.
        hr = bag.WriteProperty(PersistedKey(member), value, defaultValue);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

// Goes through Put, not straight to a field, so the setter's own effects take place.
HRESULT ApplyNewControlDefaults(PersistedMembers& members)
{
    return members.Put(M::DataMode, CComVariant(kDefaultDataMode));
}

}  // namespace wren::controls
