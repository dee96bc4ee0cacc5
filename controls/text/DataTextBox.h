#pragma once
// The data text boxes: DTMDataTextBox (one line) and DTMDataMultiLnTextBox (several lines), one
// implementation (DataTextBox) with the differences of the multi-line box as its kMultiLine flag.
//
// What the user types passes three checks: the key filter of TextType (TextEntry.h; the one-line
// Numbers box keeps a printable key its filter refuses and marks the value invalid, status 104 with
// the character named, instead of dropping it from the number; the other boxes drop it and show
// status 104 with the character and what the box takes until the next key release; control keys
// go silently), the entry
// pattern of the edit format on the first change after a key press (a change that breaks it is
// undone, the caret at the end), and on every key release the business object's Validate, whose
// verdict the status indicator shows (104 and the message, else 0). The key release also decides
// the hot state against the committed text (once that has been taken: a device value, the focus or
// a click) and tells the container (UserValueChanged). Ctrl+C, Ctrl+X and Ctrl+V are handled on key
// down through the clipboard.
//
// - Value get gives the inner text as a string; Value put shows the value's text without trailing
//   blanks (the one-line box shows "NaN" for a value that is no number under TextType Numbers).
// - Hot True colours the box yellow and sets the indicator to 102 unless it shows 104; Hot False
//   clears the indicator, restores the window colour and commits the shown text.
// - An edit format that gives no pattern (an "f" without ".", a width or precision that is no
//   number) fails its put with E_INVALIDARG; the format is stored, the old pattern stays.
// - Failures inside the key, change and focus handlers are logged as "Error on Text1_<event>"
//   with the error number and description; the typing goes on. Value put and SetDeviceValue log
//   their failures and report success.
// - The business object given by Init (or GenericDtm put) validates; without one there is nothing
//   to ask and the key release goes on to the hot state.
//
// Properties the box only keeps for its container (Appearance, BorderStyle, DataMember, the DDE
// link, OLE drag and drop, MousePointer, MouseIcon, CausesValidation, RightToLeft, PasswordChar)
// are stored, persisted and given back.
//
// User-interface thread only.

#include "controls/DtmControlOverDefault.h"
#include "controls/Logger.h"
#include "controls/Tooltip.h"
#include "controls/data/DataControl.h"
#include "controls/text/DataTypeController.h"
#include "controls/text/FormatterOverDefault.h"
#include "controls/text/TextEntry.h"
#include "platform/usercontrol/UserControl.h"
#include "platform/xml/XmlDom.h"

#include <array>
#include <string>

DECLARE_CLSID(DTMDataTextBox, "A3B8CF31-C551-47A0-98C8-AD52895F0568");
DECLARE_IID(_DTMDataTextBox, "6F0B8E8C-5E2A-4C1B-9C0E-2A77D3C51A10");
inline constexpr IID DIID___DTMDataTextBox = GuidFromLiteral("6F0B8E8C-5E2A-4C1B-9C0E-2A77D3C51A11");
DECLARE_CLSID(DTMDataMultiLnTextBox, "88E966F7-65AF-4354-8132-017B00D3B5D7");
DECLARE_IID(_DTMDataMultiLnTextBox, "D5F42900-85CE-446F-B16F-ED8592FF7840");
inline constexpr IID DIID___DTMDataMultiLnTextBox = GuidFromLiteral("B2FDF7C4-6A1F-45EB-A597-2EA7C054E79F");

// The default interfaces: their own members are reached late-bound (DataTextBox's dispatch table).
struct _DTMDataTextBox : _DTMDataControlMembers {
protected:
    ~_DTMDataTextBox() = default;
};
struct _DTMDataMultiLnTextBox : _DTMDataControlMembers {
protected:
    ~_DTMDataMultiLnTextBox() = default;
};

namespace text_box {

// Members of the default interface.
inline constexpr DISPID kScaleFormat = 0x68030000;
inline constexpr DISPID kEditFormat = 0x68030001;
inline constexpr DISPID kLinkItem = 0x68030002;
inline constexpr DISPID kLinkMode = 0x68030003;
inline constexpr DISPID kLinkTimeout = 0x68030004;
inline constexpr DISPID kLinkTopic = 0x68030005;
inline constexpr DISPID kSelLength = 0x68030006;
inline constexpr DISPID kSelStart = 0x68030007;
inline constexpr DISPID kSelText = 0x68030008;
inline constexpr DISPID kScrollBars = 0x68030009;
inline constexpr DISPID kPasswordChar = 0x6803000a;
inline constexpr DISPID kRightToLeft = 0x6803000b;
inline constexpr DISPID kMultiLine = 0x6803000c;
inline constexpr DISPID kOLEDragMode = 0x6803000d;
inline constexpr DISPID kOLEDropMode = 0x6803000e;
inline constexpr DISPID kHideSelection = 0x6803000f;
inline constexpr DISPID kCausesValidation = 0x68030010;
inline constexpr DISPID kText = 0x68030011;
inline constexpr DISPID kTextType = 0x68030012;
inline constexpr DISPID kToolTipText = 0x68030013;
inline constexpr DISPID kLocked = 0x68030014;
inline constexpr DISPID kMouseIcon = 0x68030015;
inline constexpr DISPID kMousePointer = 0x68030016;
inline constexpr DISPID kFont = 0x68030017;
inline constexpr DISPID kForeColor = 0x68030018;
inline constexpr DISPID kDataMember = 0x68030019;
inline constexpr DISPID kBorderStyle = 0x6803001a;
inline constexpr DISPID kAlignment = 0x6803001b;
inline constexpr DISPID kAppearance = 0x6803001c;
inline constexpr DISPID kBackColor = 0x6803001d;
inline constexpr DISPID kVisible = 0x6803001e;
inline constexpr DISPID kEnable = 0x6803001f;
inline constexpr DISPID kDataName = 0x68030020;
inline constexpr DISPID kDeviceDataDef = 0x68030021;
inline constexpr DISPID kDataItemDef = 0x68030022;
inline constexpr DISPID kCanSubscribe = 0x68030023;
inline constexpr DISPID kActive = 0x68030024;
inline constexpr DISPID kPreviousValue = 0x68030025;
inline constexpr DISPID kValue = 0x68030026;
inline constexpr DISPID kAccess = 0x68030027;
inline constexpr DISPID kSource = 0x68030028;
inline constexpr DISPID kHot = 0x68030029;
inline constexpr DISPID kName = 0x6803002a;
inline constexpr DISPID kDataMode = 0x6803002b;
inline constexpr DISPID kGenericDtm = 0x6803002c;
inline constexpr DISPID kDtmContainer = 0x6803002d;
inline constexpr DISPID kInit = 0x6003002e;
inline constexpr DISPID kSetDeviceValue = 0x6003002f;
inline constexpr DISPID kSetUserValue = 0x60030030;
inline constexpr DISPID kErrorString = 0x60030031;
inline constexpr DISPID kIsError = 0x60030032;
inline constexpr DISPID kCanWrite = 0x60030033;
inline constexpr DISPID kSetMode = 0x60030034;
inline constexpr DISPID kValidate = 0x60030035;
inline constexpr DISPID kValidateInput = 0x6003003a;
inline constexpr DISPID kValidateInputOnChange = 0x6003003b;
inline constexpr DISPID kTestRegExp = 0x6003004b;

// Events.
inline constexpr DISPID kChangeEvent = 1;
inline constexpr DISPID kClickEvent = 2;
inline constexpr DISPID kDblClickEvent = 3;
inline constexpr DISPID kKeyDownEvent = 4;
inline constexpr DISPID kKeyUpEvent = 5;
inline constexpr DISPID kKeyPressEvent = 6;

// The properties the box only keeps, in the order of StoredProperty.
enum class Stored {
    Appearance,
    BorderStyle,
    DataMember,
    MousePointer,
    MouseIcon,
    CausesValidation,
    OLEDropMode,
    OLEDragMode,
    RightToLeft,
    PasswordChar,
    LinkTopic,
    LinkTimeout,
    LinkMode,
    LinkItem,
    Count
};

}  // namespace text_box

template <class T, const CLSID* pclsid, class Interface, const IID* piidEvents, bool kMultiLine>
class DataTextBox : public wren::UserControl<T, pclsid, wren::controls::DataControlMembers<T, Interface>, piidEvents>,
                    public FormatterOverDefault {
    using Base = wren::UserControl<T, pclsid, wren::controls::DataControlMembers<T, Interface>, piidEvents>;
    using Stored = text_box::Stored;

public:
    BEGIN_DISPATCH_MAP(DataTextBox)
        // clang-format off
        DISP_PROPERTY(L"IDTMControlFormatter_ScaleFormat", text_box::kScaleFormat, &DataTextBox::get_IDTMControlFormatter_EditFormat, &DataTextBox::put_IDTMControlFormatter_EditFormat, VT_BSTR)
        DISP_PROPERTY(L"IDTMControlFormatter_EditFormat", text_box::kEditFormat, &DataTextBox::get_IDTMControlFormatter_EditFormat, &DataTextBox::put_IDTMControlFormatter_EditFormat, VT_BSTR)
        DISP_PROPERTY(L"LinkItem", text_box::kLinkItem, &DataTextBox::template GetStored<Stored::LinkItem>, &DataTextBox::template PutStored<Stored::LinkItem>, VT_VARIANT)
        DISP_PROPERTY(L"LinkMode", text_box::kLinkMode, &DataTextBox::template GetStored<Stored::LinkMode>, &DataTextBox::template PutStored<Stored::LinkMode>, VT_VARIANT)
        DISP_PROPERTY(L"LinkTimeout", text_box::kLinkTimeout, &DataTextBox::template GetStored<Stored::LinkTimeout>, &DataTextBox::template PutStored<Stored::LinkTimeout>, VT_VARIANT)
        DISP_PROPERTY(L"LinkTopic", text_box::kLinkTopic, &DataTextBox::template GetStored<Stored::LinkTopic>, &DataTextBox::template PutStored<Stored::LinkTopic>, VT_VARIANT)
        DISP_PROPERTY(L"SelLength", text_box::kSelLength, &DataTextBox::get_SelLength, &DataTextBox::put_SelLength, VT_I4)
        DISP_PROPERTY(L"SelStart", text_box::kSelStart, &DataTextBox::get_SelStart, &DataTextBox::put_SelStart, VT_I4)
        DISP_PROPERTY(L"SelText", text_box::kSelText, &DataTextBox::get_SelText, &DataTextBox::put_SelText, VT_VARIANT)
        DISP_PROPERTY_GET(L"ScrollBars", text_box::kScrollBars, &DataTextBox::get_ScrollBars, VT_I2)
        DISP_PROPERTY(L"PasswordChar", text_box::kPasswordChar, &DataTextBox::template GetStored<Stored::PasswordChar>, &DataTextBox::template PutStored<Stored::PasswordChar>, VT_VARIANT)
        DISP_PROPERTY(L"RightToLeft", text_box::kRightToLeft, &DataTextBox::template GetStored<Stored::RightToLeft>, &DataTextBox::template PutStored<Stored::RightToLeft>, VT_VARIANT)
        DISP_PROPERTY_GET(L"MultiLine", text_box::kMultiLine, &DataTextBox::get_MultiLine, VT_BOOL)
        DISP_PROPERTY(L"OLEDragMode", text_box::kOLEDragMode, &DataTextBox::template GetStored<Stored::OLEDragMode>, &DataTextBox::template PutStored<Stored::OLEDragMode>, VT_VARIANT)
        DISP_PROPERTY(L"OLEDropMode", text_box::kOLEDropMode, &DataTextBox::template GetStored<Stored::OLEDropMode>, &DataTextBox::template PutStored<Stored::OLEDropMode>, VT_VARIANT)
        DISP_PROPERTY_GET(L"HideSelection", text_box::kHideSelection, &DataTextBox::get_HideSelection, VT_BOOL)
        DISP_PROPERTY(L"CausesValidation", text_box::kCausesValidation, &DataTextBox::template GetStored<Stored::CausesValidation>, &DataTextBox::template PutStored<Stored::CausesValidation>, VT_VARIANT)
        DISP_PROPERTY(L"text", text_box::kText, &DataTextBox::get_text, &DataTextBox::put_text, VT_BSTR)
        DISP_PROPERTY(L"TextType", text_box::kTextType, &DataTextBox::get_TextType, &DataTextBox::put_TextType, VT_I4)
        DISP_PROPERTY(L"ToolTipText", text_box::kToolTipText, &DataTextBox::get_ToolTipText, &DataTextBox::put_ToolTipText, VT_BSTR)
        DISP_PROPERTY(L"Locked", text_box::kLocked, &DataTextBox::get_Locked, &DataTextBox::put_Locked, VT_BOOL)
        DISP_PROPERTY(L"MouseIcon", text_box::kMouseIcon, &DataTextBox::template GetStored<Stored::MouseIcon>, &DataTextBox::template PutStored<Stored::MouseIcon>, VT_VARIANT)
        DISP_PROPERTY(L"MousePointer", text_box::kMousePointer, &DataTextBox::template GetStored<Stored::MousePointer>, &DataTextBox::template PutStored<Stored::MousePointer>, VT_VARIANT)
        DISP_PROPERTY(L"Font", text_box::kFont, &DataTextBox::get_Font, &DataTextBox::putref_Font, VT_DISPATCH)
        DISP_PROPERTY(L"ForeColor", text_box::kForeColor, &DataTextBox::get_ForeColor, &DataTextBox::put_ForeColor, VT_I4)
        DISP_PROPERTY(L"DataMember", text_box::kDataMember, &DataTextBox::template GetStored<Stored::DataMember>, &DataTextBox::template PutStored<Stored::DataMember>, VT_VARIANT)
        DISP_PROPERTY(L"BorderStyle", text_box::kBorderStyle, &DataTextBox::template GetStored<Stored::BorderStyle>, &DataTextBox::template PutStored<Stored::BorderStyle>, VT_VARIANT)
        DISP_PROPERTY(L"Alignment", text_box::kAlignment, &DataTextBox::get_Alignment, &DataTextBox::put_Alignment, VT_I4)
        DISP_PROPERTY(L"Appearance", text_box::kAppearance, &DataTextBox::template GetStored<Stored::Appearance>, &DataTextBox::template PutStored<Stored::Appearance>, VT_VARIANT)
        DISP_PROPERTY(L"BackColor", text_box::kBackColor, &DataTextBox::get_BackColor, &DataTextBox::put_BackColor, VT_I4)
        DISP_PROPERTY(L"IDtmControl_Visible", text_box::kVisible, &DataTextBox::get_IDtmControl_Visible, &DataTextBox::put_IDtmControl_Visible, VT_BOOL)
        DISP_PROPERTY(L"IDtmControl_Enable", text_box::kEnable, &DataTextBox::get_IDtmControl_Enable, &DataTextBox::put_IDtmControl_Enable, VT_BOOL)
        DISP_PROPERTY(L"IDTMDataControl_Name", text_box::kDataName, &DataTextBox::get_IDtmControl_Name, &DataTextBox::put_IDtmControl_Name, VT_BSTR)
        DISP_PROPERTY(L"IDTMDataControl_DeviceDataDef", text_box::kDeviceDataDef, &DataTextBox::get_IDTMDataControl_DeviceDataDef, &DataTextBox::putref_IDTMDataControl_DeviceDataDef, VT_DISPATCH)
        DISP_PROPERTY(L"IDTMDataControl_DataItemDef", text_box::kDataItemDef, &DataTextBox::get_IDTMDataControl_DataItemDef, &DataTextBox::putref_IDTMDataControl_DataItemDef, VT_DISPATCH)
        DISP_PROPERTY(L"IDTMDataControl_CanSubscribe", text_box::kCanSubscribe, &DataTextBox::get_IDTMDataControl_CanSubscribe, &DataTextBox::put_IDTMDataControl_CanSubscribe, VT_BOOL)
        DISP_PROPERTY(L"IDTMDataControl_Active", text_box::kActive, &DataTextBox::get_IDTMDataControl_Active, &DataTextBox::put_IDTMDataControl_Active, VT_BOOL)
        DISP_PROPERTY(L"IDTMDataControl_PreviousValue", text_box::kPreviousValue, &DataTextBox::get_IDTMDataControl_PreviousValue, &DataTextBox::put_IDTMDataControl_PreviousValue, VT_VARIANT)
        DISP_PROPERTY(L"IDTMDataControl_Value", text_box::kValue, &DataTextBox::get_IDTMDataControl_Value, &DataTextBox::put_IDTMDataControl_Value, VT_VARIANT)
        DISP_PROPERTY(L"IDTMDataControl_Access", text_box::kAccess, &DataTextBox::get_IDTMDataControl_Access, &DataTextBox::put_IDTMDataControl_Access, VT_I4)
        DISP_PROPERTY(L"IDTMDataControl_Source", text_box::kSource, &DataTextBox::get_IDTMDataControl_Source, &DataTextBox::put_IDTMDataControl_Source, VT_I4)
        DISP_PROPERTY(L"IDTMDataControl_Hot", text_box::kHot, &DataTextBox::get_IDTMDataControl_Hot, &DataTextBox::put_IDTMDataControl_Hot, VT_BOOL)
        DISP_PROPERTY(L"IDtmControl_Name", text_box::kName, &DataTextBox::get_IDtmControl_Name, &DataTextBox::put_IDtmControl_Name, VT_BSTR)
        DISP_PROPERTY(L"IDtmControl_DataMode", text_box::kDataMode, &DataTextBox::get_IDtmControl_DataMode, &DataTextBox::put_IDtmControl_DataMode, VT_I4)
        DISP_PROPERTY(L"IDtmControl_GenericDtm", text_box::kGenericDtm, &DataTextBox::get_IDtmControl_GenericDtm, &DataTextBox::put_IDtmControl_GenericDtm, VT_DISPATCH)
        DISP_PROPERTY(L"IDtmControl_DtmContainer", text_box::kDtmContainer, &DataTextBox::get_IDtmControl_DtmContainer, &DataTextBox::put_IDtmControl_DtmContainer, VT_DISPATCH)
        DISP_METHOD(L"IDTMControl_Init", text_box::kInit, &DataTextBox::IDTMControl_Init, VT_EMPTY, VT_DISPATCH)
        DISP_METHOD(L"IDTMDataControl_SetDeviceValue", text_box::kSetDeviceValue, &DataTextBox::IDTMDataControl_SetDeviceValue, VT_EMPTY, VT_VARIANT)
        DISP_METHOD(L"IDTMDataControl_SetUserValue", text_box::kSetUserValue, &DataTextBox::IDTMDataControl_SetUserValue, VT_EMPTY, VT_VARIANT)
        DISP_METHOD(L"IDTMDataControl_ErrorString", text_box::kErrorString, &DataTextBox::IDTMDataControl_ErrorString, VT_BSTR)
        DISP_METHOD(L"IDTMDataControl_IsError", text_box::kIsError, &DataTextBox::IDTMDataControl_IsError, VT_BOOL)
        DISP_METHOD(L"IDTMDataControl_CanWrite", text_box::kCanWrite, &DataTextBox::IDTMDataControl_CanWrite, VT_BOOL)
        DISP_METHOD(L"IDTMDataControl_SetMode", text_box::kSetMode, &DataTextBox::IDTMDataControl_SetMode, VT_EMPTY, VT_I4, VT_BSTR)
        DISP_METHOD(L"IDTMDataControl_Validate", text_box::kValidate, &DataTextBox::IDTMDataControl_Validate, VT_BOOL)
        DISP_METHOD(L"ValidateInput", text_box::kValidateInput, &DataTextBox::ValidateInput, VT_I2, VT_I2)
        DISP_METHOD(L"ValidateInputOnChange", text_box::kValidateInputOnChange, &DataTextBox::ValidateInputOnChange, VT_BOOL)
        DISP_METHOD(L"TestRegExp", text_box::kTestRegExp, &DataTextBox::TestRegExpMember, VT_BOOL, VT_BSTR, VT_BSTR)
        // clang-format on
    END_DISPATCH_MAP()

    BEGIN_MSG_MAP(DataTextBox)
        CHAIN_MSG_MAP(Base)
    END_MSG_MAP()

    // ---- Life of the user control.
    HRESULT CreateConstituents() override;
    void UserControl_Initialize() override;
    HRESULT UserControl_ReadProperties(wren::PropertyBag& PropBag) override;
    HRESULT UserControl_WriteProperties(wren::PropertyBag& PropBag) override;
    void UserControl_Resize() override;
    void UserControl_EnterFocus() override;
    void UserControl_ExitFocus() override;
    void UserControl_Terminate() override;

    // ---- The common members (DataControlMembers) where the box departs from the base.
    HRESULT GetGenericDtm(IGenericDtm** genericDtm) override;
    HRESULT PutGenericDtm(IGenericDtm* genericDtm) override;
    HRESULT PutVisible(VARIANT_BOOL visible) override;
    HRESULT PutHot(VARIANT_BOOL hot) override;
    HRESULT PutAccess(LONG access) override;
    HRESULT GetValue(VARIANT* value) override;
    HRESULT PutValue(const VARIANT& value) override;
    HRESULT PutDataItemDef(IDispatch* node) override;
    HRESULT PutDeviceDataDef(IDispatch* node) override;
    HRESULT ValidateValue(VARIANT_BOOL* valid) override;
    HRESULT CanWriteValue(VARIANT_BOOL* canWrite) override;
    HRESULT HasError(VARIANT_BOOL* isError) override;
    HRESULT TakeUserValue(VARIANT* value) override;
    HRESULT TakeDeviceValue(VARIANT* value) override;

    // ---- IDTMControlFormatter (through FormatterOverDefault); ScaleFormat is the same member.
    STDMETHOD(get_IDTMControlFormatter_EditFormat)(BSTR* format) override;
    STDMETHOD(put_IDTMControlFormatter_EditFormat)(BSTR format) override;

    // ---- The box's own members.
    HRESULT get_TextType(LONG* type);
    HRESULT put_TextType(LONG type);
    HRESULT get_text(BSTR* text);
    HRESULT put_text(BSTR text);
    HRESULT get_ToolTipText(BSTR* text);
    HRESULT put_ToolTipText(BSTR text);
    HRESULT ValidateInput(SHORT keyAscii, SHORT* result);
    HRESULT ValidateInputOnChange(VARIANT_BOOL* valid);
    HRESULT TestRegExpMember(BSTR pattern, BSTR text, VARIANT_BOOL* matches);

    // ---- Properties of Text1.
    HRESULT get_BackColor(LONG* color);
    HRESULT put_BackColor(LONG color);
    HRESULT get_ForeColor(LONG* color);
    HRESULT put_ForeColor(LONG color);
    HRESULT get_Alignment(LONG* alignment);
    HRESULT put_Alignment(LONG alignment);
    HRESULT get_Font(IFontDisp** font);
    HRESULT putref_Font(IFontDisp* font);
    HRESULT get_Locked(VARIANT_BOOL* locked);
    HRESULT put_Locked(VARIANT_BOOL locked);
    HRESULT get_HideSelection(VARIANT_BOOL* hide);
    HRESULT get_MultiLine(VARIANT_BOOL* multiLine);
    HRESULT get_ScrollBars(SHORT* scrollBars);
    HRESULT get_SelText(VARIANT* text);
    HRESULT put_SelText(VARIANT text);
    HRESULT get_SelStart(LONG* start);
    HRESULT put_SelStart(LONG start);
    HRESULT get_SelLength(LONG* length);
    HRESULT put_SelLength(LONG length);
    HRESULT GetStoredAt(Stored which, VARIANT* value);
    // Converts the value to the property's type, applies it to Text1 where the property is Text1's
    // look (PasswordChar, BorderStyle, Appearance, RightToLeft, MousePointer, MouseIcon) and keeps
    // it. A value Text1 cannot take (a mask of several characters, a style, appearance or pointer
    // outside its range, an object that is no picture) is refused and changes nothing.
    HRESULT PutStoredAt(Stored which, VARIANT value);
    template <Stored which>
    HRESULT GetStored(VARIANT* value)
    {
        return GetStoredAt(which, value);
    }
    template <Stored which>
    HRESULT PutStored(VARIANT value)
    {
        return PutStoredAt(which, value);
    }

    // ---- For tests.
    wren::TextBox* TextForTesting() const { return Text1; }
    const std::wstring& CommittedTextForTesting() const { return this->m_committedText; }
    const std::wstring& EntryPatternForTesting() const { return m_pattern; }

protected:
    explicit DataTextBox(const wchar_t* className) : Base(className) {}
    ~DataTextBox() override = default;

protected:
    // ---- Hooks of the base.
    const wchar_t* LoggerName() const override { return this->ClassName().c_str(); }
    HRESULT ShowValue(const VARIANT& value) override;
    HRESULT AfterInit() override;
    LONG TooltipVisibleTime() const override { return kMultiLine ? 10000 : 8000; }
    const wchar_t* TooltipOwnerName() const override { return L"DtmTextBox"; }
    const wchar_t* DeviceValueErrorText() const override
    {
        return L"Error on DataTextBox IDTMDataControl_SetDeviceValue";
    }

private:
    // Text1's events.
    void Text1_KeyPress(SHORT& keyAscii);
    void Text1_Change();
    void Text1_KeyDown(SHORT& keyCode, SHORT shift);
    void Text1_KeyUp();
    void CaptureCommittedText();

    [[nodiscard]] HRESULT ValidateUserValue();
    [[nodiscard]] HRESULT DecideHot();
    [[nodiscard]] HRESULT Controller(DataTypeController** controller);
    wren::controls::EntryRules Rules() const { return wren::controls::EntryRules{kMultiLine}; }
    // The single-line box of TextType Numbers: it keeps refused keys and marks them (NumberTextFault).
    bool NumberBox() const { return !kMultiLine && m_textType == static_cast<LONG>(TextDataType::Numbers); }
    std::wstring InnerText() const;
    [[nodiscard]] HRESULT ApplyStored(Stored which, const VARIANT& value);
    // The mask character of a stored PasswordChar (0: none), and Text1's mask: a secret item's own
    // or else PasswordChar's.
    static wchar_t PasswordCharOf(const VARIANT& stored);
    void ShowMask(wchar_t passwordChar);

    wren::TextBox* Text1 = nullptr;
    // The pointers MousePointer takes: the standard ones up to 15, and 99 (from MouseIcon).
    static constexpr SHORT kLastStandardPointer = 15;
    static constexpr SHORT kCustomPointer = 99;
    wren::ActiveXConstituent* DTMStatusControl1 = nullptr;
    wren::Label* TooltipLabel = nullptr;

    bool m_committedCaptured = false;
    LONG m_textType = static_cast<LONG>(TextDataType::AlphaNumeric);
    std::wstring m_editFormat;
    std::wstring m_pattern;
    bool m_keyPending = false;
    std::wstring m_textBeforeKey;
    // Why the filter dropped the last key (shown at its release), and whether the indicator shows it.
    std::wstring m_droppedKeyText;
    bool m_droppedKeyShown = false;
    CComPtr<CComObject<DataTypeController>> m_typeController;
    std::array<CComVariant, static_cast<std::size_t>(Stored::Count)> m_stored;
};

class DTMDataTextBox
    : public DataTextBox<DTMDataTextBox, &CLSID_DTMDataTextBox, _DTMDataTextBox, &DIID___DTMDataTextBox, false> {
public:
    DTMDataTextBox() : DataTextBox(L"DTMDataTextBox") {}

    BEGIN_COM_MAP(DTMDataTextBox)
        COM_INTERFACE_ENTRY(_DTMDataTextBox)
        COM_INTERFACE_ENTRY2(IDispatch, _DTMDataTextBox)
        DATA_CONTROL_COM_ENTRIES()
        COM_INTERFACE_ENTRY(IDTMControlFormatter)
        USER_CONTROL_COM_ENTRIES()
    END_COM_MAP()
};

class DTMDataMultiLnTextBox : public DataTextBox<DTMDataMultiLnTextBox, &CLSID_DTMDataMultiLnTextBox,
                                                 _DTMDataMultiLnTextBox, &DIID___DTMDataMultiLnTextBox, true> {
public:
    DTMDataMultiLnTextBox() : DataTextBox(L"DTMDataMultiLnTextBox") {}

    BEGIN_COM_MAP(DTMDataMultiLnTextBox)
        COM_INTERFACE_ENTRY(_DTMDataMultiLnTextBox)
        COM_INTERFACE_ENTRY2(IDispatch, _DTMDataMultiLnTextBox)
        DATA_CONTROL_COM_ENTRIES()
        COM_INTERFACE_ENTRY(IDTMControlFormatter)
        USER_CONTROL_COM_ENTRIES()
    END_COM_MAP()
};
