/*
 * Checks how a data exchange request is filled in and built. Setters write into the document that
 * Request() loads, and Built() or BuildText() then gives the XML text. The result depends on
 * whether put_CommunicationData succeeded before: if it did not, building removes the first child,
 * which is the data element in the template. Building can therefore change the request, so data
 * has to be written before it and a second build may fail.
 */
#include "HartXmlTestSupport.h"
#include "hartxml/DataExchangeRequest.h"

namespace {

using namespace wren::test;

class DataExchangeRequestTest : public HartXmlTest {
protected:
    CComPtr<_DataExchangeRequest> Request(const std::wstring& xml = Template("DataExchangeRequest.xml"))
    {
        return Make<_DataExchangeRequest, HartXml::DataExchangeRequest>(logger, xml);
    }
};

TEST_F(DataExchangeRequestTest, BuildsCommandNumberReferenceAndRequestBytes)
{
    auto request = Request();
    ASSERT_TRUE(request);
    EXPECT_OK(request->put_CommandNumber(48));
    EXPECT_OK(request->put_CommunicationReference(CComBSTR(L"3F2504E0-4F89-11D3-9A0C-0305E82C3301")));
    // The setter takes the address of the array and does not take it over: the caller still
    // destroys it after the call.
    SAFEARRAY* data = ByteArray({0x01, 0xAB, 0x00, 0xFF});
    EXPECT_OK(request->put_CommunicationData(&data));
    SafeArrayDestroy(data);

    const Checked built(Built(request));
    EXPECT_EQ(built.Text(L"/x:FDT/x:DataExchangeRequest/@commandNumber"), L"48");
    EXPECT_EQ(built.Text(L"/x:FDT/x:DataExchangeRequest/@communicationReference"),
              L"3F2504E0-4F89-11D3-9A0C-0305E82C3301");
    const auto bytes = built.Text(L"/x:FDT/x:DataExchangeRequest/fdt:CommunicationData/@byteArray");
    ASSERT_TRUE(bytes);
    // Four bytes give two hex digits each, so 01 and 00 must keep their leading zeros. Upper and
    // lower case are both accepted.
    EXPECT_EQ(bytes->size(), 8u);
    EXPECT_TRUE(*bytes == L"01AB00FF" || *bytes == L"01ab00ff") << std::string(bytes->begin(), bytes->end());
    EXPECT_TRUE(Errors().empty());
}

TEST_F(DataExchangeRequestTest, WithoutRequestDataSendsNoDataElement)
{
    auto request = Request();
    ASSERT_TRUE(request);
    // A command number alone does not count as request data, so the data element is still dropped.
    EXPECT_OK(request->put_CommandNumber(0));
    const Checked built(Built(request));
    EXPECT_EQ(built.Count(L"/x:FDT/x:DataExchangeRequest"), 1);
    EXPECT_EQ(built.Count(L"//fdt:CommunicationData"), 0);
}

TEST_F(DataExchangeRequestTest, EmptyRequestDataKeepsAnEmptyDataElement)
{
    auto request = Request();
    ASSERT_TRUE(request);
    SAFEARRAY* none = nullptr;  // an array never dimensioned
    // A null array counts as a successful write of no bytes. The element stays with an empty
    // byteArray, unlike a request for which the setter was never called.
    EXPECT_OK(request->put_CommunicationData(&none));
    const Checked built(Built(request));
    EXPECT_EQ(built.Text(L"/x:FDT/x:DataExchangeRequest/fdt:CommunicationData/@byteArray"), L"");
}

TEST_F(DataExchangeRequestTest, BuildRemovesTheFirstChildOnEveryCallWhileNoDataWasWritten)
{
    auto request = Request();
    ASSERT_TRUE(request);
    std::wstring text;
    EXPECT_OK(BuildText(request, &text));
    // The template's one child is gone: a second Build finds nothing to remove and gives no text.
    EXPECT_HR(XMLOBJ_E_OBJECTNOTSET, BuildText(request, &text));
    // The first build filled this string, so it being empty shows that the failed build does not
    // leave old text behind.
    EXPECT_TRUE(text.empty());
}

TEST_F(DataExchangeRequestTest, FailedDataWriteLeavesTheDataElementOut)
{
    // The template's data element lacks its attribute: the write fails and the flag stays false.
    auto request = Request(
        L"<FDT xmlns='x-schema:FDTHARTCommunicationSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
        L"<DataExchangeRequest commandNumber='0' communicationReference=''><fdt:CommunicationData/>"
        L"</DataExchangeRequest></FDT>");
    ASSERT_TRUE(request);
    SAFEARRAY* data = ByteArray({0x10});
    // The setter needs an existing byteArray attribute and does not create one.
    EXPECT_HR(XMLOBJ_E_OBJECTNOTSET, request->put_CommunicationData(&data));
    SafeArrayDestroy(data);
    const Checked built(Built(request));
    EXPECT_EQ(built.Count(L"//fdt:CommunicationData"), 0);
}

TEST_F(DataExchangeRequestTest, RejectsRequestDataThatIsNoByteArray)
{
    auto request = Request();
    ASSERT_TRUE(request);
    // A valid array, but of 4-byte integers: the element type is checked, and the values are not
    // converted to bytes.
    SAFEARRAY* words = SafeArrayCreateVector(VT_I4, 0, 2);
    EXPECT_HR(XMLOBJ_E_TYPEMISMATCH, request->put_CommunicationData(&words));
    SafeArrayDestroy(words);
    // No address at all is an error, while the address of a null array is accepted as empty data.
    EXPECT_HR(E_POINTER, request->put_CommunicationData(nullptr));
    // Neither rejected call counts as a write, so the data element is removed.
    const Checked built(Built(request));
    EXPECT_EQ(built.Count(L"//fdt:CommunicationData"), 0);
}

TEST_F(DataExchangeRequestTest, SettersFailWhenTheTemplateLacksTheirAttribute)
{
    // The data element is complete here, so the failures can come only from the missing attributes
    // of DataExchangeRequest.
    const std::wstring bare =
        L"<FDT xmlns='x-schema:FDTHARTCommunicationSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
        L"<DataExchangeRequest><fdt:CommunicationData byteArray=''/></DataExchangeRequest></FDT>";
    auto request = Request(bare);
    ASSERT_TRUE(request);
    EXPECT_HR(XMLOBJ_E_OBJECTNOTSET, request->put_CommandNumber(3));
    EXPECT_HR(XMLOBJ_E_OBJECTNOTSET, request->put_CommunicationReference(CComBSTR(L"r")));
    EXPECT_TRUE(Errors().empty());
}

TEST_F(DataExchangeRequestTest, CommandNumberOutsideTheAttributeTypeOverflows)
{
    auto request = Request();
    ASSERT_TRUE(request);
    // A negative number is refused, not wrapped round into a valid one.
    EXPECT_HR(XMLOBJ_E_OVERFLOW, request->put_CommandNumber(-1));
}

}  // namespace
