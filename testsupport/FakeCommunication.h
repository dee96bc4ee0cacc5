#pragma once
// A scripted FDT communication channel for tests. It records every request and answers
// transaction requests from a script: a table of (request matcher -> reply), where a reply is a
// response document, a time-out (accepted, never answered), a refusal (accepted = false), a
// failure HRESULT or a decision taken per request (how a simulated device answers, see
// devsim/FakeChannelBinding.h). Responses go to the IFdtCommunicationEvents given with the
// connect request, either at once inside the request call or from a worker thread of the
// channel, in order.
//
// Any thread. The channel keeps the connect request's callback until a disconnect request or
// Shutdown(), so a test that connects must do one of them to break the reference cycle with
// the DTM.
//
//   auto channel = wren::test::FakeCommunication::Create();
//   channel->SetConnectReply(TransactionReply::Respond(connectResponse));
//   channel->AddTransactionRule(RequestContains(L"commandNumber=\"0\""), TransactionReply::Respond(cmd0));
//   channel->AddTransactionRule(AnyRequest(), TransactionReply::TimeOut());

#include "platform/com/ComObject.h"
#include "platform/fdt/FdtCommunication.h"
#include "testsupport/CallRecorder.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace wren::test {

using RequestMatcher = std::function<bool(std::wstring_view request)>;
RequestMatcher AnyRequest();
RequestMatcher RequestContains(std::wstring part);

// What the channel does with a request.
struct TransactionReply {
    enum class Kind { Respond, TimeOut, Refuse, Fail, Decide };
    using Responder = std::function<std::wstring(const std::wstring& invokeId, const std::wstring& request)>;
    using Decider = std::function<TransactionReply(const std::wstring& invokeId, const std::wstring& request)>;

    static TransactionReply Respond(std::wstring document);
    static TransactionReply RespondWith(Responder responder);
    static TransactionReply TimeOut();
    static TransactionReply Refuse();
    static TransactionReply Fail(HRESULT error);
    // Asks decider, on the requesting thread and outside the channel's lock, what to do with each
    // request: the answering side of a simulated device plugs in here.
    static TransactionReply Decide(Decider decider);

    // The reply for this request: a decided reply asks its decider (a decider that decides again
    // gives a time-out); any other reply is itself.
    TransactionReply For(const std::wstring& invokeId, const std::wstring& request) const;

    Kind kind = Kind::TimeOut;
    Responder responder;
    Decider decider;
    HRESULT error = S_OK;
};

enum class DeliveryMode {
    Synchronous,   // the response is delivered inside the request call, before it returns
    WorkerThread,  // the response is delivered later, from the channel's own thread
};

class FakeCommunication : public CComObjectRootEx<CComMultiThreadModel>, public IDispatchImpl<IFdtCommunication> {
public:
    BEGIN_COM_MAP(FakeCommunication)
        COM_INTERFACE_ENTRY(IFdtCommunication)
        COM_INTERFACE_ENTRY2(IDispatch, IFdtCommunication)
    END_COM_MAP()

    // One IUnknown for all bases, so that the class can be used through CComPtr; CComObject
    // implements it.
    STDMETHOD(QueryInterface)(REFIID iid, void** ppv) override = 0;
    STDMETHOD_(ULONG, AddRef)() override = 0;
    STDMETHOD_(ULONG, Release)() override = 0;

    static constexpr int kEveryTime = -1;

    static CComPtr<FakeCommunication> Create();

    // Requests ("IFdtCommunication::TransactionRequest" with invoke id and request, ...) and
    // deliveries ("IFdtCommunicationEvents::OnTransactionResponse" with invoke id, response and
    // the callback's HRESULT, recorded on the delivering thread); result overrides of the
    // request methods make them fail without being answered.
    CallRecorder& Recorder() { return *m_recorder; }

    void SetDeliveryMode(DeliveryMode mode);
    // The first rule, in the order added, whose matcher accepts the request and that has uses
    // left decides; a request no rule takes gets the unmatched reply (default: time-out).
    void AddTransactionRule(RequestMatcher matcher, TransactionReply reply, int times = kEveryTime);
    void SetUnmatchedReply(TransactionReply reply);
    void ClearTransactionRules();

    // Connect and disconnect replies (default: accepted, never answered). With parent
    // information set, a connect response goes through IFdtCommunicationEvents2 when the
    // callback offers it.
    void SetConnectReply(TransactionReply reply);
    void SetParentInformation(std::optional<std::wstring> parentInformation);
    void SetDisconnectReply(TransactionReply reply);

    // Delivers OnAbort to the connected callback, by the delivery mode.
    void SimulateAbort(std::wstring communicationReference);

    // Waits until every queued delivery has been made; false when the limit passed first.
    bool WaitForDeliveries(std::chrono::milliseconds limit = std::chrono::seconds(10));
    // The id of the delivering thread, once it runs.
    std::thread::id WorkerThreadId() const;
    // Stops the worker (undelivered responses are dropped) and lets go of the callback.
    void Shutdown();

    STDMETHOD(ConnectRequest)
    (IFdtCommunicationEvents* callback, BSTR invokeId, BSTR protocolId, BSTR request, VARIANT_BOOL* accepted) override;
    STDMETHOD(DisconnectRequest)(BSTR invokeId, BSTR request, VARIANT_BOOL* accepted) override;
    STDMETHOD(TransactionRequest)(BSTR invokeId, BSTR request, VARIANT_BOOL* accepted) override;

protected:
    FakeCommunication();
    ~FakeCommunication();

private:
    struct Rule {
        RequestMatcher matcher;
        TransactionReply reply;
        int remaining;
    };
    struct Worker;
    using Delivery = std::function<void()>;

    TransactionReply ChooseReply(const std::wstring& request);
    void Deliver(Delivery delivery);
    // Records the request and answers it by reply; respond makes the delivery for a document.
    HRESULT Answer(const wchar_t* method, std::vector<std::wstring> args, const TransactionReply& reply,
                   const std::wstring& invokeId, const std::wstring& request, VARIANT_BOOL* accepted,
                   const std::function<Delivery(std::wstring document)>& respond);

    std::shared_ptr<CallRecorder> m_recorder;  // shared with deliveries under way
    mutable std::mutex m_lock;
    DeliveryMode m_mode = DeliveryMode::Synchronous;
    std::vector<Rule> m_rules;
    TransactionReply m_unmatched = TransactionReply::TimeOut();
    TransactionReply m_connectReply = TransactionReply::TimeOut();
    TransactionReply m_disconnectReply = TransactionReply::TimeOut();
    std::optional<std::wstring> m_parentInformation;
    CComPtr<IFdtCommunicationEvents> m_callback;
    std::shared_ptr<Worker> m_worker;
};

// A recording receiver of channel answers, for tests of the channel and of code that talks to
// one. Any thread.
class RecordingCommunicationEvents : public CComObjectRootEx<CComMultiThreadModel>,
                                     public IDispatchImpl<IFdtCommunicationEvents>,
                                     public IDispatchImpl<IFdtCommunicationEvents2> {
public:
    BEGIN_COM_MAP(RecordingCommunicationEvents)
        COM_INTERFACE_ENTRY(IFdtCommunicationEvents)
        COM_INTERFACE_ENTRY2(IDispatch, IFdtCommunicationEvents)
        COM_INTERFACE_ENTRY(IFdtCommunicationEvents2)
    END_COM_MAP()

    // One IUnknown for all bases, so that the class can be used through CComPtr; CComObject
    // implements it.
    STDMETHOD(QueryInterface)(REFIID iid, void** ppv) override = 0;
    STDMETHOD_(ULONG, AddRef)() override = 0;
    STDMETHOD_(ULONG, Release)() override = 0;

    static CComPtr<RecordingCommunicationEvents> Create();

    // "IFdtCommunicationEvents::OnTransactionResponse" with invoke id and response, and so on.
    CallRecorder& Recorder() { return m_recorder; }

    STDMETHOD(OnAbort)(BSTR communicationReference) override;
    STDMETHOD(OnConnectResponse)(BSTR invokeId, BSTR response) override;
    STDMETHOD(OnDisconnectResponse)(BSTR invokeId, BSTR response) override;
    STDMETHOD(OnTransactionResponse)(BSTR invokeId, BSTR response) override;
    STDMETHOD(OnConnectResponse2)(BSTR invokeId, BSTR parentInformation, BSTR response) override;

protected:
    RecordingCommunicationEvents() = default;
    ~RecordingCommunicationEvents() = default;

private:
    CallRecorder m_recorder;
};

}  // namespace wren::test
