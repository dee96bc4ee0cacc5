#pragma once
// DTMDataTrendControl: the data trend, a single-item chart control (SingleItemChartControl.h)
// over the trends' children (option buttons, scroll bars, timers, ChartViewer1), which Visible shows
// and hides (never the scroll bars). Its BackColor reads 0 and its ToolTipText the empty text; its
// data item definition is only kept. Its sampling, range and drawing are not built yet:
// OnDeviceValue and ResetOnInit are their places.
//
// User-interface thread only.

#include "controls/DTMControlsWrenR1.h"
#include "controls/chart/SingleItemChartControl.h"

DECLARE_CLSID(DTMDataTrendControl, "47D6B974-D6DC-4447-BD59-F87801BB6D84");
DECLARE_IID(_DTMDataTrendControl, "72214F0E-6EC5-4847-ABA6-D1F172A92DCE");
inline constexpr IID DIID___DTMDataTrendControl = GuidFromLiteral("03D66C64-CFF8-424B-B4B7-0591FFA1E150");

struct _DTMDataTrendControl : ISingleItemChartMembers {
protected:
    ~_DTMDataTrendControl() = default;
};

namespace wren::controls {

class DTMDataTrendControl : public SingleItemChartControl<DTMDataTrendControl, &CLSID_DTMDataTrendControl, _DTMDataTrendControl, &DIID___DTMDataTrendControl> {
public:
    DTMDataTrendControl();

    BEGIN_COM_MAP(DTMDataTrendControl)
        COM_INTERFACE_ENTRY(_DTMDataTrendControl)
        COM_INTERFACE_ENTRY2(IDispatch, _DTMDataTrendControl)
        COM_INTERFACE_ENTRY(IDtmControl)
        COM_INTERFACE_ENTRY(IDTMEnumeration)
        COM_INTERFACE_ENTRY(IDTMEnumeration1)
        USER_CONTROL_COM_ENTRIES()
    END_COM_MAP()

    BEGIN_DISPATCH_MAP(DTMDataTrendControl)
        CHART_CONTROL_DISPATCH_ENTRIES()
        CHART_CONTROL_HOST_DISPATCH_ENTRIES()
        CHART_APPEARANCE_DISPATCH_ENTRIES()
        SINGLE_ITEM_DISPATCH_ENTRIES()
        SINGLE_ITEM_NAME_DISPATCH_ENTRY()
    END_DISPATCH_MAP()

    BEGIN_MSG_MAP(DTMDataTrendControl)
        CHAIN_MSG_MAP(UserControlMap)
    END_MSG_MAP()

    HRESULT CreateConstituents() override;
};

}  // namespace wren::controls
