/*
 * Builds the caption from a numeric value read as a set of bit flags, and turns a click on the
 * inner label into a function launch. A new value reaches RefreshCaption through ShowValue or
 * SetDeviceValueSteps; it walks the enumeration table and sets the label's text. The label sizes
 * itself to that text and FitToLabel then sizes the control, so a caption must be set before the
 * fit. The property setters also serve the reading of stored keys.
 */
#include "controls/labels/DTMDataLaunchLabel.h"

using namespace wren::controls;

namespace {

// What the control adds around its inner label, in twips.
constexpr float kLaunchLabelMargin = 100;
// The text of a caption whose value has no entry's bits set.
constexpr wchar_t kNoFlags[] = L"0";
constexpr wchar_t kFlagSeparator[] = L" | ";

}  // namespace

// MakeLabel has to succeed before Label1 is touched. The click handler captures a bare this
// pointer, so it must not run once the control is gone.
HRESULT DTMDataLaunchLabel::CreateConstituents()
{
    const HRESULT hr = MakeLabel();
    if (FAILED(hr)) return hr;
    Label1->SetAutoSize(true);
    Label1->OnClick = [this] { OnLabelClick(); };
    return S_OK;
}

void DTMDataLaunchLabel::UserControl_Initialize()
{
    InitialState(true, true);
    m_launchType = kLaunchDialog;
    m_defaultText.clear();
    (void)put_IDtmControl_DefaultText(CComBSTR(m_defaultText.c_str()));
    m_access = kAccessReadWrite;
    m_functionId = 0;
}

// A size given from outside does not last: the control goes back to the label's size plus the
// margin. With the label at 0,0 the whole margin lies to its right and below it; a label of 1200
// by 240 gives a control of 1300 by 340.
void DTMDataLaunchLabel::UserControl_Resize()
{
    Label1->Move(0, 0);
    FitToLabel();
}

void DTMDataLaunchLabel::FitToLabel()
{
    Size(Label1->Width() + kLaunchLabelMargin, Label1->Height() + kLaunchLabelMargin);
}

HRESULT DTMDataLaunchLabel::ShowValue(const VARIANT&) { return RefreshCaption(); }

HRESULT DTMDataLaunchLabel::RefreshCaption()
{
    // "0" doubles as the mark that no entry has matched yet, so the first match replaces it and
    // later ones are appended.
    std::wstring joined = kNoFlags;
    // Without a table or with a Null value the caption stays as it is.
    if (!m_tableBuilt || m_value.vt == VT_NULL) return S_OK;
    for (std::size_t i = 0; i < Visited(); ++i) {
        LONG code = 0;
        LONG value = 0;
        // A code or value that does not convert to a number ends the walk before SetCaption, so
        // the old caption remains.
        HRESULT hr = wren::rt::CLng(CComVariant(m_table[i].code.c_str()), &code);
        if (SUCCEEDED(hr)) hr = wren::rt::CLng(m_value, &value);
        if (FAILED(hr)) return hr;
        // All bits of the code must be set, not just some. With codes 1, 2 and 4, value 5 joins
        // the texts of 1 and 4; a code of 3 fails for value 2, since 2 & 3 is 2.
        if ((value & code) != code) continue;
        if (joined == kNoFlags) {
            joined = m_table[i].Local;
        } else {
            joined += kFlagSeparator + m_table[i].Local;
        }
    }
    Label1->SetCaption(m_defaultText + joined);
    FitToLabel();
    return S_OK;
}

HRESULT DTMDataLaunchLabel::SetDeviceValueSteps(const VARIANT& value)
{
    // RefreshCaption reads m_value, not the argument, so the value is stored first, with any
    // by-reference variant resolved.
    HRESULT hr = VariantCopyInd(&m_value, &value);
    if (SUCCEEDED(hr)) hr = RefreshCaption();
    if (SUCCEEDED(hr)) hr = PutValue(value);
    return hr;
}

HRESULT DTMDataLaunchLabel::AfterInit() { return put_IDtmControl_DefaultText(CComBSTR(m_defaultText.c_str())); }

HRESULT DTMDataLaunchLabel::ReadOwnKeys(wren::PropertyBag& bag)
{
    LONG functionId = 0;
    LONG launchType = 0;
    std::wstring defaultText;
    HRESULT hr = ReadLong(bag, L"IDTMControl_FunctionID", 0, &functionId);
    if (SUCCEEDED(hr)) hr = put_IDTMControl_FunctionID(functionId);
    if (SUCCEEDED(hr)) hr = ReadLong(bag, L"IDtmControl_LaunchType", 0, &launchType);
    if (SUCCEEDED(hr)) hr = put_IDtmControl_LaunchType(launchType);
    if (SUCCEEDED(hr)) hr = ReadText(bag, L"IDtmControl_DefaultText", L"", &defaultText);
    if (SUCCEEDED(hr)) hr = put_IDtmControl_DefaultText(CComBSTR(defaultText.c_str()));
    return hr;
}

HRESULT DTMDataLaunchLabel::WriteOwnKeys(wren::PropertyBag& bag)
{
    HRESULT hr = WriteLong(bag, L"IDTMControl_FunctionID", m_functionId, 0);
    if (SUCCEEDED(hr)) hr = WriteLong(bag, L"IDtmControl_LaunchType", m_launchType, 0);
    if (SUCCEEDED(hr)) hr = WriteText(bag, L"IDtmControl_DefaultText", m_defaultText, L"");
    return hr;
}

STDMETHODIMP DTMDataLaunchLabel::put_IDtmControl_DefaultText(BSTR text)
{
    std::wstring translated;
    // The localized text is what is kept, returned by the getter and stored. On failure the old
    // text and caption stay.
    const HRESULT hr = GetLocalizedString(wren::controls::TextOf(text), &translated);
    if (FAILED(hr)) return hr;
    m_defaultText = std::move(translated);
    Label1->SetCaption(m_defaultText);
    FitToLabel();
    PropertyChanged(L"IDtmControl_DefaultText");
    return S_OK;
}

STDMETHODIMP DTMDataLaunchLabel::get_IDtmControl_DefaultText(BSTR* text)
{
    return wren::TextToBstr(m_defaultText, text);
}

STDMETHODIMP DTMDataLaunchLabel::put_IDTMControl_FunctionID(LONG functionId)
{
    m_functionId = functionId;
    PropertyChanged(L"IDTMControl_FunctionID");
    return S_OK;
}

STDMETHODIMP DTMDataLaunchLabel::get_IDTMControl_FunctionID(LONG* functionId)
{
    if (functionId == nullptr) return E_POINTER;
    *functionId = m_functionId;
    return S_OK;
}

STDMETHODIMP DTMDataLaunchLabel::put_IDtmControl_LaunchType(LONG launchType)
{
    m_launchType = launchType;
    PropertyChanged(L"IDtmControl_LaunchType");
    return S_OK;
}

STDMETHODIMP DTMDataLaunchLabel::get_IDtmControl_LaunchType(LONG* launchType)
{
    if (launchType == nullptr) return E_POINTER;
    *launchType = m_launchType;
    return S_OK;
}

void DTMDataLaunchLabel::OnLabelClick()
{
    ClearErrorState();
    const HRESULT hr = LaunchFunction(m_launchType, m_dtm, m_container, m_functionId);
    if (FAILED(hr)) LogFailure(L"Error on Label1_Click", hr);
}
