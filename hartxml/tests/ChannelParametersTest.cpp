/*
 * Exercises the HART channel parameter document through its automation interface: a test loads a
 * template or a small inline document, calls the setters, builds the text and checks it with XPath
 * queries. The setters mostly report success even when they fail, so the tests read the outcome
 * from the built document and from the logger that the fixture shares with the channels it
 * creates. Logged errors accumulate over a test, which is why several checks compare counts or
 * look at the last entry. The final tests cover calls before initialisation and a repeated parse.
 */
#include "HartXmlTestSupport.h"
#include "hartxml/ChannelParameters.h"

namespace {

using namespace wren::test;

// The common tail of the expected log texts: error number, two spaces, description. Tests put
// "FDTChannel " and a method name in front, so the spacing here has to match exactly.
constexpr const wchar_t* kNoObject = L"91  Object variable or With block variable not set";

class ChannelParametersTest : public HartXmlTest {
protected:
    // Gives a channel that logs to the fixture's logger and has been handed the document text.
    // Without an argument that is the full template; tests pass their own text to leave elements
    // out or to make parsing fail.
    CComPtr<_ChannelParameters> Channel(const std::wstring& xml = Template("ChannelParameter.xml"))
    {
        return Make<_ChannelParameters, HartXml::ChannelParameters>(logger, xml);
    }

    // Takes the count separately from the references so that a test can make the two disagree. The
    // array is passed by reference but stays the caller's, hence the destroy after the call.
    HRESULT SetRead(_ChannelParameters* channel, short command, short count, const std::vector<std::wstring>& refs)
    {
        SAFEARRAY* array = StringArray(refs);
        const HRESULT hr = channel->SetReadCommand(command, count, &array);
        SafeArrayDestroy(array);
        return hr;
    }

    // Here the counts always come from the vectors, so they match the arrays; mismatched counts
    // are tried only on the read command.
    HRESULT SetWrite(_ChannelParameters* channel, short command, const std::vector<std::wstring>& request,
                     const std::vector<std::wstring>& response)
    {
        SAFEARRAY* requestArray = StringArray(request);
        SAFEARRAY* responseArray = StringArray(response);
        const HRESULT hr = channel->SetWriteCommand(command, static_cast<short>(request.size()), &requestArray,
                                                    static_cast<short>(response.size()), &responseArray);
        SafeArrayDestroy(requestArray);
        SafeArrayDestroy(responseArray);
        return hr;
    }
};

// A loaded template shows no command elements until a setter is called, and no range group either.
// The ParameterAddress element is there from the start.
TEST_F(ChannelParametersTest, ChannelWithoutCommandsIsDescribedWithoutThem)
{
    auto channel = Channel();
    const Checked built(Built(channel));
    EXPECT_EQ(built.Count(L"//c:ReadCommand"), 0);
    EXPECT_EQ(built.Count(L"//c:WriteCommand"), 0);
    EXPECT_EQ(built.Count(L"//fdt:Ranges"), 0);
    EXPECT_EQ(built.Count(L"/c:FDT/c:FDTChannel/c:ParameterAddress"), 1);
}

TEST_F(ChannelParametersTest, FillsTheChannel)
{
    auto channel = Channel();
    EXPECT_OK(channel->SetFDTChannel(CComBSTR(L"Primary variable"), CComBSTR(L"PV"), VARIANT_TRUE, CComBSTR(L"float"),
                                     32, CComBSTR(L"output")));
    // A DATE counts days from 30 December 1899, so 45000.0 is 15 March 2023 at midnight. Having no
    // time of day, it survives the date-only attribute and reads back as exactly 45000.0.
    EXPECT_OK(channel->SetVersionInformation(CComBSTR(L"TT-101"), CComBSTR(L"Pellimore"), CComBSTR(L"1.2"), 45000.0));
    EXPECT_OK(channel->SetSemanticInformation(CComBSTR(L"FDT_HART"), CComBSTR(L"PV")));
    EXPECT_OK(channel->SetParameterAddress(CComBSTR(L"ref"), 2, 3));
    const Checked built(Built(channel));
    EXPECT_EQ(built.Text(L"/c:FDT/c:FDTChannel/@fdt:tag"), L"Primary variable");
    EXPECT_EQ(built.Text(L"/c:FDT/c:FDTChannel/@fdt:id"), L"PV");
    // VARIANT_TRUE is -1 in memory but is written to the document as "1".
    EXPECT_EQ(built.Text(L"/c:FDT/c:FDTChannel/@protectedByChannelAssignment"), L"1");
    EXPECT_EQ(built.Text(L"/c:FDT/c:FDTChannel/@fdt:dataType"), L"float");
    EXPECT_EQ(built.Text(L"/c:FDT/c:FDTChannel/@byteLength"), L"32");
    EXPECT_EQ(built.Text(L"/c:FDT/c:FDTChannel/@fdt:signalType"), L"output");
    EXPECT_EQ(built.Text(L"/c:FDT/c:FDTChannelType/fdt:VersionInformation/@name"), L"TT-101");
    EXPECT_EQ(built.Text(L"/c:FDT/c:FDTChannelType/fdt:VersionInformation/@date"), L"2023-03-15");
    EXPECT_EQ(built.Text(L"/c:FDT/c:FDTChannel/fdt:SemanticInformation/@semanticId"), L"PV");
    EXPECT_EQ(built.Text(L"/c:FDT/c:FDTChannel/c:ParameterAddress/@fftypes:communicationReference"), L"ref");
    EXPECT_EQ(built.Text(L"/c:FDT/c:FDTChannel/c:ParameterAddress/@subIndex"), L"3");

    // The frame's document read back.
    auto read = Channel(Built(channel));
    // The by-reference strings are in/out: what the caller passed in is replaced.
    BSTR tagText = SysAllocString(L"old");
    // These strings start null, so only tagText, which holds "old", exercises the replacement of
    // an existing value.
    CComBSTR id, type, signal;
    VARIANT_BOOL isProtected = VARIANT_FALSE;
    short length = 0;
    EXPECT_OK(read->GetFDTChannel(&tagText, &id, &isProtected, &type, &length, &signal));
    CComBSTR tag;
    // Takes ownership of the string the callee put in place, so it is freed once. The callee has
    // already freed "old".
    tag.Attach(tagText);
    EXPECT_EQ(tag.str(), L"Primary variable");
    EXPECT_EQ(id.str(), L"PV");
    EXPECT_EQ(isProtected, VARIANT_TRUE);
    EXPECT_EQ(type.str(), L"float");
    EXPECT_EQ(length, 32);
    EXPECT_EQ(signal.str(), L"output");
    CComBSTR name, vendor, version;
    DATE date = 0;
    EXPECT_OK(read->GetVersionInformation(&name, &vendor, &version, &date));
    EXPECT_EQ(vendor.str(), L"Pellimore");
    EXPECT_EQ(date, 45000.0);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(ChannelParametersTest, ReadCommandCarriesItsChannelReferencesAndOneRangeGroup)
{
    auto channel = Channel();
    EXPECT_OK(SetRead(channel, 1, 2, {L"PV", L"SV"}));
    const Checked built(Built(channel));
    EXPECT_EQ(built.Text(L"/c:FDT/c:FDTChannel/c:ReadCommand/@commandNumber"), L"1");
    EXPECT_EQ(built.Count(L"/c:FDT/c:FDTChannel/c:ReadCommand/c:Reply/fdt:ChannelReference"), 2);
    EXPECT_EQ(built.Text(L"/c:FDT/c:FDTChannel/c:ReadCommand/c:Reply/fdt:ChannelReference[2]/@idref"), L"SV");
    // Setting a command appends the command first and its range group after it, so they are the
    // last two children of the channel.
    EXPECT_EQ(built.Name(L"/c:FDT/c:FDTChannel/*[last()-1]"), L"ReadCommand");
    EXPECT_EQ(built.Name(L"/c:FDT/c:FDTChannel/*[last()]"), L"fdt:Ranges");
    EXPECT_EQ(built.Count(L"/c:FDT/c:FDTChannel/fdt:Ranges/fdt:Range/fdt:LowerRange"), 1);
    EXPECT_EQ(built.Count(L"/c:FDT/c:FDTChannel/fdt:Ranges/fdt:Range/fdt:UpperRange"), 1);
}

TEST_F(ChannelParametersTest, CommandsWithoutReferences)
{
    auto channel = Channel();
    EXPECT_OK(SetRead(channel, 3, 0, {}));
    EXPECT_OK(SetWrite(channel, 6, {}, {}));
    const Checked built(Built(channel));
    // A read command without references keeps an empty Reply, whereas a write command without
    // references ends up with no children at all.
    EXPECT_EQ(built.Count(L"//c:ReadCommand/c:Reply"), 1);
    EXPECT_EQ(built.Count(L"//c:ReadCommand/c:Reply/*"), 0);
    EXPECT_EQ(built.Text(L"//c:WriteCommand/@commandNumber"), L"6");
    EXPECT_EQ(built.Count(L"//c:WriteCommand/*"), 0);
    // Each successful command setter adds its own range group, so one read and one write give two.
    EXPECT_EQ(built.Count(L"/c:FDT/c:FDTChannel/fdt:Ranges"), 2);
}

TEST_F(ChannelParametersTest, WriteCommandCarriesRequestAndReply)
{
    auto channel = Channel();
    EXPECT_OK(SetWrite(channel, 35, {L"URV"}, {L"URV", L"LRV"}));
    const Checked built(Built(channel));
    EXPECT_EQ(built.Name(L"//c:WriteCommand/*[1]"), L"Request");
    EXPECT_EQ(built.Text(L"//c:WriteCommand/c:Request/fdt:ChannelReference/@idref"), L"URV");
    EXPECT_EQ(built.Count(L"//c:WriteCommand/c:Reply/fdt:ChannelReference"), 2);
}

TEST_F(ChannelParametersTest, ReferenceCountBeyondTheArrayIsLoggedAfterTheReferencesBeforeIt)
{
    auto channel = Channel();
    // Three references are announced but the array holds two. The first two are already in the
    // Reply when the third access fails, and they stay there; the range group comes after the
    // references and is therefore not added.
    EXPECT_OK(SetRead(channel, 1, 3, {L"PV", L"SV"}));
    const Checked built(Built(channel));
    EXPECT_EQ(built.Count(L"//c:ReadCommand/c:Reply/fdt:ChannelReference"), 2);
    EXPECT_EQ(built.Count(L"//fdt:Ranges"), 0);
    const auto errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].source, L"ChannelParameters");
    EXPECT_EQ(errors[0].text, L"FDTChannel SetReadCommand 9  Subscript out of range");
}

TEST_F(ChannelParametersTest, BadReferenceArgumentsAreLogged)
{
    struct Case {
        const char* what;
        short count;
        bool withArray;
        const wchar_t* text;
    };
    // A null array with a count of 1 fails like an index outside the bounds. A count of -32768
    // must report an overflow and not pass as "no references"; one less would be -32769, which a
    // short cannot hold.
    const Case cases[] = {
        {"no array", 1, false, L"FDTChannel SetReadCommand 9  Subscript out of range"},
        {"lowest count", -32768, true, L"FDTChannel SetReadCommand 6  Overflow"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto channel = Channel();
        // The logger outlives the channel of each case, so the earlier entries are counted first
        // and exactly one more is expected.
        const std::size_t before = Errors().size();
        SAFEARRAY* array = c.withArray ? StringArray({L"PV"}) : nullptr;
        EXPECT_OK(channel->SetReadCommand(1, c.count, &array));
        SafeArrayDestroy(array);
        const auto errors = Errors();
        ASSERT_EQ(errors.size(), before + 1);
        EXPECT_EQ(errors.back().text, c.text);
    }
    auto channel = Channel();
    // One element and a count of 1 agree, so the element type is the only thing left to fail.
    SAFEARRAY* numbers = SafeArrayCreateVector(VT_I4, 0, 1);
    EXPECT_OK(channel->SetReadCommand(1, 1, &numbers));
    SafeArrayDestroy(numbers);
    EXPECT_EQ(Errors().back().text, L"FDTChannel SetReadCommand 13  Type mismatch");
}

TEST_F(ChannelParametersTest, BasicChannelOnAHartDocumentIsLogged)
{
    auto channel = Channel();
    // Built before the call, to show that the failed setter changes nothing in the document.
    const std::wstring before = Built(channel);
    EXPECT_OK(channel->put_BasicChannel(CComBSTR(L"tag"), CComBSTR(L"id")));
    EXPECT_EQ(Built(channel), before);
    const auto errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].source, L"ChannelParameters");
    EXPECT_EQ(errors[0].text, std::wstring(L"FDTChannel GetFDTChannel ") + kNoObject);
}

TEST_F(ChannelParametersTest, VendorInfoWritesTheFirstVersionInformation)
{
    auto channel = Channel();
    // Reaches the same VersionInformation element under FDTChannelType that SetVersionInformation
    // fills.
    EXPECT_OK(channel->put_VendorInfo(CComBSTR(L"Wren DTM"), CComBSTR(L"Pellimore"), CComBSTR(L"2.0"), 45000.0));
    const Checked built(Built(channel));
    EXPECT_EQ(built.Text(L"/c:FDT/c:FDTChannelType/fdt:VersionInformation/@name"), L"Wren DTM");
    EXPECT_EQ(built.Text(L"/c:FDT/c:FDTChannelType/fdt:VersionInformation/@version"), L"2.0");
}

TEST_F(ChannelParametersTest, MalformedDocumentLeavesNoCommandsToSet)
{
    auto channel = Channel(L"<FDT");
    auto errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].source, L"ChannelParameters");
    // Checks only that the text starts with this prefix, because the rest is left to the parser's
    // own description.
    EXPECT_EQ(errors[0].text.rfind(L"IXmlParser_Parse::", 0), 0u);
    EXPECT_OK(SetRead(channel, 1, 0, {}));
    EXPECT_OK(SetWrite(channel, 1, {}, {}));
    errors = Errors();
    // One entry from the parse and one from each of the two setters.
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[1].text, std::wstring(L"FDTChannel SetReadCommand ") + kNoObject);
    EXPECT_EQ(errors[2].text, std::wstring(L"FDTChannel SetWriteCommand ") + kNoObject);
    CComBSTR name, vendor, version;
    DATE date = 1;
    EXPECT_OK(channel->GetVersionInformation(&name, &vendor, &version, &date));
    EXPECT_EQ(Errors().back().source, L"GetVersionInformation");
    // The date was preset to 1 and must keep that value when the getter fails before reaching it.
    EXPECT_EQ(date, 1.0);
}

TEST_F(ChannelParametersTest, TemplateWithoutCommandsFailsTheirSetters)
{
    auto channel = Channel(
        L"<FDT xmlns='x-schema:FDTHARTChannelParameterSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
        L"<FDTChannel/></FDT>");
    EXPECT_OK(SetRead(channel, 1, 0, {}));
    EXPECT_EQ(Errors().back().text, std::wstring(L"FDTChannel SetReadCommand ") + kNoObject);
    // The range group is not added when the command fails.
    EXPECT_EQ(Checked(Built(channel)).Count(L"//fdt:Ranges"), 0);
    // The range group does not depend on a command, so it can still be added on its own after the
    // failed setter.
    EXPECT_OK(channel->AddDummyFDTRanges());
    EXPECT_EQ(Checked(Built(channel)).Count(L"//fdt:Ranges"), 1);
}

TEST_F(ChannelParametersTest, GetterAssignsWhatItReadBeforeAFailure)
{
    auto channel = Channel(
        L"<FDT xmlns='x-schema:FDTHARTChannelParameterSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
        L"<FDTChannel fdt:tag='T' fdt:id='I'/></FDT>");
    CComBSTR tag, id, type, signal;
    VARIANT_BOOL isProtected = VARIANT_TRUE;
    short length = 0;
    // The values are assigned one by one. Tag and id are present and arrive; the protection
    // attribute is absent, so the getter stops there and isProtected keeps its preset
    // VARIANT_TRUE.
    EXPECT_OK(channel->GetFDTChannel(&tag, &id, &isProtected, &type, &length, &signal));
    EXPECT_EQ(tag.str(), L"T");
    EXPECT_EQ(id.str(), L"I");
    EXPECT_EQ(isProtected, VARIANT_TRUE);
    EXPECT_EQ(Errors().back().text, std::wstring(L"FDTChannel GetFDTChannel ") + kNoObject);
}

TEST_F(ChannelParametersTest, ParseBeforeInitFails)
{
    CComPtr<_ChannelParameters> channel;
    // Creates the object directly and not through the fixture's helper, so it is never
    // initialised. In that state the failure comes back as the HRESULT, even from a setter that
    // otherwise logs and succeeds.
    ASSERT_OK(HartXml::ChannelParameters::CreateInstance(nullptr, IID__ChannelParameters,
                                                         reinterpret_cast<void**>(&channel)));
    CComQIPtr<IXmlParser> parser(channel);
    EXPECT_HR(XMLOBJ_E_OBJECTNOTSET, parser->Parse(CComBSTR(Template("ChannelParameter.xml"))));
    EXPECT_HR(XMLOBJ_E_OBJECTNOTSET, channel->AddDummyFDTRanges());
    EXPECT_HR(XMLOBJ_E_OBJECTNOTSET, channel->SetSemanticInformation(CComBSTR(L"a"), CComBSTR(L"b")));
}

TEST_F(ChannelParametersTest, ASecondParseReplacesTheHeldCommands)
{
    auto channel = Channel();
    CComQIPtr<IXmlParser> parser(channel);
    // The second document has a WriteCommand but no ReadCommand. The read command from the first
    // parse must not linger, so SetRead fails while SetWrite works on the new element. With no
    // response references, the absent Reply does no harm.
    ASSERT_OK(parser->Parse(
        CComBSTR(L"<FDT xmlns='x-schema:FDTHARTChannelParameterSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
                 L"<FDTChannel><WriteCommand commandNumber='0'><Request/></WriteCommand></FDTChannel></FDT>")));
    EXPECT_OK(SetRead(channel, 1, 0, {}));
    EXPECT_EQ(Errors().back().text, std::wstring(L"FDTChannel SetReadCommand ") + kNoObject);
    EXPECT_OK(SetWrite(channel, 6, {L"PV"}, {}));
    const Checked built(Built(channel));
    EXPECT_EQ(built.Count(L"//c:ReadCommand"), 0);
    EXPECT_EQ(built.Text(L"/c:FDT/c:FDTChannel/c:WriteCommand/c:Request/fdt:ChannelReference/@idref"), L"PV");
    // Only the SetRead failure was logged; the second parse and SetWrite added nothing.
    EXPECT_EQ(Errors().size(), 1u);
}

}  // namespace
