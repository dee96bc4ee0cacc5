#pragma once
// DTMDataCheckBox: one data item (a bit of a device flag or mask) as a check box with a caption.
// The data-control base gives it the common members; the check box differs:
//
// - Value put converts the value to a 16-bit integer (numbers round half to even, numeric text is
//   read, Empty is 0, True is -1) and the box takes that state (0 unchecked, 1 checked, 2 grayed);
//   a value that does not convert or is no state is logged ("Error on IDTMDataControl_Value...") and
//   leaves the box as it was, while the value and PreviousValue still take it. Value get is the
//   box's state as a 16-bit integer.
// - Hot: yellow or the button face (the control's BackColor put), status 102 or 100 (the icon goes,
//   the text stays); only -1 counts as hot. Clearing it commits the box's state.
// - The user's change check runs on every click notification of the box, by mouse or by the space
//   bar: a disabled box stops it; a state that differs from the committed one turns a cold box hot,
//   the committed state turns a hot box cold, and only such a change tells the container. Changes
//   the control makes itself (Value put) run no check.
// - Caption (IDtmDataControlCaption_Text): a text that is blank after trimming changes nothing;
//   otherwise the box shows its translation. The item definition's label, when not empty, becomes
//   the caption; its help text the tooltip.
// - Layout: Check1 fills the height (at least 150 twips) beside the indicator, which is centred.
//
// User-interface thread only.

#include "controls/data/DataControl.h"

#include <string>

DECLARE_CLSID(DTMDataCheckBox, "7F75F89B-CBC3-4026-AE9F-424A77D29D61");
DECLARE_IID(_DTMDataCheckBox, "1C6E0F3A-5B8D-4E21-9A47-3D2C8B91E6F4");
inline constexpr IID DIID___DTMDataCheckBox = GuidFromLiteral("1C6E0F3A-5B8D-4E21-9A47-3D2C8B91E6F5");

// The caption of the check box, under its prefixed name on the class interface.
struct _DTMDataCheckBox : _DTMDataControlMembers {
    STDMETHOD(get_IDtmDataControlCaption_Text)(BSTR* text) PURE;
    STDMETHOD(put_IDtmDataControlCaption_Text)(BSTR text) PURE;

protected:
    ~_DTMDataCheckBox() = default;
};

namespace wren::controls {

// IDtmDataControlCaption answered by the prefixed members.
struct CaptionOverDefault : IDispatchImpl<IDtmDataControlCaption> {
    STDMETHOD(get_Text)(BSTR* text) override { return get_IDtmDataControlCaption_Text(text); }
    STDMETHOD(put_Text)(BSTR text) override { return put_IDtmDataControlCaption_Text(text); }
    STDMETHOD(get_IDtmDataControlCaption_Text)(BSTR* text) PURE;
    STDMETHOD(put_IDtmDataControlCaption_Text)(BSTR text) PURE;
};

inline constexpr OLE_COLOR kCheckBoxNormalColor = kOleButtonFace;

class DTMDataCheckBox
    : public wren::UserControl<DTMDataCheckBox, &CLSID_DTMDataCheckBox,
                               DataControlMembers<DTMDataCheckBox, _DTMDataCheckBox>, &DIID___DTMDataCheckBox>,
      public CaptionOverDefault {
public:
    DTMDataCheckBox() : UserControl(L"DTMDataCheckBox") {}

    BEGIN_COM_MAP(DTMDataCheckBox)
        COM_INTERFACE_ENTRY(_DTMDataCheckBox)
        COM_INTERFACE_ENTRY2(IDispatch, _DTMDataCheckBox)
        DATA_CONTROL_COM_ENTRIES()
        COM_INTERFACE_ENTRY(IDtmDataControlCaption)
        USER_CONTROL_COM_ENTRIES()
    END_COM_MAP()

    BEGIN_DISPATCH_MAP(DTMDataCheckBox)
        DATA_CONTROL_DISPATCH_ENTRIES(DTMDataCheckBox)
        DISP_PROPERTY(L"IDtmDataControlCaption_Text", 0x68030010, &DTMDataCheckBox::get_IDtmDataControlCaption_Text,
                      &DTMDataCheckBox::put_IDtmDataControlCaption_Text, VT_BSTR)
        DISP_PROPERTY(L"BackColor", 0x68030020, &DTMDataCheckBox::get_BackColor, &DTMDataCheckBox::put_BackColor, VT_I4)
        DISP_PROPERTY(L"ForeColor", 0x68030021, &DTMDataCheckBox::get_ForeColor, &DTMDataCheckBox::put_ForeColor, VT_I4)
        DISP_PROPERTY(L"ToolTipText", 0x68030022, &DTMDataCheckBox::get_ToolTipText, &DTMDataCheckBox::put_ToolTipText,
                      VT_BSTR)
        DISP_PROPERTY(L"value", 0x68030023, &DTMDataCheckBox::get_BoxValue, &DTMDataCheckBox::put_BoxValue, VT_I2)
        DISP_PROPERTY_GET(L"hwnd", 0x68030024, &DTMDataCheckBox::get_hwnd, VT_I4)
        DISP_PROPERTY(L"TabIndex", 0x68030025, &DTMDataCheckBox::get_TabIndex, &DTMDataCheckBox::put_TabIndex, VT_I2)
    END_DISPATCH_MAP()

    BEGIN_MSG_MAP(DTMDataCheckBox)
        CHAIN_MSG_MAP(UserControlMap)
    END_MSG_MAP()

    HRESULT CreateConstituents() override;
    HRESULT UserControl_InitProperties() override;
    HRESULT UserControl_ReadProperties(wren::PropertyBag& PropBag) override;
    HRESULT UserControl_WriteProperties(wren::PropertyBag& PropBag) override;
    void UserControl_Resize() override;
    void UserControl_EnterFocus() override { RefreshFromDefinition(); }
    void UserControl_Terminate() override { ReleaseCommon(); }

    STDMETHOD(get_IDtmDataControlCaption_Text)(BSTR* text) override;
    STDMETHOD(put_IDtmDataControlCaption_Text)(BSTR text) override;

    HRESULT PutHot(VARIANT_BOOL hot) override;
    HRESULT PutValue(const VARIANT& value) override;
    HRESULT PutVisible(VARIANT_BOOL visible) override;
    HRESULT PutDataItemDef(IDispatch* node) override;
    HRESULT TakeDeviceValue(VARIANT* value) override;
    HRESULT TakeUserValue(VARIANT* value) override;

    HRESULT get_BackColor(LONG* colour);
    HRESULT put_BackColor(LONG colour);
    HRESULT get_ForeColor(LONG* colour);
    HRESULT put_ForeColor(LONG colour);
    HRESULT get_ToolTipText(BSTR* text);
    HRESULT put_ToolTipText(BSTR text);
    HRESULT get_BoxValue(SHORT* value);
    HRESULT put_BoxValue(SHORT value);
    HRESULT get_hwnd(LONG* window);
    HRESULT get_TabIndex(SHORT* index);
    HRESULT put_TabIndex(SHORT index);

    wren::CheckBox* BoxForTesting() const { return Check1; }

protected:
    const wchar_t* LoggerName() const override { return L"DTMDataCheckBox"; }
    const wchar_t* TooltipOwnerName() const override { return L"DtmCheckBox"; }
    const wchar_t* DeviceValueErrorText() const override
    {
        return L"Error on DataCheckbox IDTMDataControl_SetDeviceValue";
    }
    HRESULT ShowValue(const VARIANT&) override { return S_OK; }
    HRESULT ReadValueBack() override;
    HRESULT ApplyBackColor(OLE_COLOR color) override { return put_BackColor(static_cast<LONG>(color)); }
    HRESULT AfterInit() override { return ApplyBackColor(kCheckBoxNormalColor); }
    void ApplyVisible(bool visible) override;

private:
    // The click notification of Check1 (see the header comment).
    HRESULT ChangeCheck();
    void RefreshFromDefinition();
    // Sets Check1's state without running the change check.
    HRESULT SetBox(SHORT state);

    wren::CheckBox* Check1 = nullptr;
    std::wstring m_caption;
    CComVariant m_committedValue;
    bool m_settingBox = false;
    SHORT m_appearance = 1;
    SHORT m_alignment = 0;
    SHORT m_mousePointer = 0;
    SHORT m_oleDropMode = 0;
    bool m_rightToLeft = false;
};

}  // namespace wren::controls
