/*
 * Reads the answer to a connect request through getters that each look up one attribute by a fixed
 * path, with no values cached between calls. Two getters report whether an element exists, so that
 * a caller can ask before reading the long address or the error details. Most getters pass a
 * failure on to the caller, but the error descriptor and error data getters replace it with an
 * empty value, so error reporting itself does not fail on a sparse document.
 */
#include "hartxml/ConnectResponse.h"

namespace HartXml {

namespace {

constexpr XmlNodePath kResponse = XmlNodePath::XPath(L"x:FDT/x:ConnectResponse");
constexpr XmlNodePath kResponseShortAddress = XmlNodePath::XPath(L"x:FDT/x:ConnectResponse/x:ShortAddress");
// Kept as plain text as well, because the presence test takes the path text while the attribute
// getters take an XmlNodePath.
constexpr std::wstring_view kLongAddressPath = L"x:FDT/x:ConnectResponse/x:LongAddress";
constexpr XmlNodePath kLongAddress = XmlNodePath::XPath(kLongAddressPath);
constexpr XmlNodePath kCommunicationError = XmlNodePath::XPath(L"x:FDT/fdt:CommunicationError");
// Any element of the FDT data types named CommunicationError, at any depth, whatever prefix the
// document writes for the namespace (fdt is bound to it by Parse).
constexpr std::wstring_view kAnyCommunicationError = L"//fdt:CommunicationError";

// The answer of CommunicationErrorData when there is no error data: one byte holding 0.
HRESULT NoErrorData(SAFEARRAY** data)
{
    // A new array's elements are zero.
    *data = SafeArrayCreateVector(VT_UI1, 0, 1);
    // A null array here means that the allocation failed.
    return *data != nullptr ? S_OK : E_OUTOFMEMORY;
}

}  // namespace

ConnectResponse::ConnectResponse() : HartXmlDocument(L"ConnectResponse", kCommunicationNamespaces) {}

ConnectResponse::~ConnectResponse() = default;

STDMETHODIMP ConnectResponse::get_tag(BSTR* tag)
{
    return CallGuarded([&] { return GetString(kResponse, L"fdt:tag", tag); });
}

STDMETHODIMP ConnectResponse::get_PreambleCount(short* count)
{
    return CallGuarded([&] { return GetShort(kResponse, L"preambleCount", count); });
}

STDMETHODIMP ConnectResponse::get_PrimaryMaster(VARIANT_BOOL* primaryMaster)
{
    return CallGuarded([&] { return GetBool(kResponse, L"primaryMaster", primaryMaster); });
}

STDMETHODIMP ConnectResponse::get_CommunicationReference(BSTR* reference)
{
    return CallGuarded([&] { return GetString(kResponse, L"communicationReference", reference); });
}

STDMETHODIMP ConnectResponse::get_ShortAddress(short* shortAddress)
{
    return CallGuarded([&] { return GetShort(kResponseShortAddress, L"shortAddress", shortAddress); });
}

STDMETHODIMP ConnectResponse::get_IsLongAddressSupported(VARIANT_BOOL* supported)
{
    // The existence of the element is the whole answer; its attributes are not checked, so a true
    // result does not promise that each address getter succeeds.
    return CallGuarded([&] { return IsPresent(kLongAddressPath, supported); });
}

STDMETHODIMP ConnectResponse::get_manufacturerId(short* value)
{
    return CallGuarded([&] { return GetShort(kLongAddress, L"manufacturerId", value); });
}

STDMETHODIMP ConnectResponse::get_deviceTypeId(short* value)
{
    return CallGuarded([&] { return GetShort(kLongAddress, L"deviceTypeId", value); });
}

STDMETHODIMP ConnectResponse::get_address1(short* value)
{
    return CallGuarded([&] { return GetShort(kLongAddress, L"address1", value); });
}

STDMETHODIMP ConnectResponse::get_address2(short* value)
{
    return CallGuarded([&] { return GetShort(kLongAddress, L"address2", value); });
}

STDMETHODIMP ConnectResponse::get_address3(short* value)
{
    return CallGuarded([&] { return GetShort(kLongAddress, L"address3", value); });
}

STDMETHODIMP ConnectResponse::get_IsCommunicationError(VARIANT_BOOL* isError)
{
    return CallGuarded([&]() -> HRESULT {
        if (isError == nullptr) return E_POINTER;
        *isError = VARIANT_FALSE;
        CComPtr<IXMLDOMNode> first;
        // No match is a success with a null node, so a document without an error gives false and
        // S_OK. The search covers all depths, whereas the detail getters look only under the
        // document element: for an error nested inside x:ConnectResponse this gives true although
        // their path does not match it.
        const HRESULT hr = SelectNode(kAnyCommunicationError, &first);
        if (FAILED(hr)) return hr;
        *isError = first ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    });
}

STDMETHODIMP ConnectResponse::get_CommunicationErrorString(BSTR* text)
{
    return CallGuarded([&] { return GetString(kCommunicationError, L"communicationError", text); });
}

STDMETHODIMP ConnectResponse::get_CommunicationErrorTag(BSTR* tag)
{
    return CallGuarded([&] { return GetString(kCommunicationError, L"tag", tag); });
}

STDMETHODIMP ConnectResponse::get_CommunicationErrorDescriptor(BSTR* descriptor)
{
    // Checked here rather than left to the lookup, because the fallback below writes through the
    // pointer too. Clearing the result first keeps the later SysFreeString valid when the lookup
    // fails before storing anything.
    if (descriptor == nullptr) return E_POINTER;
    *descriptor = nullptr;
    const HRESULT hr = CallGuarded([&] { return GetString(kCommunicationError, L"descriptor", descriptor); });
    if (SUCCEEDED(hr)) return hr;
    // Any failure reads as an empty descriptor.
    SysFreeString(*descriptor);
    *descriptor = SysAllocString(L"");
    return *descriptor != nullptr ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP ConnectResponse::get_CommunicationErrorData(SAFEARRAY** data)
{
    if (data == nullptr) return E_POINTER;
    *data = nullptr;
    const HRESULT hr = CallGuarded([&] { return GetBytes(kCommunicationError, L"errorCode", data); });
    // Success alone is not enough: a lookup that succeeds with a null array also takes the
    // fallback, so a successful return always hands out an array.
    if (SUCCEEDED(hr) && *data != nullptr) return hr;
    // Any failure reads as the one byte 0.
    if (*data != nullptr) {
        SafeArrayDestroy(*data);
        *data = nullptr;
    }
    // The caller owns the new array and cannot tell it from a real error code of one zero byte.
    return NoErrorData(data);
}

}  // namespace HartXml
