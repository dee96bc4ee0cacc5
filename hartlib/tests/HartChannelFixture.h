/*
 * Lets a test run reads and writes through a whole HART data source and compare the outcome as
 * text. A test scripts replies with Answer, calls ReadItems or WriteValues, then looks at Sent for
 * the requests that reached the channel and at ResultRows for the results. The constructor joins
 * channel, sink, transaction manager, configurations and source in that order, and the destructor
 * cuts the sink and channel off before the members go. Time comes from two separate places:
 * FakeClock for the manager and the seconds member for the source.
 */
#pragma once
// A HART data source wired as the HART device DTM wires it, against a scripted channel: the
// frame's channel in the Global Interface Table, a HART transaction manager driven on the test
// thread with a fake clock, a fake business object that makes the HART documents and serves
// the DTM configuration, a configuration helper and the HART configuration of data/.

#include "hartlib/HartConfiguration.h"
#include "hartlib/HartDataSource.h"
#include "hartlib/HartTransactionManager.h"

#include "VariantText.h"

#include "testsupport/HartTestDocuments.h"

#include "DtmLib/config/DtmConfiguration.h"
#include "DtmLib/config/DtmConfigurationHelper.h"

#include "platform/apartment/GlobalInterfaceTable.h"
#include "platform/automation/ComBstr.h"
#include "testsupport/FakeFrame.h"
#include "testsupport/FakeGenericDtm.h"
#include "testsupport/HResultChecks.h"
#include "testsupport/MainApartment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cwctype>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

// The transaction manager's threads reach the channel from the multithreaded apartment.
WREN_TEST_MAIN_APARTMENT(COINIT_MULTITHREADED);

namespace wren::test {

using Bytes = std::vector<unsigned char>;

// Time that only the sleeps of the code under test move; every sleep is recorded, and a hook
// may act at each one (to stop the manager at a given time).
class FakeClock : public HartLib::RetryClock {
public:
    // Reading the time does not move it, so code that waits by polling NowMs without sleeping sees
    // no progress.
    std::uint64_t NowMs() override { return now; }
    void SleepMs(std::uint32_t milliseconds) override
    {
        // Time moves before the hook runs, so the hook gets the time after the sleep. Starting
        // from 1000000, SleepMs(250) records 250 and calls onSleep with 1000250.
        now += milliseconds;
        sleeps.push_back(milliseconds);
        if (onSleep) onSleep(now);
    }

    std::uint64_t now = 1000000;
    std::vector<std::uint32_t> sleeps;
    // Left empty, it is not called.
    std::function<void(std::uint64_t)> onSleep;
};

// Response documents.
inline std::wstring HexText(const Bytes& bytes)
{
    // Writes two uppercase digits for each byte, high half first: 0x3F gives 3 and then F. No
    // bytes give an empty text.
    static const wchar_t digits[] = L"0123456789ABCDEF";
    std::wstring text;
    for (unsigned char b : bytes) {
        text.push_back(digits[b >> 4]);
        text.push_back(digits[b & 0xF]);
    }
    return text;
}

// Opens the document and binds the fdt prefix used by the data and error elements. The FDT element
// stays open here, so each builder below must close it.
constexpr const wchar_t* kResponseOpen =
    L"<FDT xmlns='x-schema:FDTHARTCommunicationSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>";

// A command response with response code, device status and, unless null, reply bytes.
inline std::wstring CommandResponse(int code, const Bytes* data = nullptr, int deviceStatus = 0)
{
    // The command number in the answer is 0 whatever command was sent.
    std::wstring text = std::wstring(kResponseOpen) + L"<DataExchangeResponse commandNumber='0'>";
    // Null leaves the data element out, while an empty list writes it with an empty byteArray; a
    // test can thus tell "no data" from "data of length zero".
    if (data != nullptr) text += L"<fdt:CommunicationData byteArray='" + HexText(*data) + L"'/>";
    text += L"<Status deviceStatus='" + std::to_wstring(deviceStatus) + L"'><CommandResponse value='" +
            std::to_wstring(code) + L"'/></Status></DataExchangeResponse></FDT>";
    return text;
}
inline std::wstring CommandResponse(int code, const Bytes& data, int deviceStatus = 0)
{
    // Takes the list by reference so that a test can pass a temporary. The pointer is never null
    // here, so the data element is written even for an empty list.
    return CommandResponse(code, &data, deviceStatus);
}
inline std::wstring CommunicationStatusResponse(int value)
{
    // Carries a CommunicationStatus where a command response would have its CommandResponse, and
    // no data element.
    return std::wstring(kResponseOpen) +
           L"<DataExchangeResponse commandNumber='0'><Status deviceStatus='0'><CommunicationStatus value='" +
           std::to_wstring(value) + L"'/></Status></DataExchangeResponse></FDT>";
}
inline std::wstring CommunicationErrorResponse(const std::wstring& error)
{
    // Has no DataExchangeResponse at all. The error text goes into the attribute unescaped, so it
    // must not contain quotes or markup characters.
    return std::wstring(kResponseOpen) + L"<fdt:CommunicationError communicationError='" + error + L"'/></FDT>";
}

// What one request sent: its command number and data bytes ("-" when it carries no data).
struct SentRequest {
    std::wstring commandNumber;
    std::wstring data;
};

inline SentRequest ParseSent(const std::wstring& request)
{
    // The question mark stays when no command number is found, the dash when there is no
    // byteArray.
    SentRequest sent{L"?", L"-"};
    std::wsmatch match;
    if (std::regex_search(request, match, std::wregex(L"commandNumber=\"([0-9]+)\""))) sent.commandNumber = match[1];
    // The pattern accepts an empty attribute, which gives an empty text and not the dash. Both
    // patterns expect double quotes, unlike the single-quoted responses built above.
    if (std::regex_search(request, match, std::wregex(L"byteArray=\"([0-9A-Fa-f]*)\""))) sent.data = match[1];
    // Brings the digits to the uppercase form of HexText, so 0a1f compares equal to 0A1F.
    for (wchar_t& c : sent.data) c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    return sent;
}

// Cuts each character down to one char, so only plain ASCII text survives unchanged.
inline std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

inline std::wstring ReadTemplate(const char* name)
{
    // Bytes are widened one by one with no decoding, which suits ASCII templates. A file that
    // cannot be opened gives an empty text and no test failure here.
    std::ifstream in(std::string(WREN_DATA_DIR) + "/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string bytes = text.str();
    return std::wstring(bytes.begin(), bytes.end());
}

// The DTM configuration served by the fake business object: the items of the HART
// configuration of data/HartProtocol.xml with their cache settings.
inline constexpr const wchar_t* kDtmConfiguration =
    LR"(<configuration>
  <dataItemSection>
    <dataItem name="pv_units" type="UInt8" cachable="true" cacheExpiry="10" storageType="Static"/>
    <dataItem name="serial_number" type="UInt24" access="Read" storageType="Static"/>
    <dataItem name="pv" type="Float" storageType="Dynamic">
      <refreshRelation><refreshItem name="pv_units"/></refreshRelation>
    </dataItem>
    <dataItem name="tag" type="String" storageType="Static"/>
    <dataItem name="selector" type="UInt8" cachable="true" cacheExpiry="100" storageType="Dynamic"/>
    <dataItem name="variable_value" type="Float" storageType="Dynamic"/>
    <dataItem name="echo_units" type="UInt8" cachable="true" cacheExpiry="100" storageType="Dynamic"/>
    <dataItem name="alarm_register" type="UInt16" cachable="true" cacheExpiry="100" storageType="Dynamic"/>
    <dataItem name="alarm_enable" type="Bit" storageType="Dynamic"/>
    <dataItem name="alarm_latch" type="Bit" storageType="Dynamic"/>
    <dataItem name="ext_value" type="UInt16" storageType="Dynamic"/>
    <dataItem name="ext_setting" type="UInt16" cachable="true" cacheExpiry="100" storageType="Dynamic"/>
    <dataItem name="ext_mode" type="UInt8" cachable="true" cacheExpiry="100" storageType="Dynamic"/>
    <dataItem name="reset_device" type="Int" storageType="Dynamic">
      <refreshRelation><refreshItem name="pv_units"/></refreshRelation>
    </dataItem>
    <dataItem name="temp1" type="Float" storageType="Dynamic"/>
    <dataItem name="temp1_units" type="UInt8" storageType="Dynamic"/>
    <dataItem name="temp2" type="Float" storageType="Dynamic"/>
    <dataItem name="static_a" type="String" value="alpha"/>
    <dataItem name="static_c" type="String" value="gamma"/>
    <dataItem name="app_item" type="String" storageType="ApplicationRequest" defaultValue="initial"/>
    <dataItem name="alert_a" type="UInt8" storageType="Dynamic"/>
    <dataItem name="alert_b" type="UInt8" storageType="Dynamic"/>
    <dataItem name="alert_c" type="UInt8" storageType="Dynamic"/>
    <dataItem name="alert_level" type="UInt8" storageType="Dynamic"/>
    <dataItem name="DEVICE_STATUS" type="Int" storageType="Dynamic"/>
    <dataItem name="odd_item" type="UInt8" storageType="Dynamic"/>
    <dataItem name="orphan_item" type="UInt8" storageType="Dynamic"/>
  </dataItemSection>
  <alertSection>
    <alertGroup name="alertAdvisory"><alert name="advisory" itemName="alert_a"/></alertGroup>
    <alertGroup name="alertMaintenance"><alert name="maintenance" itemName="alert_b"/></alertGroup>
    <alertGroup name="alertFailed"><alert name="failed" itemName="alert_c"/></alertGroup>
  </alertSection>
</configuration>)";

class HartChannelFixture : public ::testing::Test {
protected:
    HartChannelFixture()
    {
        EXPECT_OK(GetGlobalInterfaceTable(&table));
        channel = frame->Channel();
        // The manager is not given the channel itself but this cookie and the table, from which
        // the interface can be fetched in another apartment. The destructor revokes the cookie.
        EXPECT_OK(table->RegisterInterfaceInGlobal(channel->GetUnknown(), IID_IFdtCommunication, &channelCookie));
        VARIANT_BOOL accepted = VARIANT_FALSE;
        EXPECT_OK(
            channel->ConnectRequest(sink, CComBSTR(L"connect"), CComBSTR(L"HART"), CComBSTR(L"<connect/>"), &accepted));
        // Forgets the calls made while connecting, so a test starts with an empty record.
        channel->Recorder().Clear();

        EXPECT_OK(dtm->LoadConfiguration(kDtmConfiguration));
        dtm->SetFileContent(L"DataExchangeRequest.xml", ReadTemplate("DataExchangeRequest.xml"));
        dtm->SetTextAnswer(L"IGenericDtm::GetAppPath", std::wstring(L"/nonexistent/"));
        // A raw pointer, because the handler is handed to dtm itself: a counted reference captured
        // in it would keep dtm alive for good.
        IGenericDtm* logger = dtm;
        dtm->SetParseHandler([logger](const std::wstring& progId, const std::wstring& xml, IXmlObject** object) {
            return MakeHartDocument(logger, progId, xml, object);
        });

        manager.SetGlobalInterfaceTable(table);
        manager.SetCommunicationCookie(channelCookie);
        // The manager is told that it is connected; the ConnectRequest above went straight to the
        // channel and not through it.
        manager.SetCommunicationStatus(DtmLib::kConnected);
        DtmLib::TransactionManagerTimings timings;
        timings.transactionWaitSliceMs = 5;
        manager.SetTimings(timings);
        manager.SetTransactionTimeout(200);
        manager.SetClock(clock);
        manager.SetGenericDtmForTesting(dtm);
        // From here on, what the channel delivers to the sink reaches the manager, which is
        // already fully set up.
        sink->SetTarget(&manager);

        auto* root = new DtmLib::DtmConfiguration();
        root->RegisterElementClasses();
        helper.SetConfiguration(root);
        helper.SetGenericDtm(dtm);

        // The element classes are registered before the file is loaded and Initialize runs on the
        // loaded content; the source is given the configuration after all three steps.
        configuration.RegisterElementClasses();
        EXPECT_OK(configuration.LoadConfiguration(std::wstring(HARTLIB_TESTDATA) + L"HartProtocol.xml"));
        configuration.Initialize();

        source.SetGenericDtm(dtm);
        source.SetTransactionManager(&manager);
        source.Initialize();
        source.SetProtocolConfiguration(&configuration);
        source.SetConfigurationHelper(&helper);
        source.SetCommunicationReference(L"ref-1");
        // The member is read at each call, so a test moves the source's time by assigning to
        // seconds, for example adding 60. FakeClock is not affected.
        source.SetClockForTesting([this] { return seconds; });
    }

    ~HartChannelFixture() override
    {
        // Comes first: the sink is reference counted and may outlive the fixture, while the
        // manager it points to is a plain member that is about to be destroyed.
        sink->SetTarget(nullptr);
        channel->Shutdown();
        EXPECT_OK(table->RevokeInterfaceFromGlobal(channelCookie));
        helper.ClearCaches();
    }

    // Answers the next request(s) with the response document.
    void Answer(const std::wstring& response, int times = 1)
    {
        // The rule matches any request, so the command number and data that were sent must be
        // checked through Sent.
        channel->AddTransactionRule(wren::test::AnyRequest(), wren::test::TransactionReply::Respond(response), times);
    }

    // What the channel was asked, in order.
    std::vector<SentRequest> Sent() const
    {
        std::vector<SentRequest> sent;
        // Other calls to the channel are left out. Argument 1, counted from 0, is the request
        // document; at() throws if the call was recorded with fewer arguments.
        for (const auto& call : channel->Recorder().CallsTo(L"IFdtCommunication::TransactionRequest")) {
            sent.push_back(ParseSent(call.args.at(1)));
        }
        return sent;
    }

    DtmLib::StatusCode ReadItems(std::initializer_list<const wchar_t*> names,
                                 DtmLib::ItemValueResultCollection* results)
    {
        DtmLib::ItemCollection items;
        for (const wchar_t* name : names) items.Add(DtmLib::Item(name));
        // Goes through the data source and not to a command directly, so the source's own handling
        // is part of what is tested.
        return source.Read(items, *results);
    }

    DtmLib::StatusCode WriteValues(std::vector<std::pair<const wchar_t*, CComVariant>> values,
                                   DtmLib::ItemResultCollection* results)
    {
        DtmLib::ItemValueCollection collection;
        for (const auto& [name, value] : values) collection.Add(DtmLib::ItemValue(name, value));
        return source.Write(collection, *results);
    }

    CComPtr<wren::test::FakeFrame> frame = wren::test::FakeFrame::Create();
    CComPtr<wren::test::FakeCommunication> channel;
    CComPtr<HartResponseSink> sink = MakeComObject<HartResponseSink>();
    CComPtr<IGlobalInterfaceTable> table;
    DWORD channelCookie = 0;
    CComPtr<wren::test::FakeGenericDtm> dtm = wren::test::FakeGenericDtm::Create();
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::int64_t seconds = 1700000000;  // the data source's clock
    HartLib::HartTransactionManager manager;
    DtmLib::DtmConfigurationHelper helper;
    HartLib::HartConfiguration configuration;
    // Declared last and therefore destroyed first, while the manager, helper and configuration it
    // was given pointers to still exist. Keep it after them.
    HartLib::HartDataSource source;
};

inline std::string StatusText(DtmLib::StatusCode status)
{
    char text[16];
    // Eight uppercase hex digits with leading zeros: success reads 00000000 and the general
    // failure 80000000. With the closing null that takes 9 of the 16 chars.
    std::snprintf(text, sizeof text, "%08X", status.GetCode());
    return text;
}

// "name status value" of each result, in order, the value as Show gives it.
inline std::vector<std::string> ResultRows(const DtmLib::ItemValueResultCollection& results)
{
    std::vector<std::string> rows;
    for (const DtmLib::ItemValueResult& result : results) {
        // The order of the collection is kept, so a comparison with expected rows also checks the
        // order of the results.
        rows.push_back(Narrow(result.GetName()) + " " + StatusText(result.GetStatus()) + " " +
                       Show(result.GetValueRef()));
    }
    return rows;
}

// "name status" of each result, in order.
inline std::vector<std::string> ResultRows(const DtmLib::ItemResultCollection& results)
{
    std::vector<std::string> rows;
    for (const DtmLib::ItemResult& result : results) {
        // A failed write of tag, for example, reads "tag 80000000".
        rows.push_back(Narrow(result.GetName()) + " " + StatusText(result.GetStatus()));
    }
    return rows;
}

}  // namespace wren::test
