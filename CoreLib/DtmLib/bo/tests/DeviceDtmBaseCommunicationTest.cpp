// Online communication with the frame's scripted channel: connect, refused connect, a channel
// given back and taken away, aborts, transaction responses, disconnect and release; the errors
// the transaction manager reports; the validity check of the connected device and the device
// identification.
#include "DtmLib/bo/DeviceDtmBase.h"

#include "DeviceDtmTestSupport.h"
#include "testsupport/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

using namespace DtmLib;
using namespace wren::test;
using wren::test::TransactionReply;

namespace {

// Adds the SetCommunication call and two readers of the frame's recorder to the configured-object
// fixture. In the tests below State() is 5 for a configured DTM without a channel and 6 while it
// is in the communication-set state.
class Communication : public ConfiguredObject {
protected:
    // A refusal is told by the out value and not by the HRESULT, which is expected to be a success
    // either way. The answer starts as VARIANT_TRUE, so a test that expects VARIANT_FALSE proves
    // that the call wrote it.
    VARIANT_BOOL SetChannel(IFdtCommunication* channel)
    {
        VARIANT_BOOL answer = VARIANT_TRUE;
        EXPECT_OK(As<IDtm>()->SetCommunication(channel, &answer));
        return answer;
    }
    std::size_t FrameCalls(const wchar_t* method) { return frame->Recorder().Count(method); }
    // Gives the text argument of each error message in the order of the calls, counted from the
    // last Clear() of the recorder. A test that connects first has to clear the recorder to see
    // only its own messages.
    std::vector<std::wstring> ErrorMessages()
    {
        std::vector<std::wstring> texts;
        for (const auto& call : frame->Recorder().CallsTo(L"IDtmEvents::OnErrorMessage")) texts.push_back(call.args[1]);
        return texts;
    }
};

// --- Taking and giving back the channel -------------------------------------------------------

TEST_F(Communication, ConnectTakesTheChannelAndTheAcceptedResponseMakesTheDeviceOnline)
{
    Configure();
    // A scripted device whose identity is not checked: the connection does not wait on a device.
    Dtm()._DataSource = std::make_unique<ScriptedSource>();
    Dtm()._IgnoreDeviceValidity = true;
    Dtm()._ProtocolId = kHartBusCategory;
    Dtm().connectRequest = L"<connect/>";
    Dtm().handlesConnectResponse = true;
    auto channel = frame->Channel();
    // The reply has to be scripted before the channel is handed over, because the connect request
    // goes out inside SetCommunication.
    channel->SetConnectReply(TransactionReply::Respond(L"<connected/>"));

    EXPECT_EQ(SetChannel(channel), VARIANT_TRUE);
    // The state moves on with the channel itself, before the connect response has been waited for.
    // The connection status follows separately, once messages are pumped.
    EXPECT_EQ(State(), 6);
    EXPECT_NE(Dtm()._CommunicationCookie, 0u);
    // The request's arguments are searched by value, so the test does not depend on their position
    // in the call.
    const auto request = channel->Recorder().Last(L"IFdtCommunication::ConnectRequest");
    ASSERT_TRUE(request);
    EXPECT_NE(std::find(request->args.begin(), request->args.end(), kHartBusCategory), request->args.end())
        << "the protocol id goes with the request";
    EXPECT_NE(std::find(request->args.begin(), request->args.end(), L"<connect/>"), request->args.end());
    ASSERT_TRUE(PumpUntil([&] { return Dtm()._ConnectionStatus == kConnectionConnected; }));
    EXPECT_FALSE(Dtm()._ConnectPending);
    EXPECT_EQ(Dtm().m_dataSourceStatus, kSwitchToOnline);
    const auto online = frame->Recorder().Last(L"IDtmEvents::OnOnlineStateChanged");
    ASSERT_TRUE(online);
    EXPECT_EQ(online->args.back(), L"true");
}

// A refusal by the channel is not a refusal of the channel: SetCommunication still answers
// VARIANT_TRUE and the state is 6. Only an arriving response would end the pending connect, so the
// pending flag stays set. The frame is still told once that the functions changed.
TEST_F(Communication, ARefusedConnectLeavesTheChannelHeldButTheDeviceNotConnected)
{
    Configure();
    Dtm().connectRequest = L"<connect/>";
    frame->Channel()->SetConnectReply(TransactionReply::Refuse());
    EXPECT_EQ(SetChannel(frame->Channel()), VARIANT_TRUE);
    EXPECT_EQ(State(), 6);
    EXPECT_EQ(Dtm()._ConnectionStatus, kConnectionNotConnected);
    EXPECT_TRUE(Dtm()._ConnectPending) << "no response will come";
    EXPECT_EQ(FrameCalls(L"IDtmEvents::OnFunctionChanged"), 1u);
}

// The connect request document is left unset here, so preparing it fails. The channel is taken all
// the same, and neither the channel nor the frame hears of the failure, which leaves the error log
// as the one place to look.
TEST_F(Communication, WithoutAConnectRequestDocumentNothingIsSentAndOnlyTheLogTells)
{
    Configure();
    // The capture has to exist before the call whose log line it is to hold.
    wren::test::LogCapture capture(log4cxx::Level::getError());
    EXPECT_EQ(SetChannel(frame->Channel()), VARIANT_TRUE);
    EXPECT_EQ(frame->Channel()->Recorder().Count(L"IFdtCommunication::ConnectRequest"), 0u);
    EXPECT_EQ(FrameCalls(L"IDtmEvents::OnFunctionChanged"), 0u);
    EXPECT_TRUE(capture.Contains("CDeviceDtmBase::InitializeCommunication PrepareConnectRequest failed"));
}

// The same null argument is tried in both states. In state 5 it is refused and logged. In state 6
// it drops the pointer and the cookie and switches the data source to offline, but the state
// remains 6, because going back to 5 is the work of ReleaseCommunication.
TEST_F(Communication, NullChannelDetachesOnlyFromCommunicationSet)
{
    Configure();
    wren::test::LogCapture capture(log4cxx::Level::getError());
    EXPECT_EQ(SetChannel(nullptr), VARIANT_FALSE) << "a DTM without a channel has none to give back";
    EXPECT_EQ(State(), 5);
    EXPECT_TRUE(
        Contains(capture.Messages(), "CDeviceDtmBase::SetCommunication state machine failed, current state = 5"));

    EXPECT_EQ(SetChannel(frame->Channel()), VARIANT_TRUE);
    ASSERT_EQ(State(), 6);
    EXPECT_EQ(SetChannel(nullptr), VARIANT_TRUE);
    EXPECT_EQ(State(), 6);
    EXPECT_FALSE(Dtm()._Communication);
    EXPECT_EQ(Dtm()._CommunicationCookie, 0u);
    EXPECT_EQ(Dtm().m_dataSourceStatus, kSwitchToOffline);
}

TEST_F(Communication, AChannelThatCannotBeRegisteredIsNotTaken)
{
    Configure();
    // A second reference keeps the global interface table alive while the DTM's own pointer is
    // empty. Without a table the channel cannot be registered, which is the failure wanted here.
    CComPtr<IGlobalInterfaceTable> table = Dtm()._GIT;
    Dtm()._GIT.Release();
    EXPECT_EQ(SetChannel(frame->Channel()), VARIANT_FALSE);
    EXPECT_EQ(State(), 5) << "the state goes back with the channel";
    EXPECT_FALSE(Dtm()._Communication);
    // The pointer is put back so that the object is whole again when the fixture lets it go.
    Dtm()._GIT = table;
}

TEST_F(Communication, ASecondChannelIsRefusedAndChangesNothing)
{
    Configure();
    ASSERT_EQ(SetChannel(frame->Channel()), VARIANT_TRUE);
    // The cookie stands for the registration of the first channel. An unchanged cookie together
    // with an unchanged pointer shows that the second channel was turned away before anything was
    // replaced.
    const DWORD cookie = Dtm()._CommunicationCookie;
    auto other = wren::test::FakeCommunication::Create();
    EXPECT_EQ(SetChannel(other), VARIANT_FALSE);
    EXPECT_EQ(Dtm()._CommunicationCookie, cookie);
    EXPECT_EQ(Dtm()._Communication, static_cast<IFdtCommunication*>(frame->Channel()));
}

// The screen is first notified with 333 and then, depending on the answer, with one more number.
// Yes gives {333, 111}, No gives {333, 222}, and both take the channel. Cancel gives just {333},
// refuses the channel and leaves the dirty flag set.
TEST_F(Communication, UnsavedChangesQuestionDecidesWhetherTheConnectGoesOn)
{
    const struct {
        const wchar_t* answer;
        VARIANT_BOOL taken;
        int notice;  // sent to the screen after the question; 0 for none
        bool stillDirty;
    } cases[] = {
        {L"buttonCancel", VARIANT_FALSE, 0, true},
        {L"buttonYes", VARIANT_TRUE, 111, false},
        {L"buttonNo", VARIANT_TRUE, 222, false},
    };
    Configure();
    for (const auto& c : cases) {
        SCOPED_TRACE(wren::test::ToUtf8(c.answer));
        auto screen = MakeComObject<FakeGuiObject>();
        // The fake screen needs the DTM to report its unsaved edits to, since the question depends
        // on a screen saying that it has some.
        screen->reportsDirtyTo = As<IGenericDtm>();
        Dtm()._ContainerMap[L"gui-1"] = screen.p;
        Dtm()._OnlineUiHandle = L"gui-1";
        frame->SetUserDialogAnswer(DialogAnswer(c.answer));
        EXPECT_EQ(SetChannel(frame->Channel()), c.taken);
        std::vector<int> expected{333};
        if (c.notice != 0) expected.push_back(c.notice);
        EXPECT_EQ(screen->notified, expected);
        EXPECT_EQ(Dtm()._CheckIsDirty, c.stillDirty);
        // Cancel leaves the flag set, so it is cleared by hand. Otherwise the next row would start
        // with the edits of this one.
        Dtm()._CheckIsDirty = false;
        Dtm()._ContainerMap.clear();
        // Cancel stays in state 5 and has nothing to release. The rows that took the channel must
        // go back to 5, because a DTM that already holds a channel refuses the next one.
        if (State() == 6) {
            VARIANT_BOOL released = VARIANT_FALSE;
            // The screen has just left the container map, so its handle is cleared before the
            // release and names nothing that is gone.
            Dtm()._OnlineUiHandle.clear();
            ASSERT_OK(As<IDtm>()->ReleaseCommunication(&released));
            ASSERT_EQ(State(), 5);
        }
    }
}

// The question said "Send them to the device now?" also where Yes stored the edits in the offline
// data set and wrote nothing: it now says what Yes does, as the screen with the edits tells it.
TEST_F(Communication, UnsavedChangesQuestionSaysWhereYesPutsTheEdits)
{
    // A screen that does not name a target gets the same question as one whose edits go to the
    // device. The answer is Cancel in each row, so no channel is taken and no release is needed
    // between the rows.
    const struct {
        const wchar_t* target;  // null: the screen does not say
        const wchar_t* question;
    } cases[] = {
        {L"device", L"DIRTY_ITEM_WARNING"},
        {L"offline", L"DIRTY_OFFLINE_ITEM_WARNING"},
        {nullptr, L"DIRTY_ITEM_WARNING"},
    };
    Configure();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.question);
        auto screen = MakeComObject<FakeGuiObject>();
        screen->reportsDirtyTo = As<IGenericDtm>();
        screen->dirtyEditsTarget = c.target;
        Dtm()._ContainerMap[L"gui-1"] = screen.p;
        Dtm()._OfflineUiHandle = L"gui-1";
        frame->SetUserDialogAnswer(DialogAnswer(L"buttonCancel"));
        EXPECT_EQ(SetChannel(frame->Channel()), VARIANT_FALSE);
        const auto asked = frame->Recorder().Last(L"IFdtDialog::UserDialog");
        ASSERT_TRUE(asked.has_value());
        // A substring search is enough to tell the two questions apart: DIRTY_ITEM_WARNING does
        // not occur inside DIRTY_OFFLINE_ITEM_WARNING, where OFFLINE stands between the two parts.
        EXPECT_NE(asked->args.at(1).find(c.question), std::wstring::npos) << asked->args.at(1);
        Dtm()._CheckIsDirty = false;
        Dtm()._ContainerMap.clear();
        Dtm()._OfflineUiHandle.clear();
    }
}

// Giving back takes two calls in this order. PrepareToReleaseCommunication sends the disconnect,
// gives up the cookie and tells the frame, but the state is still 6. ReleaseCommunication then
// drops the channel pointer and returns the state to 5.
TEST_F(Communication, DisconnectAndReleaseGiveTheChannelBack)
{
    Configure();
    Connect();
    auto channel = frame->Channel();
    VARIANT_BOOL answer = VARIANT_FALSE;
    EXPECT_OK(As<IDtm>()->PrepareToReleaseCommunication(&answer));
    EXPECT_EQ(answer, VARIANT_TRUE);
    EXPECT_EQ(channel->Recorder().Count(L"IFdtCommunication::DisconnectRequest"), 1u);
    EXPECT_EQ(Dtm()._CommunicationCookie, 0u);
    EXPECT_EQ(Dtm()._ConnectionStatus, kConnectionNotConnected);
    EXPECT_EQ(Dtm().m_dataSourceStatus, kSwitchToOffline);
    EXPECT_EQ(FrameCalls(L"IDtmEvents::OnPreparedToReleaseCommunication"), 1u);
    EXPECT_EQ(State(), 6);

    // The answer is reset so that the second call has to write its own and cannot pass on the
    // first one's.
    answer = VARIANT_FALSE;
    EXPECT_OK(As<IDtm>()->ReleaseCommunication(&answer));
    EXPECT_EQ(answer, VARIANT_TRUE);
    EXPECT_EQ(State(), 5);
    EXPECT_FALSE(Dtm()._Communication);
    // A wait of zero milliseconds only looks at the event: WAIT_TIMEOUT means that it is not
    // signalled after the release.
    EXPECT_EQ(WaitForSingleObject(Dtm()._EventOnline, 0), static_cast<DWORD>(WAIT_TIMEOUT));
}

TEST_F(Communication, PrepareToReleaseCommunicationIsRefusedWhileAnUploadRuns)
{
    Configure();
    Connect();
    // An upload's handler at work.
    Dtm()._IsUpDownloadRunning = true;
    ++*Dtm()._RunningUploads;
    ++*Dtm()._RunningTransfers;
    VARIANT_BOOL answer = VARIANT_TRUE;
    EXPECT_OK(As<IDtm>()->PrepareToReleaseCommunication(&answer));
    EXPECT_EQ(answer, VARIANT_FALSE);
    EXPECT_EQ(frame->Channel()->Recorder().Count(L"IFdtCommunication::DisconnectRequest"), 0u);
    // No real handler will lower these counts, so they are put back by hand. The final release
    // waits for a running transfer and would find one here.
    Dtm()._IsUpDownloadRunning = false;
    --*Dtm()._RunningUploads;
    --*Dtm()._RunningTransfers;
}

// A frame that let the object go while an upload still ran (an interrupted run, its release refused):
// the handler went on reading through the device DTM whose derived parts were already destroyed.
// The final release, while the whole object stands, cancels the transfer and waits for it.
TEST_F(Communication, FinalReleaseCancelsARunningTransferAndWaitsForItsEnd)
{
    Configure();
    Connect();
    // The event is manual-reset and starts unsignalled, so the handler stays in its wait until the
    // final release sets it.
    HANDLE cancel = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(cancel, nullptr);
    Dtm()._EventCancelUpdownloadOperation = cancel;
    Dtm()._IsUpDownloadRunning = true;
    // The counts are held through handles of their own. The thread can then lower them without
    // reaching through the DTM, whose final release is under way by that time.
    const RunningHandlerCount handlers = Dtm()._RunningHandlers;
    const RunningHandlerCount transfers = Dtm()._RunningTransfers;
    // Both counts are raised before the thread starts. If the thread raised them itself, the final
    // release could look first, find zero and return without waiting.
    ++*handlers;
    ++*transfers;
    std::atomic<bool> ended{false};
    std::thread handler([&] {
        // The bound of 60 seconds keeps a missing cancel from hanging the test: the thread then
        // ends with the flag still false and the expectation below fails.
        const bool cancelled = WaitForSingleObject(cancel, 60000) == WAIT_OBJECT_0;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));  // its last reads
        // The flag is set before the counts drop. A release that returns because the counts
        // reached zero therefore finds it already true.
        ended = cancelled;
        --*transfers;
        --*handlers;
    });
    Dtm().DtmFinalRelease();
    EXPECT_TRUE(ended) << "the final release returned while the handler ran";
    EXPECT_EQ(*handlers, 0);
    handler.join();
    Dtm()._IsUpDownloadRunning = false;
    // The member is emptied before the handle is closed, so the DTM is not left holding a closed
    // handle.
    Dtm()._EventCancelUpdownloadOperation = nullptr;
    CloseHandle(cancel);
}

// --- Aborts and errors ------------------------------------------------------------------------

TEST_F(Communication, AbortTellsTheFrameAndTheUser)
{
    Configure();
    Connect();
    // Connecting makes calls to the frame as well. They are cleared away so that only what the
    // abort causes is compared.
    frame->Recorder().Clear();
    frame->Channel()->SimulateAbort(L"ref");
    // The channel delivers the abort on its own, so the results are read only after the delivery
    // is known to be done.
    ASSERT_TRUE(frame->Channel()->WaitForDeliveries());
    EXPECT_EQ(Dtm()._ConnectionStatus, kConnectionAborted);
    EXPECT_EQ(State(), 6);
    EXPECT_EQ(ErrorMessages(), std::vector<std::wstring>{L"The connection was aborted"});
    // The transaction manager keeps a communication status of its own beside the connection status
    // of the DTM, and an abort has to move both.
    EXPECT_EQ(Dtm().GetTransactionManager()->GetCommunicationStatus(), kCommunicationAborted);
}

// Shows the order of steps in OnAbort. The connection status is set first, then the frame is told
// that the functions changed, and only after that come the error message and the transaction
// manager's status. When the notice fails, its HRESULT is returned and the last two are left
// undone. OnAbort is called directly because the simulated abort gives no HRESULT to look at.
TEST_F(Communication, AnAbortWhoseFunctionNoticeFailsStopsThere)
{
    Configure();
    Connect();
    frame->Recorder().Clear();
    frame->Recorder().SetResult(L"IDtmEvents::OnFunctionChanged", E_FAIL);
    EXPECT_EQ(As<IFdtCommunicationEvents>()->OnAbort(CComBSTR(L"ref")), E_FAIL);
    EXPECT_EQ(Dtm()._ConnectionStatus, kConnectionAborted);
    EXPECT_TRUE(ErrorMessages().empty());
    EXPECT_EQ(Dtm().GetTransactionManager()->GetCommunicationStatus(), kConnected);
    frame->Recorder().ClearResult(L"IDtmEvents::OnFunctionChanged");
}

// In state 5 both responses are answered with a success code, so the caller does not see the drop.
// The list of called hooks is what shows that no handler ran.
TEST_F(Communication, ResponsesOutsideCommunicationSetAreDropped)
{
    Configure();
    EXPECT_OK(As<IFdtCommunicationEvents>()->OnConnectResponse(CComBSTR(L"id"), CComBSTR(L"<connected/>")));
    EXPECT_OK(As<IFdtCommunicationEvents>()->OnTransactionResponse(CComBSTR(L"id"), CComBSTR(L"<r/>")));
    EXPECT_EQ(std::count(Dtm().hooks.begin(), Dtm().hooks.end(), "HandleConnectResponse"), 0);
    EXPECT_EQ(std::count(Dtm().hooks.begin(), Dtm().hooks.end(), "HandleTransactionResponse"), 0);
}

TEST_F(Communication, AConnectResponse2WithAnErrorDoesNotReadTheParentInformation)
{
    Configure();
    // The handler is set to accept, so the response is turned down because of the error document
    // and not by the handler.
    Dtm().handlesConnectResponse = true;
    ASSERT_EQ(SetChannel(frame->Channel()), VARIANT_TRUE);
    CComQIPtr<IFdtCommunicationEvents2> events(static_cast<IDtm*>(object.p));
    EXPECT_EQ(
        events->OnConnectResponse2(CComBSTR(L"id"), CComBSTR(L"<not parsed/>"), CComBSTR(L"<communicationError/>")),
        S_FALSE);
    EXPECT_EQ(Dtm()._ConnectionStatus, kConnectionNotConnected);
}

// A message goes out when the type changes to an error, not for each call. The four calls give two
// messages: the first reports, the second repeats the type, the third returns to no error without
// a message, and the fourth is a change again.
TEST_F(Communication, AnErrorTextReachesTheFrameOncePerChangeOfTheType)
{
    Configure();
    Dtm().SetCommunicationErrorType(kCommunicationTimeout, L"Received a Timeout Error");
    Dtm().SetCommunicationErrorType(kCommunicationTimeout, L"Received a Timeout Error");
    EXPECT_EQ(ErrorMessages().size(), 1u);
    Dtm().SetCommunicationErrorType(kCommunicationNoError, L"");
    Dtm().SetCommunicationErrorType(kCommunicationTimeout, L"Received a Timeout Error");
    EXPECT_EQ(ErrorMessages(), (std::vector<std::wstring>{L"Received a Timeout Error", L"Received a Timeout Error"}));
}

// Configure() is left out on purpose, so the object has not reached the state in which channels
// may be asked for.
TEST_F(Communication, GetChannelsIsRefusedBeforeInitialized)
{
    CComQIPtr<IDtmChannel> channels(static_cast<IDtm*>(object.p));
    CComPtr<IFdtChannelCollection> collection;
    EXPECT_EQ(channels->GetChannels(&collection), S_FALSE);
    EXPECT_FALSE(collection);
}

// --- Device validity --------------------------------------------------------------------------

class Validity : public Communication {
protected:
    // The identity the device answers with, read as the validity check reads it.
    SAFEARRAY* Identity(long manufacturer, const wchar_t* type, long revision)
    {
        ItemValueResultCollection values;
        values.Add(ItemValueResult(L"manufacturer_id", CComVariant(static_cast<int>(manufacturer)), kStatusSuccess));
        values.Add(ItemValueResult(L"device_type", CComVariant(type), kStatusSuccess));
        values.Add(ItemValueResult(L"device_revision", CComVariant(static_cast<int>(revision)), kStatusSuccess));
        CComPtr<IRecordInfo> record;
        EXPECT_OK(As<ITypeInfoProvider>()->GetRecordInfo(CComBSTR(L"DataItemValueResult"), &record));
        return ItemValueResultCollection::ToSafeArray(values, record);
    }
};

// Expected are manufacturer 38, type 5B1F and revision 3. The type is compared with regard to
// case, so 5b1f is another device. The revision is a lower limit: 2 makes the device invalid,
// while 4 keeps the connection and only adds a message. The features are read just for a device
// that stays connected.
TEST_F(Validity, TheIdentityReadDecidesWhetherTheDeviceIsValid)
{
    const struct {
        const char* name;
        long manufacturer;
        const wchar_t* type;
        long revision;
        long status;
        const wchar_t* message;  // to the frame; null for none
        bool featuresRead;
    } cases[] = {
        {"the expected device", 38, L"5B1F", 3, kConnectionConnected, nullptr, true},
        {"another manufacturer", 37, L"5B1F", 3, kConnectionInvalidDevice, L"Not a Wren Wireless Transmitter", false},
        {"type in another case", 38, L"5b1f", 3, kConnectionInvalidDevice, L"Not a Wren Wireless Transmitter", false},
        {"older revision", 38, L"5B1F", 2, kConnectionInvalidDevice, L"Revision 2 read, 3 expected", false},
        {"newer revision", 38, L"5B1F", 4, kConnectionConnected, L"Newer Wren than revision 3 of Wren Wireless", true},
    };
    Configure();
    Dtm().featureItems = {L"pressure"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frame->Recorder().Clear();
        // An earlier row may have left the status at invalid device, so each row starts from
        // connected.
        Dtm()._ConnectionStatus = kConnectionConnected;
        SAFEARRAY* identity = Identity(c.manufacturer, c.type, c.revision);
        EXPECT_OK(As<IGenericDtm>()->DeviceValidityCallBack(identity, 1));
        SafeArrayDestroy(identity);
        EXPECT_EQ(Dtm()._ConnectionStatus, c.status);
        if (c.message != nullptr) {
            EXPECT_EQ(ErrorMessages(), std::vector<std::wstring>{c.message});
        } else {
            EXPECT_TRUE(ErrorMessages().empty());
        }
        EXPECT_EQ(Dtm().FindPendingRequest(kFeaturesReadRequestId) != nullptr, c.featuresRead);
        EXPECT_EQ(FrameCalls(L"IDtmEvents::OnOnlineStateChanged"), c.status == kConnectionInvalidDevice ? 1u : 0u);
        // The features read is emptied out here, after it was looked for above. Left pending, it
        // would be found by the next row and pass for a read that row had started.
        ASSERT_TRUE(PumpUntil([&] { return Dtm().PendingRequests() == 0; }));
    }
}

// It is the status code that makes this a failure. The empty values would not match the expected
// device either, yet the result is not connected and an unreadable identity, not an invalid
// device.
TEST_F(Validity, AFailedIdentityReadIsACommunicationFailureNotAnInvalidDevice)
{
    Configure();
    CComQIPtr<IDtmDataExchange> exchange(static_cast<IDtm*>(object.p));
    SAFEARRAY* identity = Identity(0, L"", 0);
    // The request id marks the callback as the answer to the identity read, which leads it to the
    // validity check.
    CComBSTR id(kDeviceValidationRequestId);
    // A device whose identity is not known is not used: the DTM goes offline until it connects again.
    for (const StatusCode status : {kStatusTransactionTimedOut, kStatusTransactionRefused}) {
        SCOPED_TRACE(status.GetCode());
        frame->Recorder().Clear();
        Dtm()._ConnectionStatus = kConnectionConnected;
        Dtm().SetDeviceIdentity(DeviceIdentity::Pending);
        EXPECT_OK(exchange->ReadAsyncCallback(identity, id, status.GetCode()));
        EXPECT_EQ(Dtm()._ConnectionStatus, kConnectionNotConnected);
        EXPECT_EQ(Dtm().GetDeviceIdentity(), DeviceIdentity::Unreadable);
        ASSERT_EQ(ErrorMessages().size(), 1u);
        EXPECT_NE(ErrorMessages().front().find(L"communication with the device failed"), std::wstring::npos);
        EXPECT_EQ(FrameCalls(L"IDtmEvents::OnOnlineStateChanged"), 1u);
    }
    SafeArrayDestroy(identity);
}

TEST_F(Validity, AnIdentityReadStillOutstandingIsWaitedForBeyondTheSpan)
{
    Configure();
    // The span of the wait passes at once (every look at the clock is a second later); the device's
    // answer comes in real time, as on a loaded machine or with a fast test clock.
    Dtm().waitClockStepMs = 1000;
    for (const bool outstanding : {true, false}) {
        SCOPED_TRACE(outstanding ? "identity read outstanding" : "no identity read outstanding");
        // The pending entry is a pointer to this local object. The thread removes the entry and is
        // joined inside the loop body, so the pointer does not outlive the object.
        DtmReadRequest identityRead;
        Dtm().SetDeviceIdentity(DeviceIdentity::Pending);
        if (outstanding) Dtm().SetPendingRequest(kDeviceValidationRequestId, &identityRead);
        std::thread device([this, outstanding] {
            // With a read outstanding the answer comes after 300 ms and has to be waited for.
            // Without one it comes only after 2000 ms, long after the shortened span, so a wait
            // that gives up properly returns false before the identity is verified.
            std::this_thread::sleep_for(std::chrono::milliseconds(outstanding ? 300 : 2000));
            // As the read's completion does: the identity first, then the request is let go.
            Dtm().SetDeviceIdentity(DeviceIdentity::Verified);
            Dtm().SetPendingRequest(kDeviceValidationRequestId, nullptr);
        });
        // Not a device found foreign while it could still answer; none asked for is not waited for.
        EXPECT_EQ(Dtm().WaitForDeviceIdentity(kSyncRequestTimeoutMs), outstanding);
        device.join();
    }
    Dtm().waitClockStepMs = 0;
}

// A null array ends as an invalid device, unlike the failed read above, which ends as not
// connected.
TEST_F(Validity, AReadNotMadeIsReportedUnformatted)
{
    Configure();
    EXPECT_OK(As<IGenericDtm>()->DeviceValidityCallBack(nullptr, 0));
    EXPECT_EQ(Dtm()._ConnectionStatus, kConnectionInvalidDevice);
    EXPECT_EQ(ErrorMessages(), std::vector<std::wstring>{L"Not a %s"});
}

TEST_F(Validity, AConnectReadsTheIdentityUnlessValidityIsIgnored)
{
    Configure();
    auto online = std::make_unique<ScriptedSource>();
    // Manufacturer 37 is not the expected 38, so the check must fail whenever it is made. A
    // connection that stays up in the second round shows that no check took place.
    online->SetAnswer(L"manufacturer_id", CComVariant(37));
    online->SetAnswer(L"device_type", CComVariant(L"5B1F"));
    online->SetAnswer(L"device_revision", CComVariant(3));
    Dtm()._DataSource = std::move(online);
    for (const bool ignored : {false, true}) {
        SCOPED_TRACE(ignored ? "ignored" : "checked");
        Dtm()._IgnoreDeviceValidity = ignored;
        Connect();
        ASSERT_TRUE(PumpUntil([&] { return Dtm().PendingRequests() == 0; }));
        EXPECT_EQ(Dtm()._ConnectionStatus, ignored ? kConnectionConnected : kConnectionInvalidDevice);
        VARIANT_BOOL answer = VARIANT_FALSE;
        // Both calls are needed to return to state 5. Without them the second round would hand a
        // channel to a DTM that still has one.
        ASSERT_OK(As<IDtm>()->PrepareToReleaseCommunication(&answer));
        ASSERT_OK(As<IDtm>()->ReleaseCommunication(&answer));
        ASSERT_EQ(State(), 5);
        frame->Channel()->Shutdown();
    }
}

// The allowed revisions come from the fixture's configuration, 1.0 and 1.1. Revision 1.1 passes
// silently, and 1.2 is reported with the whole list. An empty list, as for the hardware, accepts
// nothing.
TEST_F(Validity, SoftwareRevisionOutsideTheListIsReportedWithTheAllowedOnes)
{
    Configure();
    auto* info = Dtm()._DtmConfigurationHelper.GetDeviceInformationDefinition(kFixtureDtmName);
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(Dtm().ValidateSoftwareRevisions(L"1.1", info));
    EXPECT_FALSE(Dtm().ValidateSoftwareRevisions(L"1.2", info));
    EXPECT_EQ(ErrorMessages(), std::vector<std::wstring>{L"Software 1.2 is none of 1.0;1.1;"});
    EXPECT_FALSE(Dtm().ValidateHardwareRevisions(L"A", info)) << "no hardware revisions configured";
    EXPECT_EQ(Dtm()._ConnectionStatus, kConnectionNotConnected);
}

// A leading "x-" before the type id and lower-case letters in the protocol id do not prevent a
// match. Both ids have to match: in the last row the type is right and the protocol alone rules
// the request out. The call succeeds in each row, so the hook count tells the rows apart.
TEST_F(Validity, DeviceIdentificationAnswersOnlyForThisDtmAndProtocol)
{
    const struct {
        const char* name;
        const wchar_t* typeId;
        const wchar_t* protocol;
        bool handled;
    } cases[] = {
        {"own type, protocol in lower case", L"x-4FEB710B-DFB4-40C9-B285-4EBDE59FB998",
         L"036d1498-387b-11d4-86e1-00e0987270b9", true},
        {"another type", L"0000", kHartBusCategory, false},
        {"another protocol", L"4FEB710B-DFB4-40C9-B285-4EBDE59FB998", L"1234", false},
    };
    Configure();
    CComQIPtr<IDtmInformation2> information(static_cast<IDtm*>(object.p));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Dtm().hooks.clear();
        CComBSTR document;
        EXPECT_OK(information->GetDeviceIdentificationInformation(CComBSTR(c.typeId), CComBSTR(c.protocol), &document));
        EXPECT_EQ(std::count(Dtm().hooks.begin(), Dtm().hooks.end(), "HandleDeviceIdentificationInformation"),
                  c.handled ? 1 : 0);
    }
}

}  // namespace
