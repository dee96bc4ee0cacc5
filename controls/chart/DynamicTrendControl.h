#pragma once
// DTMDynamicTrendControl: the dynamic trend, a single-item chart control (SingleItemChartControl.h)
// over the trends' children, like the data trend; it logs as "DtmDynamicTrend", reads its data item
// definition and shows the description as a tooltip over its own window, and its Value let returns
// its failures. Its sampling and drawing are not built yet: OnDeviceValue is their place.
//
// User-interface thread only.

#include "controls/DTMControlsWrenR1.h"
#include "controls/chart/SingleItemChartControl.h"

DECLARE_CLSID(DTMDynamicTrendControl, "A10C04A6-0B27-4CC8-91B9-5AEB1AF5B013");
DECLARE_IID(_DTMDynamicTrendControl, "C0DBC646-64CC-4C35-85A8-FF934A78C144");
inline constexpr IID DIID___DTMDynamicTrendControl = GuidFromLiteral("6D4AF0D0-A2D8-4C72-873A-D9AE33F750C9");

struct _DTMDynamicTrendControl : ISingleItemChartMembers {
protected:
    ~_DTMDynamicTrendControl() = default;
};

namespace wren::controls {

class DTMDynamicTrendControl : public SingleItemChartControl<DTMDynamicTrendControl, &CLSID_DTMDynamicTrendControl, _DTMDynamicTrendControl, &DIID___DTMDynamicTrendControl> {
public:
    DTMDynamicTrendControl();

    BEGIN_COM_MAP(DTMDynamicTrendControl)
        COM_INTERFACE_ENTRY(_DTMDynamicTrendControl)
        COM_INTERFACE_ENTRY2(IDispatch, _DTMDynamicTrendControl)
        COM_INTERFACE_ENTRY(IDtmControl)
        COM_INTERFACE_ENTRY(IDTMEnumeration)
        COM_INTERFACE_ENTRY(IDTMEnumeration1)
        USER_CONTROL_COM_ENTRIES()
    END_COM_MAP()

    BEGIN_DISPATCH_MAP(DTMDynamicTrendControl)
        CHART_CONTROL_DISPATCH_ENTRIES()
        CHART_CONTROL_HOST_DISPATCH_ENTRIES()
        CHART_APPEARANCE_DISPATCH_ENTRIES()
        SINGLE_ITEM_DISPATCH_ENTRIES()
        SINGLE_ITEM_NAME_DISPATCH_ENTRY()
    END_DISPATCH_MAP()

    BEGIN_MSG_MAP(DTMDynamicTrendControl)
        CHAIN_MSG_MAP(UserControlMap)
    END_MSG_MAP()

    HRESULT CreateConstituents() override;
};

}  // namespace wren::controls
