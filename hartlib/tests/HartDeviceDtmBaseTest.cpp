// The HART device DTM base: what it creates, its protocol error texts, the connect and disconnect
// documents, the connect response and the device status.
#include "HartDtmFixture.h"

#include "hartlib/HartConfiguration.h"
#include "hartlib/HartDataSource.h"

#include "DtmLib/data/OffLineDataSource.h"

#include "platform/text/Utf8.h"

#include <fstream>
#include <optional>
#include <sstream>

using namespace HartDtmTest;
using DtmLib::StatusCode;

namespace {

// Asks the document for its builder interface and returns the XML it builds. A null document, or
// one without IXmlBuilder, gives an empty string, so a caller's search for a substring fails as a
// plain expectation instead of crashing.
std::wstring Built(IXmlObject* document)
{
    CComQIPtr<IXmlBuilder> builder(document);
    CComBSTR xml;
    if (builder) {
        EXPECT_OK(builder->Build(&xml));
    }
    // Constructing std::wstring from a null pointer is undefined, and a CComBSTR that was never
    // filled holds null, so null is mapped to an empty string here.
    return xml.m_str != nullptr ? std::wstring(xml.m_str) : std::wstring();
}

// Binary mode keeps line endings and every other byte as they are on disk. A file that does not
// open yields an empty string, not an error.
std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Turns one protocol error code into its text through the DTM. A failed call is recorded as a test
// failure, but the helper still returns, with an empty string if no text was set.
std::wstring ErrorText(HartDtmTest::TestHartDtm& dtm, LONG code)
{
    CComBSTR text;
    EXPECT_OK(dtm.GetProtocolErrorDescription(code, &text));
    return text.m_str != nullptr ? std::wstring(text.m_str) : std::wstring();
}

// --- Construction and initialisation --------------------------------------------------------

TEST_F(HartDtmTest, CreatesTheOfflineSourceTheHartConfigurationAndTheHartTransactionManager)
{
    Create();
    // The cast checks the concrete type behind the stored pointer; the fatal check after it must
    // come before offline is dereferenced.
    auto* offline = dynamic_cast<DtmLib::OffLineDataSource*>(Dtm()._OffLineDataStore.get());
    ASSERT_NE(offline, nullptr);
    EXPECT_NE(offline->GetXML().find(L"WREN0001"), std::wstring::npos) << "loaded from its template";
    EXPECT_NE(dynamic_cast<HartLib::HartConfiguration*>(Dtm()._ProtocolConfiguration.get()), nullptr);
    EXPECT_NE(dynamic_cast<HartLib::HartTransactionManager*>(Dtm().Manager()), nullptr);
    EXPECT_FALSE(Dtm()._DataSource) << "the HART data source waits for the first connection";
    EXPECT_EQ(ChannelNames(), (std::vector<std::wstring>{L"pv", L"sv", L"relay1"}));
}

TEST_F(HartDtmTest, ProtocolErrorCodesGiveTheirTranslatedTextOrUnknownError)
{
    Create(false);
    EXPECT_EQ(ErrorText(Dtm(), static_cast<LONG>(0x80000152u)), L"BadSimulationFileAccessDenied_Label")
        << "the key stands for itself without a translation";
    // The lookup above has to run before this load: the same code 0x80000152 first gives the bare
    // key, then the English text for locale 1033.
    ASSERT_TRUE(Dtm().LoadLocalizationStrings(1033));
    EXPECT_EQ(ErrorText(Dtm(), static_cast<LONG>(0x80000152u)), L"Access to the simulation file denied");
    // A write refused before it was sent said "Unknown Error".
    EXPECT_EQ(ErrorText(Dtm(), static_cast<LONG>(0x80000022u)), L"The value does not fit the item's type or range");
    // A silent device or a time-out said "Unknown Error".
    EXPECT_EQ(ErrorText(Dtm(), static_cast<LONG>(0x80000002u)), L"The device did not answer");
    EXPECT_EQ(ErrorText(Dtm(), static_cast<LONG>(0x80000016u)), L"The device did not answer in time");
    // One past the known code 0x80000152. A code with no entry gives the fallback text, and so
    // does 0 below.
    EXPECT_EQ(ErrorText(Dtm(), 0x80000153), L"Unknown Error");
    EXPECT_EQ(ErrorText(Dtm(), 0), L"Unknown Error");
}

TEST_F(HartDtmTest, WithoutItsConfigurationTheDtmHasNoSourcesAndNoErrorTexts)
{
    // Has to go before Create, because the sources and the error table are set up from this file
    // while the DTM is being created. Even 0x80000152, known in the test above, then falls back to
    // the unknown text.
    installation.RemoveFile("DtmConfiguration.xml");
    Create(false);
    EXPECT_FALSE(Dtm()._OffLineDataStore);
    EXPECT_FALSE(Dtm()._ProtocolConfiguration);
    EXPECT_EQ(ErrorText(Dtm(), static_cast<LONG>(0x80000152u)), L"Unknown Error");
}

// A new instance starts from the offline template: one that did not load refuses IDtm::InitNew,
// naming the file and what is wrong, instead of an upload that keeps nothing.
TEST_F(HartDtmTest, ATemplateThatDidNotLoadRefusesANewInstanceNamingTheFile)
{
    const std::string good = ReadText(installation.DataPath("OffLineDataSourceTemplate.xml"));
    // Builds a little-endian UTF-16 copy of the good template by hand: the mark FF FE, then each
    // character followed by a zero byte, so '<' becomes 3C 00. This holds for ASCII text only. The
    // template's own start is cut off up to "<configuration", so that the new declaration naming
    // UTF-16 is the only one.
    std::string utf16 = "\xFF\xFE";
    for (const char c :
         std::string("<?xml version=\"1.0\" encoding=\"UTF-16\"?>") + good.substr(good.find("<configuration"))) {
        utf16 += c;
        utf16 += '\0';
    }
    // One row per state of the template file. A reason ending in ": " is only the fixed start of
    // the text, with more detail expected after it, which is why the message is searched and not
    // compared whole.
    const struct {
        const char* name;
        std::optional<std::string> content;  // none: no file
        const char* reason;                  // null: accepted
    } cases[] = {
        {"missing", std::nullopt, "the file is missing"},
        {"empty", "", "the file is empty"},
        {"truncated", good.substr(0, good.size() / 2), "it is not well-formed XML: "},
        {"not XML", "offline data", "it is not well-formed XML: "},
        {"no data set", "<configuration><deviceSection/></configuration>", "it holds no offline data set"},
        {"another root", "<dataSection><dataItem name=\"tag\">T</dataItem></dataSection>",
         "it holds no offline data set"},
        {"UTF-16 with its byte-order mark", utf16, nullptr},
    };
    const std::filesystem::path path = installation.DataPath("OffLineDataSourceTemplate.xml");
    const std::wstring deviceTypes =
        L"<FDT xmlns=\"x-schema:DTMDeviceTypeSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">"
        L"<fdt:BusCategories><fdt:BusCategory busCategory=\"" +
        std::wstring(kHartProtocol) + L"\"/></fdt:BusCategories></FDT>";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is removed for every row, so the "missing" row really has none and no row sees
        // the content of the one before. This must precede Create, which loads the template.
        installation.RemoveFile("OffLineDataSourceTemplate.xml");
        // Tests whether the optional holds a value, not whether the text is empty: the "empty" row
        // still writes a file, of zero length.
        if (c.content) installation.WriteFile("OffLineDataSourceTemplate.xml", *c.content);
        Create();
        // Cleared after Create, so that the error message looked up below can only come from
        // InitNew.
        frame->Recorder().Clear();
        // Starts as false, so the accepted row proves that InitNew set it to true. A refusal is
        // reported through this answer and an error message, while the call itself succeeds either
        // way.
        VARIANT_BOOL answer = VARIANT_FALSE;
        ASSERT_OK(As<IDtm>()->InitNew(CComBSTR(deviceTypes.c_str()), &answer));
        const auto told = frame->Recorder().Last(L"IDtmEvents::OnErrorMessage");
        auto* offline = dynamic_cast<DtmLib::OffLineDataSource*>(Dtm()._OffLineDataStore.get());
        ASSERT_NE(offline, nullptr);
        if (c.reason == nullptr) {
            EXPECT_EQ(answer, VARIANT_TRUE);
            EXPECT_FALSE(told);
            EXPECT_NE(offline->GetXML().find(L"WREN0001"), std::wstring::npos);
            continue;
        }
        EXPECT_EQ(answer, VARIANT_FALSE);
        ASSERT_TRUE(told);
        ASSERT_EQ(told->args.size(), 2u);
        const std::string message = wren::utf8::FromWide(told->args[1]);
        EXPECT_NE(message.find(path.string()), std::string::npos) << message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    }
}

// Uses a plain TEST with its own temporary registry instead of the fixture, so the DTM is
// constructed without the fixture's setup.
TEST(CHartDeviceDtmBase, WithoutTheChannelDictionaryConstructionGoesOnAndTheFailureIsLogged)
{
    TempRegistry registry;
    // Must exist before the DTM, since the failure is logged from the constructor.
    wren::test::LogCapture capture;
    TestHartDtm dtm;
    EXPECT_FALSE(dtm._ChannelsDictionary);
    const std::vector<std::string> errors = capture.Errors();
    // The HRESULT is logged as a signed decimal number: CO_E_CLASSSTRING, 0x800401F3, appears as
    // -2147221005. The leading space belongs to the message, as whole entries are compared.
    EXPECT_NE(std::find(errors.begin(), errors.end(),
                        " CHartDeviceDtmBase::CHartDeviceDtmBase Failed to create _ChannelsDictionary hr = " +
                            std::to_string(CO_E_CLASSSTRING)),
              errors.end());
    // With no dictionary this call must still return normally; it just leaves no collection to
    // hand out, so the getter fails and its out pointer stays null.
    dtm.CreateChannels("[Modules]\nsensor = single\n", true);
    CComPtr<IFdtChannelCollection> channels;
    EXPECT_TRUE(FAILED(dtm.HandleGetChannelsCollection(&channels)));
    EXPECT_FALSE(channels);
}

// --- Connect and disconnect documents -------------------------------------------------------

TEST_F(HartDtmTest, ConnectRequestCarriesTheTagAndTheShortAddress)
{
    Create();
    Dtm()._DeviceTag = L"TT-7";
    Dtm()._BusAddress = 12;
    CComPtr<IXmlObject> request;
    // The method returns a raw pointer whose reference passes to the caller. Attach takes it over
    // without another AddRef; a plain assignment would leak one reference.
    request.Attach(Dtm().PrepareConnectRequest());
    ASSERT_TRUE(request);
    const Xml xml(Built(request));
    EXPECT_EQ(xml.Attribute(L"//h:ConnectRequest", L"fdt:tag"), L"TT-7");
    EXPECT_EQ(xml.Attribute(L"//h:ShortAddress", L"shortAddress"), L"12");
}

TEST_F(HartDtmTest, DisconnectRequestCarriesTheCommunicationReference)
{
    Create();
    Dtm()._CommunicationReference = L"ref-9";
    CComPtr<IXmlObject> request;
    request.Attach(Dtm().PrepareDisConnectRequest());
    ASSERT_TRUE(request);
    EXPECT_NE(Built(request).find(L"ref-9"), std::wstring::npos);
}

TEST_F(HartDtmTest, RequestTemplatesThatDoNotParseGiveNoDocument)
{
    // Both templates are gone before Create, so the outcome does not depend on when the DTM reads
    // them.
    installation.RemoveFile("ConnectRequest.xml");
    installation.RemoveFile("DisconnectRequest.xml");
    Create();
    wren::test::LogCapture capture;
    EXPECT_EQ(Dtm().PrepareConnectRequest(), nullptr);
    EXPECT_EQ(Dtm().PrepareDisConnectRequest(), nullptr);
    const std::vector<std::string> errors = capture.Errors();
    EXPECT_NE(std::find(errors.begin(), errors.end(), "Parse failed in CHartDeviceDtmBase::PrepareConnectRequest"),
              errors.end());
}

// --- Connect response -----------------------------------------------------------------------

TEST_F(HartDtmTest, SuccessfulConnectsGoOnlineAndCreateTheHartDataSourceOnce)
{
    Create();
    // A return of 0 means connected and 1 means not connected, as the failing cases further down
    // show. The connection status goes to 1 and the data source status to 2 before the call
    // returns.
    EXPECT_EQ(Dtm().HandleConnectResponse(CComBSTR(L"i1"), CComBSTR(ConnectResponse(L"ref-1").c_str())), 0);
    EXPECT_EQ(Dtm()._ConnectionStatus, 1);
    EXPECT_EQ(Dtm().m_dataSourceStatus, 2);
    EXPECT_EQ(Dtm().dataSourcesCreated, 1);
    ASSERT_NE(dynamic_cast<HartLib::HartDataSource*>(Dtm()._DataSource.get()), nullptr);
    EXPECT_EQ(Dtm()._DataSource->GetCommunicationReference(), L"ref-1");
    // A timeout of 0 only polls: the event must already be signalled when HandleConnectResponse
    // returns.
    EXPECT_EQ(WaitForSingleObject(Dtm()._EventOnline, 0), WAIT_OBJECT_0);
    EXPECT_EQ(frame->Recorder().Last(L"IDtmEvents::OnOnlineStateChanged")->args,
              (std::vector<std::wstring>{L"wren-1", L"true"}));
    EXPECT_EQ(FrameCalls(L"IDtmEvents::OnFunctionChanged"), 1u);
    EXPECT_EQ(Dtm().validityChecks, 1);

    // Without this reset, a signal left from the first connection could satisfy the second wait,
    // which would then prove nothing about the second response.
    ResetEvent(Dtm()._EventOnline);
    EXPECT_EQ(Dtm().HandleConnectResponse(CComBSTR(L"i2"), CComBSTR(ConnectResponse(L"ref-2").c_str())), 0);
    EXPECT_EQ(Dtm().dataSourcesCreated, 1) << "a later connection reuses the data source";
    // The data source is reused, but its reference must move from ref-1 to ref-2, or later traffic
    // would name the old connection.
    EXPECT_EQ(Dtm()._DataSource->GetCommunicationReference(), L"ref-2");
    EXPECT_EQ(WaitForSingleObject(Dtm()._EventOnline, 0), WAIT_OBJECT_0);
    EXPECT_EQ(Dtm().validityChecks, 2);
}

TEST_F(HartDtmTest, IgnoredDeviceValidityRunsNoCheckAfterAConnect)
{
    Create();
    Dtm()._IgnoreDeviceValidity = true;
    EXPECT_EQ(Dtm().HandleConnectResponse(CComBSTR(L"i1"), CComBSTR(ConnectResponse(L"ref-1").c_str())), 0);
    EXPECT_EQ(Dtm().validityChecks, 0);
}

TEST_F(HartDtmTest, FailedConnectsGoOfflineAndShowTheFrameWhy)
{
    const std::wstring first = L"Could not connect to the device. Please verify the network and wire setup.\r\n";
    // None of the responses carries a communication reference. With an error string, the tag and
    // description are appended only if given; with no error at all, a separate text blames the
    // missing reference.
    struct Case {
        const char* what;
        std::wstring response;
        std::wstring shown;
    } cases[] = {
        {"error string only", ConnectResponse(L"", L"busy"), first + L"Error String = busy"},
        {"tag and description", ConnectResponse(L"", L"abort", L"T1", L"gone"),
         first + L"Error String = abort, Error Tag = T1, Error description = gone"},
        {"no communication reference", ConnectResponse(L""),
         L"Could not connect to the device. No communication reference was given."},
    };
    Create();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frame->Recorder().Clear();
        // Both fields are put back to their connected values for each row, so the 0 and 3 expected
        // below must have been written by this response and not left by the previous one.
        Dtm()._ConnectionStatus = 1;
        Dtm().m_dataSourceStatus = 2;
        EXPECT_EQ(Dtm().HandleConnectResponse(CComBSTR(L"i"), CComBSTR(c.response.c_str())), 1);
        EXPECT_EQ(Dtm()._ConnectionStatus, 0);
        EXPECT_EQ(Dtm().m_dataSourceStatus, 3);
        EXPECT_EQ(frame->Recorder().Last(L"IDtmEvents::OnOnlineStateChanged")->args,
                  (std::vector<std::wstring>{L"wren-1", L"false"}));
        ASSERT_TRUE(frame->Recorder().Last(L"IDtmEvents::OnErrorMessage"));
        EXPECT_EQ(frame->Recorder().Last(L"IDtmEvents::OnErrorMessage")->args.at(1), c.shown);
    }
    EXPECT_EQ(Dtm().dataSourcesCreated, 0);
    // Still unsignalled after all three failures, so a thread waiting to go online is not released
    // by a refused connection.
    EXPECT_EQ(WaitForSingleObject(Dtm()._EventOnline, 0), static_cast<DWORD>(WAIT_TIMEOUT));
}

// The response is well-formed and reports no error, yet an empty reference counts as a failed
// connect: no validity check runs and no data source is created.
TEST_F(HartDtmTest, ConnectResponseWithoutReferenceNoLongerReportsConnected)
{
    Create();
    EXPECT_EQ(Dtm().HandleConnectResponse(CComBSTR(L"i"), CComBSTR(ConnectResponse(L"").c_str())), 1);
    EXPECT_EQ(Dtm()._ConnectionStatus, 0);
    EXPECT_EQ(Dtm().validityChecks, 0);
    EXPECT_FALSE(Dtm()._DataSource);
}

TEST_F(HartDtmTest, UnreadableConnectResponsesAreNotConnected)
{
    Create();
    // Malformed XML and a null response take the same path as a refused connect: the result is 1
    // and the status stays 0.
    EXPECT_EQ(Dtm().HandleConnectResponse(CComBSTR(L"i"), CComBSTR(L"<not xml")), 1);
    EXPECT_EQ(Dtm().HandleConnectResponse(CComBSTR(L"i"), nullptr), 1);
    EXPECT_EQ(Dtm()._ConnectionStatus, 0);
}

// --- Device status --------------------------------------------------------------------------

TEST_F(HartDtmTest, DeviceStatusFollowsTheDeviceStatusItem)
{
    // A failed read gives its own code, and so does a failed item. Otherwise the value decides: 0
    // gives 0, while 1, 2 or text that is no number gives 0x80000000. Failures here have the top
    // bit set; 0x04000129 does not, so it neither stops the evaluation nor appears in the result.
    struct Case {
        const char* what;
        StatusCode read;
        CComVariant value;
        StatusCode itemStatus;
        StatusCode expected;
    } cases[] = {
        {"value 0", 0, CComVariant(static_cast<LONG>(0)), 0, 0},
        {"value 1", 0, CComVariant(static_cast<LONG>(1)), 0, 0x80000000u},
        {"read failed", 0x80000016u, CComVariant(static_cast<LONG>(0)), 0, 0x80000016u},
        {"item failed", 0, CComVariant(static_cast<LONG>(0)), 0x80000012u, 0x80000012u},
        {"not a number", 0, CComVariant(L"abc"), 0, 0x80000000u},
        // A warning keeps the status it came with.
        {"warned, value 0", 0x04000129u, CComVariant(static_cast<LONG>(0)), 0x04000129u, 0},
        {"warned, value 2", 0x04000129u, CComVariant(static_cast<LONG>(2)), 0x04000129u, 0x80000000u},
    };
    Create(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::wstring asked;
        // Stands in for the device read. It captures locals of this pass by reference, so it is
        // valid only within the pass, and each row installs its own.
        Dtm().readItems = [&](DtmLib::ItemCollection& items, DtmLib::ItemValueResultCollection& results) {
            asked = items.GetList().front().GetName();
            // The result is filed under the name that was asked for and carries the item's status,
            // apart from the status of the whole read returned below.
            results.Add(DtmLib::ItemValueResult(asked, c.value, c.itemStatus));
            return c.read;
        };
        EXPECT_EQ(Dtm().GetDeviceStatus().GetCode(), c.expected.GetCode());
        EXPECT_EQ(asked, L"DEVICE_STATUS");
    }
}

// --- Transaction responses ------------------------------------------------------------------

TEST_F(HartDtmTest, TransactionResponsesWithoutTransactionManagerAreLoggedAndDropped)
{
    Create(false);
    wren::test::LogCapture capture;
    // Dropping the response still counts as success for the caller.
    EXPECT_OK(Dtm().HandleTransactionResponse(CComBSTR(L"id-1"), CComBSTR(L"<r/>")));
    // Comparing the whole list pins the order and number of entries: the message, then the invoke
    // id, then the response, each logged as its own error.
    EXPECT_EQ(capture.Errors(),
              (std::vector<std::string>{"CHartDeviceDtmBase::HandleTransactionResponse TransactionManager  null",
                                        "id-1", "<r/>"}));
}

}  // namespace
