#pragma once
// DTMDataGuageControl: the data gauge, a user control that shows one device value on a half-circle
// dial (DataGaugeDrawing.h) in its chart viewer ChartViewer1, with the caption on Label1 above it.
//
// The host drives it through IDtmControl, the subscription interfaces and its own dual interface:
// Init (logger, translation provider, background colour, caption), the gauge definition
// (GaugeDataDef, read by ReadGaugeNode), the item list (SubscriptionItems: unit, lower and upper
// range items, its own item, the limit items, one empty slot), the enumeration of the unit item,
// then every received value (UpdateSubscriptionValues). The dial is drawn anew for every value of
// its own item once both range values have arrived; the unit and range values only store.
//
// - Setters store, then report the change under the member's name (the persisted key).
// - SetDeviceValue, Value let, SubscriptionItems get, UpdateSubscriptionValues, ReadGaugeNode,
//   createChart and the tooltip refresh log a failure ("<member text><number> ,Description =
//   <description>") and succeed; every other member returns its failure.
// - The tooltip over the dial is made anew for each data item definition; the previous tooltip
//   window is destroyed first, so a control holds one at most.
//
// User-interface thread only.

#include "controls/DTMControlsWrenR1.h"
#include "controls/DtmControlOverDefault.h"
#include "controls/chart/DataGaugeDrawing.h"
#include "controls/chart/DataMembers.h"
#include "controls/chart/GaugeDefinition.h"
#include "controls/chart/PersistedProperties.h"
#include "platform/gendtm/ChartInterfaces.h"
#include "platform/gendtm/ContainerControl.h"
#include "platform/gendtm/ControlInterfaces.h"
#include "platform/gendtm/GenericDtm.h"
#include "platform/usercontrol/UserControl.h"

#include <string>
#include <vector>

DECLARE_CLSID(DTMDataGuageControl, "6B9B8DBB-36D9-49C3-9500-E25555B8F1DB");
DECLARE_IID(_DTMDataGuageControl, "302FAFEC-945A-420B-AE48-59924CCD71AC");
inline constexpr IID DIID___DTMDataGuageControl = GuidFromLiteral("5D3E1C27-8A44-4F0B-9E61-2B7C0D9A4E18");

// The data gauge's own dual interface (members of IDtmControl, of the data-control contract, of the
// enumeration and subscription interfaces under their prefixed names, and the gauge's own).
struct _DTMDataGuageControl : IDispatch {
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

    STDMETHOD(get_BackColor)(OLE_COLOR* colour) PURE;
    STDMETHOD(put_BackColor)(OLE_COLOR colour) PURE;
    STDMETHOD(get_MousePointer)(SHORT* pointer) PURE;
    STDMETHOD(put_MousePointer)(SHORT pointer) PURE;
    STDMETHOD(get_MouseIcon)(IPictureDisp** icon) PURE;
    STDMETHOD(putref_MouseIcon)(IPictureDisp* icon) PURE;
    STDMETHOD(get_ToolTipText)(BSTR* text) PURE;
    STDMETHOD(put_ToolTipText)(BSTR text) PURE;
    STDMETHOD(getNoOfCharts)(SHORT* count) PURE;

    STDMETHOD(get_IDTMDataControl_Active)(VARIANT_BOOL* active) PURE;
    STDMETHOD(put_IDTMDataControl_Active)(VARIANT_BOOL active) PURE;
    STDMETHOD(get_IDTMDataControl_CanSubscribe)(VARIANT_BOOL* canSubscribe) PURE;
    STDMETHOD(put_IDTMDataControl_CanSubscribe)(VARIANT_BOOL canSubscribe) PURE;
    STDMETHOD(get_IDTMDataControl_Source)(LONG* source) PURE;
    STDMETHOD(put_IDTMDataControl_Source)(LONG source) PURE;
    STDMETHOD(get_IDTMDataControl_Name)(BSTR* name) PURE;
    STDMETHOD(put_IDTMDataControl_Name)(BSTR name) PURE;
    STDMETHOD(get_IDTMDataControl_Caption)(BSTR* caption) PURE;
    STDMETHOD(put_IDTMDataControl_Caption)(BSTR caption) PURE;
    STDMETHOD(get_IDTMDataControl_Value)(VARIANT* value) PURE;
    STDMETHOD(put_IDTMDataControl_Value)(VARIANT value) PURE;
    STDMETHOD(IDTMDataControl_SetUserValue)(VARIANT value) PURE;
    STDMETHOD(IDTMDataControl_SetDeviceValue)(VARIANT value) PURE;
    STDMETHOD(IDTMDataControl_Validate)(VARIANT_BOOL* valid) PURE;
    STDMETHOD(IDTMDataControl_ErrorString)(BSTR* text) PURE;
    STDMETHOD(get_IDTMDataControl_DataItemDef)(IDispatch** node) PURE;
    STDMETHOD(putref_IDTMDataControl_DataItemDef)(IDispatch* node) PURE;
    STDMETHOD(get_IDTMDataControl_DeviceDataDef)(IDispatch** node) PURE;
    STDMETHOD(putref_IDTMDataControl_DeviceDataDef)(IDispatch* node) PURE;
    STDMETHOD(get_IDTMEnumeration_EnumDataDef)(IDispatch** node) PURE;
    STDMETHOD(putref_IDTMEnumeration_EnumDataDef)(IDispatch* node) PURE;

    STDMETHOD(get_DTMDataGaugeControl_Unit)(BSTR* item) PURE;
    STDMETHOD(put_DTMDataGaugeControl_Unit)(BSTR item) PURE;
    STDMETHOD(get_DTMDataGaugeControl_LowerRange)(BSTR* item) PURE;
    STDMETHOD(put_DTMDataGaugeControl_LowerRange)(BSTR item) PURE;
    STDMETHOD(get_DTMDataGaugeControl_UpperRange)(BSTR* item) PURE;
    STDMETHOD(put_DTMDataGaugeControl_UpperRange)(BSTR item) PURE;

    STDMETHOD(get_IDtmDataSubscriptionControl_SubscriptionItems)(SAFEARRAY** items) PURE;
    STDMETHOD(put_IDtmDataSubscriptionControl_SubscriptionItems)(SAFEARRAY* items) PURE;
    STDMETHOD(IDtmDataSubscriptionControl_UpdateSubscriptionValues)(BSTR name, VARIANT value) PURE;
    STDMETHOD(get_IDtmDataSubscriptionControlRange_GaugeDataDef)(IDispatch** node) PURE;
    STDMETHOD(putref_IDtmDataSubscriptionControlRange_GaugeDataDef)(IDispatch* node) PURE;
    STDMETHOD(ReadGaugeNode)() PURE;
    STDMETHOD(createChart)() PURE;

protected:
    ~_DTMDataGuageControl() = default;
};

// DISPIDs of the own interface: properties from 0x68030000, methods from 0x60030000.
namespace dtm_data_gauge {
inline constexpr DISPID kInit = 0x60030000;
inline constexpr DISPID kGetNoOfCharts = 0x60030001;
inline constexpr DISPID kSetUserValue = 0x60030002;
inline constexpr DISPID kSetDeviceValue = 0x60030003;
inline constexpr DISPID kValidate = 0x60030004;
inline constexpr DISPID kErrorString = 0x60030005;
inline constexpr DISPID kUpdateSubscriptionValues = 0x60030006;
inline constexpr DISPID kReadGaugeNode = 0x60030007;
inline constexpr DISPID kCreateChart = 0x60030008;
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
inline constexpr DISPID kSubscriptionItems = 0x68030016;
inline constexpr DISPID kGaugeDataDef = 0x68030017;
}  // namespace dtm_data_gauge

class cTooltip;

namespace wren::controls {

class DTMDataGuageControl : public UserControl<DTMDataGuageControl, &CLSID_DTMDataGuageControl, _DTMDataGuageControl,
                                               &DIID___DTMDataGuageControl>,
                            public DtmControlOverDefault,
                            public IDispatchImpl<IDTMEnumeration>,
                            public IDispatchImpl<IDTMEnumeration1>,
                            public IDispatchImpl<IDtmDataSubscriptionControl>,
                            public IDispatchImpl<IDtmDataSubscriptionControlRange>,
                            private PersistedMembers,
                            private DataGaugeHost {
public:
    DTMDataGuageControl();
    ~DTMDataGuageControl() override;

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
        DISP_METHOD(L"IDTMControl_Init", dtm_data_gauge::kInit, &DTMDataGuageControl::IDTMControl_Init, VT_EMPTY,
                    VT_DISPATCH)
        DISP_PROPERTY(L"IDtmControl_GenericDtm", dtm_data_gauge::kGenericDtm,
                      &DTMDataGuageControl::get_IDtmControl_GenericDtm,
                      &DTMDataGuageControl::put_IDtmControl_GenericDtm, VT_DISPATCH)
        DISP_PROPERTY(L"IDtmControl_DtmContainer", dtm_data_gauge::kDtmContainer,
                      &DTMDataGuageControl::get_IDtmControl_DtmContainer,
                      &DTMDataGuageControl::put_IDtmControl_DtmContainer, VT_DISPATCH)
        DISP_PROPERTY(L"IDtmControl_DataMode", dtm_data_gauge::kDataMode,
                      &DTMDataGuageControl::get_IDtmControl_DataMode, &DTMDataGuageControl::put_IDtmControl_DataMode,
                      VT_I4)
        DISP_PROPERTY(L"IDtmControl_Name", dtm_data_gauge::kName, &DTMDataGuageControl::get_IDtmControl_Name,
                      &DTMDataGuageControl::put_IDtmControl_Name, VT_BSTR)
        DISP_PROPERTY(L"IDtmControl_Enable", dtm_data_gauge::kEnable, &DTMDataGuageControl::get_IDtmControl_Enable,
                      &DTMDataGuageControl::put_IDtmControl_Enable, VT_BOOL)
        DISP_PROPERTY(L"IDtmControl_Visible", dtm_data_gauge::kVisible, &DTMDataGuageControl::get_IDtmControl_Visible,
                      &DTMDataGuageControl::put_IDtmControl_Visible, VT_BOOL)
        DISP_PROPERTY(L"BackColor", dtm_data_gauge::kBackColor, &DTMDataGuageControl::get_BackColor,
                      &DTMDataGuageControl::put_BackColor, VT_I4)
        DISP_PROPERTY(L"MousePointer", dtm_data_gauge::kMousePointer, &DTMDataGuageControl::get_MousePointer,
                      &DTMDataGuageControl::put_MousePointer, VT_I2)
        DISP_PROPERTY(L"MouseIcon", dtm_data_gauge::kMouseIcon, &DTMDataGuageControl::get_MouseIcon,
                      &DTMDataGuageControl::putref_MouseIcon, VT_DISPATCH)
        DISP_PROPERTY(L"ToolTipText", dtm_data_gauge::kToolTipText, &DTMDataGuageControl::get_ToolTipText,
                      &DTMDataGuageControl::put_ToolTipText, VT_BSTR)
        DISP_METHOD(L"getNoOfCharts", dtm_data_gauge::kGetNoOfCharts, &DTMDataGuageControl::getNoOfCharts, VT_I2)
        DISP_PROPERTY(L"IDTMDataControl_Active", dtm_data_gauge::kActive,
                      &DTMDataGuageControl::get_IDTMDataControl_Active,
                      &DTMDataGuageControl::put_IDTMDataControl_Active, VT_BOOL)
        DISP_PROPERTY(L"IDTMDataControl_CanSubscribe", dtm_data_gauge::kCanSubscribe,
                      &DTMDataGuageControl::get_IDTMDataControl_CanSubscribe,
                      &DTMDataGuageControl::put_IDTMDataControl_CanSubscribe, VT_BOOL)
        DISP_PROPERTY(L"IDTMDataControl_Source", dtm_data_gauge::kSource,
                      &DTMDataGuageControl::get_IDTMDataControl_Source,
                      &DTMDataGuageControl::put_IDTMDataControl_Source, VT_I4)
        DISP_PROPERTY(L"IDTMDataControl_Name", dtm_data_gauge::kDataName,
                      &DTMDataGuageControl::get_IDTMDataControl_Name, &DTMDataGuageControl::put_IDTMDataControl_Name,
                      VT_BSTR)
        DISP_PROPERTY(L"IDTMDataControl_Caption", dtm_data_gauge::kCaption,
                      &DTMDataGuageControl::get_IDTMDataControl_Caption,
                      &DTMDataGuageControl::put_IDTMDataControl_Caption, VT_BSTR)
        DISP_PROPERTY(L"IDTMDataControl_Value", dtm_data_gauge::kValue, &DTMDataGuageControl::get_IDTMDataControl_Value,
                      &DTMDataGuageControl::put_IDTMDataControl_Value, VT_VARIANT)
        DISP_METHOD(L"IDTMDataControl_SetUserValue", dtm_data_gauge::kSetUserValue,
                    &DTMDataGuageControl::IDTMDataControl_SetUserValue, VT_EMPTY, VT_VARIANT)
        DISP_METHOD(L"IDTMDataControl_SetDeviceValue", dtm_data_gauge::kSetDeviceValue,
                    &DTMDataGuageControl::IDTMDataControl_SetDeviceValue, VT_EMPTY, VT_VARIANT)
        DISP_METHOD(L"IDTMDataControl_Validate", dtm_data_gauge::kValidate,
                    &DTMDataGuageControl::IDTMDataControl_Validate, VT_BOOL)
        DISP_METHOD(L"IDTMDataControl_ErrorString", dtm_data_gauge::kErrorString,
                    &DTMDataGuageControl::IDTMDataControl_ErrorString, VT_BSTR)
        DISP_PROPERTY(L"IDTMDataControl_DataItemDef", dtm_data_gauge::kDataItemDef,
                      &DTMDataGuageControl::get_IDTMDataControl_DataItemDef,
                      &DTMDataGuageControl::putref_IDTMDataControl_DataItemDef, VT_DISPATCH)
        DISP_PROPERTY(L"IDTMDataControl_DeviceDataDef", dtm_data_gauge::kDeviceDataDef,
                      &DTMDataGuageControl::get_IDTMDataControl_DeviceDataDef,
                      &DTMDataGuageControl::putref_IDTMDataControl_DeviceDataDef, VT_DISPATCH)
        DISP_PROPERTY(L"IDTMEnumeration_EnumDataDef", dtm_data_gauge::kEnumDataDef,
                      &DTMDataGuageControl::get_IDTMEnumeration_EnumDataDef,
                      &DTMDataGuageControl::putref_IDTMEnumeration_EnumDataDef, VT_DISPATCH)
        DISP_PROPERTY(L"DTMDataGaugeControl_Unit", dtm_data_gauge::kUnit,
                      &DTMDataGuageControl::get_DTMDataGaugeControl_Unit,
                      &DTMDataGuageControl::put_DTMDataGaugeControl_Unit, VT_BSTR)
        DISP_PROPERTY(L"DTMDataGaugeControl_LowerRange", dtm_data_gauge::kLowerRange,
                      &DTMDataGuageControl::get_DTMDataGaugeControl_LowerRange,
                      &DTMDataGuageControl::put_DTMDataGaugeControl_LowerRange, VT_BSTR)
        DISP_PROPERTY(L"DTMDataGaugeControl_UpperRange", dtm_data_gauge::kUpperRange,
                      &DTMDataGuageControl::get_DTMDataGaugeControl_UpperRange,
                      &DTMDataGuageControl::put_DTMDataGaugeControl_UpperRange, VT_BSTR)
        DISP_PROPERTY(L"IDtmDataSubscriptionControl_SubscriptionItems", dtm_data_gauge::kSubscriptionItems,
                      &DTMDataGuageControl::get_IDtmDataSubscriptionControl_SubscriptionItems,
                      &DTMDataGuageControl::put_IDtmDataSubscriptionControl_SubscriptionItems, VT_ARRAY | VT_BSTR)
        DISP_METHOD(L"IDtmDataSubscriptionControl_UpdateSubscriptionValues", dtm_data_gauge::kUpdateSubscriptionValues,
                    &DTMDataGuageControl::IDtmDataSubscriptionControl_UpdateSubscriptionValues, VT_EMPTY, VT_BSTR,
                    VT_VARIANT)
        DISP_PROPERTY(L"IDtmDataSubscriptionControlRange_GaugeDataDef", dtm_data_gauge::kGaugeDataDef,
                      &DTMDataGuageControl::get_IDtmDataSubscriptionControlRange_GaugeDataDef,
                      &DTMDataGuageControl::putref_IDtmDataSubscriptionControlRange_GaugeDataDef, VT_DISPATCH)
        DISP_METHOD(L"ReadGaugeNode", dtm_data_gauge::kReadGaugeNode, &DTMDataGuageControl::ReadGaugeNode, VT_EMPTY)
        DISP_METHOD(L"createChart", dtm_data_gauge::kCreateChart, &DTMDataGuageControl::createChart, VT_EMPTY)
    END_DISPATCH_MAP()

    BEGIN_MSG_MAP(DTMDataGuageControl)
        CHAIN_MSG_MAP(UserControlMap)
    END_MSG_MAP()

    HRESULT CreateConstituents() override;
    HRESULT UserControl_InitProperties() override;
    HRESULT UserControl_ReadProperties(PropertyBag& PropBag) override;
    HRESULT UserControl_WriteProperties(PropertyBag& PropBag) override;
    void UserControl_Resize() override;
    void UserControl_Terminate() override;

    // _DTMDataGuageControl
    STDMETHOD(IDTMControl_Init)(IGenericDtm* genericDtm) override;
    STDMETHOD(get_IDtmControl_GenericDtm)(IGenericDtm** genericDtm) override;
    STDMETHOD(put_IDtmControl_GenericDtm)(IGenericDtm* genericDtm) override;
    STDMETHOD(get_IDtmControl_DtmContainer)(IDtmContainerControl** container) override;
    STDMETHOD(put_IDtmControl_DtmContainer)(IDtmContainerControl* container) override;
    STDMETHOD(get_IDtmControl_DataMode)(LONG* dataMode) override;
    STDMETHOD(put_IDtmControl_DataMode)(LONG dataMode) override;
    STDMETHOD(get_IDtmControl_Name)(BSTR* name) override;
    STDMETHOD(put_IDtmControl_Name)(BSTR name) override;
    STDMETHOD(get_IDtmControl_Enable)(VARIANT_BOOL* enable) override;
    STDMETHOD(put_IDtmControl_Enable)(VARIANT_BOOL enable) override;
    STDMETHOD(get_IDtmControl_Visible)(VARIANT_BOOL* visible) override;
    STDMETHOD(put_IDtmControl_Visible)(VARIANT_BOOL visible) override;
    STDMETHOD(get_BackColor)(OLE_COLOR* colour) override;
    STDMETHOD(put_BackColor)(OLE_COLOR colour) override;
    STDMETHOD(get_MousePointer)(SHORT* pointer) override;
    STDMETHOD(put_MousePointer)(SHORT pointer) override;
    STDMETHOD(get_MouseIcon)(IPictureDisp** icon) override;
    STDMETHOD(putref_MouseIcon)(IPictureDisp* icon) override;
    STDMETHOD(get_ToolTipText)(BSTR* text) override;
    STDMETHOD(put_ToolTipText)(BSTR text) override;
    STDMETHOD(getNoOfCharts)(SHORT* count) override;
    STDMETHOD(get_IDTMDataControl_Active)(VARIANT_BOOL* active) override;
    STDMETHOD(put_IDTMDataControl_Active)(VARIANT_BOOL active) override;
    STDMETHOD(get_IDTMDataControl_CanSubscribe)(VARIANT_BOOL* canSubscribe) override;
    STDMETHOD(put_IDTMDataControl_CanSubscribe)(VARIANT_BOOL canSubscribe) override;
    STDMETHOD(get_IDTMDataControl_Source)(LONG* source) override;
    STDMETHOD(put_IDTMDataControl_Source)(LONG source) override;
    STDMETHOD(get_IDTMDataControl_Name)(BSTR* name) override;
    STDMETHOD(put_IDTMDataControl_Name)(BSTR name) override;
    STDMETHOD(get_IDTMDataControl_Caption)(BSTR* caption) override;
    STDMETHOD(put_IDTMDataControl_Caption)(BSTR caption) override;
    STDMETHOD(get_IDTMDataControl_Value)(VARIANT* value) override;
    STDMETHOD(put_IDTMDataControl_Value)(VARIANT value) override;
    STDMETHOD(IDTMDataControl_SetUserValue)(VARIANT value) override;
    STDMETHOD(IDTMDataControl_SetDeviceValue)(VARIANT value) override;
    STDMETHOD(IDTMDataControl_Validate)(VARIANT_BOOL* valid) override;
    STDMETHOD(IDTMDataControl_ErrorString)(BSTR* text) override;
    STDMETHOD(get_IDTMDataControl_DataItemDef)(IDispatch** node) override;
    STDMETHOD(putref_IDTMDataControl_DataItemDef)(IDispatch* node) override;
    STDMETHOD(get_IDTMDataControl_DeviceDataDef)(IDispatch** node) override;
    STDMETHOD(putref_IDTMDataControl_DeviceDataDef)(IDispatch* node) override;
    STDMETHOD(get_IDTMEnumeration_EnumDataDef)(IDispatch** node) override;
    STDMETHOD(putref_IDTMEnumeration_EnumDataDef)(IDispatch* node) override;
    STDMETHOD(get_DTMDataGaugeControl_Unit)(BSTR* item) override;
    STDMETHOD(put_DTMDataGaugeControl_Unit)(BSTR item) override;
    STDMETHOD(get_DTMDataGaugeControl_LowerRange)(BSTR* item) override;
    STDMETHOD(put_DTMDataGaugeControl_LowerRange)(BSTR item) override;
    STDMETHOD(get_DTMDataGaugeControl_UpperRange)(BSTR* item) override;
    STDMETHOD(put_DTMDataGaugeControl_UpperRange)(BSTR item) override;
    STDMETHOD(get_IDtmDataSubscriptionControl_SubscriptionItems)(SAFEARRAY** items) override;
    STDMETHOD(put_IDtmDataSubscriptionControl_SubscriptionItems)(SAFEARRAY* items) override;
    STDMETHOD(IDtmDataSubscriptionControl_UpdateSubscriptionValues)(BSTR name, VARIANT value) override;
    STDMETHOD(get_IDtmDataSubscriptionControlRange_GaugeDataDef)(IDispatch** node) override;
    STDMETHOD(putref_IDtmDataSubscriptionControlRange_GaugeDataDef)(IDispatch* node) override;
    STDMETHOD(ReadGaugeNode)() override;
    STDMETHOD(createChart)() override;

    // IDTMEnumeration, IDTMEnumeration1
    STDMETHOD(get_EnumDataDef)(IDispatch** node) override { return get_IDTMEnumeration_EnumDataDef(node); }
    STDMETHOD(putref_EnumDataDef)(IDispatch* node) override { return putref_IDTMEnumeration_EnumDataDef(node); }
    STDMETHOD(UpdateEnumString)(BSTR code, BSTR label) override;
    // IDtmDataSubscriptionControl, IDtmDataSubscriptionControlRange
    STDMETHOD(get_SubscriptionItems)(SAFEARRAY** items) override
    {
        return get_IDtmDataSubscriptionControl_SubscriptionItems(items);
    }
    STDMETHOD(put_SubscriptionItems)(SAFEARRAY* items) override
    {
        return put_IDtmDataSubscriptionControl_SubscriptionItems(items);
    }
    STDMETHOD(UpdateSubscriptionValues)(BSTR name, VARIANT value) override
    {
        return IDtmDataSubscriptionControl_UpdateSubscriptionValues(name, value);
    }
    STDMETHOD(get_GaugeDataDef)(IDispatch** node) override
    {
        return get_IDtmDataSubscriptionControlRange_GaugeDataDef(node);
    }
    STDMETHOD(putref_GaugeDataDef)(IDispatch* node) override
    {
        return putref_IDtmDataSubscriptionControlRange_GaugeDataDef(node);
    }

    // The container's background colour (white for a fresh device context); without a container
    // window, the background colour of the control's own surface.
    LONG GetContainerBackColor();

    // For tests: the tooltip window held (null: none), the caption label and the viewer.
    HWND TooltipWindowForTesting() const;
    Label* CaptionLabel() const { return Label1; }
    ActiveXConstituent* Viewer() const { return ChartViewer1; }

private:
    // PersistedMembers
    HRESULT Get(PersistedMember member, VARIANT* value) override;
    HRESULT Put(PersistedMember member, const VARIANT& value) override;
    LONG ContainerBackColor() override { return GetContainerBackColor(); }
    // DataGaugeHost
    void SetPicture(IPicture* picture) override;
    HRESULT SetValue(const VARIANT& value) override { return put_IDTMDataControl_Value(value); }
    HRESULT LogError(const std::wstring& line) override;

    // "<text><number> ,Description = <description>" at error level.
    void LogFailure(const wchar_t* text, HRESULT failure);
    void UpdateGuageControl();
    void CreateTooltip(LONG firstWindow, LONG secondWindow);
    HRESULT ShowCaption();
    HRESULT PutText(std::wstring& field, BSTR text, const wchar_t* key);
    HRESULT PutFlag(bool& field, VARIANT_BOOL flag, const wchar_t* key);

    Label* Label1 = nullptr;
    ActiveXConstituent* ChartViewer1 = nullptr;

    CComPtr<_Logger> m_logger;
    CComPtr<IGenericDtm> m_dtm;
    std::wstring m_name;
    bool m_enabled = true;
    bool m_visible = true;
    LONG m_dataMode = kDefaultDataMode;
    std::wstring m_toolTipText;
    cTooltip* m_tooltip = nullptr;  // a reference held

    CComVariant m_value{L""};
    std::wstring m_caption;
    bool m_active = true;
    bool m_canSubscribe = true;
    LONG m_source = 0;
    CComPtr<IXMLDOMNode> m_dataItemNode, m_deviceDataNode, m_enumNode, m_gaugeNode;
    DataItemRecord m_dataItem;
    EnumerationEntries m_entries;
    std::wstring m_unit;
    GaugeDefinition m_definition;  // the range item names, pointer colour and limits
    CComVariant m_lowerValue, m_upperValue, m_unitValue;
    std::vector<CComVariant> m_limitValues;
    bool m_limitValuesSized = false;
};

}  // namespace wren::controls
