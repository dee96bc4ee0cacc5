#pragma once
// DTMDataLaunchLabel: a data label whose caption is its default text followed by the texts of all
// enumeration entries whose code bits are all set in the value (joined by " | ", "0" when none),
// and whose click starts a DTM function by launch type, as the launch button does. The control is
// always 100 twips wider and higher than its inner label, which sizes itself to its caption.
//
// User-interface thread only.

#include "controls/DtmControlOverDefault.h"
#include "controls/labels/DataLabelBase.h"

DECLARE_CLSID(DTMDataLaunchLabel, "1C5DAEDE-303C-4FDB-AE61-80210928D737");
DECLARE_IID(_DTMDataLaunchLabel, "01B28FE6-D106-4167-9EAF-F5795C6D8464");
inline constexpr IID DIID___DTMDataLaunchLabel = GuidFromLiteral("3BBEDF59-C01C-4559-A6AB-4CA5890024F0");

// The label's own members in their slots (the data label's members after IDtmControl_Name move on
// by one).
inline constexpr DISPID DISPID_DTMDataLaunchLabel_DefaultText = wren::controls::PropertySlot(6);
inline constexpr DISPID DISPID_DTMDataLaunchLabel_FunctionID = wren::controls::PropertySlot(64);
inline constexpr DISPID DISPID_DTMDataLaunchLabel_LaunchType = wren::controls::PropertySlot(65);

// The default interface: the common data-control members and the label's own; the rest is
// reached by dispatch.
struct _DTMDataLaunchLabel : _DTMDataControlMembers {
    STDMETHOD(put_IDtmControl_DefaultText)(BSTR text) PURE;
    STDMETHOD(get_IDtmControl_DefaultText)(BSTR* text) PURE;
    STDMETHOD(put_IDTMControl_FunctionID)(LONG functionId) PURE;
    STDMETHOD(get_IDTMControl_FunctionID)(LONG* functionId) PURE;
    STDMETHOD(put_IDtmControl_LaunchType)(LONG launchType) PURE;
    STDMETHOD(get_IDtmControl_LaunchType)(LONG* launchType) PURE;

protected:
    ~_DTMDataLaunchLabel() = default;
};

class DTMDataLaunchLabel
    : public wren::UserControl<DTMDataLaunchLabel, &CLSID_DTMDataLaunchLabel,
                               wren::controls::DataLabelBase<DTMDataLaunchLabel, _DTMDataLaunchLabel>,
                               &DIID___DTMDataLaunchLabel> {
public:
    static constexpr const wchar_t* kLoggerName = L"DTMDataLaunchLabel";
    static constexpr bool KeepsReferences() { return true; }

    DTMDataLaunchLabel() : UserControl(L"DTMDataLaunchLabel") {}

    BEGIN_COM_MAP(DTMDataLaunchLabel)
        COM_INTERFACE_ENTRY(_DTMDataLaunchLabel)
        COM_INTERFACE_ENTRY2(IDispatch, _DTMDataLaunchLabel)
        DATA_CONTROL_COM_ENTRIES()
        COM_INTERFACE_ENTRY(IDTMEnumeration)
        COM_INTERFACE_ENTRY(IDTMEnumeration1)
        USER_CONTROL_COM_ENTRIES()
    END_COM_MAP()

    BEGIN_DISPATCH_MAP(DTMDataLaunchLabel)
        DATA_LABEL_MEMBERS(DTMDataLaunchLabel, 1)
        DISP_PROPERTY(L"IDtmControl_DefaultText", DISPID_DTMDataLaunchLabel_DefaultText,
                      &DTMDataLaunchLabel::get_IDtmControl_DefaultText,
                      &DTMDataLaunchLabel::put_IDtmControl_DefaultText, VT_BSTR)
        DATA_DISPLAY_ENUM_DATA_DEF(DTMDataLaunchLabel, 63)
        DISP_PROPERTY(L"IDTMControl_FunctionID", DISPID_DTMDataLaunchLabel_FunctionID,
                      &DTMDataLaunchLabel::get_IDTMControl_FunctionID, &DTMDataLaunchLabel::put_IDTMControl_FunctionID,
                      VT_I4)
        DISP_PROPERTY(L"IDtmControl_LaunchType", DISPID_DTMDataLaunchLabel_LaunchType,
                      &DTMDataLaunchLabel::get_IDtmControl_LaunchType, &DTMDataLaunchLabel::put_IDtmControl_LaunchType,
                      VT_I4)
        DATA_DISPLAY_HAS_ENUM_DATA(DTMDataLaunchLabel, 66)
    END_DISPATCH_MAP()

    BEGIN_MSG_MAP(DTMDataLaunchLabel)
        CHAIN_MSG_MAP(UserControlMap)
    END_MSG_MAP()

    HRESULT CreateConstituents() override;
    void UserControl_Initialize() override;
    HRESULT UserControl_ReadProperties(wren::PropertyBag& PropBag) override { return ReadKeys(PropBag); }
    HRESULT UserControl_WriteProperties(wren::PropertyBag& PropBag) override { return WriteKeys(PropBag); }
    void UserControl_Resize() override;
    void UserControl_EnterFocus() override { RebuildTooltip(); }
    void UserControl_Terminate() override { End(); }

    STDMETHOD(put_IDtmControl_DefaultText)(BSTR text) override;
    STDMETHOD(get_IDtmControl_DefaultText)(BSTR* text) override;
    STDMETHOD(put_IDTMControl_FunctionID)(LONG functionId) override;
    STDMETHOD(get_IDTMControl_FunctionID)(LONG* functionId) override;
    STDMETHOD(put_IDtmControl_LaunchType)(LONG launchType) override;
    STDMETHOD(get_IDtmControl_LaunchType)(LONG* launchType) override;

    // The hooks of DataLabelBase.
    HRESULT ShowValue(const VARIANT& value) override;
    HRESULT SetDeviceValueSteps(const VARIANT& value);
    HRESULT AfterInit() override;
    HRESULT ReadOwnKeys(wren::PropertyBag& bag);
    HRESULT WriteOwnKeys(wren::PropertyBag& bag);

private:
    // The caption from the value: the default text and the texts of the entries whose bits are set.
    HRESULT RefreshCaption();
    // The control takes the inner label's size and a margin.
    void FitToLabel();
    void OnLabelClick();

    std::wstring m_defaultText;
    LONG m_functionId = 0;
    LONG m_launchType = wren::controls::kLaunchDialog;
};
