// The HART layer's handling of responses, without threads: the harness of HartExchangeFuzz.h with
// the transaction manager's single transaction answered on the spot (its retry rules, the response
// parser, the commands' decoding and the data source's results all run; the framework's channel
// and worker do not). The inputs are those of hart_responses, which runs the same end to end.
#include "HartExchangeFuzz.h"

namespace {

// Answers each transaction with the request's next response, on the caller's thread.
class ScriptedTransactionManager : public HartLib::HartTransactionManager {
public:
    explicit ScriptedTransactionManager(fuzz::HartRequest& request) : m_request(request) {}

protected:
    DtmLib::StatusCode RunTransaction(wchar_t*, wchar_t*, BSTR* response) override
    {
        const std::wstring text = fuzz::NextResponse(m_request);
        *response = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
        return DtmLib::kStatusSuccess;
    }

private:
    fuzz::HartRequest& m_request;
};

}  // namespace

FUZZ_TARGET_SETUP

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input input(data, size);
    fuzz::HartRequest request = fuzz::HartRequestOf(input);
    // The items and their definitions stay for the process; what a request changes (the value
    // cache, the commands) is made for each input.
    static fuzz::HartItems* items = new fuzz::HartItems();
    items->dtm->Recorder().Clear();
    ScriptedTransactionManager manager(request);
    fuzz::RunHartRequest(request, manager, *items);
    return 0;
}
