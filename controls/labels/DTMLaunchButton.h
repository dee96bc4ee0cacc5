#pragma once
// DTMLaunchButton: the push button that starts one DTM function by its id. Caption and tooltip
// are string keys shown translated; a click starts the function as the launch type says (0 the
// frame's function window, 1 the frame's dialog, 2 the screen container's method host, others
// nothing). A click that cannot start (no business object or container, a failing call) is logged
// as "Error on Command1_Click..." and ends quietly. The Click event is declared and never raised.
//
// User-interface thread only.

#include "controls/DtmControlOverDefault.h"
#include "controls/labels/ButtonBase.h"

DECLARE_CLSID(DTMLaunchButton, "C9DAA31A-A47D-49A3-B1B7-FE50A70985C5");
DECLARE_IID(_DTMLaunchButton, "B8F0D952-06C2-4E05-A102-CF4B962FBE92");
inline constexpr IID DIID___DTMLaunchButton = GuidFromLiteral("39715B17-AFDC-47F1-8EDB-36C8680A50C2");

// The members of _DTMLaunchButton in slot order.
inline constexpr DISPID DISPID_DTMLaunchButton_DataMode = 0x68030000;
inline constexpr DISPID DISPID_DTMLaunchButton_DtmContainer = 0x68030001;
inline constexpr DISPID DISPID_DTMLaunchButton_Enable = 0x68030002;
inline constexpr DISPID DISPID_DTMLaunchButton_ErrorString = 0x60030003;
inline constexpr DISPID DISPID_DTMLaunchButton_Init = 0x60030004;
inline constexpr DISPID DISPID_DTMLaunchButton_IsError = 0x60030005;
inline constexpr DISPID DISPID_DTMLaunchButton_BackColor = 0x68030006;
inline constexpr DISPID DISPID_DTMLaunchButton_Appearance = 0x68030007;
inline constexpr DISPID DISPID_DTMLaunchButton_Font = 0x68030008;
inline constexpr DISPID DISPID_DTMLaunchButton_MousePointer = 0x68030009;
inline constexpr DISPID DISPID_DTMLaunchButton_MouseIcon = 0x6803000A;
inline constexpr DISPID DISPID_DTMLaunchButton_ToolTipText = 0x6803000B;
inline constexpr DISPID DISPID_DTMLaunchButton_CausesValidation = 0x6803000C;
inline constexpr DISPID DISPID_DTMLaunchButton_OLEDropMode = 0x6803000D;
inline constexpr DISPID DISPID_DTMLaunchButton_RightToLeft = 0x6803000E;
inline constexpr DISPID DISPID_DTMLaunchButton_GenericDtm = 0x6803000F;
inline constexpr DISPID DISPID_DTMLaunchButton_LaunchType = 0x68030010;
inline constexpr DISPID DISPID_DTMLaunchButton_Visible = 0x68030011;
inline constexpr DISPID DISPID_DTMLaunchButton_Name = 0x68030012;
inline constexpr DISPID DISPID_DTMLaunchButton_Caption = 0x68030013;
inline constexpr DISPID DISPID_DTMLaunchButton_FunctionID = 0x68030014;
// The event of __DTMLaunchButton.
inline constexpr DISPID DISPID_DTMLaunchButton_Click = 1;

struct _DTMLaunchButton : IDispatch {
    STDMETHOD(get_IDtmControl_DataMode)(LONG* dataMode) PURE;
    STDMETHOD(put_IDtmControl_DataMode)(LONG dataMode) PURE;
    STDMETHOD(get_IDtmControl_DtmContainer)(IDtmContainerControl** container) PURE;
    STDMETHOD(put_IDtmControl_DtmContainer)(IDtmContainerControl* container) PURE;
    STDMETHOD(put_IDtmControl_Enable)(VARIANT_BOOL enable) PURE;
    STDMETHOD(get_IDtmControl_Enable)(VARIANT_BOOL* enable) PURE;
    STDMETHOD(IDTMControl_ErrorString)(BSTR* text) PURE;
    STDMETHOD(IDTMControl_Init)(IGenericDtm* genericDtm) PURE;
    STDMETHOD(IDTMControl_IsError)(VARIANT_BOOL* isError) PURE;
    STDMETHOD(get_IDtmControl_LaunchType)(LONG* launchType) PURE;
    STDMETHOD(put_IDtmControl_LaunchType)(LONG launchType) PURE;
    STDMETHOD(get_IDTMControl_Caption)(BSTR* caption) PURE;
    STDMETHOD(put_IDTMControl_Caption)(BSTR caption) PURE;
    STDMETHOD(get_IDTMControl_FunctionID)(LONG* functionId) PURE;
    STDMETHOD(put_IDTMControl_FunctionID)(LONG functionId) PURE;

protected:
    ~_DTMLaunchButton() = default;
};

class DTMLaunchButton
    : public wren::UserControl<DTMLaunchButton, &CLSID_DTMLaunchButton, _DTMLaunchButton, &DIID___DTMLaunchButton>,
      public DtmControlOverDefault,
      public wren::controls::ButtonBase<DTMLaunchButton> {
public:
    static constexpr const wchar_t* kLoggerName = L"DTMLaunchButton";
    static constexpr const wchar_t* kTooltipMessage = L"Error in CreateTooltip of LaunchButton ";
    static constexpr bool kTooltipOnlyWhileVisible = true;
    static constexpr bool kInitRebuildsTooltip = true;

    DTMLaunchButton() : UserControl(L"DTMLaunchButton") {}

    BEGIN_COM_MAP(DTMLaunchButton)
        COM_INTERFACE_ENTRY(_DTMLaunchButton)
        COM_INTERFACE_ENTRY2(IDispatch, _DTMLaunchButton)
        COM_INTERFACE_ENTRY(IDtmControl)
        USER_CONTROL_COM_ENTRIES()
    END_COM_MAP()

    using Self = DTMLaunchButton;
    BEGIN_DISPATCH_MAP(DTMLaunchButton)
        DISP_PROPERTY(L"IDtmControl_DataMode", DISPID_DTMLaunchButton_DataMode, &Self::get_IDtmControl_DataMode,
                      &Self::put_IDtmControl_DataMode, VT_I4)
        DISP_PROPERTY(L"IDtmControl_DtmContainer", DISPID_DTMLaunchButton_DtmContainer,
                      &Self::get_IDtmControl_DtmContainer, &Self::put_IDtmControl_DtmContainer, VT_DISPATCH)
        DISP_PROPERTY(L"IDtmControl_Enable", DISPID_DTMLaunchButton_Enable, &Self::get_IDtmControl_Enable,
                      &Self::put_IDtmControl_Enable, VT_BOOL)
        DISP_METHOD(L"IDTMControl_ErrorString", DISPID_DTMLaunchButton_ErrorString, &Self::IDTMControl_ErrorString,
                    VT_BSTR)
        DISP_METHOD(L"IDTMControl_Init", DISPID_DTMLaunchButton_Init, &Self::IDTMControl_Init, VT_EMPTY, VT_DISPATCH)
        DISP_METHOD(L"IDTMControl_IsError", DISPID_DTMLaunchButton_IsError, &Self::IDTMControl_IsError, VT_BOOL)
        DISP_PROPERTY(L"BackColor", DISPID_DTMLaunchButton_BackColor, &Self::get_BackColor, &Self::put_BackColor, VT_I4)
        DISP_PROPERTY(L"Appearance", DISPID_DTMLaunchButton_Appearance, &Self::get_Appearance, &Self::put_Appearance,
                      VT_I2)
        DISP_PROPERTY(L"Font", DISPID_DTMLaunchButton_Font, &Self::get_InnerFont, &Self::putref_InnerFont, VT_DISPATCH)
        DISP_PROPERTY(L"MousePointer", DISPID_DTMLaunchButton_MousePointer, &Self::get_MousePointer,
                      &Self::put_MousePointer, VT_I2)
        DISP_PROPERTY(L"MouseIcon", DISPID_DTMLaunchButton_MouseIcon, &Self::get_MouseIcon, &Self::putref_MouseIcon,
                      VT_DISPATCH)
        DISP_PROPERTY(L"ToolTipText", DISPID_DTMLaunchButton_ToolTipText, &Self::GetToolTipText, &Self::PutToolTipText,
                      VT_BSTR)
        DISP_PROPERTY(L"CausesValidation", DISPID_DTMLaunchButton_CausesValidation, &Self::get_CausesValidation,
                      &Self::put_CausesValidation, VT_BOOL)
        DISP_PROPERTY(L"OLEDropMode", DISPID_DTMLaunchButton_OLEDropMode, &Self::get_OLEDropMode,
                      &Self::put_OLEDropMode, VT_I2)
        DISP_PROPERTY(L"RightToLeft", DISPID_DTMLaunchButton_RightToLeft, &Self::get_RightToLeft,
                      &Self::put_RightToLeft, VT_BOOL)
        DISP_PROPERTY(L"IDtmControl_GenericDtm", DISPID_DTMLaunchButton_GenericDtm, &Self::get_IDtmControl_GenericDtm,
                      &Self::put_IDtmControl_GenericDtm, VT_DISPATCH)
        DISP_PROPERTY(L"IDtmControl_LaunchType", DISPID_DTMLaunchButton_LaunchType, &Self::get_IDtmControl_LaunchType,
                      &Self::put_IDtmControl_LaunchType, VT_I4)
        DISP_PROPERTY(L"IDtmControl_Visible", DISPID_DTMLaunchButton_Visible, &Self::get_IDtmControl_Visible,
                      &Self::put_IDtmControl_Visible, VT_BOOL)
        DISP_PROPERTY(L"IDtmControl_Name", DISPID_DTMLaunchButton_Name, &Self::get_IDtmControl_Name,
                      &Self::put_IDtmControl_Name, VT_BSTR)
        DISP_PROPERTY(L"IDTMControl_Caption", DISPID_DTMLaunchButton_Caption, &Self::get_IDTMControl_Caption,
                      &Self::put_IDTMControl_Caption, VT_BSTR)
        DISP_PROPERTY(L"IDTMControl_FunctionID", DISPID_DTMLaunchButton_FunctionID, &Self::get_IDTMControl_FunctionID,
                      &Self::put_IDTMControl_FunctionID, VT_I4)
    END_DISPATCH_MAP()

    BEGIN_MSG_MAP(DTMLaunchButton)
        CHAIN_MSG_MAP(UserControlMap)
    END_MSG_MAP()

    HRESULT CreateConstituents() override;
    void UserControl_Initialize() override;
    HRESULT UserControl_ReadProperties(wren::PropertyBag& PropBag) override;
    HRESULT UserControl_WriteProperties(wren::PropertyBag& PropBag) override;
    void UserControl_Resize() override { Resize(); }
    void UserControl_EnterFocus() override { BuildTooltip(); }
    void UserControl_Terminate() override { End(); }

    // IDtmControl through the default interface.
    STDMETHOD(IDTMControl_Init)(IGenericDtm* genericDtm) override { return InitButton(genericDtm); }
    STDMETHOD(get_IDtmControl_GenericDtm)(IGenericDtm** dtm) override { return GetGenericDtm(dtm); }
    STDMETHOD(put_IDtmControl_GenericDtm)(IGenericDtm* dtm) override { return PutGenericDtm(dtm); }
    STDMETHOD(get_IDtmControl_DtmContainer)(IDtmContainerControl** c) override { return GetContainer(c); }
    STDMETHOD(put_IDtmControl_DtmContainer)(IDtmContainerControl* c) override { return PutContainer(c); }
    STDMETHOD(get_IDtmControl_DataMode)(LONG* dataMode) override { return GetDataMode(dataMode); }
    STDMETHOD(put_IDtmControl_DataMode)(LONG dataMode) override { return PutDataMode(dataMode); }
    STDMETHOD(get_IDtmControl_Name)(BSTR* name) override { return GetName(name); }
    STDMETHOD(put_IDtmControl_Name)(BSTR name) override { return PutName(name); }
    STDMETHOD(get_IDtmControl_Enable)(VARIANT_BOOL* enable) override { return GetEnable(enable); }
    STDMETHOD(put_IDtmControl_Enable)(VARIANT_BOOL enable) override { return PutEnable(enable); }
    STDMETHOD(get_IDtmControl_Visible)(VARIANT_BOOL* visible) override { return GetVisible(visible); }
    STDMETHOD(put_IDtmControl_Visible)(VARIANT_BOOL visible) override { return PutVisible(visible); }
    // _DTMLaunchButton
    STDMETHOD(IDTMControl_ErrorString)(BSTR* text) override { return ErrorString(text); }
    STDMETHOD(IDTMControl_IsError)(VARIANT_BOOL* isError) override { return IsError(isError); }
    STDMETHOD(get_IDtmControl_LaunchType)(LONG* launchType) override;
    STDMETHOD(put_IDtmControl_LaunchType)(LONG launchType) override;
    STDMETHOD(get_IDTMControl_Caption)(BSTR* caption) override { return GetCaption(caption); }
    STDMETHOD(put_IDTMControl_Caption)(BSTR caption) override { return PutCaption(caption); }
    STDMETHOD(get_IDTMControl_FunctionID)(LONG* functionId) override;
    STDMETHOD(put_IDTMControl_FunctionID)(LONG functionId) override;

    // What a click of Command1 does.
    HRESULT OnCommandClick();

private:
    LONG m_functionId = 0;
    LONG m_launchType = wren::controls::kLaunchActiveX;
};
