/*
 * Writes the communicationReference attribute on the request element of an FDT HART disconnect
 * document. The put selects the element itself, so that a missing one ends in a log entry instead
 * of an error.
 */
#include "hartxml/DisconnectRequest.h"

namespace HartXml {

namespace {

constexpr std::wstring_view kDisconnectRequest = L"x:FDT/x:DisconnectRequest";

}  // namespace

// The load failures of this class are logged under "DisConnectRequest".
DisconnectRequest::DisconnectRequest() : HartXmlDocument(L"DisConnectRequest", kCommunicationNamespaces) {}

DisconnectRequest::~DisconnectRequest() = default;

STDMETHODIMP DisconnectRequest::put_CommunicationReference(BSTR reference)
{
    return CallGuarded([&]() -> HRESULT {
        CComPtr<IXMLDOMNode> request;
        HRESULT hr = SelectNode(kDisconnectRequest, &request);
        if (FAILED(hr)) return hr;
        if (!request) {
            // Without a logger this gives XMLOBJ_E_OBJECTNOTSET, and the put then fails after all.
            hr = LogErrorAs(L"DisconnectRequest ", L"CommunicationReference xmlNode null");
            return FAILED(hr) ? hr : S_OK;
        }
        return WriteAttribute(request, L"communicationReference", CComVariant(BstrView(reference)));
    });
}

}  // namespace HartXml
