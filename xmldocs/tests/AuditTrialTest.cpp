/*
 * Checks how an audit trail document records events: each test creates an object, in most cases
 * loads a text into it, calls its event methods and queries the text it builds through XPath. The
 * log is compared as well, because an event that fails after Init still returns success and shows
 * its failure only there. Before Init the failure comes back as the result instead.
 */
#include "xmldocs/tests/XmlDocsTestSupport.h"

namespace {

using namespace wren::test;

// XPath matches an unprefixed name only to elements without a namespace, so the paths need these
// prefixes even where the document uses a default namespace.
constexpr wchar_t kNamespaces[] =
    L"xmlns:a='x-schema:DTMAuditTrailSchema.xml' xmlns:d='x-schema:FDTDataTypesSchema.xml'";
constexpr wchar_t kEvents[] = L"a:FDT/a:AuditTrailEvent";

class AuditTrialDocument : public RegisteredLibraryTest {
protected:
    CComPtr<_AuditTrial> LoadTemplate()
    {
        return CreateLoaded<_AuditTrial>(L"AuditTrial", ReadTemplate("AuditTrial.xml"));
    }
};

TEST_F(AuditTrialDocument, ParseDropsTheTemplatesSampleEvent)
{
    auto audit = LoadTemplate();
    XmlView view(BuildText(audit), kNamespaces);
    EXPECT_TRUE(view.Loaded());
    EXPECT_EQ(view.Count(kEvents), 0);
    // The root has to outlast the sample event, since the paths expect new events directly beneath
    // it.
    EXPECT_EQ(view.Count(L"a:FDT"), 1);
}

TEST_F(AuditTrialDocument, EventsFollowInCallOrderEachWithItsOwnValues)
{
    auto audit = LoadTemplate();
    ASSERT_OK(audit->VariableEvent(CComBSTR(L"sensor1_units"), CComBSTR(L"degC"), CComBSTR(L"degF")));
    ASSERT_OK(audit->VariableEvent(CComBSTR(L"damping"), CComBSTR(L""), CComBSTR(L"")));
    ASSERT_OK(audit->FunctionEvent(CComBSTR(L"Master reset")));
    XmlView view(BuildText(audit), kNamespaces);
    ASSERT_EQ(view.Count(kEvents), 3);
    const std::wstring first = std::wstring(kEvents) + L"[1]/a:AuditTrailVariableEvent";
    EXPECT_EQ(view.Attribute(first, L"fdt:name"), L"sensor1_units");
    EXPECT_EQ(view.ChildNames(first), (std::vector<std::wstring>{L"ChangedFrom", L"ChangedTo"}));
    EXPECT_EQ(view.Attribute(first + L"/a:ChangedFrom/a:AuditTrailVariable", L"fdt:display"), L"degC");
    EXPECT_EQ(view.Attribute(first + L"/a:ChangedTo/a:AuditTrailVariable", L"fdt:display"), L"degF");
    const std::wstring second = std::wstring(kEvents) + L"[2]/a:AuditTrailVariableEvent";
    EXPECT_EQ(view.Attribute(second, L"fdt:name"), L"damping");
    EXPECT_EQ(view.Attribute(second + L"/a:ChangedFrom/a:AuditTrailVariable", L"fdt:display"), L"");
    EXPECT_EQ(view.Attribute(second + L"/a:ChangedTo/a:AuditTrailVariable", L"fdt:display"), L"");
    EXPECT_EQ(view.Attribute(std::wstring(kEvents) + L"[3]/a:AuditTrailFunctionEvent", L"fdt:display"),
              L"Master reset");
    EXPECT_TRUE(dtm->LogEntries().empty());
}

TEST_F(AuditTrialDocument, TemplateWithoutRootElementLogsAndAddsNothing)
{
    // The text is well formed and in the expected namespace, so it loads; only the root's name
    // keeps a:FDT from being found.
    auto audit = CreateLoaded<_AuditTrial>(L"AuditTrial", L"<Other xmlns=\"x-schema:DTMAuditTrailSchema.xml\"/>");
    const std::wstring before = BuildText(audit);
    EXPECT_OK(audit->FunctionEvent(CComBSTR(L"f")));
    EXPECT_OK(audit->VariableEvent(CComBSTR(L"v"), CComBSTR(L"1"), CComBSTR(L"2")));
    EXPECT_EQ(BuildText(audit), before);
    const std::wstring description =
        L"ErroCode = -2146828197 ,Description = Object variable or With block variable not set";
    // Each call leaves three lines. The second is the label plus the parse error reason, empty
    // here because the text loaded; the third repeats the label as error label and shows
    // 0x800A005B as a signed number.
    EXPECT_EQ(LogLines(*dtm), (std::vector<std::wstring>{
                                  L"AuditTrial|FunctionEvent::nodeFDT is NULL",
                                  L"AuditTrial|FunctionEvent::",
                                  L"AuditTrial|FunctionEvent::FunctionEvent::" + description,
                                  L"AuditTrial|VariableEvent fdt:FDT is null",
                                  L"AuditTrial|VariableEvent::",
                                  L"AuditTrial|VariableEvent::VariableEvent::" + description,
                              }));
}

TEST_F(AuditTrialDocument, EventsBeforeInitFailAndLogNothing)
{
    auto audit = Create<_AuditTrial>(L"AuditTrial");
    // Without a logger HandleFailure fails itself, so the caller gets the error rather than S_OK.
    EXPECT_HR(XMLOBJ_E_OBJECTNOTSET, audit->FunctionEvent(CComBSTR(L"f")));
    EXPECT_TRUE(dtm->LogEntries().empty());
}

}  // namespace
