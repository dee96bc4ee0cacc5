/*
 * Property getters over the attributes of one user information element. They differ in how strict
 * they are: GetString passes on every failure, GetOptionalText replaces a missing attribute by an
 * empty text, and GetFlag reads anything but a failed selection as a value. Nothing is cached, so
 * each call searches the current document again and follows the latest Parse.
 */
#include "xmldocs/UserInformation.h"

namespace {

constexpr std::wstring_view kUserInformationPath = L"fdt:FDT/fdt:FDTUserInformation";
// The same path in the form FindElement takes; GetFlag uses the plain text with SelectNode.
constexpr XmlNodePath kUserInformation = XmlNodePath::XPath(kUserInformationPath);

}  // namespace

UserInformation::UserInformation() : XmlDocumentComObject(L"UserInformation") {}

UserInformation::~UserInformation() = default;

STDMETHODIMP UserInformation::get_ProjectName(BSTR* projectName)
{
    return CallGuarded([&] { return GetString(kUserInformation, L"projectName", projectName); });
}

STDMETHODIMP UserInformation::get_UserName(BSTR* userName)
{
    return CallGuarded([&] { return GetString(kUserInformation, L"userName", userName); });
}

STDMETHODIMP UserInformation::get_UserLevel(BSTR* userLevel)
{
    return CallGuarded([&] { return GetString(kUserInformation, L"userLevel", userLevel); });
}

STDMETHODIMP UserInformation::get_LoginLocation(BSTR* loginLocation)
{
    return CallGuarded([&] { return GetOptionalText(L"loginLocation", loginLocation); });
}

STDMETHODIMP UserInformation::get_SessionDescription(BSTR* sessionDescription)
{
    return CallGuarded([&] { return GetOptionalText(L"sessionDescription", sessionDescription); });
}

STDMETHODIMP UserInformation::get_Administrator(VARIANT_BOOL* administrator)
{
    return CallGuarded([&] { return GetFlag(L"administrator", administrator); });
}

STDMETHODIMP UserInformation::get_OEMService(VARIANT_BOOL* oemService)
{
    return CallGuarded([&] { return GetFlag(L"oemService", oemService); });
}

// Only the attribute is optional: a missing element still fails, through FindElement.
HRESULT UserInformation::GetOptionalText(std::wstring_view attribute, BSTR* value) const
{
    if (value == nullptr) {
        return E_POINTER;
    }
    *value = nullptr;
    CComPtr<IXMLDOMElement> element;
    HRESULT hr = FindElement(kUserInformation, &element);
    if (FAILED(hr)) {
        return hr;
    }
    CComPtr<IXMLDOMNode> found;
    // LookUpAttribute is used because it reports an absent attribute as success with null, where
    // FindAttribute would make it an error.
    hr = LookUpAttribute(element, attribute, &found);
    if (FAILED(hr)) {
        return hr;
    }
    if (!found) {
        *value = SysAllocString(L"");
        return *value != nullptr ? S_OK : E_OUTOFMEMORY;
    }
    CComVariant text;
    hr = ReadAttribute(element, attribute, VT_BSTR, &text);
    if (FAILED(hr)) {
        return hr;
    }
    *value = text.bstrVal;
    // Marking the variant empty keeps its destructor from freeing the string just handed to the
    // caller.
    text.vt = VT_EMPTY;
    return S_OK;
}

HRESULT UserInformation::GetFlag(std::wstring_view attribute, VARIANT_BOOL* value) const
{
    if (value == nullptr) {
        return E_POINTER;
    }
    *value = VARIANT_FALSE;
    // The selection is the only step that may fail; from there on every failure reads as false.
    CComPtr<IXMLDOMNode> element;
    const HRESULT hr = SelectNode(kUserInformationPath, &element);
    // A missing element is S_FALSE and goes on, giving false; a missing document fails here.
    if (FAILED(hr)) {
        return hr;
    }
    CComVariant flag;
    // Any non-zero result is given out as VARIANT_TRUE, which is -1, so callers may compare with
    // it directly.
    if (element && SUCCEEDED(ReadAttribute(element, attribute, VT_BOOL, &flag))) {
        *value = flag.boolVal != VARIANT_FALSE ? VARIANT_TRUE : VARIANT_FALSE;
    }
    return S_OK;
}
