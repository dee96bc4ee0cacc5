#pragma once
// DTMDateTimeControl: a data item whose value is a date, or a date and time, shown and picked in a
// date/time picker.
//
// - Value put: the picker's custom format becomes the item's "formatString"; Value and
//   PreviousValue the value; the picker's date the value as a date (a date, a number of days since
//   30 December 1899, or a text read in the user's locale).
// - A value that is no date (a day its month does not have, "2/31/2011", "0/0/1900") is logged
//   ("Error on IDTMDataControl_Value") and shown as it is, never as the date the picker held: the
//   picker shows the value's text and the indicator 104 with the words '"2/31/2011" is no date',
//   which the host's SetMode of a good state (0, 100, 106) and Hot False leave in place. A read
//   error or a value not loaded yet (SetMode 101, 105) shows no date at all beside its mark. Until a date is shown again, Value get
//   gives back the value put, unchanged.
// - Value get: the picker's date as text in the format pattern, or the locale's general date form
//   while no pattern has been given. One pattern language, the picker's (d dd ddd dddd, M MM MMM
//   MMMM, y yy yyyy, h hh H HH, m mm, s ss, t tt, 'quoted'), serves the display and the text.
// - A user change (the picker's change against the date when Hot was last cleared; its click and
//   key press against the date last set) puts Hot to whether the dates differ, then tells the
//   container. Failures in these handlers are logged and the control goes on. While the picker
//   shows no date, a date the user picks shows and is a change whatever day it is (the hidden date
//   the picker held is none of the device's); a click or key that picks nothing changes nothing.
// - Hot True colours the picker yellow and sets the indicator to 102 unless it shows 104; Hot False
//   clears the indicator, restores the window colour and takes the picker's date as the clean one.
// - SetDeviceValue is ignored while hot (a value that is no date is logged as the device value's);
//   SetUserValue does nothing; Access is only kept; GenericDtm put keeps the object.
//
// The other common members, the tooltip over the help text and the common persisted keys are the
// data-control base's (controls/data/DataControl.h); the control keeps its own dispatch table.
//
// User-interface thread only.

#include "controls/data/DataControl.h"
#include "platform/usercontrol/UserControl.h"

#include <string>

DECLARE_CLSID(DTMDateTimeControl, "CA365D21-99D8-48A6-B90A-8C0B8079D302");
DECLARE_IID(_DTMDateTimeControl, "DFF5F8AB-AD1C-4E61-85C2-7D007F14B61A");
inline constexpr IID DIID___DTMDateTimeControl = GuidFromLiteral("3E8C5B20-4B71-4D0A-9E55-6C1D2F7A8B90");

// The default interface: its members are reached late-bound (the dispatch table).
struct _DTMDateTimeControl : _DTMDataControlMembers {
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

class DTMDateTimeControl
    : public wren::UserControl<DTMDateTimeControl, &CLSID_DTMDateTimeControl,
                               wren::controls::DataControlMembers<DTMDateTimeControl, _DTMDateTimeControl>,
                               &DIID___DTMDateTimeControl> {
public:
    DTMDateTimeControl() : UserControl(L"DTMDateTimeControl") {}

    BEGIN_COM_MAP(DTMDateTimeControl)
        COM_INTERFACE_ENTRY(_DTMDateTimeControl)
        COM_INTERFACE_ENTRY2(IDispatch, _DTMDateTimeControl)
        DATA_CONTROL_COM_ENTRIES()
        USER_CONTROL_COM_ENTRIES()
    END_COM_MAP()

    BEGIN_DISPATCH_MAP(DTMDateTimeControl)
        // clang-format off
        DISP_PROPERTY(L"ToolTipText", date_time::kToolTipText, &DTMDateTimeControl::get_ToolTipText, &DTMDateTimeControl::put_ToolTipText, VT_BSTR)
        DISP_PROPERTY(L"IDtmControl_Visible", date_time::kVisible, &DTMDateTimeControl::get_IDtmControl_Visible, &DTMDateTimeControl::put_IDtmControl_Visible, VT_BOOL)
        DISP_PROPERTY(L"IDtmControl_Enable", date_time::kEnable, &DTMDateTimeControl::get_IDtmControl_Enable, &DTMDateTimeControl::put_IDtmControl_Enable, VT_BOOL)
        DISP_PROPERTY(L"IDTMDataControl_Name", date_time::kDataName, &DTMDateTimeControl::get_IDTMDataControl_Name, &DTMDateTimeControl::put_IDTMDataControl_Name, VT_BSTR)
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

    // ---- The common members (DataControlMembers) where the control departs from the base.
    HRESULT GetGenericDtm(IGenericDtm** genericDtm) override;
    HRESULT PutGenericDtm(IGenericDtm* genericDtm) override;
    HRESULT PutHot(VARIANT_BOOL hot) override;
    HRESULT PutAccess(LONG access) override;
    HRESULT PutValue(const VARIANT& value) override;
    HRESULT PutDataItemDef(IDispatch* node) override;
    HRESULT PutDeviceDataDef(IDispatch* node) override;
    HRESULT TakeUserValue(VARIANT* value) override;
    HRESULT TakeDeviceValue(VARIANT* value) override;
    HRESULT SetStatusMode(LONG mode, BSTR text) override;

    HRESULT get_ToolTipText(BSTR* text);
    HRESULT put_ToolTipText(BSTR text);

    // For tests.
    wren::DTPicker* PickerForTesting() const { return DTPicker; }
    const std::wstring& FormatTextForTesting() const { return m_record.FormatString; }

protected:
    // ---- Hooks of the base.
    const wchar_t* LoggerName() const override { return L"DTMDateTimeControl"; }
    HRESULT ShowValue(const VARIANT& value) override;
    HRESULT ReadValueBack() override;
    const wchar_t* TooltipOwnerName() const override { return L"DtmDataCombo"; }
    const wchar_t* DeviceValueErrorText() const override
    {
        return L"Error on DateTime Control IDTMDataControl_SetDeviceValue";
    }

private:
    // change: the picker's Change (a date picked), else its click or key press.
    void UserChange(DATE reference, bool referenceIsDate, bool change, const wchar_t* context);
    // Value put with its failure logged under context; false when it failed.
    bool SetValueLogged(const VARIANT& value, const wchar_t* context);
    // The picker shows text in place of a date ("": nothing), or its date again.
    void ShowInPlaceOfDate(const std::wstring& text);
    void ShowPickerDate();
    // The indicator's mark of a value that is no date.
    [[nodiscard]] HRESULT MarkNoDate();

    wren::DTPicker* DTPicker = nullptr;
    DATE m_setDate = 0;
    DATE m_cleanDate = 0;
    // Whether the picker shows its date (not a value that is no date, not a read error's blank).
    bool m_showsDate = true;
    // The text of the value put that is no date; empty while the value is one.
    std::wstring m_noDateText;
    // Whether the set and clean dates are dates the host gave: not after a value that is no date or
    // a read error, when the picker's hidden date stands in for them.
    bool m_setIsDate = true;
    bool m_cleanIsDate = true;
    // Whether the indicator shows the mark of a value that is no date.
    bool m_noDateMarked = false;
    bool m_refusalMarked = false;  // the indicator tells why a typed value was refused
};
