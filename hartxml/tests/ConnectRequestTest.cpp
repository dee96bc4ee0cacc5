/*
 * Checks how a connect request is filled in and turned into XML text. Each test makes a request
 * from the template or from a small document of its own, calls setters on it, then builds the text
 * and looks into it with XPath or compares it with the text built before. The property setters
 * need the attribute to be there already and fail without it, while LongAddress adds an element
 * and only logs when its parent is missing.
 */
#include "HartXmlTestSupport.h"
#include "hartxml/ConnectRequest.h"

namespace {

using namespace wren::test;

class ConnectRequestTest : public HartXmlTest {
protected:
    // The default document is read anew on each call, so tests do not see each other's changes.
    CComPtr<_ConnectRequest> Request(const std::wstring& xml = Template("ConnectRequest.xml"))
    {
        return Make<_ConnectRequest, HartXml::ConnectRequest>(logger, xml);
    }
};

TEST_F(ConnectRequestTest, BuildsTagAndPollingAddress)
{
    auto request = Request();
    ASSERT_TRUE(request);
    EXPECT_OK(request->put_tag(CComBSTR(L"TT-101")));
    EXPECT_OK(request->put_ShortAddress(5));
    const Checked built(Built(request));
    EXPECT_EQ(built.Text(L"/x:FDT/x:ConnectRequest/@fdt:tag"), L"TT-101");
    EXPECT_EQ(built.Text(L"/x:FDT/x:ConnectRequest/x:ShortAddress/@shortAddress"), L"5");
    // The long address is optional: it stays out of the text until LongAddress is called.
    EXPECT_EQ(built.Count(L"//x:LongAddress"), 0);
}

TEST_F(ConnectRequestTest, LongAddressGoesFirstInTheCommunicationNamespace)
{
    auto request = Request();
    ASSERT_TRUE(request);
    // Arguments go manufacturer, device type, then the three address parts. The -1 is written as
    // it stands, without a range check.
    EXPECT_OK(request->LongAddress(17, 2, 1, 2, -1));
    const Checked built(Built(request));
    EXPECT_EQ(built.Name(L"/x:FDT/x:ConnectRequest/*[1]"), L"LongAddress");
    EXPECT_EQ(built.Name(L"/x:FDT/x:ConnectRequest/*[2]"), L"ShortAddress");
    EXPECT_EQ(built.Text(L"/x:FDT/x:ConnectRequest/x:LongAddress/@manufacturerId"), L"17");
    EXPECT_EQ(built.Text(L"/x:FDT/x:ConnectRequest/x:LongAddress/@deviceTypeId"), L"2");
    EXPECT_EQ(built.Text(L"/x:FDT/x:ConnectRequest/x:LongAddress/@address1"), L"1");
    EXPECT_EQ(built.Text(L"/x:FDT/x:ConnectRequest/x:LongAddress/@address2"), L"2");
    EXPECT_EQ(built.Text(L"/x:FDT/x:ConnectRequest/x:LongAddress/@address3"), L"-1");
    // Each call adds one more.
    EXPECT_OK(request->LongAddress(1, 1, 1, 1, 1));
    // The text in "built" was taken before the second call, so the request has to be built again
    // to see it.
    EXPECT_EQ(Checked(Built(request)).Count(L"/x:FDT/x:ConnectRequest/x:LongAddress"), 2);
}

TEST_F(ConnectRequestTest, LongAddressWithoutRequestElementIsLoggedAndChangesNothing)
{
    const std::wstring other = L"<FDT xmlns='x-schema:FDTHARTCommunicationSchema.xml'><Other/></FDT>";
    auto request = Request(other);
    ASSERT_TRUE(request);
    const std::wstring before = Built(request);
    // Success here does not mean the address was added; the log entry is the one sign of the
    // missing parent.
    EXPECT_OK(request->LongAddress(17, 2, 1, 2, 3));
    EXPECT_EQ(Built(request), before);
    const auto errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].source, L"ConnectRequest::LongAddress");
    EXPECT_EQ(errors[0].text, L"Connect Request Node null");
}

TEST_F(ConnectRequestTest, SetterFailsWithoutItsAttributeAndChangesNothing)
{
    auto request = Request(
        L"<FDT xmlns='x-schema:FDTHARTCommunicationSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
        L"<ConnectRequest tag='x'><ShortAddress/></ConnectRequest></FDT>");
    ASSERT_TRUE(request);
    const std::wstring before = Built(request);
    // "tag" without prefix is not "fdt:tag".
    EXPECT_HR(XMLOBJ_E_OBJECTNOTSET, request->put_tag(CComBSTR(L"T")));
    EXPECT_HR(XMLOBJ_E_OBJECTNOTSET, request->put_ShortAddress(1));
    EXPECT_EQ(Built(request), before);
    // Unlike LongAddress, the property setters report through the HRESULT alone.
    EXPECT_TRUE(Errors().empty());
}

}  // namespace
