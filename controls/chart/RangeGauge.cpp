/*
 * Holds what a gauge knows about its range and limits, and matches incoming values to it by item
 * name. PutGaugeDataDef fills the definition from a node, GetSubscriptionItems turns that
 * definition into a list of names, and UpdateValue compares each arriving name with the same
 * definition to find where the value belongs. DialState then gathers definition and values for
 * drawing. The limit values are sized separately from the definition, so reading a new definition
 * does not resize them; the next successful request for the item list does.
 */
#include "controls/chart/RangeGauge.h"

#include "platform/automation/AutomationError.h"
#include "platform/automation/ComBstr.h"

namespace wren::controls {

// Unit, lower and upper range items, the own item, the limit items, one empty slot; the limit
// values start afresh.
HRESULT RangeGauge::GetSubscriptionItems(SAFEARRAY** items)
{
    if (items == nullptr) return E_POINTER;
    *items = nullptr;
    // Must come before the subtraction below: size() is unsigned, so 0 - 1 would wrap to a huge
    // count. The caller gets S_OK with a null array.
    if (m_definition.limitNames.empty()) {
        LogFailure(L"Error on IDtmDataSubscriptionControl_SubscriptionItems",
                   HResultFromErrorNumber(kErrSubscriptOutOfRange));
        return S_OK;
    }
    // With four limit names n is 3: the list holds 4 fixed names, 3 limit names and the empty
    // slot, 8 in all, and four limit values are set to empty.
    const std::size_t n = m_definition.limitNames.size() - 1;
    m_limitValues.assign(n + 1, CComVariant());
    m_limitValuesSized = true;
    std::vector<std::wstring> names{m_unit, m_definition.lowerRange, m_definition.upperRange, m_name};
    names.insert(names.end(), m_definition.limitNames.begin(), m_definition.limitNames.begin() + n);
    names.emplace_back();
    SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(names.size()));
    if (array == nullptr) return E_OUTOFMEMORY;
    for (LONG i = 0; i < static_cast<LONG>(names.size()); ++i) {
        // SafeArrayPutElement stores its own copy of the string, so this one can be freed at the
        // end of each pass.
        CComBSTR name(names[i].c_str());
        SafeArrayPutElement(array, &i, name.m_str);
    }
    *items = array;
    return S_OK;
}

HRESULT RangeGauge::UpdateValue(BSTR name, const VARIANT& value)
{
    // A null BSTR is a valid empty string, and SysStringLen keeps any embedded null characters.
    const std::wstring item = name != nullptr ? std::wstring(name, SysStringLen(name)) : std::wstring();
    HRESULT hr = S_OK;
    bool changed = false;
    // The comparison has to precede the copy, as afterwards the two would be equal. The flag only
    // ever goes from false to true, so one changed value among several is enough.
    const auto store = [&](CComVariant& kept) {
        changed = changed || kept != CComVariant(value);
        return kept.Copy(&value);
    };
    if (item == m_definition.lowerRange) {
        hr = store(m_lowerValue);
    } else if (item == m_definition.upperRange) {
        hr = store(m_upperValue);
    } else if (item == m_unit) {
        hr = store(m_unitValue);
    } else if (item == m_name) {
        (void)SetDeviceValue(value);
    }
    // A value before the item list (or without a gauge definition) is no failure: the limit
    // values are sized for it.
    if (!m_limitValuesSized && !m_definition.limitNames.empty()) {
        m_limitValues.assign(m_definition.limitNames.size() - 1, CComVariant());
        m_limitValuesSized = true;
    }
    // Separate from the chain above and without a break, so an item that is both the upper range
    // and two of the limits is stored in all three places.
    for (std::size_t k = 0; SUCCEEDED(hr) && k + 1 < m_definition.limitNames.size(); ++k) {
        if (m_definition.limitNames[k] != item) continue;
        // The index can pass the end when the definition has gained limits since the values were
        // sized; that becomes a logged error instead of an access outside the vector.
        hr = k < m_limitValues.size() ? store(m_limitValues[k]) : HResultFromErrorNumber(kErrSubscriptOutOfRange);
    }
    if (FAILED(hr)) {
        LogFailure(L"Error on IDtmDataSubscriptionControl_UpdateSubscriptionValues", hr);
    } else if (changed) {
        // Reached at most once per update, after all stores. The own item does not set the flag,
        // since its value goes through SetDeviceValue.
        OnDialInputChanged();
    }
    return S_OK;
}

HRESULT RangeGauge::PutGaugeDataDef(IDispatch* node)
{
    const HRESULT hr = NodeOfObject(node, m_gaugeNode);
    // ReadGauge logs a failed read and still returns S_OK, so a failure seen by the caller comes
    // from NodeOfObject.
    return FAILED(hr) ? hr : ReadGauge();
}

HRESULT RangeGauge::ReadGauge()
{
    const HRESULT hr = ReadGaugeNode(m_gaugeNode, &m_definition);
    if (FAILED(hr)) LogFailure(L"Error on ReadGaugeNode", hr);
    return S_OK;
}

HRESULT RangeGauge::ResetOnInit()
{
    m_definition.pointerColour = L"&H0";
    m_definition.limitCount = 0;
    return S_OK;
}

// The range names live in the gauge definition, so persistence and ReadGaugeNode work on the same
// object.
HRESULT RangeGauge::Get(PersistedMember member, VARIANT* value)
{
    switch (member) {
    case PersistedMember::LowerRange: return CComVariant(m_definition.lowerRange.c_str()).Detach(value);
    case PersistedMember::UpperRange: return CComVariant(m_definition.upperRange.c_str()).Detach(value);
    default: return SingleItemChart::Get(member, value);
    }
}

HRESULT RangeGauge::Put(PersistedMember member, const VARIANT& value)
{
    if (member != PersistedMember::LowerRange && member != PersistedMember::UpperRange) {
        return SingleItemChart::Put(member, value);
    }
    // PutText is given a BSTR, so other types are converted first; if that fails, the stored name
    // is left as it was.
    CComVariant converted;
    const HRESULT hr = VariantChangeType(&converted, &value, 0, VT_BSTR);
    if (FAILED(hr)) return hr;
    return member == PersistedMember::LowerRange
               ? PutText(m_definition.lowerRange, converted.bstrVal, L"DTMDataGaugeControl_LowerRange")
               : PutText(m_definition.upperRange, converted.bstrVal, L"DTMDataGaugeControl_UpperRange");
}

// A range value that has not arrived is passed on as VT_EMPTY; HasRangeValues tells whether both
// are there.
DataGaugeState RangeGauge::DialState() const
{
    DataGaugeState state;
    state.value = m_value;
    state.lowerValue = m_lowerValue;
    state.upperValue = m_upperValue;
    state.unitValue = m_unitValue;
    state.pointerColour = m_definition.pointerColour;
    state.limitType = m_definition.limitType;
    state.limitColours = m_definition.limitColours;
    state.limitValues = m_limitValues;
    state.entries = m_entries;
    state.readError = m_readError;
    return state;
}

}  // namespace wren::controls
