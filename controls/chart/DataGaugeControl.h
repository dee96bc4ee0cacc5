#pragma once
// DTMDataGuageControl: the data gauge, a range gauge (RangeGaugeControl.h) that shows one device
// value on a half-circle dial (DataGaugeDrawing.h) in its chart viewer ChartViewer1, with the
// caption on Label1 above it.
//
// The host drives it through IDtmControl, the subscription interfaces and its own dual interface:
// Init (logger, translation provider, background colour, caption), the gauge definition
// (GaugeDataDef, read by ReadGaugeNode), the item list (SubscriptionItems: unit, lower and upper
// range items, its own item, the limit items, one empty slot), the enumeration of the unit item,
// then every received value (UpdateSubscriptionValues). The dial is drawn anew for every value of
// its own item once both range values have arrived, and again when a unit, range or limit value
// changes after the own value came: a read delivers its values in the order of the commands that
// carried them, so the range or limit items (the DTM's own among them, last) may follow the own
// value, and the dial would otherwise stay blank or without its zones until the next own value.
// The page tells it a failed read of its items (IDTMDataControl_SetMode with the read error, as a
// data control): the dial then shows the reason without scale or value until a value comes.
//
// User-interface thread only.

#include "controls/DTMControlsWrenR1.h"
#include "controls/chart/DataGaugeDrawing.h"
#include "controls/chart/RangeGaugeControl.h"

DECLARE_CLSID(DTMDataGuageControl, "6B9B8DBB-36D9-49C3-9500-E25555B8F1DB");
DECLARE_IID(_DTMDataGuageControl, "302FAFEC-945A-420B-AE48-59924CCD71AC");
inline constexpr IID DIID___DTMDataGuageControl = GuidFromLiteral("5D3E1C27-8A44-4F0B-9E61-2B7C0D9A4E18");

// The data gauge's own dual interface: the range gauges' members.
struct _DTMDataGuageControl : IRangeGaugeMembers {
protected:
    ~_DTMDataGuageControl() = default;
};

namespace wren::controls {

namespace data_gauge_dispid {
// The page's read status, by name as a data control's (IDTMDataControl_SetMode).
inline constexpr DISPID kSetMode = range_gauge_dispid::kCreateChart + 1;
}  // namespace data_gauge_dispid

class DTMDataGuageControl : public RangeGaugeControl<DTMDataGuageControl, &CLSID_DTMDataGuageControl,
                                                     _DTMDataGuageControl, &DIID___DTMDataGuageControl>,
                            private DataGaugeHost {
public:
    DTMDataGuageControl();

    BEGIN_COM_MAP(DTMDataGuageControl)
        COM_INTERFACE_ENTRY(_DTMDataGuageControl)
        COM_INTERFACE_ENTRY2(IDispatch, _DTMDataGuageControl)
        COM_INTERFACE_ENTRY(IDtmControl)
        COM_INTERFACE_ENTRY(IDTMEnumeration)
        COM_INTERFACE_ENTRY(IDTMEnumeration1)
        COM_INTERFACE_ENTRY(IDtmDataSubscriptionControl)
        COM_INTERFACE_ENTRY(IDtmDataSubscriptionControlRange)
        USER_CONTROL_COM_ENTRIES()
    END_COM_MAP()

    BEGIN_DISPATCH_MAP(DTMDataGuageControl)
        CHART_CONTROL_DISPATCH_ENTRIES()
        CHART_CONTROL_HOST_DISPATCH_ENTRIES()
        CHART_APPEARANCE_DISPATCH_ENTRIES()
        SINGLE_ITEM_DISPATCH_ENTRIES()
        SINGLE_ITEM_NAME_DISPATCH_ENTRY()
        RANGE_GAUGE_DISPATCH_ENTRIES()
        DISP_METHOD(L"IDTMDataControl_SetMode", data_gauge_dispid::kSetMode, &DTMDataGuageControl::SetMode, VT_EMPTY,
                    VT_I4, VT_BSTR)
    END_DISPATCH_MAP()

    BEGIN_MSG_MAP(DTMDataGuageControl)
        CHAIN_MSG_MAP(UserControlMap)
    END_MSG_MAP()

    HRESULT CreateConstituents() override;
    void UserControl_Resize() override;

    // For tests: the caption label and the viewer.
    Label* CaptionLabel() const { return Label1; }
    ActiveXConstituent* ViewerForTesting() const { return ChartViewer1; }

    // The page's read status: a read error (kStatusModeReadError) is drawn and described with its
    // reason until the next device value; other modes clear it.
    HRESULT SetMode(LONG mode, BSTR text) { return SetStatusMode(mode, text); }

private:
    HRESULT OnDeviceValue() override;
    void OnReadErrorChanged() override;
    HRESULT DrawChart() override;
    void OnDialInputChanged() override;
    [[nodiscard]] HRESULT Draw(const DataGaugeState& state);
    // DataGaugeHost
    void SetPicture(IPicture* picture) override { SetViewerPicture(picture); }
    HRESULT LogError(const std::wstring& line) override { return ChartFrame::LogError(line); }

    // The own item's last value as received; empty until the first.
    CComVariant m_deviceValue;
};

}  // namespace wren::controls
