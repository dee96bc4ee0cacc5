#pragma once
// DTMDataTrendControl: the data trend, a single trend (SingleTrendControl.h) of one item over a
// one-hour window, sampled on a 2.5 s grid into 1500 samples at each drawing.
//
// - Subscription: the unit item, two empty names and the control's own name. A value of the unit
//   item is kept; a value of the own item moves the y range (CalculateRange,
//   controls/trend/RangeFollower.h: the first value logged at error level, later ones at debug
//   level) and becomes the device value; every delivery, for any name, ends with a redraw request,
//   so the viewer's event 20 samples and draws. A value that is no number leaves the range as it
//   was but is stored, so that it is sampled as noValue rather than the stale value sampled anew.
// - Init restarts the range: the next value starts it afresh.
// - DataRateTimer has no handler; ChartUpdateTimer's does nothing. Failures of the subscription
//   member and of CalculateRange (a value that does not convert) are returned.
//
// User-interface thread only.

#include "controls/DTMControlsWrenR1.h"
#include "controls/chart/SingleTrendControl.h"
#include "controls/trend/RangeFollower.h"

DECLARE_CLSID(DTMDataTrendControl, "47D6B974-D6DC-4447-BD59-F87801BB6D84");
DECLARE_IID(_DTMDataTrendControl, "72214F0E-6EC5-4847-ABA6-D1F172A92DCE");
inline constexpr IID DIID___DTMDataTrendControl = GuidFromLiteral("03D66C64-CFF8-424B-B4B7-0591FFA1E150");

struct _DTMDataTrendControl : ISingleTrendMembers {
    STDMETHOD(CalculateRange)(VARIANT value) PURE;

protected:
    ~_DTMDataTrendControl() = default;
};

namespace wren::controls {

class DTMDataTrendControl : public SingleTrendControl<DTMDataTrendControl, &CLSID_DTMDataTrendControl,
                                                      _DTMDataTrendControl, &DIID___DTMDataTrendControl> {
public:
    DTMDataTrendControl();

    BEGIN_COM_MAP(DTMDataTrendControl)
        COM_INTERFACE_ENTRY(_DTMDataTrendControl)
        COM_INTERFACE_ENTRY2(IDispatch, _DTMDataTrendControl)
        COM_INTERFACE_ENTRY(IDtmControl)
        COM_INTERFACE_ENTRY(IDTMEnumeration)
        COM_INTERFACE_ENTRY(IDTMEnumeration1)
        COM_INTERFACE_ENTRY(IDtmDataSubscriptionControl)
        USER_CONTROL_COM_ENTRIES()
    END_COM_MAP()

    BEGIN_DISPATCH_MAP(DTMDataTrendControl)
        CHART_CONTROL_DISPATCH_ENTRIES()
        CHART_CONTROL_HOST_DISPATCH_ENTRIES()
        CHART_APPEARANCE_DISPATCH_ENTRIES()
        SINGLE_ITEM_DISPATCH_ENTRIES()
        SINGLE_ITEM_NAME_DISPATCH_ENTRY()
        SINGLE_TREND_DISPATCH_ENTRIES()
        DISP_METHOD(L"CalculateRange", single_trend_dispid::kCalculateRange, &DTMDataTrendControl::CalculateRange,
                    VT_EMPTY, VT_VARIANT)
    END_DISPATCH_MAP()

    BEGIN_MSG_MAP(DTMDataTrendControl)
        CHAIN_MSG_MAP(UserControlMap)
    END_MSG_MAP()

    HRESULT CreateConstituents() override;

    STDMETHOD(get_IDtmDataSubscriptionControl_SubscriptionItems)(SAFEARRAY** items) override;
    STDMETHOD(IDtmDataSubscriptionControl_UpdateSubscriptionValues)(BSTR name, VARIANT value) override;
    STDMETHOD(CalculateRange)(VARIANT value) override;

    // For tests: the range that follows the values.
    const RangeFollower& RangeForTesting() const { return m_range; }

private:
    HRESULT ResetOnInit() override;

    RangeFollower m_range{{LogLevel::Error, false}};
};

}  // namespace wren::controls
