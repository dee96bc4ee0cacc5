/*
 * Shows a command button that calls a named function of a named module and hands it a stored data
 * string. The button must exist before initialization, which sets its tooltip, and before the
 * properties are written, since its enabled state is read from it. Module, function and data are
 * plain texts set through their properties and used only at the click, so a change takes effect
 * with the next click.
 */
#include "controls/labels/DTMFunctionButton.h"

using namespace wren::controls;

namespace {

// A new button's size in twips.
constexpr float kFunctionButtonWidth = 1680;
// At 96 dpi a pixel is 15 twips, so the button starts at 112 by 33 pixels.
constexpr float kFunctionButtonHeight = 495;

}  // namespace

HRESULT DTMFunctionButton::CreateConstituents()
{
    const HRESULT hr = MakeButton();
    // The inner button gets the same size that UserControl_Initialize gives the control, so it
    // fills the control from the start.
    if (SUCCEEDED(hr)) Command1->Move(0, 0, kFunctionButtonWidth, kFunctionButtonHeight);
    return hr;
}

void DTMFunctionButton::UserControl_Initialize()
{
    Size(kFunctionButtonWidth, kFunctionButtonHeight);
    InitialState();
    Command1->SetToolTipText(L"");
    // Empty texts are also the defaults used when the stored keys are read and written.
    m_moduleName.clear();
    m_functionName.clear();
    m_data.clear();
}

HRESULT DTMFunctionButton::UserControl_ReadProperties(wren::PropertyBag& PropBag)
{
    std::wstring name;
    std::wstring caption;
    std::wstring moduleName;
    std::wstring functionName;
    std::wstring data;
    VARIANT_BOOL enable = VARIANT_TRUE;
    VARIANT_BOOL visible = VARIANT_TRUE;
    LONG dataMode = kDataModeOnlineOffline;
    // Each value is read and then applied through its setter, and the first failure skips all that
    // follows. Values applied before it stay in place; nothing is rolled back.
    HRESULT hr = ReadText(PropBag, L"IDTMControl_Name", L"", &name);
    if (SUCCEEDED(hr)) hr = PutName(CComBSTR(name.c_str()));
    if (SUCCEEDED(hr)) hr = ReadBool(PropBag, L"IDtmControl_Enable", true, &enable);
    if (SUCCEEDED(hr)) hr = PutEnable(enable);
    if (SUCCEEDED(hr)) hr = ReadBool(PropBag, L"IDtmControl_Visible", true, &visible);
    if (SUCCEEDED(hr)) hr = PutVisible(visible);
    if (SUCCEEDED(hr)) hr = ReadText(PropBag, L"IDTMControl_Caption", L"", &caption);
    if (SUCCEEDED(hr)) hr = PutCaption(CComBSTR(caption.c_str()));
    if (SUCCEEDED(hr)) hr = ReadText(PropBag, L"IDTMControl_ModuleName", L"", &moduleName);
    if (SUCCEEDED(hr)) hr = put_IDTMControl_ModuleName(CComBSTR(moduleName.c_str()));
    if (SUCCEEDED(hr)) hr = ReadText(PropBag, L"IDTMControl_FunctionName", L"", &functionName);
    if (SUCCEEDED(hr)) hr = put_IDTMControl_FunctionName(CComBSTR(functionName.c_str()));
    // The same default is used when writing, so a mode the bag leaves out as default comes back
    // unchanged.
    if (SUCCEEDED(hr)) hr = ReadLong(PropBag, L"IDtmControl_DataMode", kDataModeOnlineOffline, &dataMode);
    if (SUCCEEDED(hr)) hr = PutDataMode(dataMode);
    if (SUCCEEDED(hr)) hr = ReadText(PropBag, L"IDTMControl_Data", L"", &data);
    if (SUCCEEDED(hr)) hr = put_IDTMControl_Data(CComBSTR(data.c_str()));
    if (SUCCEEDED(hr)) hr = ReadStandardKeys(PropBag);
    return hr;
}

HRESULT DTMFunctionButton::UserControl_WriteProperties(wren::PropertyBag& PropBag)
{
    HRESULT hr = WriteText(PropBag, L"IDTMControl_Name", m_name, L"");
    // The enabled state comes from the button itself, while the visible state comes from a member.
    if (SUCCEEDED(hr)) hr = WriteBool(PropBag, L"IDTMControl_Enable", Bool(Command1->Enabled()), true);
    if (SUCCEEDED(hr)) hr = WriteBool(PropBag, L"IDtmControl_Visible", Bool(m_visible), true);
    if (SUCCEEDED(hr)) hr = WriteText(PropBag, L"IDTMControl_Caption", m_caption, L"");
    if (SUCCEEDED(hr)) hr = WriteText(PropBag, L"IDTMControl_ModuleName", m_moduleName, L"");
    if (SUCCEEDED(hr)) hr = WriteText(PropBag, L"IDTMControl_FunctionName", m_functionName, L"");
    if (SUCCEEDED(hr)) hr = WriteLong(PropBag, L"IDtmControl_DataMode", m_dataMode, kDataModeOnlineOffline);
    if (SUCCEEDED(hr)) hr = WriteText(PropBag, L"IDTMControl_Data", m_data, L"");
    if (SUCCEEDED(hr)) hr = WriteStandardKeys(PropBag);
    return hr;
}

// This pair works on the button's text directly. It leaves m_caption alone, which is what
// UserControl_WriteProperties stores.
STDMETHODIMP DTMFunctionButton::get_Caption(BSTR* caption) { return wren::TextToBstr(Command1->Caption(), caption); }

STDMETHODIMP DTMFunctionButton::put_Caption(BSTR caption)
{
    Command1->SetCaption(TextOf(caption));
    PropertyChanged(L"Text");
    return S_OK;
}

STDMETHODIMP DTMFunctionButton::get_IDTMControl_ModuleName(BSTR* name) { return wren::TextToBstr(m_moduleName, name); }

STDMETHODIMP DTMFunctionButton::put_IDTMControl_ModuleName(BSTR name)
{
    m_moduleName = TextOf(name);
    PropertyChanged(L"IDTMControl_ModuleName");
    return S_OK;
}

STDMETHODIMP DTMFunctionButton::get_IDTMControl_FunctionName(BSTR* name)
{
    return wren::TextToBstr(m_functionName, name);
}

STDMETHODIMP DTMFunctionButton::put_IDTMControl_FunctionName(BSTR name)
{
    m_functionName = TextOf(name);
    PropertyChanged(L"IDTMControl_FunctionName");
    return S_OK;
}

STDMETHODIMP DTMFunctionButton::get_IDTMControl_Data(BSTR* data) { return wren::TextToBstr(m_data, data); }

// The text is kept as given, with no check of its form; OnCommandClick passes it on as the third
// argument.
STDMETHODIMP DTMFunctionButton::put_IDTMControl_Data(BSTR data)
{
    m_data = TextOf(data);
    PropertyChanged(L"IDTMControl_Data");
    return S_OK;
}

// The result goes back to the caller instead of being logged here, so both a missing business
// object and a failed call reach it as an error code. Empty names or data are passed as empty
// strings, not as null pointers.
HRESULT DTMFunctionButton::OnCommandClick()
{
    if (!m_dtm) return wren::Err().Raise(kErrObjectNotSet);
    return m_dtm->DtmFunctionCall(CComBSTR(m_moduleName.c_str()), CComBSTR(m_functionName.c_str()),
                                  CComBSTR(m_data.c_str()));
}
