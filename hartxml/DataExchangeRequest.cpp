/*
 * Fills in a data exchange request and turns it into text. Writing the data sets a flag that Build
 * consults: without it, Build drops the request's first child before producing the text. That
 * removal changes the held document itself, so command data must be written before the first
 * Build.
 */
#include "hartxml/DataExchangeRequest.h"

namespace HartXml {

namespace {

constexpr XmlNodePath kExchangeRequest = XmlNodePath::XPath(L"x:FDT/x:DataExchangeRequest");
constexpr XmlNodePath kData = XmlNodePath::XPath(L"x:FDT/x:DataExchangeRequest/fdt:CommunicationData");

// A byte array fit for the "byteArray" attribute: one dimension of VT_UI1.
HRESULT CheckByteArray(SAFEARRAY* data)
{
    // A null array fails in SafeArrayGetVartype, so the caller substitutes an empty one
    // beforehand.
    VARTYPE type = VT_EMPTY;
    const HRESULT hr = SafeArrayGetVartype(data, &type);
    if (FAILED(hr)) return hr;
    if (type != VT_UI1 || SafeArrayGetDim(data) != 1) return XMLOBJ_E_TYPEMISMATCH;
    return S_OK;
}

}  // namespace

DataExchangeRequest::DataExchangeRequest() : HartXmlDocument(L"DataExchangeRequest", kCommunicationNamespaces) {}

DataExchangeRequest::~DataExchangeRequest() = default;

STDMETHODIMP DataExchangeRequest::put_CommandNumber(short commandNumber)
{
    return CallGuarded([&] { return PutShort(kExchangeRequest, L"commandNumber", commandNumber); });
}

STDMETHODIMP DataExchangeRequest::put_CommunicationReference(BSTR reference)
{
    return CallGuarded([&] { return PutString(kExchangeRequest, L"communicationReference", reference); });
}

STDMETHODIMP DataExchangeRequest::put_CommunicationData(SAFEARRAY** data)
{
    if (data == nullptr) return E_POINTER;
    return CallGuarded([&]() -> HRESULT {
        SAFEARRAY* bytes = *data;
        SAFEARRAY* noBytes = nullptr;
        // A null array becomes a vector of zero elements, so the attribute is still written and
        // the flag set. Build then keeps the data element, unlike when this setter was never
        // called.
        if (bytes == nullptr) {
            noBytes = SafeArrayCreateVector(VT_UI1, 0, 0);
            if (noBytes == nullptr) return E_OUTOFMEMORY;
            bytes = noBytes;
        }
        HRESULT hr = CheckByteArray(bytes);
        if (SUCCEEDED(hr)) {
            // A plain VARIANT has no destructor, so the caller's array is not destroyed on leaving
            // the block.
            VARIANT value;  // borrows the array
            VariantInit(&value);
            value.vt = VT_ARRAY | VT_UI1;
            value.parray = bytes;
            hr = PutAttributeValue(kData, L"byteArray", value);
        }
        // Frees only the substitute made above, on success and on failure alike.
        if (noBytes != nullptr) SafeArrayDestroy(noBytes);
        if (FAILED(hr)) return hr;
        // Set only after the write succeeded; a rejected array leaves Build's choice unchanged.
        m_dataSet = true;
        return S_OK;
    });
}

STDMETHODIMP DataExchangeRequest::Build(BSTR* xml)
{
    if (xml == nullptr) return E_POINTER;
    *xml = nullptr;
    return CallGuarded([&]() -> HRESULT {
        if (!m_dataSet) {
            CComPtr<IXMLDOMElement> request;
            HRESULT hr = FindElement(kExchangeRequest, &request);
            if (FAILED(hr)) return hr;
            CComPtr<IXMLDOMNode> first;
            hr = request->get_firstChild(&first);
            if (FAILED(hr)) return hr;
            hr = RemoveChild(request, first);
            if (FAILED(hr)) return hr;
        }
        return BuildText(xml);
    });
}

}  // namespace HartXml
