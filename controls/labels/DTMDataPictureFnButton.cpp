/*
 * Calls a named function of a named module when the status image is clicked. The two names come
 * from the stored properties or from an enumeration entry, where ParseEntry reads them and
 * ApplyEntry takes them over as a pair. Both sources go through the property setters, so each
 * change is announced, and OnImageClick uses whatever pair is held at that moment.
 */
#include "controls/labels/DTMDataPictureFnButton.h"

using namespace wren::controls;

HRESULT DTMDataPictureFnButton::UserControl_ReadProperties(wren::PropertyBag& PropBag)
{
    std::wstring moduleName;
    std::wstring functionName;
    // The base keys are read first, so the stored names, empty when their keys are absent, are the
    // last ones set here.
    HRESULT hr = ReadDataKeys(PropBag);
    if (SUCCEEDED(hr)) hr = ReadText(PropBag, L"IDTMControl_ModuleName", L"", &moduleName);
    if (SUCCEEDED(hr)) hr = put_IDTMControl_ModuleName(CComBSTR(moduleName.c_str()));
    if (SUCCEEDED(hr)) hr = ReadText(PropBag, L"IDTMControl_FunctionName", L"", &functionName);
    if (SUCCEEDED(hr)) hr = put_IDTMControl_FunctionName(CComBSTR(functionName.c_str()));
    return hr;
}

HRESULT DTMDataPictureFnButton::UserControl_WriteProperties(wren::PropertyBag& PropBag)
{
    HRESULT hr = WriteLeadingKeys(PropBag);
    if (SUCCEEDED(hr)) hr = WriteTrailingKeys(PropBag);
    if (SUCCEEDED(hr)) hr = WriteText(PropBag, L"IDTMControl_ModuleName", m_moduleName, L"");
    if (SUCCEEDED(hr)) hr = WriteText(PropBag, L"IDTMControl_FunctionName", m_functionName, L"");
    return hr;
}

STDMETHODIMP DTMDataPictureFnButton::put_IDTMControl_ModuleName(BSTR name)
{
    m_moduleName = wren::controls::TextOf(name);
    PropertyChanged(L"IDTMControl_ModuleName");
    return S_OK;
}

STDMETHODIMP DTMDataPictureFnButton::get_IDTMControl_ModuleName(BSTR* name)
{
    return wren::TextToBstr(m_moduleName, name);
}

STDMETHODIMP DTMDataPictureFnButton::put_IDTMControl_FunctionName(BSTR name)
{
    m_functionName = wren::controls::TextOf(name);
    PropertyChanged(L"IDTMControl_FunctionName");
    return S_OK;
}

STDMETHODIMP DTMDataPictureFnButton::get_IDTMControl_FunctionName(BSTR* name)
{
    return wren::TextToBstr(m_functionName, name);
}

void DTMDataPictureFnButton::ParseEntry(IXMLDOMNode* child, EnumDataPicFnBtn* entry)
{
    // An absent attribute leaves an empty name, which is the mark ApplyEntry tests for. Clearing
    // also removes any text the entry held before.
    if (!Attribute(child, L"functionName", &entry->FunctionName)) entry->FunctionName.clear();
    if (!Attribute(child, L"moduleName", &entry->ModuleName)) entry->ModuleName.clear();
}

HRESULT DTMDataPictureFnButton::ApplyEntry(const EnumDataPicFnBtn& entry)
{
    // The names change together or not at all, so a new function is not paired with an old module.
    // An entry with functionName "Reset" and no moduleName changes neither and still counts as
    // success.
    if (entry.FunctionName.empty() || entry.ModuleName.empty()) return S_OK;
    HRESULT hr = put_IDTMControl_FunctionName(CComBSTR(entry.FunctionName.c_str()));
    if (SUCCEEDED(hr)) hr = put_IDTMControl_ModuleName(CComBSTR(entry.ModuleName.c_str()));
    return hr;
}

void DTMDataPictureFnButton::OnImageClick()
{
    ClearErrorState();
    // Only one branch runs: without a business object the raised error becomes the result and is
    // logged like a failed call. The names are not checked here, so empty ones are passed on as
    // they are.
    const HRESULT hr =
        m_dtm ? m_dtm->DtmFunctionCall(CComBSTR(m_moduleName.c_str()), CComBSTR(m_functionName.c_str()), CComBSTR(L""))
              : wren::Err().Raise(kErrObjectNotSet);
    if (FAILED(hr)) LogFailure(L"Error on Image_Click", hr);
}
