/*
 * Plays the item reads, writes, cache, messages and connection state that a method uses, from
 * answers scripted beforehand. Reads and cache writes fill m_cache, which ReadDataFromCache serves
 * later. Most calls also append to the shared trace, so a test can check the order across
 * different kinds of calls.
 */
#include "testsupport/MethodBench.h"

#include "DtmLib/worker/callback.h"

#include "platform/automation/Bstr.h"
#include "platform/windows/MessageWait.h"

namespace wren::test {

namespace {

// Gives the value as text for the recorded entries, or "?" when it has no conversion to a string.
std::wstring ValueText(const VARIANT& value)
{
    CComVariant text;
    if (FAILED(VariantChangeType(&text, &value, 0, VT_BSTR))) return L"?";
    return BstrToWString(text.bstrVal);
}

}  // namespace

DtmLib::ItemValueResult MethodBench::Value(const std::wstring& item, const CComVariant& value)
{
    return DtmLib::ItemValueResult(item, value, DtmLib::StatusCode(0));
}

DtmLib::ItemValueResult MethodBench::Failure(const std::wstring& item, DtmLib::StatusCode status)
{
    return DtmLib::ItemValueResult(item, status);
}

void MethodBench::ScriptRead(const std::wstring& item, std::vector<DtmLib::ItemValueResult> answers)
{
    m_answers[item] = std::move(answers);
}

int MethodBench::ReadCount(const std::wstring& item) const
{
    // Looks up with find because operator[] would add an entry and cannot be used in a const
    // method.
    const auto found = m_readCounts.find(item);
    return found != m_readCounts.end() ? found->second : 0;
}

HRESULT MethodBench::Read(SAFEARRAY*, const std::wstring& requestId, DtmLib::Callback* callback, int)
{
    asyncReads.push_back(requestId);
    // Takes ownership of the callback: it is cancelled and deleted before the return, so the
    // caller must not touch it afterwards.
    if (callback != nullptr) {
        callback->Cancel();
        delete callback;
    }
    return S_OK;
}

HRESULT MethodBench::ReadItems(DtmLib::ItemCollection& items, DtmLib::ItemValueResultCollection& results)
{
    return ReadItems(L"", items, results);
}

HRESULT MethodBench::ReadItems(const std::wstring& requestId, DtmLib::ItemCollection& items,
                               DtmLib::ItemValueResultCollection& results)
{
    readRequests.push_back(requestId);
    // The hook runs before any script is looked up, so answers it sets with ScriptRead already
    // count for this read.
    if (duringRead) duringRead();
    // As the GUI control does, a read hands back a collection of its own answers only.
    results = DtmLib::ItemValueResultCollection{};
    for (const DtmLib::Item& item : items) {
        trace.push_back(L"read:" + item.GetName());
        // Counts the attempt even for an item without a script, which then gets no result.
        const int attempt = m_readCounts[item.GetName()]++;
        const auto script = m_answers.find(item.GetName());
        if (script == m_answers.end() || script->second.empty()) continue;
        const auto& answers = script->second;
        // The last answer repeats once the script runs out: with two answers, attempts 0, 1, 2 and
        // 3 take answers 0, 1, 1 and 1.
        const DtmLib::ItemValueResult& answer =
            answers[std::min<std::size_t>(static_cast<std::size_t>(attempt), answers.size() - 1)];
        results.Add(answer);
        m_cache[item.GetName()] = answer;
    }
    return S_OK;
}

void MethodBench::ScriptWrite(const std::wstring& item, std::vector<std::uint32_t> statuses)
{
    m_writeAnswers[item] = std::move(statuses);
}

long MethodBench::WriteItems(DtmLib::ItemValueCollection& values, DtmLib::ItemResultCollection& results)
{
    // A negative request result fails the whole request: no value is recorded in writes and no
    // attempt is counted.
    if (writeRequestResult < 0) {
        trace.push_back(L"write:failed request");
        return writeRequestResult;
    }
    for (const DtmLib::ItemValue& value : values) {
        const std::wstring entry = value.GetName() + L"=" + ValueText(value.GetValueRef());
        writes.push_back(entry);
        trace.push_back(L"write:" + entry);
        const int attempt = m_writeCounts[value.GetName()]++;
        // An item without a script is written with status 0; a scripted one repeats its last
        // status, as reads do.
        std::uint32_t status = 0;
        if (const auto script = m_writeAnswers.find(value.GetName());
            script != m_writeAnswers.end() && !script->second.empty()) {
            status =
                script->second[std::min<std::size_t>(static_cast<std::size_t>(attempt), script->second.size() - 1)];
        }
        // kNoWriteResult leaves the item out of the results, though its write has been recorded
        // and counted.
        if (status != kNoWriteResult) results.Add(DtmLib::ItemResult(value.GetName(), DtmLib::StatusCode(status)));
    }
    return writeRequestResult;
}

DtmLib::StatusCode MethodBench::ReadDataFromCache(DtmLib::ItemCollection& items,
                                                  DtmLib::ItemValueResultCollection& results)
{
    results = DtmLib::ItemValueResultCollection{};
    for (const DtmLib::Item& item : items) {
        const auto cached = m_cache.find(item.GetName());
        // Items that were neither read with an answer nor written to the cache are left out, and
        // the status is still 0.
        if (cached != m_cache.end()) results.Add(cached->second);
    }
    return DtmLib::StatusCode(0);
}

long MethodBench::WriteDataToCache(DtmLib::ItemValueCollection values)
{
    for (const DtmLib::ItemValue& value : values) {
        const std::wstring entry = value.GetName() + L"=" + ValueText(value.GetValueRef());
        cacheWrites.push_back(entry);
        trace.push_back(L"cache:" + entry);
        // Replaces whatever an earlier read cached, a failure included, with a value of status 0.
        m_cache[value.GetName()] = Value(value.GetName(), CComVariant(value.GetValueRef()));
    }
    return 0;
}

HRESULT MethodBench::ShowUserMessage(const std::wstring& kind, const std::wstring& buttons,
                                     const std::wstring& defaultButton, const std::wstring& title,
                                     const std::wstring& text, std::wstring& answer)
{
    messages.push_back({kind, buttons, defaultButton, title, text});
    trace.push_back(L"message:" + title);
    // Cleared first, so the answer is empty once the queued answers are used up.
    answer.clear();
    if (!messageAnswers.empty()) {
        answer = messageAnswers.front();
        messageAnswers.pop_front();
    }
    return S_OK;
}

bool MethodBench::IsConnected()
{
    // Each call uses up one queued answer; after the last, the connected flag decides.
    if (connectionAnswers.empty()) return connected;
    const bool answer = connectionAnswers.front();
    connectionAnswers.pop_front();
    return answer;
}

void MethodBench::CancelRequest(const std::wstring& requestId)
{
    cancelledRequests.push_back(requestId);
    trace.push_back(L"cancel:" + requestId);
}

void MethodBench::Close()
{
    ++closes;
    trace.push_back(L"close");
}

// Moves the manual clock on in steps of at most 10 ms and pumps messages after each, so that work
// due along the way runs near its time instead of all at the end. For 25 ms the steps are 10, 10
// and 5.
void AdvanceAndPump(ManualClockForTesting& clock, DWORD ms)
{
    // Handles messages already waiting before the end time is taken, so they run at the old time.
    PumpPendingMessages();
    const std::uint64_t end = Clock::NowMs() + ms;
    while (Clock::NowMs() < end) {
        const DWORD step = static_cast<DWORD>(std::min<std::uint64_t>(end - Clock::NowMs(), 10));
        clock.Advance(step);
        PumpPendingMessages();
    }
}

}  // namespace wren::test
