#pragma once
// The harness of the HART response targets (hart_responses, hart_replies): items read and written
// through the HART data source and its commands (with the configuration of HartProtocol.xml), each
// exchange answered with the next response of the input.
//
// Input: a word choosing the items, a byte choosing read or write, then the responses in turn.
// Each response is a kind byte and then either a whole response document (up to a zero byte) or
// a command response built from a response code, a device status and reply bytes.
// - Every item asked for gets exactly one result, whatever the responses, and no item that was
//   not asked gets one.

#include "FuzzSupport.h"

#include "DtmLib/config/DtmConfiguration.h"
#include "DtmLib/config/DtmConfigurationHelper.h"
#include "hartlib/HartConfiguration.h"
#include "hartlib/HartDataSource.h"
#include "hartlib/HartExchange.h"
#include "hartlib/HartTransactionManager.h"
#include "testsupport/FakeGenericDtm.h"
#include "testsupport/HartTestDocuments.h"

#include <cstdint>
#include <deque>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

namespace fuzz {

inline const wchar_t* const kItems[] = {
    L"pv",          L"pv_units",   L"tag",   L"variable_value", L"echo_units", L"alarm_register", L"ext_value",
    L"ext_setting", L"temp1",      L"temp2", L"alert_a",        L"alert_b",    L"DEVICE_STATUS",  L"odd_item",
    L"static_a",    L"orphan_item"};
inline const wchar_t* const kWritable[] = {L"pv_units",     L"alarm_enable", L"alarm_latch", L"alarm_register",
                                           L"ext_setting",  L"ext_mode",     L"static_c",    L"odd_item",
                                           L"reset_device", L"tag"};

inline std::wstring FileText(const std::string& relative)
{
    std::ifstream in(std::string(WREN_SOURCE_DIR) + "/" + relative, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return Wide(text.str());
}

class NoClock : public HartLib::RetryClock {
public:
    std::uint64_t NowMs() override { return now; }
    // Time runs fast, so that the retries of a busy or delayed device end after a few rounds.
    void SleepMs(std::uint32_t milliseconds) override { now += std::uint64_t{milliseconds} * 64; }
    std::uint64_t now = 1000000;
};

inline std::string Counts(const std::map<std::wstring, int>& counts)
{
    std::string text;
    for (const auto& [name, count] : counts) text += Narrow(name) + " x" + std::to_string(count) + " ";
    return text;
}

// Every item asked for is answered once, and no other item.
inline void CheckAnswered(const std::map<std::wstring, int>& asked, const std::map<std::wstring, int>& answered,
                          const char* what)
{
    FUZZ_CHECK(answered == asked, std::string("the ") + what + " did not answer every item asked once: asked " +
                                      Counts(asked) + "answered " + Counts(answered));
}

inline const std::wstring kOpen =
    L"<FDT xmlns='x-schema:FDTHARTCommunicationSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>";
inline const std::wstring kNoMoreResponses = kOpen + L"<fdt:CommunicationError communicationError='abort'/></FDT>";

// One response of an input: its text and, for a response built from fields, what reading it gives.
struct ScriptedResponse {
    std::wstring text;
    std::optional<HartLib::HartResponse> expected;
    std::optional<short> communicationStatus;  // of a built communication status
};

inline ScriptedResponse ResponseOf(Input& input)
{
    ScriptedResponse response;
    const std::uint8_t kind = input.Byte();
    if (kind < 0x40) {
        response.text = Wide(input.Until('\0'));
        return response;
    }
    const int code = input.Byte();
    const int deviceStatus = input.Byte();
    HartLib::HartResponse expected;
    std::wstring text = kOpen + L"<DataExchangeResponse commandNumber='" + std::to_wstring(input.Byte()) + L"'>";
    if (kind & 1) {
        // Fewer than 64 bytes, which Hex writes whole.
        const Bytes reply = input.Take(input.Byte() % 40);
        text += L"<fdt:CommunicationData byteArray='" + Wide(Hex(reply.data(), reply.size())) + L"'/>";
        expected.data.emplace(reply.begin(), reply.end());
    }
    text += L"<Status deviceStatus='" + std::to_wstring(deviceStatus) + L"'>";
    if (kind & 2) {
        text += L"<CommunicationStatus value='" + std::to_wstring(code) + L"'/>";
        expected = HartLib::HartResponse();
        expected.statusType = HartCommunicationStatus;
        response.communicationStatus = static_cast<short>(code);
    } else {
        text += L"<CommandResponse value='" + std::to_wstring(code) + L"'/>";
        expected.statusType = HartCommandResponse;
        expected.deviceStatus = static_cast<std::uint16_t>(deviceStatus);
        expected.responseCode = static_cast<std::int16_t>(code);
    }
    text += L"</Status></DataExchangeResponse></FDT>";
    if ((kind & 0x3C) == 0x3C) {
        text = kNoMoreResponses;
        expected = HartLib::HartResponse();
        expected.communicationError = L"abort";
        response.communicationStatus.reset();
    }
    response.text = std::move(text);
    response.expected = std::move(expected);
    return response;
}

// The responses of one input, handed out one per request.
inline std::deque<std::wstring> ResponsesOf(Input& input)
{
    std::deque<std::wstring> responses;
    while (!input.Empty() && responses.size() < 16) responses.push_back(ResponseOf(input).text);
    return responses;
}

// The process-wide part: the HART configuration, read once.
inline HartLib::HartConfiguration& Configuration()
{
    static HartLib::HartConfiguration* configuration = [] {
        auto* loaded = new HartLib::HartConfiguration();
        loaded->RegisterElementClasses();
        const std::string path = std::string(WREN_SOURCE_DIR) + "/hartlib/tests/data/HartProtocol.xml";
        FUZZ_CHECK(SUCCEEDED(loaded->LoadConfiguration(Wide(path))), "cannot load " + path);
        loaded->Initialize();
        return loaded;
    }();
    return *configuration;
}

// The request of one input.
struct HartRequest {
    std::uint16_t chosen = 0;
    bool write = false;
    std::deque<std::wstring> responses;
};

inline HartRequest HartRequestOf(Input& input)
{
    HartRequest request;
    request.chosen = input.Word();
    request.write = (input.Byte() & 1) != 0;
    request.responses = ResponsesOf(input);
    return request;
}

// The next response of the request; past the input's responses a communication error (a
// time-out would only wait).
inline std::wstring NextResponse(HartRequest& request)
{
    if (request.responses.empty()) return kNoMoreResponses;
    std::wstring next = std::move(request.responses.front());
    request.responses.pop_front();
    return next;
}

// A business object for the data source: the items of fuzz/data/HartItems.xml, the request
// template, HART documents.
inline CComPtr<wren::test::FakeGenericDtm> HartGenericDtm()
{
    static const std::wstring items = FileText("fuzz/data/HartItems.xml");
    static const std::wstring requestTemplate = FileText("device/data/DataExchangeRequest.xml");
    CComPtr<wren::test::FakeGenericDtm> dtm = wren::test::FakeGenericDtm::Create();
    FUZZ_CHECK(SUCCEEDED(dtm->LoadConfiguration(items)), "the items do not load");
    dtm->SetFileContent(L"DataExchangeRequest.xml", requestTemplate);
    dtm->SetTextAnswer(L"IGenericDtm::GetAppPath", std::wstring(L"/nonexistent/"));
    IGenericDtm* logger = dtm;
    dtm->SetParseHandler([logger](const std::wstring& progId, const std::wstring& xml, IXmlObject** object) {
        return wren::test::MakeHartDocument(logger, progId, xml, object);
    });
    return dtm;
}

// The business object and the configuration helper over it; the helper keeps the definitions it
// reads until ClearCaches.
struct HartItems {
    HartItems() : dtm(HartGenericDtm())
    {
        auto* root = new DtmLib::DtmConfiguration();
        root->RegisterElementClasses();
        helper.SetConfiguration(root);
        helper.SetGenericDtm(dtm);
    }
    ~HartItems() { helper.ClearCaches(); }

    CComPtr<wren::test::FakeGenericDtm> dtm;
    DtmLib::DtmConfigurationHelper helper;
};

// Reads or writes the chosen items through a new data source on the manager (set up by the caller,
// its time running fast) and checks that each gets its one result.
inline void RunHartRequest(const HartRequest& request, HartLib::HartTransactionManager& manager, HartItems& items)
{
    wren::test::FakeGenericDtm* dtm = items.dtm;
    DtmLib::DtmConfigurationHelper& helper = items.helper;
    manager.SetCommunicationStatus(DtmLib::kConnected);
    DtmLib::TransactionManagerTimings timings;
    timings.transactionWaitSliceMs = 1;
    manager.SetTimings(timings);
    manager.SetTransactionTimeout(5);
    manager.SetClock(std::make_shared<NoClock>());
    manager.SetGenericDtmForTesting(dtm);

    HartLib::HartDataSource source;
    source.SetGenericDtm(dtm);
    source.SetTransactionManager(&manager);
    source.Initialize();
    source.SetProtocolConfiguration(&Configuration());
    source.SetConfigurationHelper(&helper);
    source.SetCommunicationReference(L"ref-1");
    source.SetClockForTesting([] { return std::int64_t{1700000000}; });

    std::map<std::wstring, int> asked;
    std::map<std::wstring, int> answered;
    if (!request.write) {
        DtmLib::ItemCollection collection;
        for (std::size_t i = 0; i < std::size(kItems); ++i) {
            if (request.chosen & (1u << i)) {
                collection.Add(DtmLib::Item(kItems[i]));
                ++asked[kItems[i]];
            }
        }
        DtmLib::ItemValueResultCollection results;
        static_cast<void>(source.Read(collection, results));
        for (const DtmLib::ItemValueResult& result : results) ++answered[result.GetName()];
        CheckAnswered(asked, answered, "read");
    } else {
        DtmLib::ItemValueCollection values;
        for (std::size_t i = 0; i < std::size(kWritable); ++i) {
            if (request.chosen & (1u << i)) {
                values.Add(DtmLib::ItemValue(kWritable[i], CComVariant(static_cast<int>((request.chosen >> 8) + i))));
                ++asked[kWritable[i]];
            }
        }
        DtmLib::ItemResultCollection results;
        static_cast<void>(source.Write(values, results));
        for (const DtmLib::ItemResult& result : results) ++answered[result.GetName()];
        CheckAnswered(asked, answered, "write");
    }
}

}  // namespace fuzz
