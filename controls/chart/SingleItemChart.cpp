/*
 * Holds the data state of a chart that shows one item and turns what callers put into stored
 * fields, reports and hook calls. A setter converts its argument, stores it and only then calls
 * Report, so the field already holds the new content when its key goes out. Values share one path:
 * PutValue stores a copy, calls OnValueStored and reports, and SetDeviceValue wraps it with the
 * read-error state and OnDeviceValue. The rules given at construction decide which failures go
 * back to the caller and which are logged and answered with S_OK.
 */
#include "controls/chart/SingleItemChart.h"

#include "controls/ResourceManager.h"
#include "platform/automation/ComBstr.h"
#include "platform/gendtm/ControlInterfaces.h"

namespace wren::controls {
namespace {

// A null BSTR is a legal empty string, hence the test. SysStringLen keeps embedded null
// characters: a BSTR of 'a', null, 'b' gives three characters, not one.
std::wstring TextOfBstr(BSTR text) { return text != nullptr ? std::wstring(text, SysStringLen(text)) : std::wstring(); }

}  // namespace

SingleItemChart::SingleItemChart(UserControlBase& control, const ChartClassInfo& info, const SingleItemRules& rules)
    : ChartFrame(control, info), m_rules(rules)
{}

HRESULT SingleItemChart::PutFlag(bool& field, VARIANT_BOOL flag, const wchar_t* key)
{
    // Every nonzero flag counts as true, so 1 is stored like VARIANT_TRUE (-1).
    field = flag != VARIANT_FALSE;
    Report(key);
    return S_OK;
}

HRESULT SingleItemChart::PutText(std::wstring& field, BSTR text, const wchar_t* key)
{
    field = TextOfBstr(text);
    Report(key);
    return S_OK;
}

HRESULT SingleItemChart::PutSource(LONG source)
{
    m_source = source;
    Report(L"IDTMDataControl_Source");
    return S_OK;
}

HRESULT SingleItemChart::PutCaption(BSTR caption)
{
    // The untranslated text is kept, because InitCaption translates from m_caption each time. If
    // that translation fails, the new caption stays stored but is not reported.
    m_caption = TextOfBstr(caption);
    const HRESULT hr = InitCaption();
    if (FAILED(hr)) return hr;
    Report(L"IDTMDataControl_Caption");
    return S_OK;
}

HRESULT SingleItemChart::InitCaption()
{
    if (Label1 == nullptr) return S_OK;  // the trends show the caption in their drawing
    std::wstring shown;
    const HRESULT hr = GetLocalizedString(m_caption, &shown);
    if (FAILED(hr)) return hr;
    Label1->SetCaption(shown);
    return S_OK;
}

// The value leaves as a string variant, so a stored number comes back as text. Detach hands the
// string to the caller, who must clear it.
HRESULT SingleItemChart::GetValue(VARIANT* value)
{
    if (value == nullptr) return E_POINTER;
    std::wstring text;
    const HRESULT hr = ValueText(m_value, &text);
    if (FAILED(hr)) return hr;
    return CComVariant(text.c_str()).Detach(value);
}

HRESULT SingleItemChart::PutValue(const VARIANT& value)
{
    // VariantCopyInd follows a VT_BYREF argument, so m_value owns a real copy and does not point
    // into the caller's variable.
    const HRESULT hr = VariantCopyInd(&m_value, &value);
    if (FAILED(hr)) {
        if (m_rules.valueLetError == nullptr) return hr;
        LogFailure(m_rules.valueLetError, hr);
        return S_OK;
    }
    // The hook runs before the report, so whoever reacts to the report finds the class's own
    // state, such as a trend's recorded samples, already up to date.
    OnValueStored();
    Report(L"IDTMDataControl_Value");
    return S_OK;
}

HRESULT SingleItemChart::SetDeviceValue(const VARIANT& value)
{
    // A value from the device ends the failure of an earlier read.
    const bool hadReadError = !m_readError.empty();
    // Cleared before the value is stored, so the hooks called below already see the control
    // without a read error.
    m_readError.clear();
    HRESULT hr = PutValue(value);
    // PutValue also returns S_OK for a copy failure it has logged, so OnDeviceValue runs in that
    // case too.
    if (SUCCEEDED(hr)) hr = OnDeviceValue();
    if (FAILED(hr)) LogFailure(m_rules.setDeviceValueError, hr);
    // Tested again because a hook may have set a new error through SetStatusMode, which announces
    // it itself. The call comes last so that a redraw finds the new value.
    if (hadReadError && m_readError.empty()) OnReadErrorChanged();
    return S_OK;
}

HRESULT SingleItemChart::SetStatusMode(LONG mode, BSTR text)
{
    std::wstring reason;
    if (mode == kStatusModeReadError) {
        reason = TextOfBstr(text);
        // An empty m_readError means that there is no error, so a failed read without a text needs
        // default words to count as one.
        if (reason.empty()) reason = L"Read Error";
    }
    // Repeating a status does not call the hook again: two failures with the same text lead to one
    // call.
    if (reason == m_readError) return S_OK;
    m_readError = reason;
    OnReadErrorChanged();
    return S_OK;
}

HRESULT SingleItemChart::PutDataItemDef(IDispatch* node)
{
    HRESULT hr = NodeOfObject(node, m_dataItemNode);
    if (SUCCEEDED(hr) && m_rules.readsDataItem) {
        // RefreshTooltip takes the description that this read puts into m_dataItem, so the read
        // has to come first.
        hr = ReadDeviceDataItem(m_dataItemNode, &m_dataItem);
        if (SUCCEEDED(hr)) hr = RefreshTooltip();
    }
    if (FAILED(hr)) return hr;
    Report(L"IDTMDataControl_DataItemDef");
    return S_OK;
}

// The tooltip text from the data item's description, then a tooltip over the dial (gauges: the
// viewer's window, failures logged) or over the control (dynamic trend: failures returned).
HRESULT SingleItemChart::RefreshTooltip()
{
    std::wstring description;
    HRESULT hr = GetLocalizedString(m_dataItem.Description, &description);
    // A failed lookup leaves the earlier tooltip text in place.
    if (SUCCEEDED(hr)) m_toolTipText = description;
    if (m_info.family != ChartFamily::Gauge) {
        if (FAILED(hr)) return hr;
        const LONG own = WindowValue(m_userControl.hWnd());
        CreateTooltip(own, own);
        return S_OK;
    }
    if (SUCCEEDED(hr)) Report(L"ToolTipText");
    if (FAILED(hr)) {
        LogFailure(L"Error on UpdateGuageControl", hr);
        return S_OK;
    }
    const LONG viewer = WindowValue(ChartViewer1 != nullptr ? ChartViewer1->hWnd() : nullptr);
    CreateTooltip(viewer, viewer);
    return S_OK;
}

HRESULT SingleItemChart::PutDeviceDataDef(IDispatch* node)
{
    const HRESULT hr = NodeOfObject(node, m_deviceDataNode);
    if (FAILED(hr)) return hr;
    Report(L"IDTMDataControl_DeviceDataDef");
    return S_OK;
}

HRESULT SingleItemChart::PutEnumDataDef(IDispatch* node)
{
    const HRESULT hr = NodeOfObject(node, m_enumNode);
    return FAILED(hr) ? hr : ReadEnumerationNode(m_enumNode, &m_entries);
}

HRESULT SingleItemChart::UpdateEnumText(BSTR code, BSTR label)
{
    return UpdateEnumString(&m_entries, TextOfBstr(code), TextOfBstr(label));
}

HRESULT SingleItemChart::IsNotNumber(const VARIANT& value, bool* notNumber) const
{
    // The qualifier picks the free function; unqualified, the name would find this member, which
    // hides it.
    return controls::IsNotNumber(value, m_rules.numberTest, notNumber);
}

HRESULT SingleItemChart::GetUnitText(std::wstring* text) const
{
    // Looks up m_unitValue, the unit item's value; m_unit holds only the name of that item.
    return controls::GetUnitText(m_unitValue, m_entries, m_rules.unknownUnit, text);
}

void SingleItemChart::ReleaseHeld()
{
    m_dataItemNode.Release();
    m_enumNode.Release();
}

HRESULT SingleItemChart::Get(PersistedMember member, VARIANT* value)
{
    switch (member) {
    case PersistedMember::Active: return CComVariant(m_active).Detach(value);
    case PersistedMember::Unit: return CComVariant(m_unit.c_str()).Detach(value);
    case PersistedMember::Caption: return CComVariant(m_caption.c_str()).Detach(value);
    case PersistedMember::CanSubscribe: return CComVariant(m_canSubscribe).Detach(value);
    case PersistedMember::Value: return GetValue(value);
    case PersistedMember::Source: return CComVariant(m_source).Detach(value);
    default: return ChartFrame::Get(member, value);
    }
}

HRESULT SingleItemChart::Put(PersistedMember member, const VARIANT& value)
{
    VARTYPE type = VT_EMPTY;
    switch (member) {
    // Value accepts a variant of any type, so it skips the conversion that the other members go
    // through.
    case PersistedMember::Value: return PutValue(value);
    case PersistedMember::Active:
    case PersistedMember::CanSubscribe: type = VT_BOOL; break;
    case PersistedMember::Source: type = VT_I4; break;
    case PersistedMember::DataName:
    case PersistedMember::Unit:
    case PersistedMember::Caption: type = VT_BSTR; break;
    default: return ChartFrame::Put(member, value);
    }
    CComVariant converted;
    // Converts into a local copy, which leaves the source untouched and frees its own string after
    // the setter has copied it. For example, the text "5" put as Source arrives as the LONG 5.
    // When the conversion fails, nothing is stored.
    const HRESULT hr = VariantChangeType(&converted, &value, 0, type);
    if (FAILED(hr)) return hr;
    switch (member) {
    case PersistedMember::Active: return PutFlag(m_active, converted.boolVal, L"IDTMDataControl_Active");
    case PersistedMember::CanSubscribe:
        return PutFlag(m_canSubscribe, converted.boolVal, L"IDTMDataControl_CanSubscribe");
    case PersistedMember::Source: return PutSource(converted.lVal);
    case PersistedMember::DataName: return PutName(converted.bstrVal, L"IDTMDataControl_Name");
    case PersistedMember::Unit: return PutText(m_unit, converted.bstrVal, L"DTMDataGaugeControl_Unit");
    // Only Caption can reach this default, since the first switch has already sent unknown members
    // to the frame.
    default: return PutCaption(converted.bstrVal);
    }
}

}  // namespace wren::controls
