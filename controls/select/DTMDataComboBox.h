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
//   nothing is shown as its text and " [Undefined]", a row of its own after the entries (an empty
//   one as no selection), never as the entry shown before (UndefinedRow.h); failures are logged
//   ("Error on SetComboValue...") and swallowed.
// - Value get gives the value of the undefined row while it is chosen (the value put, unchanged),
//   else the code of the (last) entry whose label is Combo1's text, else the value last put. So a
//   user who chooses an entry and then the undefined row again gives the device's value back.
// - The standard properties of Combo1 are forwarded (SelectionProperties.h), Locked too.
// - A click on an entry, by the user or by a Value put that changes the selection, runs the user
//   change of the base: hot by comparison with the committed text, then the container is told.
// - Layout: as high as Combo1, at least 500 twips wide, Combo1 10 twips right of the indicator.
// - Every control, new or loaded from a stream, subclasses its own window with the owner-draw
//   procedure when it makes Combo1 and puts it back when it ends; it forgets its table entry then.
//
// User-interface thread only.

#include "controls/data/DataControl.h"
#include "controls/select/EnumerationOverDefault.h"
#include "controls/select/SelectionProperties.h"
#include "controls/select/UndefinedRow.h"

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

// What the data combo boxes share: DTMDataComboBox is this, DTMDataComboBox2 (DTMDataComboBox2.h)
// adds its selection label through the hooks.
template <class T, const CLSID* pclsid, class Interface, const IID* piidEvents>
class DataComboBoxBase : public wren::UserControl<T, pclsid, DataControlMembers<T, Interface>, piidEvents>,
                         public EnumerationOverDefault,
                         public SelectionProperties<T> {
    using Base = wren::UserControl<T, pclsid, DataControlMembers<T, Interface>, piidEvents>;

public:
    explicit DataComboBoxBase(std::wstring className) : Base(std::move(className)) {}

    HRESULT CreateConstituents() override;
    void UserControl_Initialize() override;
    HRESULT UserControl_InitProperties() override;
    HRESULT UserControl_ReadProperties(wren::PropertyBag& PropBag) override;
    HRESULT UserControl_WriteProperties(wren::PropertyBag& PropBag) override;
    void UserControl_Resize() override;
    void UserControl_EnterFocus() override { this->RebuildTooltip(); }
    void UserControl_Terminate() override;

    // Enumeration
    STDMETHOD(get_IDTMEnumeration_EnumDataDef)(IDispatch** node) override;
    STDMETHOD(putref_IDTMEnumeration_EnumDataDef)(IDispatch* node) override;
    STDMETHOD(IDTMEnumeration_HasEnumData)(VARIANT_BOOL* has) override;

    // Own members.
    using SelectionProperties<T>::get_Font;
    using SelectionProperties<T>::putref_Font;
    HRESULT get_ToolTipText(BSTR* text);
    HRESULT put_ToolTipText(BSTR text);
    HRESULT get_Locked(VARIANT_BOOL* locked);
    HRESULT put_Locked(VARIANT_BOOL locked);

    // For tests.
    wren::ComboBox* ComboForTesting() const { return Combo1; }
    const std::vector<EnumData>& EntriesForTesting() const { return m_entries; }
    // The user chooses the entry at index in the list.
    void ChooseForTesting(LONG index) { (void)Combo1->SetListIndex(index); }

protected:
    using Base::m_access;
    using Base::m_active;
    using Base::m_canSubscribe;
    using Base::m_committedText;
    using Base::m_dtm;
    using Base::m_enable;
    using Base::m_hot;
    using Base::m_name;
    using Base::m_status;
    using Base::m_statusMode;
    using Base::m_tooltipLabel;
    using Base::m_value;
    using Base::m_visible;
    using SelectionProperties<T>::m_forwarded;
    using SelectionProperties<T>::m_sameLook;

    const wchar_t* TooltipOwnerName() const override { return L"DtmDataCombo"; }
    const wchar_t* DeviceValueErrorText() const override
    {
        return L"Error on DataCombo IDTMDataControl_SetDeviceValue";
    }
    HRESULT ShowValue(const VARIANT& value) override;
    HRESULT ReadValueBack() override;
    // Selects the entries whose code is the value's text (Null: none), else shows the value in the
    // undefined row; the list's Click follows a new selection.
    [[nodiscard]] HRESULT SelectValue(const VARIANT& value);
    // Constituents made before Combo1.
    virtual HRESULT AddBeforeCombo() { return S_OK; }

    wren::ComboBox* Combo1 = nullptr;
    std::vector<EnumData> m_entries;

private:
    HWND m_comboWindow = nullptr;
    HWND m_subclassed = nullptr;
    // The row after the entries that shows a value that is no entry.
    UndefinedRow m_undefined;
    CComPtr<IXMLDOMNode> m_enumNode;
};

// The entries of the data combo boxes' dispatch maps; hasEnumData: the DISPID of HasEnumData.
#define DATA_COMBO_DISPATCH_ENTRIES(Class, hasEnumData)                                                    \
    DATA_CONTROL_DISPATCH_ENTRIES(Class)                                                                   \
    DISP_PROPERTY(L"IDTMEnumeration_EnumDataDef", 0x68030010, &Class::get_IDTMEnumeration_EnumDataDef,     \
                  &Class::putref_IDTMEnumeration_EnumDataDef, VT_DISPATCH)                                 \
    DISP_METHOD(L"IDTMEnumeration_HasEnumData", hasEnumData, &Class::IDTMEnumeration_HasEnumData, VT_BOOL) \
    SELECTION_PROPERTY_DISPATCH_ENTRIES(Class, 0x68030020)                                                 \
    DISP_PROPERTY(L"ToolTipText", 0x68030050, &Class::get_ToolTipText, &Class::put_ToolTipText, VT_BSTR)   \
    DISP_PROPERTY(L"Locked", 0x68030051, &Class::get_Locked, &Class::put_Locked, VT_BOOL)

class DTMDataComboBox
    : public DataComboBoxBase<DTMDataComboBox, &CLSID_DTMDataComboBox, _DTMDataComboBox, &DIID___DTMDataComboBox> {
public:
    DTMDataComboBox() : DataComboBoxBase(L"DTMDataComboBox") {}

    BEGIN_COM_MAP(DTMDataComboBox)
        COM_INTERFACE_ENTRY(_DTMDataComboBox)
        COM_INTERFACE_ENTRY2(IDispatch, _DTMDataComboBox)
        DATA_CONTROL_COM_ENTRIES()
        COM_INTERFACE_ENTRY(IDTMEnumeration)
        USER_CONTROL_COM_ENTRIES()
    END_COM_MAP()

    BEGIN_DISPATCH_MAP(DTMDataComboBox)
        DATA_COMBO_DISPATCH_ENTRIES(DTMDataComboBox, DISPID_DTMDataComboBox_HasEnumData)
    END_DISPATCH_MAP()

    BEGIN_MSG_MAP(DTMDataComboBox)
        CHAIN_MSG_MAP(UserControlMap)
    END_MSG_MAP()

protected:
    const wchar_t* LoggerName() const override { return L"DTMDataComboBox"; }
};

}  // namespace wren::controls
