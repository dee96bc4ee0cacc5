/*
 * Checks how a connect response is read. Parsed() makes a response from XML text, and the tests
 * call its getters and compare the HRESULT as well as the out value. Getters differ in what they
 * do about missing parts: connection data such as the manufacturer id fails and is reset to 0, the
 * flags answer false, and the error descriptor and error data succeed with placeholder values.
 * Error details are read from an error element directly under the root, not from one nested in the
 * response.
 */
#include "HartXmlTestSupport.h"
#include "hartxml/ConnectResponse.h"

namespace {

using namespace wren::test;

// A full response with both kinds of address and no error element. Only the tag carries the fdt
// prefix; the other attributes are in no namespace. The device type 23327 is beyond a byte but
// still below 32767, so it fits the short that the getter fills.
constexpr const wchar_t* kConnected =
    L"<FDT xmlns='x-schema:FDTHARTCommunicationSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
    L"<ConnectResponse fdt:tag='TT-101' preambleCount='5' primaryMaster='1' communicationReference='ref-1'>"
    L"<ShortAddress shortAddress='3'/>"
    L"<LongAddress manufacturerId='17' deviceTypeId='23327' address1='1' address2='2' address3='3'/>"
    L"</ConnectResponse></FDT>";

class ConnectResponseTest : public HartXmlTest {
protected:
    CComPtr<_ConnectResponse> Parsed(const std::wstring& xml)
    {
        return Make<_ConnectResponse, HartXml::ConnectResponse>(logger, xml);
    }
};

TEST_F(ConnectResponseTest, GivesTheConnectionsData)
{
    auto response = Parsed(kConnected);
    ASSERT_TRUE(response);
    CComBSTR tag, reference;
    EXPECT_OK(response->get_tag(&tag));
    EXPECT_EQ(tag.str(), L"TT-101");
    EXPECT_OK(response->get_CommunicationReference(&reference));
    EXPECT_EQ(reference.str(), L"ref-1");
    // One variable serves all the number getters; each expected value differs from the one before
    // it, so a getter that writes nothing is noticed.
    short value = 0;
    EXPECT_OK(response->get_PreambleCount(&value));
    EXPECT_EQ(value, 5);
    EXPECT_OK(response->get_ShortAddress(&value));
    EXPECT_EQ(value, 3);
    VARIANT_BOOL flag = VARIANT_FALSE;
    EXPECT_OK(response->get_PrimaryMaster(&flag));
    EXPECT_EQ(flag, VARIANT_TRUE);
    EXPECT_OK(response->get_IsLongAddressSupported(&flag));
    EXPECT_EQ(flag, VARIANT_TRUE);
    EXPECT_OK(response->get_manufacturerId(&value));
    EXPECT_EQ(value, 17);
    EXPECT_OK(response->get_deviceTypeId(&value));
    EXPECT_EQ(value, 23327);
    EXPECT_OK(response->get_address3(&value));
    EXPECT_EQ(value, 3);
    EXPECT_OK(response->get_IsCommunicationError(&flag));
    EXPECT_EQ(flag, VARIANT_FALSE);
}

TEST_F(ConnectResponseTest, WithoutLongAddressItsMembersFail)
{
    auto response = Parsed(
        L"<FDT xmlns='x-schema:FDTHARTCommunicationSchema.xml'><ConnectResponse><ShortAddress shortAddress='0'/>"
        L"</ConnectResponse></FDT>");
    // Starts as true so that the expected false must come from the getter.
    VARIANT_BOOL supported = VARIANT_TRUE;
    EXPECT_OK(response->get_IsLongAddressSupported(&supported));
    EXPECT_EQ(supported, VARIANT_FALSE);
    // Starts as 4 to show that a failing getter resets its out value to 0.
    short value = 4;
    EXPECT_HR(XMLOBJ_E_OBJECTNOTSET, response->get_manufacturerId(&value));
    EXPECT_EQ(value, 0);
}

TEST_F(ConnectResponseTest, NestedErrorCountsAsErrorButIsNotReadAsOne)
{
    auto response = Parsed(
        L"<FDT xmlns='x-schema:FDTHARTCommunicationSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
        L"<ConnectResponse><fdt:CommunicationError communicationError='busy'/></ConnectResponse></FDT>");
    VARIANT_BOOL isError = VARIANT_FALSE;
    // The flag also finds an error inside ConnectResponse, whereas the text getter looks directly
    // under FDT. A true flag therefore does not promise that the error text can be read.
    EXPECT_OK(response->get_IsCommunicationError(&isError));
    EXPECT_EQ(isError, VARIANT_TRUE);
    CComBSTR text;
    EXPECT_HR(XMLOBJ_E_OBJECTNOTSET, response->get_CommunicationErrorString(&text));
}

TEST_F(ConnectResponseTest, ErrorDescriptorAndDataNeverFail)
{
    // One row holds an error element, or none, and what the descriptor and data getters must give
    // for it.
    struct Case {
        const char* what;
        const wchar_t* error;
        const wchar_t* descriptor;
        std::vector<BYTE> data;
    };
    // Only the first row has usable details: '0A0B' is read as the two bytes 0A and 0B. Without an
    // error code, with the three digits 'ABC', or without the element, the data is a single zero
    // byte, so a caller cannot tell these cases apart by the data.
    const Case cases[] = {
        {"complete",
         L"<fdt:CommunicationError communicationError='e' tag='t' descriptor='no answer' errorCode='0A0B'/>",
         L"no answer",
         {0x0A, 0x0B}},
        {"without descriptor and error code", L"<fdt:CommunicationError communicationError='e'/>", L"", {0}},
        {"error code of odd length", L"<fdt:CommunicationError errorCode='ABC'/>", L"", {0}},
        {"no error element", L"", L"", {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto response = Parsed(std::wstring(L"<FDT xmlns='x-schema:FDTHARTCommunicationSchema.xml' "
                                            L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>") +
                               c.error + L"</FDT>");
        CComBSTR descriptor;
        EXPECT_OK(response->get_CommunicationErrorDescriptor(&descriptor));
        // A missing descriptor must be an allocated empty string, not a null one. This is checked
        // first because the text comparison below would not show the difference as clearly.
        ASSERT_NE(descriptor.m_str, nullptr);
        EXPECT_EQ(descriptor.str(), c.descriptor);
        SAFEARRAY* data = nullptr;
        EXPECT_OK(response->get_CommunicationErrorData(&data));
        EXPECT_EQ(Bytes(data), c.data);
        // The array handed out belongs to the caller, who has to destroy it.
        SafeArrayDestroy(data);
    }
    // Falling back to the placeholder values is not logged, not even for the bad error code.
    EXPECT_TRUE(Errors().empty());
}

TEST_F(ConnectResponseTest, ErrorStringAndTagReadTheTopLevelErrorElement)
{
    auto response = Parsed(
        L"<FDT xmlns='x-schema:FDTHARTCommunicationSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
        L"<fdt:CommunicationError communicationError='NoDevice' tag='tag-1'/></FDT>");
    CComBSTR text, tag;
    EXPECT_OK(response->get_CommunicationErrorString(&text));
    EXPECT_EQ(text.str(), L"NoDevice");
    EXPECT_OK(response->get_CommunicationErrorTag(&tag));
    EXPECT_EQ(tag.str(), L"tag-1");
}

TEST_F(ConnectResponseTest, RejectsPollingAddressBeyondAByte)
{
    // A polling address beyond a byte does not fit the attribute's type.
    auto response = Parsed(
        L"<FDT xmlns='x-schema:FDTHARTCommunicationSchema.xml'><ConnectResponse><ShortAddress shortAddress='300'/>"
        L"</ConnectResponse></FDT>");
    // Starts as 1, so the 0 below shows that the value was reset and that 300 was not cut down to
    // its low byte, 44.
    short value = 1;
    EXPECT_HR(XMLOBJ_E_OVERFLOW, response->get_ShortAddress(&value));
    EXPECT_EQ(value, 0);
}

}  // namespace
