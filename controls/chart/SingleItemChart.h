#pragma once
// The data members of the five single-item chart controls (the three gauges, the data trend and the
// dynamic trend) over the chart frame: value, caption, flags, source, the data item, device data and
// enumeration definitions, the unit item name and its value, the not-a-number test and the unit
// text by the class's rules (SingleItemRules), and their persisted keys.
//
// - Setters keep, then report under the member's name; the enumeration definition reports nothing.
// - Value let (and so SetUserValue and SetDeviceValue) log a failure under the class's text and
//   succeed; the dynamic trend's Value let has no handler.
// - SetDeviceValue stores the value through Value let, then runs the class's OnDeviceValue; a
//   failure there is logged under the class's text and the member succeeds.
// - DataItemDef set keeps the node, then (all but the data trend) reads it and refreshes the
//   tooltip: the gauges' UpdateGuageControl (ChartViewer1's window; failures logged), the dynamic
//   trend's RefreshTooltip (the own window; failures returned). A failed read is returned and
//   nothing is reported.
// - SetStatusMode (the data gauge's IDTMDataControl_SetMode, as the page tells a data control) keeps
//   the reason of a failed read (mode kStatusModeReadError) until another mode or the next device
//   value; the class draws and describes it (OnReadErrorChanged) instead of a value.
//
// User-interface thread only.

#include "controls/chart/ChartFrame.h"
#include "controls/chart/DataMembers.h"
#include "controls/chart/DefinitionReaders.h"
#include "controls/data/DataControlRecords.h"
#include "platform/automation/ComVariant.h"

#include <string>

namespace wren::controls {

struct SingleItemRules {
    const wchar_t* setDeviceValueError;
    const wchar_t* valueLetError;  // null: Value let returns its failures
    bool readsDataItem;            // DataItemDef set reads the node and refreshes the tooltip
    NumberTest numberTest;
    UnknownUnit unknownUnit;
};

class SingleItemChart : public ChartFrame {
protected:
    SingleItemChart(UserControlBase& control, const ChartClassInfo& info, const SingleItemRules& rules);

    // ---- Hooks of the chart class.
    // SetDeviceValue's follow-up after the value is stored (redraw, sampling...).
    virtual HRESULT OnDeviceValue() { return S_OK; }
    // After every value stored, whoever put it.
    virtual void OnValueStored() {}
    // The read error was set or cleared.
    virtual void OnReadErrorChanged() {}

    // ---- Members.
    [[nodiscard]] HRESULT PutFlag(bool& field, VARIANT_BOOL flag, const wchar_t* key);
    [[nodiscard]] HRESULT PutText(std::wstring& field, BSTR text, const wchar_t* key);
    [[nodiscard]] HRESULT PutSource(LONG source);
    [[nodiscard]] HRESULT PutCaption(BSTR caption);
    [[nodiscard]] HRESULT GetValue(VARIANT* value);
    [[nodiscard]] HRESULT PutValue(const VARIANT& value);
    [[nodiscard]] HRESULT SetDeviceValue(const VARIANT& value);
    [[nodiscard]] HRESULT PutDataItemDef(IDispatch* node);
    [[nodiscard]] HRESULT PutDeviceDataDef(IDispatch* node);
    [[nodiscard]] HRESULT PutEnumDataDef(IDispatch* node);
    [[nodiscard]] HRESULT UpdateEnumText(BSTR code, BSTR label);
    [[nodiscard]] HRESULT SetStatusMode(LONG mode, BSTR text);

    // IsNotNumber and GetUnitText by the class's rules (GetUnitText over unitValue).
    [[nodiscard]] HRESULT IsNotNumber(const VARIANT& value, bool* notNumber) const;
    [[nodiscard]] HRESULT GetUnitText(std::wstring* text) const;

    // The gauges' caption on Label1, translated (Init and Caption let).
    HRESULT InitCaption() override;
    void ReleaseHeld() override;

    // Persisted keys of the single-item family (the frame's keys through ChartFrame).
    HRESULT Get(PersistedMember member, VARIANT* value) override;
    HRESULT Put(PersistedMember member, const VARIANT& value) override;

    const SingleItemRules m_rules;
    CComVariant m_value{L""};
    std::wstring m_caption;
    bool m_active = true;
    bool m_canSubscribe = true;
    LONG m_source = 0;
    CComPtr<IXMLDOMNode> m_dataItemNode, m_deviceDataNode, m_enumNode;
    DeviceDataItem m_dataItem;
    EnumerationEntries m_entries;
    std::wstring m_unit;
    CComVariant m_unitValue;
    // Why the last read of the control's items failed ("Read Error: ..."); empty when it did not.
    std::wstring m_readError;

private:
    [[nodiscard]] HRESULT RefreshTooltip();
};

}  // namespace wren::controls
