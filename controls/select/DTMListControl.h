#pragma once
// DTMListControl: an enumeration shown as an always-open, single-selection list (List1) whose
// selected entry's code is the data item's value; the twin of the data combo box with a list box.
// Where it departs from the data-control base and the combo box:
//
// - The entry table has one row per child node of the enumeration (no includeIf); children with
//   name and code fill it from the top, the rest stay empty rows at its end (shown as empty lines).
//   Another element keeps the table as it was and refills the list from it.
// - Value put: PreviousValue takes the value held before; every row whose code equals the value's
//   text is selected (the last stays), which runs the click handling; a value that is no row's code
//   is shown and selected as its text and " [Undefined]", a row after the table's (UndefinedRow.h),
//   never as the row selected before; errors are returned.
// - Value get: the value of the undefined row while it is selected (the value put, unchanged), else
//   the code of the (last) row whose text is the selected one, else the value held.
// - Click handling: once a device value has arrived, Hot is put by whether the value's text differs
//   from the device value's; then the container is told (also before any device value).
// - Hot put False gives status 100 (the icon goes, the text stays) and commits the value's text.
// - The tooltip is the item's description, built whether or not the control is visible, over List1
//   while enabled, else over the control's own window.
// - Visible leaves TooltipLabel alone; Locked is not forwarded (get False, put only notifies).
// - List1 shows whole rows only (integral height); its standard properties are forwarded
//   (SelectionProperties.h).
//
// User-interface thread only.

#include "controls/data/DataControl.h"
#include "controls/select/EnumerationOverDefault.h"
#include "controls/select/SelectionProperties.h"
#include "controls/select/UndefinedRow.h"

#include <optional>
#include <string>
#include <vector>

DECLARE_CLSID(DTMListControl, "6A9CB08B-484B-465D-AB47-1A8FCD81F90E");
DECLARE_IID(_DTMListControl, "A44BA9FF-8573-41C6-A7E6-37E6D7CB9290");
inline constexpr IID DIID___DTMListControl = GuidFromLiteral("3E8C2D71-4F0A-4B9E-8C55-7A1D9E2B6F10");

struct _DTMListControl : _DTMDataControlMembers {
    STDMETHOD(get_IDTMEnumeration_EnumDataDef)(IDispatch** node) PURE;
    STDMETHOD(putref_IDTMEnumeration_EnumDataDef)(IDispatch* node) PURE;
    STDMETHOD(IDTMEnumeration_HasEnumData)(VARIANT_BOOL* has) PURE;

protected:
    ~_DTMListControl() = default;
};

namespace wren::controls {

// The entry table of the list control from an enumeration element (see the header comment):
// nullopt stays nullopt and a table stays as it was when the node is no "enumeration" element with
// a child list. A child without attributes (a comment) is an error; rows read before it stay.
[[nodiscard]] HRESULT ReadEnumerationRows(IXMLDOMNode* node, std::optional<std::vector<EnumData>>* rows,
                                          bool* hadChildren);

class DTMListControl
    : public wren::UserControl<DTMListControl, &CLSID_DTMListControl,
                               DataControlMembers<DTMListControl, _DTMListControl>, &DIID___DTMListControl>,
      public EnumerationOverDefault,
      public SelectionProperties<DTMListControl> {
public:
    DTMListControl() : UserControl(L"DTMListControl") {}

    BEGIN_COM_MAP(DTMListControl)
        COM_INTERFACE_ENTRY(_DTMListControl)
        COM_INTERFACE_ENTRY2(IDispatch, _DTMListControl)
        DATA_CONTROL_COM_ENTRIES()
        COM_INTERFACE_ENTRY(IDTMEnumeration)
        USER_CONTROL_COM_ENTRIES()
    END_COM_MAP()

    BEGIN_DISPATCH_MAP(DTMListControl)
        DATA_CONTROL_DISPATCH_ENTRIES(DTMListControl)
        DISP_PROPERTY(L"IDTMEnumeration_EnumDataDef", 0x68030010, &DTMListControl::get_IDTMEnumeration_EnumDataDef,
                      &DTMListControl::putref_IDTMEnumeration_EnumDataDef, VT_DISPATCH)
        DISP_METHOD(L"IDTMEnumeration_HasEnumData", 0x6003004C, &DTMListControl::IDTMEnumeration_HasEnumData, VT_BOOL)
        SELECTION_PROPERTY_DISPATCH_ENTRIES(DTMListControl, 0x68030020)
        DISP_PROPERTY(L"ToolTipText", 0x68030050, &DTMListControl::get_ToolTipText, &DTMListControl::put_ToolTipText,
                      VT_BSTR)
        DISP_PROPERTY(L"Locked", 0x68030051, &DTMListControl::get_Locked, &DTMListControl::put_Locked, VT_BOOL)
    END_DISPATCH_MAP()

    BEGIN_MSG_MAP(DTMListControl)
        CHAIN_MSG_MAP(UserControlMap)
    END_MSG_MAP()

    HRESULT CreateConstituents() override;
    void UserControl_Initialize() override { (void)SetIndicatorStretch(false); }
    HRESULT UserControl_InitProperties() override;
    HRESULT UserControl_ReadProperties(wren::PropertyBag& PropBag) override;
    HRESULT UserControl_WriteProperties(wren::PropertyBag& PropBag) override;
    void UserControl_Resize() override;
    void UserControl_EnterFocus() override { RebuildTooltip(); }
    void UserControl_Terminate() override;

    STDMETHOD(get_IDTMEnumeration_EnumDataDef)(IDispatch** node) override;
    STDMETHOD(putref_IDTMEnumeration_EnumDataDef)(IDispatch* node) override;
    STDMETHOD(IDTMEnumeration_HasEnumData)(VARIANT_BOOL* has) override;

    HRESULT PutHot(VARIANT_BOOL hot) override;
    HRESULT PutValue(const VARIANT& value) override;
    HRESULT PutDataItemDef(IDispatch* node) override;
    HRESULT TakeDeviceValue(VARIANT* value) override;
    HRESULT TakeUserValue(VARIANT* value) override;

    using SelectionProperties::get_Font;
    using SelectionProperties::putref_Font;
    HRESULT get_Locked(VARIANT_BOOL* locked);
    HRESULT put_Locked(VARIANT_BOOL locked);
    HRESULT get_ToolTipText(BSTR* text);
    HRESULT put_ToolTipText(BSTR text);

    wren::ListBox* ListForTesting() const { return List1; }

protected:
    const wchar_t* LoggerName() const override { return L"DTMDataComboBox"; }
    const wchar_t* TooltipOwnerName() const override { return L"ListControl"; }
    const wchar_t* DeviceValueErrorText() const override
    {
        return L"Error on dtm list control IDTMDataControl_SetDeviceValue";
    }
    HRESULT ShowValue(const VARIANT&) override { return S_OK; }
    HRESULT ReadValueBack() override;
    void ApplyVisible(bool visible) override;
    std::wstring TooltipSource() const override { return m_record.Description; }
    std::vector<HWND> TooltipWindows() override;
    bool TooltipNeedsVisible() const override { return false; }

private:
    HRESULT ClickHandling();

    wren::ListBox* List1 = nullptr;
    HWND m_listWindow = nullptr;
    HWND m_subclassed = nullptr;
    std::optional<std::vector<EnumData>> m_rows;
    bool m_hadChildren = false;
    CComPtr<IXMLDOMNode> m_enumNode;
    std::wstring m_deviceText;
    bool m_deviceValueArrived = false;
    // The row after the table's that shows a value that is no row's code.
    UndefinedRow m_undefined;
};

}  // namespace wren::controls
