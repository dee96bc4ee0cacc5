#pragma once
// The COM frame of the seven chart controls: a chart class is a user control (UserControl.h)
// whose own dual interface begins with the frame's members, so that IDtmControl, Init, the
// appearance members, the container colour, the tooltip, the creation values, the persisted keys
// and the release sequence are written once (ChartFrame.h holds the logic).
//
// How a chart class plugs in:
//
//   // Its own interface: the frame's members first (IChartAppearanceMembers for the gauges and
//   // the data and dynamic trend, IChartControlMembers for the multi-trend and the waveform;
//   // the single-item controls take ISingleItemChartMembers, SingleItemChart.h), then its own.
//   struct _DTMWaveFormControl : IChartControlMembers { STDMETHOD(DrawChart)() PURE; ... };
//
//   class DTMWaveFormControl
//       : public ChartControl<DTMWaveFormControl, &CLSID_DTMWaveFormControl, _DTMWaveFormControl,
//                             &DIID___DTMWaveFormControl> {
//   public:
//       DTMWaveFormControl() : ChartControl(L"DTMWaveFormControl", kInfo) {}
//       BEGIN_COM_MAP(DTMWaveFormControl)
//           COM_INTERFACE_ENTRY(_DTMWaveFormControl)
//           COM_INTERFACE_ENTRY2(IDispatch, _DTMWaveFormControl)
//           COM_INTERFACE_ENTRY(IDtmControl)
//           USER_CONTROL_COM_ENTRIES()
//       END_COM_MAP()
//       BEGIN_DISPATCH_MAP(DTMWaveFormControl)
//           CHART_CONTROL_DISPATCH_ENTRIES()          // Init and the IDtmControl_ members
//           CHART_CONTROL_HOST_DISPATCH_ENTRIES()     // IDtmControl_GenericDtm, _DtmContainer
//           DISP_METHOD(L"DrawChart", chart_dispid::kFirstClassMethod, &DTMWaveFormControl::DrawChart, VT_EMPTY)
//       END_DISPATCH_MAP()
//       BEGIN_MSG_MAP(DTMWaveFormControl)
//           CHAIN_MSG_MAP(UserControlMap)
//       END_MSG_MAP()
//       HRESULT CreateConstituents() override { ... CreateTrendLayout(kLayout), ApplyCreationValues() }
//   };
//
// and a USER_CONTROL_CLASS_ENTRY line in controls/Module.cpp. The class overrides the hooks of
// ChartFrame it needs (InitCaption, ResetOnInit, ReleaseHeld) and UserControl_Resize. The frame
// implements UserControl_InitProperties (new-control defaults: the gauges' data mode),
// UserControl_ReadProperties / UserControl_WriteProperties (the keys of ChartClassInfo::keys) and
// UserControl_Terminate (ReleaseOnTerminate); a class that overrides one calls the frame's.
// Own members take DISPIDs from chart_dispid::kFirstClassProperty / kFirstClassMethod up; the
// frame's and the data members' DISPIDs are below them.
//
// User-interface thread only.

#include "controls/DtmControlOverDefault.h"
#include "controls/chart/ChartFrame.h"
#include "platform/gendtm/ContainerControl.h"
#include "platform/gendtm/ControlInterfaces.h"
#include "platform/gendtm/GenericDtm.h"
#include "platform/usercontrol/UserControl.h"

// The IDtmControl members under their own-interface names (every chart control).
struct IChartControlMembers : IDispatch {
    STDMETHOD(IDTMControl_Init)(IGenericDtm* genericDtm) PURE;
    STDMETHOD(get_IDtmControl_GenericDtm)(IGenericDtm** genericDtm) PURE;
    STDMETHOD(put_IDtmControl_GenericDtm)(IGenericDtm* genericDtm) PURE;
    STDMETHOD(get_IDtmControl_DtmContainer)(IDtmContainerControl** container) PURE;
    STDMETHOD(put_IDtmControl_DtmContainer)(IDtmContainerControl* container) PURE;
    STDMETHOD(get_IDtmControl_DataMode)(LONG* dataMode) PURE;
    STDMETHOD(put_IDtmControl_DataMode)(LONG dataMode) PURE;
    STDMETHOD(get_IDtmControl_Name)(BSTR* name) PURE;
    STDMETHOD(put_IDtmControl_Name)(BSTR name) PURE;
    STDMETHOD(get_IDtmControl_Enable)(VARIANT_BOOL* enable) PURE;
    STDMETHOD(put_IDtmControl_Enable)(VARIANT_BOOL enable) PURE;
    STDMETHOD(get_IDtmControl_Visible)(VARIANT_BOOL* visible) PURE;
    STDMETHOD(put_IDtmControl_Visible)(VARIANT_BOOL visible) PURE;

protected:
    ~IChartControlMembers() = default;
};

// The appearance members (gauges, data trend, dynamic trend).
struct IChartAppearanceMembers : IChartControlMembers {
    STDMETHOD(get_BackColor)(OLE_COLOR* colour) PURE;
    STDMETHOD(put_BackColor)(OLE_COLOR colour) PURE;
    STDMETHOD(get_MousePointer)(SHORT* pointer) PURE;
    STDMETHOD(put_MousePointer)(SHORT pointer) PURE;
    STDMETHOD(get_MouseIcon)(IPictureDisp** icon) PURE;
    STDMETHOD(putref_MouseIcon)(IPictureDisp* icon) PURE;
    STDMETHOD(get_ToolTipText)(BSTR* text) PURE;
    STDMETHOD(put_ToolTipText)(BSTR text) PURE;
    STDMETHOD(getNoOfCharts)(SHORT* count) PURE;

protected:
    ~IChartAppearanceMembers() = default;
};

// DISPIDs of the own interfaces: properties from 0x68030000, methods from 0x60030000.
namespace chart_dispid {
inline constexpr DISPID kInit = 0x60030000;
inline constexpr DISPID kGetNoOfCharts = 0x60030001;
inline constexpr DISPID kSetUserValue = 0x60030002;
inline constexpr DISPID kSetDeviceValue = 0x60030003;
inline constexpr DISPID kValidate = 0x60030004;
inline constexpr DISPID kErrorString = 0x60030005;
inline constexpr DISPID kFirstClassMethod = 0x60030006;
inline constexpr DISPID kGenericDtm = 0x68030000;
inline constexpr DISPID kDtmContainer = 0x68030001;
inline constexpr DISPID kDataMode = 0x68030002;
inline constexpr DISPID kName = 0x68030003;
inline constexpr DISPID kEnable = 0x68030004;
inline constexpr DISPID kVisible = 0x68030005;
inline constexpr DISPID kBackColor = 0x68030006;
inline constexpr DISPID kMousePointer = 0x68030007;
inline constexpr DISPID kMouseIcon = 0x68030008;
inline constexpr DISPID kToolTipText = 0x68030009;
inline constexpr DISPID kActive = 0x6803000A;
inline constexpr DISPID kCanSubscribe = 0x6803000B;
inline constexpr DISPID kSource = 0x6803000C;
inline constexpr DISPID kDataName = 0x6803000D;
inline constexpr DISPID kCaption = 0x6803000E;
inline constexpr DISPID kValue = 0x6803000F;
inline constexpr DISPID kDataItemDef = 0x68030010;
inline constexpr DISPID kDeviceDataDef = 0x68030011;
inline constexpr DISPID kEnumDataDef = 0x68030012;
inline constexpr DISPID kUnit = 0x68030013;
inline constexpr DISPID kLowerRange = 0x68030014;
inline constexpr DISPID kUpperRange = 0x68030015;
inline constexpr DISPID kFirstClassProperty = 0x68030016;
}  // namespace chart_dispid

// Dispatch entries of the frame, inside a class's BEGIN_DISPATCH_MAP.
#define CHART_CONTROL_DISPATCH_ENTRIES()                                                                             \
    DISP_METHOD(L"IDTMControl_Init", chart_dispid::kInit, &_DispatchMapClass::IDTMControl_Init, VT_EMPTY,            \
                VT_DISPATCH)                                                                                         \
    DISP_PROPERTY(L"IDtmControl_DataMode", chart_dispid::kDataMode, &_DispatchMapClass::get_IDtmControl_DataMode,    \
                  &_DispatchMapClass::put_IDtmControl_DataMode, VT_I4)                                               \
    DISP_PROPERTY(L"IDtmControl_Name", chart_dispid::kName, &_DispatchMapClass::get_IDtmControl_Name,                \
                  &_DispatchMapClass::put_IDtmControl_Name, VT_BSTR)                                                 \
    DISP_PROPERTY(L"IDtmControl_Enable", chart_dispid::kEnable, &_DispatchMapClass::get_IDtmControl_Enable,          \
                  &_DispatchMapClass::put_IDtmControl_Enable, VT_BOOL)                                               \
    DISP_PROPERTY(L"IDtmControl_Visible", chart_dispid::kVisible, &_DispatchMapClass::get_IDtmControl_Visible,       \
                  &_DispatchMapClass::put_IDtmControl_Visible, VT_BOOL)
// IDtmControl_GenericDtm and IDtmControl_DtmContainer (all but the dynamic gauge).
#define CHART_CONTROL_HOST_DISPATCH_ENTRIES()                                                                        \
    DISP_PROPERTY(L"IDtmControl_GenericDtm", chart_dispid::kGenericDtm, &_DispatchMapClass::get_IDtmControl_GenericDtm, \
                  &_DispatchMapClass::put_IDtmControl_GenericDtm, VT_DISPATCH)                                       \
    DISP_PROPERTY(L"IDtmControl_DtmContainer", chart_dispid::kDtmContainer,                                          \
                  &_DispatchMapClass::get_IDtmControl_DtmContainer, &_DispatchMapClass::put_IDtmControl_DtmContainer, \
                  VT_DISPATCH)
// The appearance members.
#define CHART_APPEARANCE_DISPATCH_ENTRIES()                                                                          \
    DISP_PROPERTY(L"BackColor", chart_dispid::kBackColor, &_DispatchMapClass::get_BackColor,                         \
                  &_DispatchMapClass::put_BackColor, VT_I4)                                                          \
    DISP_PROPERTY(L"MousePointer", chart_dispid::kMousePointer, &_DispatchMapClass::get_MousePointer,                \
                  &_DispatchMapClass::put_MousePointer, VT_I2)                                                       \
    DISP_PROPERTY(L"MouseIcon", chart_dispid::kMouseIcon, &_DispatchMapClass::get_MouseIcon,                         \
                  &_DispatchMapClass::putref_MouseIcon, VT_DISPATCH)                                                 \
    DISP_PROPERTY(L"ToolTipText", chart_dispid::kToolTipText, &_DispatchMapClass::get_ToolTipText,                   \
                  &_DispatchMapClass::put_ToolTipText, VT_BSTR)                                                      \
    DISP_METHOD(L"getNoOfCharts", chart_dispid::kGetNoOfCharts, &_DispatchMapClass::getNoOfCharts, VT_I2)

namespace wren::controls {

// Core: ChartFrame or a class built on it (SingleItemChart, RangeGauge).
template <class T, const CLSID* pclsid, class Interface, const IID* piidEvents, class Core = ChartFrame>
class ChartControl : public UserControl<T, pclsid, Interface, piidEvents>, public DtmControlOverDefault, public Core {
public:
    using Frame = ChartControl;

    // IDtmControl under the own interface's names.
    STDMETHOD(IDTMControl_Init)(IGenericDtm* genericDtm) override { return this->InitFrame(genericDtm); }
    STDMETHOD(get_IDtmControl_GenericDtm)(IGenericDtm** genericDtm) override { return NoObject(genericDtm); }
    STDMETHOD(put_IDtmControl_GenericDtm)(IGenericDtm*) override { return S_OK; }
    STDMETHOD(get_IDtmControl_DtmContainer)(IDtmContainerControl** container) override { return NoObject(container); }
    STDMETHOD(put_IDtmControl_DtmContainer)(IDtmContainerControl*) override { return S_OK; }
    STDMETHOD(get_IDtmControl_DataMode)(LONG* dataMode) override
    {
        if (dataMode == nullptr) return E_POINTER;
        *dataMode = this->m_dataMode;
        return S_OK;
    }
    STDMETHOD(put_IDtmControl_DataMode)(LONG dataMode) override { return this->PutDataMode(dataMode); }
    STDMETHOD(get_IDtmControl_Name)(BSTR* name) override { return this->GetName(name); }
    STDMETHOD(put_IDtmControl_Name)(BSTR name) override { return this->PutName(name, L"IDtmControl_Name"); }
    STDMETHOD(get_IDtmControl_Enable)(VARIANT_BOOL* enable) override { return Flag(this->m_enableFlag, enable); }
    STDMETHOD(put_IDtmControl_Enable)(VARIANT_BOOL enable) override { return this->PutEnable(enable); }
    STDMETHOD(get_IDtmControl_Visible)(VARIANT_BOOL* visible) override { return Flag(this->m_visibleFlag, visible); }
    STDMETHOD(put_IDtmControl_Visible)(VARIANT_BOOL visible) override { return this->PutVisible(visible); }

    // Appearance (declared by IChartAppearanceMembers; unused by the surfaces).
    STDMETHOD(get_BackColor)(OLE_COLOR* colour) { return this->GetBackColor(colour); }
    STDMETHOD(put_BackColor)(OLE_COLOR colour) { return this->PutBackColor(colour); }
    STDMETHOD(get_MousePointer)(SHORT* pointer)
    {
        if (pointer == nullptr) return E_POINTER;
        *pointer = 0;
        return S_OK;
    }
    STDMETHOD(put_MousePointer)(SHORT)
    {
        this->Report(L"MousePointer");
        return S_OK;
    }
    STDMETHOD(get_MouseIcon)(IPictureDisp** icon) { return NoObject(icon); }
    STDMETHOD(putref_MouseIcon)(IPictureDisp*)
    {
        this->Report(L"MouseIcon");
        return S_OK;
    }
    STDMETHOD(get_ToolTipText)(BSTR* text) { return this->GetToolTipText(text); }
    STDMETHOD(put_ToolTipText)(BSTR text) { return this->PutToolTipText(text); }
    STDMETHOD(getNoOfCharts)(SHORT* count)
    {
        if (count == nullptr) return E_POINTER;
        *count = 1;
        return S_OK;
    }

    // The frame's part of the user control's life.
    HRESULT UserControl_InitProperties() override
    {
        return this->m_info.family == ChartFamily::Gauge ? ApplyNewControlDefaults(*this) : S_OK;
    }
    HRESULT UserControl_ReadProperties(PropertyBag& PropBag) override { return this->ReadProperties(PropBag); }
    HRESULT UserControl_WriteProperties(PropertyBag& PropBag) override { return this->WriteProperties(PropBag); }
    void UserControl_Terminate() override { this->ReleaseOnTerminate(); }

protected:
    template <class... CoreArgs>
    ChartControl(const wchar_t* className, const ChartClassInfo& info, CoreArgs&&... coreArgs)
        : UserControl<T, pclsid, Interface, piidEvents>(className),
          Core(static_cast<UserControlBase&>(*this), info, std::forward<CoreArgs>(coreArgs)...)
    {
    }

    template <class I>
    static HRESULT NoObject(I** out)
    {
        if (out == nullptr) return E_POINTER;
        *out = nullptr;
        return S_OK;
    }
    static HRESULT Flag(bool flag, VARIANT_BOOL* out)
    {
        if (out == nullptr) return E_POINTER;
        *out = flag ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
};

}  // namespace wren::controls
