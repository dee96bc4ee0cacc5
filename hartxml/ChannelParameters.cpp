/*
 * Reads and edits an FDT channel document, an XML tree managed by the HartXmlDocument base,
 * through COM-style methods. Parsing loads the tree, then takes the read and write command
 * elements and their request and reply parts out of it and keeps them in members. SetReadCommand
 * and SetWriteCommand put those same nodes back with a command number and channel references, so
 * they need a parse first. The other setters and getters work on attributes at the fixed paths
 * below. Steps stop at the first failing HRESULT and nothing is rolled back, so a failed call can
 * leave part of its changes in the tree.
 */
#include "hartxml/ChannelParameters.h"

#include <initializer_list>
#include <limits>

namespace HartXml {

namespace {

constexpr std::wstring_view kChannelPath = L"x:FDT/x:FDTChannel";
constexpr XmlNodePath kChannel = XmlNodePath::XPath(kChannelPath);
constexpr XmlNodePath kChannelVersion = XmlNodePath::XPath(L"x:FDT/x:FDTChannelType/fdt:VersionInformation");
// Looked up by tag name instead of a path from the root, so unlike kChannelVersion it is not tied
// to an FDTChannelType parent.
constexpr XmlNodePath kFirstVersion = XmlNodePath::Tag(L"fdt:VersionInformation");
constexpr XmlNodePath kBasicChannel = XmlNodePath::XPath(L"fdt:FDT/fdt:FDTBasicChannel");
constexpr XmlNodePath kSemantic = XmlNodePath::XPath(L"x:FDT/x:FDTChannel/fdt:SemanticInformation");
constexpr XmlNodePath kParameterAddress = XmlNodePath::XPath(L"x:FDT/x:FDTChannel/x:ParameterAddress");

// Each path leads down from the root, so a reply or request is found only while its command is
// still in the tree.
constexpr std::wstring_view kReadCommandPath = L"x:FDT/x:FDTChannel/x:ReadCommand";
constexpr std::wstring_view kReadReplyPath = L"x:FDT/x:FDTChannel/x:ReadCommand/x:Reply";
constexpr std::wstring_view kWriteCommandPath = L"x:FDT/x:FDTChannel/x:WriteCommand";
constexpr std::wstring_view kWriteRequestPath = L"x:FDT/x:FDTChannel/x:WriteCommand/x:Request";
constexpr std::wstring_view kWriteReplyPath = L"x:FDT/x:FDTChannel/x:WriteCommand/x:Reply";

// Sources and prefixes of the failure lines.
constexpr std::wstring_view kSource = L"ChannelParameters";
constexpr std::wstring_view kVersionSource = L"GetVersionInformation";
constexpr std::wstring_view kParseSource = L"ChannelParameters::Parse";

// Hands a string to a by-reference argument, freeing what it held.
void AssignBstr(BSTR* target, CComBSTR& value)
{
    // The target must hold null or a valid BSTR on entry, since whatever it points to is freed
    // here. Detach then makes the caller the owner, so the CComBSTR does not free the string a
    // second time.
    SysFreeString(*target);
    *target = value.Detach();
}

// The string at index of a one-dimensional string array; XMLOBJ_E_SUBSCRIPTOUTOFRANGE when
// there is no array or no such element, XMLOBJ_E_TYPEMISMATCH when it holds no strings.
HRESULT StringAt(SAFEARRAY** array, LONG index, CComBSTR& text)
{
    // The index counts in the array's own bounds: an array that starts at 1 has no element 0 and
    // gives XMLOBJ_E_SUBSCRIPTOUTOFRANGE for it.
    if (array == nullptr || *array == nullptr || SafeArrayGetDim(*array) != 1) return XMLOBJ_E_SUBSCRIPTOUTOFRANGE;
    VARTYPE type = VT_EMPTY;
    HRESULT hr = SafeArrayGetVartype(*array, &type);
    if (FAILED(hr)) return hr;
    // Must come before the read, because SafeArrayGetElement writes an element of the array's own
    // type into the BSTR variable below.
    if (type != VT_BSTR) return XMLOBJ_E_TYPEMISMATCH;
    BSTR element = nullptr;
    hr = SafeArrayGetElement(*array, &index, &element);
    if (hr == DISP_E_BADINDEX) return XMLOBJ_E_SUBSCRIPTOUTOFRANGE;
    if (FAILED(hr)) return hr;
    // SafeArrayGetElement returned a copy of the string, so Attach takes it over without copying
    // and frees it later.
    text.Attach(element);
    return S_OK;
}

}  // namespace

ChannelParameters::ChannelParameters() : HartXmlDocument(L"ChannelParameters", kChannelParameterNamespaces) {}

ChannelParameters::~ChannelParameters() = default;

// Common frame of most public methods: runs the body inside CallGuarded and passes a failure to
// HandleFailureAs with the method's source and prefix, whose result is then returned. Success
// codes other than S_OK, such as S_FALSE, come out as S_OK.
template <class Body>
HRESULT ChannelParameters::Handled(std::wstring_view source, std::wstring_view prefix, Body&& body)
{
    return CallGuarded([&]() -> HRESULT {
        const HRESULT hr = body();
        return SUCCEEDED(hr) ? S_OK : HandleFailureAs(source, prefix, hr);
    });
}

// ---- Parse ---------------------------------------------------------------------------------------

HRESULT ChannelParameters::ParseText(BSTR xmlData)
{
    // The commands can be detached only once the tree is loaded. A failure there has already been
    // through HandleFailureAs in CleanupDomDocument, and the code that returned goes through it
    // again here, under the parse source.
    HRESULT hr = ParseFixedListForm(xmlData, SelectionNamespaces());
    if (SUCCEEDED(hr)) hr = CleanupDomDocument();
    return SUCCEEDED(hr) ? S_OK : HandleFailureAs(kParseSource, L"ErroCode = ", hr, kDescriptionSeparator);
}

HRESULT ChannelParameters::CleanupDomDocument()
{
    const HRESULT hr = DetachCommands();
    return SUCCEEDED(hr) ? S_OK : HandleFailureAs(kVersionSource, L"FDTChannel CleanupDomDocument", hr);
}

// Empties the tree of its command elements and keeps them in the members for PutReadCommand and
// PutWriteCommand. A document without a command is no error: its pointer stays null and the detach
// step is skipped.
HRESULT ChannelParameters::DetachCommands()
{
    // Takes a command element out of its parent, after taking its children out of it.
    const auto detach = [](IXMLDOMNode* command, std::initializer_list<IXMLDOMNode*> children) -> HRESULT {
        // The children come out first so that the kept command no longer contains them; the Put
        // methods can then add back just the parts a call needs.
        for (IXMLDOMNode* child : children) {
            if (child == nullptr) continue;
            const HRESULT hr = RemoveChild(command, child);
            if (FAILED(hr)) return hr;
        }
        // The parent is asked of the node itself, as only a node's direct parent can remove it.
        CComPtr<IXMLDOMNode> parent;
        const HRESULT hr = command->get_parentNode(&parent);
        if (FAILED(hr)) return hr;
        return RemoveChild(parent, command);
    };

    // Drops the nodes of an earlier parse, so that a new document without a read command does not
    // leave the old one in place.
    m_readCommand.Release();
    m_readReply.Release();
    HRESULT hr = SelectNode(kReadCommandPath, &m_readCommand);
    // Selected before the detach: once the command is out of the tree, the reply's path no longer
    // leads anywhere.
    if (SUCCEEDED(hr)) hr = SelectNode(kReadReplyPath, &m_readReply);
    if (SUCCEEDED(hr) && m_readCommand) hr = detach(m_readCommand, {m_readReply});
    if (FAILED(hr)) return hr;

    m_writeCommand.Release();
    m_writeRequest.Release();
    m_writeReply.Release();
    hr = SelectNode(kWriteCommandPath, &m_writeCommand);
    if (SUCCEEDED(hr)) hr = SelectNode(kWriteRequestPath, &m_writeRequest);
    // Both parts are looked up while the write command is still attached, for the same reason as
    // the read reply.
    if (SUCCEEDED(hr)) hr = SelectNode(kWriteReplyPath, &m_writeReply);
    if (SUCCEEDED(hr) && m_writeCommand) hr = detach(m_writeCommand, {m_writeRequest, m_writeReply});
    return hr;
}

// ---- Commands ------------------------------------------------------------------------------------

HRESULT ChannelParameters::AddRanges()
{
    // Builds a Ranges element holding one Range with a lower and an upper bound, none of them
    // given attributes here. The order matters because each element is the parent argument for the
    // next.
    CComPtr<IXMLDOMNode> channel;
    HRESULT hr = SelectNode(kChannelPath, &channel);
    // A document without a channel is accepted: nothing is added and the result is S_OK.
    if (FAILED(hr) || !channel) return FAILED(hr) ? hr : S_OK;
    CComPtr<IXMLDOMElement> ranges, range, lower, upper;
    hr = CreateElement(channel, L"fdt:Ranges", &ranges);
    if (SUCCEEDED(hr)) hr = CreateElement(ranges, L"fdt:Range", &range);
    if (SUCCEEDED(hr)) hr = CreateElement(range, L"fdt:LowerRange", &lower);
    if (SUCCEEDED(hr)) hr = CreateElement(range, L"fdt:UpperRange", &upper);
    return hr;
}

STDMETHODIMP ChannelParameters::AddDummyFDTRanges()
{
    // Goes straight to CallGuarded instead of Handled, so this method adds no source or prefix to
    // a failure.
    return CallGuarded([&] { return AddRanges(); });
}

// Puts a command kept by DetachCommands back under the channel element. The node is not cloned, so
// the member and the tree share it, and children appended through the member afterwards show up in
// the document.
HRESULT ChannelParameters::AttachCommand(IXMLDOMNode* command, short commandNumber)
{
    CComPtr<IXMLDOMElement> channel, commandElement;
    HRESULT hr = FindElement(kChannel, &channel);
    if (FAILED(hr)) return hr;
    hr = AsElement(command, &commandElement);
    if (FAILED(hr)) return hr;
    hr = AddAttribute(commandElement, L"commandNumber", DecimalText(commandNumber));
    if (FAILED(hr)) return hr;
    return AppendChild(channel, commandElement);
}

// Appends one ChannelReference per array entry, with the entry's text as its idref. With a count
// of 3 and an array of two strings, indexes 0 and 1 are appended, index 2 fails with
// XMLOBJ_E_SUBSCRIPTOUTOFRANGE, and the two elements stay.
HRESULT ChannelParameters::AddChannelReferences(IXMLDOMNode* holder, short count, SAFEARRAY** references)
{
    // The last index is computed in 16 bits: a count of -32768 overflows.
    if (count == std::numeric_limits<short>::min()) return XMLOBJ_E_OVERFLOW;
    // A count of zero or below does not enter the loop: the result is S_OK and the array, even a
    // null one, is not looked at.
    for (LONG i = 0; i < count; ++i) {
        CComBSTR reference;
        HRESULT hr = StringAt(references, i, reference);
        if (FAILED(hr)) return hr;
        CComPtr<IXMLDOMElement> element;
        hr = AppendElementWithAttribute(holder, L"fdt:ChannelReference", L"idref", reference.view(), &element);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

// The reply is appended whatever the count, so a count of 0 leaves a reply without new references.
// A count of -32768 is rejected only after the command and reply are back in the tree.
HRESULT ChannelParameters::PutReadCommand(short commandNumber, short count, SAFEARRAY** references)
{
    HRESULT hr = AttachCommand(m_readCommand, commandNumber);
    if (SUCCEEDED(hr)) hr = AppendChild(m_readCommand, m_readReply);
    if (SUCCEEDED(hr)) hr = AddChannelReferences(m_readReply, count, references);
    if (SUCCEEDED(hr)) hr = AddRanges();
    return hr;
}

// Unlike the read command, request and reply are each added only for a positive count. With counts
// 2 and 0 the command gets a request with two references and no reply. A negative count, even
// -32768, skips its part and never reaches the overflow check.
HRESULT ChannelParameters::PutWriteCommand(short commandNumber, short requestCount, SAFEARRAY** requestReferences,
                                           short responseCount, SAFEARRAY** responseReferences)
{
    HRESULT hr = AttachCommand(m_writeCommand, commandNumber);
    if (SUCCEEDED(hr) && requestCount > 0) {
        hr = AppendChild(m_writeCommand, m_writeRequest);
        if (SUCCEEDED(hr)) hr = AddChannelReferences(m_writeRequest, requestCount, requestReferences);
    }
    if (SUCCEEDED(hr) && responseCount >= 1) {
        hr = AppendChild(m_writeCommand, m_writeReply);
        if (SUCCEEDED(hr)) hr = AddChannelReferences(m_writeReply, responseCount, responseReferences);
    }
    // Runs last, so the range elements are created only when the command is complete.
    if (SUCCEEDED(hr)) hr = AddRanges();
    return hr;
}

STDMETHODIMP ChannelParameters::SetReadCommand(short CommandNumber, short channelRefcount, SAFEARRAY** channelRef)
{
    return Handled(kSource, L"FDTChannel SetReadCommand ",
                   [&] { return PutReadCommand(CommandNumber, channelRefcount, channelRef); });
}

STDMETHODIMP ChannelParameters::SetWriteCommand(short CommandNumber, short requestChannelRefCount,
                                                SAFEARRAY** requestChannelRef, short responseChannelRefCount,
                                                SAFEARRAY** responseChannelRef)
{
    return Handled(kSource, L"FDTChannel SetWriteCommand ", [&] {
        return PutWriteCommand(CommandNumber, requestChannelRefCount, requestChannelRef, responseChannelRefCount,
                               responseChannelRef);
    });
}

// ---- Channel -------------------------------------------------------------------------------------

STDMETHODIMP ChannelParameters::SetFDTChannel(BSTR tag, BSTR id, VARIANT_BOOL channelprotected, BSTR datatype,
                                              short byteLength, BSTR signalType)
{
    // Six attributes of the same channel element, written one by one: if dataType fails, tag, id
    // and the protection flag already have their new values.
    return Handled(kSource, L"FDTChannel SetFDTChannel ", [&]() -> HRESULT {
        HRESULT hr = PutString(kChannel, L"fdt:tag", tag);
        if (SUCCEEDED(hr)) hr = PutString(kChannel, L"fdt:id", id);
        if (SUCCEEDED(hr)) hr = PutBool(kChannel, L"protectedByChannelAssignment", channelprotected);
        if (SUCCEEDED(hr)) hr = PutString(kChannel, L"fdt:dataType", datatype);
        if (SUCCEEDED(hr)) hr = PutShort(kChannel, L"byteLength", byteLength);
        if (SUCCEEDED(hr)) hr = PutString(kChannel, L"fdt:signalType", signalType);
        return hr;
    });
}

STDMETHODIMP ChannelParameters::GetFDTChannel(BSTR* tag, BSTR* id, VARIANT_BOOL* channelprotected, BSTR* datatype,
                                              short* byteLength, BSTR* signalType)
{
    // Tested before Handled, so a null argument returns E_POINTER without a failure report and
    // before any output is written.
    if (tag == nullptr || id == nullptr || channelprotected == nullptr || datatype == nullptr ||
        byteLength == nullptr || signalType == nullptr) {
        return E_POINTER;
    }
    // Outputs are filled as they are read. If dataType fails, tag, id and the flag are already
    // new, while the last three arguments keep what the caller passed in.
    return Handled(kSource, L"FDTChannel GetFDTChannel ", [&]() -> HRESULT {
        const std::pair<const wchar_t*, BSTR*> leading[] = {{L"fdt:tag", tag}, {L"fdt:id", id}};
        for (const auto& [name, target] : leading) {
            // Read into a local first, so the caller's old string is freed only once its
            // replacement exists.
            CComBSTR text;
            const HRESULT hr = GetString(kChannel, name, &text);
            if (FAILED(hr)) return hr;
            AssignBstr(target, text);
        }
        // The flag and the length below also go through locals, so a failed read leaves the
        // caller's variable as it was.
        VARIANT_BOOL flag = VARIANT_FALSE;
        HRESULT hr = GetBool(kChannel, L"protectedByChannelAssignment", &flag);
        if (FAILED(hr)) return hr;
        *channelprotected = flag;
        CComBSTR type;
        hr = GetString(kChannel, L"fdt:dataType", &type);
        if (FAILED(hr)) return hr;
        AssignBstr(datatype, type);
        short length = 0;
        hr = GetShort(kChannel, L"byteLength", &length);
        if (FAILED(hr)) return hr;
        *byteLength = length;
        CComBSTR signal;
        hr = GetString(kChannel, L"fdt:signalType", &signal);
        if (FAILED(hr)) return hr;
        AssignBstr(signalType, signal);
        return S_OK;
    });
}

STDMETHODIMP ChannelParameters::put_BasicChannel(BSTR tag, BSTR value)
{
    // Works on a document whose root is fdt:FDT, not the x:FDT root of the channel methods; the
    // second argument is stored as the id.
    return Handled(kSource, L"FDTChannel GetFDTChannel ", [&]() -> HRESULT {
        const HRESULT hr = PutString(kBasicChannel, L"fdt:tag", tag);
        return FAILED(hr) ? hr : PutString(kBasicChannel, L"fdt:id", value);
    });
}

STDMETHODIMP ChannelParameters::SetSemanticInformation(BSTR applicationDomain, BSTR semanticId)
{
    // The semantic id is written only after the application domain succeeded.
    return Handled(kSource, L"FDTChannel SetSemanticInformation ", [&]() -> HRESULT {
        const HRESULT hr = PutString(kSemantic, L"applicationDomain", applicationDomain);
        return FAILED(hr) ? hr : PutString(kSemantic, L"semanticId", semanticId);
    });
}

STDMETHODIMP ChannelParameters::SetParameterAddress(BSTR CommunicationReference, short index, short subIndex)
{
    // All three attributes belong to the ParameterAddress element below the channel; a failed
    // reference leaves both indexes untouched.
    return Handled(kSource, L"FDTChannel SetParameterAddress ", [&]() -> HRESULT {
        HRESULT hr = PutString(kParameterAddress, L"fftypes:communicationReference", CommunicationReference);
        if (SUCCEEDED(hr)) hr = PutShort(kParameterAddress, L"index", index);
        if (SUCCEEDED(hr)) hr = PutShort(kParameterAddress, L"subIndex", subIndex);
        return hr;
    });
}

// ---- Version information -------------------------------------------------------------------------

STDMETHODIMP ChannelParameters::put_VendorInfo(BSTR dtmname, BSTR vendorname, BSTR dtmversion, DATE value)
{
    return Handled(kSource, L"VentorInfo ", [&]() -> HRESULT {
        CComPtr<IXMLDOMElement> version;
        // The element is found once and the four writes share it, whereas SetVersionInformation
        // passes its path to each write.
        HRESULT hr = FindElement(kFirstVersion, &version);
        if (SUCCEEDED(hr)) hr = WriteAttribute(version, L"name", CComVariant(BstrView(dtmname)));
        if (SUCCEEDED(hr)) hr = WriteAttribute(version, L"vendor", CComVariant(BstrView(vendorname)));
        if (SUCCEEDED(hr)) hr = WriteAttribute(version, L"version", CComVariant(BstrView(dtmversion)));
        // DATE is a plain double, so without VT_DATE the variant would be typed as a number
        // instead of a date.
        if (SUCCEEDED(hr)) hr = WriteAttribute(version, L"date", CComVariant(value, VT_DATE));
        return hr;
    });
}

STDMETHODIMP ChannelParameters::SetVersionInformation(BSTR dtmname, BSTR vendorname, BSTR dtmversion, DATE dtmdate)
{
    // Writes to the version element under FDTChannelType, the one GetVersionInformation reads
    // back.
    return Handled(kSource, L"FDTChannel SetVersionInformation ", [&]() -> HRESULT {
        HRESULT hr = PutString(kChannelVersion, L"name", dtmname);
        if (SUCCEEDED(hr)) hr = PutString(kChannelVersion, L"vendor", vendorname);
        if (SUCCEEDED(hr)) hr = PutString(kChannelVersion, L"version", dtmversion);
        if (SUCCEEDED(hr)) hr = PutDate(kChannelVersion, L"date", dtmdate);
        return hr;
    });
}

STDMETHODIMP ChannelParameters::GetVersionInformation(BSTR* dtmname, BSTR* vendorname, BSTR* dtmversion, DATE* dtmdate)
{
    if (dtmname == nullptr || vendorname == nullptr || dtmversion == nullptr || dtmdate == nullptr) return E_POINTER;
    // As in GetFDTChannel, each text replaces the caller's string as soon as it is read, so a bad
    // date is reported after the three strings have changed.
    return Handled(kVersionSource, L"FDTChannel GetFDTChannel ", [&]() -> HRESULT {
        const std::pair<const wchar_t*, BSTR*> texts[] = {
            {L"name", dtmname}, {L"vendor", vendorname}, {L"version", dtmversion}};
        for (const auto& [name, target] : texts) {
            CComBSTR text;
            const HRESULT hr = GetString(kChannelVersion, name, &text);
            if (FAILED(hr)) return hr;
            AssignBstr(target, text);
        }
        DATE date = 0;
        const HRESULT hr = GetDate(kChannelVersion, L"date", &date);
        if (FAILED(hr)) return hr;
        *dtmdate = date;
        return S_OK;
    });
}

}  // namespace HartXml
