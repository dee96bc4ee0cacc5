/*
 * Builds a user message document and reads the answer back, treating the attributes of one message
 * element as text properties. Getters and setters go through GetAttributeText and
 * SetAttributeText, and AddTextLine appends child elements through AppendTextLine. All of them
 * hand failures to LogFailure, which writes an entry and turns the failure into success. An error
 * code therefore remains for cases such as a null output pointer, lack of memory or a log that
 * fails itself.
 */
#include "xmldocs/FDTUserMessage.h"

#include "xmldocs/DocumentLog.h"

#include <string>

namespace {

constexpr XmlNodePath kMessage = XmlNodePath::XPath(L"fdt:FDT/fdt:FDTUserMessage");
constexpr wchar_t kMessageNamespace[] = L"x-schema:FDTUserMessageSchema.xml";
// The element name has no prefix because its namespace is passed to createNode separately. The
// attribute name below carries its prefix within the name.
constexpr wchar_t kTextLine[] = L"TextLine";
constexpr wchar_t kTextLineText[] = L"fdt:string";

constexpr wchar_t kResultMessage[] = L"resultMessage";
constexpr wchar_t kMessageType[] = L"messageType";
constexpr wchar_t kMessageButtons[] = L"messageButtons";
constexpr wchar_t kMessageDefault[] = L"messageDefault";
constexpr wchar_t kTitle[] = L"title";

}  // namespace

FDTUserMessage::FDTUserMessage() : XmlDocumentComObject(L"FDTUserMessage") {}

FDTUserMessage::~FDTUserMessage() = default;

// Returns S_OK once the entry is written, so callers can return this result directly; a failure
// from here means that logging failed. For AddTextLine the entry starts with
// "AddTextLine::AddTextLine::".
HRESULT FDTUserMessage::LogFailure(std::wstring_view procedure, HRESULT failure)
{
    std::wstring message(procedure);
    message += L"::";
    message += procedure;
    message += L"::";
    message += ErrorCodeText(failure);
    const HRESULT hr = LogError(message);
    return FAILED(hr) ? hr : S_OK;
}

HRESULT FDTUserMessage::GetAttributeText(std::wstring_view name, BSTR* value)
{
    if (value == nullptr) {
        return E_POINTER;
    }
    *value = nullptr;
    const HRESULT failure = GetString(kMessage, name, value);
    if (SUCCEEDED(failure)) {
        return S_OK;
    }
    *value = SysAllocString(L"");
    // On failure the caller still gets an allocated empty string, which it owns and frees like a
    // normal result. It is set before logging, so it is there even if the log fails.
    if (*value == nullptr) {
        return E_OUTOFMEMORY;
    }
    return LogFailure(L"GetAttributeText", failure);
}

HRESULT FDTUserMessage::SetAttributeText(std::wstring_view name, BSTR value)
{
    const HRESULT failure = PutString(kMessage, name, value);
    return SUCCEEDED(failure) ? S_OK : LogFailure(L"SetAttributeText", failure);
}

// A logged failure comes back as S_OK, which is what lets AppendTextLine carry on with the line.
HRESULT FDTUserMessage::AddTextAttribute(IXMLDOMElement* element, std::wstring_view name, BSTR value)
{
    const HRESULT failure = AddAttribute(element, name, BstrView(value));
    return SUCCEEDED(failure) ? S_OK : LogFailure(L"AddAttribute", failure);
}

// Finds the message element, creates the line, sets its text and appends it last, so an early
// return leaves the message without a half-built line. Repeated calls keep their order, because
// appendChild adds at the end.
HRESULT FDTUserMessage::AppendTextLine(BSTR textLine)
{
    CComPtr<IXMLDOMElement> message;
    HRESULT hr = FindElement(kMessage, &message);
    if (FAILED(hr)) {
        return hr;
    }
    CComPtr<IXMLDOMNode> created;
    // createNode is used because createElement cannot take a namespace. Without the namespace the
    // line would not belong to the message schema.
    hr = Document()->createNode(CComVariant(static_cast<int>(NODE_ELEMENT), VT_I4), CComBSTR(kTextLine),
                                CComBSTR(kMessageNamespace), &created);
    if (FAILED(hr)) {
        return hr;
    }
    CComPtr<IXMLDOMElement> line;
    // createNode returns a general node, while setting an attribute needs the element interface.
    hr = AsElement(created, &line);
    if (FAILED(hr)) {
        return hr;
    }
    // A line whose text cannot be set is still appended, without it.
    hr = AddTextAttribute(line, kTextLineText, textLine);
    if (FAILED(hr)) {
        return hr;
    }
    // appendChild also returns the appended node; the smart pointer releases that extra reference.
    CComPtr<IXMLDOMNode> appended;
    return message->appendChild(line, &appended);
}

STDMETHODIMP FDTUserMessage::AddTextLine(BSTR textLine)
{
    return CallGuarded([&]() -> HRESULT {
        const HRESULT failure = AppendTextLine(textLine);
        // Failures to find, create or append are logged here under "AddTextLine"; a text that
        // could not be set has already been logged under "AddAttribute".
        return SUCCEEDED(failure) ? S_OK : LogFailure(L"AddTextLine", failure);
    });
}

STDMETHODIMP FDTUserMessage::get_ResultMessage(BSTR* resultMessage)
{
    // The result has a getter and no setter, since it is the answer and not part of the request.
    return CallGuarded([&] { return GetAttributeText(kResultMessage, resultMessage); });
}

STDMETHODIMP FDTUserMessage::get_MessageType(BSTR* messageType)
{
    return CallGuarded([&] { return GetAttributeText(kMessageType, messageType); });
}

STDMETHODIMP FDTUserMessage::put_MessageType(BSTR messageType)
{
    return CallGuarded([&] { return SetAttributeText(kMessageType, messageType); });
}

STDMETHODIMP FDTUserMessage::get_MessageButtons(BSTR* messageButtons)
{
    return CallGuarded([&] { return GetAttributeText(kMessageButtons, messageButtons); });
}

STDMETHODIMP FDTUserMessage::put_MessageButtons(BSTR messageButtons)
{
    return CallGuarded([&] { return SetAttributeText(kMessageButtons, messageButtons); });
}

STDMETHODIMP FDTUserMessage::get_MessageDefault(BSTR* messageDefault)
{
    return CallGuarded([&] { return GetAttributeText(kMessageDefault, messageDefault); });
}

STDMETHODIMP FDTUserMessage::put_MessageDefault(BSTR messageDefault)
{
    // The text is passed on as given; this class does not compare it with the buttons or the
    // message type.
    return CallGuarded([&] { return SetAttributeText(kMessageDefault, messageDefault); });
}

STDMETHODIMP FDTUserMessage::get_Title(BSTR* title)
{
    return CallGuarded([&] { return GetAttributeText(kTitle, title); });
}

STDMETHODIMP FDTUserMessage::put_Title(BSTR title)
{
    return CallGuarded([&] { return SetAttributeText(kTitle, title); });
}
