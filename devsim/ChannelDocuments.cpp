/*
 * Turns the XML text of HART communication requests into plain structs and builds the XML text of
 * the answers. Each reader parses through Load, checks that its request element exists, then
 * selects attributes by XPath and checks them; the first failure ends it with an empty result and
 * a reason in problem, which must not be null. The writers concatenate strings, escape free text
 * and let Document add the root element. DataExchangeResponseText takes the request struct as well
 * as the reply, so the answer repeats the command number and communication reference. No state is
 * kept between calls.
 */
#include "devsim/ChannelDocuments.h"

#include "platform/xml/XmlDom.h"

#include <cwchar>

namespace DevSim {

namespace {

constexpr const wchar_t* kHartNamespace = L"x-schema:FDTHARTCommunicationSchema.xml";
constexpr const wchar_t* kTypesNamespace = L"x-schema:FDTDataTypesSchema.xml";
// XPath 1.0 has no default namespace, so elements written without a prefix need x: in the paths.
// Both URIs must stay equal to the two constants above. Attributes without a prefix belong to no
// namespace and are selected without one.
constexpr const wchar_t* kSelectionNamespaces =
    L"xmlns:x='x-schema:FDTHARTCommunicationSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'";

// A request document ready for XPath; null, with the problem noted, when the text does not parse.
CComPtr<IXMLDOMDocument2> Load(const std::wstring& xml, std::wstring* problem)
{
    CComPtr<IXMLDOMDocument2> document;
    VARIANT_BOOL loaded = VARIANT_FALSE;
    // The selection namespaces have to be set on the document, or the prefixes x: and fdt: in
    // later paths could not be resolved.
    if (FAILED(CreateXmlDocument(&document)) || !document ||
        FAILED(document->setProperty(CComBSTR(L"SelectionLanguage"), CComVariant(L"XPath"))) ||
        FAILED(document->setProperty(CComBSTR(L"SelectionNamespaces"), CComVariant(kSelectionNamespaces)))) {
        *problem = L"no XML document";
        return nullptr;
    }
    // Malformed text makes loadXML return S_FALSE, which counts as success for FAILED, so the
    // result is compared with S_OK itself.
    if (document->loadXML(CComBSTR(xml), &loaded) != S_OK || loaded != VARIANT_TRUE) {
        *problem = L"the request is not well-formed XML";
        return nullptr;
    }
    return document;
}

// The text of the node the path selects (an attribute's value); nothing when none.
std::optional<std::wstring> Select(IXMLDOMDocument2* document, const wchar_t* path)
{
    CComPtr<IXMLDOMNode> node;
    CComBSTR text;
    // A path without a match gives S_FALSE and a null node, again no failure code, hence both
    // checks before the text is read.
    if (document->selectSingleNode(CComBSTR(path), &node) != S_OK || !node || FAILED(node->get_text(&text))) {
        return std::nullopt;
    }
    return text.str();
}

bool Exists(IXMLDOMDocument2* document, const wchar_t* path)
{
    CComPtr<IXMLDOMNode> node;
    return document->selectSingleNode(CComBSTR(path), &node) == S_OK && node;
}

// A decimal number from minimum to maximum, nothing else.
std::optional<std::int64_t> Number(const std::optional<std::wstring>& text, std::int64_t minimum, std::int64_t maximum)
{
    // A missing attribute and an empty one are treated alike, so callers can pass the result of
    // Select straight in.
    if (!text || text->empty()) {
        return std::nullopt;
    }
    wchar_t* end = nullptr;
    const long long number = std::wcstoll(text->c_str(), &end, 10);
    // end must have reached the terminator, so "12x" is refused, and so is "x", where nothing was
    // converted. A number too large for long long is clamped to its limit by wcstoll and then
    // fails the callers' much narrower ranges.
    if (end == nullptr || *end != L'\0' || number < minimum || number > maximum) {
        return std::nullopt;
    }
    return number;
}

// Accepts both letter cases: "1aF0" gives the bytes 0x1A and 0xF0. Empty text is valid and gives
// no bytes; a single bad digit rejects the whole text.
std::optional<Bytes> FromHex(const std::wstring& text)
{
    auto digit = [](wchar_t c) -> int {
        if (c >= L'0' && c <= L'9') return c - L'0';
        if (c >= L'A' && c <= L'F') return c - L'A' + 10;
        if (c >= L'a' && c <= L'f') return c - L'a' + 10;
        return -1;
    };
    // An even length also guarantees that text[i + 1] exists in the loop below.
    if (text.size() % 2 != 0) {
        return std::nullopt;
    }
    Bytes bytes;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = digit(text[i]);
        const int low = digit(text[i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        bytes.push_back(static_cast<std::uint8_t>(high << 4 | low));
    }
    return bytes;
}

// Two upper-case digits per byte with the leading zero kept, so 0x0A becomes "0A" and FromHex can
// read the result back.
std::wstring ToHex(const Bytes& bytes)
{
    static constexpr wchar_t kDigits[] = L"0123456789ABCDEF";
    std::wstring text;
    for (std::uint8_t byte : bytes) {
        text.push_back(kDigits[byte >> 4]);
        text.push_back(kDigits[byte & 0x0F]);
    }
    return text;
}

// text fit for a double-quoted attribute.
std::wstring Escaped(const std::wstring& text)
{
    // Each input character is handled once and the output is never rescanned, so the ampersands of
    // inserted entities are not escaped again.
    std::wstring escaped;
    for (wchar_t c : text) {
        switch (c) {
        case L'&': escaped += L"&amp;"; break;
        case L'<': escaped += L"&lt;"; break;
        case L'>': escaped += L"&gt;"; break;
        case L'"': escaped += L"&quot;"; break;
        // Tab, line feed and carriage return are written as character references because a parser
        // would turn the literal characters into spaces when it normalises an attribute value.
        case L'\t': escaped += L"&#9;"; break;
        case L'\n': escaped += L"&#10;"; break;
        case L'\r': escaped += L"&#13;"; break;
        default:
            if (c >= 0x20 && c != 0xFFFE && c != 0xFFFF) {
                escaped.push_back(c);  // other control characters cannot appear in XML
            }
        }
    }
    return escaped;
}

// The content goes in as it stands, so callers must have escaped their values. Unprefixed elements
// in it fall into the HART namespace through the default declaration on the root.
std::wstring Document(const std::wstring& content)
{
    return std::wstring(L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<FDT xmlns=\"") + kHartNamespace +
           L"\" xmlns:fdt=\"" + kTypesNamespace + L"\">" + content + L"</FDT>\r\n";
}

std::wstring N(std::int64_t number) { return std::to_wstring(number); }

}  // namespace

std::optional<DataExchangeRequestDocument> ReadDataExchangeRequest(const std::wstring& xml, std::wstring* problem)
{
    CComPtr<IXMLDOMDocument2> document = Load(xml, problem);
    if (!document) {
        // Load has already stored the reason in problem.
        return std::nullopt;
    }
    if (!Exists(document, L"x:FDT/x:DataExchangeRequest")) {
        *problem = L"no DataExchangeRequest element";
        return std::nullopt;
    }
    DataExchangeRequestDocument request;
    const std::optional<std::int64_t> command =
        Number(Select(document, L"x:FDT/x:DataExchangeRequest/@commandNumber"), 0, 0xFFFF);
    if (!command) {
        *problem = L"no command number from 0 to 65535";
        return std::nullopt;
    }
    // The range check above makes this narrowing lossless, 65535 being the largest 16-bit value.
    request.command = static_cast<std::uint16_t>(*command);
    // A missing reference does not reject the request; it is read as empty text.
    request.communicationReference =
        Select(document, L"x:FDT/x:DataExchangeRequest/@communicationReference").value_or(std::wstring());
    // A request without communication data is valid and leaves data as constructed. If the
    // attribute is there, it must decode completely.
    if (const std::optional<std::wstring> hex =
            Select(document, L"x:FDT/x:DataExchangeRequest/fdt:CommunicationData/@byteArray")) {
        std::optional<Bytes> data = FromHex(*hex);
        if (!data) {
            *problem = L"the byte array is no even number of hexadecimal digits";
            return std::nullopt;
        }
        request.data = std::move(*data);
    }
    return request;
}

std::optional<ConnectRequestDocument> ReadConnectRequest(const std::wstring& xml, std::wstring* problem)
{
    CComPtr<IXMLDOMDocument2> document = Load(xml, problem);
    if (!document) {
        return std::nullopt;
    }
    if (!Exists(document, L"x:FDT/x:ConnectRequest")) {
        *problem = L"no ConnectRequest element";
        return std::nullopt;
    }
    ConnectRequestDocument request;
    request.tag = Select(document, L"x:FDT/x:ConnectRequest/@fdt:tag").value_or(std::wstring());
    const std::optional<std::int64_t> shortAddress =
        Number(Select(document, L"x:FDT/x:ConnectRequest/x:ShortAddress/@shortAddress"), 0, 255);
    if (!shortAddress) {
        *problem = L"no short address from 0 to 255";
        return std::nullopt;
    }
    request.shortAddress = *shortAddress;
    // The long address is optional as a whole but not in part: once the element exists, the device
    // type and all three address bytes are required.
    if (Exists(document, L"x:FDT/x:ConnectRequest/x:LongAddress")) {
        const auto deviceType =
            Number(Select(document, L"x:FDT/x:ConnectRequest/x:LongAddress/@deviceTypeId"), -32768, 65535);
        const wchar_t* const paths[3] = {L"x:FDT/x:ConnectRequest/x:LongAddress/@address1",
                                         L"x:FDT/x:ConnectRequest/x:LongAddress/@address2",
                                         L"x:FDT/x:ConnectRequest/x:LongAddress/@address3"};
        if (!deviceType) {
            *problem = L"a long address without a device type";
            return std::nullopt;
        }
        request.hasLongAddress = true;
        // The mask maps both notations to the same unsigned value: -7936 and 57600 each give
        // 57600.
        request.deviceTypeId = *deviceType & 0xFFFF;  // written signed when above 32767
        for (int i = 0; i < 3; ++i) {
            const auto byte = Number(Select(document, paths[i]), -128, 255);
            if (!byte) {
                *problem = L"a long address without its three address bytes";
                return std::nullopt;
            }
            // Same folding for a single byte: -56 and 200 both give 200.
            request.address[i] = *byte & 0xFF;
        }
    }
    return request;
}

std::optional<std::wstring> ReadDisconnectRequest(const std::wstring& xml, std::wstring* problem)
{
    CComPtr<IXMLDOMDocument2> document = Load(xml, problem);
    if (!document) {
        return std::nullopt;
    }
    if (!Exists(document, L"x:FDT/x:DisconnectRequest")) {
        *problem = L"no DisconnectRequest element";
        return std::nullopt;
    }
    // An empty string means the request was read but carried no reference; nullopt is kept for
    // documents that could not be read as a disconnect request.
    return Select(document, L"x:FDT/x:DisconnectRequest/@communicationReference").value_or(std::wstring());
}

std::wstring DataExchangeResponseText(const DataExchangeRequestDocument& request, const HartReply& reply)
{
    // These two kinds carry no device status to report, so they become an error document instead
    // of a response; an empty error text is replaced by "timeout".
    if (reply.kind == HartReply::Kind::CommunicationError || reply.kind == HartReply::Kind::NoAnswer) {
        return CommunicationErrorText(reply.communicationError.empty() ? L"timeout" : reply.communicationError);
    }
    std::wstring content = L"<DataExchangeResponse commandNumber=\"" + N(request.command) +
                           L"\" communicationReference=\"" + Escaped(request.communicationReference) + L"\">";
    // Data is written only for a real response; for another kind any bytes in the reply are left
    // out.
    if (reply.kind == HartReply::Kind::Response && !reply.data.empty()) {
        content += L"<fdt:CommunicationData byteArray=\"" + ToHex(reply.data) + L"\"/>";
    }
    content += L"<Status deviceStatus=\"" + N(reply.deviceStatus) + L"\">";
    // responseCode fills the value in either case, and the element name tells the reader how to
    // take it: CommandResponse for a response, CommunicationStatus otherwise. Both branches open
    // the element that the next statement closes.
    content +=
        reply.kind == HartReply::Kind::Response ? L"<CommandResponse value=\"" : L"<CommunicationStatus value=\"";
    content += N(reply.responseCode) + L"\"/></Status></DataExchangeResponse>";
    return Document(content);
}

std::wstring CommunicationErrorText(const std::wstring& error)
{
    return Document(L"<fdt:CommunicationError communicationError=\"" + Escaped(error) + L"\"/>");
}

std::wstring ConnectResponseText(const ConnectResponseDocument& response)
{
    // Unlike in the request, the long address is always written here, and primaryMaster is fixed
    // at 1. Only the tag and the reference are free text and need escaping; the rest are numbers.
    return Document(L"<ConnectResponse fdt:tag=\"" + Escaped(response.tag) + L"\" preambleCount=\"" +
                    N(response.preambleCount) + L"\" primaryMaster=\"1\" communicationReference=\"" +
                    Escaped(response.communicationReference) + L"\"><ShortAddress shortAddress=\"" +
                    N(response.shortAddress) + L"\"/><LongAddress manufacturerId=\"" + N(response.manufacturerId) +
                    L"\" deviceTypeId=\"" + N(response.deviceTypeId) + L"\" address1=\"" + N(response.address[0]) +
                    L"\" address2=\"" + N(response.address[1]) + L"\" address3=\"" + N(response.address[2]) +
                    L"\"/></ConnectResponse>");
}

std::wstring DisconnectResponseText(const std::wstring& communicationReference)
{
    return Document(L"<DisconnectResponse communicationReference=\"" + Escaped(communicationReference) + L"\"/>");
}

}  // namespace DevSim
