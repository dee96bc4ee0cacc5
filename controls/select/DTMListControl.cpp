/*
 * Turns an enumeration element into the table m_rows and the lines of List1, then keeps the held
 * value, the selected row and the hot state in step. A selection changed by a put or by the user
 * ends in ClickHandling, which reads the value back through the table and compares its text with
 * m_deviceText, the text last committed. A device value sets that text before it selects a row;
 * PutHot with False commits it afresh from the value. Until an enumeration is put, values are held
 * but select nothing. CreateConstituents must have run first, since the other methods use List1
 * unchecked.
 */
#include "controls/select/DTMListControl.h"

#include "controls/ResourceManager.h"
#include "controls/chart/DefinitionReaders.h"
#include "controls/select/ComboOwnerDraw.h"
#include "platform/automation/AutomationError.h"
#include "platform/automation/ComBstr.h"

namespace wren::controls {
namespace {

constexpr float kListMinimumWidth = 500;
constexpr float kListGap = 10;
constexpr float kListNewWidth = 3000;

}  // namespace

HRESULT ReadEnumerationRows(IXMLDOMNode* node, std::optional<std::vector<EnumData>>* rows, bool* hadChildren)
{
    bool named = false;
    HRESULT hr = IsElementNamed(node, L"enumeration", &named);
    if (FAILED(hr) || !named) return hr;
    CComPtr<IXMLDOMNodeList> children;
    if (FAILED(node->get_childNodes(&children)) || !children) return S_OK;
    long count = 0;
    hr = children->get_length(&count);
    if (FAILED(hr)) return hr;
    *rows = std::vector<EnumData>(static_cast<std::size_t>(count));
    *hadChildren = count > 0;
    // The table already has its full size, so this counts only the rows kept: of three children
    // whose second has no code, the first and third land in rows 0 and 1 and row 2 stays empty.
    std::size_t fill = 0;
    for (long i = 0; i < count; ++i) {
        CComPtr<IXMLDOMNode> child;
        hr = children->get_item(i, &child);
        if (FAILED(hr)) return hr;
        if (!child) return HResultFromErrorNumber(kErrObjectVariableNotSet);
        CComPtr<IXMLDOMNamedNodeMap> attributes;
        hr = AttributesOf(child, &attributes);
        if (FAILED(hr)) return hr;
        EnumData row;
        bool hasName = false, hasCode = false, hasLabel = false;
        if (FAILED(hr = AttributeText(attributes, L"name", &row.name, &hasName)) ||
            FAILED(hr = AttributeText(attributes, L"code", &row.code, &hasCode))) {
            return hr;
        }
        if (!hasName || !hasCode) continue;
        hr = AttributeText(attributes, L"label", &row.Label, &hasLabel);
        if (FAILED(hr)) return hr;
        // The fallback comes before the translation, so a name standing in for a label is
        // translated too.
        if (!hasLabel) row.Label = row.name;
        hr = GetLocalizedString(row.Label, &row.Local);
        if (FAILED(hr)) return hr;
        (**rows)[fill++] = std::move(row);
    }
    return S_OK;
}

HRESULT DTMListControl::CreateConstituents()
{
    List1 = Controls.Add<wren::ListBox>(L"List1", false, true);
    if (List1 == nullptr) return wren::Err().HResult();
    // 385 is the indicator's 375 plus kListGap, the same place UserControl_Resize works out.
    List1->Move(385, 0, 2600, 1200);
    m_forwarded = List1;
    // Kept for UserControl_Terminate, which needs the handle to drop the list's owner-draw entry.
    m_listWindow = List1->hWnd();
    List1->OnClick = [this] { (void)ClickHandling(); };
    return AddCommonConstituents(List1, 0, 0, 375, 375);
}

HRESULT DTMListControl::UserControl_InitProperties()
{
    SetWidth(kListNewWidth);
    m_statusMode = kStatusModeNone;
    HRESULT hr = SetIndicatorStretch(false);
    if (SUCCEEDED(hr)) {
        // Windows sends a list box's owner-draw messages to its parent, so the parent is the
        // window to subclass. It is remembered only when that succeeded, so the end undoes nothing
        // that was not done.
        HWND parent = ::GetParent(List1->hWnd());
        if (InstallComboOwnerDraw(parent)) m_subclassed = parent;
    }
    m_value = L"";
    return hr;
}

HRESULT DTMListControl::UserControl_ReadProperties(wren::PropertyBag& PropBag)
{
    HRESULT hr = ReadCommonProperties(PropBag, CComVariant(L"List1"));
    std::wstring tooltip;
    if (SUCCEEDED(hr)) hr = ReadListAppearance(PropBag, Ambient, *List1, &tooltip);
    if (SUCCEEDED(hr)) SetTooltipText(std::move(tooltip));
    return hr;
}

HRESULT DTMListControl::UserControl_WriteProperties(wren::PropertyBag& PropBag)
{
    HRESULT hr = WriteCommonProperties(PropBag, CComVariant(L"List1"), PreviousValueKey::AfterValue);
    if (SUCCEEDED(hr)) hr = WriteListAppearance(PropBag, Ambient, *List1, TooltipText());
    return hr;
}

void DTMListControl::UserControl_Resize()
{
    // The height follows the list, which rounds its own to whole rows. The minimum width must be
    // applied before the list is measured from Width(): at 3000 with a 375 wide indicator, List1
    // gets 2615 and starts at 385, ending flush at 3000.
    SetHeight(List1->Height());
    if (Width() < kListMinimumWidth) SetWidth(kListMinimumWidth);
    const float indicator = m_status != nullptr ? m_status->Width() : 0;
    List1->SetWidth(Width() - indicator - kListGap);
    List1->SetTop(0);
    List1->SetLeft(indicator + kListGap);
}

void DTMListControl::UserControl_Terminate()
{
    ReleaseCommon();
    m_enumNode.Release();
    if (m_subclassed != nullptr) RemoveComboOwnerDraw(m_subclassed);
    m_subclassed = nullptr;
    ForgetComboEntry(m_listWindow);
}

// ---- Enumeration, value and clicks.

STDMETHODIMP DTMListControl::get_IDTMEnumeration_EnumDataDef(IDispatch** node)
{
    if (node == nullptr) return E_POINTER;
    *node = nullptr;
    return m_enumNode ? m_enumNode->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(node)) : S_OK;
}

STDMETHODIMP DTMListControl::putref_IDTMEnumeration_EnumDataDef(IDispatch* node)
{
    m_enumNode = DefinitionNode(node);
    const HRESULT hr = ReadEnumerationRows(m_enumNode, &m_rows, &m_hadChildren);
    if (FAILED(hr)) return hr;
    List1->Clear();
    // Clear has removed the undefined row along with the others, so the record of it must go too.
    m_undefined.Forget();
    if (m_rows) {
        for (const EnumData& row : *m_rows) List1->AddItem(row.Local);
    }
    return S_OK;
}

// Both conditions count: an enumeration element without children gives a table with no rows, and
// the answer is still False.
STDMETHODIMP DTMListControl::IDTMEnumeration_HasEnumData(VARIANT_BOOL* has)
{
    if (has == nullptr) return E_POINTER;
    *has = m_rows && m_hadChildren ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT DTMListControl::PutValue(const VARIANT& value)
{
    // The old value is saved before it is overwritten, and the new one is held before the
    // selection, because the click that a selection runs already reads the value.
    HRESULT hr = m_previousValue.Copy(&m_value);
    if (SUCCEEDED(hr)) hr = VariantCopyInd(&m_value, &value);
    if (FAILED(hr)) return hr;
    if (value.vt != VT_NULL && m_rows) {
        std::wstring text;
        hr = TextOf(value, &text);
        // A value that is no code is never shown as the row selected before, given back in its place.
        if (SUCCEEDED(hr)) hr = m_undefined.Select(*List1, *m_rows, value, text);
        if (FAILED(hr)) return hr;
    }
    Changed(L"IDTMDataControl_Value");
    return S_OK;
}

HRESULT DTMListControl::ReadValueBack()
{
    if (!m_rows) return S_OK;
    if (m_undefined.Chosen(*List1)) return m_value.Copy(&m_undefined.Value());
    const LONG index = List1->ListIndex();
    const std::wstring shown = index >= 0 ? List1->List(index) : std::wstring();
    // Rows are matched by shown text, and the loop runs on after a match: two rows shown as "Off"
    // with codes 1 and 2 give 2. The value becomes a string here, even if a number was put.
    for (const EnumData& row : *m_rows) {
        if (row.Local == shown) m_value = row.code.c_str();
    }
    return S_OK;
}

HRESULT DTMListControl::ClickHandling()
{
    HRESULT hr = S_OK;
    // Without a device value there is no committed text to compare with, so Hot stays as it is.
    if (m_deviceValueArrived) {
        CComVariant value;
        std::wstring text;
        hr = GetValue(&value);
        if (SUCCEEDED(hr)) hr = TextOf(value, &text);
        if (SUCCEEDED(hr)) hr = PutHot(text != m_deviceText ? VARIANT_TRUE : VARIANT_FALSE);
    }
    return SUCCEEDED(hr) ? NotifyContainer() : hr;
}

HRESULT DTMListControl::PutHot(VARIANT_BOOL hot)
{
    m_hot = hot;
    HRESULT hr = S_OK;
    if (hot == VARIANT_TRUE) {
        List1->SetBackColor(HotColor());
        hr = SetIndicatorMode(kStatusModeValueChanged);
    } else {
        hr = ClearChangedMark(kStatusModeNormal);
        List1->SetBackColor(kOleWindow);
        // The current value becomes the new base of comparison: after a choice of code 3 and Hot
        // put False, choosing 3 again does not make the control hot.
        CComVariant value;
        if (SUCCEEDED(hr)) hr = GetValue(&value);
        if (SUCCEEDED(hr)) hr = TextOf(value, &m_deviceText);
    }
    if (FAILED(hr)) return hr;
    Changed(L"IDTMDataControl_Hot");
    Changed(L"BackColor");
    return S_OK;
}

HRESULT DTMListControl::TakeDeviceValue(VARIANT* value)
{
    // While the user's change is pending, the device value is dropped entirely; not even its text
    // is remembered.
    if (m_hot == VARIANT_TRUE) return S_OK;
    // The text must be set before PutValue, whose selection runs ClickHandling. If the device goes
    // from 1 to 2, the click then compares 2 with 2; against the old 1 it would make the control
    // hot. A Null has no text, so it fails here and the held value stays.
    HRESULT hr = value != nullptr ? TextOf(*value, &m_deviceText) : E_POINTER;
    if (SUCCEEDED(hr)) {
        m_deviceValueArrived = true;
        hr = PutValue(*value);
    }
    if (SUCCEEDED(hr)) hr = ClearReadError();
    if (SUCCEEDED(hr)) hr = PutHot(VARIANT_FALSE);
    if (FAILED(hr)) LogFailure(DeviceValueErrorText(), hr);
    return S_OK;
}

HRESULT DTMListControl::TakeUserValue(VARIANT* value)
{
    if (value == nullptr) return E_POINTER;
    const HRESULT hr = PutValue(*value);
    if (FAILED(hr)) return hr;
    // Set after PutValue, because the click run by the selection may put Hot to False when the
    // text equals the committed one.
    m_hot = VARIANT_TRUE;
    return S_OK;
}

HRESULT DTMListControl::PutDataItemDef(IDispatch* node)
{
    m_dataItemNode = DefinitionNode(node);
    const HRESULT hr = ReadDeviceDataItem(m_dataItemNode, &m_record);
    if (FAILED(hr)) return hr;
    // The tooltip's source is the description in the record just read, so a failed read leaves the
    // tooltip as it was.
    RebuildTooltip();
    return S_OK;
}

void DTMListControl::ApplyVisible(bool visible)
{
    List1->SetVisible(visible);
    if (m_status != nullptr) m_status->SetVisible(visible);
}

// A disabled window gets no mouse messages, so the tooltip must then watch the control's own
// window.
std::vector<HWND> DTMListControl::TooltipWindows() { return {List1->Enabled() ? List1->hWnd() : hWnd()}; }

// ---- Own members.

HRESULT DTMListControl::get_Locked(VARIANT_BOOL* locked)
{
    if (locked == nullptr) return E_POINTER;
    *locked = VARIANT_FALSE;
    return S_OK;
}

HRESULT DTMListControl::put_Locked(VARIANT_BOOL)
{
    Changed(L"Locked");
    return S_OK;
}

HRESULT DTMListControl::get_ToolTipText(BSTR* text) { return TextToBstr(TooltipText(), text); }

HRESULT DTMListControl::put_ToolTipText(BSTR text)
{
    SetTooltipText(BstrToWString(text));
    Changed(L"ToolTipText");
    return S_OK;
}

}  // namespace wren::controls
