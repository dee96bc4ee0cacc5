/*
 * Declares a COM button whose own state is a launch type and a function id. Both can be set
 * through the vtable of _DTMLaunchButton, by name through the dispatch map, or from the property
 * bag, and a click passes them on together with the business object and the container. UserControl
 * supplies the control's life cycle and calls the UserControl_ overrides; ButtonBase supplies what
 * the buttons share and is steered by the static constants of the class. The business object and
 * container must therefore be set before a click can start anything.
 */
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

// Clients store and look up these ids, so they stay fixed as long as the interface keeps its
// shape.
DECLARE_CLSID(DTMLaunchButton, "C9DAA31A-A47D-49A3-B1B7-FE50A70985C5");
DECLARE_IID(_DTMLaunchButton, "B8F0D952-06C2-4E05-A102-CF4B962FBE92");
// Inline gives the id a single address across source files, which matters because that address is
// a template argument of the UserControl base.
inline constexpr IID DIID___DTMLaunchButton = GuidFromLiteral("39715B17-AFDC-47F1-8EDB-36C8680A50C2");

// The members of _DTMLaunchButton after the first twelve (BUTTON_LEADING_MEMBERS), in slot order.
inline constexpr DISPID DISPID_DTMLaunchButton_CausesValidation = 0x6803000C;
inline constexpr DISPID DISPID_DTMLaunchButton_OLEDropMode = 0x6803000D;
inline constexpr DISPID DISPID_DTMLaunchButton_RightToLeft = 0x6803000E;
// Numbers run on without a gap from 0x6803000C to 0x68030014 and differ from the function button's
// for the same name: IDtmControl_GenericDtm is 0x6803000F here and 0x68030010 there. Do not share
// constants between the two.
inline constexpr DISPID DISPID_DTMLaunchButton_GenericDtm = 0x6803000F;
inline constexpr DISPID DISPID_DTMLaunchButton_LaunchType = 0x68030010;
inline constexpr DISPID DISPID_DTMLaunchButton_Visible = 0x68030011;
inline constexpr DISPID DISPID_DTMLaunchButton_Name = 0x68030012;
inline constexpr DISPID DISPID_DTMLaunchButton_Caption = 0x68030013;
inline constexpr DISPID DISPID_DTMLaunchButton_FunctionID = 0x68030014;
// The event of __DTMLaunchButton.
inline constexpr DISPID DISPID_DTMLaunchButton_Click = 1;

// Early-bound clients call these methods by position, so the order is fixed, including the put of
// Enable standing before its get. The slots match the function button's up to IDTMControl_IsError
// and part after it, where this interface goes on with the launch type.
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
    // Keeps callers from deleting through the interface; reference counting ends the object.
    // Making it virtual would change the vtable.
    ~_DTMLaunchButton() = default;
};

class DTMLaunchButton
    : public wren::UserControl<DTMLaunchButton, &CLSID_DTMLaunchButton, _DTMLaunchButton, &DIID___DTMLaunchButton>,
      public DtmControlOverDefault,
      public wren::controls::ButtonBase<DTMLaunchButton> {
public:
    static constexpr const wchar_t* kLoggerName = L"DTMLaunchButton";
    static constexpr const wchar_t* kTooltipMessage = L"Error in CreateTooltip of LaunchButton ";
    // Both tooltip switches are the reverse of the function button's: here a rebuild depends on
    // the button being visible, and Init triggers one.
    static constexpr bool kTooltipOnlyWhileVisible = true;
    static constexpr bool kInitRebuildsTooltip = true;

    DTMLaunchButton() : UserControl(L"DTMLaunchButton") {}

    // The first entry also serves IUnknown in ATL, so the default interface stays first. The
    // IDispatch entry states through which base the pointer is taken, which keeps late-bound calls
    // on this button's members.
    BEGIN_COM_MAP(DTMLaunchButton)
        COM_INTERFACE_ENTRY(_DTMLaunchButton)
        COM_INTERFACE_ENTRY2(IDispatch, _DTMLaunchButton)
        COM_INTERFACE_ENTRY(IDtmControl)
        USER_CONTROL_COM_ENTRIES()
    END_COM_MAP()

    using Self = DTMLaunchButton;
    // Late-bound callers come in here. LaunchType and FunctionID are VT_I4 because their methods
    // take LONG, while OLEDropMode is VT_I2; a type that does not fit the method would pass the
    // argument wrongly. Visible, Name and GenericDtm are listed here although _DTMLaunchButton has
    // no slots for them.
    BEGIN_DISPATCH_MAP(DTMLaunchButton)
        BUTTON_LEADING_MEMBERS(Self)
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
    // Rebuilds the tooltip each time focus enters, in addition to the rebuild that Init does.
    void UserControl_EnterFocus() override { BuildTooltip(); }
    void UserControl_Terminate() override { End(); }

    // Brings in the interface methods this class does not declare itself, together with the bases;
    // the launch type and function id below are the button's own additions.
    BUTTON_FRAME_MEMBERS()
    // _DTMLaunchButton
    STDMETHOD(get_IDtmControl_LaunchType)(LONG* launchType) override;
    STDMETHOD(put_IDtmControl_LaunchType)(LONG launchType) override;
    STDMETHOD(get_IDTMControl_FunctionID)(LONG* functionId) override;
    STDMETHOD(put_IDTMControl_FunctionID)(LONG functionId) override;

    // What a click of Command1 does.
    HRESULT OnCommandClick();

private:
    // Holds 0 until a put or the property bag supplies an id; the click passes it on unchecked.
    LONG m_functionId = 0;
    // UserControl_Initialize sets this same value again, so a new starting type has to be changed
    // in both places. A property bag without the key then gives 0, the fallback of
    // UserControl_ReadProperties.
    LONG m_launchType = wren::controls::kLaunchActiveX;
};
