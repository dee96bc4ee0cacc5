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
// - The standard properties of Check1 are forwarded through SelectionProperties (each put tells the
//   container); the persisted look (BackColor, Appearance, Alignment, ForeColor, Font, MousePointer,
//   MouseIcon, OLEDropMode, RightToLeft) is read into Check1 and written from it. A Font put gives
//   Check1's font the given font's name only. Container reads as no object.
//
// User-interface thread only.

#include "controls/data/DataControl.h"
#include "controls/select/SelectionProperties.h"

#include <string>

// The check box's forwarded properties in its dispatch map, with DISPIDs from first on.
#define CHECK_BOX_PROPERTY_DISPATCH_ENTRIES(Class, first)                                                            \
    DISP_PROPERTY(L"BackColor", (first) + 0, &Class::get_BackColor, &Class::put_BackColor, VT_I4)                    \
    DISP_PROPERTY(L"ForeColor", (first) + 1, &Class::get_ForeColor, &Class::put_ForeColor, VT_I4)                    \
    DISP_PROPERTY(L"ToolTipText", (first) + 2, &Class::get_ToolTipText, &Class::put_ToolTipText, VT_BSTR)            \
    DISP_PROPERTY(L"value", (first) + 3, &Class::get_BoxValue, &Class::put_BoxValue, VT_I2)                          \
    DISP_PROPERTY_GET(L"hwnd", (first) + 4, &Class::get_hwnd, VT_I4)                                                 \
    DISP_PROPERTY(L"TabIndex", (first) + 5, &Class::get_TabIndex, &Class::put_TabIndex, VT_I2)                       \
    DISP_PROPERTY(L"Alignment", (first) + 6, &Class::get_Alignment, &Class::put_Alignment, VT_I2)                    \
    DISP_PROPERTY(L"Appearance", (first) + 7, &Class::get_Appearance, &Class::put_Appearance, VT_I2)                 \
    DISP_PROPERTY(L"CausesValidation", (first) + 8, &Class::get_CausesValidation, &Class::put_CausesValidation,      \
                  VT_BOOL)                                                                                           \
    DISP_PROPERTY(L"DataChanged", (first) + 9, &Class::get_DataChanged, &Class::put_DataChanged, VT_BOOL)            \
    DISP_PROPERTY(L"DataField", (first) + 10, &Class::get_DataField, &Class::put_DataField, VT_BSTR)                 \
    DISP_PROPERTY(L"DataMember", (first) + 11, &Class::get_DataMember, &Class::put_DataMember, VT_BSTR)              \
    DISP_PROPERTY_PUT(L"DisabledPicture", (first) + 12, &Class::putref_DisabledPicture, VT_DISPATCH)                 \
    DISP_PROPERTY_PUT(L"DownPicture", (first) + 13, &Class::putref_DownPicture, VT_DISPATCH)                         \
    DISP_PROPERTY_PUT(L"DragIcon", (first) + 14, &Class::putref_DragIcon, VT_DISPATCH)                               \
    DISP_PROPERTY(L"DragMode", (first) + 15, &Class::get_DragMode, &Class::put_DragMode, VT_I2)                      \
    DISP_PROPERTY(L"Font", (first) + 16, &Class::get_Font, &Class::putref_Font, VT_DISPATCH)                         \
    DISP_PROPERTY(L"FontBold", (first) + 17, &Class::get_FontBold, &Class::put_FontBold, VT_BOOL)                    \
    DISP_PROPERTY(L"FontItalic", (first) + 18, &Class::get_FontItalic, &Class::put_FontItalic, VT_BOOL)              \
    DISP_PROPERTY(L"FontStrikethru", (first) + 19, &Class::get_FontStrikethru, &Class::put_FontStrikethru, VT_BOOL)  \
    DISP_PROPERTY(L"FontUnderline", (first) + 20, &Class::get_FontUnderline, &Class::put_FontUnderline, VT_BOOL)     \
    DISP_PROPERTY(L"FontName", (first) + 21, &Class::get_FontName, &Class::put_FontName, VT_BSTR)                    \
    DISP_PROPERTY(L"FontSize", (first) + 22, &Class::get_FontSize, &Class::put_FontSize, VT_R4)                      \
    DISP_PROPERTY(L"Height", (first) + 23, &Class::get_ListHeight, &Class::put_ListHeight, VT_R4)                    \
    DISP_PROPERTY(L"Width", (first) + 24, &Class::get_ListWidth, &Class::put_ListWidth, VT_R4)                       \
    DISP_PROPERTY(L"HelpContextID", (first) + 25, &Class::get_HelpContextID, &Class::put_HelpContextID, VT_I4)       \
    DISP_PROPERTY(L"WhatsThisHelpID", (first) + 26, &Class::get_WhatsThisHelpID, &Class::put_WhatsThisHelpID, VT_I4) \
    DISP_PROPERTY_GET(L"Index", (first) + 27, &Class::get_Index, VT_I2)                                              \
    DISP_PROPERTY(L"MaskColor", (first) + 28, &Class::get_MaskColor, &Class::put_MaskColor, VT_I4)                   \
    DISP_PROPERTY_PUT(L"MouseIcon", (first) + 29, &Class::putref_MouseIcon, VT_DISPATCH)                             \
    DISP_PROPERTY(L"MousePointer", (first) + 30, &Class::get_MousePointer, &Class::put_MousePointer, VT_I2)          \
    DISP_PROPERTY(L"OLEDropMode", (first) + 31, &Class::get_OLEDropMode, &Class::put_OLEDropMode, VT_I2)             \
    DISP_PROPERTY_PUT(L"Picture", (first) + 32, &Class::putref_Picture, VT_DISPATCH)                                 \
    DISP_PROPERTY(L"RightToLeft", (first) + 33, &Class::get_RightToLeft, &Class::put_RightToLeft, VT_BOOL)           \
    DISP_PROPERTY_GET(L"Style", (first) + 34, &Class::get_Style, VT_I2)                                              \
    DISP_PROPERTY(L"Tag", (first) + 35, &Class::get_Tag, &Class::put_Tag, VT_BSTR)                                   \
    DISP_PROPERTY(L"UseMaskColor", (first) + 36, &Class::get_UseMaskColor, &Class::put_UseMaskColor, VT_BOOL)        \
    DISP_PROPERTY(L"Container", (first) + 37, &Class::get_BoxContainer, &Class::put_Container, VT_DISPATCH)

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
      public CaptionOverDefault,
      public SelectionProperties<DTMDataCheckBox, wren::CheckBox> {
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
        CHECK_BOX_PROPERTY_DISPATCH_ENTRIES(DTMDataCheckBox, 0x68030020)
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

    // The inner box's font, not the user control's. A put takes only the given font's name: the
    // box keeps its size, weight and style; no font (Nothing) is refused with error 91.
    using SelectionProperties::get_Font;
    HRESULT putref_Font(IDispatch* font);
    HRESULT get_ToolTipText(BSTR* text);
    HRESULT put_ToolTipText(BSTR text);
    HRESULT get_BoxValue(SHORT* value);
    HRESULT put_BoxValue(SHORT value);
    HRESULT get_Alignment(SHORT* alignment);
    HRESULT put_Alignment(SHORT alignment);
    HRESULT putref_Picture(IDispatch* picture);
    HRESULT putref_DownPicture(IDispatch* picture);
    HRESULT putref_DisabledPicture(IDispatch* picture);
    HRESULT get_MaskColor(LONG* colour);
    HRESULT put_MaskColor(LONG colour);
    HRESULT get_UseMaskColor(VARIANT_BOOL* use);
    HRESULT put_UseMaskColor(VARIANT_BOOL use);
    HRESULT get_Style(SHORT* style);
    HRESULT get_BoxContainer(IDispatch** container);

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
};

}  // namespace wren::controls
