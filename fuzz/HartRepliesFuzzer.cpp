// The HART response parser on its own: each response of an input (those of hart_responses, which
// runs them through the data source and the transaction manager end to end) parsed as the
// commands parse it, through the business object, and read into a HartResponse. Fast, for
// coverage-guided runs; hart_responses keeps the whole path in the bounded runs.
//
// Input: as hart_responses (the word and byte choosing the items are skipped).
// - A response built from fields parses and reads back those fields: its communication error, its
//   kind of status, the device status, response code and reply bytes of a command response, the
//   value of a communication status.
// - Reading a parsed response twice gives the same response.
#include "HartExchangeFuzz.h"

#include "hartlib/HartExchange.h"

namespace {

std::string Describe(const HartLib::HartResponse& response)
{
    std::string text = "type " + std::to_string(response.statusType) + ", device status " +
                       std::to_string(response.deviceStatus) + ", code " + std::to_string(response.responseCode);
    if (response.communicationError) text += ", error " + fuzz::Narrow(*response.communicationError);
    if (response.data) text += ", data " + fuzz::Hex(response.data->data(), response.data->size());
    return text;
}

bool Same(const HartLib::HartResponse& a, const HartLib::HartResponse& b)
{
    return a.communicationError == b.communicationError && a.statusType == b.statusType &&
           a.deviceStatus == b.deviceStatus && a.responseCode == b.responseCode && a.data == b.data;
}

}  // namespace

FUZZ_TARGET_SETUP

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static wren::test::FakeGenericDtm* dtm = fuzz::HartGenericDtm().Detach();
    fuzz::Input responses(data, size);
    static_cast<void>(responses.Word());
    static_cast<void>(responses.Byte());
    for (int i = 0; i < 16 && !responses.Empty(); ++i) {
        const fuzz::ScriptedResponse scripted = fuzz::ResponseOf(responses);
        CComPtr<_DataExchangeResponse> document = HartLib::ParseDataExchangeResponse(dtm, scripted.text);
        dtm->Recorder().Clear();
        dtm->ClearLog();
        if (!document) {
            FUZZ_CHECK(!scripted.expected, "a built response does not parse: " + fuzz::Narrow(scripted.text));
            continue;
        }
        HartLib::HartResponse read;
        HartLib::ReadResponse(document, "fuzz", &read);
        HartLib::HartResponse again;
        HartLib::ReadResponse(document, "fuzz", &again);
        FUZZ_CHECK(Same(read, again), "a response reads as " + Describe(read) + ", then as " + Describe(again));
        if (!scripted.expected) continue;
        FUZZ_CHECK(Same(read, *scripted.expected), "the response " + fuzz::Narrow(scripted.text) + " reads as " +
                                                       Describe(read) + ", not " + Describe(*scripted.expected));
        if (scripted.communicationStatus) {
            short status = -1;
            FUZZ_CHECK(
                SUCCEEDED(document->get_CommunicationStatus(&status)) && status == *scripted.communicationStatus,
                "the communication status reads as " + std::to_string(status) + " in " + fuzz::Narrow(scripted.text));
        }
    }
    return 0;
}
