/*
 * Loads device identification text with validation on and remembers in m_parseError that a load
 * failed. ParseText hands the text to LoadAndBind, records a failure and logs it; IsParseError
 * reports the flag afterwards.
 */
#include "hartxml/HartDeviceIdentification.h"

namespace HartXml {

HartDeviceIdentification::HartDeviceIdentification()
    : HartXmlDocument(L"HartDeviceIdentification", kDeviceIdentificationNamespaces)
{}

HartDeviceIdentification::~HartDeviceIdentification() = default;

HRESULT HartDeviceIdentification::OnInit() { return Document()->put_validateOnParse(VARIANT_TRUE); }

STDMETHODIMP HartDeviceIdentification::IsParseError(VARIANT_BOOL* isError)
{
    if (isError == nullptr) return E_POINTER;
    *isError = m_parseError ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT HartDeviceIdentification::LoadAndBind(BSTR xmlData)
{
    bool loaded = false;
    HRESULT hr = LoadText(xmlData, &loaded);
    if (FAILED(hr)) return hr;
    // Text that does not load is no failing HRESULT here: the flag records it and the namespaces
    // are still bound.
    if (!loaded) m_parseError = true;
    return SetSelectionNamespaces(SelectionNamespaces());
}

HRESULT HartDeviceIdentification::ParseText(BSTR xmlData)
{
    if (Document() == nullptr) {
        m_parseError = true;
        return XMLOBJ_E_OBJECTNOTSET;
    }
    const HRESULT hr = LoadAndBind(xmlData);
    if (SUCCEEDED(hr)) return S_OK;
    m_parseError = true;
    // Gives S_OK once logged, so callers must ask IsParseError.
    return HandleFailureAs(L"FrameInformation", L"IXmlParser_Parse ErroCode = ", hr, kDescriptionSeparator);
}

}  // namespace HartXml
