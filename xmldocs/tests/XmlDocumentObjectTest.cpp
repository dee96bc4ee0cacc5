// The document object frame through a document class of the tests' own.

#include "testsupport/TestThread.h"
#include "testsupport/ThreadCheckCapture.h"
#include "xmldocs/frame/XmlDocumentComObject.h"
#include "xmldocs/tests/XmlDocsTestSupport.h"

#include <cmath>

namespace {

using wren::test::LogLines;
using wren::test::XmlView;

// An interface ID for the tests' own interface, which the COM map below needs to answer a query
// for it.
DECLARE_IID(_TestDocument, "6F0D4B1E-3C52-4C8B-9E41-2B7A0E5D8C11");
// Adds no methods: the tests call the frame's helpers directly on the class.
struct _TestDocument : IDispatch {
protected:
    // Protected and not virtual, so nobody can delete an object through the interface pointer; its
    // lifetime is ruled by Release.
    ~_TestDocument() = default;
};

// Exposes the frame's helpers to the tests.
class TestDocument : public XmlDocumentComObject<_TestDocument> {
public:
    BEGIN_COM_MAP(TestDocument)
        COM_INTERFACE_ENTRY(_TestDocument)
        XML_DOCUMENT_INTERFACE_ENTRIES(_TestDocument)
    END_COM_MAP()

    HRESULT ParseText(BSTR xmlData) override
    {
        // Lets one class cover both ways of parsing. A test that wants the fixed list form must
        // set fixedNamespaces before it calls Load.
        return fixedNamespaces.empty() ? ParseCommonForm(xmlData) : ParseFixedListForm(xmlData, fixedNamespaces);
    }

    using XmlDocumentObject::AddAttribute;
    using XmlDocumentObject::CreateElement;
    using XmlDocumentObject::CreateElementWithNameSpace;
    using XmlDocumentObject::GetBool;
    using XmlDocumentObject::GetDate;
    using XmlDocumentObject::GetLong;
    using XmlDocumentObject::GetShort;
    using XmlDocumentObject::GetString;
    using XmlDocumentObject::HandleFailure;
    using XmlDocumentObject::PutBool;
    using XmlDocumentObject::PutLong;
    using XmlDocumentObject::PutShort;
    using XmlDocumentObject::PutString;
    using XmlDocumentObject::SelectElement;
    using XmlDocumentObject::SelectNode;

    // Prefix bindings in the SelectionNamespaces form; empty selects the common form.
    std::wstring fixedNamespaces;

protected:
    // The text is the source name that log entries of this object carry.
    TestDocument() : XmlDocumentComObject(L"TestDocument") {}
};

// Each attribute serves a conversion case: a number with a leading space, one too large for a
// short, a word, and two spellings of true. The two Other elements show which one is taken when
// several match.
constexpr wchar_t kDocument[] =
    L"<FDT xmlns=\"x-schema:TestSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">"
    L"<Item text=\"hello\" number=\" 12\" big=\"70000\" word=\"abc\" flag=\"true\" one=\"1\" fdt:tag=\"T1\"/>"
    L"<fdt:Other name=\"first\"/><fdt:Other name=\"second\"/>"
    L"</FDT>";

// In the common form fdt stands for the namespace of the root element, here TestSchema.xml,
// although the document itself binds fdt to the data types schema.
constexpr XmlNodePath kItem = XmlNodePath::XPath(L"fdt:FDT/fdt:Item");

class XmlDocumentFrame : public ::testing::Test {
protected:
    // Init has to come first, because Parse fails without it. If Init fails, its result is
    // returned and nothing is parsed.
    HRESULT Load(const wchar_t* text = kDocument)
    {
        HRESULT hr = document->Init(dtm, nullptr);
        if (SUCCEEDED(hr)) hr = document->Parse(CComBSTR(text));
        return hr;
    }
    // Also requires Build to succeed, so comparing the result with an empty text means a
    // successful build of an empty document.
    std::wstring Built()
    {
        CComBSTR xml;
        EXPECT_OK(document->Build(&xml));
        return xml.str();
    }

    // Declared before document and therefore destroyed after it, so the fixture still holds the
    // logger when it lets go of the document.
    CComPtr<wren::test::FakeGenericDtm> dtm = wren::test::FakeGenericDtm::Create();
    CComPtr<CComObject<TestDocument>> document = MakeComObject<TestDocument>();
};

// The expected text is produced by a plain DOM and not written out, because a DOM may serialize a
// document differently from its source.
TEST_F(XmlDocumentFrame, BuildAfterParseGivesTheDocumentAsTheDomWritesIt)
{
    ASSERT_OK(Load());
    CComPtr<IXMLDOMDocument2> reference;
    ASSERT_OK(CreateXmlDocument(&reference));
    VARIANT_BOOL loaded = VARIANT_FALSE;
    ASSERT_OK(reference->loadXML(CComBSTR(kDocument), &loaded));
    CComBSTR expected;
    ASSERT_OK(reference->get_xml(&expected));
    EXPECT_EQ(Built(), expected.str());
    EXPECT_TRUE(dtm->LogEntries().empty());
}

// The common form reports malformed text to the caller and also logs it, once and at error level.
TEST_F(XmlDocumentFrame, CommonParseOfMalformedTextLogsOnceAndFails)
{
    EXPECT_HR(XMLOBJ_E_OBJECTNOTSET, Load(L"<FDT><unclosed></FDT>"));
    const auto lines = LogLines(*dtm);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with(L"TestDocument|IXmlParser_Parse::")) << lines[0];
    // A longer entry than the fixed beginning proves that a reason follows, without pinning its
    // wording.
    EXPECT_GT(lines[0].size(), std::wstring(L"TestDocument|IXmlParser_Parse::").size()) << "no reason given";
    EXPECT_EQ(dtm->LogEntries()[0].level, wren::test::LogLevel::Error);
    EXPECT_EQ(Built(), L"");
}

// In the fixed list form the same kind of error is logged, but Parse succeeds. A caller notices it
// when a later read fails.
TEST_F(XmlDocumentFrame, FixedListParseOfMalformedTextLogsAndSucceedsWithAnEmptyDocument)
{
    document->fixedNamespaces = L"xmlns:fdt='x-schema:TestSchema.xml'";
    EXPECT_OK(Load(L"not xml at all"));
    EXPECT_EQ(LogLines(*dtm).size(), 1u);
    CComBSTR text;
    EXPECT_HR(XMLOBJ_E_OBJECTNOTSET, document->GetString(kItem, L"text", &text));
    EXPECT_EQ(Built(), L"");
}

// Here the queries use the listed prefixes alone: t and d work although the document does not
// declare them, and fdt fails although it does.
TEST_F(XmlDocumentFrame, FixedListFormBindsItsOwnPrefixesWhateverTheDocumentWrites)
{
    document->fixedNamespaces = L"xmlns:t='x-schema:TestSchema.xml' xmlns:d='x-schema:FDTDataTypesSchema.xml'";
    ASSERT_OK(Load());
    CComBSTR name;
    EXPECT_OK(document->GetString(XmlNodePath::XPath(L"t:FDT/d:Other"), L"name", &name));
    EXPECT_EQ(name.str(), L"first");
    CComBSTR text;
    EXPECT_TRUE(FAILED(document->GetString(kItem, L"text", &text))) << "fdt is not bound here";
}

// Covers reading, writing, selecting, building and error handling. Before Init the object has
// neither document nor logger, so even HandleFailure can do no more than return the error.
TEST_F(XmlDocumentFrame, EveryCallBeforeInitFailsAsObjectNotSetAndLogsNothing)
{
    CComBSTR text;
    short number = 0;
    CComBSTR xml;
    CComPtr<IXMLDOMElement> element;
    EXPECT_HR(XMLOBJ_E_OBJECTNOTSET, document->Parse(CComBSTR(kDocument)));
    EXPECT_HR(XMLOBJ_E_OBJECTNOTSET, document->Build(&xml));
    EXPECT_HR(XMLOBJ_E_OBJECTNOTSET, document->GetString(kItem, L"text", &text));
    EXPECT_HR(XMLOBJ_E_OBJECTNOTSET, document->PutShort(kItem, L"number", 3));
    EXPECT_HR(XMLOBJ_E_OBJECTNOTSET, document->GetShort(XmlNodePath::Tag(L"Item"), L"number", &number));
    EXPECT_HR(XMLOBJ_E_OBJECTNOTSET, document->SelectElement(L"fdt:FDT", &element));
    EXPECT_HR(XMLOBJ_E_OBJECTNOTSET, document->HandleFailure(L"Label::", L"Label::", E_FAIL));
    EXPECT_TRUE(dtm->LogEntries().empty());
}

// A second Init with valid arguments succeeds and starts over with an empty document; content
// parsed earlier is gone.
TEST_F(XmlDocumentFrame, SecondInitDropsTheFirstDocument)
{
    ASSERT_OK(Load());
    ASSERT_OK(document->Init(dtm, nullptr));
    EXPECT_EQ(Built(), L"");
    CComBSTR text;
    EXPECT_HR(XMLOBJ_E_OBJECTNOTSET, document->GetString(XmlNodePath::Tag(L"Item"), L"text", &text));
}

// A DOM document is passed where a schema collection belongs. Init refuses it and also drops the
// document loaded before, so the object behaves as it does before the first Init.
TEST_F(XmlDocumentFrame, InitWithAnObjectThatIsNoSchemaCollectionFailsAndKeepsNoDocument)
{
    ASSERT_OK(Load());
    CComPtr<IXMLDOMDocument2> notACollection;
    ASSERT_OK(CreateXmlDocument(&notACollection));
    EXPECT_HR(E_INVALIDARG, document->Init(dtm, notACollection));
    CComBSTR xml;
    EXPECT_HR(XMLOBJ_E_OBJECTNOTSET, document->Build(&xml));
    EXPECT_HR(XMLOBJ_E_OBJECTNOTSET, document->Parse(CComBSTR(kDocument)));

    // The object is not spoiled by the failed Init: another one with a real collection makes it
    // usable again.
    CComPtr<IXMLDOMSchemaCollection> schemas;
    ASSERT_OK(CreateXmlSchemaCollection(&schemas));
    ASSERT_OK(document->Init(dtm, schemas));
    EXPECT_OK(document->Parse(CComBSTR(kDocument)));
}

// The root uses the prefix r, yet kItem still finds the item through fdt, because the binding
// follows the namespace and not the spelling.
TEST_F(XmlDocumentFrame, PrefixFdtStandsForTheRootNamespaceWhateverTheDocumentWritesForIt)
{
    ASSERT_OK(Load(L"<r:FDT xmlns:r=\"x-schema:Other.xml\"><r:Item text=\"x\"/></r:FDT>"));
    CComBSTR text;
    EXPECT_OK(document->GetString(kItem, L"text", &text));
    EXPECT_EQ(text.str(), L"x");
}

// The bindings are handed to the DOM as text with quoted values. An apostrophe inside the
// namespace would end a value quoted with apostrophes, so this case needs different quoting.
TEST_F(XmlDocumentFrame, RootNamespaceIsBoundAsAValueEvenWithAnApostrophe)
{
    ASSERT_OK(Load(L"<FDT xmlns=\"x-schema:it's.xml\"><Item text=\"x\"/></FDT>"));
    CComBSTR text;
    EXPECT_OK(document->GetString(kItem, L"text", &text));
    EXPECT_EQ(text.str(), L"x");
}

// The result of the load is deliberately left open; what counts is that the item cannot be read.
TEST_F(XmlDocumentFrame, RootWithoutTheExpectedNamespaceFindsNothing)
{
    (void)Load(L"<FDT><Item text=\"x\"/></FDT>");
    CComBSTR text;
    EXPECT_TRUE(FAILED(document->GetString(kItem, L"text", &text)));
}

// A tag path compares the name as it stands in the text: fdt:Other matches and Other does not.
// Attributes follow the same rule, so fdt:tag cannot be read as tag.
TEST_F(XmlDocumentFrame, TagPathsAndAttributesMatchNamesAsWritten)
{
    ASSERT_OK(Load());
    CComBSTR name, tag, plain, unprefixed;
    EXPECT_OK(document->GetString(XmlNodePath::Tag(L"fdt:Other"), L"name", &name));
    EXPECT_EQ(name.str(), L"first") << "the first element of the tag";
    EXPECT_HR(XMLOBJ_E_OBJECTNOTSET, document->GetString(XmlNodePath::Tag(L"Other"), L"name", &plain));
    EXPECT_OK(document->GetString(kItem, L"fdt:tag", &tag));
    EXPECT_EQ(tag.str(), L"T1");
    EXPECT_HR(XMLOBJ_E_OBJECTNOTSET, document->GetString(kItem, L"tag", &unprefixed));
}

// One getter call with its expected outcome. The type selects the getter, and a double can hold
// the results of all three without loss.
struct Conversion {
    const wchar_t* attribute;
    VARTYPE type;
    HRESULT result;
    double value;
};

TEST_F(XmlDocumentFrame, GettersConvertAsAutomationDoes)
{
    ASSERT_OK(Load());
    // The text 12 converts despite its leading space. 70000 exceeds the largest short, 32767, and
    // overflows there but fits a LONG. VARIANT_TRUE is -1, so the attribute with the text 1 reads
    // as -1 and not as 1.
    const Conversion cases[] = {
        {L"number", VT_I2, S_OK, 12},
        {L"big", VT_I2, XMLOBJ_E_OVERFLOW, 0},
        {L"big", VT_I4, S_OK, 70000},
        {L"word", VT_I4, XMLOBJ_E_TYPEMISMATCH, 0},
        {L"flag", VT_BOOL, S_OK, VARIANT_TRUE},
        {L"one", VT_BOOL, S_OK, VARIANT_TRUE},
        {L"word", VT_BOOL, XMLOBJ_E_TYPEMISMATCH, 0},
        {L"missing", VT_I4, XMLOBJ_E_OBJECTNOTSET, 0},
    };
    for (const Conversion& c : cases) {
        // Narrows the name character by character, which is enough because the attribute names
        // here are plain ASCII.
        SCOPED_TRACE(std::string(c.attribute, c.attribute + std::wcslen(c.attribute)) + " as " +
                     std::to_string(c.type));
        // Starts as a failure, so a getter that was not called cannot pass for a success.
        HRESULT hr = E_FAIL;
        double value = 0;
        if (c.type == VT_I2) {
            short v = 0;
            hr = document->GetShort(kItem, c.attribute, &v);
            value = v;
        } else if (c.type == VT_I4) {
            LONG v = 0;
            hr = document->GetLong(kItem, c.attribute, &v);
            value = v;
        } else {
            VARIANT_BOOL v = VARIANT_FALSE;
            hr = document->GetBool(kItem, c.attribute, &v);
            value = v;
        }
        EXPECT_HR(c.result, hr);
        EXPECT_EQ(value, c.value);
    }
}

// A put changes an attribute that exists and does not create one; a missing attribute and a
// missing element both fail.
TEST_F(XmlDocumentFrame, PutsChangeExistingAttributesOnly)
{
    ASSERT_OK(Load());
    ASSERT_OK(document->PutString(kItem, L"text", CComBSTR(L"changed")));
    ASSERT_OK(document->PutLong(kItem, L"big", -5));
    // Taken after the two successful puts, so the comparison below concerns just the failed ones.
    const std::wstring before = Built();
    EXPECT_HR(XMLOBJ_E_OBJECTNOTSET, document->PutString(kItem, L"absent", CComBSTR(L"x")));
    EXPECT_HR(XMLOBJ_E_OBJECTNOTSET,
              document->PutString(XmlNodePath::XPath(L"fdt:FDT/fdt:None"), L"text", CComBSTR(L"x")));
    EXPECT_EQ(Built(), before) << "a failed put leaves the document unchanged";
    XmlView view(before, L"xmlns:t='x-schema:TestSchema.xml'");
    EXPECT_EQ(view.Attribute(L"t:FDT/t:Item", L"text"), L"changed");
    EXPECT_EQ(view.Attribute(L"t:FDT/t:Item", L"big"), L"-5");
    EXPECT_EQ(view.Attribute(L"t:FDT/t:Item", L"absent"), wren::test::kMissing);
}

// Each call writes two entries, the reason alone and then the details, which makes four for two
// calls. The code is the whole result printed as a signed number: 0x800A005B appears as
// -2146828197 and not as the error number 91.
TEST_F(XmlDocumentFrame, HandlerLogsReasonThenTheSignedResultCodeNotTheRunTimeErrorNumber)
{
    ASSERT_OK(Load());
    // The handler returns success once it has logged, so the error passed in does not reach its
    // caller.
    EXPECT_OK(document->HandleFailure(L"StatusEntry::", L"Entry::", XMLOBJ_E_OBJECTNOTSET));
    EXPECT_OK(document->HandleFailure(L"Other::", L"Other::", E_FAIL));
    const auto lines = LogLines(*dtm);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], L"TestDocument|StatusEntry::");
    EXPECT_EQ(lines[1],
              L"TestDocument|StatusEntry::Entry::ErroCode = -2146828197 ,Description = Object variable or With block "
              L"variable "
              L"not set");
    EXPECT_EQ(lines[3], L"TestDocument|Other::Other::ErroCode = -2147467259 ,Description = Unspecified error");
}

// The one result the handler passes on here is that of the logger: E_ACCESSDENIED comes back, not
// the E_FAIL that was to be logged.
TEST_F(XmlDocumentFrame, HandlerFailsWithTheLoggersFailure)
{
    ASSERT_OK(Load());
    dtm->Recorder().SetResult(L"IGenericDtm::Error", E_ACCESSDENIED);
    EXPECT_HR(E_ACCESSDENIED, document->HandleFailure(L"A::", L"A::", E_FAIL));
}

TEST_F(XmlDocumentFrame, ElementProceduresAppendInTheirNamespaceOrWithout)
{
    ASSERT_OK(Load());
    CComPtr<IXMLDOMElement> root, withNamespace, withoutNamespace;
    ASSERT_OK(document->SelectElement(L"fdt:FDT", &root));
    ASSERT_OK(
        document->CreateElementWithNameSpace(root, L"fdt:Status", L"x-schema:FDTDataTypesSchema.xml", &withNamespace));
    // No namespace is given, just a prefixed name. The checks below show where it ends up once the
    // text is read again.
    ASSERT_OK(document->CreateElement(root, L"fdt:Unit", &withoutNamespace));
    ASSERT_OK(document->AddAttribute(withNamespace, L"index", L"1"));
    // Adding an attribute that is already there replaces its value, so the element keeps a single
    // index, now 2.
    ASSERT_OK(document->AddAttribute(withNamespace, L"index", L"2"));
    ASSERT_OK(document->AddAttribute(withoutNamespace, L"fdt:name", L"unit"));
    const std::wstring xml = Built();
    // The view parses the text afresh, so namespaces come from the declarations in the text and
    // not from the nodes in memory. That is why the Unit element is found under d: the root
    // declares its prefix.
    XmlView view(xml, L"xmlns:t='x-schema:TestSchema.xml' xmlns:d='x-schema:FDTDataTypesSchema.xml'");
    EXPECT_EQ(view.ChildNames(L"t:FDT"),
              (std::vector<std::wstring>{L"Item", L"fdt:Other", L"fdt:Other", L"fdt:Status", L"fdt:Unit"}));
    EXPECT_EQ(view.NamespaceOf(L"t:FDT/d:Status"), L"x-schema:FDTDataTypesSchema.xml");
    EXPECT_EQ(view.Attribute(L"t:FDT/d:Status", L"index"), L"2") << "the attribute is replaced";
    EXPECT_EQ(view.AttributeNames(L"t:FDT/d:Status"), std::vector<std::wstring>{L"index"});
    EXPECT_EQ(view.Attribute(L"t:FDT/d:Unit", L"fdt:name"), L"unit")
        << "a prefixed element binds to the prefix where it is put";
    // The exact text shows that the element carries no namespace declaration of its own.
    EXPECT_NE(xml.find(L"<fdt:Unit fdt:name=\"unit\"/>"), std::wstring::npos) << xml;
}

// A null parent, as a failed selection would leave it, gives an error result and not a crash.
TEST_F(XmlDocumentFrame, ElementProceduresNeedAParent)
{
    ASSERT_OK(Load());
    CComPtr<IXMLDOMElement> element;
    EXPECT_HR(XMLOBJ_E_OBJECTNOTSET, document->CreateElement(nullptr, L"a", &element));
    EXPECT_HR(XMLOBJ_E_OBJECTNOTSET, document->CreateElementWithNameSpace(nullptr, L"a", L"x-schema:A.xml", &element));
    EXPECT_HR(XMLOBJ_E_OBJECTNOTSET, document->AddAttribute(nullptr, L"a", L"b"));
}

// For results in the 0x800A range the number is the low word: 0x800A005B gives 0x5B, which is 91.
// Another result, such as E_INVALIDARG, is returned whole as a signed number.
TEST(XmlObjectErrors, NumbersAndDescriptions)
{
    EXPECT_EQ(XMLOBJ_E_OBJECTNOTSET, HResultOf(0x800A005B));
    EXPECT_EQ(XmlErrorNumber(XMLOBJ_E_OBJECTNOTSET), 91);
    EXPECT_EQ(XmlErrorNumber(XMLOBJ_E_TYPEMISMATCH), 13);
    EXPECT_EQ(XmlErrorNumber(E_INVALIDARG), -2147024809);
    EXPECT_EQ(XmlErrorDescription(XMLOBJ_E_OVERFLOW), L"Overflow");
    // The wording comes from elsewhere and is not pinned; it just must not be empty.
    EXPECT_FALSE(XmlErrorDescription(E_OUTOFMEMORY).empty());
}

}  // namespace

namespace {

// The call on the thread of the test raises no fault, the same call on a second thread raises one.
// The check reports and does not block: Build still returns its usual result there.
TEST_F(XmlDocumentFrame, CallFromAnotherThreadFiresTheThreadCheck)
{
#ifdef NDEBUG
    GTEST_SKIP() << "the checker checks in debug builds only";
#endif
    // Has to exist before the calls, so that a fault is collected and can be counted.
    wren::test::ThreadCheckCapture capture;
    CComBSTR xml;
    EXPECT_HR(XMLOBJ_E_OBJECTNOTSET, document->Build(&xml));
    EXPECT_TRUE(capture.Faults().empty());
    wren::test::TestThread([&] { EXPECT_HR(XMLOBJ_E_OBJECTNOTSET, document->Build(&xml)); }).Join();
    const auto faults = capture.Faults();
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_TRUE(faults[0].starts_with("XmlDocumentObject called on thread ")) << faults[0];
}

// A parse releases the object from its thread, and the next caller becomes the owner. Build on
// this thread, parse, then Build on another thread gives no fault; a further Build back on this
// thread gives the first one.
TEST_F(XmlDocumentFrame, ParsedDocumentBelongsToTheThreadItIsHandedTo)
{
#ifdef NDEBUG
    GTEST_SKIP() << "the checker checks in debug builds only";
#endif
    wren::test::ThreadCheckCapture capture;
    CComQIPtr<IXmlParser> parser(document);
    ASSERT_TRUE(parser);
    CComBSTR xml;
    EXPECT_HR(XMLOBJ_E_OBJECTNOTSET, document->Build(&xml));
    // Init was not called, so the parse cannot succeed, and its result is ignored. The handover is
    // expected all the same.
    static_cast<void>(parser->Parse(CComBSTR(L"<x/>")));
    // Join waits for the other thread to end, so xml is not used by two threads at once.
    wren::test::TestThread([&] { static_cast<void>(document->Build(&xml)); }).Join();
    EXPECT_TRUE(capture.Faults().empty()) << "a parse hands the document over";
    static_cast<void>(document->Build(&xml));
    EXPECT_EQ(capture.Faults().size(), 1u) << "the thread it was handed to owns it";
}

}  // namespace
