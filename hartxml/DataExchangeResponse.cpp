/*
 * Reads a command's answer, its status and a possible communication error from the document the
 * channel returned. Plain values come from one attribute at a fixed path, while the optional parts
 * have their own logic that separates "absent" from "malformed". A caller would normally check for
 * a communication error first, then use the presence and status type getters to decide which of
 * the data and status values can be read. Nothing is cached, so the getters themselves can be
 * called in any order.
 */
#include "hartxml/DataExchangeResponse.h"

namespace HartXml {

namespace {

constexpr XmlNodePath kExchangeResponse = XmlNodePath::XPath(L"x:FDT/x:DataExchangeResponse");
constexpr std::wstring_view kDataPath = L"x:FDT/x:DataExchangeResponse/fdt:CommunicationData";
constexpr XmlNodePath kResponseData = XmlNodePath::XPath(kDataPath);
constexpr XmlNodePath kStatus = XmlNodePath::XPath(L"x:FDT/x:DataExchangeResponse/x:Status");
constexpr XmlNodePath kCommunicationStatus =
    XmlNodePath::XPath(L"x:FDT/x:DataExchangeResponse/x:Status/x:CommunicationStatus");
constexpr XmlNodePath kCommandResponse = XmlNodePath::XPath(L"x:FDT/x:DataExchangeResponse/x:Status/x:CommandResponse");

// Where a communication error may be: under the document element of the communication namespace,
// or under a document element FDT of no namespace.
constexpr std::wstring_view kErrorPaths[] = {L"x:FDT/fdt:CommunicationError", L"FDT/fdt:CommunicationError"};

}  // namespace

DataExchangeResponse::DataExchangeResponse() : HartXmlDocument(L"DataExchangeResponse", kCommunicationNamespaces) {}

DataExchangeResponse::~DataExchangeResponse() = default;

STDMETHODIMP DataExchangeResponse::get_CommandNumber(short* commandNumber)
{
    return CallGuarded([&] { return GetShort(kExchangeResponse, L"commandNumber", commandNumber); });
}

STDMETHODIMP DataExchangeResponse::get_CommunicationReference(BSTR* reference)
{
    return CallGuarded([&] { return GetString(kExchangeResponse, L"communicationReference", reference); });
}

HRESULT DataExchangeResponse::ReadCommunicationError(BSTR* error) const
{
    // The first path that matches decides. If that element has no readable communicationError
    // attribute, the method fails and does not try the second path.
    for (const std::wstring_view path : kErrorPaths) {
        CComPtr<IXMLDOMNode> element;
        HRESULT hr = SelectNode(path, &element);
        if (FAILED(hr)) return hr;
        if (!element) continue;
        CComVariant text;
        hr = ReadAttribute(element, L"communicationError", VT_BSTR, &text);
        if (FAILED(hr)) return hr;
        // An empty text is still an error: hand it out as an empty, not a null, string.
        *error = text.bstrVal != nullptr ? text.bstrVal : SysAllocString(L"");
        // Ownership of the string has passed to the caller; marking the variant empty keeps its
        // destructor from freeing the same string.
        text.vt = VT_EMPTY;
        return *error != nullptr ? S_OK : E_OUTOFMEMORY;
    }
    // No error element was found: the result is left untouched, which is why the caller must set
    // it to null beforehand.
    return S_OK;
}

STDMETHODIMP DataExchangeResponse::get_CommunicationError(BSTR* error)
{
    if (error == nullptr) return E_POINTER;
    *error = nullptr;
    return CallGuarded([&]() -> HRESULT {
        const HRESULT hr = ReadCommunicationError(error);
        if (SUCCEEDED(hr)) return hr;
        SysFreeString(*error);
        *error = nullptr;
        return HandleFailureAs(L"Data Exchange Response", L"Error in CommunicationError: ", hr);
    });
}

STDMETHODIMP DataExchangeResponse::get_IsBurstFrame(VARIANT_BOOL* burst)
{
    if (burst == nullptr) return E_POINTER;
    *burst = VARIANT_FALSE;
    return CallGuarded([&]() -> HRESULT {
        CComPtr<IXMLDOMElement> response;
        HRESULT hr = FindElement(kExchangeResponse, &response);
        if (FAILED(hr)) return hr;
        CComPtr<IXMLDOMNode> attribute;
        // Looked up before it is read so that a missing attribute can end in false with S_OK.
        // Reading it directly would turn that normal case into a failure, while a present value
        // that is no boolean still fails below.
        hr = LookUpAttribute(response, L"burstFrame", &attribute);
        if (FAILED(hr) || !attribute) return FAILED(hr) ? hr : S_OK;
        CComVariant value;
        hr = ReadAttribute(response, L"burstFrame", VT_BOOL, &value);
        if (FAILED(hr)) return hr;
        *burst = value.boolVal;
        return S_OK;
    });
}

STDMETHODIMP DataExchangeResponse::get_CommunicationData(SAFEARRAY** data)
{
    // Fails when the response has no data element, so ask get_IsCommunicationDataAvailable first
    // for commands that may return none.
    return CallGuarded([&] { return GetBytes(kResponseData, L"byteArray", data); });
}

STDMETHODIMP DataExchangeResponse::get_IsCommunicationDataAvailable(VARIANT_BOOL* available)
{
    // Tests for the element only; a data element with an unusable byteArray still counts as
    // available.
    return CallGuarded([&] { return IsPresent(kDataPath, available); });
}

STDMETHODIMP DataExchangeResponse::get_DeviceStatus(short* status)
{
    return CallGuarded([&] { return GetShort(kStatus, L"deviceStatus", status); });
}

STDMETHODIMP DataExchangeResponse::get_DeviceStatusType(HartStatusResponseType* type)
{
    // The result starts as the unknown type and changes only on a match, so a failure or a status
    // element without children leaves it unknown.
    if (type == nullptr) return E_POINTER;
    *type = HartUnkownResponse;
    return CallGuarded([&]() -> HRESULT {
        CComPtr<IXMLDOMElement> status;
        HRESULT hr = FindElement(kStatus, &status);
        if (FAILED(hr)) return hr;
        CComPtr<IXMLDOMNode> first;
        // Only the first child is examined. With x:CommandResponse first, the first name test
        // fails, the second matches and the result is HartCommandResponse; a matching element
        // further down is not considered.
        hr = status->get_firstChild(&first);
        if (FAILED(hr) || !first) return FAILED(hr) ? hr : S_OK;
        // By namespace and local name: the frame may write the communication namespace under
        // any prefix.
        bool named = false;
        hr = IsElementNamed(first, kCommunicationNamespaceUri, L"CommunicationStatus", &named);
        if (FAILED(hr)) return hr;
        if (named) {
            *type = HartCommunicationStatus;
            return S_OK;
        }
        hr = IsElementNamed(first, kCommunicationNamespaceUri, L"CommandResponse", &named);
        if (FAILED(hr)) return hr;
        if (named) *type = HartCommandResponse;
        return S_OK;
    });
}

STDMETHODIMP DataExchangeResponse::get_CommunicationStatus(short* status)
{
    // Meaningful when get_DeviceStatusType gives HartCommunicationStatus; a status that carries a
    // command response instead has no such element, and the call fails.
    return CallGuarded([&] { return GetShort(kCommunicationStatus, L"value", status); });
}

STDMETHODIMP DataExchangeResponse::get_CommandResponse(short* responseCode)
{
    // The counterpart for HartCommandResponse. Both getters read an attribute named "value", so
    // the element in the path is what tells the two codes apart.
    return CallGuarded([&] { return GetShort(kCommandResponse, L"value", responseCode); });
}

}  // namespace HartXml
