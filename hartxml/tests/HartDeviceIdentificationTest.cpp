/*
 * Checks how a device identification document is parsed, validated and handed back. Parsing
 * happens when the object is made or through IXmlParser, and its outcome is asked for with
 * IsParseError and seen in the log and the built text. A document that is malformed or breaks the
 * schemas sets the error flag, logs one entry and leaves nothing to build. The flag is never
 * cleared by a later good parse, so it speaks for the object's whole life and not for the last
 * document.
 */
#include "HartXmlTestSupport.h"
#include "hartxml/HartDeviceIdentification.h"

namespace {

using namespace wren::test;

class HartDeviceIdentificationTest : public HartXmlTest {
protected:
    CComPtr<_HartDeviceIdentification> Identification(const std::wstring& xml)
    {
        return Make<_HartDeviceIdentification, HartXml::HartDeviceIdentification>(logger, xml);
    }

    static HRESULT Parse(IUnknown* object, const std::wstring& xml)
    {
        // Parse belongs to another interface of the same object, so it has to be queried for
        // first.
        CComQIPtr<IXmlParser> parser(object);
        return parser->Parse(CComBSTR(xml));
    }

    static VARIANT_BOOL ParseError(_HartDeviceIdentification* identification)
    {
        // The answer comes through the out parameter; the HRESULT only says whether the question
        // could be asked.
        VARIANT_BOOL isError = VARIANT_FALSE;
        EXPECT_OK(identification->IsParseError(&isError));
        return isError;
    }
};

TEST_F(HartDeviceIdentificationTest, InstanceDocumentLoadsAndIsHandedBack)
{
    auto identification = Identification(Template("DTMDeviceIdentificationInstance.xml"));
    EXPECT_EQ(ParseError(identification), VARIANT_FALSE);
    const Checked built(Built(identification));
    // Matching by local name keeps this check independent of the namespaces in the document.
    EXPECT_EQ(built.Count(L"/*[local-name()='FDT']/*[local-name()='DeviceTypeIdentSet']"), 1);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(HartDeviceIdentificationTest, InstanceDocumentIsValidatedAgainstTheIdentificationSchemas)
{
    const std::wstring instance = Template("DTMDeviceIdentificationInstance.xml");
    struct Case {
        const char* label;
        std::wstring from;  // a part of the instance document...
        std::wstring to;    // ...replaced by this
        bool valid;
    };
    // Each bad row makes one change to the valid instance, so that change alone can cause the
    // rejection. In "5B1G", for example, the G is no hex digit. The first row changes nothing and
    // shows that the instance itself passes.
    const Case cases[] = {
        {"the instance as installed", L"", L"", true},
        {"wrong type of the device type id", L"dtmDevTypeID=\"4FEB710B-DFB4-40C9-B285-4EBDE59FB998\"",
         L"dtmDevTypeID=\"Wren\"", false},
        {"wrong type of a HART criterion", L"value=\"5B1F\"", L"value=\"5B1G\"", false},
        {"missing required attribute", L" protocolId=\"036D1498-387B-11D4-86E1-00E0987270B9\"", L"", false},
        {"unknown element", L"</DeviceTypeIdentification>", L"<Extra/></DeviceTypeIdentification>", false},
        {"unknown HART criterion", L"<hartident:DeviceRevision", L"<hartident:SoftwareRevision", false},
    };
    // Loaded once and used for all rows.
    CComPtr<IXMLDOMSchemaCollection> schemas = FdtSchemas();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh logger for each row, set before the object is made, so that the count of errors
        // below covers this row alone.
        logger = wren::test::FakeGenericDtm::Create();
        std::wstring text = instance;
        if (!c.from.empty()) {
            const std::size_t at = text.find(c.from);
            // If the instance no longer held this part, the row would test an unchanged document,
            // so the test stops here instead.
            ASSERT_NE(at, std::wstring::npos);
            text.replace(at, c.from.size(), c.to);
        }
        auto identification = Make<_HartDeviceIdentification, HartXml::HartDeviceIdentification>(logger, text, schemas);
        EXPECT_EQ(ParseError(identification), c.valid ? VARIANT_FALSE : VARIANT_TRUE);
        const auto errors = Errors();
        if (c.valid) {
            EXPECT_TRUE(errors.empty());
            EXPECT_EQ(Checked(Built(identification)).Count(L"//*[local-name()='IdentSet']"), 1);
        } else {
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_EQ(errors[0].source, L"HartDeviceIdentification");
            // Searching backwards from position 0 can match only at the start, so this tests for
            // the prefix and leaves the parser's own wording open.
            EXPECT_EQ(errors[0].text.rfind(L"IXmlParser_Parse::", 0), 0u);
            EXPECT_EQ(Built(identification), L"");
        }
    }
}

TEST_F(HartDeviceIdentificationTest, MalformedTextIsAParseError)
{
    auto identification = Identification(L"<FDT><unclosed></FDT>");
    EXPECT_EQ(ParseError(identification), VARIANT_TRUE);
    EXPECT_EQ(Built(identification), L"");
    const auto errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].source, L"HartDeviceIdentification");
    EXPECT_EQ(errors[0].text.rfind(L"IXmlParser_Parse::", 0), 0u);
    // Something must follow the prefix, namely the reason for the failure.
    EXPECT_GT(errors[0].text.size(), std::wstring_view(L"IXmlParser_Parse::").size());
}

TEST_F(HartDeviceIdentificationTest, TheFlagStaysSetAfterALaterGoodParse)
{
    auto identification = Identification(L"not xml");
    // The second parse succeeds on its own; the flag below still stems from the first text.
    EXPECT_OK(Parse(identification, Template("DTMDeviceIdentificationInstance.xml")));
    EXPECT_EQ(ParseError(identification), VARIANT_TRUE);
}

TEST_F(HartDeviceIdentificationTest, ParseBeforeInitFailsSilentlyAndSetsTheFlag)
{
    CComPtr<_HartDeviceIdentification> identification;
    // Created without Make, so the object has no logger. The fixture's logger stays empty below
    // because the object cannot reach it.
    ASSERT_OK(HartXml::HartDeviceIdentification::CreateInstance(nullptr, IID__HartDeviceIdentification,
                                                                reinterpret_cast<void**>(&identification)));
    EXPECT_HR(XMLOBJ_E_OBJECTNOTSET, Parse(identification, Template("DTMDeviceIdentificationInstance.xml")));
    // The document itself is valid: the flag is set because the parse could not run, not because
    // of its content.
    EXPECT_EQ(ParseError(identification), VARIANT_TRUE);
    std::wstring text;
    EXPECT_HR(XMLOBJ_E_OBJECTNOTSET, BuildText(identification, &text));
    EXPECT_TRUE(logger->LogEntries().empty());
}

}  // namespace
