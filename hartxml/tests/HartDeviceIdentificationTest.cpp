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
        CComQIPtr<IXmlParser> parser(object);
        return parser->Parse(CComBSTR(xml));
    }

    static VARIANT_BOOL ParseError(_HartDeviceIdentification* identification)
    {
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
    EXPECT_EQ(built.Count(L"/*[local-name()='FDT']/*[local-name()='DeviceTypeIdentSet']"), 1);
    EXPECT_TRUE(Errors().empty());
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
    EXPECT_GT(errors[0].text.size(), std::wstring_view(L"IXmlParser_Parse::").size());
}

TEST_F(HartDeviceIdentificationTest, TheFlagStaysSetAfterALaterGoodParse)
{
    auto identification = Identification(L"not xml");
    EXPECT_OK(Parse(identification, Template("DTMDeviceIdentificationInstance.xml")));
    EXPECT_EQ(ParseError(identification), VARIANT_TRUE);
}

TEST_F(HartDeviceIdentificationTest, ParseBeforeInitFailsSilentlyAndSetsTheFlag)
{
    CComPtr<_HartDeviceIdentification> identification;
    ASSERT_OK(HartXml::HartDeviceIdentification::CreateInstance(nullptr, IID__HartDeviceIdentification,
                                                                reinterpret_cast<void**>(&identification)));
    EXPECT_HR(XMLOBJ_E_OBJECTNOTSET, Parse(identification, Template("DTMDeviceIdentificationInstance.xml")));
    EXPECT_EQ(ParseError(identification), VARIANT_TRUE);
    std::wstring text;
    EXPECT_HR(XMLOBJ_E_OBJECTNOTSET, BuildText(identification, &text));
    EXPECT_TRUE(logger->LogEntries().empty());
}

}  // namespace
