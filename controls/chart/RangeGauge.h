#pragma once
// The data and angular gauges over the single-item members: their gauge definition ("dtmDataGauge",
// read by ReadGaugeNode: range item names, pointer colour, limits), the item list they subscribe
// (unit, lower and upper range, own item, limit items, one empty slot) and the received values.
// The two differ only in their drawing (createChart) and in when a device value redraws
// (OnDeviceValue).
//
// - SubscriptionItems get sizes the limit values afresh; without a gauge definition there is no
//   list (logged).
// - UpdateSubscriptionValues stores the unit, range and limit values and hands the own item's
//   value to SetDeviceValue; failures are logged and the member succeeds. A unit, range or limit
//   value that differs from the one kept runs OnDialInputChanged once it is stored.
// - Init sets the pointer colour to "&H0" and the limit count to 0.
//
// User-interface thread only.

#include "controls/chart/DataGaugeDrawing.h"
#include "controls/chart/GaugeDefinition.h"
#include "controls/chart/SingleItemChart.h"

#include <vector>

namespace wren::controls {

class RangeGauge : public SingleItemChart {
protected:
    using SingleItemChart::SingleItemChart;

    // The class's dial; failures are logged there ("Error on createChart ").
    virtual HRESULT DrawChart() = 0;
    // A unit, range or limit value changed.
    virtual void OnDialInputChanged() {}

    [[nodiscard]] HRESULT GetSubscriptionItems(SAFEARRAY** items);
    [[nodiscard]] HRESULT UpdateValue(BSTR name, const VARIANT& value);
    [[nodiscard]] HRESULT PutGaugeDataDef(IDispatch* node);
    [[nodiscard]] HRESULT ReadGauge();
    // What the dial is drawn from.
    DataGaugeState DialState() const;
    // Both range values have arrived.
    bool HasRangeValues() const { return m_lowerValue.vt != VT_EMPTY && m_upperValue.vt != VT_EMPTY; }

    HRESULT ResetOnInit() override;
    HRESULT Get(PersistedMember member, VARIANT* value) override;
    HRESULT Put(PersistedMember member, const VARIANT& value) override;

    CComPtr<IXMLDOMNode> m_gaugeNode;
    GaugeDefinition m_definition;  // the range item names, pointer colour and limits
    CComVariant m_lowerValue, m_upperValue;
    std::vector<CComVariant> m_limitValues;
    bool m_limitValuesSized = false;
};

}  // namespace wren::controls
