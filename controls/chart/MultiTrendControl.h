#pragma once
// DTMMultiTrendControl: the multi-trend, a chart control (ChartControl.h) of the surface family
// over the trends' children with its viewer MultiChartViewer: no appearance members, its own surface
// takes the container colour, it starts invisible and logs as "DtmDynamicTrend". Its trend
// definition, subscription, sampling and drawing (IDtmTrendControl, IDtmDataSubscriptionControl)
// are not built yet.
//
// User-interface thread only.

#include "controls/DTMControlsWrenR1.h"
#include "controls/chart/ChartControl.h"

DECLARE_CLSID(DTMMultiTrendControl, "A4CF55E5-C21A-42DC-AEA4-5D74E0FDD836");
DECLARE_IID(_DTMMultiTrendControl, "7ACACD4F-D6C5-466E-BB30-5368D131ED9A");
inline constexpr IID DIID___DTMMultiTrendControl = GuidFromLiteral("D85883E9-49B7-45CA-B439-38ED15F6FB71");

struct _DTMMultiTrendControl : IChartControlMembers {
protected:
    ~_DTMMultiTrendControl() = default;
};

namespace wren::controls {

class DTMMultiTrendControl : public ChartControl<DTMMultiTrendControl, &CLSID_DTMMultiTrendControl, _DTMMultiTrendControl, &DIID___DTMMultiTrendControl> {
public:
    DTMMultiTrendControl();

    BEGIN_COM_MAP(DTMMultiTrendControl)
        COM_INTERFACE_ENTRY(_DTMMultiTrendControl)
        COM_INTERFACE_ENTRY2(IDispatch, _DTMMultiTrendControl)
        COM_INTERFACE_ENTRY(IDtmControl)
        USER_CONTROL_COM_ENTRIES()
    END_COM_MAP()

    BEGIN_DISPATCH_MAP(DTMMultiTrendControl)
        CHART_CONTROL_DISPATCH_ENTRIES()
        CHART_CONTROL_HOST_DISPATCH_ENTRIES()
    END_DISPATCH_MAP()

    BEGIN_MSG_MAP(DTMMultiTrendControl)
        CHAIN_MSG_MAP(UserControlMap)
    END_MSG_MAP()

    HRESULT CreateConstituents() override;
};

}  // namespace wren::controls
