// Every member that puts a caller's text into a document, fed texts that XML cannot hold: the
// member fails (or, where it has a logging handler, logs the failure) and the document it builds
// always parses again. The classes not listed take no text into their documents.

#include "xmldocs/tests/XmlDocsTestSupport.h"

#include <functional>
#include <string>

namespace {

using wren::test::LogLines;
using wren::test::ReadTemplate;

using Call = std::function<HRESULT(IUnknown*, BSTR)>;

// A member of interface I, called with the text.
template <class I>
Call On(std::function<HRESULT(I*, BSTR)> member)
{
    return [member](IUnknown* object, BSTR text) { return member(CComQIPtr<I>(object), text); };
}

// Holds what one call needs: the class to create, the template it parses first, the label shown
// when a check fails, and the call itself with the interface already hidden behind IUnknown.
struct Member {
    const wchar_t* className;
    const char* templateFile;
    const char* label;
    Call call;
};

// The other text arguments of a member get this ordinary text.
CComBSTR Ordinary() { return CComBSTR(L"12"); }

// Where a row passes the text for several arguments, it proves that the call as a whole refuses
// it, not which argument did. VariableEvent has two rows for that reason: each puts the text in
// one argument and ordinary text in the others.
const Member kMembers[] = {
    {L"AuditTrial", "AuditTrial.xml", "VariableEvent name",
     On<_AuditTrial>([](_AuditTrial* o, BSTR t) { return o->VariableEvent(t, Ordinary(), Ordinary()); })},
    {L"AuditTrial", "AuditTrial.xml", "VariableEvent new value",
     On<_AuditTrial>([](_AuditTrial* o, BSTR t) { return o->VariableEvent(Ordinary(), Ordinary(), t); })},
    {L"AuditTrial", "AuditTrial.xml", "FunctionEvent",
     On<_AuditTrial>([](_AuditTrial* o, BSTR t) { return o->FunctionEvent(t); })},
    {L"BasicChannelParameters", "BasicChannelParameter.xml", "SetVersionInformation",
     On<_BasicChannelParameters>([](_BasicChannelParameters* o, BSTR t) {
         return o->SetVersionInformation(t, Ordinary(), Ordinary(), 45000.0);
     })},
    {L"BasicChannelParameters", "BasicChannelParameter.xml", "SetBasicChannel",
     On<_BasicChannelParameters>([](_BasicChannelParameters* o, BSTR t) { return o->SetBasicChannel(t, t); })},
    {L"BasicChannelParameters", "BasicChannelParameter.xml", "GatewayBusCategory",
     On<_BasicChannelParameters>([](_BasicChannelParameters* o, BSTR t) { return o->put_GatewayBusCategory(t); })},
    {L"DeviceStatus", "DeviceStatus.xml", "StatusFlag",
     On<_DeviceStatus>([](_DeviceStatus* o, BSTR t) { return o->put_StatusFlag(t); })},
    {L"DeviceStatus", "DeviceStatus.xml", "StatusEntry",
     On<_DeviceStatus>([](_DeviceStatus* o, BSTR t) { return o->put_StatusEntry(0, t, t); })},
    {L"OnlineCompare", "OnlineCompare.xml", "StatusFlag",
     On<_OnlineCompare>([](_OnlineCompare* o, BSTR t) { return o->put_StatusFlag(t); })},
    {L"OnlineCompare", "OnlineCompare.xml", "StatusEntry",
     On<_OnlineCompare>([](_OnlineCompare* o, BSTR t) { return o->put_StatusEntry(0, t, t); })},
    {L"OnlineCompare", "OnlineCompare.xml", "communicationError",
     On<_OnlineCompare>([](_OnlineCompare* o, BSTR t) { return o->put_communicationError(t, t); })},
    {L"DtmDocument", "DocumentTemplate.xml", "AddGroup",
     On<IGenericDtmDocument>([](IGenericDtmDocument* o, BSTR t) { return o->AddGroup(t); })},
    {L"DtmDocument", "DocumentTemplate.xml", "AddVariable value",
     On<IGenericDtmDocument>([](IGenericDtmDocument* o, BSTR t) {
         // The group gets ordinary text, so a refusal can come only from the variable. If adding
         // the group fails, that result is returned and the variable is not tried.
         const HRESULT hr = o->AddGroup(Ordinary());
         return FAILED(hr) ? hr : o->AddVariable(Ordinary(), Ordinary(), t, t, t);
     })},
    {L"DtmDocument", "DocumentTemplate.xml", "SetTitle",
     On<IGenericDtmDocument>([](IGenericDtmDocument* o, BSTR t) { return o->SetTitle(t); })},
    {L"DtmDocument", "DocumentTemplate.xml", "SetDeviceName",
     On<IGenericDtmDocument>([](IGenericDtmDocument* o, BSTR t) { return o->SetDeviceName(t); })},
    {L"DtmDocument", "DocumentTemplate.xml", "SetMainGroupImage",
     On<IGenericDtmDocument>([](IGenericDtmDocument* o, BSTR t) { return o->SetMainGroupImage(t, t); })},
    {L"DtmFunctions", "DTMFunctions.xml", "AddDocument",
     On<_DtmFunctions>([](_DtmFunctions* o, BSTR t) { return o->put_AddDocument(t, t, t, t); })},
    {L"DtmInformation", "DtmInformation.xml", "dtmname",
     On<_DtmInformation>([](_DtmInformation* o, BSTR t) { return o->put_dtmname(t); })},
    {L"DtmInformation", "DtmInformation.xml", "DeviceTypeInformation",
     On<_DtmInformation>([](_DtmInformation* o, BSTR t) { return o->put_DeviceTypeInformation(t); })},
    {L"DtmInformation", "DtmInformation.xml", "AddReleaseAndBuildInfo",
     On<_DtmInformation>([](_DtmInformation* o, BSTR t) { return o->AddReleaseAndBuildInfo(t, t); })},
    {L"DtmInformation", "DtmInformation.xml", "AddDtmDevTypeIdandVersion",
     On<_DtmInformation>([](_DtmInformation* o, BSTR t) { return o->AddDtmDevTypeIdandVersion(t, t); })},
    {L"FDTUserMessage", "FDtUserMessageTemplate.xml", "Title",
     On<_FDTUserMessage>([](_FDTUserMessage* o, BSTR t) { return o->put_Title(t); })},
    {L"FDTUserMessage", "FDtUserMessageTemplate.xml", "AddTextLine",
     On<_FDTUserMessage>([](_FDTUserMessage* o, BSTR t) { return o->AddTextLine(t); })},
    {L"SingleDevReadResponse", "SingleDeviceReadResponse.xml", "AddDtmItemInfo",
     On<_SingleDevReadResponse>([](_SingleDevReadResponse* o, BSTR t) { return o->AddDtmItemInfo(1, t, t, t, t); })},
    {L"SingleDevReadResponse", "SingleDeviceReadResponse.xml", "AddDtmItemInfoWithError",
     On<_SingleDevReadResponse>(
         [](_SingleDevReadResponse* o, BSTR t) { return o->AddDtmItemInfoWithError(1, t, t, t); })},
    {L"SingleDevWriteResponse", "SingleDeviceWriteResponse.xml", "AddDtmItemInfo",
     On<_SingleDevWriteResponse>([](_SingleDevWriteResponse* o, BSTR t) { return o->AddDtmItemInfo(1, t, t, t, t); })},
};

// The text is a std::wstring and not a pointer because one entry holds a zero character, which
// would end a plain string early.
struct Text {
    const char* label;
    std::wstring text;
};

// None of these is a character XML 1.0 allows: two control characters, a zero, the second half of
// a surrogate pair without its first, and a noncharacter. The explicit length 5 matters for the
// zero: without it the string would stop at "ab", which is valid text, and the case would test
// nothing.
const Text kHostile[] = {
    {"start of heading", L"a\x01"},
    {"escape of a HART Latin-1 string", L"\x1B[1m"},
    {"zero inside", std::wstring(L"ab\0cd", 5)},
    {"lone surrogate", L"\xDC00"},
    {"U+FFFF", L"\xFFFF"},
};

// Inside this class Call names the method below and hides the function type of the same name. The
// method leaves its logger in dtm, where the test reads the entries after the call returns.
class HostileText : public wren::test::RegisteredLibraryTest {
protected:
    // The object of the member's class parsed from its template, the member called with text;
    // the result, and the built text parsed again.
    HRESULT Call(const Member& member, const std::wstring& text)
    {
        // Replaced before the object is created, so that the entries seen by the test come from
        // this one call.
        dtm = wren::test::FakeGenericDtm::Create();
        CComPtr<IUnknown> object = CreateLoaded<IUnknown>(member.className, ReadTemplate(member.templateFile));
        // Neither a success nor the refusal code the test looks for, so a missing object fails the
        // test for ordinary and hostile text alike.
        if (!object) return E_UNEXPECTED;
        const HRESULT hr = member.call(object, CComBSTR(text));
        // Built even when the member has failed: a refused text must not leave a damaged document
        // behind either.
        const std::wstring built = wren::test::BuildText(object);
        CComPtr<IXMLDOMDocument2> reparsed;
        EXPECT_OK(CreateXmlDocument(&reparsed));
        // loadXML reports text that is not well-formed through this flag, so the flag decides and
        // not the HRESULT alone.
        VARIANT_BOOL loaded = VARIANT_FALSE;
        EXPECT_OK(reparsed->loadXML(CComBSTR(built), &loaded));
        EXPECT_EQ(loaded, VARIANT_TRUE) << "the built document does not parse again";
        return hr;
    }
};

TEST_F(HostileText, EveryBuiltDocumentParsesAgainAndTheMemberFailsOrLogs)
{
    for (const Member& member : kMembers) {
        SCOPED_TRACE(member.label);
        // The control run. It shows that the member works on its template with ordinary text and
        // logs nothing, so a failure or entry in the runs below is due to the hostile text and not
        // to a wrong template or call.
        EXPECT_OK(Call(member, L"12"));
        EXPECT_TRUE(LogLines(*dtm).empty());
        for (const Text& hostile : kHostile) {
            SCOPED_TRACE(hostile.label);
            const HRESULT hr = Call(member, hostile.text);
            if (SUCCEEDED(hr)) {
                // A member with a logging handler succeeds and logs the DOM's refusal.
                const auto lines = LogLines(*dtm);
                // An EXPECT followed by continue, not an ASSERT, so that the remaining texts and
                // members still run. Without the continue, back() would be called on an empty
                // vector.
                EXPECT_FALSE(lines.empty()) << "accepted without a word";
                if (lines.empty()) continue;
                // The handlers write error codes as signed decimal numbers, hence the LONG. The
                // code is looked for in the last entry because a handler may log a line naming the
                // member before the one with the error.
                EXPECT_NE(lines.back().find(std::to_wstring(static_cast<LONG>(XML_E_INVALID_CHARACTER))),
                          std::wstring::npos)
                    << std::string(lines.back().begin(), lines.back().end());
            } else {
                // Only this code counts as a refusal. Another failure, such as a missing element,
                // would mean that the text was not what stopped the member.
                EXPECT_HR(XML_E_INVALID_CHARACTER, hr);
            }
        }
    }
}

}  // namespace
