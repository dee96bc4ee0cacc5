// FrameInformation and ParentInformation: the FDT versions of the frame and of the parent component.

#include "xmldocs/tests/XmlDocsTestSupport.h"

#include <vector>

namespace {

using wren::test::LogLines;

constexpr wchar_t kFrame[] = L"FrameInformation";
constexpr wchar_t kParent[] = L"ParentInformation";

// The prefix info is not declared here; the element is well formed only inside Environment or
// ConnectResponse, which both bind it.
std::wstring Version(const std::wstring& attributes) { return L"<info:FDTVersion " + attributes + L"/>"; }

// The form a frame's version arrives in: FDTVersion inside FrameVersion. ConnectResponse differs
// from it in the root's schema and in the name of the enclosing element, ParentVersion.
std::wstring Environment(const std::wstring& version)
{
    return L"<FDT xmlns=\"x-schema:DTMEnvironmentSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\" "
           L"xmlns:info=\"x-schema:DTMInformationSchema.xml\"><FrameVersion>" +
           version + L"</FrameVersion></FDT>";
}

std::wstring ConnectResponse(const std::wstring& version)
{
    return L"<FDT xmlns=\"x-schema:FDTConnectResponseSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\" "
           L"xmlns:info=\"x-schema:DTMInformationSchema.xml\"><ParentVersion>" +
           version + L"</ParentVersion></FDT>";
}

const std::wstring kVersion125 = Version(L"major=\"1\" minor=\"2\" release=\"1\" build=\"5\"");

// The four numbers through the frame's interface or the parent's, which have the same members.
template <class I>
std::vector<short> Versions(I* document)
{
    // -99 occurs in no expected result, so a getter that succeeds without writing its output is
    // noticed. The order is major, minor, release, build.
    std::vector<short> numbers(4, -99);
    EXPECT_OK(document->get_MajorVersion(&numbers[0]));
    EXPECT_OK(document->get_MinorVersion(&numbers[1]));
    EXPECT_OK(document->get_ReleaseVersion(&numbers[2]));
    EXPECT_OK(document->get_BuildVersion(&numbers[3]));
    return numbers;
}

using FdtVersionDocument = wren::test::RegisteredLibraryTest;

TEST_F(FdtVersionDocument, FrameReadsTheVersionOfItsEnvironment)
{
    CComPtr<_FrameInformation> frame = CreateLoaded<_FrameInformation>(kFrame, Environment(kVersion125));
    ASSERT_TRUE(frame);
    EXPECT_EQ(Versions(frame.p), (std::vector<short>{1, 2, 1, 5}));
    CComPtr<IXMLDOMNode> node;
    // The node handed out is the version element itself, not the FrameVersion around it, and its
    // name keeps the prefix used in the document.
    ASSERT_OK(frame->GetFdtVersionNode(&node));
    ASSERT_TRUE(node);
    CComBSTR name;
    ASSERT_OK(node->get_nodeName(&name));
    EXPECT_EQ(name.str(), L"info:FDTVersion");
    EXPECT_TRUE(dtm->LogEntries().empty());
}

TEST_F(FdtVersionDocument, ParentReadsTheVersionOfItsConnectResponse)
{
    CComPtr<_ParentInformation> parent = CreateLoaded<_ParentInformation>(kParent, ConnectResponse(kVersion125));
    ASSERT_TRUE(parent);
    EXPECT_EQ(Versions(parent.p), (std::vector<short>{1, 2, 1, 5}));
    EXPECT_TRUE(dtm->LogEntries().empty());
}

TEST_F(FdtVersionDocument, EachLooksOnlyForItsOwnVersionAndGivesZeroSilently)
{
    CComPtr<_ParentInformation> parent = CreateLoaded<_ParentInformation>(kParent, Environment(kVersion125));
    CComPtr<_FrameInformation> frame = CreateLoaded<_FrameInformation>(kFrame, ConnectResponse(kVersion125));
    ASSERT_TRUE(parent && frame);
    EXPECT_EQ(Versions(parent.p), (std::vector<short>{0, 0, 0, 0}));
    EXPECT_EQ(Versions(frame.p), (std::vector<short>{0, 0, 0, 0}));
    CComPtr<IXMLDOMNode> node;
    // S_FALSE is a success code, so a caller who tests for failure alone would go on with a null
    // node; the node has to be checked too.
    EXPECT_HR(S_FALSE, parent->GetFdtVersionNode(&node));
    EXPECT_FALSE(node);
    EXPECT_TRUE(dtm->LogEntries().empty());
}

// Each number is read on its own: one that cannot be read becomes 0 and is logged, and the other
// three keep their values. This differs from a missing version element, where all four are 0 and
// nothing is logged.
TEST_F(FdtVersionDocument, UnreadableNumberGivesZeroAndOneEntryOthersUnaffected)
{
    struct Case {
        const wchar_t* attributes;
        std::vector<short> numbers;
        const wchar_t* entry;
    };
    // The missing build gives runtime error 91. The value 70000 is above 32767, the largest short,
    // and gives error 6 instead of being cut down to 70000 - 65536 = 4464. The word "two" gives
    // error 13.
    const Case cases[] = {
        {L"major=\"1\" minor=\"2\" release=\"1\"",
         {1, 2, 1, 0},
         L"FrameInformation|BuildVersion ErroCode = -2146828197 ,Description = Object variable or With block variable "
         L"not set"},
        {L"major=\"70000\" minor=\"2\" release=\"1\" build=\"5\"",
         {0, 2, 1, 5},
         L"FrameInformation|MajorVersion ErroCode = -2146828282 ,Description = Overflow"},
        {L"major=\"1\" minor=\"two\" release=\"1\" build=\"5\"",
         {1, 0, 1, 5},
         L"FrameInformation|MinorVersion ErroCode = -2146828275 ,Description = Type mismatch"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.attributes, c.attributes + std::wcslen(c.attributes)));
        // Replaced before the frame is created, so that the log compared below holds the entry of
        // this case alone.
        dtm = wren::test::FakeGenericDtm::Create();
        CComPtr<_FrameInformation> frame = CreateLoaded<_FrameInformation>(kFrame, Environment(Version(c.attributes)));
        ASSERT_TRUE(frame);
        EXPECT_EQ(Versions(frame.p), c.numbers);
        EXPECT_EQ(LogLines(*dtm), std::vector<std::wstring>{c.entry});
    }
}

// Both classes word the entry alike and differ in the name before the bar, which tells a reader of
// the log whose version was unreadable.
TEST_F(FdtVersionDocument, ParentLogsUnderItsOwnName)
{
    CComPtr<_ParentInformation> parent =
        CreateLoaded<_ParentInformation>(kParent, ConnectResponse(Version(L"major=\"1\" minor=\"2\" release=\"1\"")));
    ASSERT_TRUE(parent);
    short build = -1;
    EXPECT_OK(parent->get_BuildVersion(&build));
    EXPECT_EQ(build, 0);
    const auto lines = LogLines(*dtm);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with(L"ParentInformation|BuildVersion ErroCode = -2146828197 ,Description = "))
        << lines[0];
}

// The same kind of broken text has two outcomes: the frame returns the parser's error to its
// caller, while the parent reports success and leaves its version empty.
TEST_F(FdtVersionDocument, MalformedTextFailsTheFrameWithTheParseErrorButNotTheParent)
{
    CComPtr<_FrameInformation> frame = Create<_FrameInformation>(kFrame);
    ASSERT_TRUE(frame);
    // Init hands over the dtm and has to come before Parse, whose failure is written to that log.
    // The steps are done by hand here because the exact result of Parse is needed afterwards.
    ASSERT_OK(CComQIPtr<IXmlObject>(frame.p)->Init(dtm, nullptr));
    const HRESULT hr = CComQIPtr<IXmlParser>(frame.p)->Parse(CComBSTR(L"<FDT><FrameVersion></FDT>"));
    EXPECT_TRUE(FAILED(hr));
    // Comparing the upper 16 bits shows that the code is from the XML parser's range, without
    // fixing which of its errors is reported.
    EXPECT_EQ(static_cast<unsigned>(hr) & 0xFFFF0000u, static_cast<unsigned>(XML_E_PARSE_BASE) & 0xFFFF0000u)
        << "the parse error's code";
    auto lines = LogLines(*dtm);
    ASSERT_EQ(lines.size(), 1u);
    // Parse failures are logged under DTMFrameInformation, whereas the frame's getters log under
    // FrameInformation.
    EXPECT_TRUE(lines[0].starts_with(L"DTMFrameInformation|IXmlParser_Parse::")) << lines[0];
    // The entry has to contain the returned code as a signed decimal number, so the log and the
    // caller see the same error.
    EXPECT_NE(lines[0].find(L"parseError = " + std::to_wstring(hr) + L",Error Code = 0"), std::wstring::npos)
        << lines[0];

    // Starts an empty log for the parent; otherwise the frame's entry would be counted too.
    dtm = wren::test::FakeGenericDtm::Create();
    CComPtr<_ParentInformation> parent = CreateLoaded<_ParentInformation>(kParent, L"<FDT><ParentVersion></FDT>");
    ASSERT_TRUE(parent);
    lines = LogLines(*dtm);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with(L"ParentInformation|IXmlParser_Parse::")) << lines[0];
    EXPECT_EQ(Versions(parent.p), (std::vector<short>{0, 0, 0, 0}));
    // Still the single entry from the parse: with no version element found, the four getters add
    // nothing.
    EXPECT_EQ(LogLines(*dtm).size(), 1u) << "the getters give 0 silently";
}

}  // namespace
