#pragma once
// DTMDataComboBox: a data item whose value is one of the codes of an enumeration, chosen in a
// drop-down list (Combo1) of the enumeration's translated labels, with the status indicator on its
// left. The data-control base (controls/data/DataControl.h) gives it the common members; this class
// adds the list:
//
// - EnumDataDef putref reads the entries (includeIf, name and code, label, translation) and refills
//   Combo1 with their labels; no entry is selected afterwards and the value stays.
// - Value put selects every entry whose code equals the value's text (the last one stays selected)
//   and remembers its position for the owner-drawn list (ComboOwnerDraw.h); a value that matches
//   nothing keeps the selection; failures are logged ("Error on SetComboValue...") and swallowed.
// - Value get gives the code of the (last) entry whose label is Combo1's text, else the value last
//   put.
// - A click on an entry, by the user or by a Value put that changes the selection, runs the user
//   change of the base: hot by comparison with the committed text, then the container is told.
// - Layout: as high as Combo1, at least 500 twips wide, Combo1 10 twips right of the indicator.
// - A new control (no stream) subclasses its own window with the owner-draw procedure and puts it
//   back when it ends; every control forgets its table entry when it ends.
//
// User-interface thread only.

#include "controls/data/DataControl.h"
#include "controls/select/EnumerationOverDefault.h"

#include <string>
#include <vector>

DECLARE_CLSID(DTMDataComboBox, "57118106-7D8E-4578-A05A-FEA112D492BE");
DECLARE_IID(_DTMDataComboBox, "2BD0A6AD-A5DE-4725-97F3-AC6CCE1A034B");
inline constexpr IID DIID___DTMDataComboBox = GuidFromLiteral("BAF71580-D3D2-4EB7-81BB-D8B7912CBB35");

inline constexpr DISPID DISPID_DTMDataComboBox_HasEnumData = 0x6003004C;

// The class interface: the common members, the enumeration and the combo box's own.
struct _DTMDataComboBox : _DTMDataControlMembers {
    STDMETHOD(get_IDTMEnumeration_EnumDataDef)(IDispatch** node) PURE;
    STDMETHOD(putref_IDTMEnumeration_EnumDataDef)(IDispatch* node) PURE;
    STDMETHOD(IDTMEnumeration_HasEnumData)(VARIANT_BOOL* has) PURE;

protected:
    ~_DTMDataComboBox() = default;
};

namespace wren::controls {

class DTMDataComboBox
    : public wren::UserControl<DTMDataComboBox, &CLSID_DTMDataComboBox,
                               DataControlMembers<DTMDataComboBox, _DTMDataComboBox>, &DIID___DTMDataComboBox>,
      public EnumerationOverDefault {
public:
    DTMDataComboBox() : UserControl(L"DTMDataComboBox") {}

    BEGIN_COM_MAP(DTMDataComboBox)
        COM_INTERFACE_ENTRY(_DTMDataComboBox)
        COM_INTERFACE_ENTRY2(IDispatch, _DTMDataComboBox)
        DATA_CONTROL_COM_ENTRIES()
        COM_INTERFACE_ENTRY(IDTMEnumeration)
        USER_CONTROL_COM_ENTRIES()
    END_COM_MAP()

    BEGIN_DISPATCH_MAP(DTMDataComboBox)
        DATA_CONTROL_DISPATCH_ENTRIES(DTMDataComboBox)
        DISP_PROPERTY(L"IDTMEnumeration_EnumDataDef", 0x68030010, &DTMDataComboBox::get_IDTMEnumeration_EnumDataDef,
                      &DTMDataComboBox::putref_IDTMEnumeration_EnumDataDef, VT_DISPATCH)
        DISP_METHOD(L"IDTMEnumeration_HasEnumData", DISPID_DTMDataComboBox_HasEnumData,
                    &DTMDataComboBox::IDTMEnumeration_HasEnumData, VT_BOOL)
        DISP_PROPERTY_GET(L"name", 0x68030020, &DTMDataComboBox::get_ComboName, VT_BSTR)
        DISP_PROPERTY(L"ToolTipText", 0x68030021, &DTMDataComboBox::get_ToolTipText, &DTMDataComboBox::put_ToolTipText,
                      VT_BSTR)
        DISP_PROPERTY(L"SelLength", 0x68030022, &DTMDataComboBox::get_SelLength, &DTMDataComboBox::put_SelLength, VT_I4)
        DISP_PROPERTY(L"SelStart", 0x68030023, &DTMDataComboBox::get_SelLength, &DTMDataComboBox::put_SelLength, VT_I4)
        DISP_PROPERTY(L"SelText", 0x68030024, &DTMDataComboBox::get_SelText, &DTMDataComboBox::put_SelText, VT_BSTR)
        DISP_PROPERTY(L"BackColor", 0x68030025, &DTMDataComboBox::get_BackColor, &DTMDataComboBox::put_BackColor, VT_I4)
        DISP_PROPERTY(L"ForeColor", 0x68030026, &DTMDataComboBox::get_ForeColor, &DTMDataComboBox::put_ForeColor, VT_I4)
        DISP_PROPERTY(L"Font", 0x68030027, &DTMDataComboBox::get_Font, &DTMDataComboBox::putref_Font, VT_DISPATCH)
        DISP_PROPERTY(L"ListIndex", 0x68030028, &DTMDataComboBox::get_ListIndex, &DTMDataComboBox::put_ListIndex, VT_I2)
        DISP_PROPERTY_GET(L"ListCount", 0x68030029, &DTMDataComboBox::get_ListCount, VT_I2)
        DISP_PROPERTY_GET(L"hwnd", 0x6803002A, &DTMDataComboBox::get_hwnd, VT_I4)
        DISP_PROPERTY(L"Tag", 0x6803002B, &DTMDataComboBox::get_Tag, &DTMDataComboBox::put_Tag, VT_BSTR)
        DISP_PROPERTY(L"TabIndex", 0x6803002C, &DTMDataComboBox::get_TabIndex, &DTMDataComboBox::put_TabIndex, VT_I2)
        DISP_PROPERTY(L"Width", 0x6803002D, &DTMDataComboBox::get_ComboWidth, &DTMDataComboBox::put_ComboWidth, VT_R4)
        DISP_PROPERTY(L"Height", 0x6803002E, &DTMDataComboBox::get_ComboHeight, &DTMDataComboBox::put_ComboHeight,
                      VT_R4)
        DISP_PROPERTY(L"FontName", 0x6803002F, &DTMDataComboBox::get_FontName, &DTMDataComboBox::put_FontName, VT_BSTR)
        DISP_PROPERTY(L"FontSize", 0x68030030, &DTMDataComboBox::get_FontSize, &DTMDataComboBox::put_FontSize, VT_R4)
        DISP_PROPERTY(L"FontBold", 0x68030031, &DTMDataComboBox::get_FontBold, &DTMDataComboBox::put_FontBold, VT_BOOL)
        DISP_PROPERTY_GET(L"Style", 0x68030032, &DTMDataComboBox::get_Style, VT_I2)
    END_DISPATCH_MAP()

    BEGIN_MSG_MAP(DTMDataComboBox)
        CHAIN_MSG_MAP(UserControlMap)
    END_MSG_MAP()

    HRESULT CreateConstituents() override;
    void UserControl_Initialize() override;
    HRESULT UserControl_InitProperties() override;
    HRESULT UserControl_ReadProperties(wren::PropertyBag& PropBag) override;
    HRESULT UserControl_WriteProperties(wren::PropertyBag& PropBag) override;
    void UserControl_Resize() override;
    void UserControl_EnterFocus() override { RebuildTooltip(); }
    void UserControl_Terminate() override;

    // Enumeration
    STDMETHOD(get_IDTMEnumeration_EnumDataDef)(IDispatch** node) override;
    STDMETHOD(putref_IDTMEnumeration_EnumDataDef)(IDispatch* node) override;
    STDMETHOD(IDTMEnumeration_HasEnumData)(VARIANT_BOOL* has) override;

    // Own members.
    HRESULT get_ComboName(BSTR* name);
    HRESULT get_ToolTipText(BSTR* text);
    HRESULT put_ToolTipText(BSTR text);
    HRESULT get_SelLength(LONG* value);
    HRESULT put_SelLength(LONG) { return S_OK; }
    HRESULT get_SelText(BSTR* text);
    HRESULT put_SelText(BSTR) { return S_OK; }
    HRESULT get_BackColor(LONG* colour);
    HRESULT put_BackColor(LONG colour);
    HRESULT get_ForeColor(LONG* colour);
    HRESULT put_ForeColor(LONG colour);
    HRESULT get_Font(IDispatch** font);
    HRESULT putref_Font(IDispatch* font);
    HRESULT get_ListIndex(SHORT* index);
    HRESULT put_ListIndex(SHORT index);
    HRESULT get_ListCount(SHORT* count);
    HRESULT get_hwnd(LONG* window);
    HRESULT get_Tag(BSTR* tag);
    HRESULT put_Tag(BSTR tag);
    HRESULT get_TabIndex(SHORT* index);
    HRESULT put_TabIndex(SHORT index);
    HRESULT get_ComboWidth(float* width);
    HRESULT put_ComboWidth(float width);
    HRESULT get_ComboHeight(float* height);
    HRESULT put_ComboHeight(float height);
    HRESULT get_FontName(BSTR* name);
    HRESULT put_FontName(BSTR name);
    HRESULT get_FontSize(float* size);
    HRESULT put_FontSize(float size);
    HRESULT get_FontBold(VARIANT_BOOL* bold);
    HRESULT put_FontBold(VARIANT_BOOL bold);
    HRESULT get_Style(SHORT* style);

    // For tests.
    wren::ComboBox* ComboForTesting() const { return Combo1; }
    const std::vector<EnumData>& EntriesForTesting() const { return m_entries; }
    // The user chooses the entry at index in the list.
    void ChooseForTesting(LONG index) { (void)Combo1->SetListIndex(index); }

protected:
    const wchar_t* LoggerName() const override { return L"DTMDataComboBox"; }
    const wchar_t* TooltipOwnerName() const override { return L"DtmDataCombo"; }
    const wchar_t* DeviceValueErrorText() const override
    {
        return L"Error on DataCombo IDTMDataControl_SetDeviceValue";
    }
    HRESULT ShowValue(const VARIANT& value) override;
    HRESULT ReadValueBack() override;

private:
    // Applies a persisted appearance key to Combo1.
    HRESULT ReadAppearance(wren::PropertyBag& bag);

    wren::ComboBox* Combo1 = nullptr;
    HWND m_comboWindow = nullptr;
    HWND m_subclassed = nullptr;
    std::vector<EnumData> m_entries;
    CComPtr<IXMLDOMNode> m_enumNode;
    SHORT m_appearance = 1;
    SHORT m_mousePointer = 0;
    SHORT m_oleDropMode = 0;
    bool m_rightToLeft = false;
    CComPtr<IDispatch> m_mouseIcon;
};

}  // namespace wren::controls
