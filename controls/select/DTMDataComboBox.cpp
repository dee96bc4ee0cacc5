/*
 * Implements the base shared by two combo box controls that show a data item as one entry of an
 * enumeration. Setting the enumeration node fills m_entries and, in the same order, Combo1's list;
 * ShowValue then selects the entry for a value, and ReadValueBack turns the shown text back into
 * the entry's code. m_undefined stands in for a value that matches no entry, in both directions.
 * Until entries are loaded, ShowValue leaves the box alone. CreateConstituents sets up the owner
 * drawing of the list, and UserControl_Terminate undoes it.
 */
#include "controls/select/DTMDataComboBox.h"

#include "controls/select/ComboOwnerDraw.h"
#include "controls/select/DTMDataComboBox2.h"
#include "platform/automation/ComBstr.h"
#include "platform/usercontrol/RuntimeFunctions.h"

namespace wren::controls {
namespace {

constexpr float kComboMinimumWidth = 500;
constexpr float kComboGap = 10;
constexpr float kComboNewWidth = 3000;
constexpr SHORT kComboListStyle = 2;

}  // namespace

// Shortens the template heading of each member below; both macros are undefined again after the
// last one.
#define WREN_DATA_COMBO template <class T, const CLSID* pclsid, class Interface, const IID* piidEvents>
#define WREN_DATA_COMBO_BASE DataComboBoxBase<T, pclsid, Interface, piidEvents>

// Builds the constituents in a fixed order: those of AddBeforeCombo first, then Combo1, then the
// common ones, which are given Combo1. Members of the base are reached through this-> because they
// depend on the template arguments and would not be found by plain name.
WREN_DATA_COMBO
HRESULT WREN_DATA_COMBO_BASE::CreateConstituents()
{
    HRESULT hr = AddBeforeCombo();
    if (FAILED(hr)) return hr;
    {
        // Only this combo box's list becomes owner-drawn.
        ComboListHookScope hook;
        Combo1 = this->Controls.template Add<wren::ComboBox>(L"Combo1", kComboListStyle);
    }
    if (Combo1 == nullptr) return wren::Err().HResult();
    // Its painter goes in with it: a control loaded from a stream sees no InitProperties.
    HWND parent = ::GetParent(Combo1->hWnd());
    // Remembered only when this call did the subclassing, so UserControl_Terminate does not remove
    // a painter that was already there.
    if (InstallComboOwnerDraw(parent)) m_subclassed = parent;
    Combo1->Move(600, 0, 2895, 315);
    m_forwarded = Combo1;
    // Key of the entry in the selected-index table, kept so that UserControl_Terminate can drop it
    // without asking Combo1.
    m_comboWindow = Combo1->hWnd();
    Combo1->OnClick = [this] { (void)this->UserValueChanged(); };
    hr = this->AddCommonConstituents(Combo1, 0, 0, 375, 375);
    if (FAILED(hr)) return hr;
    m_tooltipLabel->Move(0, 0, 3495, 375);
    return S_OK;
}

WREN_DATA_COMBO
void WREN_DATA_COMBO_BASE::UserControl_Initialize() { (void)this->SetIndicatorStretch(false); }

WREN_DATA_COMBO
HRESULT WREN_DATA_COMBO_BASE::UserControl_InitProperties()
{
    this->SetWidth(kComboNewWidth);
    m_hot = VARIANT_FALSE;
    m_enable = m_visible = m_active = true;
    m_name.clear();
    m_value = L"";
    m_committedText.clear();
    m_canSubscribe = true;
    m_access = kAccessReadWrite;
    HRESULT hr = this->PutValue(CComVariant(Combo1->Text().c_str()));
    m_statusMode = kStatusModeNone;
    if (SUCCEEDED(hr)) hr = this->PutSource(0);
    if (SUCCEEDED(hr)) hr = this->PutDataMode(kDataModeOnlineOffline);
    if (SUCCEEDED(hr)) hr = this->SetIndicatorStretch(false);
    return hr;
}

WREN_DATA_COMBO
HRESULT WREN_DATA_COMBO_BASE::UserControl_ReadProperties(wren::PropertyBag& PropBag)
{
    HRESULT hr = this->ReadCommonProperties(PropBag, CComVariant(L"Combo1"));
    // The tooltip is returned separately because the control holds it; the other looks go directly
    // into Combo1.
    std::wstring tooltip;
    if (SUCCEEDED(hr)) hr = ReadListAppearance(PropBag, this->Ambient, *Combo1, &tooltip);
    if (SUCCEEDED(hr)) this->SetTooltipText(std::move(tooltip));
    return hr;
}

WREN_DATA_COMBO
HRESULT WREN_DATA_COMBO_BASE::UserControl_WriteProperties(wren::PropertyBag& PropBag)
{
    HRESULT hr = this->WriteCommonProperties(PropBag, CComVariant(L"Combo1"), PreviousValueKey::AfterAccess);
    if (SUCCEEDED(hr)) hr = WriteListAppearance(PropBag, this->Ambient, *Combo1, this->TooltipText());
    return hr;
}

WREN_DATA_COMBO
void WREN_DATA_COMBO_BASE::UserControl_Resize()
{
    // The height follows the combo box, not the other way round, so a height given by the
    // container is replaced.
    this->SetHeight(Combo1->Height());
    if (this->Width() < kComboMinimumWidth) this->SetWidth(kComboMinimumWidth);
    const float indicator = m_status != nullptr ? m_status->Width() : 0;
    // A width of 3000 with an indicator of 375 gives 2615, starting at 385; without an indicator
    // it is 2990, starting at 10.
    Combo1->SetWidth(this->Width() - indicator - kComboGap);
    Combo1->SetTop(0);
    Combo1->SetLeft(indicator + kComboGap);
}

WREN_DATA_COMBO
void WREN_DATA_COMBO_BASE::UserControl_Terminate()
{
    this->ReleaseCommon();
    m_enumNode.Release();
    if (m_subclassed != nullptr) RemoveComboOwnerDraw(m_subclassed);
    // Cleared so that a repeated call does not remove the painter twice.
    m_subclassed = nullptr;
    ForgetComboEntry(m_comboWindow);
}

// ---- Value and list.

WREN_DATA_COMBO
HRESULT WREN_DATA_COMBO_BASE::ShowValue(const VARIANT& value)
{
    if (m_entries.empty() || value.vt == VT_NULL) return S_OK;
    const HRESULT hr = SelectValue(value);
    // Only logged, so that a value that cannot be shown does not make setting it fail.
    if (FAILED(hr)) this->LogFailure(L"Error on SetComboValue", hr);
    return S_OK;
}

WREN_DATA_COMBO
HRESULT WREN_DATA_COMBO_BASE::SelectValue(const VARIANT& value)
{
    std::wstring text;
    const HRESULT hr = this->TextOf(value, &text);
    // A value that is no entry is shown as itself, marked, never as the entry shown before it.
    return SUCCEEDED(hr) ? m_undefined.Select(*Combo1, m_entries, value, text) : hr;
}

WREN_DATA_COMBO
HRESULT WREN_DATA_COMBO_BASE::ReadValueBack()
{
    // Returns the original value, not the text displayed for it, so an unknown value survives
    // being read back.
    if (m_undefined.Chosen(*Combo1)) return m_value.Copy(&m_undefined.Value());
    const std::wstring shown = Combo1->Text();
    for (const EnumData& entry : m_entries) {
        // The loop runs to the end: if entries 0 and 2 share one text, the code of 2 is taken.
        // Without a match m_value stays as it was.
        if (entry.Local == shown) m_value = entry.code.c_str();
    }
    return S_OK;
}

WREN_DATA_COMBO
HRESULT WREN_DATA_COMBO_BASE::get_IDTMEnumeration_EnumDataDef(IDispatch** node)
{
    if (node == nullptr) return E_POINTER;
    *node = nullptr;
    // QueryInterface adds the reference that the caller must release. No node is not an error: the
    // caller gets null and S_OK.
    return m_enumNode ? m_enumNode->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(node)) : S_OK;
}

WREN_DATA_COMBO
HRESULT WREN_DATA_COMBO_BASE::putref_IDTMEnumeration_EnumDataDef(IDispatch* node)
{
    m_enumNode = DefinitionNode(node);
    bool read = false;
    const HRESULT hr = ReadEnumData(m_enumNode, m_dtm, &m_entries, &read);
    if (FAILED(hr)) return hr;
    // Nothing was read, so the list and its selection stay.
    if (!read) return S_OK;
    Combo1->Clear();
    // Clear also removed any item added for an undefined value, so m_undefined must not go on
    // referring to it. No value is selected here; that waits for the next ShowValue.
    m_undefined.Forget();
    for (const EnumData& entry : m_entries) Combo1->AddItem(entry.Local);
    return S_OK;
}

WREN_DATA_COMBO
HRESULT WREN_DATA_COMBO_BASE::IDTMEnumeration_HasEnumData(VARIANT_BOOL* has)
{
    if (has == nullptr) return E_POINTER;
    *has = m_entries.empty() ? VARIANT_FALSE : VARIANT_TRUE;
    return S_OK;
}

// ---- Own members.

WREN_DATA_COMBO
HRESULT WREN_DATA_COMBO_BASE::get_ToolTipText(BSTR* text) { return TextToBstr(this->TooltipText(), text); }

WREN_DATA_COMBO
HRESULT WREN_DATA_COMBO_BASE::put_ToolTipText(BSTR text)
{
    this->SetTooltipText(BstrToWString(text));
    this->Changed(L"ToolTipText");
    return S_OK;
}

WREN_DATA_COMBO
HRESULT WREN_DATA_COMBO_BASE::get_Locked(VARIANT_BOOL* locked)
{
    if (locked == nullptr) return E_POINTER;
    *locked = Combo1->Locked() ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

WREN_DATA_COMBO
HRESULT WREN_DATA_COMBO_BASE::put_Locked(VARIANT_BOOL locked)
{
    Combo1->SetLocked(locked != VARIANT_FALSE);
    this->Changed(L"Locked");
    return S_OK;
}

#undef WREN_DATA_COMBO_BASE
#undef WREN_DATA_COMBO

// The member bodies exist only in this source file, so each control built on the base needs its
// own instantiation here, or linking it fails.
template class DataComboBoxBase<DTMDataComboBox, &CLSID_DTMDataComboBox, _DTMDataComboBox, &DIID___DTMDataComboBox>;
template class DataComboBoxBase<DTMDataComboBox2, &CLSID_DTMDataComboBox2, _DTMDataComboBox2, &DIID___DTMDataComboBox2>;

}  // namespace wren::controls
