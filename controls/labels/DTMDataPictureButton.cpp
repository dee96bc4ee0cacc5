/*
 * Launches a DTM function from a status image, with the function id taken from the stored
 * properties or from an enumeration entry. ParseEntry reads the id as text from the entry's XML
 * node, ApplyEntry turns it into the number held in m_functionId, and OnImageClick passes that
 * number on with the launch type. An id of 0 stands for no function along the whole path.
 */
#include "controls/labels/DTMDataPictureButton.h"

using namespace wren::controls;

namespace {

// The function id of an entry that names none.
constexpr wchar_t kNoFunctionId[] = L"0";

}  // namespace

HRESULT DTMDataPictureButton::UserControl_ReadProperties(wren::PropertyBag& PropBag)
{
    LONG functionId = 0;
    VARIANT_BOOL openPopup = VARIANT_FALSE;
    LONG launchType = 0;
    HRESULT hr = ReadLong(PropBag, L"IDTMControl_FunctionID", 0, &functionId);
    if (SUCCEEDED(hr)) hr = put_IDTMControl_FunctionID(functionId);
    if (SUCCEEDED(hr)) {
        // The flag keeps the 16-bit value it was given (the alert panels give 1).
        CComVariant read;
        hr = PropBag.ReadProperty(L"IDtmControl_OpenPopup", CComVariant(false), &read);
        // Converting to VT_I2 keeps a stored 1 as 1, where VT_BOOL would turn it into -1. A stored
        // True still becomes -1.
        if (SUCCEEDED(hr)) hr = read.ChangeType(VT_I2);
        if (SUCCEEDED(hr)) openPopup = read.iVal;
    }
    if (SUCCEEDED(hr)) hr = put_IDtmControl_OpenPopup(openPopup);
    if (SUCCEEDED(hr)) hr = ReadLong(PropBag, L"IDtmControl_LaunchType", 0, &launchType);
    if (SUCCEEDED(hr)) hr = put_IDtmControl_LaunchType(launchType);
    if (SUCCEEDED(hr)) hr = ReadDataKeys(PropBag);
    return hr;
}

HRESULT DTMDataPictureButton::UserControl_WriteProperties(wren::PropertyBag& PropBag)
{
    HRESULT hr = WriteLong(PropBag, L"IDTMControl_FunctionID", m_functionId, 0);
    if (SUCCEEDED(hr)) {
        hr = PropBag.WriteProperty(L"IDtmControl_OpenPopup", CComVariant(static_cast<SHORT>(m_openPopup)),
                                   CComVariant(SHORT{0}));
    }
    // The launch type sits between the two groups of base keys. Keys are looked up by name, so the
    // different order in UserControl_ReadProperties does no harm.
    if (SUCCEEDED(hr)) hr = WriteLeadingKeys(PropBag);
    if (SUCCEEDED(hr)) hr = WriteLong(PropBag, L"IDtmControl_LaunchType", m_launchType, 0);
    if (SUCCEEDED(hr)) hr = WriteTrailingKeys(PropBag);
    return hr;
}

STDMETHODIMP DTMDataPictureButton::put_IDtmControl_OpenPopup(VARIANT_BOOL openPopup)
{
    m_openPopup = openPopup;
    PropertyChanged(L"IDtmControl_OpenPopup");
    return S_OK;
}

STDMETHODIMP DTMDataPictureButton::get_IDtmControl_OpenPopup(VARIANT_BOOL* openPopup)
{
    if (openPopup == nullptr) return E_POINTER;
    *openPopup = m_openPopup;
    return S_OK;
}

STDMETHODIMP DTMDataPictureButton::put_IDTMControl_FunctionID(LONG functionId)
{
    m_functionId = functionId;
    PropertyChanged(L"IDTMControl_FunctionID");
    return S_OK;
}

STDMETHODIMP DTMDataPictureButton::get_IDTMControl_FunctionID(LONG* functionId)
{
    if (functionId == nullptr) return E_POINTER;
    *functionId = m_functionId;
    return S_OK;
}

STDMETHODIMP DTMDataPictureButton::put_IDtmControl_LaunchType(LONG launchType)
{
    m_launchType = launchType;
    PropertyChanged(L"IDtmControl_LaunchType");
    return S_OK;
}

STDMETHODIMP DTMDataPictureButton::get_IDtmControl_LaunchType(LONG* launchType)
{
    if (launchType == nullptr) return E_POINTER;
    *launchType = m_launchType;
    return S_OK;
}

void DTMDataPictureButton::ParseEntry(IXMLDOMNode* child, EnumDataPicFnBtn* entry)
{
    // A missing attribute becomes "0", which ApplyEntry converts to 0 and OnImageClick then
    // ignores.
    if (!Attribute(child, L"functionId", &entry->FunctionId)) entry->FunctionId = kNoFunctionId;
}

HRESULT DTMDataPictureButton::ApplyEntry(const EnumDataPicFnBtn& entry)
{
    LONG functionId = 0;
    const HRESULT hr = wren::rt::CLng(CComVariant(entry.FunctionId.c_str()), &functionId);
    // The id changes only when the text converts; otherwise the previous id stays and the error is
    // returned. The field is set directly, so no PropertyChanged is raised here, unlike in the
    // setter.
    if (SUCCEEDED(hr)) m_functionId = functionId;
    return hr;
}

void DTMDataPictureButton::OnImageClick()
{
    // This return comes before ClearErrorState, so a click without a function leaves the error
    // state untouched.
    if (m_functionId < 1) return;
    ClearErrorState();
    const HRESULT hr = LaunchFunction(m_launchType, m_dtm, m_container, m_functionId);
    // A click handler has no result to return, so a failed launch ends in the log.
    if (FAILED(hr)) LogFailure(L"Error on Command1_Click", hr);
}
