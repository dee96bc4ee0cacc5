#pragma once
// DTMDataComboBox2: the data combo box (DTMDataComboBox.h) whose selected entry is shown in a
// bordered label, Label1, made at run time inside the frame Frame1 that covers Combo1's selection
// field and leaves its drop-down button free. Where it departs from DTMDataComboBox:
//
// - The label is yellow while the control is hot, in the highlight colours (text too) while Combo1
//   has the focus, in the window colour otherwise (leaving the focus keeps the colour of a hot
//   control; its text colour comes back whenever the highlight ends).
// - Value put shows the selected entry's label; a value that matches no entry shows as its text
//   followed by " [Undefined]", the row the list then selects (so the value is given back, as in
//   DTMDataComboBox); before any entry only the label shows it so; an empty value shows no entry;
//   a Null value is logged as a failure of "Error on SetComboValue" and the label keeps its caption.
// - A user's choice shows the entry in the label before the container hears of it.
// - A click on the label drops Combo1's list down.
// - Enable and Visible follow on the label (and the frame); TabIndex numbers Combo1, Label1, the
//   indicator, Frame1 and TooltipLabel from the value on (16-bit: an overflow fails the put after
//   the constituents before it); the look puts (SelectionProperties.h) go to the label too.
// - The tooltip covers Frame1 and the control's own window.
// - The control's end removes the label.
//
// User-interface thread only.

#include "controls/select/DTMDataComboBox.h"

#include <optional>

DECLARE_CLSID(DTMDataComboBox2, "35674A49-4230-4005-9B46-8C9F09B2E914");
DECLARE_IID(_DTMDataComboBox2, "418F544D-6E96-44A5-ABCB-CBA5C56EEEE7");
inline constexpr IID DIID___DTMDataComboBox2 = GuidFromLiteral("5B164BB9-98C9-4922-B29C-FA6F03918086");

inline constexpr DISPID DISPID_DTMDataComboBox2_HasEnumData = 0x6003004D;

// The class interface: the members of _DTMDataComboBox.
struct _DTMDataComboBox2 : _DTMDataControlMembers {
    STDMETHOD(get_IDTMEnumeration_EnumDataDef)(IDispatch** node) PURE;
    STDMETHOD(putref_IDTMEnumeration_EnumDataDef)(IDispatch* node) PURE;
    STDMETHOD(IDTMEnumeration_HasEnumData)(VARIANT_BOOL* has) PURE;

protected:
    ~_DTMDataComboBox2() = default;
};

namespace wren::controls {

class DTMDataComboBox2
    : public DataComboBoxBase<DTMDataComboBox2, &CLSID_DTMDataComboBox2, _DTMDataComboBox2, &DIID___DTMDataComboBox2> {
public:
    DTMDataComboBox2() : DataComboBoxBase(L"DTMDataComboBox2") {}

    BEGIN_COM_MAP(DTMDataComboBox2)
        COM_INTERFACE_ENTRY(_DTMDataComboBox2)
        COM_INTERFACE_ENTRY2(IDispatch, _DTMDataComboBox2)
        DATA_CONTROL_COM_ENTRIES()
        COM_INTERFACE_ENTRY(IDTMEnumeration)
        USER_CONTROL_COM_ENTRIES()
    END_COM_MAP()

    BEGIN_DISPATCH_MAP(DTMDataComboBox2)
        DATA_COMBO_DISPATCH_ENTRIES(DTMDataComboBox2, DISPID_DTMDataComboBox2_HasEnumData)
    END_DISPATCH_MAP()

    BEGIN_MSG_MAP(DTMDataComboBox2)
        CHAIN_MSG_MAP(UserControlMap)
    END_MSG_MAP()

    void UserControl_Initialize() override;
    void UserControl_Resize() override;
    void UserControl_Terminate() override;

    HRESULT PutEnable(VARIANT_BOOL enable) override;
    HRESULT put_TabIndex(SHORT index);

    // For tests.
    wren::Label* LabelForTesting() const { return Label1; }
    wren::Frame* FrameForTesting() const { return Frame1; }

protected:
    const wchar_t* LoggerName() const override { return L"DTMDataComboBox2"; }
    HRESULT AddBeforeCombo() override;
    HRESULT ShowValue(const VARIANT& value) override;
    HRESULT ApplyBackColor(OLE_COLOR color) override;
    void ApplyVisible(bool visible) override;
    std::vector<HWND> TooltipWindows() override;
    void BeforeContainerHears() override { ShowChoice(); }

private:
    // Label1 shows Combo1's text.
    void ShowChoice();
    void FocusEntered();
    void FocusLeft();

    // The label's text colour back from the highlight.
    void EndHighlight();

    wren::Frame* Frame1 = nullptr;
    wren::Label* Label1 = nullptr;
    // While the label shows the focus: its own text colour.
    std::optional<OLE_COLOR> m_textBeforeFocus;
};

}  // namespace wren::controls
