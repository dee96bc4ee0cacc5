/*
 * Fills a connect request by writing attributes at fixed XPath locations and, on demand, by
 * building a long address under the request element. The tag and short address setters write to
 * elements found by path, while LongAddress creates its element from scratch. Each setter runs its
 * work as a lambda inside CallGuarded and hands the resulting HRESULT to the COM caller.
 */
#include "hartxml/ConnectRequest.h"

namespace HartXml {

namespace {

constexpr std::wstring_view kRequest = L"x:FDT/x:ConnectRequest";
constexpr std::wstring_view kShortAddress = L"x:FDT/x:ConnectRequest/x:ShortAddress";

}  // namespace

ConnectRequest::ConnectRequest() : HartXmlDocument(L"ConnectRequest", kCommunicationNamespaces) {}

ConnectRequest::~ConnectRequest() = default;

STDMETHODIMP ConnectRequest::put_tag(BSTR tag)
{
    return CallGuarded([&] { return PutString(XmlNodePath::XPath(kRequest), L"fdt:tag", tag); });
}

STDMETHODIMP ConnectRequest::put_ShortAddress(LONG shortAddress)
{
    return CallGuarded([&] { return PutLong(XmlNodePath::XPath(kShortAddress), L"shortAddress", shortAddress); });
}

// Builds a new element on each call without looking for an earlier one, so call it once per
// document.
STDMETHODIMP ConnectRequest::LongAddress(short manufacturerId, short deviceTypeId, short address1, short address2,
                                         short address3)
{
    return CallGuarded([&]() -> HRESULT {
        CComPtr<IXMLDOMNode> request;
        HRESULT hr = SelectNode(kRequest, &request);
        if (FAILED(hr)) return hr;
        CComPtr<IXMLDOMNode> created;
        // The namespace URI puts the unprefixed name in the communication namespace.
        hr = Document()->createNode(CComVariant(static_cast<int>(NODE_ELEMENT), VT_I4), CComBSTR(L"LongAddress"),
                                    CComBSTR(kCommunicationNamespaceUri), &created);
        if (FAILED(hr)) return hr;
        if (!request) {
            hr = LogErrorAs(L"ConnectRequest::LongAddress", L"Connect Request Node null");
            return FAILED(hr) ? hr : S_OK;
        }
        CComPtr<IXMLDOMElement> longAddress;
        hr = AsElement(created, &longAddress);
        if (FAILED(hr)) return hr;
        const std::pair<const wchar_t*, short> attributes[] = {
            {L"manufacturerId", manufacturerId},
            {L"deviceTypeId", deviceTypeId},
            {L"address1", address1},
            {L"address2", address2},
            {L"address3", address3},
        };
        // The element is still detached here, so a failing attribute leaves no half-filled address
        // in the request.
        for (const auto& [name, value] : attributes) {
            hr = AddAttribute(longAddress, name, DecimalText(value));
            if (FAILED(hr)) return hr;
        }
        return InsertFirst(request, longAddress);
    });
}

}  // namespace HartXml
