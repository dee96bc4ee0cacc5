#pragma once
// DTMDateTimeControl: a data item whose value is a date, or a date and time, shown and picked in a
// date/time picker.
//
// - Value put: the picker's custom format becomes the item's "formatString"; Value and
//   PreviousValue the value; the picker's date the value as a date (a date, a number of days since
//   30 December 1899, or a text read in the user's locale). A value that is no date is logged
//   ("Error on IDTMDataControl_Value") and the picker keeps its date.
// - Value get: the picker's date as text in the format pattern, or the locale's general date form
//   while no pattern has been given. One pattern language, the picker's (d dd ddd dddd, M MM MMM
//   MMMM, y yy yyyy, h hh H HH, m mm, s ss, t tt, 'quoted'), serves the display and the text.
// - A user change (the picker's change against the date when Hot was last cleared; its click and
//   key press against the date last set) puts Hot to whether the dates differ, then tells the
//   container. Failures in these handlers are logged and the control goes on.
// - Hot True colours the picker yellow and sets the indicator to 102 unless it shows 104; Hot False
//   clears the indicator, restores the window colour and takes the picker's date as the clean one.
// - SetDeviceValue is ignored while hot; SetUserValue does nothing; Access is only kept.
//
// User-interface thread only.

#include "controls/DtmControlOverDefault.h"
#include "controls/Logger.h"
#include "controls/Tooltip.h"
#include "controls/data/DataControl.h"
#include "platform/usercontrol/UserControl.h"
#include "platform/xml/XmlDom.h"

#include <string>

DECLARE_CLSID(DTMDateTimeControl, "CA365D21-99D8-48A6-B90A-8C0B8079D302");
DECLARE_IID(_DTMDateTimeControl, "DFF5F8AB-AD1C-4E61-85C2-7D007F14B61A");
inline constexpr IID DIID___DTMDateTimeControl = GuidFromLiteral("3E8C5B20-4B71-4D0A-9E55-6C1D2F7A8B90");

// The default interface: its members are reached late-bound (the dispatch table).
struct _DTMDateTimeControl : IDispatch {
protected:
    ~_DTMDateTimeControl() = default;
};

namespace date_time {

inline constexpr DISPID kToolTipText = 0x68030000;
inline constexpr DISPID kVisible = 0x68030001;
inline constexpr DISPID kEnable = 0x68030002;
inline constexpr DISPID kDataName = 0x68030003;
inline constexpr DISPID kDeviceDataDef = 0x68030004;
inline constexpr DISPID kDataItemDef = 0x68030005;
inline constexpr DISPID kCanSubscribe = 0x68030006;
inline constexpr DISPID kActive = 0x68030007;
inline constexpr DISPID kPreviousValue = 0x68030008;
inline constexpr DISPID kValue = 0x68030009;
inline constexpr DISPID kAccess = 0x6803000a;
inline constexpr DISPID kSource = 0x6803000b;
inline constexpr DISPID kHot = 0x6803000c;
inline constexpr DISPID kName = 0x6803000d;
inline constexpr DISPID kDataMode = 0x6803000e;
inline constexpr DISPID kGenericDtm = 0x6803000f;
inline constexpr DISPID kDtmContainer = 0x68030010;
inline constexpr DISPID kInit = 0x60030011;
inline constexpr DISPID kSetDeviceValue = 0x60030012;
inline constexpr DISPID kSetUserValue = 0x60030013;
inline constexpr DISPID kErrorString = 0x60030014;
inline constexpr DISPID kIsError = 0x60030015;
inline constexpr DISPID kCanWrite = 0x60030016;
inline constexpr DISPID kSetMode = 0x60030017;
inline constexpr DISPID kValidate = 0x60030018;

}  // namespace date_time

class DTMDateTimeControl : public wren::UserControl<DTMDateTimeControl, &CLSID_DTMDateTimeControl, _DTMDateTimeControl,
                                                    &DIID___DTMDateTimeControl>,
                           public DtmControlOverDefault,
                           public wren::controls::DataControlOverDefault {
public:
    DTMDateTimeControl() : UserControl(L"DTMDateTimeControl") {}

    BEGIN_COM_MAP(DTMDateTimeControl)
        COM_INTERFACE_ENTRY(_DTMDateTimeControl)
        COM_INTERFACE_ENTRY2(IDispatch, _DTMDateTimeControl)
        COM_INTERFACE_ENTRY(IDtmControl)
        COM_INTERFACE_ENTRY(IDTMDataControl)
        USER_CONTROL_COM_ENTRIES()
    END_COM_MAP()

    BEGIN_DISPATCH_MAP(DTMDateTimeControl)
        // clang-format off
        DISP_PROPERTY(L"ToolTipText", date_time::kToolTipText, &DTMDateTimeControl::get_ToolTipText, &DTMDateTimeControl::put_ToolTipText, VT_BSTR)
        DISP_PROPERTY(L"IDtmControl_Visible", date_time::kVisible, &DTMDateTimeControl::get_IDtmControl_Visible, &DTMDateTimeControl::put_IDtmControl_Visible, VT_BOOL)
        DISP_PROPERTY(L"IDtmControl_Enable", date_time::kEnable, &DTMDateTimeControl::get_IDtmControl_Enable, &DTMDateTimeControl::put_IDtmControl_Enable, VT_BOOL)
        DISP_PROPERTY(L"IDTMDataControl_Name", date_time::kDataName, &DTMDateTimeControl::get_IDtmControl_Name, &DTMDateTimeControl::put_IDtmControl_Name, VT_BSTR)
        DISP_PROPERTY(L"IDTMDataControl_DeviceDataDef", date_time::kDeviceDataDef, &DTMDateTimeControl::get_IDTMDataControl_DeviceDataDef, &DTMDateTimeControl::putref_IDTMDataControl_DeviceDataDef, VT_DISPATCH)
        DISP_PROPERTY(L"IDTMDataControl_DataItemDef", date_time::kDataItemDef, &DTMDateTimeControl::get_IDTMDataControl_DataItemDef, &DTMDateTimeControl::putref_IDTMDataControl_DataItemDef, VT_DISPATCH)
        DISP_PROPERTY(L"IDTMDataControl_CanSubscribe", date_time::kCanSubscribe, &DTMDateTimeControl::get_IDTMDataControl_CanSubscribe, &DTMDateTimeControl::put_IDTMDataControl_CanSubscribe, VT_BOOL)
        DISP_PROPERTY(L"IDTMDataControl_Active", date_time::kActive, &DTMDateTimeControl::get_IDTMDataControl_Active, &DTMDateTimeControl::put_IDTMDataControl_Active, VT_BOOL)
        DISP_PROPERTY(L"IDTMDataControl_PreviousValue", date_time::kPreviousValue, &DTMDateTimeControl::get_IDTMDataControl_PreviousValue, &DTMDateTimeControl::put_IDTMDataControl_PreviousValue, VT_VARIANT)
        DISP_PROPERTY(L"IDTMDataControl_Value", date_time::kValue, &DTMDateTimeControl::get_IDTMDataControl_Value, &DTMDateTimeControl::put_IDTMDataControl_Value, VT_VARIANT)
        DISP_PROPERTY(L"IDTMDataControl_Access", date_time::kAccess, &DTMDateTimeControl::get_IDTMDataControl_Access, &DTMDateTimeControl::put_IDTMDataControl_Access, VT_I4)
        DISP_PROPERTY(L"IDTMDataControl_Source", date_time::kSource, &DTMDateTimeControl::get_IDTMDataControl_Source, &DTMDateTimeControl::put_IDTMDataControl_Source, VT_I4)
        DISP_PROPERTY(L"IDTMDataControl_Hot", date_time::kHot, &DTMDateTimeControl::get_IDTMDataControl_Hot, &DTMDateTimeControl::put_IDTMDataControl_Hot, VT_BOOL)
        DISP_PROPERTY(L"IDtmControl_Name", date_time::kName, &DTMDateTimeControl::get_IDtmControl_Name, &DTMDateTimeControl::put_IDtmControl_Name, VT_BSTR)
        DISP_PROPERTY(L"IDtmControl_DataMode", date_time::kDataMode, &DTMDateTimeControl::get_IDtmControl_DataMode, &DTMDateTimeControl::put_IDtmControl_DataMode, VT_I4)
        DISP_PROPERTY(L"IDtmControl_GenericDtm", date_time::kGenericDtm, &DTMDateTimeControl::get_IDtmControl_GenericDtm, &DTMDateTimeControl::put_IDtmControl_GenericDtm, VT_DISPATCH)
        DISP_PROPERTY(L"IDtmControl_DtmContainer", date_time::kDtmContainer, &DTMDateTimeControl::get_IDtmControl_DtmContainer, &DTMDateTimeControl::put_IDtmControl_DtmContainer, VT_DISPATCH)
        DISP_METHOD(L"IDTMControl_Init", date_time::kInit, &DTMDateTimeControl::IDTMControl_Init, VT_EMPTY, VT_DISPATCH)
        DISP_METHOD(L"IDTMDataControl_SetDeviceValue", date_time::kSetDeviceValue, &DTMDateTimeControl::IDTMDataControl_SetDeviceValue, VT_EMPTY, VT_VARIANT)
        DISP_METHOD(L"IDTMDataControl_SetUserValue", date_time::kSetUserValue, &DTMDateTimeControl::IDTMDataControl_SetUserValue, VT_EMPTY, VT_VARIANT)
        DISP_METHOD(L"IDTMDataControl_ErrorString", date_time::kErrorString, &DTMDateTimeControl::IDTMDataControl_ErrorString, VT_BSTR)
        DISP_METHOD(L"IDTMDataControl_IsError", date_time::kIsError, &DTMDateTimeControl::IDTMDataControl_IsError, VT_BOOL)
        DISP_METHOD(L"IDTMDataControl_CanWrite", date_time::kCanWrite, &DTMDateTimeControl::IDTMDataControl_CanWrite, VT_BOOL)
        DISP_METHOD(L"IDTMDataControl_SetMode", date_time::kSetMode, &DTMDateTimeControl::IDTMDataControl_SetMode, VT_EMPTY, VT_I4, VT_BSTR)
        DISP_METHOD(L"IDTMDataControl_Validate", date_time::kValidate, &DTMDateTimeControl::IDTMDataControl_Validate, VT_BOOL)
        // clang-format on
    END_DISPATCH_MAP()

    BEGIN_MSG_MAP(DTMDateTimeControl)
        CHAIN_MSG_MAP(UserControlMap)
    END_MSG_MAP()

    // The picker's custom format as a dialog places it.
    static constexpr wchar_t kDesignFormat[] = L"MM-dd-yy hh:mm:ss tt";

    HRESULT CreateConstituents() override;
    void UserControl_Initialize() override;
    HRESULT UserControl_InitProperties() override;
    HRESULT UserControl_ReadProperties(wren::PropertyBag& PropBag) override;
    HRESULT UserControl_WriteProperties(wren::PropertyBag& PropBag) override;
    void UserControl_Resize() override;
    void UserControl_EnterFocus() override;
    void UserControl_Terminate() override;

    // IDtmControl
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

    // IDTMDataControl
    STDMETHOD(get_IDTMDataControl_Hot)(VARIANT_BOOL* hot) override;
    STDMETHOD(put_IDTMDataControl_Hot)(VARIANT_BOOL hot) override;
    STDMETHOD(get_IDTMDataControl_Source)(LONG* source) override;
    STDMETHOD(put_IDTMDataControl_Source)(LONG source) override;
    STDMETHOD(get_IDTMDataControl_Access)(LONG* access) override;
    STDMETHOD(put_IDTMDataControl_Access)(LONG access) override;
    STDMETHOD(get_IDTMDataControl_Value)(VARIANT* value) override;
    STDMETHOD(put_IDTMDataControl_Value)(VARIANT value) override;
    STDMETHOD(get_IDTMDataControl_PreviousValue)(VARIANT* value) override;
    STDMETHOD(put_IDTMDataControl_PreviousValue)(VARIANT value) override;
    STDMETHOD(get_IDTMDataControl_Active)(VARIANT_BOOL* active) override;
    STDMETHOD(put_IDTMDataControl_Active)(VARIANT_BOOL active) override;
    STDMETHOD(get_IDTMDataControl_CanSubscribe)(VARIANT_BOOL* can) override;
    STDMETHOD(put_IDTMDataControl_CanSubscribe)(VARIANT_BOOL can) override;
    STDMETHOD(get_IDTMDataControl_DataItemDef)(IDispatch** node) override;
    STDMETHOD(putref_IDTMDataControl_DataItemDef)(IDispatch* node) override;
    STDMETHOD(get_IDTMDataControl_DeviceDataDef)(IDispatch** node) override;
    STDMETHOD(putref_IDTMDataControl_DeviceDataDef)(IDispatch* node) override;
    STDMETHOD(IDTMDataControl_SetMode)(LONG mode, BSTR text) override;
    STDMETHOD(IDTMDataControl_Validate)(VARIANT_BOOL* valid) override;
    STDMETHOD(IDTMDataControl_CanWrite)(VARIANT_BOOL* can) override;
    STDMETHOD(IDTMDataControl_IsError)(VARIANT_BOOL* isError) override;
    STDMETHOD(IDTMDataControl_ErrorString)(BSTR* text) override;
    STDMETHOD(IDTMDataControl_SetUserValue)(VARIANT* value) override;
    STDMETHOD(IDTMDataControl_SetDeviceValue)(VARIANT* value) override;

    HRESULT get_ToolTipText(BSTR* text);
    HRESULT put_ToolTipText(BSTR text);

    // For tests.
    wren::DTPicker* PickerForTesting() const { return DTPicker; }
    LONG StatusModeForTesting();
    HWND TooltipWindowForTesting() const;
    const std::wstring& FormatTextForTesting() const { return m_formatText; }

private:
    void UserChange(DATE reference, const wchar_t* context);
    [[nodiscard]] HRESULT ShowValue(const VARIANT& value);
    [[nodiscard]] HRESULT SetStatus(LONG mode);
    [[nodiscard]] HRESULT StatusMode(LONG* mode);
    void RebuildTooltip();
    void LogFailure(const wchar_t* context, HRESULT failure);

    wren::ActiveXConstituent* DTMStatusControl1 = nullptr;
    wren::DTPicker* DTPicker = nullptr;
    wren::Label* TooltipLabel = nullptr;

    CComPtr<IGenericDtm> m_dtm;
    CComPtr<_Logger> m_logger;
    CComPtr<IDtmContainerControl> m_container;
    std::wstring m_name;
    CComVariant m_value;
    CComVariant m_previousValue;
    bool m_hot = false;
    bool m_active = true;
    bool m_enable = true;
    bool m_visible = true;
    bool m_canSubscribe = true;
    LONG m_access = kAccessReadWrite;
    LONG m_dataMode = kDataModeOnlineOffline;
    LONG m_source = 0;
    LONG m_statusMode = 0;
    DATE m_setDate = 0;
    DATE m_cleanDate = 0;
    std::wstring m_formatText;
    std::wstring m_help;
    std::wstring m_toolTipText;
    CComPtr<IXMLDOMNode> m_dataItemNode;
    CComPtr<IXMLDOMNode> m_deviceDataNode;
    CComPtr<_cTooltip> m_tooltip;
};
