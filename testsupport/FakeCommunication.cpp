/*
 * Plays a communication channel whose answers a test scripts. A connect, disconnect or transaction
 * request picks its TransactionReply, settles it with For and hands it to Answer, which records
 * the call, sets the accepted flag and, for a Respond reply, has a delivery built that calls the
 * client's callback. Deliver runs that at once or queues it for one worker thread, depending on
 * the mode. The callback comes from an accepted ConnectRequest, so a transaction before that has
 * nobody to answer. m_lock guards the script, the callback and the worker pointer, and is not held
 * while deciders, responders or callbacks run.
 */
#include "testsupport/FakeCommunication.h"

#include <condition_variable>
#include <deque>

namespace wren::test {

RequestMatcher AnyRequest()
{
    return [](std::wstring_view) { return true; };
}

RequestMatcher RequestContains(std::wstring part)
{
    // A plain, case-sensitive substring search; an empty part matches every request.
    return
        [part = std::move(part)](std::wstring_view request) { return request.find(part) != std::wstring_view::npos; };
}

TransactionReply TransactionReply::Respond(std::wstring document)
{
    // The responder ignores the request and returns a fresh copy each time, so one reply can serve
    // a rule that is used repeatedly.
    return RespondWith([document = std::move(document)](const std::wstring&, const std::wstring&) { return document; });
}

TransactionReply TransactionReply::RespondWith(Responder responder)
{
    TransactionReply reply;
    reply.kind = Kind::Respond;
    reply.responder = std::move(responder);
    return reply;
}

// A default-constructed reply is the time-out: the request is accepted and no answer follows.
TransactionReply TransactionReply::TimeOut() { return TransactionReply{}; }

TransactionReply TransactionReply::Refuse()
{
    TransactionReply reply;
    reply.kind = Kind::Refuse;
    return reply;
}

TransactionReply TransactionReply::Fail(HRESULT error)
{
    TransactionReply reply;
    reply.kind = Kind::Fail;
    reply.error = error;
    return reply;
}

TransactionReply TransactionReply::Decide(Decider decider)
{
    TransactionReply reply;
    reply.kind = Kind::Decide;
    reply.decider = std::move(decider);
    return reply;
}

// Settles a Decide reply by asking its decider once; other kinds are returned unchanged. A missing
// decider, or one that answers with Decide again, counts as a time-out, so deciders cannot send
// each other round in a loop.
TransactionReply TransactionReply::For(const std::wstring& invokeId, const std::wstring& request) const
{
    if (kind != Kind::Decide) {
        return *this;
    }
    TransactionReply decided = decider ? decider(invokeId, request) : TimeOut();
    return decided.kind == Kind::Decide ? TimeOut() : decided;
}

// The delivering thread and its queue; shared with the thread, so that a channel released on
// that very thread leaves it a valid queue to finish with.
struct FakeCommunication::Worker {
    std::mutex lock;
    std::condition_variable changed;
    std::deque<Delivery> queue;
    bool busy = false;
    bool stop = false;
    std::thread thread;

    // Runs deliveries one at a time, in queue order, until stop is set. std::thread keeps its own
    // copy of the shared pointer, so self stays valid after the channel has let go of the worker.
    static void Run(const std::shared_ptr<Worker>& self)
    {
        std::unique_lock guard(self->lock);
        for (;;) {
            self->changed.wait(guard, [&] { return self->stop || !self->queue.empty(); });
            // Stop is tested before the queue, so that no further delivery starts after a
            // shutdown.
            if (self->stop) {
                return;
            }
            Delivery delivery = std::move(self->queue.front());
            self->queue.pop_front();
            // The queue can be empty while the last callback still runs; busy is what lets
            // WaitForDeliveries see that.
            self->busy = true;
            // The callback may send a new request, whose Deliver takes this lock to queue the
            // answer; holding it here would deadlock.
            guard.unlock();
            delivery();
            delivery = nullptr;  // releases the callback outside the lock
            guard.lock();
            self->busy = false;
            // Wakes the callers of WaitForDeliveries, which wait on the same condition variable as
            // this loop.
            self->changed.notify_all();
        }
    }
};

namespace {

// Calls one method of the callback with BSTR copies of the texts and records the delivery.
template <class Call>
void DeliverTexts(CallRecorder& recorder, const wchar_t* method, std::vector<std::wstring> texts, Call call)
{
    std::vector<BSTR> bstrs;
    for (const std::wstring& text : texts) {
        bstrs.push_back(SysAllocStringLen(text.data(), static_cast<UINT>(text.size())));
    }
    // The BSTRs remain owned here, as in-arguments do: a callback that wants to keep a text has to
    // copy it.
    const HRESULT hr = call(bstrs);
    for (BSTR b : bstrs) {
        SysFreeString(b);
    }
    // The record is made after the callback has returned, with the name of its HRESULT as the last
    // argument. Requests the callback sent to this channel meanwhile therefore stand before it in
    // the log.
    texts.push_back(FromUtf8(HResultName(hr)));
    recorder.Record(method, std::move(texts));
}

}  // namespace

CComPtr<FakeCommunication> FakeCommunication::Create() { return MakeComObject<FakeCommunication>(); }

// The recorder is shared with the deliveries, so that one still running when the channel goes away
// can record its result.
FakeCommunication::FakeCommunication() : m_recorder(std::make_shared<CallRecorder>()) {}

FakeCommunication::~FakeCommunication() { Shutdown(); }

void FakeCommunication::SetDeliveryMode(DeliveryMode mode)
{
    std::lock_guard guard(m_lock);
    m_mode = mode;
}

void FakeCommunication::AddTransactionRule(RequestMatcher matcher, TransactionReply reply, int times)
{
    std::lock_guard guard(m_lock);
    m_rules.push_back({std::move(matcher), std::move(reply), times});
}

void FakeCommunication::SetUnmatchedReply(TransactionReply reply)
{
    std::lock_guard guard(m_lock);
    m_unmatched = std::move(reply);
}

void FakeCommunication::ClearTransactionRules()
{
    std::lock_guard guard(m_lock);
    m_rules.clear();
}

void FakeCommunication::SetConnectReply(TransactionReply reply)
{
    std::lock_guard guard(m_lock);
    m_connectReply = std::move(reply);
}

void FakeCommunication::SetParentInformation(std::optional<std::wstring> parentInformation)
{
    std::lock_guard guard(m_lock);
    m_parentInformation = std::move(parentInformation);
}

void FakeCommunication::SetDisconnectReply(TransactionReply reply)
{
    std::lock_guard guard(m_lock);
    m_disconnectReply = std::move(reply);
}

// The first rule in the order added that has uses left and matches the request wins; without one
// the unmatched reply is given. The result is a copy, as the rules may change once the lock is
// released. Matchers, unlike deciders, run with m_lock held.
TransactionReply FakeCommunication::ChooseReply(const std::wstring& request)
{
    std::lock_guard guard(m_lock);
    for (Rule& rule : m_rules) {
        if (rule.remaining != 0 && rule.matcher && rule.matcher(request)) {
            // A negative count is never lowered and so never runs out. With a count of 2 the rule
            // serves two requests, stays in the list at 0 and is passed over from the third on.
            if (rule.remaining > 0) {
                --rule.remaining;
            }
            return rule.reply;
        }
    }
    return m_unmatched;
}

void FakeCommunication::Deliver(Delivery delivery)
{
    std::shared_ptr<Worker> worker;
    {
        std::lock_guard guard(m_lock);
        if (m_mode == DeliveryMode::WorkerThread) {
            // The worker starts with the first delivery that needs it. Its thread member is set
            // under m_lock, so whoever fetches the worker under that lock finds the thread already
            // started.
            if (!m_worker) {
                m_worker = std::make_shared<Worker>();
                m_worker->thread = std::thread(Worker::Run, m_worker);
            }
            worker = m_worker;
        }
    }
    if (!worker) {
        // Runs on the requesting thread and outside m_lock, so the callback can send its next
        // request before the first one has returned.
        delivery();
        return;
    }
    std::lock_guard guard(worker->lock);
    worker->queue.push_back(std::move(delivery));
    worker->changed.notify_all();
}

// Returns true once the queue is empty and no delivery is running, false when the limit passes
// first. Without a worker there is nothing to wait for, since direct deliveries finish inside
// Deliver.
bool FakeCommunication::WaitForDeliveries(std::chrono::milliseconds limit)
{
    std::shared_ptr<Worker> worker;
    {
        std::lock_guard guard(m_lock);
        worker = m_worker;
    }
    if (!worker) {
        return true;
    }
    if (std::this_thread::get_id() == worker->thread.get_id()) {
        return false;  // a delivery cannot wait for itself
    }
    std::unique_lock guard(worker->lock);
    return worker->changed.wait_for(guard, limit, [&] { return worker->queue.empty() && !worker->busy; });
}

std::thread::id FakeCommunication::WorkerThreadId() const
{
    std::lock_guard guard(m_lock);
    // A default id, equal to that of no running thread, stands for a worker not started yet.
    return m_worker ? m_worker->thread.get_id() : std::thread::id();
}

// Stops the worker, drops the deliveries not yet started and lets go of the callback. A delivery
// already running is waited for, unless this is called from within it.
void FakeCommunication::Shutdown()
{
    std::shared_ptr<Worker> worker;
    CComPtr<IFdtCommunicationEvents> callback;
    {
        std::lock_guard guard(m_lock);
        // Moving the worker out makes a second Shutdown, such as the destructor's after an
        // explicit one, find nothing to stop.
        worker = std::move(m_worker);
        // The reference moves to a local and is released when the method ends, because the last
        // release runs the callback's destructor, which must not happen under m_lock.
        callback.Attach(m_callback.Detach());
    }
    if (worker) {
        // Declared outside the locked block, so that the dropped deliveries, and the callback
        // references they hold, are destroyed after the worker's lock is released.
        std::deque<Delivery> dropped;
        {
            std::lock_guard guard(worker->lock);
            worker->stop = true;
            dropped.swap(worker->queue);
            worker->changed.notify_all();
        }
        // This happens when a delivery releases the last reference to the channel. A thread cannot
        // join itself, and destroying a std::thread that is still joinable ends the program, so it
        // is detached and finishes on its own share of the Worker.
        if (std::this_thread::get_id() == worker->thread.get_id()) {
            worker->thread.detach();
        } else {
            worker->thread.join();
        }
    }
}

void FakeCommunication::SimulateAbort(std::wstring communicationReference)
{
    CComPtr<IFdtCommunicationEvents> callback;
    {
        std::lock_guard guard(m_lock);
        // A copy with its own reference: the abort may be queued and must reach this callback even
        // if the channel drops it meanwhile.
        callback = m_callback;
    }
    if (!callback) {
        m_recorder->Record(L"FakeCommunication::NoCallback", {L"OnAbort"});
        return;
    }
    Deliver([recorder = m_recorder, callback, reference = std::move(communicationReference)] {
        DeliverTexts(*recorder, L"IFdtCommunicationEvents::OnAbort", {reference},
                     [&](const std::vector<BSTR>& b) { return callback->OnAbort(b[0]); });
    });
}

// The common end of the three request methods. The call is recorded first, so that it shows in the
// log even when it then fails; a null accepted pointer and a failure set with SetResult both come
// before the scripted reply. respond turns the answer document into a delivery and is called for
// Respond replies only.
HRESULT FakeCommunication::Answer(const wchar_t* method, std::vector<std::wstring> args, const TransactionReply& reply,
                                  const std::wstring& invokeId, const std::wstring& request, VARIANT_BOOL* accepted,
                                  const std::function<Delivery(std::wstring document)>& respond)
{
    m_recorder->Record(method, std::move(args));
    if (accepted == nullptr) {
        return E_POINTER;
    }
    // A success code set by the test, such as S_FALSE, lets the reply go ahead and becomes the
    // return value, except for a Fail reply, which returns its own error.
    const HRESULT hr = m_recorder->ResultFor(method, S_OK);
    if (FAILED(hr)) {
        return hr;
    }
    switch (reply.kind) {
    case TransactionReply::Kind::Decide:  // not met: the request methods ask the decider first
    case TransactionReply::Kind::TimeOut: *accepted = VARIANT_TRUE; return hr;
    // The accepted flag is left untouched, as with the early error returns above.
    case TransactionReply::Kind::Fail: return reply.error;
    case TransactionReply::Kind::Refuse: *accepted = VARIANT_FALSE; return hr;
    case TransactionReply::Kind::Respond: break;
    }
    *accepted = VARIANT_TRUE;
    // The accepted flag is already set at this point because in direct mode the callback runs
    // before the request returns.
    std::wstring document = reply.responder ? reply.responder(invokeId, request) : std::wstring();
    // An empty delivery means there is no callback. The request still counts as accepted, and the
    // lost answer appears in the log as NoCallback with the name of the request method.
    if (Delivery delivery = respond(std::move(document))) {
        Deliver(std::move(delivery));
    } else {
        m_recorder->Record(L"FakeCommunication::NoCallback", {method});
    }
    return hr;
}

STDMETHODIMP FakeCommunication::ConnectRequest(IFdtCommunicationEvents* callback, BSTR invokeId, BSTR protocolId,
                                               BSTR request, VARIANT_BOOL* accepted)
{
    constexpr wchar_t method[] = L"IFdtCommunication::ConnectRequest";
    TransactionReply reply;
    std::optional<std::wstring> parentInformation;
    CComPtr<IFdtCommunicationEvents> events(callback);
    CComPtr<IFdtCommunicationEvents> previous;  // released after the lock
    {
        std::lock_guard guard(m_lock);
        reply = m_connectReply;
    }
    // Settled without m_lock, as the decider is the test's own code and may call the setters of
    // this channel. The parent information is read afterwards, so a change the decider makes to it
    // counts for this connect.
    reply = reply.For(BstrToWString(invokeId), BstrToWString(request));
    {
        std::lock_guard guard(m_lock);
        parentInformation = m_parentInformation;
        // An accepted connect makes callback the receiver of every later answer; it is kept
        // before the connect answer goes out, which may start transactions at once.
        const bool taken =
            accepted != nullptr && SUCCEEDED(m_recorder->ResultFor(method, S_OK)) &&
            (reply.kind == TransactionReply::Kind::Respond || reply.kind == TransactionReply::Kind::TimeOut);
        // The conditions match those under which Answer accepts the request, so a refused or
        // failed connect leaves the earlier callback in place.
        if (taken) {
            previous.Attach(m_callback.Detach());
            m_callback = callback;
        }
    }
    return Answer(
        method, {ArgText(invokeId), ArgText(protocolId), ArgText(request), ArgText(callback)}, reply,
        BstrToWString(invokeId), BstrToWString(request), accepted, [&](std::wstring document) -> Delivery {
            if (!events) {
                return nullptr;
            }
            // The second interface is used only when the test has set parent information and the
            // callback supports it; otherwise the answer goes to OnConnectResponse without that
            // information.
            CComQIPtr<IFdtCommunicationEvents2> events2(events.p);
            if (parentInformation && events2) {
                // Everything is captured by value: a queued delivery can run after this method has
                // returned, when the caller's BSTRs may be gone.
                return [recorder = m_recorder, events2, id = BstrToWString(invokeId), parent = *parentInformation,
                        document = std::move(document)] {
                    DeliverTexts(
                        *recorder, L"IFdtCommunicationEvents2::OnConnectResponse2", {id, parent, document},
                        [&](const std::vector<BSTR>& b) { return events2->OnConnectResponse2(b[0], b[1], b[2]); });
                };
            }
            return [recorder = m_recorder, events, id = BstrToWString(invokeId), document = std::move(document)] {
                DeliverTexts(*recorder, L"IFdtCommunicationEvents::OnConnectResponse", {id, document},
                             [&](const std::vector<BSTR>& b) { return events->OnConnectResponse(b[0], b[1]); });
            };
        });
}

STDMETHODIMP FakeCommunication::DisconnectRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* accepted)
{
    TransactionReply reply;
    CComPtr<IFdtCommunicationEvents> events;
    {
        std::lock_guard guard(m_lock);
        reply = m_disconnectReply;
        // Fetched before answering, because the channel's own reference is dropped at the end of
        // this method while a queued OnDisconnectResponse may still be waiting.
        events = m_callback;
    }
    reply = reply.For(BstrToWString(invokeId), BstrToWString(request));
    const HRESULT hr = Answer(
        L"IFdtCommunication::DisconnectRequest", {ArgText(invokeId), ArgText(request)}, reply, BstrToWString(invokeId),
        BstrToWString(request), accepted, [&](std::wstring document) -> Delivery {
            if (!events) {
                return nullptr;
            }
            return [recorder = m_recorder, events, id = BstrToWString(invokeId), document = std::move(document)] {
                DeliverTexts(*recorder, L"IFdtCommunicationEvents::OnDisconnectResponse", {id, document},
                             [&](const std::vector<BSTR>& b) { return events->OnDisconnectResponse(b[0], b[1]); });
            };
        });
    // The channel is given back: let go of the DTM's callback (a delivery under way keeps its own).
    CComPtr<IFdtCommunicationEvents> released;
    {
        std::lock_guard guard(m_lock);
        released.Attach(m_callback.Detach());
    }
    return hr;
}

STDMETHODIMP FakeCommunication::TransactionRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* accepted)
{
    const std::wstring requestText = BstrToWString(request);
    // The matching rule is used up here, before Answer runs, so it counts down even when a result
    // set with SetResult then fails the call. ChooseReply has released m_lock by the time For asks
    // a decider.
    const TransactionReply reply = ChooseReply(requestText).For(BstrToWString(invokeId), requestText);
    CComPtr<IFdtCommunicationEvents> events;
    {
        std::lock_guard guard(m_lock);
        // Null before the first accepted connect and again after a DisconnectRequest; a Respond
        // reply then ends as a NoCallback entry.
        events = m_callback;
    }
    return Answer(
        L"IFdtCommunication::TransactionRequest", {ArgText(invokeId), ArgText(request)}, reply, BstrToWString(invokeId),
        requestText, accepted, [&](std::wstring document) -> Delivery {
            if (!events) {
                return nullptr;
            }
            return [recorder = m_recorder, events, id = BstrToWString(invokeId), document = std::move(document)] {
                DeliverTexts(*recorder, L"IFdtCommunicationEvents::OnTransactionResponse", {id, document},
                             [&](const std::vector<BSTR>& b) { return events->OnTransactionResponse(b[0], b[1]); });
            };
        });
}

CComPtr<RecordingCommunicationEvents> RecordingCommunicationEvents::Create()
{
    return MakeComObject<RecordingCommunicationEvents>();
}

STDMETHODIMP RecordingCommunicationEvents::OnAbort(BSTR communicationReference)
{
    // Recorded before the result is looked up, so a call the test makes fail is in the log too.
    // This recorder belongs to the callback object and is separate from the channel's, which logs
    // the same delivery with the HRESULT returned here.
    m_recorder.Record(L"IFdtCommunicationEvents::OnAbort", {ArgText(communicationReference)});
    return m_recorder.ResultFor(L"IFdtCommunicationEvents::OnAbort", S_OK);
}

STDMETHODIMP RecordingCommunicationEvents::OnConnectResponse(BSTR invokeId, BSTR response)
{
    // A null BSTR shows as "(null)", an empty one as an empty text.
    m_recorder.Record(L"IFdtCommunicationEvents::OnConnectResponse", {ArgText(invokeId), ArgText(response)});
    return m_recorder.ResultFor(L"IFdtCommunicationEvents::OnConnectResponse", S_OK);
}

STDMETHODIMP RecordingCommunicationEvents::OnDisconnectResponse(BSTR invokeId, BSTR response)
{
    m_recorder.Record(L"IFdtCommunicationEvents::OnDisconnectResponse", {ArgText(invokeId), ArgText(response)});
    return m_recorder.ResultFor(L"IFdtCommunicationEvents::OnDisconnectResponse", S_OK);
}

STDMETHODIMP RecordingCommunicationEvents::OnTransactionResponse(BSTR invokeId, BSTR response)
{
    m_recorder.Record(L"IFdtCommunicationEvents::OnTransactionResponse", {ArgText(invokeId), ArgText(response)});
    return m_recorder.ResultFor(L"IFdtCommunicationEvents::OnTransactionResponse", S_OK);
}

STDMETHODIMP RecordingCommunicationEvents::OnConnectResponse2(BSTR invokeId, BSTR parentInformation, BSTR response)
{
    // Recorded under the name of the second interface, so a test can tell which way the channel
    // answered. A result set for OnConnectResponse has no effect here.
    m_recorder.Record(L"IFdtCommunicationEvents2::OnConnectResponse2",
                      {ArgText(invokeId), ArgText(parentInformation), ArgText(response)});
    return m_recorder.ResultFor(L"IFdtCommunicationEvents2::OnConnectResponse2", S_OK);
}

}  // namespace wren::test
