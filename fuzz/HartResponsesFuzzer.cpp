// The HART layer's response parsing: items read and written through the HART data source and its
// commands, each exchange answered with a response from the input, against a scripted channel
// (the set-up of hartlib/tests/HartChannelFixture.h, with the configuration of HartProtocol.xml).
//
// Input: a byte choosing the items, a byte choosing read or write, then the responses in turn.
// Each response is a kind byte and then either a whole response document (up to a zero byte) or
// a command response built from a response code, a device status and reply bytes.
// - Every item asked for gets exactly one result, whatever the responses (a command may answer
//   the other items of its reply too, each once).
#include "FuzzSupport.h"

#include "DtmLib/config/DtmConfiguration.h"
#include "DtmLib/config/DtmConfigurationHelper.h"
#include "hartlib/HartConfiguration.h"
#include "hartlib/HartDataSource.h"
#include "hartlib/HartExchange.h"
#include "hartlib/HartTransactionManager.h"
#include "platform/apartment/GlobalInterfaceTable.h"
#include "platform/automation/ComBstr.h"
#include "testsupport/FakeFrame.h"
#include "testsupport/FakeGenericDtm.h"
#include "testsupport/HartTestDocuments.h"

#include <atomic>
#include <deque>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

namespace {

const wchar_t* const kItems[] = {
    L"pv",          L"pv_units",   L"tag",   L"variable_value", L"echo_units", L"alarm_register", L"ext_value",
    L"ext_setting", L"temp1",      L"temp2", L"alert_a",        L"alert_b",    L"DEVICE_STATUS",  L"odd_item",
    L"static_a",    L"orphan_item"};
const wchar_t* const kWritable[] = {L"pv_units", L"alarm_enable", L"alarm_latch", L"alarm_register", L"ext_setting",
                                    L"ext_mode", L"static_c",     L"odd_item",    L"reset_device",   L"tag"};

std::wstring FileText(const std::string& relative)
{
    std::ifstream in(std::string(WREN_SOURCE_DIR) + "/" + relative, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return fuzz::Wide(text.str());
}

class NoClock : public HartLib::RetryClock {
public:
    std::uint64_t NowMs() override { return now; }
    // Time runs fast, so that the retries of a busy or delayed device end after a few rounds.
    void SleepMs(std::uint32_t milliseconds) override { now += std::uint64_t{milliseconds} * 64; }
    std::uint64_t now = 1000000;
};

std::string Counts(const std::map<std::wstring, int>& counts)
{
    std::string text;
    for (const auto& [name, count] : counts) text += fuzz::Narrow(name) + " x" + std::to_string(count) + " ";
    return text;
}

// Every item asked for is answered once; a command may answer more of its items, each once.
void CheckAnswered(const std::map<std::wstring, int>& asked, const std::map<std::wstring, int>& answered,
                   const char* what)
{
    bool once = true;
    for (const auto& [name, count] : answered) once = once && count == 1;
    for (const auto& [name, count] : asked) once = once && answered.count(name) != 0;
    FUZZ_CHECK(once, std::string("the ") + what + " did not answer every item once: asked " + Counts(asked) +
                         "answered " + Counts(answered));
}

std::wstring HexText(const fuzz::Bytes& bytes)
{
    static const wchar_t digits[] = L"0123456789ABCDEF";
    std::wstring text;
    for (unsigned char b : bytes) {
        text.push_back(digits[b >> 4]);
        text.push_back(digits[b & 0xF]);
    }
    return text;
}

const std::wstring kOpen =
    L"<FDT xmlns='x-schema:FDTHARTCommunicationSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>";
const std::wstring kNoMoreResponses = kOpen + L"<fdt:CommunicationError communicationError='abort'/></FDT>";

// The responses of one input, handed out one per request.
std::deque<std::wstring> ResponsesOf(fuzz::Input& input)
{
    const std::wstring& open = kOpen;
    std::deque<std::wstring> responses;
    while (!input.Empty() && responses.size() < 16) {
        const std::uint8_t kind = input.Byte();
        if (kind < 0x40) {
            responses.push_back(fuzz::Wide(input.Until('\0')));
            continue;
        }
        const int code = input.Byte();
        const int deviceStatus = input.Byte();
        std::wstring text = open + L"<DataExchangeResponse commandNumber='" + std::to_wstring(input.Byte()) + L"'>";
        if (kind & 1) text += L"<fdt:CommunicationData byteArray='" + HexText(input.Take(input.Byte() % 40)) + L"'/>";
        if (kind & 2) {
            text += L"<Status deviceStatus='" + std::to_wstring(deviceStatus) + L"'><CommunicationStatus value='" +
                    std::to_wstring(code) + L"'/></Status>";
        } else {
            text += L"<Status deviceStatus='" + std::to_wstring(deviceStatus) + L"'><CommandResponse value='" +
                    std::to_wstring(code) + L"'/></Status>";
        }
        text += L"</DataExchangeResponse></FDT>";
        if ((kind & 0x3C) == 0x3C) text = kNoMoreResponses;
        responses.push_back(text);
    }
    return responses;
}

// The process-wide part: the HART configuration, read once.
HartLib::HartConfiguration& Configuration()
{
    static HartLib::HartConfiguration* configuration = [] {
        auto* loaded = new HartLib::HartConfiguration();
        loaded->RegisterElementClasses();
        const std::string path = std::string(WREN_SOURCE_DIR) + "/hartlib/tests/data/HartProtocol.xml";
        FUZZ_CHECK(SUCCEEDED(loaded->LoadConfiguration(fuzz::Wide(path))), "cannot load " + path);
        loaded->Initialize();
        return loaded;
    }();
    return *configuration;
}

}  // namespace

FUZZ_TARGET_SETUP

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::wstring items = FileText("fuzz/data/HartItems.xml");
    static const std::wstring requestTemplate = FileText("device/data/DataExchangeRequest.xml");

    fuzz::Input input(data, size);
    const std::uint16_t chosen = input.Word();
    const bool write = (input.Byte() & 1) != 0;
    std::deque<std::wstring> responses = ResponsesOf(input);

    CComPtr<IGlobalInterfaceTable> table;
    FUZZ_CHECK(SUCCEEDED(GetGlobalInterfaceTable(&table)), "no Global Interface Table");
    CComPtr<wren::test::FakeFrame> frame = wren::test::FakeFrame::Create();
    CComPtr<wren::test::FakeCommunication> channel = frame->Channel();
    CComPtr<wren::test::HartResponseSink> sink = MakeComObject<wren::test::HartResponseSink>();
    DWORD cookie = 0;
    FUZZ_CHECK(SUCCEEDED(table->RegisterInterfaceInGlobal(channel->GetUnknown(), IID_IFdtCommunication, &cookie)),
               "register");
    VARIANT_BOOL accepted = VARIANT_FALSE;
    static_cast<void>(
        channel->ConnectRequest(sink, CComBSTR(L"connect"), CComBSTR(L"HART"), CComBSTR(L"<connect/>"), &accepted));
    channel->AddTransactionRule(
        wren::test::AnyRequest(),
        wren::test::TransactionReply::Decide([&responses](const std::wstring&, const std::wstring&) {
            // Past the input's responses the channel reports a communication error (a time-out
            // would only wait).
            if (responses.empty()) return wren::test::TransactionReply::Respond(kNoMoreResponses);
            std::wstring next = std::move(responses.front());
            responses.pop_front();
            return wren::test::TransactionReply::Respond(std::move(next));
        }),
        1000);

    CComPtr<wren::test::FakeGenericDtm> dtm = wren::test::FakeGenericDtm::Create();
    FUZZ_CHECK(SUCCEEDED(dtm->LoadConfiguration(items)), "the items do not load");
    dtm->SetFileContent(L"DataExchangeRequest.xml", requestTemplate);
    dtm->SetTextAnswer(L"IGenericDtm::GetAppPath", std::wstring(L"/nonexistent/"));
    IGenericDtm* logger = dtm;
    dtm->SetParseHandler([logger](const std::wstring& progId, const std::wstring& xml, IXmlObject** object) {
        return wren::test::MakeHartDocument(logger, progId, xml, object);
    });

    {
        HartLib::HartTransactionManager manager;
        manager.SetGlobalInterfaceTable(table);
        manager.SetCommunicationCookie(cookie);
        manager.SetCommunicationStatus(DtmLib::kConnected);
        DtmLib::TransactionManagerTimings timings;
        timings.transactionWaitSliceMs = 1;
        manager.SetTimings(timings);
        manager.SetTransactionTimeout(5);
        manager.SetClock(std::make_shared<NoClock>());
        manager.SetGenericDtmForTesting(dtm);
        sink->SetTarget(&manager);

        DtmLib::DtmConfigurationHelper helper;
        auto* root = new DtmLib::DtmConfiguration();
        root->RegisterElementClasses();
        helper.SetConfiguration(root);
        helper.SetGenericDtm(dtm);

        HartLib::HartDataSource source;
        source.SetGenericDtm(dtm);
        source.SetTransactionManager(&manager);
        source.Initialize();
        source.SetProtocolConfiguration(&Configuration());
        source.SetConfigurationHelper(&helper);
        source.SetCommunicationReference(L"ref-1");
        source.SetClockForTesting([] { return std::int64_t{1700000000}; });

        std::map<std::wstring, int> asked;
        if (!write) {
            DtmLib::ItemCollection collection;
            for (std::size_t i = 0; i < std::size(kItems); ++i) {
                if (chosen & (1u << i)) {
                    collection.Add(DtmLib::Item(kItems[i]));
                    ++asked[kItems[i]];
                }
            }
            DtmLib::ItemValueResultCollection results;
            const DtmLib::StatusCode status = source.Read(collection, results);
            std::map<std::wstring, int> answered;
            for (const DtmLib::ItemValueResult& result : results) ++answered[result.GetName()];
            CheckAnswered(asked, answered, "read");
            static_cast<void>(status);
        } else {
            DtmLib::ItemValueCollection values;
            for (std::size_t i = 0; i < std::size(kWritable); ++i) {
                if (chosen & (1u << i)) {
                    values.Add(DtmLib::ItemValue(kWritable[i], CComVariant(static_cast<int>((chosen >> 8) + i))));
                    ++asked[kWritable[i]];
                }
            }
            DtmLib::ItemResultCollection results;
            static_cast<void>(source.Write(values, results));
            std::map<std::wstring, int> answered;
            for (const DtmLib::ItemResult& result : results) ++answered[result.GetName()];
            CheckAnswered(asked, answered, "write");
        }
        sink->SetTarget(nullptr);
        helper.ClearCaches();
    }
    channel->Shutdown();
    FUZZ_CHECK(SUCCEEDED(table->RevokeInterfaceFromGlobal(cookie)), "revoke");
    return 0;
}
