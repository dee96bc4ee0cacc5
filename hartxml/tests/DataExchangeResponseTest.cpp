/*
 * Checks how a data exchange response is read: command number, reference, reply bytes, device
 * status and its kind, burst flag and error text. Response() puts XML fragments into a whole
 * document, Parsed() makes an object from it, and the tests call the getters. Getters that need a
 * missing or malformed part return a failing HRESULT, reset their out value and log nothing.
 * get_CommunicationError differs: with a document loaded it succeeds, gives a null string when
 * there is no error, and logs an error element that lacks its text.
 */
#include "HartXmlTestSupport.h"
#include "hartxml/DataExchangeResponse.h"

#include <functional>

namespace {

using namespace wren::test;

// The root start tag is left open, so whoever uses it has to append the closing FDT tag. As a
// constant pointer to a literal it is ready before kCommandResponse, which is built from it at
// start-up.
constexpr const wchar_t* kOpen =
    L"<FDT xmlns='x-schema:FDTHARTCommunicationSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>";

// A response with the given attributes of the response element, data element and status.
std::wstring Response(const std::wstring& responseAttributes, const std::wstring& data, const std::wstring& status)
{
    // The fragments go in unescaped and unchecked, data before status. An empty string leaves a
    // part out, and a malformed fragment reaches the parser as it is, which the tests for bad
    // input need.
    return std::wstring(kOpen) + L"<DataExchangeResponse " + responseAttributes + L">" + data + status +
           L"</DataExchangeResponse></FDT>";
}

// A normal reply shared by several tests. They also rely on what it lacks: it has no burstFrame
// attribute and no error element, so adding either would break the tests for the burst flag and
// the null error string.
const std::wstring kCommandResponse =
    Response(L"commandNumber='3' communicationReference='ref-7'", L"<fdt:CommunicationData byteArray='0A0B0C'/>",
             L"<Status deviceStatus='64'><CommandResponse value='0'/></Status>");

class DataExchangeResponseTest : public HartXmlTest {
protected:
    // A failed parse does not show here: even for text that is not XML an object comes back, and
    // it is the getters that fail afterwards.
    CComPtr<_DataExchangeResponse> Parsed(const std::wstring& xml)
    {
        return Make<_DataExchangeResponse, HartXml::DataExchangeResponse>(logger, xml);
    }
};

TEST_F(DataExchangeResponseTest, GivesResponseCodeDeviceStatusAndReplyBytes)
{
    auto response = Parsed(kCommandResponse);
    ASSERT_TRUE(response);
    // The code starts as -1 because 0 is the expected answer and would otherwise prove nothing.
    short number = 0, status = 0, code = -1;
    EXPECT_OK(response->get_CommandNumber(&number));
    EXPECT_EQ(number, 3);
    CComBSTR reference;
    EXPECT_OK(response->get_CommunicationReference(&reference));
    EXPECT_EQ(reference.str(), L"ref-7");
    EXPECT_OK(response->get_DeviceStatus(&status));
    EXPECT_EQ(status, 64);
    HartStatusResponseType type = HartUnkownResponse;
    EXPECT_OK(response->get_DeviceStatusType(&type));
    EXPECT_EQ(type, HartCommandResponse);
    EXPECT_OK(response->get_CommandResponse(&code));
    EXPECT_EQ(code, 0);
    // Starts as false so that the expected true must come from the getter.
    VARIANT_BOOL available = VARIANT_FALSE;
    EXPECT_OK(response->get_IsCommunicationDataAvailable(&available));
    EXPECT_EQ(available, VARIANT_TRUE);
    SAFEARRAY* data = nullptr;
    EXPECT_OK(response->get_CommunicationData(&data));
    // '0A0B0C' is read two digits at a time into three bytes.
    EXPECT_EQ(Bytes(data), (std::vector<BYTE>{0x0A, 0x0B, 0x0C}));
    // The getter hands over the array, so the caller destroys it.
    SafeArrayDestroy(data);
    CComBSTR error;
    EXPECT_OK(response->get_CommunicationError(&error));
    // Having no error is a success with a null string, not a failure.
    EXPECT_EQ(error.m_str, nullptr);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(DataExchangeResponseTest, StatusKindFollowsTheFirstChildOfTheStatusElement)
{
    // A status fragment and the kind that must be read from it.
    struct Case {
        const wchar_t* status;
        HartStatusResponseType type;
    };
    // The third row does hold a CommandResponse, but as the second child, so the kind is unknown.
    // An empty Status is unknown too, and still a success; a missing Status is a failure, as the
    // malformed cases show.
    const Case cases[] = {
        {L"<Status deviceStatus='0'><CommunicationStatus value='136'/></Status>", HartCommunicationStatus},
        {L"<Status deviceStatus='0'><CommandResponse value='5'/></Status>", HartCommandResponse},
        {L"<Status deviceStatus='0'><Other/><CommandResponse value='5'/></Status>", HartUnkownResponse},
        {L"<Status deviceStatus='0'/>", HartUnkownResponse},
    };
    for (const Case& c : cases) {
        // The rows have no label, so the distance from the start of the array gives the row number
        // for the failure message.
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        auto response = Parsed(Response(L"commandNumber='1'", L"", c.status));
        ASSERT_TRUE(response);
        // Starts as a real kind, so the rows that expect the unknown kind show that the getter
        // wrote it.
        HartStatusResponseType type = HartCommandResponse;
        EXPECT_OK(response->get_DeviceStatusType(&type));
        EXPECT_EQ(type, c.type);
    }
    auto communication = Parsed(
        Response(L"commandNumber='1'", L"", L"<Status deviceStatus='0'><CommunicationStatus value='136'/></Status>"));
    short value = 0;
    EXPECT_OK(communication->get_CommunicationStatus(&value));
    EXPECT_EQ(value, 136);
    // Each value getter reads its own element and does not fall back to the other. The variable
    // still holds 136 from the call above, so the 0 below shows the reset.
    EXPECT_HR(XMLOBJ_E_OBJECTNOTSET, communication->get_CommandResponse(&value));
    EXPECT_EQ(value, 0);
}

// Callers have to test the pointer to learn whether there was an error. The length will not do,
// since a null BSTR also counts as having length 0.
TEST_F(DataExchangeResponseTest, NoCommunicationErrorIsANullStringAndAnEmptyErrorIsNot)
{
    auto none = Parsed(kCommandResponse);
    CComBSTR noError;
    EXPECT_OK(none->get_CommunicationError(&noError));
    EXPECT_EQ(noError.m_str, nullptr);

    // The attribute is there but empty: an error is reported, just without words, so the string
    // must be allocated.
    auto empty = Parsed(std::wstring(kOpen) + L"<fdt:CommunicationError communicationError=''/></FDT>");
    CComBSTR emptyError;
    EXPECT_OK(empty->get_CommunicationError(&emptyError));
    ASSERT_NE(emptyError.m_str, nullptr);
    EXPECT_EQ(emptyError.Length(), 0u);
}

TEST_F(DataExchangeResponseTest, ErrorOnlyResponseGivesItsTextAndNoData)
{
    auto response = Parsed(std::wstring(kOpen) +
                           L"<fdt:CommunicationError communicationError='Timeout' tag='t' descriptor='d'/></FDT>");
    CComBSTR error;
    EXPECT_OK(response->get_CommunicationError(&error));
    EXPECT_EQ(error.str(), L"Timeout");
    // With no DataExchangeResponse element the availability question still has an answer, false,
    // whereas the command number below has none and fails.
    VARIANT_BOOL available = VARIANT_TRUE;
    EXPECT_OK(response->get_IsCommunicationDataAvailable(&available));
    EXPECT_EQ(available, VARIANT_FALSE);
    short number = 5;
    EXPECT_HR(XMLOBJ_E_OBJECTNOTSET, response->get_CommandNumber(&number));
    EXPECT_EQ(number, 0);
}

TEST_F(DataExchangeResponseTest, ErrorUnderARootWithoutNamespaceIsFoundToo)
{
    // FDT is in no namespace here, since the default one is not declared, so a search that insists
    // on the communication namespace for the root would miss the error. The error element itself
    // keeps the data types namespace.
    auto response = Parsed(
        L"<FDT xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
        L"<fdt:CommunicationError communicationError='NoDevice'/></FDT>");
    CComBSTR error;
    EXPECT_OK(response->get_CommunicationError(&error));
    EXPECT_EQ(error.str(), L"NoDevice");
}

TEST_F(DataExchangeResponseTest, ErrorElementWithoutTextIsLoggedAndReadsAsNoError)
{
    auto response = Parsed(std::wstring(kOpen) + L"<fdt:CommunicationError tag='t'/></FDT>");
    // The result looks the same as that of a response without an error: success and a null string.
    // Only the log entry tells the two apart.
    CComBSTR error;
    EXPECT_OK(response->get_CommunicationError(&error));
    EXPECT_EQ(error.m_str, nullptr);
    const auto errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].source, L"Data Exchange Response");
    // The whole text is compared, including the two spaces after the number.
    EXPECT_EQ(errors[0].text, L"Error in CommunicationError: 91  Object variable or With block variable not set");
}

TEST_F(DataExchangeResponseTest, BurstFlagIsFalseWithoutTheAttribute)
{
    // Starts as true so that the false must come from the getter. A missing attribute reads as
    // false and succeeds.
    VARIANT_BOOL burst = VARIANT_TRUE;
    EXPECT_OK(Parsed(kCommandResponse)->get_IsBurstFrame(&burst));
    EXPECT_EQ(burst, VARIANT_FALSE);
    auto bursting = Parsed(Response(L"commandNumber='3' burstFrame='1'", L"", L"<Status deviceStatus='0'/>"));
    EXPECT_OK(bursting->get_IsBurstFrame(&burst));
    EXPECT_EQ(burst, VARIANT_TRUE);
    // Without the response element there is nothing the flag could belong to, so this is a failure
    // and not a plain false. The variable holds true from the call above, so the reset is checked
    // as well.
    auto errorOnly = Parsed(std::wstring(kOpen) + L"<fdt:CommunicationError communicationError='x'/></FDT>");
    EXPECT_HR(XMLOBJ_E_OBJECTNOTSET, errorOnly->get_IsBurstFrame(&burst));
    EXPECT_EQ(burst, VARIANT_FALSE);
}

// Malformed answers of the channel: each member fails with a clear error and its empty value,
// nothing is logged and nothing crashes.
TEST_F(DataExchangeResponseTest, RejectsMalformedResponses)
{
    using Read = std::function<HRESULT(_DataExchangeResponse*)>;
    // These readers fold two checks into one result. The variable starts at a value that differs
    // from the empty one, and a getter that fails without resetting it gives E_UNEXPECTED, which
    // no row below expects. If, say, an overflow were reported but the 9 left in place, the row
    // expecting XMLOBJ_E_OVERFLOW would fail.
    const Read commandNumber = [](_DataExchangeResponse* r) {
        short v = 9;
        const HRESULT hr = r->get_CommandNumber(&v);
        return FAILED(hr) && v != 0 ? E_UNEXPECTED : hr;
    };
    const Read deviceStatus = [](_DataExchangeResponse* r) {
        short v = 9;
        const HRESULT hr = r->get_DeviceStatus(&v);
        return FAILED(hr) && v != 0 ? E_UNEXPECTED : hr;
    };
    const Read commandResponse = [](_DataExchangeResponse* r) {
        short v = 9;
        const HRESULT hr = r->get_CommandResponse(&v);
        return FAILED(hr) && v != 0 ? E_UNEXPECTED : hr;
    };
    const Read communicationStatus = [](_DataExchangeResponse* r) {
        short v = 9;
        const HRESULT hr = r->get_CommunicationStatus(&v);
        return FAILED(hr) && v != 0 ? E_UNEXPECTED : hr;
    };
    // An array that comes back is destroyed whether the getter succeeded or not, so nothing leaks.
    // One handed out together with a failure counts as an error.
    const Read data = [](_DataExchangeResponse* r) {
        SAFEARRAY* bytes = nullptr;
        const HRESULT hr = r->get_CommunicationData(&bytes);
        if (bytes != nullptr) {
            SafeArrayDestroy(bytes);
            if (FAILED(hr)) return E_UNEXPECTED;
        }
        return hr;
    };
    // The empty value of a string is a null BSTR here, not an allocated empty one.
    const Read reference = [](_DataExchangeResponse* r) {
        CComBSTR v;
        const HRESULT hr = r->get_CommunicationReference(&v);
        return FAILED(hr) && v.m_str != nullptr ? E_UNEXPECTED : hr;
    };
    const Read burst = [](_DataExchangeResponse* r) {
        VARIANT_BOOL v = VARIANT_TRUE;
        const HRESULT hr = r->get_IsBurstFrame(&v);
        return FAILED(hr) && v != VARIANT_FALSE ? E_UNEXPECTED : hr;
    };
    // Starts as a known kind, because the unknown kind is what a failure must leave behind.
    const Read statusType = [](_DataExchangeResponse* r) {
        HartStatusResponseType v = HartCommandResponse;
        const HRESULT hr = r->get_DeviceStatusType(&v);
        return FAILED(hr) && v != HartUnkownResponse ? E_UNEXPECTED : hr;
    };
    // A sound status for rows whose defect lies elsewhere, so that only the part named in the row
    // can cause the failure.
    const std::wstring ok = L"<Status deviceStatus='0'><CommandResponse value='0'/></Status>";
    // A document with one defect, the getter that should meet it, and the HRESULT it must return.
    struct Case {
        const char* what;
        std::wstring xml;
        Read read;
        HRESULT expected;
    };
    // The codes follow the kind of defect: a missing part is OBJECTNOTSET, unreadable text
    // TYPEMISMATCH, and a number outside the range OVERFLOW. Text that is no XML also gives
    // OBJECTNOTSET, so that code does not say whether one attribute or the whole document is
    // missing. '0G12' has an even length, so its G alone is at fault. 40000 would fit 16 unsigned
    // bits but is above 32767, the most a short can hold, and 256 is the first value beyond a
    // byte.
    const Case cases[] = {
        {"byte array of odd length", Response(L"commandNumber='1'", L"<fdt:CommunicationData byteArray='ABC'/>", ok),
         data, XMLOBJ_E_TYPEMISMATCH},
        {"byte array with non-hex characters",
         Response(L"commandNumber='1'", L"<fdt:CommunicationData byteArray='0G12'/>", ok), data, XMLOBJ_E_TYPEMISMATCH},
        {"data element without byte array", Response(L"commandNumber='1'", L"<fdt:CommunicationData/>", ok), data,
         XMLOBJ_E_OBJECTNOTSET},
        {"no data element", Response(L"commandNumber='1'", L"", ok), data, XMLOBJ_E_OBJECTNOTSET},
        {"missing command number", Response(L"", L"", ok), commandNumber, XMLOBJ_E_OBJECTNOTSET},
        {"command number not a number", Response(L"commandNumber='three'", L"", ok), commandNumber,
         XMLOBJ_E_TYPEMISMATCH},
        {"command number beyond 16 bits", Response(L"commandNumber='70000'", L"", ok), commandNumber,
         XMLOBJ_E_OVERFLOW},
        {"command number beyond a signed 16-bit value", Response(L"commandNumber='40000'", L"", ok), commandNumber,
         XMLOBJ_E_OVERFLOW},
        {"missing communication reference", Response(L"commandNumber='1'", L"", ok), reference, XMLOBJ_E_OBJECTNOTSET},
        {"missing device status", Response(L"commandNumber='1'", L"", L"<Status><CommandResponse value='0'/></Status>"),
         deviceStatus, XMLOBJ_E_OBJECTNOTSET},
        {"device status not a number",
         Response(L"commandNumber='1'", L"", L"<Status deviceStatus='x'><CommandResponse value='0'/></Status>"),
         deviceStatus, XMLOBJ_E_TYPEMISMATCH},
        {"device status beyond a byte",
         Response(L"commandNumber='1'", L"", L"<Status deviceStatus='256'><CommandResponse value='0'/></Status>"),
         deviceStatus, XMLOBJ_E_OVERFLOW},
        {"no status element", Response(L"commandNumber='1'", L"", L""), statusType, XMLOBJ_E_OBJECTNOTSET},
        {"no status element", Response(L"commandNumber='1'", L"", L""), deviceStatus, XMLOBJ_E_OBJECTNOTSET},
        {"response code without value",
         Response(L"commandNumber='1'", L"", L"<Status deviceStatus='0'><CommandResponse/></Status>"), commandResponse,
         XMLOBJ_E_OBJECTNOTSET},
        {"response code not a number",
         Response(L"commandNumber='1'", L"", L"<Status deviceStatus='0'><CommandResponse value='E5'/></Status>"),
         commandResponse, XMLOBJ_E_TYPEMISMATCH},
        {"negative response code",
         Response(L"commandNumber='1'", L"", L"<Status deviceStatus='0'><CommandResponse value='-1'/></Status>"),
         commandResponse, XMLOBJ_E_OVERFLOW},
        {"response code beyond a byte",
         Response(L"commandNumber='1'", L"", L"<Status deviceStatus='0'><CommandResponse value='300'/></Status>"),
         commandResponse, XMLOBJ_E_OVERFLOW},
        {"communication status without value",
         Response(L"commandNumber='1'", L"", L"<Status deviceStatus='0'><CommunicationStatus/></Status>"),
         communicationStatus, XMLOBJ_E_OBJECTNOTSET},
        {"burst flag not a boolean", Response(L"commandNumber='1' burstFrame='maybe'", L"", ok), burst,
         XMLOBJ_E_TYPEMISMATCH},
        {"response of another document kind",
         L"<FDT xmlns='x-schema:FDTHARTCommunicationSchema.xml'><ConnectResponse/></FDT>", commandNumber,
         XMLOBJ_E_OBJECTNOTSET},
        {"text that is not XML", L"<FDT><DataExchangeResponse commandNumber='1'>", commandNumber,
         XMLOBJ_E_OBJECTNOTSET},
        {"empty text", L"", deviceStatus, XMLOBJ_E_OBJECTNOTSET},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto response = Parsed(c.xml);
        // Stops the whole test, not just this row, since the reader below would call through a
        // null pointer.
        ASSERT_TRUE(response);
        EXPECT_HR(c.expected, c.read(response));
    }
}

TEST_F(DataExchangeResponseTest, EveryMemberFailsBeforeInit)
{
    CComPtr<_DataExchangeResponse> response;
    // The object is created directly instead of through Make, so it has received neither a logger
    // nor any XML.
    ASSERT_OK(HartXml::DataExchangeResponse::CreateInstance(nullptr, IID__DataExchangeResponse,
                                                            reinterpret_cast<void**>(&response)));
    short value = 0;
    VARIANT_BOOL flag = VARIANT_FALSE;
    CComBSTR error;
    EXPECT_HR(XMLOBJ_E_OBJECTNOTSET, response->get_CommandNumber(&value));
    EXPECT_HR(XMLOBJ_E_OBJECTNOTSET, response->get_IsCommunicationDataAvailable(&flag));
    // The member with a failure handler has no logger to report to either.
    EXPECT_HR(XMLOBJ_E_OBJECTNOTSET, response->get_CommunicationError(&error));
    // Even the getter that otherwise turns failures into success passes this one on, and it still
    // leaves a null string.
    EXPECT_EQ(error.m_str, nullptr);
}

}  // namespace
