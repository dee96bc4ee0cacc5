// The shared test doubles called through the proxies of their interfaces from other apartments, as
// the DTM's worker threads call the frame, its channel, the business object and GUI objects.

#include "testsupport/FakeCommunication.h"
#include "testsupport/FakeFrame.h"
#include "testsupport/FakeGenericDtm.h"

#include "platform/automation/ComBstr.h"
#include "platform/automation/ComVariant.h"
#include "platform/gendtm/ControlInterfaces.h"
#include "platform/gendtm/DataItemRecords.h"
#include "platform/tests/ApartmentTestObjects.h"
#include "platform/tests/ProxyTestSupport.h"
#include "testsupport/HResultChecks.h"

#include <thread>

namespace wren::test {
namespace {

using namespace wren::test;

// Short form for the thread comparisons below, which decide whether a call was carried to the
// right apartment.
std::thread::id ThisThread() { return std::this_thread::get_id(); }

// Method and arguments of each recorded call, one text per call.
std::vector<std::wstring> CallTexts(const CallRecorder& recorder)
{
    // Each argument is followed by a semicolon, so OnErrorMessage with "tag" and "device lost"
    // becomes "IDtmEvents::OnErrorMessage(tag;device lost;)", and a call without arguments ends in
    // "()".
    std::vector<std::wstring> texts;
    for (const RecordedCall& call : recorder.Calls()) {
        std::wstring text = call.method + L"(";
        for (const std::wstring& arg : call.args) {
            text += arg + L";";
        }
        texts.push_back(text + L")");
    }
    return texts;
}

// A fake on its own apartment thread, registered in the Global Interface Table under First, and a
// twin that the same calls reach directly on that thread. This thread is an apartment of its own.
template <class Fake, class First>
class TwinFakes {
public:
    // Both fakes are created on the owner thread, so that they belong to its apartment. The
    // interface is also registered there: the table hands a proxy to whoever fetches the cookie
    // from another apartment.
    TwinFakes()
    {
        owner.Run([this] {
            ownerThread = ThisThread();
            proxied = Fake::Create();
            twin = Fake::Create();
            EXPECT_OK(Table()->RegisterInterfaceInGlobal(proxied->GetUnknown(), __uuidof(First), &cookie));
        });
    }
    // Teardown runs on the owner thread too, since the fakes belong to its apartment. The table's
    // reference goes first, then the fakes are shut down, and the pointers are released last,
    // while the owner thread still runs.
    ~TwinFakes()
    {
        owner.Run([this] {
            Table()->RevokeInterfaceFromGlobal(cookie);
            // Compiles the shutdown calls only for a fake type that has a Shutdown method, so the
            // template also accepts types without one.
            if constexpr (requires { proxied->Shutdown(); }) {
                proxied->Shutdown();
                twin->Shutdown();
            }
            proxied = nullptr;
            twin = nullptr;
        });
    }

    template <class I>
    void CallBoth(const std::vector<SampledMethod<I>>& methods)
    {
        CComPtr<First> first;
        ASSERT_OK(Fetch(cookie, first));
        // If the table returned the object itself, two direct calls would be compared and the test
        // would prove nothing about the proxy. Hence this stops the run instead of going on.
        ASSERT_NE(static_cast<IUnknown*>(first.p), proxied->GetUnknown());
        CComPtr<I> proxy;
        ASSERT_OK(first.QueryInterface(&proxy));
        // The twin is passed as a bare IUnknown together with the owner thread, because it must be
        // called there and not from this apartment.
        ExpectSameResults<I>(proxy, twin->GetUnknown(), methods, owner);
        // Adds up over several CallBoth calls on the same pair, as the recorders do. A failed
        // assertion above returns before this line.
        count += methods.size();
    }

    // Both fakes saw the same calls; the proxied one on its own thread.
    void ExpectSameCalls()
    {
        // Call this after the last CallBoth, as it compares the whole history of both recorders.
        // The count comes from the sample lists and not from the recorders, which gives the
        // comparison an expected length of its own.
        ExpectSameCallTexts(CallTexts(proxied->Recorder()), CallTexts(twin->Recorder()), count);
        for (const RecordedCall& call : proxied->Recorder().Calls()) {
            EXPECT_EQ(call.thread, ownerThread) << ToUtf8(call.method);
        }
    }

    // A single-threaded apartment receives calls from other apartments through its message queue,
    // so the thread that owns the fakes has to pump or a proxied call would never return. Being
    // declared first, it is destroyed after the members below it.
    PumpingThread owner{[] { CoInitialize(nullptr); }, [] { CoUninitialize(); }};
    // Puts the test thread into COM before it fetches from the table; without an apartment of its
    // own it could not hold a proxy.
    ScopedApartment apartment;
    // Written on the owner thread in the constructor and compared with the thread of each recorded
    // call.
    std::thread::id ownerThread;
    CComPtr<Fake> proxied;
    CComPtr<Fake> twin;
    // The table's handle for the registration: CallBoth fetches by it and the destructor revokes
    // it.
    DWORD cookie = 0;
    std::size_t count = 0;
};

// The vector's element type is deduced from the samples, and CallBoth deduces its interface from
// that. Samples of different interfaces therefore cannot share one vector, which is why the tests
// below make one call per interface.
TEST(FdtCommunicationProxy, ForwardsEveryMethodAsADirectCallDoes)
{
    TwinFakes<FakeCommunication, IFdtCommunication> fakes;
    fakes.CallBoth(std::vector{WREN_SAMPLED(IFdtCommunication, ConnectRequest),
                               WREN_SAMPLED(IFdtCommunication, DisconnectRequest),
                               WREN_SAMPLED(IFdtCommunication, TransactionRequest)});
    fakes.ExpectSameCalls();
}

TEST(FdtCommunicationEventsProxy, ForwardsEveryMethodAsADirectCallDoes)
{
    TwinFakes<RecordingCommunicationEvents, IFdtCommunicationEvents> fakes;
    fakes.CallBoth(std::vector{WREN_SAMPLED(IFdtCommunicationEvents, OnAbort),
                               WREN_SAMPLED(IFdtCommunicationEvents, OnConnectResponse),
                               WREN_SAMPLED(IFdtCommunicationEvents, OnDisconnectResponse),
                               WREN_SAMPLED(IFdtCommunicationEvents, OnTransactionResponse)});
    // The second events interface is reached by a query on the proxy of the first, as a client
    // does that was handed only the older one.
    fakes.CallBoth(std::vector{WREN_SAMPLED(IFdtCommunicationEvents2, OnConnectResponse2)});
    fakes.ExpectSameCalls();
}

TEST(FdtFrameProxy, ForwardsEveryMethodOfTheFrameInterfacesAsADirectCallDoes)
{
    // The frame is registered under IFdtContainer alone; its other interfaces in this test are
    // queried through that one proxy.
    TwinFakes<FakeFrame, IFdtContainer> fakes;
    fakes.CallBoth(std::vector{WREN_SAMPLED(IFdtContainer, SaveRequest), WREN_SAMPLED(IFdtContainer, LockDataSet),
                               WREN_SAMPLED(IFdtContainer, UnlockDataSet),
                               WREN_SAMPLED(IFdtContainer, GetXmlSchemaPath)});
    fakes.CallBoth(std::vector{
        WREN_SAMPLED(IDtmEvents, OnParameterChanged), WREN_SAMPLED(IDtmEvents, OnErrorMessage),
        WREN_SAMPLED(IDtmEvents, OnProgress), WREN_SAMPLED(IDtmEvents, OnUploadFinished),
        WREN_SAMPLED(IDtmEvents, OnDownloadFinished), WREN_SAMPLED(IDtmEvents, OnApplicationClosed),
        WREN_SAMPLED(IDtmEvents, OnFunctionChanged), WREN_SAMPLED(IDtmEvents, OnOnlineStateChanged),
        WREN_SAMPLED(IDtmEvents, OnPreparedToRelease), WREN_SAMPLED(IDtmEvents, OnPreparedToReleaseCommunication)});
    fakes.CallBoth(std::vector{WREN_SAMPLED(IFdtDialog, UserDialog)});
    fakes.CallBoth(std::vector{WREN_SAMPLED(IFdtActiveX, OpenActiveXControlRequest),
                               WREN_SAMPLED(IFdtActiveX, CloseActiveXControlRequest)});
    fakes.CallBoth(std::vector{WREN_SAMPLED(IFdtActiveX2, OpenDialogActiveXControlRequest)});
    fakes.CallBoth(std::vector{WREN_SAMPLED(IFdtAuditTrailEvents, OnStartTransaction),
                               WREN_SAMPLED(IFdtAuditTrailEvents, OnAuditTrailEvent),
                               WREN_SAMPLED(IFdtAuditTrailEvents, OnEndTransaction)});
    // The reserved methods are sampled as well. COM calls go by position in the method table, so a
    // proxy that lost or shifted a reserved slot would misdirect the named methods next to it.
    fakes.CallBoth(std::vector{WREN_SAMPLED(IFdtTopology, Reserved1), WREN_SAMPLED(IFdtTopology, Reserved2),
                               WREN_SAMPLED(IFdtTopology, Reserved3), WREN_SAMPLED(IFdtTopology, Reserved4),
                               WREN_SAMPLED(IFdtTopology, GetDtmForSystemTag), WREN_SAMPLED(IFdtTopology, Reserved6),
                               WREN_SAMPLED(IFdtTopology, Reserved7),
                               WREN_SAMPLED(IFdtTopology, ReleaseDtmForSystemTag)});
    fakes.CallBoth(std::vector{WREN_SAMPLED(IDtmSingleDeviceDataAccessEvents, OnItemListResponse),
                               WREN_SAMPLED(IDtmSingleDeviceDataAccessEvents, ReservedAnswer2),
                               WREN_SAMPLED(IDtmSingleDeviceDataAccessEvents, OnReadResponse),
                               WREN_SAMPLED(IDtmSingleDeviceDataAccessEvents, OnWriteResponse)});
    fakes.ExpectSameCalls();
}

TEST(GenericDtmProxy, ForwardsEveryMethodOfTheBusinessObjectsInterfacesAsADirectCallDoes)
{
    // One pair of fakes serves the whole test, so state left by one call is met by the next. Both
    // fakes get the same sequence, and their states should therefore develop alike.
    TwinFakes<FakeGenericDtm, IGenericDtm> fakes;
    fakes.CallBoth(std::vector{
        WREN_SAMPLED(IGenericDtm, GetFrameApplication),
        WREN_SAMPLED(IGenericDtm, OpenActiveXControl),
        WREN_SAMPLED(IGenericDtm, OpenDialogActiveXControl),
        WREN_SAMPLED(IGenericDtm, CloseActiveXByInvokeID),
        WREN_SAMPLED(IGenericDtm, RegisterActiveX),
        WREN_SAMPLED(IGenericDtm, CloseActiveX),
        WREN_SAMPLED(IGenericDtm, ReleaseActiveX),
        WREN_SAMPLED(IGenericDtm, CloseAllActiveXControls),
        WREN_SAMPLED(IGenericDtm, DtmFunctionCall),
        WREN_SAMPLED(IGenericDtm, Validate),
        WREN_SAMPLED(IGenericDtm, GetSystemTag),
        WREN_SAMPLED(IGenericDtm, GetCommunicationDtm),
        WREN_SAMPLED(IGenericDtm, GetDtmInstanceManager),
        WREN_SAMPLED(IGenericDtm, GetCommunicationReference),
        WREN_SAMPLED(IGenericDtm, GetAppPath),
        WREN_SAMPLED(IGenericDtm, GetAppDataPath),
        WREN_SAMPLED(IGenericDtm, GetFileContentAsBSTR),
        WREN_SAMPLED(IGenericDtm, SaveRequest),
        WREN_SAMPLED(IGenericDtm, Parse),
        WREN_SAMPLED(IGenericDtm, ReadAsync),
        WREN_SAMPLED(IGenericDtm, ReadSync),
        WREN_SAMPLED(IGenericDtm, WriteSync),
        WREN_SAMPLED(IGenericDtm, ReadOffLineItems),
        WREN_SAMPLED(IGenericDtm, WriteOffLineItems),
        WREN_SAMPLED(IGenericDtm, GetModifiedOffLineItems),
        WREN_SAMPLED(IGenericDtm, SetOffLineFile),
        WREN_SAMPLED(IGenericDtm, GetDtmContainerControl),
        WREN_SAMPLED(IGenericDtm, GetUserLevel),
        WREN_SAMPLED(IGenericDtm, UploadFinished),
        WREN_SAMPLED(IGenericDtm, SetAllDataLoaded),
        WREN_SAMPLED(IGenericDtm, DeviceValidityCallBack),
        WREN_SAMPLED(IGenericDtm, NotifyModule),
        WREN_SAMPLED(IGenericDtm, NotifyPage),
        WREN_SAMPLED(IGenericDtm, GetApplicationData),
        WREN_SAMPLED(IGenericDtm, SetApplicationData),
        WREN_SAMPLED(IGenericDtm, GetChannelData),
        WREN_SAMPLED(IGenericDtm, SetChannelData),
        WREN_SAMPLED(IGenericDtm, GetMenuItem),
        WREN_SAMPLED(IGenericDtm, RefreshItems),
        WREN_SAMPLED(IGenericDtm, UserDialog),
        WREN_SAMPLED(IGenericDtm, ShowUserDialog),
        WREN_SAMPLED(IGenericDtm, GetDtmDataExchangeCallback),
        WREN_SAMPLED(IGenericDtm, ReadSyncWithoutMessage),
        WREN_SAMPLED(IGenericDtm, GetString),
        WREN_SAMPLED(IGenericDtm, Fatal),
        WREN_SAMPLED(IGenericDtm, Error),
        WREN_SAMPLED(IGenericDtm, Debug),
        WREN_SAMPLED(IGenericDtm, Info),
        WREN_SAMPLED(IGenericDtm, GetElementXml),
        WREN_SAMPLED(IGenericDtm, GetSectionXml),
        WREN_SAMPLED(IGenericDtm, GetUseCaseNameByID),
        WREN_SAMPLED(IGenericDtm, NotifyPreparedToRelease),
        WREN_SAMPLED(IGenericDtm, EvaluateExpression),
        WREN_SAMPLED(IGenericDtm, GetProtocolErrorDescription),
    });
    // From here on the other interfaces of the same object are queried through the IGenericDtm
    // proxy, and their calls add to the same count and history.
    fakes.CallBoth(std::vector{WREN_SAMPLED(IGenericDtm1, ReadDataFromCache)});
    fakes.CallBoth(std::vector{WREN_SAMPLED(IGenericDtm2, RemoveRequestFromQueueByRequestID),
                               WREN_SAMPLED(IGenericDtm2, ReportErrorMessageToFrame),
                               WREN_SAMPLED(IGenericDtm2, FdtDeviceTypeSupported),
                               WREN_SAMPLED(IGenericDtm2, IsLanguageSupported), WREN_SAMPLED(IGenericDtm2, WriteAsync2),
                               WREN_SAMPLED(IGenericDtm2, ReadAsync2), WREN_SAMPLED(IGenericDtm2, LockDataSet),
                               WREN_SAMPLED(IGenericDtm2, UnlockDataSet), WREN_SAMPLED(IGenericDtm2, IsDataSetLocked)});
    fakes.CallBoth(std::vector{WREN_SAMPLED(IGenericAuditTrail, StartAuditSequence),
                               WREN_SAMPLED(IGenericAuditTrail, EndAuditSequence),
                               WREN_SAMPLED(IGenericAuditTrail, AuditTrailEvent)});
    fakes.CallBoth(std::vector{WREN_SAMPLED(ITypeInfoProvider, GetRecordInfo)});
    fakes.CallBoth(std::vector{
        WREN_SAMPLED(IGenericDtmExternal, GetFunctionCallDocument), WREN_SAMPLED(IGenericDtmExternal, GetMeta),
        WREN_SAMPLED(IGenericDtmExternal, RegisterMethodHost), WREN_SAMPLED(IGenericDtmExternal, UnRegisterMethodHost),
        WREN_SAMPLED(IGenericDtmExternal, GetMethodHostByFunctionId),
        WREN_SAMPLED(IGenericDtmExternal, IsPrivateDialogEnabled)});
    fakes.ExpectSameCalls();
}

// This thread stands for the frame's user-interface thread: an apartment of its own that pumps
// while a worker works (RunOnWorker).
class OwnerThreadTest : public ::testing::Test {
protected:
    // Runs work on a worker thread in an apartment of its own; this thread pumps meanwhile.
    void RunOnWorker(const std::function<void()>& work)
    {
        // Signalled by the worker as its last step. The owner waits for it in a message loop and
        // not in a plain join, because the worker's calls arrive as messages on this thread. A
        // fatal assertion inside work leaves only that function, so the checks after RunOnWorker
        // still run.
        Event done;
        TestThread worker([&] {
            {
                // The inner block makes the worker leave its apartment before it signals. Leaving
                // may still need calls to the owner; if the event came first, the owner could
                // already be blocked in Join without pumping and both threads would wait for each
                // other.
                ScopedApartment own;
                // Stored by the worker and read by the test body after the join, so the two
                // threads do not access it at the same time.
                workerThread = ThisThread();
                work();
            }
            done.Set();
        });
        // The wait has no time limit, so work that never returns hangs the test instead of failing
        // it.
        ASSERT_EQ(wren::WaitWithMessageLoop(done, INFINITE), wren::MessageWaitResult::Signalled);
        worker.Join();
        wren::PumpPendingMessages();  // releases the worker's proxies queued here
    }

    // Must be called on the owner thread: the apartment that registers is the one the proxies lead
    // back to. The cookie is returned for the worker's Fetch and also kept, so that TearDown can
    // revoke it.
    template <class I>
    DWORD Register(IUnknown* object)
    {
        DWORD cookie = 0;
        EXPECT_OK(Table()->RegisterInterfaceInGlobal(object, __uuidof(I), &cookie));
        cookies.push_back(cookie);
        return cookie;
    }

    // Runs after the test body's local pointers are gone, so the table may hold the last reference
    // to an object. Revoking here lets that object go while the fixture's apartment still exists.
    void TearDown() override
    {
        for (const DWORD cookie : cookies) {
            Table()->RevokeInterfaceFromGlobal(cookie);
        }
    }

    // Declared first, so it is entered before the other members are set up and left after they are
    // destroyed.
    ScopedApartment apartment;
    // Taken when the fixture is constructed, which happens on the same thread that later runs the
    // test body.
    const std::thread::id ownerThread = ThisThread();
    std::thread::id workerThread;
    std::vector<DWORD> cookies;
};

using FdtCommunicationProxyOnOwner = OwnerThreadTest;

// Follows one transaction through the whole path: the worker calls the proxy, the channel handles
// the request on the owner thread, finds its rule and answers the events object there before the
// request returns to the worker.
TEST_F(FdtCommunicationProxyOnOwner, WorkerTransactionRunsOnTheOwnerThreadWhileTheOwnerPumps)
{
    CComPtr<FakeCommunication> channel = FakeCommunication::Create();
    CComPtr<RecordingCommunicationEvents> events = RecordingCommunicationEvents::Create();
    // The rule matches on a part of the text, so "<request cmd48/>" sent by the worker selects
    // this response.
    channel->AddTransactionRule(RequestContains(L"cmd48"), TransactionReply::Respond(L"<response cmd48/>"));
    VARIANT_BOOL connected = VARIANT_FALSE;
    // The connection is made directly on the owner thread before the worker starts. It gives the
    // channel the events object that later receives the transaction's response.
    ASSERT_OK(channel->ConnectRequest(events, CComBSTR(L"connect-1"), CComBSTR(L"HART"), CComBSTR(L"<connect/>"),
                                      &connected));
    const DWORD cookie = Register<IFdtCommunication>(channel->GetUnknown());

    // Starts as a failure, so that a worker which stops early at a failed fetch is not taken for a
    // successful request.
    HRESULT sent = E_FAIL;
    VARIANT_BOOL accepted = VARIANT_FALSE;
    bool proxied = false;
    RunOnWorker([&] {
        CComPtr<IFdtCommunication> communication;
        ASSERT_OK(Fetch(cookie, communication));
        // Compares interface pointers: a fetch within the same apartment would return the object's
        // own pointer, while a worker in another apartment must get a different one.
        proxied = communication.p != static_cast<IFdtCommunication*>(channel.p);
        sent = communication->TransactionRequest(CComBSTR(L"tx-1"), CComBSTR(L"<request cmd48/>"), &accepted);
    });

    EXPECT_TRUE(proxied);
    EXPECT_OK(sent);
    EXPECT_EQ(accepted, VARIANT_TRUE);
    const auto request = channel->Recorder().Last(L"IFdtCommunication::TransactionRequest");
    ASSERT_TRUE(request.has_value());
    // The recorder notes the thread on which the method body ran. That must be the owner even
    // though the worker made the call.
    EXPECT_EQ(request->thread, ownerThread);
    EXPECT_NE(request->thread, workerThread);
    EXPECT_EQ(request->args, (std::vector<std::wstring>{L"tx-1", L"<request cmd48/>"}));
    // The channel answered inside the request, on the owner thread.
    const auto response = events->Recorder().Last(L"IFdtCommunicationEvents::OnTransactionResponse");
    ASSERT_TRUE(response.has_value());
    EXPECT_EQ(response->thread, ownerThread);
    EXPECT_EQ(response->args, (std::vector<std::wstring>{L"tx-1", L"<response cmd48/>"}));
    channel->Shutdown();
}

using GenericDtmProxyOnOwner = OwnerThreadTest;

TEST_F(GenericDtmProxyOnOwner, WorkerReachesTheBusinessObjectOnItsThread)
{
    CComPtr<FakeGenericDtm> dtm = FakeGenericDtm::Create();
    // Loaded directly on the owner thread before registration. It does not show up among the four
    // recorded calls checked below.
    ASSERT_OK(
        dtm->LoadConfiguration(LR"(<configuration><dataItemSection><dataItem name="pv_value" type="Float"/>
        </dataItemSection></configuration>)"));
    const DWORD cookie = Register<IGenericDtm>(dtm->GetUnknown());

    CComBSTR xml;
    RunOnWorker([&] {
        CComPtr<IGenericDtm> genericDtm;
        ASSERT_OK(Fetch(cookie, genericDtm));
        // The result goes straight into a local of the test body, which reads it only after
        // RunOnWorker has joined the worker.
        EXPECT_OK(genericDtm->GetElementXml(CComBSTR(L"dataItemSection"), CComBSTR(L"pv_value"), &xml));
        EXPECT_OK(genericDtm->Error(CComBSTR(L"TransactionManager"), CComBSTR(L"worker failure")));
        CComPtr<IGenericDtm2> second;
        // The query goes through the proxy, so the second interface is a proxy as well and its
        // call also lands on the owner thread.
        ASSERT_OK(genericDtm.QueryInterface(&second));
        EXPECT_OK(second->RemoveRequestFromQueueByRequestID(CComBSTR(L"request-9")));
        EXPECT_OK(genericDtm->NotifyPreparedToRelease());
    });

    // A null BSTR is turned into empty text first, because constructing a std::wstring from a null
    // pointer is undefined; a missing answer then fails the check instead of crashing.
    EXPECT_NE(std::wstring(xml.m_str ? xml.m_str : L"").find(L"pv_value"), std::wstring::npos);
    const std::vector<RecordedCall> calls = dtm->Recorder().Calls();
    // One entry for each of the worker's calls: the element query, the error line, the removal of
    // the request and the release notice. The interface query is not recorded.
    ASSERT_EQ(calls.size(), 4u);
    for (const RecordedCall& call : calls) {
        EXPECT_EQ(call.thread, ownerThread) << ToUtf8(call.method);
    }
    // Of those four calls only Error writes to the log.
    ASSERT_EQ(dtm->LogEntries().size(), 1u);
    EXPECT_EQ(dtm->LogEntries()[0].text, L"worker failure");
}

// A GUI object's receiver of read and write results: keeps the thread and the records it got.
class ResultReceiver : public CComObjectRootEx<CComMultiThreadModel>, public IDispatchImpl<IDtmDataExchange> {
public:
    // QueryInterface answers for the interfaces listed here. A proxy is requested by interface id,
    // so IDtmDataExchange has to be in the map for the registration to work.
    BEGIN_COM_MAP(ResultReceiver)
        COM_INTERFACE_ENTRY(IDtmDataExchange)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    struct Received {
        // The thread on which the callback ran, which tells whether the result was carried to the
        // receiver's apartment.
        std::thread::id thread;
        std::wstring requestId;
        ULONG status = 0;
        std::vector<std::wstring> records;  // "name=value/status/deviceStatus" or "name/status/message"
    };

    // Copies what it needs into plain strings during the call and keeps no pointer into the array,
    // which stays the caller's. The call is kept even if the array cannot be read, then with an
    // empty record list.
    STDMETHOD(ReadAsyncCallback)(SAFEARRAY* results, LPWSTR requestId, ULONG status) override
    {
        Received received{ThisThread(), requestId ? requestId : L"", status, {}};
        DataItemValueResult* records = nullptr;
        if (SUCCEEDED(SafeArrayAccessData(results, reinterpret_cast<void**>(&records)))) {
            // The upper bound is the last index, not a count: two records give 1. Starting from -1
            // makes the loop run zero times if the bound cannot be read. Indexing starts at 0,
            // which fits the zero-based vectors the tests build.
            LONG upper = -1;
            SafeArrayGetUBound(results, 1, &upper);
            for (LONG i = 0; i <= upper; ++i) {
                // A double of 21.5 named pv_value with status 0 and device status 0x0040 becomes
                // "pv_value=vt 5 21.5/0/64". The variant type is part of the text, so a value that
                // arrived converted to another type would differ.
                received.records.push_back(BstrText(records[i].name) + L"=" + VariantText(records[i].value) + L"/" +
                                           std::to_wstring(records[i].status) + L"/" +
                                           std::to_wstring(records[i].deviceStatus));
            }
            // Pairs with the successful SafeArrayAccessData; an array that stays locked cannot be
            // destroyed by its owner.
            SafeArrayUnaccessData(results);
        }
        Keep(std::move(received));
        return S_OK;
    }
    // Works like the read callback, but on records that carry a message in place of a value:
    // pv_unit, status 0 and "written" become "pv_unit/0/written".
    STDMETHOD(WriteAsyncCallback)(SAFEARRAY* results, LPWSTR requestId, ULONG status) override
    {
        Received received{ThisThread(), requestId ? requestId : L"", status, {}};
        DataItemResult* records = nullptr;
        if (SUCCEEDED(SafeArrayAccessData(results, reinterpret_cast<void**>(&records)))) {
            LONG upper = -1;
            SafeArrayGetUBound(results, 1, &upper);
            for (LONG i = 0; i <= upper; ++i) {
                received.records.push_back(BstrText(records[i].name) + L"/" + std::to_wstring(records[i].status) +
                                           L"/" + BstrText(records[i].message));
            }
            SafeArrayUnaccessData(results);
        }
        Keep(std::move(received));
        return S_OK;
    }

    // Returns a copy made under the lock, so a test can go through it without holding the mutex.
    std::vector<Received> All() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_received;
    }

private:
    // Takes the entry by value and moves it into the list, so the text building in the callbacks
    // happens outside the lock.
    void Keep(Received received)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_received.push_back(std::move(received));
    }
    // Guards m_received, since a callback may run on another thread than the reader. It is mutable
    // so that the const All can lock it.
    mutable std::mutex m_mutex;
    std::vector<Received> m_received;
};

// A SAFEARRAY of DataItemValueResult records: (name, value, status, device status).
struct ValueResult {
    // Points to a literal in the tests; ValueResults makes its own BSTR from it.
    const wchar_t* name;
    CComVariant value;
    // Signed, so a code with the top bit set needs a cast and prints as a negative number:
    // 0x80000016 becomes -2147483626.
    LONG status;
    SHORT deviceStatus;
};

// Builds the array one record at a time and hands it to the caller, who has to destroy it. If the
// array cannot be created the loop is skipped and null is returned.
SAFEARRAY* ValueResults(const std::vector<ValueResult>& results)
{
    CComPtr<IRecordInfo> info;
    EXPECT_OK(GetItemRecordInfo(kDataItemValueResultRecordName, &info));
    // A record array needs the record's IRecordInfo, which tells COM the element size and how to
    // copy and free the strings and variants inside.
    SAFEARRAY* array = SafeArrayCreateVectorEx(VT_RECORD, 0, static_cast<ULONG>(results.size()), info);
    for (LONG i = 0; array != nullptr && i < static_cast<LONG>(results.size()); ++i) {
        DataItemValueResult record{};
        record.name = SysAllocString(results[i].name);
        // VariantCopy clears its destination before it copies, so the destination must be a valid
        // variant first.
        VariantInit(&record.value);
        VariantCopy(&record.value, &results[i].value);
        record.status = results[i].status;
        record.deviceStatus = results[i].deviceStatus;
        // Stores a deep copy of the record, so the local one still owns its strings and its
        // variant afterwards.
        EXPECT_OK(SafeArrayPutElement(array, &i, &record));
        // Frees the BSTR and the variant of the local record; without it each element would leak
        // one set.
        info->RecordClear(&record);
    }
    return array;
}

// A SAFEARRAY of DataItem records with these names.
SAFEARRAY* NamedItems(const std::vector<const wchar_t*>& names)
{
    CComPtr<IRecordInfo> info;
    EXPECT_OK(GetItemRecordInfo(kDataItemRecordName, &info));
    SAFEARRAY* array = SafeArrayCreateVectorEx(VT_RECORD, 0, static_cast<ULONG>(names.size()), info);
    for (LONG i = 0; array != nullptr && i < static_cast<LONG>(names.size()); ++i) {
        // This record has just a name to release, so freeing that string after the copy is enough
        // and RecordClear is not needed. The caller owns the returned array here too.
        DataItem item{SysAllocString(names[i])};
        EXPECT_OK(SafeArrayPutElement(array, &i, &item));
        SysFreeString(item.name);
    }
    return array;
}

using DtmDataExchangeProxyOnOwner = OwnerThreadTest;

// The array, its strings, variants and signed numbers are copied into another apartment and back
// into text there, so the final comparison covers each field of the record.
TEST_F(DtmDataExchangeProxyOnOwner, ResultsFromAWorkerReachTheReceiverOnItsThreadIntact)
{
    auto receiver = MakeComObject<ResultReceiver>();
    const DWORD cookie = Register<IDtmDataExchange>(receiver->GetUnknown());

    RunOnWorker([&] {
        CComPtr<IDtmDataExchange> dataExchange;
        ASSERT_OK(Fetch(cookie, dataExchange));
        // The samples cover a double and a string, a character outside ASCII, a status with the
        // top bit set and a negative device status, where a wrong width or sign would show.
        SAFEARRAY* results = ValueResults({{L"pv_value", CComVariant(21.5), 0, 0x0040},
                                           {L"tag", CComVariant(L"TT-101 \u00e9"), static_cast<LONG>(0x80000016), -1}});
        // A writable buffer, because the parameter is an LPWSTR and a literal is constant.
        wchar_t requestId[] = L"read-7";
        EXPECT_OK(dataExchange->ReadAsyncCallback(results, requestId, 0x04000000));
        // The callee got the array as input only, so the worker that built it destroys it after
        // the call.
        SafeArrayDestroy(results);
    });

    const auto received = receiver->All();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].thread, ownerThread);
    EXPECT_EQ(received[0].requestId, L"read-7");
    EXPECT_EQ(received[0].status, 0x04000000u);
    // 0x0040 appears as 64 because the numbers are printed in decimal. Type 5 is a double and type
    // 8 a BSTR.
    EXPECT_EQ(received[0].records,
              (std::vector<std::wstring>{
                  L"pv_value=vt 5 21.5/0/64",
                  L"tag=vt 8 TT-101 \u00e9/" + std::to_wstring(static_cast<LONG>(0x80000016)) + L"/-1"}));
}

TEST_F(GenericDtmProxyOnOwner, DataExchangeCallbackIsHandedOutAsAProxyToItsThread)
{
    CComPtr<FakeGenericDtm> dtm = FakeGenericDtm::Create();
    auto receiver = MakeComObject<ResultReceiver>();
    // The receiver is stored under a key; the worker asks with the same key, and the unknown
    // "gui-2" yields E_FAIL and a null pointer.
    dtm->SetDataExchangeCallback(L"gui-1", receiver);
    const DWORD cookie = Register<IGenericDtm>(dtm->GetUnknown());

    // Starts with the value that fails the check below, so a worker that returns early does not
    // look like a success.
    bool handedOutItself = true;
    RunOnWorker([&] {
        CComPtr<IGenericDtm> genericDtm;
        ASSERT_OK(Fetch(cookie, genericDtm));
        CComPtr<IDtmDataExchange> dataExchange;
        ASSERT_OK(genericDtm->GetDtmDataExchangeCallback(CComBSTR(L"gui-1"), &dataExchange));
        ASSERT_NE(dataExchange.p, nullptr);
        // Only the addresses are compared. The receiver's own pointer on the worker would mean
        // that its methods run on the wrong thread.
        handedOutItself = dataExchange.p == static_cast<IDtmDataExchange*>(receiver.p);
        CComPtr<IRecordInfo> info;
        ASSERT_OK(GetItemRecordInfo(kDataItemResultRecordName, &info));
        SAFEARRAY* results = SafeArrayCreateVectorEx(VT_RECORD, 0, 1, info);
        LONG index = 0;
        // The record owns two BSTRs here, name and message; RecordClear frees both once the array
        // holds its copy.
        DataItemResult record{SysAllocString(L"pv_unit"), 0, SysAllocString(L"written")};
        EXPECT_OK(SafeArrayPutElement(results, &index, &record));
        info->RecordClear(&record);
        wchar_t requestId[] = L"write-3";
        EXPECT_OK(dataExchange->WriteAsyncCallback(results, requestId, 0));
        SafeArrayDestroy(results);
        CComPtr<IDtmDataExchange> none;
        EXPECT_HR(E_FAIL, genericDtm->GetDtmDataExchangeCallback(CComBSTR(L"gui-2"), &none));
        EXPECT_EQ(none.p, nullptr);
    });

    EXPECT_FALSE(handedOutItself) << "a GUI object's receiver is bound to its thread";
    const auto received = receiver->All();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].thread, ownerThread);
    EXPECT_EQ(received[0].requestId, L"write-3");
    EXPECT_EQ(received[0].records, (std::vector<std::wstring>{L"pv_unit/0/written"}));
}

// Both objects come back through an IUnknown out parameter of a proxied call. COM must turn each
// into a proxy for the worker, and calls on these proxies must again arrive on the owner thread.
TEST_F(GenericDtmProxyOnOwner, FrameAndChannelAreHandedOutUsableOnTheCallingThread)
{
    CComPtr<FakeGenericDtm> dtm = FakeGenericDtm::Create();
    CComPtr<FakeFrame> frame = FakeFrame::Create();
    CComPtr<FakeCommunication> channel = frame->Channel();
    // The answer is keyed by the method's full name, so the frame and the channel are configured
    // independently of each other.
    dtm->SetObjectAnswer(L"IGenericDtm::GetFrameApplication", frame->GetUnknown());
    dtm->SetObjectAnswer(L"IGenericDtm::GetCommunicationDtm", channel->GetUnknown());
    const DWORD cookie = Register<IGenericDtm>(dtm->GetUnknown());

    RunOnWorker([&] {
        CComPtr<IGenericDtm> genericDtm;
        ASSERT_OK(Fetch(cookie, genericDtm));
        CComPtr<IUnknown> communication;
        ASSERT_OK(genericDtm->GetCommunicationDtm(&communication));
        ASSERT_NE(communication.p, nullptr);
        // Identity is compared and not just the pointer: a proxy has an IUnknown of its own, which
        // differs from that of the real channel.
        EXPECT_FALSE(communication.IsEqualObject(channel->GetUnknown())) << "a proxy, not the channel";
        CComPtr<IFdtCommunication> channelProxy;
        ASSERT_OK(communication.QueryInterface(&channelProxy));
        VARIANT_BOOL accepted = VARIANT_FALSE;
        // No connection was made and no rule was added, so accepted is not examined; the test
        // looks only at whether the call arrives and on which thread.
        EXPECT_OK(channelProxy->TransactionRequest(CComBSTR(L"tx-2"), CComBSTR(L"<request/>"), &accepted));

        CComPtr<IUnknown> frameApplication;
        ASSERT_OK(genericDtm->GetFrameApplication(&frameApplication));
        CComPtr<IDtmEvents> events;
        ASSERT_OK(frameApplication.QueryInterface(&events));
        EXPECT_OK(events->OnErrorMessage(CComBSTR(L"tag"), CComBSTR(L"device lost")));
    });

    const auto request = channel->Recorder().Last(L"IFdtCommunication::TransactionRequest");
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->thread, ownerThread);
    const auto message = frame->Recorder().Last(L"IDtmEvents::OnErrorMessage");
    ASSERT_TRUE(message.has_value());
    EXPECT_EQ(message->thread, ownerThread);
    EXPECT_EQ(message->args, (std::vector<std::wstring>{L"tag", L"device lost"}));
}

// A document object: not bound to a thread, used by one thread at a time.
class DocumentObject : public CComObjectRootEx<CComMultiThreadModel>, public IDispatchImpl<IXmlObject> {
public:
    // The map offers IXmlObject and IDispatch. Init does nothing but succeed, as the test needs
    // the object's address and not its content.
    BEGIN_COM_MAP(DocumentObject)
        COM_INTERFACE_ENTRY(IXmlObject)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()
    STDMETHOD(Init)(IGenericDtm*, IDispatch*) override { return S_OK; }
};

// The counterpart to the data exchange test: a document object must reach the worker as the same
// pointer and not as a proxy, so that its methods run on whichever thread holds it.
TEST_F(GenericDtmProxyOnOwner, ParseHandsOutTheDocumentObjectItself)
{
    CComPtr<FakeGenericDtm> dtm = FakeGenericDtm::Create();
    auto document = MakeComObject<DocumentObject>();
    dtm->SetParseHandler([&](const std::wstring&, const std::wstring&, IXmlObject** object) {
        *object = document;
        (*object)->AddRef();
        // The out parameter passes a reference to the caller, hence the AddRef above; the test's
        // own pointer keeps its separate one.
        return S_OK;
    });
    const DWORD cookie = Register<IGenericDtm>(dtm->GetUnknown());

    // Holds a plain address for comparison and is not dereferenced. The worker's reference ends
    // with its smart pointer, while document keeps the object alive, so the address cannot be
    // reused before the check.
    IXmlObject* parsed = nullptr;
    RunOnWorker([&] {
        CComPtr<IGenericDtm> genericDtm;
        ASSERT_OK(Fetch(cookie, genericDtm));
        CComPtr<IXmlObject> object;
        ASSERT_OK(
            genericDtm->Parse(CComBSTR(L"HartXMLWrenR1.DataExchangeResponse"), CComBSTR(L"<response/>"), &object));
        parsed = object;
    });
    EXPECT_EQ(parsed, static_cast<IXmlObject*>(document.p));
}

// Sends data in both directions in one go: a key, a number and an item array towards the object,
// and a text, two variants and a record array back to the worker.
TEST_F(GenericDtmProxyOnOwner, TextsValuesAndItemArraysCrossIntact)
{
    CComPtr<FakeGenericDtm> dtm = FakeGenericDtm::Create();
    // The length is given because construction from a plain pointer would stop at the embedded
    // null and keep just "unit".
    const std::wstring key(L"unit\0key", 8);
    const std::wstring translation(L"Temp\u00e9rature \u2103\0end", 18);
    dtm->SetTranslation(key, translation);
    dtm->PutApplicationData(L"DATA_MODE", CComVariant(L"offline \u00fc"));
    // The LONG type is spelled out because the test checks that the variant arrives as VT_I4 and
    // not merely with the value 3.
    dtm->PutApplicationData(L"ACTIVE_ACTIVEX_COUNT", CComVariant(LONG{3}));
    std::vector<std::wstring> itemsSeen;
    std::thread::id handlerThread;
    // Runs on the owner thread within the worker's ReadSync. It copies the names out, since the
    // incoming array belongs to the caller, and gives up ownership of the result array it creates.
    dtm->SetItemHandler([&](const std::wstring&, SAFEARRAY* items, SAFEARRAY** results, ULONG* status) {
        handlerThread = ThisThread();
        DataItem* records = nullptr;
        LONG upper = -1;
        // -1 again stands for an empty range, so no record is touched if the bound cannot be read.
        SafeArrayGetUBound(items, 1, &upper);
        if (SUCCEEDED(SafeArrayAccessData(items, reinterpret_cast<void**>(&records)))) {
            for (LONG i = 0; i <= upper; ++i) {
                itemsSeen.push_back(BstrText(records[i].name));
            }
            SafeArrayUnaccessData(items);
        }
        *results = ValueResults(
            {{L"pv_value", CComVariant(-40.25), 0, 0x10}, {L"tag", CComVariant(L"\u00c5ngstr\u00f6m"), 0, 0}});
        *status = 0x04000000;
        return S_OK;
    });
    const DWORD cookie = Register<IGenericDtm>(dtm->GetUnknown());

    CComBSTR text;
    CComVariant mode, count, numberValidated;
    VARIANT_BOOL modeFound = VARIANT_FALSE, countFound = VARIANT_FALSE;
    std::vector<std::wstring> results;
    ULONG status = 0;
    RunOnWorker([&] {
        CComPtr<IGenericDtm> genericDtm;
        ASSERT_OK(Fetch(cookie, genericDtm));
        // Built with an explicit length for the same reason as the key itself; a BSTR carries its
        // length and can hold the embedded null.
        CComBSTR keyText(static_cast<int>(key.size()), key.data());
        EXPECT_OK(genericDtm->GetString(keyText, &text));
        EXPECT_OK(genericDtm->GetApplicationData(CComBSTR(L"DATA_MODE"), &mode, &modeFound));
        EXPECT_OK(genericDtm->GetApplicationData(CComBSTR(L"ACTIVE_ACTIVEX_COUNT"), &count, &countFound));
        CComBSTR message;
        VARIANT_BOOL accepted = VARIANT_FALSE;
        EXPECT_OK(genericDtm->Validate(CComBSTR(L"pv_damping"), CComVariant(2.75), &message, &accepted));
        SAFEARRAY* items = NamedItems({L"pv_value", L"tag"});
        SAFEARRAY* read = nullptr;
        EXPECT_OK(genericDtm->ReadSync(items, &read, &status));
        // The input array can go as soon as the call returns, as the handler kept only copies of
        // the names.
        SafeArrayDestroy(items);
        // Fatal, because the lines below lock the array and read its records.
        ASSERT_NE(read, nullptr);
        DataItemValueResult* records = nullptr;
        LONG upper = -1;
        SafeArrayGetUBound(read, 1, &upper);
        ASSERT_OK(SafeArrayAccessData(read, reinterpret_cast<void**>(&records)));
        for (LONG i = 0; i <= upper; ++i) {
            results.push_back(BstrText(records[i].name) + L"=" + VariantText(records[i].value) + L"/" +
                              std::to_wstring(records[i].deviceStatus));
        }
        SafeArrayUnaccessData(read);
        // The out array belongs to the worker now, so it is unlocked and then destroyed here.
        SafeArrayDestroy(read);
    });

    ASSERT_NE(text.m_str, nullptr);
    // Uses the BSTR's stored length, because a comparison up to the first null would miss text
    // lost after it.
    EXPECT_EQ(std::wstring(text.m_str, SysStringLen(text.m_str)), translation);
    EXPECT_EQ(modeFound, VARIANT_TRUE);
    // The type is asserted before the union member is read, as bstrVal is meaningful only for
    // VT_BSTR.
    ASSERT_EQ(mode.vt, VT_BSTR);
    EXPECT_STREQ(mode.bstrVal, L"offline \u00fc");
    EXPECT_EQ(countFound, VARIANT_TRUE);
    ASSERT_EQ(count.vt, VT_I4);
    EXPECT_EQ(count.lVal, 3);
    const auto validated = dtm->Recorder().Last(L"IGenericDtm::Validate");
    ASSERT_TRUE(validated.has_value());
    EXPECT_EQ(validated->args[0], L"pv_damping");
    // The expected text is made by the same helper from the same value, so the check does not
    // depend on how the recorder formats a double.
    EXPECT_EQ(validated->args[1], ArgText(CComVariant(2.75)));
    EXPECT_EQ(handlerThread, ownerThread);
    EXPECT_EQ(itemsSeen, (std::vector<std::wstring>{L"pv_value", L"tag"}));
    EXPECT_EQ(status, 0x04000000u);
    // The device status 0x10 is printed as 16. The negative fraction and the accented name show
    // that the values came back without rounding or a change of code page.
    EXPECT_EQ(results, (std::vector<std::wstring>{L"pv_value=vt 5 -40.25/16", L"tag=vt 8 \u00c5ngstr\u00f6m/0"}));
}

}  // namespace
}  // namespace wren::test
