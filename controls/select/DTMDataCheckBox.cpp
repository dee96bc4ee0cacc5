/*
 * Shows one data item in a check box and turns clicks on it into a pending change. A device value
 * enters through TakeDeviceValue, goes by PutValue and SetBox into Check1, and
 * PutHot(VARIANT_FALSE) then commits it. A click enters through ChangeCheck, which compares the
 * box with m_committedValue and calls PutHot to mark the change pending or to settle it. The two
 * paths share m_hot, which keeps device values out while a change is pending, and m_settingBox,
 * which tells the control's own box changes from clicks. CreateConstituents has to succeed first,
 * because the other methods use Check1 without testing it.
 */
#include "controls/select/DTMDataCheckBox.h"

#include "controls/ResourceManager.h"
#include "platform/automation/AutomationError.h"
#include "platform/automation/ComBstr.h"
#include "platform/ole/OleFont.h"
#include "platform/usercontrol/RuntimeFunctions.h"

namespace wren::controls {
namespace {

constexpr float kCheckMinimumWidth = 500;
// A threshold, not the height that results: a control 80 high is set to kCheckSmallHeight, 150.
constexpr float kCheckMinimumHeight = 100;
constexpr float kCheckSmallHeight = 150;
constexpr float kCheckGap = 10;
// PutValue refuses a converted number outside 0 to this state before it reaches the box.
constexpr SHORT kLastBoxState = 2;

// Reads one property and converts it to type, so that after success the caller may use the
// matching VARIANT member directly. VT_EMPTY skips the conversion; Font and MouseIcon use it,
// since they may hold an object or nothing, and their callers test vt themselves.
[[nodiscard]] HRESULT CheckRead(wren::PropertyBag& bag, const wchar_t* key, const VARIANT& defaultValue, VARTYPE type,
                                CComVariant* value)
{
    HRESULT hr = bag.ReadProperty(key, defaultValue, value);
    if (SUCCEEDED(hr) && type != VT_EMPTY) hr = value->ChangeType(type);
    return hr;
}

// Strips spaces only; tabs and line breaks stay. For "  a b " first is 2 and the last non-space is
// 4, so 4 - 2 + 1 = 3 characters, "a b", are returned. Text of nothing but spaces gives an empty
// string.
std::wstring CheckTrimmed(const std::wstring& text)
{
    const auto first = text.find_first_not_of(L' ');
    if (first == std::wstring::npos) return std::wstring();
    return text.substr(first, text.find_last_not_of(L' ') - first + 1);
}

// A check box's caption is one line: line breaks that end a translation (texts shared with lists
// that end each entry so) are not part of it.
std::wstring CaptionLine(std::wstring text)
{
    // For "On\r\n" last is 1 and the text is cut from position 2. Text made up of line breaks
    // alone finds no last character and is emptied from 0. Breaks inside the text are kept.
    const auto last = text.find_last_not_of(L"\r\n");
    text.erase(last == std::wstring::npos ? 0 : last + 1);
    return text;
}

}  // namespace

HRESULT DTMDataCheckBox::CreateConstituents()
{
    Check1 = Controls.Add<wren::CheckBox>(L"Check1");
    if (Check1 == nullptr) return wren::Err().HResult();
    Check1->Move(480, 0, 3180, 435);
    Check1->SetCaption(L"Check1");
    // The result is dropped because a click has no caller to report to. SetBox masks the handler
    // through m_settingBox while the control sets the state itself.
    Check1->OnClick = [this] { (void)ChangeCheck(); };
    m_forwarded = Check1;
    const HRESULT hr = AddCommonConstituents(Check1, 0, 120, 375, 315);
    if (FAILED(hr)) return hr;
    m_tooltipLabel->Move(0, 0, 3735, 375);
    return SetIndicatorStretch(true);
}

// Defaults of a newly placed control. Most are written straight to the fields, without the change
// notifications of the put methods; from put_BackColor on, the first failure skips the remaining
// steps.
HRESULT DTMDataCheckBox::UserControl_InitProperties()
{
    Size(3000, 250);
    m_active = m_enable = m_visible = true;
    m_hot = VARIANT_FALSE;
    m_value = L"0";
    // Equal to m_value and readable by CInt, so that the first ChangeCheck compares the box with 0
    // and not with an empty start value.
    m_committedValue = L"0";
    m_canSubscribe = true;
    m_name.clear();
    // Set on the box directly: put_IDtmDataControlCaption_Text ignores blank text and so could not
    // clear the caption.
    Check1->SetCaption(L"");
    m_record.Label.clear();
    m_caption.clear();
    m_access = kAccessReadWrite;
    m_statusMode = kStatusModeNone;
    HRESULT hr = put_BackColor(static_cast<LONG>(kCheckBoxNormalColor));
    if (SUCCEEDED(hr)) hr = PutSource(0);
    if (SUCCEEDED(hr)) hr = SetIndicatorStretch(false);
    if (SUCCEEDED(hr)) hr = PutDataMode(kDataModeOnlineOffline);
    return hr;
}

// Loads the saved properties in one chain: hr carries the first failure, and each later step is
// skipped once it is set. Most looks go straight into Check1 and so announce no change; caption
// and back colour use their put methods. Keys and defaults have to match those in
// UserControl_WriteProperties.
HRESULT DTMDataCheckBox::UserControl_ReadProperties(wren::PropertyBag& PropBag)
{
    HRESULT hr = ReadCommonProperties(PropBag, CComVariant(L"Check1"));
    CComVariant value;
    if (SUCCEEDED(hr)) hr = CheckRead(PropBag, L"IDtmDataControlCaption_Text", CComVariant(L""), VT_BSTR, &value);
    if (SUCCEEDED(hr)) hr = put_IDtmDataControlCaption_Text(value.bstrVal);
    if (SUCCEEDED(hr)) {
        hr = CheckRead(PropBag, L"BackColor", CComVariant(static_cast<LONG>(kCheckBoxNormalColor)), VT_I4, &value);
    }
    if (SUCCEEDED(hr)) hr = put_BackColor(value.lVal);
    if (SUCCEEDED(hr)) hr = CheckRead(PropBag, L"Appearance", CComVariant(SHORT{1}), VT_I2, &value);
    if (SUCCEEDED(hr)) Check1->SetAppearance(value.iVal);
    if (SUCCEEDED(hr)) hr = CheckRead(PropBag, L"Alignment", CComVariant(SHORT{0}), VT_I2, &value);
    if (SUCCEEDED(hr)) Check1->SetAlignment(value.iVal);
    if (SUCCEEDED(hr)) {
        hr = CheckRead(PropBag, L"ForeColor", CComVariant(static_cast<LONG>(kOleWindowText)), VT_I4, &value);
    }
    if (SUCCEEDED(hr)) Check1->SetForeColor(static_cast<OLE_COLOR>(value.lVal));
    // The container's font is the default, so a control saved without a font of its own follows
    // the container it is loaded into.
    CComPtr<IFontDisp> ambient;
    if (SUCCEEDED(hr)) hr = Ambient.get_Font(&ambient);
    if (SUCCEEDED(hr))
        hr = CheckRead(PropBag, L"Font", CComVariant(static_cast<IDispatch*>(ambient.p)), VT_EMPTY, &value);
    // An empty value or a null object leaves Check1's font as it is. An object that does not offer
    // IFontDisp is passed over too, without failing the load, because the QueryInterface result is
    // not put into hr.
    if (SUCCEEDED(hr) && value.vt == VT_DISPATCH && value.pdispVal != nullptr) {
        CComPtr<IFontDisp> font;
        if (SUCCEEDED(value.pdispVal->QueryInterface(IID_IFontDisp, reinterpret_cast<void**>(&font)))) {
            hr = Check1->putref_Font(font);
        }
    }
    if (SUCCEEDED(hr)) hr = CheckRead(PropBag, L"MousePointer", CComVariant(SHORT{0}), VT_I2, &value);
    if (SUCCEEDED(hr)) Check1->SetMousePointer(value.iVal);
    if (SUCCEEDED(hr)) hr = CheckRead(PropBag, L"MouseIcon", CComVariant(), VT_EMPTY, &value);
    if (SUCCEEDED(hr)) {
        CComPtr<IPictureDisp> icon;
        // A stored value that is not an object is passed on as null, so pdispVal is read only when
        // vt says that it is valid.
        hr = ForwardPicture(value.vt == VT_DISPATCH ? value.pdispVal : nullptr, &icon);
        if (SUCCEEDED(hr)) Check1->putref_MouseIcon(icon);
    }
    if (SUCCEEDED(hr)) hr = CheckRead(PropBag, L"ToolTipText", CComVariant(L""), VT_BSTR, &value);
    if (SUCCEEDED(hr)) SetTooltipText(std::wstring(value.bstrVal, SysStringLen(value.bstrVal)));
    if (SUCCEEDED(hr)) hr = CheckRead(PropBag, L"OLEDropMode", CComVariant(SHORT{0}), VT_I2, &value);
    if (SUCCEEDED(hr)) Check1->SetOLEDropMode(value.iVal);
    if (SUCCEEDED(hr)) hr = CheckRead(PropBag, L"RightToLeft", CComVariant(false), VT_BOOL, &value);
    if (SUCCEEDED(hr)) Check1->SetRightToLeft(value.boolVal != VARIANT_FALSE);
    return hr;
}

// Saves what UserControl_ReadProperties loads. The defaults given here must equal the ones there;
// otherwise a property left out of the bag would come back with a different value.
HRESULT DTMDataCheckBox::UserControl_WriteProperties(wren::PropertyBag& PropBag)
{
    HRESULT hr = WriteCommonProperties(PropBag, CComVariant(L"Check1"), PreviousValueKey::AfterDataMode);
    CComPtr<IFontDisp> font, ambient;
    if (SUCCEEDED(hr)) hr = Check1->get_Font(&font);
    if (SUCCEEDED(hr)) hr = Ambient.get_Font(&ambient);
    // Captures hr by reference, so after the first failure the remaining calls do nothing and that
    // failure is returned.
    auto write = [&](const wchar_t* key, const CComVariant& value, const CComVariant& defaultValue) {
        if (SUCCEEDED(hr)) hr = PropBag.WriteProperty(key, value, defaultValue);
    };
    // Saves the untranslated caption, not the text on the box, so that loading looks up the
    // translation again.
    write(L"IDtmDataControlCaption_Text", CComVariant(m_caption.c_str()), CComVariant(L""));
    write(L"BackColor", CComVariant(static_cast<LONG>(Check1->BackColor())),
          CComVariant(static_cast<LONG>(kCheckBoxNormalColor)));
    write(L"Appearance", CComVariant(Check1->Appearance()), CComVariant(SHORT{1}));
    write(L"Alignment", CComVariant(Check1->Alignment()), CComVariant(SHORT{0}));
    write(L"ForeColor", CComVariant(static_cast<LONG>(Check1->ForeColor())),
          CComVariant(static_cast<LONG>(kOleWindowText)));
    write(L"Font", CComVariant(static_cast<IDispatch*>(font.p)), CComVariant(static_cast<IDispatch*>(ambient.p)));
    write(L"MousePointer", CComVariant(Check1->MousePointer()), CComVariant(SHORT{0}));
    CComPtr<IPictureDisp> icon;
    if (SUCCEEDED(hr)) hr = Check1->get_MouseIcon(&icon);
    // Without an icon no key is written, and reading then finds the empty default.
    if (icon) write(L"MouseIcon", CComVariant(static_cast<IDispatch*>(icon.p)), CComVariant());
    write(L"ToolTipText", CComVariant(TooltipText().c_str()), CComVariant(L""));
    write(L"OLEDropMode", CComVariant(Check1->OLEDropMode()), CComVariant(SHORT{0}));
    write(L"RightToLeft", CComVariant(Check1->RightToLeft()), CComVariant(false));
    return hr;
}

void DTMDataCheckBox::UserControl_Resize()
{
    if (Height() > kCheckMinimumHeight) {
        Check1->SetHeight(Height());
    } else {
        SetHeight(kCheckSmallHeight);
        Check1->SetHeight(kCheckSmallHeight);
    }
    if (Width() < kCheckMinimumWidth) SetWidth(kCheckMinimumWidth);
    // Without an indicator only the height and the minimum width are applied.
    if (m_status == nullptr) return;
    const float indicatorWidth = m_status->Width();
    // With a width of 3000 and an indicator of 375 the box gets 3000 - 375 - 10 = 2615 and starts
    // at 385. At the minimum width of 500 the same indicator still leaves it 115.
    Check1->SetWidth(Width() - indicatorWidth - kCheckGap);
    Check1->SetTop(0);
    Check1->SetLeft(indicatorWidth + kCheckGap);
    if (m_status->Height() < Check1->Height()) {
        m_status->SetTop((Check1->Height() - m_status->Height()) / 2 + Check1->Top());
    } else {
        m_status->SetTop(Check1->Top());
    }
    m_status->SetHeight(Check1->Height());
}

// ---- Members that differ from the base.

STDMETHODIMP DTMDataCheckBox::get_IDtmDataControlCaption_Text(BSTR* text) { return TextToBstr(m_caption, text); }

STDMETHODIMP DTMDataCheckBox::put_IDtmDataControlCaption_Text(BSTR text)
{
    // A null BSTR counts as empty text; SysStringLen answers 0 for it.
    const std::wstring caption(text != nullptr ? text : L"", SysStringLen(text));
    // RefreshFromDefinition relies on this return: an item without a label keeps the caption
    // already shown.
    if (CheckTrimmed(caption).empty()) return S_OK;
    std::wstring translated;
    const HRESULT hr = GetLocalizedString(caption, &translated);
    if (FAILED(hr)) return hr;
    // Stored only after the lookup succeeded, so a failed translation leaves both the old caption
    // and the old box text.
    m_caption = caption;
    Check1->SetCaption(CaptionLine(std::move(translated)));
    Changed(L"IDtmDataControlCaption_Text");
    return S_OK;
}

// Marks or settles a pending change. Values other than VARIANT_TRUE, 1 included, take the settling
// branch.
HRESULT DTMDataCheckBox::PutHot(VARIANT_BOOL hot)
{
    m_hot = hot;
    HRESULT hr = S_OK;
    if (hot == VARIANT_TRUE) {
        hr = put_BackColor(static_cast<LONG>(HotColor()));
        if (SUCCEEDED(hr)) hr = SetIndicatorMode(kStatusModeValueChanged);
    } else {
        hr = put_BackColor(static_cast<LONG>(kCheckBoxNormalColor));
        if (SUCCEEDED(hr)) hr = ClearChangedMark(kStatusModeNormal);
        // The state now shown becomes the one that later clicks are compared with, so the box must
        // already hold the final value when this runs.
        if (SUCCEEDED(hr)) hr = GetValue(&m_committedValue);
    }
    if (FAILED(hr)) return hr;
    Changed(L"IDTMDataControl_Hot");
    Changed(L"BackColor");
    return S_OK;
}

HRESULT DTMDataCheckBox::PutValue(const VARIANT& value)
{
    // Follows a by-reference variant to its content, so m_value does not point into the caller's
    // data.
    HRESULT hr = VariantCopyInd(&m_value, &value);
    if (SUCCEEDED(hr)) hr = m_previousValue.Copy(&m_value);
    if (FAILED(hr)) return hr;
    SHORT state = 0;
    hr = wren::rt::CInt(value, &state);
    // 2.5 rounds to 2 and is accepted; 3 and True, which converts to -1, are refused here.
    if (SUCCEEDED(hr) && (state < 0 || state > kLastBoxState)) hr = wren::Err().Raise(kErrInvalidPropertyValue);
    if (SUCCEEDED(hr)) hr = SetBox(state);
    // Logged and not returned: callers such as TakeDeviceValue see success and carry on with the
    // box unchanged.
    if (FAILED(hr)) LogFailure(L"Error on IDTMDataControl_Value", hr);
    Changed(L"IDTMDataControl_Value");
    return S_OK;
}

// Replaces m_value by the box's state. After a refused 5 on an unchecked box, m_value goes from 5
// to 0 here, while m_previousValue still holds 5.
HRESULT DTMDataCheckBox::ReadValueBack()
{
    m_value = CComVariant(Check1->Value());
    return S_OK;
}

HRESULT DTMDataCheckBox::PutVisible(VARIANT_BOOL visible)
{
    m_visible = visible != VARIANT_FALSE;
    ApplyVisible(m_visible);
    RefreshFromDefinition();
    Changed(L"IDtmControl_Visible");
    return S_OK;
}

void DTMDataCheckBox::ApplyVisible(bool visible)
{
    Check1->SetVisible(visible);
    if (m_status != nullptr) m_status->SetVisible(visible);
    if (m_tooltipLabel != nullptr) m_tooltipLabel->SetVisible(visible);
}

HRESULT DTMDataCheckBox::PutDataItemDef(IDispatch* node)
{
    // The node is kept and announced before it is read. If reading fails, the error is returned
    // with the new node in place and with caption and tooltip not refreshed.
    m_dataItemNode = DefinitionNode(node);
    Changed(L"IDTMDataControl_DataItemDef");
    const HRESULT hr = ReadDeviceDataItem(m_dataItemNode, &m_record);
    if (FAILED(hr)) return hr;
    RefreshFromDefinition();
    return S_OK;
}

// Reports success to the caller even on failure, including a null pointer, which is only logged.
// PutValue has to come before PutHot, because PutHot commits whatever the box shows.
HRESULT DTMDataCheckBox::TakeDeviceValue(VARIANT* value)
{
    // A pending user change wins: the device value is dropped, not stored for later.
    if (m_hot != VARIANT_FALSE) return S_OK;
    HRESULT hr = value != nullptr ? PutValue(*value) : E_POINTER;
    if (SUCCEEDED(hr)) hr = m_committedValue.Copy(value);
    if (SUCCEEDED(hr)) hr = ClearReadError();
    if (SUCCEEDED(hr)) hr = PutHot(VARIANT_FALSE);
    if (FAILED(hr)) LogFailure(DeviceValueErrorText(), hr);
    return S_OK;
}

// Unlike a device value, this is accepted while hot, and errors are returned. It sets m_hot
// without PutHot, so m_committedValue keeps the last settled state and a click back to that state
// can still settle the control.
HRESULT DTMDataCheckBox::TakeUserValue(VARIANT* value)
{
    if (value == nullptr) return E_POINTER;
    const HRESULT hr = PutValue(*value);
    if (FAILED(hr)) return hr;
    m_hot = VARIANT_TRUE;
    return S_OK;
}

HRESULT DTMDataCheckBox::ChangeCheck()
{
    if (m_settingBox || !Check1->Enabled()) return S_OK;
    CComVariant current;
    SHORT committed = 0, shown = 0;
    HRESULT hr = GetValue(&current);
    // Both sides go through CInt because the committed value may be text, such as the initial "0",
    // while the box gives an integer.
    if (SUCCEEDED(hr)) hr = wren::rt::CInt(m_committedValue, &committed);
    if (SUCCEEDED(hr)) hr = wren::rt::CInt(current, &shown);
    if (FAILED(hr)) return hr;
    if (committed != shown) {
        // Already pending. With 2 committed, a box going to 0 turns the control hot, and going on
        // to 1 returns here without telling the container again.
        if (m_hot != VARIANT_FALSE) return S_OK;
        hr = PutHot(VARIANT_TRUE);
    } else {
        if (m_hot != VARIANT_TRUE) return S_OK;
        hr = PutHot(VARIANT_FALSE);
    }
    // The container is told only after PutHot succeeded, so it finds the new hot state when it
    // asks.
    return SUCCEEDED(hr) ? NotifyContainer() : hr;
}

// Applies label and help text of the definition again. The caption's result is dropped so that the
// tooltip is rebuilt even when the translation fails.
void DTMDataCheckBox::RefreshFromDefinition()
{
    (void)put_IDtmDataControlCaption_Text(CComBSTR(m_record.Label.c_str()));
    RebuildTooltip();
}

HRESULT DTMDataCheckBox::SetBox(SHORT state)
{
    // A plain flag, cleared on failure as well. It does not nest: an inner SetBox would clear it
    // while the outer one is still running.
    m_settingBox = true;
    const HRESULT hr = Check1->SetValue(state);
    m_settingBox = false;
    return hr;
}

// ---- Forwarded properties.

HRESULT DTMDataCheckBox::putref_Font(IDispatch* font)
{
    if (font == nullptr) return HResultFromErrorNumber(kErrObjectVariableNotSet);
    CComPtr<IFont> given;
    HRESULT hr = font->QueryInterface(IID_IFont, reinterpret_cast<void**>(&given));
    if (FAILED(hr)) return hr;
    CComBSTR name;
    hr = given->get_Name(&name);
    if (FAILED(hr)) return hr;
    Check1->SetFontName(BstrToWString(name));
    PropertyChanged(L"Font");
    return S_OK;
}

HRESULT DTMDataCheckBox::get_ToolTipText(BSTR* text) { return TextToBstr(TooltipText(), text); }

HRESULT DTMDataCheckBox::put_ToolTipText(BSTR text)
{
    SetTooltipText(std::wstring(text != nullptr ? text : L"", SysStringLen(text)));
    Changed(L"ToolTipText");
    return S_OK;
}

HRESULT DTMDataCheckBox::get_BoxValue(SHORT* value)
{
    if (value == nullptr) return E_POINTER;
    *value = Check1->Value();
    return S_OK;
}

// Sets the box alone: m_value, m_hot and the committed value stay as they are. Unlike PutValue it
// returns a failure to the caller.
HRESULT DTMDataCheckBox::put_BoxValue(SHORT value)
{
    const HRESULT hr = SetBox(value);
    if (FAILED(hr)) return hr;
    Changed(L"Value");
    return S_OK;
}

HRESULT DTMDataCheckBox::get_Alignment(SHORT* alignment)
{
    if (alignment == nullptr) return E_POINTER;
    *alignment = Check1->Alignment();
    return S_OK;
}

HRESULT DTMDataCheckBox::put_Alignment(SHORT alignment)
{
    Check1->SetAlignment(alignment);
    Changed(L"Alignment");
    return S_OK;
}

HRESULT DTMDataCheckBox::putref_Picture(IDispatch* picture)
{
    CComPtr<IPictureDisp> object;
    // Resolved before the box is touched, so an unusable picture leaves the present one in place.
    const HRESULT hr = ForwardPicture(picture, &object);
    if (FAILED(hr)) return hr;
    (void)Check1->putref_Picture(nullptr);
    (void)Check1->putref_Picture(object);
    Changed(L"Picture");
    return S_OK;
}

HRESULT DTMDataCheckBox::putref_DownPicture(IDispatch* picture)
{
    CComPtr<IPictureDisp> object;
    const HRESULT hr = ForwardPicture(picture, &object);
    if (FAILED(hr)) return hr;
    (void)Check1->putref_DownPicture(object);
    Changed(L"DownPicture");
    return S_OK;
}

HRESULT DTMDataCheckBox::putref_DisabledPicture(IDispatch* picture)
{
    CComPtr<IPictureDisp> object;
    const HRESULT hr = ForwardPicture(picture, &object);
    if (FAILED(hr)) return hr;
    Check1->putref_DisabledPicture(object);
    Changed(L"DisabledPicture");
    return S_OK;
}

HRESULT DTMDataCheckBox::get_MaskColor(LONG* colour)
{
    if (colour == nullptr) return E_POINTER;
    *colour = static_cast<LONG>(Check1->MaskColor());
    return S_OK;
}

HRESULT DTMDataCheckBox::put_MaskColor(LONG colour)
{
    // The casts here and in get_MaskColor keep the bits. A system colour has its top bit set, so
    // it appears as a negative LONG and converts back unchanged.
    Check1->SetMaskColor(static_cast<OLE_COLOR>(colour));
    Changed(L"MaskColor");
    return S_OK;
}

HRESULT DTMDataCheckBox::get_UseMaskColor(VARIANT_BOOL* use)
{
    if (use == nullptr) return E_POINTER;
    *use = Check1->UseMaskColor() ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT DTMDataCheckBox::put_UseMaskColor(VARIANT_BOOL use)
{
    Check1->SetUseMaskColor(use != VARIANT_FALSE);
    Changed(L"UseMaskColor");
    return S_OK;
}

HRESULT DTMDataCheckBox::get_Style(SHORT* style)
{
    if (style == nullptr) return E_POINTER;
    *style = Check1->Style();
    return S_OK;
}

HRESULT DTMDataCheckBox::get_BoxContainer(IDispatch** container)
{
    if (container == nullptr) return E_POINTER;
    *container = nullptr;
    return S_OK;
}

}  // namespace wren::controls
