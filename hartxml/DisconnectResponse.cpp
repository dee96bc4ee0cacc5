/*
 * Reads the communicationReference attribute of an FDT HART disconnect response through the
 * inherited GetString, with x bound to the HART communication schema.
 */
#include "hartxml/DisconnectResponse.h"

namespace HartXml {

DisconnectResponse::DisconnectResponse() : HartXmlDocument(L"DisconnectResponse", kCommunicationNamespaces) {}

DisconnectResponse::~DisconnectResponse() = default;

STDMETHODIMP DisconnectResponse::get_CommunicationReference(BSTR* reference)
{
    return CallGuarded([&] {
        return GetString(XmlNodePath::XPath(L"x:FDT/x:DisconnectResponse"), L"communicationReference", reference);
    });
}

}  // namespace HartXml
