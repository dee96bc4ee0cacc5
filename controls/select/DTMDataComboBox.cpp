#include "controls/select/DTMDataComboBox.h"

#include "controls/select/ComboOwnerDraw.h"
#include "platform/automation/ComBstr.h"
#include "platform/usercontrol/RuntimeFunctions.h"

namespace wren::controls {
namespace {

constexpr float kComboMinimumWidth = 500;
constexpr float kComboGap = 10;
constexpr float kComboNewWidth = 3000;
constexpr SHORT kComboListStyle = 2;

HRESULT ComboCopyText(const std::wstring& text, BSTR* out)
{
    if (out == nullptr) return E_POINTER;
    *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

[[nodiscard]] HRESULT ComboRead(wren::PropertyBag& bag, const wchar_t* key, const VARIANT& defaultValue, VARTYPE type,
                                CComVariant* value)
{
    HRESULT hr = bag.ReadProperty(key, defaultValue, value);
    if (SUCCEEDED(hr) && type != VT_EMPTY) hr = value->ChangeType(type);
    return hr;
}

}  // namespace

HRESULT DTMDataComboBox::CreateConstituents()
{
    {
        // Only this combo box's list becomes owner-drawn.
        ComboListHookScope hook;
        Combo1 = Controls.Add<wren::ComboBox>(L"Combo1", kComboListStyle);
    }
    if (Combo1 == nullptr) return wren::Err().HResult();
    Combo1->Move(600, 0, 2895, 315);
    m_comboWindow = Combo1->hWnd();
    Combo1->OnClick = [this] { (void)UserValueChanged(); };
    const HRESULT hr = AddCommonConstituents(Combo1, 0, 0, 375, 375);
    if (FAILED(hr)) return hr;
    m_tooltipLabel->Move(0, 0, 3495, 375);
    return S_OK;
}

void DTMDataComboBox::UserControl_Initialize() { (void)SetIndicatorStretch(false); }

HRESULT DTMDataComboBox::UserControl_InitProperties()
{
    SetWidth(kComboNewWidth);
    m_hot = VARIANT_FALSE;
    m_enable = m_visible = m_active = true;
    m_name.clear();
    m_value = L"";
    m_committedText.clear();
    m_canSubscribe = true;
    m_access = kAccessReadWrite;
    HRESULT hr = PutValue(CComVariant(Combo1->Text().c_str()));
    m_statusMode = kStatusModeNone;
    if (SUCCEEDED(hr)) hr = PutSource(0);
    if (SUCCEEDED(hr)) hr = PutDataMode(kDataModeOnlineOffline);
    if (SUCCEEDED(hr)) hr = SetIndicatorStretch(false);
    if (SUCCEEDED(hr)) {
        HWND parent = ::GetParent(Combo1->hWnd());
        if (InstallComboOwnerDraw(parent)) m_subclassed = parent;
    }
    return hr;
}

HRESULT DTMDataComboBox::UserControl_ReadProperties(wren::PropertyBag& PropBag)
{
    HRESULT hr = ReadCommonProperties(PropBag, CComVariant(L"Combo1"));
    if (SUCCEEDED(hr)) hr = ReadAppearance(PropBag);
    return hr;
}

HRESULT DTMDataComboBox::ReadAppearance(wren::PropertyBag& bag)
{
    CComVariant value;
    HRESULT hr = ComboRead(bag, L"BackColor", CComVariant(static_cast<LONG>(kOleWindow)), VT_I4, &value);
    if (SUCCEEDED(hr)) Combo1->SetBackColor(static_cast<OLE_COLOR>(value.lVal));
    if (SUCCEEDED(hr)) hr = ComboRead(bag, L"Appearance", CComVariant(SHORT{1}), VT_I2, &value);
    if (SUCCEEDED(hr)) m_appearance = value.iVal;
    if (SUCCEEDED(hr)) hr = ComboRead(bag, L"ForeColor", CComVariant(static_cast<LONG>(kOleWindowText)), VT_I4, &value);
    if (SUCCEEDED(hr)) Combo1->SetForeColor(static_cast<OLE_COLOR>(value.lVal));
    CComPtr<IFontDisp> ambient;
    if (SUCCEEDED(hr)) hr = Ambient.get_Font(&ambient);
    if (SUCCEEDED(hr)) hr = ComboRead(bag, L"Font", CComVariant(static_cast<IDispatch*>(ambient.p)), VT_EMPTY, &value);
    if (SUCCEEDED(hr) && value.vt == VT_DISPATCH && value.pdispVal != nullptr) hr = putref_Font(value.pdispVal);
    if (SUCCEEDED(hr)) hr = ComboRead(bag, L"MousePointer", CComVariant(SHORT{0}), VT_I2, &value);
    if (SUCCEEDED(hr)) m_mousePointer = value.iVal;
    if (SUCCEEDED(hr)) hr = ComboRead(bag, L"MouseIcon", CComVariant(), VT_EMPTY, &value);
    if (SUCCEEDED(hr)) m_mouseIcon = value.vt == VT_DISPATCH ? value.pdispVal : nullptr;
    if (SUCCEEDED(hr)) hr = ComboRead(bag, L"ToolTipText", CComVariant(L""), VT_BSTR, &value);
    if (SUCCEEDED(hr)) SetTooltipText(std::wstring(value.bstrVal, SysStringLen(value.bstrVal)));
    if (SUCCEEDED(hr)) hr = ComboRead(bag, L"OLEDropMode", CComVariant(SHORT{0}), VT_I2, &value);
    if (SUCCEEDED(hr)) m_oleDropMode = value.iVal;
    if (SUCCEEDED(hr)) hr = ComboRead(bag, L"RightToLeft", CComVariant(false), VT_BOOL, &value);
    if (SUCCEEDED(hr)) m_rightToLeft = value.boolVal != VARIANT_FALSE;
    return hr;
}

HRESULT DTMDataComboBox::UserControl_WriteProperties(wren::PropertyBag& PropBag)
{
    HRESULT hr = WriteCommonProperties(PropBag, CComVariant(L"Combo1"), PreviousValueKey::AfterAccess);
    CComPtr<IFontDisp> font, ambient;
    if (SUCCEEDED(hr)) hr = Combo1->get_Font(&font);
    if (SUCCEEDED(hr)) hr = Ambient.get_Font(&ambient);
    auto write = [&](const wchar_t* key, const CComVariant& value, const CComVariant& defaultValue) {
        if (SUCCEEDED(hr)) hr = PropBag.WriteProperty(key, value, defaultValue);
    };
    write(L"BackColor", CComVariant(static_cast<LONG>(Combo1->BackColor())),
          CComVariant(static_cast<LONG>(kOleWindow)));
    write(L"Appearance", CComVariant(m_appearance), CComVariant(SHORT{1}));
    write(L"ForeColor", CComVariant(static_cast<LONG>(Combo1->ForeColor())),
          CComVariant(static_cast<LONG>(kOleWindowText)));
    write(L"Font", CComVariant(static_cast<IDispatch*>(font.p)), CComVariant(static_cast<IDispatch*>(ambient.p)));
    write(L"MousePointer", CComVariant(m_mousePointer), CComVariant(SHORT{0}));
    if (m_mouseIcon) write(L"MouseIcon", CComVariant(m_mouseIcon.p), CComVariant());
    write(L"ToolTipText", CComVariant(TooltipText().c_str()), CComVariant(L""));
    write(L"OLEDropMode", CComVariant(m_oleDropMode), CComVariant(SHORT{0}));
    write(L"RightToLeft", CComVariant(m_rightToLeft), CComVariant(false));
    return hr;
}

void DTMDataComboBox::UserControl_Resize()
{
    SetHeight(Combo1->Height());
    if (Width() < kComboMinimumWidth) SetWidth(kComboMinimumWidth);
    const float indicator = m_status != nullptr ? m_status->Width() : 0;
    Combo1->SetWidth(Width() - indicator - kComboGap);
    Combo1->SetTop(0);
    Combo1->SetLeft(indicator + kComboGap);
}

void DTMDataComboBox::UserControl_Terminate()
{
    ReleaseCommon();
    m_enumNode.Release();
    if (m_subclassed != nullptr) RemoveComboOwnerDraw(m_subclassed);
    m_subclassed = nullptr;
    ForgetComboEntry(m_comboWindow);
}

// ---- Value and list.

HRESULT DTMDataComboBox::ShowValue(const VARIANT& value)
{
    if (m_entries.empty() || value.vt == VT_NULL) return S_OK;
    std::wstring text;
    HRESULT hr = TextOf(value, &text);
    for (std::size_t i = 0; SUCCEEDED(hr) && i < m_entries.size(); ++i) {
        if (m_entries[i].code != text) continue;
        hr = Combo1->SetListIndex(static_cast<LONG>(i));
        if (SUCCEEDED(hr)) SetComboSelectedIndex(Combo1->hWnd(), static_cast<SHORT>(Combo1->ListIndex()));
    }
    if (FAILED(hr)) LogFailure(L"Error on SetComboValue", hr);
    return S_OK;
}

HRESULT DTMDataComboBox::ReadValueBack()
{
    const std::wstring shown = Combo1->Text();
    for (const EnumData& entry : m_entries) {
        if (entry.Local == shown) m_value = entry.code.c_str();
    }
    return S_OK;
}

STDMETHODIMP DTMDataComboBox::get_IDTMEnumeration_EnumDataDef(IDispatch** node)
{
    if (node == nullptr) return E_POINTER;
    *node = nullptr;
    return m_enumNode ? m_enumNode->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(node)) : S_OK;
}

STDMETHODIMP DTMDataComboBox::putref_IDTMEnumeration_EnumDataDef(IDispatch* node)
{
    m_enumNode = DefinitionNode(node);
    bool read = false;
    const HRESULT hr = ReadEnumData(m_enumNode, m_dtm, &m_entries, &read);
    if (FAILED(hr)) return hr;
    if (!read) return S_OK;
    Combo1->Clear();
    for (const EnumData& entry : m_entries) Combo1->AddItem(entry.Local);
    return S_OK;
}

STDMETHODIMP DTMDataComboBox::IDTMEnumeration_HasEnumData(VARIANT_BOOL* has)
{
    if (has == nullptr) return E_POINTER;
    *has = m_entries.empty() ? VARIANT_FALSE : VARIANT_TRUE;
    return S_OK;
}

// ---- Own members.

HRESULT DTMDataComboBox::get_ComboName(BSTR* name) { return ComboCopyText(Combo1->Name(), name); }

HRESULT DTMDataComboBox::get_ToolTipText(BSTR* text) { return ComboCopyText(TooltipText(), text); }

HRESULT DTMDataComboBox::put_ToolTipText(BSTR text)
{
    SetTooltipText(std::wstring(text != nullptr ? text : L"", SysStringLen(text)));
    Changed(L"ToolTipText");
    return S_OK;
}

HRESULT DTMDataComboBox::get_SelLength(LONG* value)
{
    if (value == nullptr) return E_POINTER;
    *value = 0;
    return S_OK;
}

HRESULT DTMDataComboBox::get_SelText(BSTR* text) { return ComboCopyText(std::wstring(), text); }

HRESULT DTMDataComboBox::get_BackColor(LONG* colour)
{
    if (colour == nullptr) return E_POINTER;
    *colour = static_cast<LONG>(Combo1->BackColor());
    return S_OK;
}

HRESULT DTMDataComboBox::put_BackColor(LONG colour)
{
    Combo1->SetBackColor(static_cast<OLE_COLOR>(colour));
    Changed(L"BackColor");
    return S_OK;
}

HRESULT DTMDataComboBox::get_ForeColor(LONG* colour)
{
    if (colour == nullptr) return E_POINTER;
    *colour = static_cast<LONG>(Combo1->ForeColor());
    return S_OK;
}

HRESULT DTMDataComboBox::put_ForeColor(LONG colour)
{
    Combo1->SetForeColor(static_cast<OLE_COLOR>(colour));
    Changed(L"ForeColor");
    return S_OK;
}

HRESULT DTMDataComboBox::get_Font(IDispatch** font)
{
    if (font == nullptr) return E_POINTER;
    CComPtr<IFontDisp> object;
    const HRESULT hr = Combo1->get_Font(&object);
    *font = object.Detach();
    return hr;
}

HRESULT DTMDataComboBox::putref_Font(IDispatch* font)
{
    CComPtr<IFontDisp> object;
    if (font != nullptr) {
        const HRESULT hr = font->QueryInterface(IID_IFontDisp, reinterpret_cast<void**>(&object));
        if (FAILED(hr)) return hr;
    }
    const HRESULT hr = Combo1->putref_Font(object);
    if (FAILED(hr)) return hr;
    Changed(L"Font");
    return S_OK;
}

HRESULT DTMDataComboBox::get_ListIndex(SHORT* index)
{
    if (index == nullptr) return E_POINTER;
    *index = static_cast<SHORT>(Combo1->ListIndex());
    return S_OK;
}

HRESULT DTMDataComboBox::put_ListIndex(SHORT index)
{
    const HRESULT hr = Combo1->SetListIndex(index);
    if (FAILED(hr)) return hr;
    Changed(L"ListIndex");
    return S_OK;
}

HRESULT DTMDataComboBox::get_ListCount(SHORT* count)
{
    if (count == nullptr) return E_POINTER;
    *count = static_cast<SHORT>(Combo1->ListCount());
    return S_OK;
}

HRESULT DTMDataComboBox::get_hwnd(LONG* window)
{
    if (window == nullptr) return E_POINTER;
    *window = static_cast<LONG>(reinterpret_cast<LONG_PTR>(Combo1->hWnd()));
    return S_OK;
}

HRESULT DTMDataComboBox::get_Tag(BSTR* tag) { return ComboCopyText(Combo1->Tag(), tag); }

HRESULT DTMDataComboBox::put_Tag(BSTR tag)
{
    Combo1->SetTag(std::wstring(tag != nullptr ? tag : L"", SysStringLen(tag)));
    Changed(L"Tag");
    return S_OK;
}

HRESULT DTMDataComboBox::get_TabIndex(SHORT* index)
{
    if (index == nullptr) return E_POINTER;
    *index = Combo1->TabIndex();
    return S_OK;
}

HRESULT DTMDataComboBox::put_TabIndex(SHORT index)
{
    Combo1->SetTabIndex(index);
    Changed(L"TabIndex");
    return S_OK;
}

HRESULT DTMDataComboBox::get_ComboWidth(float* width)
{
    if (width == nullptr) return E_POINTER;
    *width = Combo1->Width();
    return S_OK;
}

HRESULT DTMDataComboBox::put_ComboWidth(float width)
{
    Combo1->SetWidth(width);
    Changed(L"Width");
    return S_OK;
}

HRESULT DTMDataComboBox::get_ComboHeight(float* height)
{
    if (height == nullptr) return E_POINTER;
    *height = Combo1->Height();
    return S_OK;
}

HRESULT DTMDataComboBox::put_ComboHeight(float height)
{
    Combo1->SetHeight(height);
    Changed(L"Height");
    return S_OK;
}

HRESULT DTMDataComboBox::get_FontName(BSTR* name) { return ComboCopyText(Combo1->FontName(), name); }

HRESULT DTMDataComboBox::put_FontName(BSTR name)
{
    Combo1->SetFontName(std::wstring(name != nullptr ? name : L"", SysStringLen(name)));
    Changed(L"FontName");
    return S_OK;
}

HRESULT DTMDataComboBox::get_FontSize(float* size)
{
    if (size == nullptr) return E_POINTER;
    *size = Combo1->FontSize();
    return S_OK;
}

HRESULT DTMDataComboBox::put_FontSize(float size)
{
    Combo1->SetFontSize(size);
    Changed(L"FontSize");
    return S_OK;
}

HRESULT DTMDataComboBox::get_FontBold(VARIANT_BOOL* bold)
{
    if (bold == nullptr) return E_POINTER;
    *bold = Combo1->FontBold() ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT DTMDataComboBox::put_FontBold(VARIANT_BOOL bold)
{
    Combo1->SetFontBold(bold != VARIANT_FALSE);
    Changed(L"FontBold");
    return S_OK;
}

HRESULT DTMDataComboBox::get_Style(SHORT* style)
{
    if (style == nullptr) return E_POINTER;
    *style = Combo1->Style();
    return S_OK;
}

}  // namespace wren::controls
