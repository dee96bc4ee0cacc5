#pragma once
// DTMDataAngularGuage: the angular gauge, a range gauge (RangeGaugeControl.h) like the data gauge
// with a dial of its own (controls/trend/GaugeDrawings.h); it redraws on every device value,
// whether or not the range values have arrived. One chart API object, made at the first drawing,
// serves every drawing; a failed drawing is logged ("Error on createChart ").
//
// User-interface thread only.

#include "controls/DTMControlsWrenR1.h"
#include "controls/chart/DataGaugeDrawing.h"
#include "controls/chart/RangeGaugeControl.h"

DECLARE_CLSID(DTMDataAngularGuage, "1C74E105-1386-433F-93D9-D5BCD3128A7B");
DECLARE_IID(_DTMDataAngularGuage, "D330FD02-9166-4A5A-999B-AEDCACC5DD6F");
inline constexpr IID DIID___DTMDataAngularGuage = GuidFromLiteral("F1C5C7D8-B7FD-4E76-837C-C1D52CF022FA");

struct _DTMDataAngularGuage : IRangeGaugeMembers {
protected:
    ~_DTMDataAngularGuage() = default;
};

namespace wren::controls {

class DTMDataAngularGuage : public RangeGaugeControl<DTMDataAngularGuage, &CLSID_DTMDataAngularGuage,
                                                     _DTMDataAngularGuage, &DIID___DTMDataAngularGuage>,
                            private DataGaugeHost {
public:
    DTMDataAngularGuage();

    BEGIN_COM_MAP(DTMDataAngularGuage)
        COM_INTERFACE_ENTRY(_DTMDataAngularGuage)
        COM_INTERFACE_ENTRY2(IDispatch, _DTMDataAngularGuage)
        COM_INTERFACE_ENTRY(IDtmControl)
        COM_INTERFACE_ENTRY(IDTMEnumeration)
        COM_INTERFACE_ENTRY(IDTMEnumeration1)
        COM_INTERFACE_ENTRY(IDtmDataSubscriptionControl)
        COM_INTERFACE_ENTRY(IDtmDataSubscriptionControlRange)
        USER_CONTROL_COM_ENTRIES()
    END_COM_MAP()

    BEGIN_DISPATCH_MAP(DTMDataAngularGuage)
        CHART_CONTROL_DISPATCH_ENTRIES()
        CHART_CONTROL_HOST_DISPATCH_ENTRIES()
        CHART_APPEARANCE_DISPATCH_ENTRIES()
        SINGLE_ITEM_DISPATCH_ENTRIES()
        SINGLE_ITEM_NAME_DISPATCH_ENTRY()
        RANGE_GAUGE_DISPATCH_ENTRIES()
    END_DISPATCH_MAP()

    BEGIN_MSG_MAP(DTMDataAngularGuage)
        CHAIN_MSG_MAP(UserControlMap)
    END_MSG_MAP()

    HRESULT CreateConstituents() override;
    void UserControl_Resize() override { ResizeGauge(); }

    // For tests: the chart API object the drawings share (null before the first) and the viewer.
    IChartApi* ChartApiForTesting() const { return m_chartApi; }
    ActiveXConstituent* ViewerForTesting() const { return ChartViewer1; }

private:
    HRESULT OnDeviceValue() override { return DrawChart(); }
    HRESULT DrawChart() override;
    void ReleaseHeld() override;
    // DataGaugeHost
    void SetPicture(IPicture* picture) override { SetViewerPicture(picture); }
    HRESULT LogError(const std::wstring& line) override { return ChartFrame::LogError(line); }

    CComPtr<IChartApi> m_chartApi;
};

}  // namespace wren::controls
