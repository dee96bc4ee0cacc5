/*
 * Checks the request objects on their own: defaults, stored ids, the reference on a data exchange,
 * the state changes made by TryTake, Cancel and Complete, and the two ways of completing. A
 * synchronous request ends in a state its issuer can poll; an asynchronous one is handed to its
 * RequestOwner, played here by a recorder that keeps bare pointers. The tests run on one thread
 * except the last, which adds a worker to show that results written before Complete are there for
 * a polling issuer.
 */
#include "DtmLib/worker/Request.h"

#include "platform/automation/ComSupport.h"
#include "platform/automation/Dispatch.h"
#include "platform/com/ComObject.h"
#include "platform/gendtm/GenericDtm.h"
#include "testsupport/HResultChecks.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace DtmLib;

namespace {

class CountingDataExchange : public CComObjectRootEx<CComMultiThreadModel>, public IDispatchImpl<IDtmDataExchange> {
public:
    BEGIN_COM_MAP(CountingDataExchange)
        COM_INTERFACE_ENTRY(IDtmDataExchange)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    STDMETHOD(ReadAsyncCallback)(SAFEARRAY*, LPWSTR, ULONG) override { return S_OK; }
    STDMETHOD(WriteAsyncCallback)(SAFEARRAY*, LPWSTR, ULONG) override { return S_OK; }
};

// COM offers no query for the count, so this takes a reference and returns what Release reports:
// the count without the probe's own reference.
ULONG ReferenceCount(IUnknown* object)
{
    object->AddRef();
    return object->Release();
}

// Records what Complete of the asynchronous requests hands over.
class RecordingOwner : public RequestOwner {
public:
    // Keeps the pointer without deleting the request, since the test holds its requests on the
    // stack.
    void ReadAsyncCallback(DtmReadRequest* request) override { reads.push_back(request); }
    void WriteAsyncCallback(DtmWriteRequest* request) override { writes.push_back(request); }

    std::vector<DtmReadRequest*> reads;
    std::vector<DtmWriteRequest*> writes;
};

}  // namespace

TEST(Request, NewRequestHasItsDefaults)
{
    DtmReadRequest request;
    EXPECT_NE(request.GetRequestIdRef(), nullptr);
    EXPECT_NE(request.GetInvokeIdRef(), nullptr);
    EXPECT_EQ(request.GetRequestId(), L"");
    EXPECT_EQ(request.GetInvokeID(), L"");
    EXPECT_EQ(request.GetPriority(), 2);
    EXPECT_EQ(request.GetState(), kRequestQueued);
    // The status starts as a failure, so a request that nobody processed does not read as a
    // success.
    EXPECT_EQ(request.GetStatusCode(), kStatusFailure);
    EXPECT_EQ(request.GetRequestType(), kReadRequest);
    EXPECT_EQ(request.GetOwnRequest(), 0);
    EXPECT_EQ(request.GetOwner(), nullptr);
    EXPECT_EQ(request.GetDataExchange(), nullptr);
    EXPECT_FALSE(request.IsAsynchronous());
}

TEST(Request, IdsAreCopiedAndNullStoresNull)
{
    DtmWriteRequest request;
    std::wstring id = L"{85858585-0001-9999-0000-000000000001}";
    request.SetRequestId(id.c_str());
    request.SetInvokeId(L"invoke-7");
    // Changing the caller's buffer after the call (the first 8 becomes 0) shows that the request
    // made its own copy.
    id[1] = L'0';
    EXPECT_EQ(request.GetRequestId(), L"{85858585-0001-9999-0000-000000000001}");
    EXPECT_EQ(request.GetInvokeID(), L"invoke-7");

    request.SetRequestId(nullptr);
    request.SetInvokeId(nullptr);
    // The pointer getters expose the stored null, while the string getters turn it into empty
    // text.
    EXPECT_EQ(request.GetRequestIdRef(), nullptr);
    EXPECT_EQ(request.GetInvokeIdRef(), nullptr);
    EXPECT_EQ(request.GetRequestId(), L"");
    EXPECT_EQ(request.GetInvokeID(), L"");
}

TEST(Request, DataExchangeHoldsOneReferenceAndReleasesThePrevious)
{
    CComPtr<IDtmDataExchange> first = MakeComObject<CountingDataExchange>();
    CComPtr<IDtmDataExchange> second = MakeComObject<CountingDataExchange>();
    // The counts are compared with this baseline because the test's own pointer already holds a
    // reference.
    const ULONG before = ReferenceCount(first);
    {
        // The inner scope destroys the request, so the last check sees the destructor release the
        // second object.
        DtmReadRequest request;
        request.SetDataExchange(first);
        EXPECT_EQ(ReferenceCount(first), before + 1);
        request.SetDataExchange(second);
        EXPECT_EQ(ReferenceCount(first), before);
        EXPECT_EQ(ReferenceCount(second), before + 1);
        EXPECT_EQ(request.GetDataExchange(), second.p);
    }
    EXPECT_EQ(ReferenceCount(second), before);
}

TEST(Request, CompleteOfASynchronousWriteOnlyMarksItCompleted)
{
    DtmWriteRequest request;
    request.results.Add(ItemResult(L"tag", kStatusSuccess));
    request.SetStatusCode(kStatusSuccess);
    // Moves the request from queued to taken, the state a worker's request has when it completes.
    ASSERT_TRUE(request.TryTake());
    request.Complete();
    EXPECT_EQ(request.GetState(), kRequestCompleted);
    EXPECT_EQ(request.GetStatusCode(), kStatusSuccess);
    ASSERT_EQ(request.results.size(), 1u);
    EXPECT_EQ(request.results.GetList()[0].GetName(), L"tag");
}

TEST(Request, CompleteKeepsACancelledRequestCancelled)
{
    DtmReadRequest request;
    ASSERT_TRUE(request.TryTake());
    ASSERT_TRUE(request.Cancel());
    // Complete must leave the cancelled state alone, or the issuer's cancellation would be
    // overwritten.
    request.Complete();
    EXPECT_EQ(request.GetState(), kRequestCancelled);
}

TEST(Request, CancelTellsWhetherTheRequestWasStillQueuedOrAlreadyTaken)
{
    struct Case {
        RequestState from;
        bool taken;
        CancelResult cancelled;
        RequestState afterCancel;
    };
    // Just a queued request can be taken. Cancelling a taken one also succeeds but reports
    // kCancelledTaken, which tells the issuer that somebody still works on it.
    const Case cases[] = {
        {kRequestQueued, true, kCancelledQueued, kRequestCancelled},
        {kRequestTaken, false, kCancelledTaken, kRequestCancelled},
        {kRequestCompleted, false, kNotCancelled, kRequestCompleted},
        {kRequestCancelled, false, kNotCancelled, kRequestCancelled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.from));
        DtmReadRequest take;
        take.SetState(c.from);
        EXPECT_EQ(take.TryTake(), c.taken);
        EXPECT_EQ(take.GetState(), c.taken ? kRequestTaken : c.from);

        // A second request is needed: after a successful TryTake the first is taken, and Cancel
        // would answer kCancelledTaken instead of kCancelledQueued.
        DtmReadRequest cancel;
        cancel.SetState(c.from);
        EXPECT_EQ(cancel.Cancel(), c.cancelled);
        EXPECT_EQ(cancel.GetState(), c.afterCancel);
    }
}

TEST(Request, AsynchronousRequestsGoToTheirOwner)
{
    RecordingOwner owner;
    ReadAsyncRequest read;
    WriteAsyncRequest write;
    read.SetOwnRequest(1);  // the asynchronous constructors already cleared it
    // Fresh objects are asked, because read has just been set to 1.
    EXPECT_EQ(ReadAsyncRequest().GetOwnRequest(), 0);
    EXPECT_EQ(WriteAsyncRequest().GetOwnRequest(), 0);
    read.SetOwner(&owner);
    write.SetOwner(&owner);

    read.Complete();
    write.Complete();

    ASSERT_EQ(owner.reads.size(), 1u);
    ASSERT_EQ(owner.writes.size(), 1u);
    EXPECT_EQ(owner.reads[0], &read);
    EXPECT_EQ(owner.writes[0], &write);
    // The owner decides what happens next; Complete itself does not change the state.
    EXPECT_EQ(read.GetState(), kRequestQueued);
}

TEST(Request, AsynchronousRequestWithoutOwnerIsMarkedCompleted)
{
    ReadAsyncRequest read;
    WriteAsyncRequest write;
    // With no owner to hand itself to, the request falls back to the completed state.
    read.Complete();
    write.Complete();
    EXPECT_EQ(read.GetState(), kRequestCompleted);
    EXPECT_EQ(write.GetState(), kRequestCompleted);
}

TEST(Request, WaiterSeesTheResultsOnceTheWorkerCompletes)
{
    // The issuing thread polls the state while the worker fills the results and completes.
    DtmReadRequest request;
    request.items.Add(Item(L"pv"));
    std::thread worker([&] {
        ASSERT_TRUE(request.TryTake());
        for (int i = 0; i < 100; ++i) {
            request.results.Add(ItemValueResult(L"pv" + std::to_wstring(i), CComVariant(i)));
        }
        request.SetStatusCode(kStatusSuccess);
        // Complete has to come last: the issuer reads the results as soon as it sees the completed
        // state, so anything added later could be missed.
        request.Complete();
    });
    while (request.GetState() != kRequestCompleted) {
        std::this_thread::yield();
    }
    EXPECT_EQ(request.results.size(), 100u);
    EXPECT_EQ(request.GetStatusCode(), kStatusSuccess);
    worker.join();
}
