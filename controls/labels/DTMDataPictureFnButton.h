#pragma once
// DTMDataPictureFnButton: the data picture button whose click calls the exported function that
// the matching enumeration entry names ("moduleName", "functionName"), through the business
// object's DtmFunctionCall with an empty argument. An entry that lacks one of the two names keeps
// the names held before.
//
// User-interface thread only.

#include "controls/labels/PictureButtonBase.h"

DECLARE_CLSID(DTMDataPictureFnButton, "3E07C06A-9838-4393-AAAC-20C5E21FE43B");
DECLARE_IID(_DTMDataPictureFnButton, "0E7655B9-732B-46D0-9ABD-403DD08DA9DF");
inline constexpr IID DIID___DTMDataPictureFnButton = GuidFromLiteral("AD91650E-A694-4CCD-8060-C4ABD66E85FD");

// The button's own members in their slots.
inline constexpr DISPID DISPID_DTMDataPictureFnButton_ModuleName = wren::controls::PropertySlot(5);
inline constexpr DISPID DISPID_DTMDataPictureFnButton_FunctionName = wren::controls::PropertySlot(6);

// The default interface: the common data-control members and the button's own; the rest by
// dispatch.
struct _DTMDataPictureFnButton : _DTMDataControlMembers {
    STDMETHOD(put_IDTMControl_ModuleName)(BSTR name) PURE;
    STDMETHOD(get_IDTMControl_ModuleName)(BSTR* name) PURE;
    STDMETHOD(put_IDTMControl_FunctionName)(BSTR name) PURE;
    STDMETHOD(get_IDTMControl_FunctionName)(BSTR* name) PURE;

protected:
    ~_DTMDataPictureFnButton() = default;
};

class DTMDataPictureFnButton
    : public wren::UserControl<DTMDataPictureFnButton, &CLSID_DTMDataPictureFnButton,
                               wren::controls::PictureButtonBase<DTMDataPictureFnButton, _DTMDataPictureFnButton>,
                               &DIID___DTMDataPictureFnButton> {
public:
    DTMDataPictureFnButton() : UserControl(L"DTMDataPictureFnButton") {}

    BEGIN_COM_MAP(DTMDataPictureFnButton)
        COM_INTERFACE_ENTRY(_DTMDataPictureFnButton)
        COM_INTERFACE_ENTRY2(IDispatch, _DTMDataPictureFnButton)
        DATA_CONTROL_COM_ENTRIES()
        COM_INTERFACE_ENTRY(IDTMEnumeration)
        USER_CONTROL_COM_ENTRIES()
    END_COM_MAP()

    BEGIN_DISPATCH_MAP(DTMDataPictureFnButton)
        PICTURE_BUTTON_LEADING_MEMBERS(DTMDataPictureFnButton)
        DISP_PROPERTY(L"IDTMControl_ModuleName", DISPID_DTMDataPictureFnButton_ModuleName,
                      &DTMDataPictureFnButton::get_IDTMControl_ModuleName,
                      &DTMDataPictureFnButton::put_IDTMControl_ModuleName, VT_BSTR)
        DISP_PROPERTY(L"IDTMControl_FunctionName", DISPID_DTMDataPictureFnButton_FunctionName,
                      &DTMDataPictureFnButton::get_IDTMControl_FunctionName,
                      &DTMDataPictureFnButton::put_IDTMControl_FunctionName, VT_BSTR)
        PICTURE_BUTTON_DATA_MEMBERS(DTMDataPictureFnButton, 2)
    END_DISPATCH_MAP()

    BEGIN_MSG_MAP(DTMDataPictureFnButton)
        CHAIN_MSG_MAP(UserControlMap)
    END_MSG_MAP()

    HRESULT CreateConstituents() override { return MakeImage(); }
    void UserControl_Initialize() override { InitialState(); }
    HRESULT UserControl_ReadProperties(wren::PropertyBag& PropBag) override;
    HRESULT UserControl_WriteProperties(wren::PropertyBag& PropBag) override;
    void UserControl_Terminate() override { End(); }

    STDMETHOD(put_IDTMControl_ModuleName)(BSTR name) override;
    STDMETHOD(get_IDTMControl_ModuleName)(BSTR* name) override;
    STDMETHOD(put_IDTMControl_FunctionName)(BSTR name) override;
    STDMETHOD(get_IDTMControl_FunctionName)(BSTR* name) override;

    // The hooks of PictureButtonBase.
    void ParseEntry(IXMLDOMNode* child, wren::controls::EnumDataPicFnBtn* entry);
    HRESULT ApplyEntry(const wren::controls::EnumDataPicFnBtn& entry);
    void OnImageClick();
    void Describe(wren::WindowDescription& description) override
    {
        UserControl::Describe(description);
        DescribePicture(description);
    }

private:
    std::wstring m_moduleName;
    std::wstring m_functionName;
};
