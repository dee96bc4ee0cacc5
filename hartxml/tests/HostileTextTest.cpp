// Every member that puts a caller's text into a HART document, fed texts that XML cannot hold (a
// device's Latin-1 string may carry control bytes): the member fails (or, where it has a failure
// handler, logs it) and the document it builds always parses again. The response classes and
// the device identification take no text into their documents.
#include "HartXmlTestSupport.h"
#include "hartxml/ChannelParameters.h"
#include "hartxml/ConnectRequest.h"
#include "hartxml/DataExchangeRequest.h"
#include "hartxml/DisconnectRequest.h"
#include "hartxml/HartParameter.h"

#include <functional>

namespace {

using namespace wren::test;

using Call = std::function<HRESULT(IUnknown*, BSTR)>;
using Maker = std::function<CComPtr<IUnknown>(IGenericDtm*)>;

// Gives a factory, not an object: the template is read and parsed each time the Maker is called.
// Only the file name's pointer is captured, so it must outlive the Maker, as a string literal
// does.
template <class I, class T>
Maker From(const char* templateFile)
{
    return [templateFile](IGenericDtm* logger) -> CComPtr<IUnknown> {
        return CComPtr<IUnknown>(Make<I, T>(logger, Template(templateFile)));
    };
}

// Adapts a member of one interface to the common Call signature. The interface is queried from
// IUnknown at each call and released once the member has returned.
template <class I>
Call On(std::function<HRESULT(I*, BSTR)> member)
{
    return [member](IUnknown* object, BSTR text) { return member(CComQIPtr<I>(object), text); };
}

// A text XML accepts, for the arguments not under test, so that a refusal can come only from the
// hostile one.
CComBSTR Ordinary() { return CComBSTR(L"12"); }

struct Member {
    const char* label;
    Maker make;
    Call call;
};

// These makers must stand before kMembers, which copies them: globals in one source file are
// initialised in the order they are declared.
const Maker kConnect = From<_ConnectRequest, HartXml::ConnectRequest>("ConnectRequest.xml");
const Maker kDisconnect = From<_DisconnectRequest, HartXml::DisconnectRequest>("DisconnectRequest.xml");
const Maker kExchange = From<_DataExchangeRequest, HartXml::DataExchangeRequest>("DataExchangeRequest.xml");
const Maker kParameter = From<_HartParameter, HartXml::HartParameter>("DTMParameterInstance.xml");
const Maker kChannel = From<_ChannelParameters, HartXml::ChannelParameters>("ChannelParameter.xml");

// Where a row passes t to several arguments, a refusal of any one of them satisfies the test. A
// new member that takes text needs a row of its own here.
const Member kMembers[] = {
    {"ConnectRequest tag", kConnect, On<_ConnectRequest>([](_ConnectRequest* o, BSTR t) { return o->put_tag(t); })},
    {"DisconnectRequest reference", kDisconnect,
     On<_DisconnectRequest>([](_DisconnectRequest* o, BSTR t) { return o->put_CommunicationReference(t); })},
    {"DataExchangeRequest reference", kExchange,
     On<_DataExchangeRequest>([](_DataExchangeRequest* o, BSTR t) { return o->put_CommunicationReference(t); })},
    {"HartParameter DeviceTag", kParameter,
     On<_HartParameter>([](_HartParameter* o, BSTR t) { return o->put_DeviceTag(t); })},
    {"HartParameter StorageState", kParameter,
     On<_HartParameter>([](_HartParameter* o, BSTR t) { return o->put_StorageState(t); })},
    {"HartParameter VersionName", kParameter,
     On<_HartParameter>([](_HartParameter* o, BSTR t) { return o->put_VersionName(t); })},
    {"HartParameter AddChannelReference", kParameter,
     On<_HartParameter>([](_HartParameter* o, BSTR t) { return o->AddChannelReference(t, t, t); })},
    {"HartParameter AddChannelReference1_2", kParameter,
     On<_HartParameter>([](_HartParameter* o, BSTR t) { return o->AddChannelReference1_2(t); })},
    {"HartParameter display variable", kParameter,
     On<_HartParameter>([](_HartParameter* o, BSTR t) { return o->AddDtmVariableDisplayNode(t, t); })},
    {"HartParameter string variable", kParameter, On<_HartParameter>([](_HartParameter* o, BSTR t) {
         // Only the value is hostile, so this row shows that the value itself is checked and not
         // just the name or data type before it.
         return o->AddDtmVariableVariantStringDataNode(Ordinary(), Ordinary(), t);
     })},
    {"HartParameter enumerator variable", kParameter, On<_HartParameter>([](_HartParameter* o, BSTR t) {
         return o->AddDtmVariableVariantEnumeratorVariableNode(t, t, t, t);
     })},
    {"HartParameter AddDtmDevTypeIdandVersion", kParameter,
     On<_HartParameter>([](_HartParameter* o, BSTR t) { return o->AddDtmDevTypeIdandVersion(t, t); })},
    {"ChannelParameters SetFDTChannel", kChannel, On<_ChannelParameters>([](_ChannelParameters* o, BSTR t) {
         return o->SetFDTChannel(t, t, VARIANT_FALSE, t, 4, t);
     })},
    {"ChannelParameters SetVersionInformation", kChannel,
     On<_ChannelParameters>([](_ChannelParameters* o, BSTR t) { return o->SetVersionInformation(t, t, t, 45000.0); })},
    {"ChannelParameters SetSemanticInformation", kChannel,
     On<_ChannelParameters>([](_ChannelParameters* o, BSTR t) { return o->SetSemanticInformation(t, t); })},
};

struct Text {
    const char* label;
    std::wstring text;
};

// XML 1.0 allows no control characters below U+0020 except tab, line feed and carriage return, no
// unpaired surrogates and no U+FFFE. The zero case gives its length of 5, because construction
// from the bare literal would stop after "ab".
const Text kHostile[] = {
    {"start of heading", L"a\x01"},
    {"escape of a HART Latin-1 string", L"\x1B[1m"},
    {"zero inside", std::wstring(L"ab\0cd", 5)},
    {"lone surrogate", L"\xDC00"},
    {"U+FFFE", L"\xFFFE"},
};

class HostileText : public HartXmlTest {
protected:
    // A new object made from its template, the member called with text; the result, and the
    // built text parsed again.
    HRESULT Call(const Member& member, const std::wstring& text)
    {
        // A new logger for each call, so Errors() afterwards holds only what this member and this
        // text caused.
        logger = wren::test::FakeGenericDtm::Create();
        CComPtr<IUnknown> object = member.make(logger);
        // Neither a success nor the expected refusal, so the caller's checks fail on it.
        if (!object) return E_UNEXPECTED;
        const HRESULT hr = member.call(object, CComBSTR(text));
        std::wstring built;
        const HRESULT buildResult = BuildText(object, &built);
        // A build that fails gives no text to check. The result returned is the member's and not
        // the build's, so a failed build does not show in it.
        if (SUCCEEDED(buildResult)) {
            CComPtr<IXMLDOMDocument2> reparsed;
            EXPECT_OK(CreateXmlDocument(&reparsed));
            VARIANT_BOOL loaded = VARIANT_FALSE;
            EXPECT_OK(reparsed->loadXML(CComBSTR(built), &loaded));
            EXPECT_EQ(loaded, VARIANT_TRUE) << "the built document does not parse again";
        }
        return hr;
    }
};

TEST_F(HostileText, EveryBuiltDocumentParsesAgainAndTheMemberFailsOrLogs)
{
    for (const Member& member : kMembers) {
        SCOPED_TRACE(member.label);
        // The control run: the member must succeed and log nothing with plain text, so a later
        // refusal is due to the hostile text and not to the template. With this run and five
        // hostile texts, each row makes six objects.
        EXPECT_OK(Call(member, L"12"));
        EXPECT_TRUE(Errors().empty());
        for (const Text& hostile : kHostile) {
            SCOPED_TRACE(hostile.label);
            const HRESULT hr = Call(member, hostile.text);
            // Success alone does not pass: it must come with a logged error, or the text was taken
            // in silently.
            if (SUCCEEDED(hr)) {
                // A member with a failure handler succeeds and logs the DOM's refusal.
                const auto errors = Errors();
                EXPECT_FALSE(errors.empty()) << "accepted without a word";
                // back() on an empty vector is undefined, so the loop moves on once the missing
                // entry is reported.
                if (errors.empty()) continue;
                // The log holds the error number in signed decimal. The cast to LONG gives that
                // negative form, as a failing HRESULT has its top bit set.
                EXPECT_NE(errors.back().text.find(std::to_wstring(static_cast<LONG>(XML_E_INVALID_CHARACTER))),
                          std::wstring::npos);
            } else {
                // The exact code is required, since another failure would not show that the
                // characters were the reason.
                EXPECT_HR(XML_E_INVALID_CHARACTER, hr);
            }
        }
    }
}

}  // namespace
