// Reads and writes through the transaction manager: synchronous ones served while the frame's
// thread pumps, asynchronous ones delivered to a user-interface object's data exchange, the
// refusals, cancellation, and a synchronous request that its caller stopped waiting for.
#include "DtmLib/bo/DeviceDtmBase.h"

#include "DeviceDtmTestSupport.h"

#include "DtmLib/data/DataSetHandler.h"

#include "platform/threading/Clock.h"

#include <gtest/gtest.h>

#include <malloc.h>
#if defined(__SANITIZE_ADDRESS__)
// GCC announces the address sanitizer with this macro, while Clang answers through __has_feature.
// Either way the one name below decides which allocator AllocatedBytes asks.
#define WREN_HAS_ASAN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The query sits in an #if of its own because a preprocessor without __has_feature could not parse
// the call, even behind a defined() test on the same line.
#define WREN_HAS_ASAN_ALLOCATOR 1
#endif
#endif
#if defined(WREN_HAS_ASAN_ALLOCATOR)
// The sanitizer's allocator statistics (its own header is not always installed).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

using namespace DtmLib;
using namespace wren::test;

namespace {

// Fixture for the data access tests. Its helpers build the COM arrays a frame would pass, register
// a receiver for asynchronous results and bring the worker into a known state: idle after a served
// request, or held inside one.
class DataAccess : public ConfiguredObject {
protected:
    // Owns one array and destroys it at scope end, also when an ASSERT leaves the test early. Give
    // an array to one holder only, since the destructor destroys whatever it holds.
    struct SafeArrayHolder {
        explicit SafeArrayHolder(SAFEARRAY* a) : array(a) {}
        ~SafeArrayHolder()
        {
            // Null is an ordinary content here: the tests start their out pointers at null and
            // wrap them whether or not the call filled them.
            if (array != nullptr) SafeArrayDestroy(array);
        }
        SAFEARRAY* array;
    };
    // The caller owns the array returned, so the tests wrap it in a SafeArrayHolder at once. An
    // empty list is allowed and is how SynchronousRefusals makes a request without items.
    SAFEARRAY* Items(std::initializer_list<const wchar_t*> names)
    {
        ItemCollection items;
        for (const wchar_t* name : names) items.Add(Item(name));
        return ItemCollection::ToSafeArray(items, Record(L"DataItem"));
    }
    // As Items, but with a value for each name. The C++ type given to CComVariant fixes the
    // variant's type: 1.0f arrives as a float, 7 as an integer.
    SAFEARRAY* Values(std::initializer_list<std::pair<const wchar_t*, CComVariant>> pairs)
    {
        ItemValueCollection values;
        for (const auto& [name, value] : pairs) values.Add(ItemValue(name, value));
        return ItemValueCollection::ToSafeArray(values, Record(L"DataItemValue"));
    }
    // Asks the business object itself for the record description of an array element, so the
    // arrays are laid out by the same type information it hands to its clients.
    CComPtr<IRecordInfo> Record(const wchar_t* name)
    {
        CComPtr<IRecordInfo> record;
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and this
        // function has to return one. A failure is recorded and the caller goes on with what the
        // pointer then holds.
        EXPECT_OK(As<ITypeInfoProvider>()->GetRecordInfo(CComBSTR(name), &record));
        return record;
    }
    // A user-interface object registered under "gui-1".
    CComPtr<CComObject<FakeGuiObject>> OpenGui()
    {
        auto gui = MakeComObject<FakeGuiObject>();
        // Assigning replaces an earlier entry of the same name, so a test may open a new object
        // per case and start with no deliveries. Keep the returned pointer as long as results are
        // expected.
        Dtm()._ContainerMap[L"gui-1"] = gui.p;
        return gui;
    }
    // The worker has entered its apartment and taken the business object (which needs this
    // thread served) once it has served a request.
    void AwaitWorker()
    {
        // Needed before a test blocks this thread in join() without pumping, and before it takes a
        // base count of live requests. No object is registered as "nobody", so the result goes to
        // no receiver.
        SafeArrayHolder items(Items({L"level"}));
        ASSERT_OK(As<IGenericDtm>()->ReadAsync(items.array, CComBSTR(L"nobody"), CComBSTR(L"warm-up")));
        ASSERT_TRUE(PumpUntil([&] { return Dtm().PendingRequests() == 0; }));
    }
    // Keeps the worker busy inside an asynchronous read, so that what is queued next waits.
    void OccupyWorker()
    {
        // The hold has to be set before the read is queued, or the worker could finish the read
        // before it is told to stop in it.
        offline->Hold();
        SafeArrayHolder items(Items({L"level"}));
        // An ASSERT in a helper leaves only the helper: the failure is recorded, but the calling
        // test still runs on.
        ASSERT_OK(As<IGenericDtm2>()->ReadAsync2(items.array, CComBSTR(L"gui-1"), CComBSTR(L"busy"), 9));
        // A queued read is not enough. Once the source reports that it is holding, the read has
        // left the queue and whatever is queued next stays behind it until the test calls Release.
        ASSERT_TRUE(PumpUntil([&] { return offline->holding.load(); }));
    }
};

// --- Synchronous ------------------------------------------------------------------------------

TEST_F(DataAccess, ASynchronousReadIsServedWhileTheFramesThreadPumps)
{
    Configure();
    // 12.5 has an exact binary form, so the result can be compared for equality after its way
    // through a variant and an array.
    offline->SetAnswer(L"level", CComVariant(12.5f));
    // The source calls the business object back while it reads: only a pumping caller lets
    // that call, and so the read, end.
    offline->CallBackThrough(Dtm().Table(), Dtm().GenericDtmCookie());
    SafeArrayHolder items(Items({L"level"}));
    SAFEARRAY* results = nullptr;
    // Starts at a value that is not success, so the 0 expected below must have been written by the
    // call.
    ULONG status = 0xFFFFFFFF;
    EXPECT_OK(As<IGenericDtm>()->ReadSync(items.array, &results, &status));
    SafeArrayHolder read(results);
    EXPECT_EQ(status, 0u);
    ItemValueResultCollection values;
    ASSERT_OK(ItemValueResultCollection::FromSafeArray(results, values));
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values.GetList().front().GetFloatValue(), 12.5f);
    // The request is settled when the call returns; the test does not pump again before it looks.
    EXPECT_EQ(Dtm().PendingRequests(), 0u);
}

// Every finished synchronous request used to be kept until the release: a session of days
// grew without bound.
TEST_F(DataAccess, FinishedSynchronousRequestsWereKeptUntilTheRelease)
{
    Configure();
    // The loop joins a thread while this one pumps nothing. A worker still waiting to be served by
    // this thread could then never answer.
    AwaitWorker();
    offline->SetAnswer(L"level", CComVariant(3.5f));
    // Taken after the warm-up, so that whatever the worker's start leaves alive is in the base and
    // only the requests of the loop can change the count.
    const std::size_t before = Request::LiveCount();
    const int readsBefore = offline->reads.load();
    constexpr int kRounds = 50;
    for (int round = 0; round < kRounds; ++round) {
        ItemCollection items;
        items.Add(Item(L"level"));
        ItemValueResultCollection results;
        // A round takes three ways through the transaction manager: a read on this pumping thread,
        // a read on a thread without a message queue, and a write through the COM interface. A
        // request left behind by one of them shows in the live count.
        ASSERT_EQ(Dtm().ReadItems(items, results), kStatusSuccess);
        ItemValueResult result;
        std::thread worker([&] { (void)Dtm().ReadItemWithoutMessageQueue(Item(L"level"), result); });
        // The join comes before the result is looked at, because the other thread writes it
        // through a reference.
        worker.join();
        EXPECT_EQ(result.GetFloatValue(), 3.5f);
        SafeArrayHolder values(Values({{L"level", CComVariant(1.0f)}}));
        SAFEARRAY* written = nullptr;
        ULONG status = 0;
        ASSERT_OK(As<IGenericDtm>()->WriteSync(values.array, &written, &status));
        SafeArrayHolder writtenHolder(written);
    }
    // Two reads a round make 100 for 50 rounds. The write is counted apart, in the source's
    // writes.
    EXPECT_EQ(offline->reads.load() - readsBefore, 2 * kRounds);
    EXPECT_EQ(Request::LiveCount(), before) << "each request freed once its caller had the result";
    EXPECT_EQ(Dtm().AbandonedRequests(), 0u);
}

namespace {

// The heap the process has handed out (the sanitizer's allocator when it has one).
std::size_t AllocatedBytes()
{
#if defined(WREN_HAS_ASAN_ALLOCATOR)
    // The sanitizer puts its own allocator in place of malloc, so the C library's statistics would
    // not see the memory handed out.
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

}  // namespace

// A bounded soak: many reads and writes in one session hold what one transaction needs, not
// what every past one left.
TEST_F(DataAccess, ASessionOfManyTransactionsKeepsItsMemoryFlat)
{
    Configure();
    AwaitWorker();
    offline->SetAnswer(L"level", CComVariant(3.5f));
    constexpr int kTransactions = 20000;
    // The base is measured after the first 1000 transactions, when buffers and caches that fill
    // once have had time to do so.
    constexpr int kSettled = 1000;
    // 2u << 20 is 2097152 bytes. Spread over the 19000 transactions after the base that is about
    // 110 bytes each, so even a small object kept per transaction goes past the limit.
    constexpr std::size_t kMostGrowth = 2u << 20;
    std::size_t settledBytes = 0;
    std::size_t settledRequests = 0;
    std::size_t mostRequests = 0;
    for (int i = 1; i <= kTransactions; ++i) {
        // The 20000 transactions split into 1000 writes (multiples of 20), 9000 reads through
        // ReadItems (the other even numbers) and 10000 reads without a message queue (the odd
        // ones).
        if (i % 20 == 0) {
            SafeArrayHolder values(Values({{L"level", CComVariant(1.0f)}}));
            SAFEARRAY* written = nullptr;
            ULONG status = 0;
            ASSERT_OK(As<IGenericDtm>()->WriteSync(values.array, &written, &status));
            SafeArrayHolder writtenHolder(written);
        } else {
            ItemCollection items;
            items.Add(Item(L"level"));
            ItemValueResultCollection results;
            const StatusCode status =
                i % 2 == 0 ? Dtm().ReadItems(items, results) : Dtm().ReadItemsWithoutMessageQueue(items, results);
            ASSERT_EQ(status, kStatusSuccess) << "transaction " << i;
        }
        // Sampled after every transaction, so a pile of requests that is freed again before the
        // end is noticed too.
        mostRequests = std::max(mostRequests, Request::LiveCount());
        // The source's own record of processed requests would otherwise count as growth. It has to
        // be dropped before the measurement below: at 1000 and again at 20000, so both figures are
        // taken with the record just cleared.
        if (i % kSettled == 0) offline->ForgetProcessed();
        if (i == kSettled) {
            settledBytes = AllocatedBytes();
            settledRequests = Request::LiveCount();
        }
    }
    const std::size_t endBytes = AllocatedBytes();
    // The limit is added to the base because the sizes are unsigned: a heap that shrank would make
    // a difference wrap to a huge number. The subtraction in the message runs only on failure,
    // when endBytes is the larger.
    EXPECT_LT(endBytes, settledBytes + kMostGrowth)
        << "grew by " << (endBytes - settledBytes) << " bytes over " << (kTransactions - kSettled) << " transactions";
    EXPECT_EQ(Request::LiveCount(), settledRequests);
    // One request above the settled count is accepted at a sample; two or more would mean that
    // finished ones collect.
    EXPECT_LE(mostRequests, settledRequests + 1) << "the live requests stay bounded";
    EXPECT_EQ(Dtm().AbandonedRequests(), 0u);
}

// A request abandoned while the worker holds it: the worker still completes it, the caller no
// longer waits, and it is freed once the worker lets it go, not before (not even by a release
// notice out of turn) and not only at the release.
TEST_F(DataAccess, AnAbandonedRequestTheWorkerHoldsIsFreedWhenTheWorkerLetsItGo)
{
    Configure();
    AwaitWorker();
    const std::size_t before = Request::LiveCount();
    offline->Hold();
    // The test never deletes this request. Once it is queued, the business object and its worker
    // decide when it is freed, which the live count at the end confirms.
    auto* request = new DtmReadRequest();
    request->SetRequestId(L"abandoned");
    request->SetOwnRequest(1);
    request->items.Add(Item(L"level"));
    ASSERT_TRUE(Dtm().PutRequestInQueue(request));
    // The request must be in the worker's hands before it is abandoned. One still in the queue
    // could simply be taken back, which is the case AReadItsCallerGaveUpOnIsTakenBack covers.
    ASSERT_TRUE(PumpUntil([&] { return offline->holding.load(); }));
    Dtm().AbandonRequest(request);
    EXPECT_EQ(Dtm().AbandonedRequests(), 1u) << "the worker holds it";
    (void)As<IGenericDtm>()->NotifyPreparedToRelease();
    EXPECT_EQ(Dtm().AbandonedRequests(), 1u) << "a release notice out of turn freed it under the worker";

    offline->Release();
    // The test still reads through the pointer here and in the next check, so it relies on the
    // abandoned request outliving the moment the worker lets it go.
    ASSERT_TRUE(PumpUntil([&] { return request->IsReleasedByWorker(); }));
    EXPECT_EQ(request->GetState(), kRequestCancelled) << "nobody waits for its result";
    ItemCollection items;
    items.Add(Item(L"level"));
    ItemValueResultCollection results;
    // The next synchronous read gives the business object its occasion to free what the worker has
    // let go: the abandoned count was 1 before and is 0 after. The request pointer must not be
    // used from here on.
    EXPECT_EQ(Dtm().ReadItems(items, results), kStatusSuccess);
    EXPECT_EQ(Dtm().AbandonedRequests(), 0u);
    EXPECT_EQ(Request::LiveCount(), before);
    const std::vector<std::wstring> processed = offline->Processed();
    // Abandoning did not stop the work: the source still saw the request through, although its
    // result went to nobody.
    EXPECT_NE(std::find(processed.begin(), processed.end(), L"abandoned"), processed.end());
}

TEST_F(DataAccess, AFailedItemNoLongerHidesTheValuesReadWithIt)
{
    Configure();
    offline->SetAnswer(L"level", CComVariant(12.5f));
    offline->SetAnswer(L"tag", CComVariant(), 0x800000BAu);  // busy
    // The status of the whole request is set apart from that of the item, so the test can tell the
    // two: the call reports 0x800000BA while the item "level" keeps its own success.
    offline->requestStatus = 0x800000BAu;
    SafeArrayHolder items(Items({L"level", L"tag"}));
    SAFEARRAY* results = nullptr;
    ULONG status = 0;
    // S_FALSE passes a SUCCEEDED test, so a client has to look at the status as well to learn that
    // an item failed.
    EXPECT_EQ(As<IGenericDtm>()->ReadSync(items.array, &results, &status), S_FALSE) << "some items failed";
    SafeArrayHolder read(results);
    EXPECT_EQ(status, 0x800000BAu);
    ItemValueResultCollection values;
    ASSERT_OK(ItemValueResultCollection::FromSafeArray(results, values));
    // The failed item keeps its place in the answer. Results come in the order asked for, which is
    // why front is "level" and back is "tag".
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values.GetList().front().GetStatus(), kStatusSuccess);
    EXPECT_EQ(values.GetList().front().GetFloatValue(), 12.5f);
    EXPECT_EQ(values.GetList().back().GetStatus(), StatusCode(0x800000BAu));
}

TEST_F(DataAccess, SynchronousRefusals)
{
    Configure();
    CComQIPtr<IGenericDtm> dtm = As<IGenericDtm>();
    SafeArrayHolder none(Items({}));
    SAFEARRAY* results = nullptr;
    ULONG status = 0;
    // An empty list is a failed call with the general failure status, whereas the wrong state
    // below gives S_FALSE and a status that names the reason.
    EXPECT_EQ(dtm->ReadSync(none.array, &results, &status), E_FAIL) << "an empty list";
    EXPECT_EQ(status, kStatusFailure.GetCode());
    EXPECT_EQ(dtm->ReadSyncWithoutMessage(none.array, &results, &status), E_NOTIMPL);

    Dtm().SetDtmState(DtmState::Zombie);
    SafeArrayHolder items(Items({L"level"}));
    EXPECT_EQ(dtm->ReadSync(items.array, &results, &status), S_FALSE);
    EXPECT_EQ(status, kStatusRejectedNoManager.GetCode());
    // A refused read leaves the out array null, so there is nothing to destroy and no holder is
    // used.
    EXPECT_EQ(results, nullptr);
    SafeArrayHolder values(Values({{L"level", CComVariant(1.0f)}}));
    EXPECT_EQ(dtm->WriteSync(values.array, &results, &status), S_FALSE);
    EXPECT_EQ(status, kStatusRejectedNoManager.GetCode());
    Dtm().SetDtmState(DtmState::Configured);
    // Both counts must be 0 for the sum to be 0: none of the refused calls got as far as the
    // source.
    EXPECT_EQ(offline->reads.load() + offline->writes.load(), 0);
}

TEST_F(DataAccess, ASynchronousWriteHoldsTheDataSetOnlyWhileItRuns)
{
    Configure();
    offline->requestStatus = kStatusFailure.GetCode();
    SafeArrayHolder values(Values({{L"level", CComVariant(2.0f)}}));
    SAFEARRAY* results = nullptr;
    ULONG status = 0;
    // A write the source fails still returns S_OK, unlike the partly failed read, which gives
    // S_FALSE. Only the status tells this caller.
    EXPECT_OK(As<IGenericDtm>()->WriteSync(values.array, &results, &status)) << "the status tells the failure";
    SafeArrayHolder written(results);
    EXPECT_EQ(status, kStatusFailure.GetCode());
    EXPECT_EQ(Dtm().StorageState(), L"transient");
    // Exactly one lock and one unlock also on the failing path. A missing unlock would leave the
    // frame's data set locked after the call.
    EXPECT_EQ(frame->Recorder().Count(L"IFdtContainer::LockDataSet"), 1u);
    EXPECT_EQ(frame->Recorder().Count(L"IFdtContainer::UnlockDataSet"), 1u);
}

TEST_F(DataAccess, AWriteTheFrameDoesNotLetLockIsNotQueued)
{
    Configure();
    frame->SetLockDataSetAnswer(VARIANT_FALSE);
    SafeArrayHolder values(Values({{L"level", CComVariant(2.0f)}}));
    SAFEARRAY* results = nullptr;
    ULONG status = 0;
    // The refusal comes from the frame, not from the device, and has its own status so that a
    // client can tell it from a failed write.
    EXPECT_EQ(As<IGenericDtm>()->WriteSync(values.array, &results, &status), S_FALSE);
    EXPECT_EQ(status, kStatusLockRefused.GetCode());
    const auto message = frame->Recorder().Last(L"IDtmEvents::OnErrorMessage");
    // ASSERT, because the next line reads through the message.
    ASSERT_TRUE(message);
    EXPECT_EQ(message->args[1], L"Frame application denied write access. Data exchange impossible!!!");
    EXPECT_EQ(Dtm().PendingRequests(), 0u);
}

TEST_F(DataAccess, AWriteItsCallerGaveUpOnNeverReachesTheDeviceAndFreesTheDataSet)
{
    Configure();
    OccupyWorker();
    // With the worker held, the write can only end by its time limit, and the stepped clock
    // reaches that limit without a real delay.
    Dtm().waitClockStepMs = 1000;  // every look at the clock is a second later
    SafeArrayHolder values(Values({{L"level", CComVariant(3.0f)}}));
    SAFEARRAY* results = nullptr;
    ULONG status = 0;
    EXPECT_EQ(As<IGenericDtm>()->WriteSync(values.array, &results, &status), S_FALSE);
    EXPECT_EQ(status, kStatusWaitTimedOut.GetCode());
    // The lock is given back as soon as the caller gives up, while the worker is still held in the
    // earlier read, and not when the worker comes round to the write.
    EXPECT_EQ(Dtm().GetDataSetHandler()->GetLockState(), kDataSetNotLocked);
    EXPECT_EQ(frame->Recorder().Count(L"IFdtContainer::UnlockDataSet"), 1u);
    // Back to normal before more requests follow, or their waits would run out early as well.
    Dtm().waitClockStepMs = 0;

    offline->Release();
    ASSERT_TRUE(
        PumpUntil([&] { return Dtm().PendingRequests() == 0 && Dtm().GetTransactionManager()->GetQueueSize() == 0; }));
    // One more request after it: once that is served, the worker is past the abandoned write.
    SafeArrayHolder items(Items({L"level"}));
    ASSERT_OK(As<IGenericDtm>()->ReadAsync(items.array, CComBSTR(L"gui-1"), CComBSTR(L"after")));
    ASSERT_TRUE(PumpUntil([&] { return Dtm().PendingRequests() == 0; }));
    // Checked only after the follow-up read was served. Checked sooner, a count of 0 could just
    // mean that the worker had not yet reached the write.
    EXPECT_EQ(offline->writes.load(), 0);
}

TEST_F(DataAccess, AReadItsCallerGaveUpOnIsTakenBack)
{
    Configure();
    OccupyWorker();
    Dtm().waitClockStepMs = 1000;
    ItemCollection items;
    items.Add(Item(L"level"));
    ItemValueResultCollection results;
    // No data set lock is involved in a read, so the caller sees only the time-out and an empty
    // result list.
    EXPECT_EQ(Dtm().ReadItems(items, results), kStatusWaitTimedOut);
    EXPECT_TRUE(results.empty());
    Dtm().waitClockStepMs = 0;
    offline->Release();
    ASSERT_TRUE(PumpUntil([&] { return Dtm().PendingRequests() == 0; }));
    // No warm-up read runs in this test, so the record holds "busy" alone. A read that was not
    // taken back would stand behind it.
    EXPECT_EQ(offline->Processed(), std::vector<std::wstring>{L"busy"});
}

TEST_F(DataAccess, WriteItemsOverARefusedWriteGivesAFailureAndNoResults)
{
    Configure();
    frame->SetLockDataSetAnswer(VARIANT_FALSE);
    ItemValueCollection values;
    values.Add(ItemValue(L"level", CComVariant(1.0f)));
    ItemResultCollection results;
    // WriteItems gives the general failure where WriteSync, in the same situation, answers
    // kStatusLockRefused. Callers of WriteItems cannot learn the reason from its status.
    EXPECT_EQ(Dtm().WriteItems(values, results), kStatusFailure);
    EXPECT_TRUE(results.empty());
}

TEST_F(DataAccess, AWorkerThreadReadsWithoutAMessageLoop)
{
    Configure();
    // This thread is about to block in join(), so the worker's start, which needs it to pump, has
    // to be over.
    AwaitWorker();
    offline->SetAnswer(L"level", CComVariant(7));
    ItemValueResult result;
    StatusCode status = kStatusFailure;
    std::thread worker([&] { status = Dtm().ReadItemWithoutMessageQueue(Item(L"level"), result); });
    worker.join();
    EXPECT_EQ(status, kStatusSuccess);
    EXPECT_EQ(result.GetIntValue(), 7);

    offline->requestStatus = 0x84000000u;  // a warning
    // The name marks the object: had the call stored a result despite the warning, "kept" would be
    // overwritten.
    ItemValueResult untouched(L"kept");
    std::thread warned([&] { status = Dtm().ReadItemWithoutMessageQueue(Item(L"level"), untouched); });
    warned.join();
    EXPECT_EQ(status, StatusCode(0x84000000u));
    EXPECT_EQ(untouched.name, L"kept") << "no results of a read that did not succeed";
}

// The clock stands still, so only the completion itself can end the caller's wait.
TEST_F(DataAccess, AReadWithoutAMessageLoopEndsWhenItCompletesNotAtItsNextLook)
{
    Configure();
    AwaitWorker();
    offline->SetAnswer(L"level", CComVariant(7));
    // Created after the warm-up. From here on time in the tested code moves only when this test
    // advances it.
    wren::ManualClockForTesting clock;
    std::atomic<bool> done{false};
    ItemValueResult result;
    std::thread reader([&] {
        (void)Dtm().ReadItemWithoutMessageQueue(Item(L"level"), result);
        done = true;
    });
    // The deadline uses the standard clock because the library's clock is stopped. It limits the
    // test to 10 seconds if the completion is missed.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done && std::chrono::steady_clock::now() < end) std::this_thread::yield();
    // EXPECT and not ASSERT: returning here would destroy a thread that is still joinable, which
    // ends the process. The loop below first frees a reader that is stuck, then it is joined.
    EXPECT_TRUE(done.load()) << "the caller waited for the clock";
    while (!done) clock.Advance(10);  // ends a wait that missed the completion
    reader.join();
    EXPECT_EQ(result.GetIntValue(), 7);
}

// --- Asynchronous -----------------------------------------------------------------------------

TEST_F(DataAccess, AnAsynchronousResultReachesTheGuiObjectOnItsThread)
{
    Configure();
    offline->SetAnswer(L"level", CComVariant(1.5f));
    auto gui = OpenGui();
    SafeArrayHolder items(Items({L"level"}));
    EXPECT_OK(As<IGenericDtm2>()->ReadAsync2(items.array, CComBSTR(L"gui-1"), CComBSTR(L"r1"), 1));
    SafeArrayHolder values(Values({{L"level", CComVariant(2.0f)}}));
    EXPECT_OK(As<IGenericDtm2>()->WriteAsync2(values.array, CComBSTR(L"gui-1"), CComBSTR(L"w1"), 1));
    // The pending count is awaited as well, since the second delivery may arrive before the
    // business object has finished with its request.
    ASSERT_TRUE(PumpUntil([&] { return gui->deliveries.size() == 2 && Dtm().PendingRequests() == 0; }));
    EXPECT_EQ(gui->deliveries[0].kind, L"read");
    EXPECT_EQ(gui->deliveries[0].requestId, L"r1");
    EXPECT_EQ(gui->deliveries[0].count, 1);
    // The receiver was called on the thread that pumps, not on the worker that did the reading.
    EXPECT_EQ(gui->deliveries[0].thread, std::this_thread::get_id());
    EXPECT_EQ(gui->deliveries[1].kind, L"write");
    EXPECT_EQ(gui->deliveries[1].requestId, L"w1");
    EXPECT_EQ(Dtm().PendingRequests(), 0u);
}

TEST_F(DataAccess, AsynchronousRefusals)
{
    Configure();
    CComQIPtr<IGenericDtm2> dtm = As<IGenericDtm2>();
    EXPECT_EQ(dtm->ReadAsync2(nullptr, CComBSTR(L"gui-1"), CComBSTR(L"r"), 1), E_FAIL);
    EXPECT_EQ(Dtm().PendingRequests(), 0u);
    Dtm().SetDtmState(DtmState::Zombie);
    SafeArrayHolder items(Items({L"level"}));
    // In the wrong state the two calls differ: the read answers E_FAIL, the write S_FALSE.
    EXPECT_EQ(dtm->ReadAsync2(items.array, CComBSTR(L"gui-1"), CComBSTR(L"r"), 1), E_FAIL);
    EXPECT_EQ(dtm->WriteAsync2(nullptr, CComBSTR(L"gui-1"), CComBSTR(L"w"), 1), S_FALSE);
    Dtm().SetDtmState(DtmState::Configured);
    // A null array is refused for a read but accepted for a write, which is queued without values.
    // It is then pumped to its end so that nothing is pending when the test leaves.
    EXPECT_OK(dtm->WriteAsync2(nullptr, CComBSTR(L"gui-1"), CComBSTR(L"w"), 1)) << "queued with no values";
    ASSERT_TRUE(PumpUntil([&] { return Dtm().PendingRequests() == 0; }));
}

TEST_F(DataAccess, CancellingARequest)
{
    // For each case, the ids the source should process from "busy" on and the number of results
    // the receiver should get. Only a request that is still queued can be withdrawn.
    const struct {
        const char* name;
        const wchar_t* cancelled;  // the request id cancelled
        std::vector<std::wstring> processed;
        std::size_t delivered;
    } cases[] = {
        {"a queued request is never processed", L"queued", {L"busy"}, 1},
        {"a running request still completes and is delivered", L"busy", {L"busy", L"queued"}, 2},
        {"an unknown id changes nothing", L"unknown", {L"busy", L"queued"}, 2},
    };
    Configure();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new receiver for each case, so that its deliveries count from zero.
        auto gui = OpenGui();
        OccupyWorker();
        SafeArrayHolder items(Items({L"level"}));
        ASSERT_OK(As<IGenericDtm2>()->ReadAsync2(items.array, CComBSTR(L"gui-1"), CComBSTR(L"queued"), 1));
        // Taken while "busy" is held, so "busy" is already the last entry. The object is shared by
        // the cases and the record keeps growing.
        const std::vector<std::wstring> before = offline->Processed();
        EXPECT_OK(As<IGenericDtm2>()->RemoveRequestFromQueueByRequestID(CComBSTR(c.cancelled)));
        offline->Release();
        ASSERT_TRUE(PumpUntil([&] {
            return Dtm().PendingRequests() == 0 && Dtm().GetTransactionManager()->GetQueueSize() == 0 &&
                   gui->deliveries.size() == c.delivered;
        }));
        const std::vector<std::wstring> all = offline->Processed();
        // The slice starts at the last "busy". In the second case the record was {busy, busy}
        // before, size 2, so it starts at index 1 and yields {busy, queued} from {busy, busy,
        // queued}.
        EXPECT_EQ(std::vector<std::wstring>(all.begin() + static_cast<long>(before.size()) - 1, all.end()),
                  c.processed);
    }
}

TEST_F(DataAccess, ResultsForAClosedGuiObjectAreDropped)
{
    Configure();
    SafeArrayHolder items(Items({L"level"}));
    EXPECT_OK(As<IGenericDtm2>()->ReadAsync2(items.array, CComBSTR(L"closed-gui"), CComBSTR(L"r1"), 1));
    ASSERT_TRUE(PumpUntil([&] { return Dtm().PendingRequests() == 0; }));
    // The read was still carried out; that nobody is registered as "closed-gui" matters only on
    // delivery, and the request does not stay pending for it.
    EXPECT_EQ(offline->reads.load(), 1);
}

TEST_F(DataAccess, TheOwnReadsAreAnsweredByTheBusinessObject)
{
    Configure();
    CComPtr<IDtmDataExchange> exchange;
    EXPECT_OK(As<IGenericDtm>()->GetDtmDataExchangeCallback(CComBSTR(kFeaturesReadRequestId), &exchange));
    // IsEqualObject compares COM identity, so it does not matter which of the object's interfaces
    // the cast picks.
    EXPECT_TRUE(exchange.IsEqualObject(static_cast<IDtm*>(object.p))) << "the business object itself";
    CComPtr<IDtmDataExchange> none;
    EXPECT_EQ(As<IGenericDtm>()->GetDtmDataExchangeCallback(CComBSTR(L"nobody"), &none), E_FAIL);
    CComPtr<IDtmContainerControl> control;
    // An unknown id is E_FAIL for the data exchange but S_FALSE for the container control.
    EXPECT_EQ(As<IGenericDtm>()->GetDtmContainerControl(CComBSTR(L"nobody"), &control), S_FALSE);
}

}  // namespace
