/*
 * Declares a COM button whose state beyond that of the shared button code is three texts: module
 * name, function name and data. Callers reach it through the vtable of _DTMFunctionButton or by
 * name through the dispatch map, and for members found in both, the two paths end in the same get_
 * and put_ methods. UserControl calls the UserControl_ overrides, which mostly hand over to the
 * ButtonBase helpers for resizing, tooltip and shutdown. ButtonBase takes the class as its
 * template argument, so the static constants declared here can steer shared code at compile time.
 */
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

// COM clients find the class and its interface by these ids. A changed vtable or changed member
// meaning under the same id breaks clients already built against it.
DECLARE_CLSID(DTMFunctionButton, "46E24881-7F00-43B8-A770-7718DF02F68D");
DECLARE_IID(_DTMFunctionButton, "CEFD5BCC-8FFD-413F-9AE0-74B8CF3FF9FA");
// The class passes the address of this id as a template argument. Being inline, the constant has
// one address in the whole program, so UserControl<...> names the same type in each source file
// that includes the header.
inline constexpr IID DIID___DTMFunctionButton = GuidFromLiteral("C22A4C4D-1EBE-4B93-8C71-862CD118D8A6");

// The members of _DTMFunctionButton after the first twelve (BUTTON_LEADING_MEMBERS), in slot order.
inline constexpr DISPID DISPID_DTMFunctionButton_PlainCaption = 0x6803000C;
// These numbers hold for this interface alone: 0x6803000D is CausesValidation here but OLEDropMode
// on the launch button, because the extra Caption property at 0x6803000C moves the following ones
// up by one.
inline constexpr DISPID DISPID_DTMFunctionButton_CausesValidation = 0x6803000D;
inline constexpr DISPID DISPID_DTMFunctionButton_OLEDropMode = 0x6803000E;
inline constexpr DISPID DISPID_DTMFunctionButton_RightToLeft = 0x6803000F;
inline constexpr DISPID DISPID_DTMFunctionButton_GenericDtm = 0x68030010;
inline constexpr DISPID DISPID_DTMFunctionButton_Visible = 0x68030011;
inline constexpr DISPID DISPID_DTMFunctionButton_Name = 0x68030012;
inline constexpr DISPID DISPID_DTMFunctionButton_ModuleName = 0x68030013;
inline constexpr DISPID DISPID_DTMFunctionButton_FunctionName = 0x68030014;
inline constexpr DISPID DISPID_DTMFunctionButton_Data = 0x68030015;
// Belongs to the dispatch name IDTMControl_Caption, the kept caption. The dispatch name Caption
// has DISPID_DTMFunctionButton_PlainCaption, so the two constants must not be swapped.
inline constexpr DISPID DISPID_DTMFunctionButton_Caption = 0x68030016;
// Declaration order is the vtable layout that early-bound clients call by position, so methods
// must not be inserted, moved or removed. CausesValidation, OLEDropMode, RightToLeft and the
// IDtmControl_ members GenericDtm, Visible and Name have no slot here; on this button's default
// interface they are reached through the dispatch map.
struct _DTMFunctionButton : IDispatch {
    STDMETHOD(get_IDtmControl_DataMode)(LONG* dataMode) PURE;
    STDMETHOD(put_IDtmControl_DataMode)(LONG dataMode) PURE;
    STDMETHOD(get_IDtmControl_DtmContainer)(IDtmContainerControl** container) PURE;
    STDMETHOD(put_IDtmControl_DtmContainer)(IDtmContainerControl* container) PURE;
    // For Enable the put comes before the get, unlike the pairs above; the slots depend on it.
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
    // Protected, so nobody can delete the object through an interface pointer; its life ends
    // through Release. It is not virtual because a virtual destructor would add vtable entries
    // that COM clients do not expect.
    ~_DTMFunctionButton() = default;
};

class DTMFunctionButton : public wren::UserControl<DTMFunctionButton, &CLSID_DTMFunctionButton, _DTMFunctionButton,
                                                   &DIID___DTMFunctionButton>,
                          public DtmControlOverDefault,
                          public wren::controls::ButtonBase<DTMFunctionButton> {
public:
    static constexpr const wchar_t* kLoggerName = L"DTMFunctionButton";
    static constexpr const wchar_t* kTooltipMessage = L"Error in CreateTooltip of FunctionButton ";
    // With false here, a rebuild goes ahead on a hidden button too; the launch button sets true.
    static constexpr bool kTooltipOnlyWhileVisible = false;
    static constexpr bool kInitRebuildsTooltip = false;

    DTMFunctionButton() : UserControl(L"DTMFunctionButton") {}

    // ATL answers IUnknown from the first entry, so _DTMFunctionButton stays on top. The IDispatch
    // entry names its branch, which makes a late-bound caller land in this button's own dispatch
    // map.
    BEGIN_COM_MAP(DTMFunctionButton)
        COM_INTERFACE_ENTRY(_DTMFunctionButton)
        COM_INTERFACE_ENTRY2(IDispatch, _DTMFunctionButton)
        COM_INTERFACE_ENTRY(IDtmControl)
        USER_CONTROL_COM_ENTRIES()
    END_COM_MAP()

    using Self = DTMFunctionButton;
    // Each entry ties a name and DISPID to a get and put pair, and the VT_ type must fit the
    // methods' parameter, such as VT_BSTR for BSTR. A new property needs its DISPID, its entry
    // here and its methods.
    BEGIN_DISPATCH_MAP(DTMFunctionButton)
        BUTTON_LEADING_MEMBERS(Self)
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
    // Init leaves the tooltip alone on this button, so entering focus is a point where it is
    // brought up to date.
    void UserControl_EnterFocus() override { BuildTooltip(); }
    void UserControl_Terminate() override { End(); }

    // Methods of _DTMFunctionButton not declared below, such as IDTMControl_Init and
    // IDTMControl_Caption, come from this macro or the bases. Were one left without an override,
    // the class would stay abstract and could not be created.
    BUTTON_FRAME_MEMBERS()
    // _DTMFunctionButton
    STDMETHOD(get_Caption)(BSTR* caption) override;
    STDMETHOD(put_Caption)(BSTR caption) override;
    STDMETHOD(get_IDTMControl_ModuleName)(BSTR* name) override;
    STDMETHOD(put_IDTMControl_ModuleName)(BSTR name) override;
    STDMETHOD(get_IDTMControl_FunctionName)(BSTR* name) override;
    STDMETHOD(put_IDTMControl_FunctionName)(BSTR name) override;
    STDMETHOD(get_IDTMControl_Data)(BSTR* data) override;
    STDMETHOD(put_IDTMControl_Data)(BSTR data) override;

    // What a click of Command1 does.
    HRESULT OnCommandClick();

private:
    // The three texts start empty. A std::wstring has no null state, so a text that was not set
    // and one set to empty look the same at the click.
    std::wstring m_moduleName;
    std::wstring m_functionName;
    std::wstring m_data;
};
