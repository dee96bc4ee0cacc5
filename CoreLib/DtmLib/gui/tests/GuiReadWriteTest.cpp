// Reads and writes of a GUI object through a business object that completes them on its worker
// thread while the user-interface thread pumps: synchronous and asynchronous, cancels before and
// after the completion was posted, completions after the release, repeated completions, the
// refused data-set lock, time-outs on the manual clock.
#include "DtmLib/gui/tests/GuiTestSupport.h"

#include "DtmLib/util/util.h"

#include "platform/automation/Bstr.h"
#include "platform/gendtm/DataItemRecords.h"
#include "platform/threading/Clock.h"
#include "platform/windows/MessageWait.h"
#include "testsupport/HResultChecks.h"
#include "testsupport/LogCapture.h"
#include "testsupport/TestThread.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace wren::test {
namespace {

using DtmLib::Item;
using DtmLib::ItemCollection;
using DtmLib::ItemResultCollection;
using DtmLib::ItemValue;
using DtmLib::ItemValueCollection;
using DtmLib::ItemValueResultCollection;
using DtmLib::StatusCode;

// The id, 0x8031, lies in the application-private range from WM_APP (0x8000) up. Posted to the
// parent window before a synchronous call, it stays in the queue until that call pumps, so its
// handler runs in the middle of the wait.
constexpr UINT WM_TEST_STEP = WM_APP + 0x31;

// Each delivery is copied into three parallel vectors, so index i of reads, readIds and readStatus
// describes the same completion. The vectors have no lock, so a test looks at them only on its own
// thread after pumping.
struct Receiver : DtmLib::ReadWriteCallbackInterface {
    void ReadCallbackFunc(ItemValueResultCollection& results, std::wstring& requestId, StatusCode status) override
    {
        reads.push_back(results);
        readIds.push_back(requestId);
        readStatus.push_back(status.GetCode());
    }
    void WriteCallbackFunc(ItemResultCollection& results, std::wstring requestId, StatusCode status) override
    {
        writes.push_back(results);
        writeIds.push_back(requestId);
        writeStatus.push_back(status.GetCode());
    }
    std::vector<ItemValueResultCollection> reads;
    std::vector<std::wstring> readIds;
    std::vector<ULONG> readStatus;
    std::vector<ItemResultCollection> writes;
    std::vector<std::wstring> writeIds;
    std::vector<ULONG> writeStatus;
};

ItemCollection Items(std::initializer_list<const wchar_t*> names)
{
    ItemCollection items;
    for (const wchar_t* name : names) items.Add(Item(name));
    return items;
}

// Each value is the LONG 1, because the tests that use this helper check names, counts and
// statuses rather than what was written.
ItemValueCollection Values(std::initializer_list<const wchar_t*> names)
{
    ItemValueCollection values;
    for (const wchar_t* name : names) values.Add(ItemValue(name, CComVariant(static_cast<LONG>(1))));
    return values;
}

class GuiReadWrite : public GuiObjectTest {
protected:
    // Use case 17 is the online one in kGuiTestConfiguration. An EXPECT in a constructor records a
    // failure but does not stop the test body, so a failed start shows up here first and in the
    // later checks after it.
    GuiReadWrite() { EXPECT_EQ(InitAndShow(17), VARIANT_TRUE); }

    // The request id of the last request handed to the business object.
    std::wstring LastRequestId(const wchar_t* method = L"IGenericDtm2::ReadAsync2")
    {
        // Argument 2 is the request id and argument 3 the priority, following the order of
        // ReadAsync2(items, invokeId, requestId, priority).
        const auto call = dtm->Recorder().Last(method);
        return call ? call->args.at(2) : std::wstring();
    }
};

TEST_F(GuiReadWrite, SynchronousReadWaitsWhileTheWorkerCompletes)
{
    // Only pv gets a value. CompletingDtm answers a name it has no value for with the length of
    // that name, which is why tag is expected to read as 3 further down.
    dtm->SetReadValue(L"pv", CComVariant(21.5f));
    ItemCollection items = Items({L"pv", L"tag"});
    ItemValueResultCollection results;
    EXPECT_OK(control->ReadItems(std::wstring(L"REQ-1"), items, results));
    ASSERT_EQ(results.GetList().size(), 2u);
    EXPECT_EQ(results[L"pv"].GetValue().fltVal, 21.5f);
    EXPECT_EQ(results[L"tag"].GetValue().lVal, 3);
    const auto call = dtm->Recorder().Last(L"IGenericDtm2::ReadAsync2");
    ASSERT_TRUE(call);
    EXPECT_EQ(call->args.at(2), L"REQ-1");
    // Synchronous requests go out with priority 2, while the asynchronous read further down is
    // sent with 0.
    EXPECT_EQ(call->args.at(3), L"2");
    // The bookkeeping must be back at zero once the call returns. A pending read left behind would
    // make a later release count it as running IO.
    EXPECT_EQ(control->PendingCallbackCountForTesting(), 0u);
    EXPECT_EQ(control->pendingReads, 0);
    EXPECT_FALSE(control->readPending);
    // The one-item forms.
    DtmLib::ItemValueResult one;
    EXPECT_OK(control->ReadItem(std::wstring(L"REQ-2"), Item(L"pv"), one));
    EXPECT_EQ(one.GetName(), L"pv");
    // The qualified call selects the interface's own form, which takes only a name and returns a
    // status object instead of an HRESULT.
    EXPECT_EQ(control->IReadWrite::ReadItem(std::wstring(L"pv"), one).GetCode(), 0u);
}

TEST_F(GuiReadWrite, SynchronousWriteReturnsTheWriteResults)
{
    ItemValueCollection values = Values({L"tag", L"units"});
    ItemResultCollection results;
    EXPECT_OK(control->WriteItems(values, results));
    ASSERT_EQ(results.GetList().size(), 2u);
    EXPECT_EQ(results[L"units"].GetStatus().GetCode(), 0u);
    // One lock covers the whole request, although it carries two values.
    EXPECT_EQ(dtm->Recorder().Count(L"IGenericDtm2::LockDataSet"), 1u);
    EXPECT_EQ(dtm->Recorder().Last(L"IGenericDtm2::WriteAsync2")->args.at(3), L"2");
    EXPECT_EQ(control->PendingCallbackCountForTesting(), 0u);
}

TEST_F(GuiReadWrite, AsynchronousReadReachesItsReceiverOnceOnTheWindowThread)
{
    Receiver receiver;
    ItemCollection items = Items({L"pv"});
    control->AsyncReadItems(L"REFRESH::page", items, &receiver);
    EXPECT_EQ(dtm->Recorder().Last(L"IGenericDtm2::ReadAsync2")->args.at(3), L"0");
    // This check does not race with the worker. Even if the completion has already been posted,
    // its message cannot be handled before this thread pumps.
    EXPECT_TRUE(receiver.reads.empty()) << "the completion comes through the window";
    PumpUntilIdle();
    ASSERT_EQ(receiver.reads.size(), 1u);
    EXPECT_EQ(receiver.readIds[0], L"REFRESH::page");
    EXPECT_EQ(control->PendingCallbackCountForTesting(), 0u);
    EXPECT_EQ(control->PostedCallbackCountForTesting(), 0u);
    // No request for no items.
    ItemCollection none;
    control->AsyncReadItems(L"EMPTY", none, &receiver);
    // The count is still the 1 from the first read, so the empty collection never reached the
    // business object.
    EXPECT_EQ(dtm->Recorder().Count(L"IGenericDtm2::ReadAsync2"), 1u);
}

TEST_F(GuiReadWrite, RepeatedCompletionIsLoggedAndDropped)
{
    Receiver receiver;
    ItemCollection items = Items({L"pv"});
    // The request has to be held, because Release sets the number of completions only on requests
    // that are still waiting. Without the hold the worker could have completed it once already.
    dtm->Hold();
    control->AsyncReadItems(L"TWICE", items, &receiver);
    LogCapture log(log4cxx::Level::getError());
    // Release(2) makes the worker call ReadAsyncCallback twice with the same id and array. The
    // first call uses up the registered callback and the second finds none, which is the error
    // expected below.
    dtm->Release(2);
    PumpUntilIdle();
    EXPECT_EQ(receiver.reads.size(), 1u);
    EXPECT_THAT(log.Errors(),
                ::testing::Contains("IDtmActiveXControl::ReadAsyncCallback Callback or resultCollection null"));
}

TEST_F(GuiReadWrite, CancelBeforeTheCompletionLeavesNothingToDeliver)
{
    Receiver receiver;
    ItemCollection items = Items({L"pv"});
    dtm->Hold();
    control->AsyncReadItems(L"GONE", items, &receiver);
    // The request is still held, so the cancel removes the callback before any completion exists.
    // The later completion therefore fails the lookup on arrival, and no message is needed to drop
    // it.
    control->CancelCallback(L"GONE");
    EXPECT_EQ(control->PendingCallbackCountForTesting(), 0u);
    LogCapture log(log4cxx::Level::getError());
    dtm->Release();
    PumpUntilIdle();
    EXPECT_TRUE(receiver.reads.empty());
    EXPECT_TRUE(log.Contains("IDtmActiveXControl::ReadAsyncCallback Callback or resultCollection null"));
}

TEST_F(GuiReadWrite, CancelAfterThePostIsNotDelivered)
{
    Receiver receiver;
    ItemCollection items = Items({L"pv"});
    dtm->Hold();
    control->AsyncReadItems(L"POSTED", items, &receiver);
    dtm->Release();
    // WaitIdle blocks without pumping, so afterwards the completion has been posted but its
    // message is still in this thread's queue. That gives the cancel below a fixed place between
    // post and delivery.
    dtm->WaitIdle();  // completed and posted, not yet handled
    EXPECT_EQ(control->PostedCallbackCountForTesting(), 1u);
    // The callback has already moved from the pending to the posted ones, so the cancel has to act
    // there. The message still arrives, but its handler finds the cancellation and drops the
    // result.
    control->CancelCallback(L"POSTED");
    LogCapture log(log4cxx::Level::getInfo());
    PumpUntilIdle();
    EXPECT_TRUE(receiver.reads.empty());
    EXPECT_TRUE(log.Contains("IDtmActiveXControl::OnAsyncReadCallback Callback cancelled OSCancelled"));
    EXPECT_EQ(control->PostedCallbackCountForTesting(), 0u);
}

TEST_F(GuiReadWrite, CompletionAfterTheReleaseReachesNoReceiver)
{
    Receiver receiver;
    ItemCollection items = Items({L"pv"});
    dtm->Hold();
    control->AsyncReadItems(L"LATE", items, &receiver);
    // This is the fixture's Release, which asks the control to close. It differs from dtm->Release
    // below, which lets the held requests complete. An outstanding asynchronous read does not
    // block closing, whereas a waiting synchronous one does.
    ASSERT_EQ(Release(), VARIANT_TRUE);
    // Closing also withdraws the outstanding request from the business object, by its request id.
    EXPECT_EQ(dtm->Recorder().Last(L"IGenericDtm2::RemoveRequestFromQueueByRequestID")->args.at(0), L"LATE");
    dtm->Release();
    PumpUntilIdle();
    EXPECT_TRUE(receiver.reads.empty());
    // A message already posted when the release came is dropped as well.
    ItemValueCollection values = Values({L"tag"});
    ItemResultCollection ignored;
    // A released control turns a synchronous write away with E_ABORT instead of starting a wait.
    EXPECT_HR(E_ABORT, control->WriteItems(values, ignored));
}

TEST_F(GuiReadWrite, RefusedDataSetLockFailsEveryValue)
{
    dtm->SetFlagAnswer(L"IGenericDtm2::LockDataSet", VARIANT_FALSE);
    ItemValueCollection values = Values({L"a", L"b", L"c"});
    ItemResultCollection results;
    // The call itself succeeds even though nothing was written. The refusal shows only in the
    // status of each item, so a caller that checks just the HRESULT would miss it.
    EXPECT_OK(control->WriteItems(values, results));
    ASSERT_EQ(results.GetList().size(), 3u);
    for (const DtmLib::ItemResult& result : results.GetList()) EXPECT_EQ(result.GetStatus().GetCode(), 0x8000002Bu);
    EXPECT_EQ(dtm->Recorder().Last(L"IGenericDtm2::ReportErrorMessageToFrame")->args.at(0),
              L"Frame application denied write access. Data exchange impossible!!!");
    EXPECT_EQ(dtm->Recorder().Count(L"IGenericDtm2::WriteAsync2"), 0u);
    // The refused path must also give back the write counter, or the control would look busy when
    // asked to close.
    EXPECT_EQ(control->pendingWrites, 0);
}

TEST_F(GuiReadWrite, RefusedDataSetLockStillCompletesTheAsynchronousWrite)
{
    dtm->SetFlagAnswer(L"IGenericDtm2::LockDataSet", VARIANT_FALSE);
    Receiver receiver;
    ItemValueCollection values = Values({L"a", L"b", L"c"});
    ItemResultCollection unused;
    // The refusal must still reach the receiver, because a caller waiting for its callback would
    // otherwise never hear of the write. Both the overall status and each of the three items carry
    // the code.
    EXPECT_OK(control->WriteItemsAsync(values, unused, &receiver));
    PumpUntilIdle();
    ASSERT_EQ(receiver.writes.size(), 1u);
    EXPECT_EQ(receiver.writeStatus[0], 0x8000002Bu);
    ASSERT_EQ(receiver.writes[0].GetList().size(), 3u);
    for (const DtmLib::ItemResult& result : receiver.writes[0].GetList()) {
        EXPECT_EQ(result.GetStatus().GetCode(), 0x8000002Bu);
    }
}

TEST_F(GuiReadWrite, AsynchronousWriteReachesItsReceiver)
{
    Receiver receiver;
    ItemValueCollection values = Values({L"a"});
    ItemResultCollection unused;
    EXPECT_OK(control->WriteItemsAsync(values, unused, &receiver));
    PumpUntilIdle();
    ASSERT_EQ(receiver.writes.size(), 1u);
    EXPECT_EQ(receiver.writes[0].GetList().size(), 1u);
    EXPECT_EQ(control->PendingCallbackCountForTesting(), 0u);
}

// A synchronous read or write that could not be handed over, timed out, was aborted or met a
// released control reports a failure and a failed result per item.
TEST_F(GuiReadWrite, FailedSynchronousReadReportsFailureForEveryItem)
{
    // Each row arranges one way for the read to fail and names the HRESULT it must give. The rows
    // share one control, so the end of the loop has to undo what a row set up.
    const struct {
        const char* name;
        std::function<void(GuiReadWrite&)> arrange;
        HRESULT expected;
    } cases[] = {
        {"not handed over", [](GuiReadWrite& t) { t.dtm->Recorder().SetResult(L"IGenericDtm2::ReadAsync2", E_FAIL); },
         E_FAIL},
        {"aborted",
         [](GuiReadWrite& t) {
             t.dtm->Hold();
             // The abort message is posted before the read starts. It lies in the queue until the
             // read's own wait pumps it, and the hold makes sure no completion gets there first.
             PostMessageW(t.control->m_hWnd, DtmLib::WM_DTM_ABORT_WAIT, DtmLib::kAbortWaitWParam,
                          DtmLib::kAbortWaitLParam);
         },
         E_ABORT},
        {"cancelled while waiting",
         [](GuiReadWrite& t) {
             t.dtm->Hold();
             t.windowClass.SetHandler([&t](HWND, UINT message, WPARAM, LPARAM, LRESULT*) {
                 if (message != WM_TEST_STEP) return false;
                 // The id must match the one given to ReadItems below. The handler runs inside
                 // that read's wait, so the cancel ends a wait that is in progress on the same
                 // thread.
                 t.control->CancelCallback(L"REQ");
                 return true;
             });
             PostMessageW(t.parent, WM_TEST_STEP, 0, 0);
         },
         E_ABORT},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        row.arrange(*this);
        ItemCollection items = Items({L"pv", L"tag"});
        ItemValueResultCollection results;
        EXPECT_HR(row.expected, control->ReadItems(std::wstring(L"REQ"), items, results));
        ASSERT_EQ(results.GetList().size(), 2u);
        // The result list is filled even on failure, with one entry for each requested item, so
        // callers can look up names without checking the HRESULT first.
        for (const auto& result : results.GetList()) EXPECT_EQ(result.GetStatus().GetCode(), 0x80000000u);
        // Only the first row can read again here, since its scripted E_FAIL makes the second read
        // return at once. In the other rows the business object is still on hold and nothing would
        // end another wait.
        if (row.expected == E_FAIL) {
            // The status form of the same read.
            EXPECT_EQ(control->IReadWrite::ReadItem(std::wstring(L"pv"), results[L"pv"]).GetCode(), 0x80000000u);
        }
        EXPECT_EQ(control->PendingCallbackCountForTesting(), 0u);
        dtm->Recorder().ClearResult(L"IGenericDtm2::ReadAsync2");
        // This ends the hold for the next row and lets the abandoned request complete late. The
        // zero counts below show that the late completion left nothing behind.
        dtm->Release();
        PumpUntilIdle();
        // Whatever completes late finds nothing.
        EXPECT_EQ(control->PendingCallbackCountForTesting(), 0u);
        EXPECT_EQ(control->PostedCallbackCountForTesting(), 0u);
        MSG msg;
        // Any abort message still queued is removed, as it would otherwise end the next row's wait
        // early.
        while (PeekMessageW(&msg, nullptr, DtmLib::WM_DTM_ABORT_WAIT, DtmLib::WM_DTM_ABORT_WAIT, PM_REMOVE)) {
        }
    }
}

TEST_F(GuiReadWrite, FailedSynchronousWriteReportsFailureForEveryValue)
{
    // S_FALSE passes the SUCCEEDED test but does not mean the request was taken. The control must
    // treat anything but S_OK as not sent, and here it reports E_FAIL.
    dtm->Recorder().SetResult(L"IGenericDtm2::WriteAsync2", S_FALSE);
    ItemValueCollection values = Values({L"a", L"b"});
    ItemResultCollection results;
    EXPECT_HR(E_FAIL, control->WriteItems(values, results));
    ASSERT_EQ(results.GetList().size(), 2u);
    for (const auto& result : results.GetList()) {
        EXPECT_EQ(result.GetStatus().GetCode(), 0x80000000u);
        EXPECT_EQ(wren::BstrToWString(result.GetMessageRef()), L"The write could not be sent.");
    }
    EXPECT_EQ(control->PendingCallbackCountForTesting(), 0u);
}

TEST_F(GuiReadWrite, TimedOutSynchronousWriteSaysSoForEveryValue)
{
    ManualClockForTesting clock;
    dtm->Hold();
    // WriteItems blocks this thread, so another one has to move the clock. It first waits until
    // one timed waiter is registered; advancing earlier would let the wait start from the later
    // time, and its deadline would never come.
    TestThread advancer([&] {
        ASSERT_TRUE(clock.WaitForTimedWaiters(1));
        clock.Advance(control->_CallbackTimeOut);
    });
    ItemValueCollection values = Values({L"a", L"b"});
    ItemResultCollection results;
    EXPECT_HR(HRESULT_FROM_WIN32(ERROR_TIMEOUT), control->WriteItems(values, results));
    advancer.Join();
    ASSERT_EQ(results.GetList().size(), 2u);
    for (const auto& result : results.GetList()) {
        EXPECT_EQ(result.GetStatus().GetCode(), 0x80000000u);
        EXPECT_EQ(wren::BstrToWString(result.GetMessageRef()), L"The device did not answer the write in time.");
    }
    // The held write completes only now, after the caller has gone, and is pumped through before
    // the fixture is torn down.
    dtm->Release();
    PumpUntilIdle();
}

TEST_F(GuiReadWrite, SynchronousReadTimesOutOnTheManualClock)
{
    ManualClockForTesting clock;
    dtm->Hold();
    // The order is the same as in the timed-out write: the wait must be registered before the
    // clock moves by the full time-out.
    TestThread advancer([&] {
        ASSERT_TRUE(clock.WaitForTimedWaiters(1));
        clock.Advance(control->_CallbackTimeOut);
    });
    ItemCollection items = Items({L"pv"});
    ItemValueResultCollection results;
    EXPECT_HR(HRESULT_FROM_WIN32(ERROR_TIMEOUT), control->ReadItems(std::wstring(L"SLOW"), items, results));
    ASSERT_EQ(results.GetList().size(), 1u);
    EXPECT_EQ(results[L"pv"].GetStatus().GetCode(), 0x80000000u);
    advancer.Join();
    // The completion that comes after the caller gave up finds nothing.
    LogCapture log(log4cxx::Level::getError());
    // The time-out has already removed the callback, so the released completion meets an empty
    // lookup and is logged instead of touching results the caller owns.
    dtm->Release();
    PumpUntilIdle();
    EXPECT_TRUE(log.Contains("IDtmActiveXControl::ReadAsyncCallback Callback or resultCollection null"));
}

TEST_F(GuiReadWrite, ReleaseIsRefusedWhileASynchronousReadWaits)
{
    dtm->Hold();
    // It starts as VARIANT_TRUE so that the VARIANT_FALSE checked later can only have come from
    // PrepareToRelease.
    VARIANT_BOOL during = VARIANT_TRUE;
    MessageBoxScript::Answer(IDOK);
    windowClass.SetHandler([&](HWND, UINT message, WPARAM, LPARAM, LRESULT*) {
        if (message != WM_TEST_STEP) return false;
        // The release request arrives on the same thread, nested inside the waiting read. The read
        // counter is 1 at that point, so the control refuses. Releasing the business object
        // afterwards lets the read finish normally.
        EXPECT_OK(activeX->PrepareToRelease(&during));
        dtm->Release();
        return true;
    });
    // The message is posted before ReadItems is called and handled only once the read pumps, so
    // the handler is sure to run during the wait.
    PostMessageW(parent, WM_TEST_STEP, 0, 0);
    LogCapture log(log4cxx::Level::getInfo());
    ItemCollection items = Items({L"pv"});
    ItemValueResultCollection results;
    EXPECT_OK(control->ReadItems(std::wstring(L"BUSY"), items, results));
    EXPECT_EQ(during, VARIANT_FALSE);
    EXPECT_TRUE(
        log.Contains("Skiping PrepareTo Release, Pending IO Found, _ReadCounter 1 Write Counter 0 "
                     "_IOCallbackCounter 0 CLOSE Attempt 1"));
    EXPECT_EQ(dtm->Recorder().Last(L"IGenericDtm::ShowUserDialog")->args.at(4), L"IO_IN_PROGRESS_MESSAGE");
    EXPECT_EQ(Release(), VARIANT_TRUE) << "the second attempt, after the read, closes";
}

// A page hands its own AsyncCallback to Read: the control frees it after delivery, after a
// completion without results, and when the business object refuses the request.
TEST_F(GuiReadWrite, CallbacksHandedToReadAreFreedByTheControl)
{
    Receiver receiver;
    CComPtr<IRecordInfo> record;
    ASSERT_OK(GetItemRecordInfo(L"DataItem", &record));
    ItemCollection items = Items({L"pv"});
    // The test owns this array. It serves all three reads and is destroyed once, after the last of
    // them.
    SAFEARRAY* array = ItemCollection::ToSafeArray(items, record);
    // Ownership of the callback passes to the control with the call, so the test keeps no pointer
    // to it and must not delete it.
    EXPECT_OK(control->Read(array, L"PAGE-1", new DtmLib::AsyncCallback(&receiver), 0));
    PumpUntilIdle();
    EXPECT_EQ(receiver.reads.size(), 1u);

    dtm->Hold();
    EXPECT_OK(control->Read(array, L"PAGE-2", new DtmLib::AsyncCallback(&receiver), 0));
    std::wstring id = L"PAGE-2";
    // The completion is called directly, without results, while the real request for PAGE-2 is
    // held. Nothing may be delivered, so the receiver still has just the one read from PAGE-1.
    EXPECT_OK(control->ReadAsyncCallback(nullptr, id.data(), 0));
    PumpUntilIdle();
    EXPECT_EQ(receiver.reads.size(), 1u);
    EXPECT_EQ(control->PostedCallbackCountForTesting(), 0u);

    dtm->Recorder().SetResult(L"IGenericDtm2::ReadAsync2", E_FAIL);
    // A refused request gets no completion that could free the callback, so the control has to
    // drop it before returning the error.
    EXPECT_HR(E_FAIL, control->Read(array, L"PAGE-3", new DtmLib::AsyncCallback(&receiver), 0));
    EXPECT_EQ(control->PendingCallbackCountForTesting(), 0u);
    SafeArrayDestroy(array);
    dtm->Recorder().ClearResult(L"IGenericDtm2::ReadAsync2");
    // The held PAGE-2 request completes here, although its callback went with the empty
    // completion. The receiver must stay at one read.
    dtm->Release();
    PumpUntilIdle();
    EXPECT_EQ(receiver.reads.size(), 1u);
}

TEST_F(GuiReadWrite, CacheAndFeatureItems)
{
    ItemValueCollection values;
    values.Add(ItemValue(L"pv", CComVariant(static_cast<LONG>(3))));
    EXPECT_EQ(control->WriteDataToCache(values), 0);
    // A cached value is kept as application data under the prefix CACHE:: followed by the item
    // name.
    ASSERT_TRUE(dtm->ApplicationData(L"CACHE::pv"));
    EXPECT_EQ(dtm->ApplicationData(L"CACHE::pv")->lVal, 3);

    // The names are split at commas and trimmed, and blank entries are skipped. IsWriteProtected
    // gives write_protect and lock_status, and IsDeviceLockEnabled gives device_lock. NoRelation
    // has no refresh items and None is not a configured feature, so neither adds anything.
    const ItemCollection items =
        control->GetFeatureListItems(L" IsWriteProtected , ,IsDeviceLockEnabled,NoRelation,None ");
    std::vector<std::wstring> names;
    for (const Item& item : items.GetList()) names.push_back(item.GetName());
    EXPECT_THAT(names, ::testing::ElementsAre(L"write_protect", L"lock_status", L"device_lock"));
}

TEST_F(GuiReadWrite, OwnMethodHostShowsTheMessageItself)
{
    // In this mode the control shows the message box itself and does not pass the question to the
    // business object, as the zero ShowUserDialog count at the end confirms.
    control->_IsMethodHostMode = true;
    MessageBoxScript::Answer(IDNO);
    CComBSTR answer;
    std::wstring kind = L"messageQuestion", buttons = L"buttonsYesNo", none = L"buttonNo", title = L"T", text = L"Go?";
    EXPECT_OK(control->ShowUserMessage(kind.data(), buttons.data(), none.data(), title.data(), text.data(), &answer));
    EXPECT_EQ(std::wstring(answer.m_str), L"buttonNo");
    ASSERT_EQ(MessageBoxScript::History().size(), 1u);
    // The style is built from the two texts: buttonsYesNo gives MB_YESNO and messageQuestion gives
    // MB_ICONQUESTION. The scripted IDNO comes back as buttonNo.
    EXPECT_EQ(MessageBoxScript::History()[0].style, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(dtm->Recorder().Count(L"IGenericDtm::ShowUserDialog"), 0u);
}

}  // namespace
}  // namespace wren::test
