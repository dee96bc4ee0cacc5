#pragma once
// DTMDynamicGuageControl: the dynamic gauge, a single-item chart control (SingleItemChartControl.h)
// with the gauges' Label1 over ChartViewer1, whose Visible shows and hides both. It publishes
// neither IDTMDataControl_Name (the persisted name key uses the one stored name) nor
// IDtmControl_GenericDtm / IDtmControl_DtmContainer on its own interface (IDtmControl has them),
// and answers no IDTMEnumeration1. Its range, subscription and dial are not built yet:
// OnDeviceValue and ResetOnInit are their places.
//
// User-interface thread only.

#include "controls/DTMControlsWrenR1.h"
#include "controls/chart/SingleItemChartControl.h"

DECLARE_CLSID(DTMDynamicGuageControl, "A17EFD21-AAEA-4C51-96E2-93ACEF6F2F4A");
DECLARE_IID(_DTMDynamicGuageControl, "BFEBCC63-2044-48DC-ADAC-28667F3CC6CC");
inline constexpr IID DIID___DTMDynamicGuageControl = GuidFromLiteral("DD4748C9-9AAF-4E72-BDE5-EBD28F473F7F");

struct _DTMDynamicGuageControl : ISingleItemChartMembers {
protected:
    ~_DTMDynamicGuageControl() = default;
};

namespace wren::controls {

class DTMDynamicGuageControl
    : public SingleItemChartControl<DTMDynamicGuageControl, &CLSID_DTMDynamicGuageControl, _DTMDynamicGuageControl,
                                    &DIID___DTMDynamicGuageControl> {
public:
    DTMDynamicGuageControl();

    BEGIN_COM_MAP(DTMDynamicGuageControl)
        COM_INTERFACE_ENTRY(_DTMDynamicGuageControl)
        COM_INTERFACE_ENTRY2(IDispatch, _DTMDynamicGuageControl)
        COM_INTERFACE_ENTRY(IDtmControl)
        COM_INTERFACE_ENTRY(IDTMEnumeration)
        USER_CONTROL_COM_ENTRIES()
    END_COM_MAP()

    BEGIN_DISPATCH_MAP(DTMDynamicGuageControl)
        CHART_CONTROL_DISPATCH_ENTRIES()
        CHART_APPEARANCE_DISPATCH_ENTRIES()
        SINGLE_ITEM_DISPATCH_ENTRIES()
    END_DISPATCH_MAP()

    BEGIN_MSG_MAP(DTMDynamicGuageControl)
        CHAIN_MSG_MAP(UserControlMap)
    END_MSG_MAP()

    HRESULT CreateConstituents() override;
};

}  // namespace wren::controls
