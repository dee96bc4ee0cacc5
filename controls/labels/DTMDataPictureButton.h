/*
 * Declares a COM control that adds a popup flag, a function id and a launch type to the shared
 * picture button. The class hands itself as a template argument to UserControl and
 * PictureButtonBase, which supply the window, the image and the data members, while the hooks here
 * supply what is special to this button. Clients reach the three properties through the vtable
 * interface or through the dispatch map, and both ways end in the same accessors.
 */
#pragma once
// DTMDataPictureButton: the status image of a data item whose click starts the function id of the
// matching enumeration entry by launch type (nothing for an id below 1). The DTM's dialogs store
// Access 0 on every status image whose click opens its details, so a read-only (disabled) picture
// button still launches.
//
// User-interface thread only.

#include "controls/labels/PictureButtonBase.h"

// Clients and saved forms identify the control by these GUIDs, so a changed value cuts them off
// from it.
DECLARE_CLSID(DTMDataPictureButton, "1CE323D5-AF7B-4AC1-A286-346FA1ACD6B5");
DECLARE_IID(_DTMDataPictureButton, "34E2572E-04C8-48ED-8055-7001B939FA0D");
inline constexpr IID DIID___DTMDataPictureButton = GuidFromLiteral("14DA9BB5-C682-4C00-9B67-DD993C5ABFD1");

// The button's own members in their slots.
inline constexpr DISPID DISPID_DTMDataPictureButton_OpenPopup = wren::controls::PropertySlot(5);
// OpenPopup takes slot 5 among the data members, which is why the dispatch map passes a shift of 1
// to PICTURE_BUTTON_DATA_MEMBERS. These two follow in 26 and 27; a further member in between would
// move them and need a larger shift.
inline constexpr DISPID DISPID_DTMDataPictureButton_FunctionID = wren::controls::PropertySlot(26);
inline constexpr DISPID DISPID_DTMDataPictureButton_LaunchType = wren::controls::PropertySlot(27);

// The default interface: the common data-control members and the button's own; the rest by
// dispatch.
struct _DTMDataPictureButton : _DTMDataControlMembers {
    // The order of these declarations is the vtable layout that compiled clients call by, so they
    // must not be reordered.
    STDMETHOD(put_IDtmControl_OpenPopup)(VARIANT_BOOL openPopup) PURE;
    STDMETHOD(get_IDtmControl_OpenPopup)(VARIANT_BOOL* openPopup) PURE;
    STDMETHOD(put_IDTMControl_FunctionID)(LONG functionId) PURE;
    STDMETHOD(get_IDTMControl_FunctionID)(LONG* functionId) PURE;
    STDMETHOD(put_IDtmControl_LaunchType)(LONG launchType) PURE;
    STDMETHOD(get_IDtmControl_LaunchType)(LONG* launchType) PURE;

protected:
    // Protected and not virtual: outside code cannot delete the object through this interface and
    // has to use Release.
    ~_DTMDataPictureButton() = default;
};

class DTMDataPictureButton
    : public wren::UserControl<DTMDataPictureButton, &CLSID_DTMDataPictureButton,
                               wren::controls::PictureButtonBase<DTMDataPictureButton, _DTMDataPictureButton>,
                               &DIID___DTMDataPictureButton> {
public:
    DTMDataPictureButton() : UserControl(L"DTMDataPictureButton") {}

    // IDispatch is named together with _DTMDataPictureButton because a class with several dispatch
    // interfaces has more than one path to it, and a plain cast would be ambiguous.
    BEGIN_COM_MAP(DTMDataPictureButton)
        COM_INTERFACE_ENTRY(_DTMDataPictureButton)
        COM_INTERFACE_ENTRY2(IDispatch, _DTMDataPictureButton)
        DATA_CONTROL_COM_ENTRIES()
        COM_INTERFACE_ENTRY(IDTMEnumeration)
        USER_CONTROL_COM_ENTRIES()
    END_COM_MAP()

    BEGIN_DISPATCH_MAP(DTMDataPictureButton)
        PICTURE_BUTTON_LEADING_MEMBERS(DTMDataPictureButton)
        DISP_PROPERTY(L"IDtmControl_OpenPopup", DISPID_DTMDataPictureButton_OpenPopup,
                      &DTMDataPictureButton::get_IDtmControl_OpenPopup,
                      &DTMDataPictureButton::put_IDtmControl_OpenPopup, VT_BOOL)
        PICTURE_BUTTON_DATA_MEMBERS(DTMDataPictureButton, 1)
        DISP_PROPERTY(L"IDTMControl_FunctionID", DISPID_DTMDataPictureButton_FunctionID,
                      &DTMDataPictureButton::get_IDTMControl_FunctionID,
                      &DTMDataPictureButton::put_IDTMControl_FunctionID, VT_I4)
        DISP_PROPERTY(L"IDtmControl_LaunchType", DISPID_DTMDataPictureButton_LaunchType,
                      &DTMDataPictureButton::get_IDtmControl_LaunchType,
                      &DTMDataPictureButton::put_IDtmControl_LaunchType, VT_I4)
    END_DISPATCH_MAP()

    BEGIN_MSG_MAP(DTMDataPictureButton)
        CHAIN_MSG_MAP(UserControlMap)
    END_MSG_MAP()

    HRESULT CreateConstituents() override { return MakeImage(); }
    void UserControl_Initialize() override { InitialState(); }
    HRESULT UserControl_ReadProperties(wren::PropertyBag& PropBag) override;
    HRESULT UserControl_WriteProperties(wren::PropertyBag& PropBag) override;
    void UserControl_Terminate() override { End(); }

    STDMETHOD(put_IDtmControl_OpenPopup)(VARIANT_BOOL openPopup) override;
    STDMETHOD(get_IDtmControl_OpenPopup)(VARIANT_BOOL* openPopup) override;
    STDMETHOD(put_IDTMControl_FunctionID)(LONG functionId) override;
    STDMETHOD(get_IDTMControl_FunctionID)(LONG* functionId) override;
    STDMETHOD(put_IDtmControl_LaunchType)(LONG launchType) override;
    STDMETHOD(get_IDtmControl_LaunchType)(LONG* launchType) override;

    // The hooks of PictureButtonBase.
    void ParseEntry(IXMLDOMNode* child, wren::controls::EnumDataPicFnBtn* entry);
    // These hooks carry no override, so the compiler does not check their signatures here against
    // a base declaration.
    HRESULT ApplyEntry(const wren::controls::EnumDataPicFnBtn& entry);
    void OnImageClick();
    void Describe(wren::WindowDescription& description) override
    {
        // The qualified call runs the general description first; without the qualifier the method
        // would call itself.
        UserControl::Describe(description);
        DescribePicture(description);
    }

private:
    // May hold 1 as well as 0 and -1, so test it against VARIANT_FALSE rather than for equality
    // with VARIANT_TRUE.
    VARIANT_BOOL m_openPopup = VARIANT_FALSE;
    // At 0 a click does nothing until a stored key or an entry supplies an id of 1 or more.
    LONG m_functionId = 0;
    // Holds until the properties are read; a bag without the key then sets 0.
    LONG m_launchType = wren::controls::kLaunchActiveX;
};
