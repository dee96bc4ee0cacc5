#pragma once
// DTMFunctionButton: the push button that calls a function a library exports, through the
// business object's DtmFunctionCall with its module name, function name and data text (empty
// texts included). Caption and tooltip as the launch button's, except that Init does not rebuild
// the tooltip and a rebuild makes the tooltip also while the button is hidden; Caption shows a
// text untranslated without touching the kept IDTMControl_Caption.
//
// User-interface thread only.

#include "controls/DtmControlOverDefault.h"
#include "controls/labels/ButtonBase.h"

DECLARE_CLSID(DTMFunctionButton, "46E24881-7F00-43B8-A770-7718DF02F68D");
DECLARE_IID(_DTMFunctionButton, "CEFD5BCC-8FFD-413F-9AE0-74B8CF3FF9FA");
inline constexpr IID DIID___DTMFunctionButton = GuidFromLiteral("C22A4C4D-1EBE-4B93-8C71-862CD118D8A6");

// The members of _DTMFunctionButton in slot order.
inline constexpr DISPID DISPID_DTMFunctionButton_DataMode = 0x68030000;
inline constexpr DISPID DISPID_DTMFunctionButton_DtmContainer = 0x68030001;
inline constexpr DISPID DISPID_DTMFunctionButton_Enable = 0x68030002;
inline constexpr DISPID DISPID_DTMFunctionButton_ErrorString = 0x60030003;
inline constexpr DISPID DISPID_DTMFunctionButton_Init = 0x60030004;
inline constexpr DISPID DISPID_DTMFunctionButton_IsError = 0x60030005;
inline constexpr DISPID DISPID_DTMFunctionButton_BackColor = 0x68030006;
inline constexpr DISPID DISPID_DTMFunctionButton_Appearance = 0x68030007;
inline constexpr DISPID DISPID_DTMFunctionButton_Font = 0x68030008;
inline constexpr DISPID DISPID_DTMFunctionButton_MousePointer = 0x68030009;
inline constexpr DISPID DISPID_DTMFunctionButton_MouseIcon = 0x6803000A;
inline constexpr DISPID DISPID_DTMFunctionButton_ToolTipText = 0x6803000B;
inline constexpr DISPID DISPID_DTMFunctionButton_PlainCaption = 0x6803000C;
inline constexpr DISPID DISPID_DTMFunctionButton_CausesValidation = 0x6803000D;
inline constexpr DISPID DISPID_DTMFunctionButton_OLEDropMode = 0x6803000E;
inline constexpr DISPID DISPID_DTMFunctionButton_RightToLeft = 0x6803000F;
inline constexpr DISPID DISPID_DTMFunctionButton_GenericDtm = 0x68030010;
inline constexpr DISPID DISPID_DTMFunctionButton_Visible = 0x68030011;
inline constexpr DISPID DISPID_DTMFunctionButton_Name = 0x68030012;
inline constexpr DISPID DISPID_DTMFunctionButton_ModuleName = 0x68030013;
inline constexpr DISPID DISPID_DTMFunctionButton_FunctionName = 0x68030014;
inline constexpr DISPID DISPID_DTMFunctionButton_Data = 0x68030015;
inline constexpr DISPID DISPID_DTMFunctionButton_Caption = 0x68030016;
struct _DTMFunctionButton : IDispatch {
    STDMETHOD(get_IDtmControl_DataMode)(LONG* dataMode) PURE;
    STDMETHOD(put_IDtmControl_DataMode)(LONG dataMode) PURE;
    STDMETHOD(get_IDtmControl_DtmContainer)(IDtmContainerControl** container) PURE;
    STDMETHOD(put_IDtmControl_DtmContainer)(IDtmContainerControl* container) PURE;
    STDMETHOD(put_IDtmControl_Enable)(VARIANT_BOOL enable) PURE;
    STDMETHOD(get_IDtmControl_Enable)(VARIANT_BOOL* enable) PURE;
    STDMETHOD(IDTMControl_ErrorString)(BSTR* text) PURE;
    STDMETHOD(IDTMControl_Init)(IGenericDtm* genericDtm) PURE;
    STDMETHOD(IDTMControl_IsError)(VARIANT_BOOL* isError) PURE;
    STDMETHOD(get_Caption)(BSTR* caption) PURE;
    STDMETHOD(put_Caption)(BSTR caption) PURE;
    STDMETHOD(get_IDTMControl_ModuleName)(BSTR* name) PURE;
    STDMETHOD(put_IDTMControl_ModuleName)(BSTR name) PURE;
    STDMETHOD(get_IDTMControl_FunctionName)(BSTR* name) PURE;
    STDMETHOD(put_IDTMControl_FunctionName)(BSTR name) PURE;
    STDMETHOD(get_IDTMControl_Data)(BSTR* data) PURE;
    STDMETHOD(put_IDTMControl_Data)(BSTR data) PURE;
    STDMETHOD(get_IDTMControl_Caption)(BSTR* caption) PURE;
    STDMETHOD(put_IDTMControl_Caption)(BSTR caption) PURE;

protected:
    ~_DTMFunctionButton() = default;
};

class DTMFunctionButton : public wren::UserControl<DTMFunctionButton, &CLSID_DTMFunctionButton, _DTMFunctionButton,
                                                   &DIID___DTMFunctionButton>,
                          public DtmControlOverDefault,
                          public wren::controls::ButtonBase<DTMFunctionButton> {
public:
    static constexpr const wchar_t* kLoggerName = L"DTMFunctionButton";
    static constexpr const wchar_t* kTooltipMessage = L"Error in CreateTooltip of FunctionButton ";
    static constexpr bool kTooltipOnlyWhileVisible = false;
    static constexpr bool kInitRebuildsTooltip = false;

    DTMFunctionButton() : UserControl(L"DTMFunctionButton") {}

    BEGIN_COM_MAP(DTMFunctionButton)
        COM_INTERFACE_ENTRY(_DTMFunctionButton)
        COM_INTERFACE_ENTRY2(IDispatch, _DTMFunctionButton)
        COM_INTERFACE_ENTRY(IDtmControl)
        USER_CONTROL_COM_ENTRIES()
    END_COM_MAP()

    using Self = DTMFunctionButton;
    BEGIN_DISPATCH_MAP(DTMFunctionButton)
        DISP_PROPERTY(L"IDtmControl_DataMode", DISPID_DTMFunctionButton_DataMode, &Self::get_IDtmControl_DataMode,
                      &Self::put_IDtmControl_DataMode, VT_I4)
        DISP_PROPERTY(L"IDtmControl_DtmContainer", DISPID_DTMFunctionButton_DtmContainer,
                      &Self::get_IDtmControl_DtmContainer, &Self::put_IDtmControl_DtmContainer, VT_DISPATCH)
        DISP_PROPERTY(L"IDtmControl_Enable", DISPID_DTMFunctionButton_Enable, &Self::get_IDtmControl_Enable,
                      &Self::put_IDtmControl_Enable, VT_BOOL)
        DISP_METHOD(L"IDTMControl_ErrorString", DISPID_DTMFunctionButton_ErrorString, &Self::IDTMControl_ErrorString,
                    VT_BSTR)
        DISP_METHOD(L"IDTMControl_Init", DISPID_DTMFunctionButton_Init, &Self::IDTMControl_Init, VT_EMPTY, VT_DISPATCH)
        DISP_METHOD(L"IDTMControl_IsError", DISPID_DTMFunctionButton_IsError, &Self::IDTMControl_IsError, VT_BOOL)
        DISP_PROPERTY(L"BackColor", DISPID_DTMFunctionButton_BackColor, &Self::get_BackColor, &Self::put_BackColor,
                      VT_I4)
        DISP_PROPERTY(L"Appearance", DISPID_DTMFunctionButton_Appearance, &Self::get_Appearance, &Self::put_Appearance,
                      VT_I2)
        DISP_PROPERTY(L"Font", DISPID_DTMFunctionButton_Font, &Self::get_InnerFont, &Self::putref_InnerFont,
                      VT_DISPATCH)
        DISP_PROPERTY(L"MousePointer", DISPID_DTMFunctionButton_MousePointer, &Self::get_MousePointer,
                      &Self::put_MousePointer, VT_I2)
        DISP_PROPERTY(L"MouseIcon", DISPID_DTMFunctionButton_MouseIcon, &Self::get_MouseIcon, &Self::putref_MouseIcon,
                      VT_DISPATCH)
        DISP_PROPERTY(L"ToolTipText", DISPID_DTMFunctionButton_ToolTipText, &Self::GetToolTipText,
                      &Self::PutToolTipText, VT_BSTR)
        DISP_PROPERTY(L"Caption", DISPID_DTMFunctionButton_PlainCaption, &Self::get_Caption, &Self::put_Caption,
                      VT_BSTR)
        DISP_PROPERTY(L"CausesValidation", DISPID_DTMFunctionButton_CausesValidation, &Self::get_CausesValidation,
                      &Self::put_CausesValidation, VT_BOOL)
        DISP_PROPERTY(L"OLEDropMode", DISPID_DTMFunctionButton_OLEDropMode, &Self::get_OLEDropMode,
                      &Self::put_OLEDropMode, VT_I2)
        DISP_PROPERTY(L"RightToLeft", DISPID_DTMFunctionButton_RightToLeft, &Self::get_RightToLeft,
                      &Self::put_RightToLeft, VT_BOOL)
        DISP_PROPERTY(L"IDtmControl_GenericDtm", DISPID_DTMFunctionButton_GenericDtm, &Self::get_IDtmControl_GenericDtm,
                      &Self::put_IDtmControl_GenericDtm, VT_DISPATCH)
        DISP_PROPERTY(L"IDtmControl_Visible", DISPID_DTMFunctionButton_Visible, &Self::get_IDtmControl_Visible,
                      &Self::put_IDtmControl_Visible, VT_BOOL)
        DISP_PROPERTY(L"IDtmControl_Name", DISPID_DTMFunctionButton_Name, &Self::get_IDtmControl_Name,
                      &Self::put_IDtmControl_Name, VT_BSTR)
        DISP_PROPERTY(L"IDTMControl_ModuleName", DISPID_DTMFunctionButton_ModuleName, &Self::get_IDTMControl_ModuleName,
                      &Self::put_IDTMControl_ModuleName, VT_BSTR)
        DISP_PROPERTY(L"IDTMControl_FunctionName", DISPID_DTMFunctionButton_FunctionName,
                      &Self::get_IDTMControl_FunctionName, &Self::put_IDTMControl_FunctionName, VT_BSTR)
        DISP_PROPERTY(L"IDTMControl_Data", DISPID_DTMFunctionButton_Data, &Self::get_IDTMControl_Data,
                      &Self::put_IDTMControl_Data, VT_BSTR)
        DISP_PROPERTY(L"IDTMControl_Caption", DISPID_DTMFunctionButton_Caption, &Self::get_IDTMControl_Caption,
                      &Self::put_IDTMControl_Caption, VT_BSTR)
    END_DISPATCH_MAP()

    BEGIN_MSG_MAP(DTMFunctionButton)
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
    // _DTMFunctionButton
    STDMETHOD(IDTMControl_ErrorString)(BSTR* text) override { return ErrorString(text); }
    STDMETHOD(IDTMControl_IsError)(VARIANT_BOOL* isError) override { return IsError(isError); }
    STDMETHOD(get_Caption)(BSTR* caption) override;
    STDMETHOD(put_Caption)(BSTR caption) override;
    STDMETHOD(get_IDTMControl_ModuleName)(BSTR* name) override;
    STDMETHOD(put_IDTMControl_ModuleName)(BSTR name) override;
    STDMETHOD(get_IDTMControl_FunctionName)(BSTR* name) override;
    STDMETHOD(put_IDTMControl_FunctionName)(BSTR name) override;
    STDMETHOD(get_IDTMControl_Data)(BSTR* data) override;
    STDMETHOD(put_IDTMControl_Data)(BSTR data) override;
    STDMETHOD(get_IDTMControl_Caption)(BSTR* caption) override { return GetCaption(caption); }
    STDMETHOD(put_IDTMControl_Caption)(BSTR caption) override { return PutCaption(caption); }

    // What a click of Command1 does.
    HRESULT OnCommandClick();

private:
    std::wstring m_moduleName;
    std::wstring m_functionName;
    std::wstring m_data;
};
