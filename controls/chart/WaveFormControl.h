#pragma once
// DTMWaveFormControl: the waveform, a chart control (ChartControl.h) of the surface family
// over the trends' children with ChartViewer1, like the multi-trend. Its curve members
// (IDtmWaveFormControl) are not built yet.
//
// User-interface thread only.

#include "controls/DTMControlsWrenR1.h"
#include "controls/chart/ChartControl.h"

DECLARE_CLSID(DTMWaveFormControl, "B75855F4-5AAA-44BC-AAF8-460A7B18A235");
DECLARE_IID(_DTMWaveFormControl, "18EB1490-49C4-4238-8CC4-CE3DAF8B8192");
inline constexpr IID DIID___DTMWaveFormControl = GuidFromLiteral("B9CAFF04-66DB-4454-A8D3-C0C7117ACD15");

struct _DTMWaveFormControl : IChartControlMembers {
protected:
    ~_DTMWaveFormControl() = default;
};

namespace wren::controls {

class DTMWaveFormControl : public ChartControl<DTMWaveFormControl, &CLSID_DTMWaveFormControl, _DTMWaveFormControl, &DIID___DTMWaveFormControl> {
public:
    DTMWaveFormControl();

    BEGIN_COM_MAP(DTMWaveFormControl)
        COM_INTERFACE_ENTRY(_DTMWaveFormControl)
        COM_INTERFACE_ENTRY2(IDispatch, _DTMWaveFormControl)
        COM_INTERFACE_ENTRY(IDtmControl)
        USER_CONTROL_COM_ENTRIES()
    END_COM_MAP()

    BEGIN_DISPATCH_MAP(DTMWaveFormControl)
        CHART_CONTROL_DISPATCH_ENTRIES()
        CHART_CONTROL_HOST_DISPATCH_ENTRIES()
    END_DISPATCH_MAP()

    BEGIN_MSG_MAP(DTMWaveFormControl)
        CHAIN_MSG_MAP(UserControlMap)
    END_MSG_MAP()

    HRESULT CreateConstituents() override;
};

}  // namespace wren::controls
