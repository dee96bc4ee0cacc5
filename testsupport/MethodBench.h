#pragma once
// MethodBench: the GUI object's side of a method wizard and its pages in tests. It answers the
// pages' synchronous reads from answers scripted per item and attempt, keeps what they answered
// in a value cache of its own (the cache reads answer from it, never from the scripts), logs the
// writes, answers
// the connection question and the user messages from scripts, records host checks, cancelled
// requests and closes, and keeps a trace of what happened in order. Asynchronous reads are
// recorded and dropped. Page timers run on the platform clock: with a ManualClockForTesting,
// AdvanceAndPump moves the clock and delivers what became due.
//
//   wren::test::MethodBench bench;
//   bench.ScriptRead(L"PV", {Value(L"PV", 1.5), Failure(L"PV")});  // first read, then every later one
//   bench.messageAnswers = {L"buttonNo"};
//   wizard.pageGui = &bench;
//
// User-interface thread only (the wizard's thread).

#include "DtmLib/page/PageOwner.h"
#include "DtmLib/page/PostProcessorRegistry.h"

#include "platform/automation/ComVariant.h"
#include "platform/threading/Clock.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace wren::test {

struct BenchMessage {
    std::wstring kind;
    std::wstring buttons;
    std::wstring defaultButton;
    std::wstring title;
    std::wstring text;
};

class MethodBench : public DtmLib::IPageGui {
public:
    // A read answer with a value and status 0, or with a failure status and no value.
    static DtmLib::ItemValueResult Value(const std::wstring& item, const CComVariant& value);
    static DtmLib::ItemValueResult Failure(const std::wstring& item, DtmLib::StatusCode status = 0x80000000u);

    // The n-th read of the item gets answers[n]; the last answer repeats. An item without a script
    // gives no result.
    void ScriptRead(const std::wstring& item, std::vector<DtmLib::ItemValueResult> answers);
    // How many times the item was read.
    int ReadCount(const std::wstring& item) const;
    // Whether the item has read answers scripted.
    bool HasReadScript(const std::wstring& item) const { return m_answers.contains(item); }

    // The n-th write of the item answers statuses[n]; the last status repeats. An item without a
    // script answers status 0; kNoWriteResult gives no result for it.
    static constexpr std::uint32_t kNoWriteResult = 0xFFFFFFFFu;
    void ScriptWrite(const std::wstring& item, std::vector<std::uint32_t> statuses);
    // The result of every write request; a negative one fails the request (nothing is written).
    long writeRequestResult = 0;
    // "item=value" of every value written into the value cache, in order.
    std::vector<std::wstring> cacheWrites;

    // IsConnected answers these first, then `connected`.
    std::deque<bool> connectionAnswers;
    bool connected = true;
    // ShowUserMessage answers these first, then "" (no answer).
    std::deque<std::wstring> messageAnswers;
    std::vector<BenchMessage> messages;
    // "item=value" of every written value, in order.
    std::vector<std::wstring> writes;
    std::vector<std::wstring> readRequests;
    std::vector<std::wstring> cancelledRequests;
    std::vector<std::wstring> asyncReads;
    int hostChecks = 0;
    int closes = 0;
    // Runs inside every synchronous read, as the messages a waiting read lets through would.
    std::function<void()> duringRead;
    // "read:<item>", "write:<item>=<value>", "cache:<item>=<value>", "message:<title>", "close",
    // "cancel:<id>", in order.
    std::vector<std::wstring> trace;

    // IPageGui
    HRESULT Read(SAFEARRAY* items, const std::wstring& requestId, DtmLib::Callback* callback, int priority) override;
    HRESULT ReadItems(DtmLib::ItemCollection& items, DtmLib::ItemValueResultCollection& results) override;
    HRESULT ReadItems(const std::wstring& requestId, DtmLib::ItemCollection& items,
                      DtmLib::ItemValueResultCollection& results) override;
    long WriteItems(DtmLib::ItemValueCollection& values, DtmLib::ItemResultCollection& results) override;
    DtmLib::StatusCode ReadDataFromCache(DtmLib::ItemCollection& items,
                                         DtmLib::ItemValueResultCollection& results) override;
    long WriteDataToCache(DtmLib::ItemValueCollection values) override;
    HRESULT ShowUserMessage(const std::wstring& kind, const std::wstring& buttons, const std::wstring& defaultButton,
                            const std::wstring& title, const std::wstring& text, std::wstring& answer) override;
    bool IsConnected() override;
    void CheckHostConnection() override { ++hostChecks; }
    int CheckMethodHostConnection() override
    {
        ++hostChecks;
        return 0;
    }
    void SetBusy(bool) override {}
    // The screen post-processors the pages find: none unless a test hands a registry.
    CRuntimeClass* FindPostProcessor(const std::wstring& name) override
    {
        return postProcessors != nullptr ? postProcessors->Find(name) : nullptr;
    }
    const DtmLib::PostProcessorRegistry* postProcessors = nullptr;
    void CancelRequest(const std::wstring& requestId) override;
    void Close() override;

private:
    std::map<std::wstring, std::vector<DtmLib::ItemValueResult>> m_answers;
    // The last answer of every item read, and the values written into the cache.
    std::map<std::wstring, DtmLib::ItemValueResult> m_cache;
    std::map<std::wstring, int> m_readCounts;
    std::map<std::wstring, std::vector<std::uint32_t>> m_writeAnswers;
    std::map<std::wstring, int> m_writeCounts;
};

// Moves the manual clock on by ms in steps of the window timers that come due, delivering the
// messages of the calling thread after each step.
void AdvanceAndPump(ManualClockForTesting& clock, DWORD ms);

}  // namespace wren::test
