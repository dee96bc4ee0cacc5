// The exchange documents of a HART DTM made on the calling thread (with the document library
// registered, in the business object's single-threaded apartment): no call of the business
// object's Parse, and the request template read once.
#include "HartDtmFixture.h"

#include "hartlib/HartExchange.h"

#include "testsupport/FakeGenericDtm.h"

#include <fstream>
#include <sstream>

namespace {

using namespace wren::test;

std::wstring ReadTemplate()
{
    std::ifstream in(std::string(WREN_DATA_DIR) + "/DataExchangeRequest.xml", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string bytes = text.str();
    return std::wstring(bytes.begin(), bytes.end());
}

constexpr wchar_t kResponse[] =
    L"<FDT xmlns='x-schema:FDTHARTCommunicationSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
    L"<DataExchangeResponse commandNumber='3'><fdt:CommunicationData byteArray='0102'/>"
    L"<Status deviceStatus='64'><CommandResponse value='8'/></Status></DataExchangeResponse></FDT>";

TEST(HartDocuments, MakesRequestsAndResponsesWithoutTheBusinessObjectsParse)
{
    HartDtmInstallation installation;
    CComPtr<FakeGenericDtm> dtm = FakeGenericDtm::Create();
    dtm->SetFileContent(L"DataExchangeRequest.xml", ReadTemplate());
    HartLib::HartDocuments documents;

    for (short command : {3, 48, 3}) {
        CComPtr<_DataExchangeRequest> request = documents.MakeRequest(dtm, "test");
        ASSERT_TRUE(request);
        ASSERT_OK(request->put_CommandNumber(command));
        CComQIPtr<IXmlBuilder> builder(request);
        CComBSTR xml;
        ASSERT_OK(builder->Build(&xml));
        EXPECT_NE(xml.str().find(L"commandNumber=\"" + std::to_wstring(command) + L"\""), std::wstring::npos)
            << xml.str();
        // Each request is a document of its own: no data element is left from an earlier one.
        EXPECT_EQ(xml.str().find(L"CommunicationData"), std::wstring::npos) << xml.str();
    }

    CComPtr<_DataExchangeResponse> response = documents.ParseResponse(dtm, kResponse);
    ASSERT_TRUE(response);
    HartLib::HartResponse read;
    HartLib::ReadResponse(response, "test", &read);
    EXPECT_EQ(read.responseCode, 8);
    EXPECT_EQ(read.deviceStatus, 64);
    EXPECT_EQ(read.data, (std::vector<unsigned char>{1, 2}));

    EXPECT_EQ(dtm->Recorder().Count(L"IGenericDtm::Parse"), 0u);
    EXPECT_EQ(dtm->Recorder().Count(L"IGenericDtm::GetFileContentAsBSTR"), 1u);
}

TEST(HartDocuments, AskTheBusinessObjectAgainWhileTheTemplateIsMissing)
{
    HartDtmInstallation installation;
    CComPtr<FakeGenericDtm> dtm = FakeGenericDtm::Create();
    HartLib::HartDocuments documents;
    (void)documents.MakeRequest(dtm, "test");
    dtm->SetFileContent(L"DataExchangeRequest.xml", ReadTemplate());
    EXPECT_TRUE(documents.MakeRequest(dtm, "test"));
    EXPECT_TRUE(documents.MakeRequest(dtm, "test"));
    EXPECT_EQ(dtm->Recorder().Count(L"IGenericDtm::GetFileContentAsBSTR"), 2u);
}

}  // namespace
