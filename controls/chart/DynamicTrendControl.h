#pragma once
// DTMDynamicTrendControl: the dynamic trend, a single trend (SingleTrendControl.h) of one item over
// a ten-minute window, sampled by its own timer into 2500 samples. It logs as "DtmDynamicTrend",
// reads its data item definition and shows the description as a tooltip over its own window, and
// its Value let returns its failures.
//
// - Subscription: the unit item and the control's own name. A value of the unit item is kept; a
//   value of the own item becomes the device value, which starts DataRateTimer (for the control's
//   life) and asks the viewer for a redraw. Other names change nothing. Failures are logged
//   ("Error on DynamicTrend Control IDtmDataSubscriptionControl_UpdateSubscriptionValues").
// - DataRateTimer's tick samples the grid times before the present (its interval / 1000 apart,
//   0.25 s), at most one history length after a pause, and does not draw. ChartUpdateTimer's tick
//   (never enabled by the control) asks for a redraw.
// - The drawing widens the y range to the current value +- 15.
//
// User-interface thread only.

#include "controls/DTMControlsWrenR1.h"
#include "controls/chart/SingleTrendControl.h"

DECLARE_CLSID(DTMDynamicTrendControl, "A10C04A6-0B27-4CC8-91B9-5AEB1AF5B013");
DECLARE_IID(_DTMDynamicTrendControl, "C0DBC646-64CC-4C35-85A8-FF934A78C144");
inline constexpr IID DIID___DTMDynamicTrendControl = GuidFromLiteral("6D4AF0D0-A2D8-4C72-873A-D9AE33F750C9");

struct _DTMDynamicTrendControl : ISingleTrendMembers {
protected:
    ~_DTMDynamicTrendControl() = default;
};

namespace wren::controls {

class DTMDynamicTrendControl : public SingleTrendControl<DTMDynamicTrendControl, &CLSID_DTMDynamicTrendControl,
                                                         _DTMDynamicTrendControl, &DIID___DTMDynamicTrendControl> {
public:
    DTMDynamicTrendControl();

    BEGIN_COM_MAP(DTMDynamicTrendControl)
        COM_INTERFACE_ENTRY(_DTMDynamicTrendControl)
        COM_INTERFACE_ENTRY2(IDispatch, _DTMDynamicTrendControl)
        COM_INTERFACE_ENTRY(IDtmControl)
        COM_INTERFACE_ENTRY(IDTMEnumeration)
        COM_INTERFACE_ENTRY(IDTMEnumeration1)
        COM_INTERFACE_ENTRY(IDtmDataSubscriptionControl)
        USER_CONTROL_COM_ENTRIES()
    END_COM_MAP()

    BEGIN_DISPATCH_MAP(DTMDynamicTrendControl)
        CHART_CONTROL_DISPATCH_ENTRIES()
        CHART_CONTROL_HOST_DISPATCH_ENTRIES()
        CHART_APPEARANCE_DISPATCH_ENTRIES()
        SINGLE_ITEM_DISPATCH_ENTRIES()
        SINGLE_ITEM_NAME_DISPATCH_ENTRY()
        SINGLE_TREND_DISPATCH_ENTRIES()
    END_DISPATCH_MAP()

    BEGIN_MSG_MAP(DTMDynamicTrendControl)
        CHAIN_MSG_MAP(UserControlMap)
    END_MSG_MAP()

    HRESULT CreateConstituents() override;

    STDMETHOD(get_IDtmDataSubscriptionControl_SubscriptionItems)(SAFEARRAY** items) override;
    STDMETHOD(IDtmDataSubscriptionControl_UpdateSubscriptionValues)(BSTR name, VARIANT value) override;

private:
    HRESULT OnDeviceValue() override;
};

}  // namespace wren::controls
