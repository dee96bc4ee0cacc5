/*
 * Implements the launch button's own part: its size, its persisted state and the two numbers that
 * decide what a click starts. UserControl_Initialize sets the starting values,
 * UserControl_ReadProperties replaces them from the property bag, and the put methods change them
 * later. OnCommandClick reads them at the moment of the click, so the latest values count.
 */
#include "controls/labels/DTMLaunchButton.h"

using namespace wren::controls;

namespace {

// A new button's size in twips.
constexpr float kLaunchButtonWidth = 1815;
// At 96 DPI a pixel is 15 twips, so the button is 1815 / 15 = 121 by 495 / 15 = 33 pixels.
constexpr float kLaunchButtonHeight = 495;

}  // namespace

HRESULT DTMLaunchButton::CreateConstituents()
{
    const HRESULT hr = MakeButton();
    // Command1 is touched after MakeButton has succeeded, and gets the same size that
    // UserControl_Initialize gives the control, so it fills it.
    if (SUCCEEDED(hr)) Command1->Move(0, 0, kLaunchButtonWidth, kLaunchButtonHeight);
    return hr;
}

void DTMLaunchButton::UserControl_Initialize()
{
    Size(kLaunchButtonWidth, kLaunchButtonHeight);
    InitialState();
    m_launchType = kLaunchActiveX;
    m_functionId = 0;
}

// Stops at the first failing step and returns its error; values applied before that stay applied.
HRESULT DTMLaunchButton::UserControl_ReadProperties(wren::PropertyBag& PropBag)
{
    std::wstring name;
    std::wstring caption;
    VARIANT_BOOL enable = VARIANT_TRUE;
    VARIANT_BOOL visible = VARIANT_TRUE;
    LONG functionId = 0;
    LONG launchType = 0;
    LONG dataMode = kDataModeOnlineOffline;
    HRESULT hr = ReadText(PropBag, L"IDTMControl_Name", L"", &name);
    if (SUCCEEDED(hr)) hr = PutName(CComBSTR(name.c_str()));
    if (SUCCEEDED(hr)) hr = ReadBool(PropBag, L"IDtmControl_Enable", true, &enable);
    if (SUCCEEDED(hr)) hr = PutEnable(enable);
    if (SUCCEEDED(hr)) hr = ReadBool(PropBag, L"IDtmControl_Visible", true, &visible);
    if (SUCCEEDED(hr)) hr = PutVisible(visible);
    if (SUCCEEDED(hr)) hr = ReadText(PropBag, L"IDTMControl_Caption", L"", &caption);
    if (SUCCEEDED(hr)) hr = PutCaption(CComBSTR(caption.c_str()));
    if (SUCCEEDED(hr)) hr = ReadLong(PropBag, L"IDTMControl_FunctionID", 0, &functionId);
    if (SUCCEEDED(hr)) hr = put_IDTMControl_FunctionID(functionId);
    if (SUCCEEDED(hr)) hr = ReadLong(PropBag, L"IDtmControl_LaunchType", 0, &launchType);
    // Loading goes through the put method, so it reports PropertyChanged just as a caller's change
    // does.
    if (SUCCEEDED(hr)) hr = put_IDtmControl_LaunchType(launchType);
    if (SUCCEEDED(hr)) hr = ReadLong(PropBag, L"IDtmControl_DataMode", kDataModeOnlineOffline, &dataMode);
    if (SUCCEEDED(hr)) hr = PutDataMode(dataMode);
    if (SUCCEEDED(hr)) hr = ReadStandardKeys(PropBag);
    return hr;
}

// The defaults for function id and launch type are 0, as in UserControl_ReadProperties; change
// both sides together.
HRESULT DTMLaunchButton::UserControl_WriteProperties(wren::PropertyBag& PropBag)
{
    HRESULT hr = WriteText(PropBag, L"IDTMControl_Name", m_name, L"");
    if (SUCCEEDED(hr)) hr = WriteBool(PropBag, L"IDTMControl_Enable", Bool(Command1->Enabled()), true);
    if (SUCCEEDED(hr)) hr = WriteBool(PropBag, L"IDtmControl_Visible", Bool(m_visible), true);
    if (SUCCEEDED(hr)) hr = WriteText(PropBag, L"IDTMControl_Caption", m_caption, L"");
    if (SUCCEEDED(hr)) hr = WriteLong(PropBag, L"IDTMControl_FunctionID", m_functionId, 0);
    if (SUCCEEDED(hr)) hr = WriteLong(PropBag, L"IDtmControl_LaunchType", m_launchType, 0);
    if (SUCCEEDED(hr)) hr = WriteLong(PropBag, L"IDtmControl_DataMode", m_dataMode, kDataModeOnlineOffline);
    if (SUCCEEDED(hr)) hr = WriteStandardKeys(PropBag);
    return hr;
}

STDMETHODIMP DTMLaunchButton::get_IDtmControl_LaunchType(LONG* launchType)
{
    if (launchType == nullptr) return E_POINTER;
    *launchType = m_launchType;
    return S_OK;
}

// Takes any LONG without a range check and reports the change even when the value stays the same.
STDMETHODIMP DTMLaunchButton::put_IDtmControl_LaunchType(LONG launchType)
{
    m_launchType = launchType;
    PropertyChanged(L"IDtmControl_LaunchType");
    return S_OK;
}

STDMETHODIMP DTMLaunchButton::get_IDTMControl_FunctionID(LONG* functionId)
{
    if (functionId == nullptr) return E_POINTER;
    *functionId = m_functionId;
    return S_OK;
}

STDMETHODIMP DTMLaunchButton::put_IDTMControl_FunctionID(LONG functionId)
{
    m_functionId = functionId;
    PropertyChanged(L"IDTMControl_FunctionID");
    return S_OK;
}

// An unknown launch type is not refused earlier, so LaunchFunction must cope with it.
HRESULT DTMLaunchButton::OnCommandClick() { return LaunchFunction(m_launchType, m_dtm, m_container, m_functionId); }
