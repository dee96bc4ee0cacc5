// LaunchUI: starting a method in the DTM's own method host, one at a time, and the method host's
// check of its link to the business object.
#include "DtmLib/gui/tests/GuiTestSupport.h"
#include "DtmLib/util/util.h"

#include "platform/activation/Activation.h"
#include "platform/activation/ComModule.h"
#include "platform/gendtm/ActiveXHost.h"
#include "platform/registry/RegKey.h"
#include "platform/threading/Clock.h"
#include "platform/threading/Process.h"
#include "platform/threading/Synchronization.h"
#include "platform/windows/MessageBox.h"
#include "testsupport/HResultChecks.h"
#include "testsupport/LogCapture.h"
#include "testsupport/TestThread.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace wren::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Drives LaunchUI with a recording method host and a fake business object, then looks at the hosts
// created, the calls they got, the dialogs shown and the errors logged. SetUp serves the host
// class, brings up function 22 in the control and only then hands the control the business object
// used for launches. The recording host keeps its instances and planned failures in statics, which
// therefore need resetting between tests and between table rows. Tests may give the control
// further business objects; TearDown puts back the one from the base fixture.
constexpr wchar_t kLaunchSystemTag[] = L"WrenLaunchTest-1";
// The control's system tag followed by "::METHOD". A test that creates this mutex makes it look as
// if a method were already running.
constexpr wchar_t kLaunchMutex[] = L"WrenLaunchTest-1::METHOD";

// SetUp writes the same id as text into the registry, so the two must be changed together.
DECLARE_CLSID(WrenTestMethodHost, "C1E5D0B2-8F3A-4C6E-9D17-5A2B3C4D5E6F");

// A method host that records what it is asked.
class RecordingHost : public CComObjectRootEx<CComMultiThreadModel>,
                      public CComCoClass<RecordingHost, &CLSID_WrenTestMethodHost>,
                      public IDispatchImpl<IActiveXHost> {
public:
    BEGIN_COM_MAP(RecordingHost)
        COM_INTERFACE_ENTRY(IActiveXHost)
        COM_INTERFACE_ENTRY2(IDispatch, IActiveXHost)
    END_COM_MAP()

    // Creations: the instances made so far, and how many of the next attempts fail.
    static inline std::vector<CComPtr<IActiveXHost>> created;
    // Create counts this down and fails while it is above 0. With 1, the first attempt fails and
    // the second gives a host.
    static inline int failuresLeft = 0;
    // Every instance the class factory makes passes through here. The reference kept in created
    // lets a test examine a host after LaunchUI has returned, until the list is cleared.
    static HRESULT Create(IUnknown* outer, REFIID riid, void** ppv)
    {
        if (failuresLeft > 0) {
            --failuresLeft;
            return E_OUTOFMEMORY;
        }
        const HRESULT hr = CreateInstance(outer, riid, ppv);
        if (SUCCEEDED(hr)) {
            CComPtr<IActiveXHost> host;
            // The caller may have asked for another interface, so the one to keep is queried
            // separately. Any COM interface pointer can be used as IUnknown for that.
            static_cast<IUnknown*>(*ppv)->QueryInterface(IID_IActiveXHost, reinterpret_cast<void**>(&host));
            created.push_back(host);
        }
        return hr;
    }

    // Keeps the arguments for the test to compare and reports success. Of the business object only
    // its presence is noted, so the host holds no reference to it.
    STDMETHOD(Init)(BSTR invokeId, BSTR functionCall, BSTR description, IDtm* dtm, VARIANT_BOOL* result) override
    {
        calls.push_back(L"Init");
        this->invokeId = BstrToWString(invokeId);
        this->description = BstrToWString(description);
        hadDtm = dtm != nullptr;
        (void)functionCall;
        if (result != nullptr) *result = VARIANT_TRUE;
        return S_OK;
    }
    STDMETHOD(CloseActiveXHostWindow)(VARIANT_BOOL, VARIANT_BOOL*) override { return S_OK; }
    STDMETHOD(Activate)() override
    {
        calls.push_back(L"Activate");
        return S_OK;
    }
    // Answers a fixed id, which the tests expect to find among the processes allowed to take the
    // foreground.
    STDMETHOD(GetProcessId)(LONG* processId) override
    {
        calls.push_back(L"GetProcessId");
        *processId = 4242;
        return S_OK;
    }

    // Method names in the order they arrived, so a test can check the sequence as well as the
    // calls.
    std::vector<std::wstring> calls;
    std::wstring invokeId;
    std::wstring description;
    bool hadDtm = false;
};

// Naming Create here, not CreateInstance, is what puts the failure count and the list of instances
// in the path of each activation.
const ComClassEntry kRecordingHostClass = {
    &CLSID_WrenTestMethodHost, kProgIdActiveXHost, nullptr, nullptr, L"Apartment", &RecordingHost::Create, nullptr};

// Valid only for hosts taken from RecordingHost::created, as the cast does not check the object's
// real type.
RecordingHost* AsRecording(IActiveXHost* host) { return static_cast<RecordingHost*>(host); }

// Stores the value the control reads its connection state from. Only 1 counts as connected.
void PutConnectionStatus(FakeGenericDtm& dtm, long status)
{
    dtm.PutApplicationData(L"PARAM_GET_CONNECTION_STATUS", CComVariant(static_cast<int>(status)));
}

// A bound control whose business object is a FakeBusinessObject, with the recording host served under
// "DTM.ActiveXHost".
class GuiLaunchTest : public GuiObjectTest {
protected:
    void SetUp() override
    {
        RecordingHost::created.clear();
        RecordingHost::failuresLeft = 0;
        CComPtr<IUnknown> factory;
        ASSERT_OK(module.GetClassObject(CLSID_WrenTestMethodHost, IID_IUnknown, reinterpret_cast<void**>(&factory)));
        // Registering the factory in this process lets activation by class id find it without an
        // installed server. The cookie is needed to revoke it in TearDown.
        ASSERT_OK(CoRegisterClassObject(CLSID_WrenTestMethodHost, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                        &cookie));
        // Leads from the prog id to the class id registered above; a launch by prog id needs both.
        CRegKey key;
        ASSERT_EQ(key.Create(HKEY_CLASSES_ROOT, (std::wstring(kProgIdActiveXHost) + L"\\CLSID").c_str()),
                  ERROR_SUCCESS);
        ASSERT_EQ(key.SetStringValue(nullptr, L"{C1E5D0B2-8F3A-4C6E-9D17-5A2B3C4D5E6F}"), ERROR_SUCCESS);
        ASSERT_EQ(InitAndShow(22), VARIANT_TRUE);
        launchDtm->SetTextAnswer(L"IGenericDtm::GetSystemTag", L"Wren-1");
        // Done after the view is up, so that the use case starts with the base fixture's object
        // and the launches go to this one.
        control->_GenericDtmPtr = static_cast<IGenericDtm*>(launchDtm.p);
        // A system tag of its own: the method mutex is machine-wide (other test programs run meanwhile).
        control->_SystemTag = CComBSTR(kLaunchSystemTag);
        (void)TakeAllowedForegroundProcessesForTesting();
    }
    // A test may have left another business object in the control, so the base fixture's is put
    // back first. Clearing the static list then drops references that would otherwise outlive the
    // test.
    void TearDown() override
    {
        control->_GenericDtmPtr = static_cast<IGenericDtm*>(dtm.p);
        CoRevokeClassObject(cookie);
        RecordingHost::created.clear();
    }

    // The module gets a view of the class entry, not an array of its own; the entry is a constant
    // at namespace scope and outlives it.
    ComModule module{L"GuiLaunchTest", std::span<const ComClassEntry>(&kRecordingHostClass, 1)};
    DWORD cookie = 0;
    CComPtr<FakeBusinessObject> launchDtm = FakeBusinessObject::Create();
};

TEST_F(GuiLaunchTest, StartsTheHostWithAnOwnHostInvokeIdAndRegistersIt)
{
    // This text must reach the host unchanged as the description passed to Init.
    launchDtm->SetTextAnswer(L"IGenericDtmExternal::GetMeta", L"[DtmHostGui]\r\nWindowTitle = Trim\r\n");
    EXPECT_OK(control->LaunchUI(22));
    ASSERT_EQ(RecordingHost::created.size(), 1u);
    RecordingHost* host = AsRecording(RecordingHost::created[0]);
    // The process id is fetched before Activate, so permission to take the foreground can be given
    // before the host comes forward.
    EXPECT_THAT(host->calls, ElementsAre(L"Init", L"GetProcessId", L"Activate"));
    EXPECT_TRUE(host->hadDtm);
    EXPECT_EQ(host->description, L"[DtmHostGui]\r\nWindowTitle = Trim\r\n");
    // A GUID in text form has 36 characters, and the two braces make 38.
    ASSERT_EQ(host->invokeId.size(), 38u);
    EXPECT_EQ(host->invokeId.substr(0, 10), L"{85858585-");
    // The first group with its brace and dash fills positions 0 to 9, the second group with its
    // dash 10 to 14, so the third group starts at 15.
    EXPECT_EQ(host->invokeId.substr(15, 5), L"9999-");
    EXPECT_TRUE(DtmLib::IsDtmOwnHostInvokeId(host->invokeId.c_str()));
    // The host is registered under the very id it got in Init. Through this entry a later launch
    // of the same function can find it running.
    EXPECT_EQ(launchDtm->RegisteredMethodHost(host->invokeId), CComPtr<IUnknown>(RecordingHost::created[0]));
    EXPECT_THAT(TakeAllowedForegroundProcessesForTesting(), ElementsAre(4242u));

    // Two launches give two different ids with the same marks.
    EXPECT_OK(control->LaunchUI(17 + 100));
    // Function 117 has no running host, so a second one is created and the first is not reused.
    ASSERT_EQ(RecordingHost::created.size(), 2u);
    const std::wstring second = AsRecording(RecordingHost::created[1])->invokeId;
    EXPECT_NE(second, host->invokeId);
    EXPECT_TRUE(DtmLib::IsDtmOwnHostInvokeId(second.c_str()));
}

TEST_F(GuiLaunchTest, RunningHostOfTheFunctionIsBroughtToTheFrontEvenWhileTheMutexExists)
{
    EXPECT_OK(control->LaunchUI(22));
    ASSERT_EQ(RecordingHost::created.size(), 1u);
    // The search for a running host has to come before the mutex check; otherwise this launch
    // would end in the error box instead.
    HANDLE mutex = CreateMutexW(nullptr, TRUE, kLaunchMutex);
    // With the first launch's calls gone, the absence of Init below shows that the host was
    // reused.
    AsRecording(RecordingHost::created[0])->calls.clear();
    EXPECT_OK(control->LaunchUI(22));
    EXPECT_EQ(RecordingHost::created.size(), 1u);
    EXPECT_THAT(AsRecording(RecordingHost::created[0])->calls, ElementsAre(L"GetProcessId", L"Activate"));
    EXPECT_EQ(launchDtm->Recorder().Count(L"IGenericDtm::ShowUserDialog"), 0u);
    CloseHandle(mutex);
}

// The read/write interface counted every state but 0 as connected: after an abort (2) the offline
// screen refused Apply "DTM is Online", and a running method never asked about the lost connection.
TEST_F(GuiLaunchTest, OnlyAnEstablishedConnectionCountsAsConnected)
{
    const struct {
        const char* name;
        // Empty means the business object has no status at all, which is a different case from a
        // stored 0.
        std::optional<long> status;
        bool connected;
    } cases[] = {
        {"not connected", 0, false},       {"connected", 1, true}, {"aborted", 2, false}, {"invalid device", 3, false},
        {"not told", std::nullopt, false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        CComPtr<FakeBusinessObject> business = FakeBusinessObject::Create();
        if (row.status) PutConnectionStatus(*business, *row.status);
        control->_GenericDtmPtr = static_cast<IGenericDtm*>(business.p);
        EXPECT_EQ(control->IsDeviceConnected(), row.connected);
        EXPECT_EQ(control->IsConnected(), row.connected);
    }
}

TEST_F(GuiLaunchTest, RefusalsStartNothing)
{
    // With status 0, function 17 is refused while 18 and the unknown id 99 start, so the
    // connection matters only where the use case is online-only. A missing status and a failed
    // query are both logged as -1, apart from a real 0. The observer is refused even though the
    // device is connected.
    const struct {
        const char* name;
        int functionId;
        std::wstring userLevel;
        std::optional<long> connection;  // null: not in the application data
        HRESULT query;                   // of GetApplicationData
        bool starts;
        const char* log;  // the error line, when one is expected
    } cases[] = {
        {"observer", 22, L"observer", 1, S_OK, false, "LaunchUI cancelled, observer not allowed to run method 22"},
        {"online-only, disconnected", 17, L"maintenance", 0, S_OK, false,
         "StartUI: GetOperationMode returns Online, GetApplicationData returns 0 condition failed!!! "
         "DtmMethodHost won't be launched!!!"},
        {"online-only, status missing", 17, L"maintenance", std::nullopt, S_OK, false,
         "StartUI: GetOperationMode returns Online, GetApplicationData returns -1 condition failed!!! "
         "DtmMethodHost won't be launched!!!"},
        {"online-only, query failed", 17, L"maintenance", 1, E_FAIL, false,
         "StartUI: GetOperationMode returns Online, GetApplicationData returns -1 condition failed!!! "
         "DtmMethodHost won't be launched!!!"},
        {"online-only, connected", 17, L"maintenance", 1, S_OK, true, nullptr},
        {"offline use case, disconnected", 18, L"maintenance", 0, S_OK, true, nullptr},
        {"no use case for the id", 99, L"maintenance", 0, S_OK, true, nullptr},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        RecordingHost::created.clear();
        CComPtr<FakeBusinessObject> business = FakeBusinessObject::Create();
        business->SetTextAnswer(L"IGenericDtm::GetSystemTag", L"Wren-1");
        if (row.connection) PutConnectionStatus(*business, *row.connection);
        // The row with the failing query also stores status 1, so its refusal can come only from
        // the failed call.
        if (FAILED(row.query)) business->Recorder().SetResult(L"IGenericDtm::GetApplicationData", row.query);
        control->_GenericDtmPtr = static_cast<IGenericDtm*>(business.p);
        control->_UserLevel = row.userLevel;
        LogCapture log(log4cxx::Level::getError());
        // A refusal still returns success; it shows only in the number of hosts and in the log.
        EXPECT_OK(control->LaunchUI(row.functionId));
        EXPECT_EQ(RecordingHost::created.size(), row.starts ? 1u : 0u);
        EXPECT_EQ(business->Recorder().Count(L"IGenericDtm::ShowUserDialog"), 0u);
        if (row.log != nullptr) {
            EXPECT_THAT(log.Errors(), ElementsAre(row.log));
        } else {
            EXPECT_THAT(log.Errors(), IsEmpty());
        }
        // Hosts that started are forgotten by the next row's business object.
        control->_GenericDtmPtr = static_cast<IGenericDtm*>(launchDtm.p);
    }
}

TEST_F(GuiLaunchTest, SecondMethodWhileOneRunsShowsOneMethodErrorBox)
{
    HANDLE mutex = CreateMutexW(nullptr, TRUE, kLaunchMutex);
    launchDtm->SetTranslation(L"Method Error", L"Method error (translated)");
    LogCapture log(log4cxx::Level::getError());
    EXPECT_OK(control->LaunchUI(22));
    EXPECT_TRUE(RecordingHost::created.empty());
    const auto shown = launchDtm->Recorder().CallsTo(L"IGenericDtm::ShowUserDialog");
    ASSERT_EQ(shown.size(), 1u);
    // Only the caption was given a translation, so the message text arrives in English.
    EXPECT_THAT(shown[0].args,
                ElementsAre(L"messageStop", L"buttonsOk", L"buttonOk", L"Method error (translated)",
                            L"A method is already running.\nPlease close the running method to execute another"));
    EXPECT_THAT(log.Errors(), ElementsAre(HasSubstr("A method is already running")));
    CloseHandle(mutex);
    // The handle LaunchUI opened is closed: once ours goes, the mutex is gone.
    HANDLE probe = OpenMutexW(SYNCHRONIZE, FALSE, kLaunchMutex);
    EXPECT_EQ(probe, nullptr);
    if (probe != nullptr) CloseHandle(probe);
}

TEST_F(GuiLaunchTest, HostCreationIsTriedAgainAfterTwoSeconds)
{
    const struct {
        const char* name;
        int failures;
        std::size_t started;
    } cases[] = {
        {"first attempt fails", 1, 1},
        {"both attempts fail", 2, 0},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        RecordingHost::created.clear();
        RecordingHost::failuresLeft = row.failures;
        // Time moves only when the test advances it, so the two seconds cost no real waiting and
        // can be compared exactly.
        ManualClockForTesting clock;
        const std::uint64_t start = Clock::NowMs();
        // A business object of its own: the host the row before started is not found.
        CComPtr<FakeBusinessObject> business = FakeBusinessObject::Create();
        business->SetTextAnswer(L"IGenericDtm::GetSystemTag", L"Wren-1");
        control->_GenericDtmPtr = static_cast<IGenericDtm*>(business.p);
        // LaunchUI blocks this thread during its delay, so another thread has to move the clock.
        // It holds back until a timed waiter exists, because time advanced earlier would not count
        // towards the wait and LaunchUI would stay blocked.
        TestThread advancer([&] {
            EXPECT_TRUE(clock.WaitForTimedWaiters(1));
            clock.Advance(DtmLib::kMethodHostRetryDelayMs);
        });
        LogCapture log(log4cxx::Level::getError());
        EXPECT_OK(control->LaunchUI(22));
        advancer.Join();
        // Each failed attempt logs one error, so the rows expect 1 and 2 lines.
        EXPECT_EQ(log.Errors().size(), static_cast<std::size_t>(row.failures));
        // Both rows wait exactly once. After two failures there is no second delay and no third
        // attempt.
        EXPECT_EQ(Clock::NowMs() - start, DtmLib::kMethodHostRetryDelayMs);
        EXPECT_EQ(RecordingHost::created.size(), row.started);
        RecordingHost::failuresLeft = 0;
        control->_GenericDtmPtr = static_cast<IGenericDtm*>(launchDtm.p);
    }
}

TEST_F(GuiLaunchTest, LostBusinessObjectEndsTheHostAsAFailure)
{
    std::vector<UINT> ended;
    SetHostEndHook([&](UINT code) { ended.push_back(code); });
    MessageBoxScript::Reset();
    // The answer is set beforehand so that the message box returns at once instead of waiting for
    // a user.
    MessageBoxScript::Answer(IDOK);

    // Outside method host mode the check answers 0 without looking further; in that mode 1 means
    // the link is alive.
    control->_IsMethodHostMode = false;
    EXPECT_EQ(control->CheckMethodHostConnection(), 0);
    control->_IsMethodHostMode = true;
    EXPECT_EQ(control->CheckMethodHostConnection(), 1);
    EXPECT_TRUE(ended.empty());

    // The check takes the link as lost when this call on the business object fails with a
    // disconnect. It must then show one box and end the host with the failure code.
    launchDtm->Recorder().SetResult(L"IGenericDtmExternal::IsPrivateDialogEnabled", RPC_E_DISCONNECTED);
    EXPECT_EQ(control->CheckMethodHostConnection(), DtmLib::kMethodHostEnded);
    EXPECT_THAT(ended, ElementsAre(DtmLib::kMethodHostLostExitCode));
    const auto boxes = MessageBoxScript::History();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, L"Communication Error");
    EXPECT_EQ(boxes[0].text, L"Connection with target system has been lost, method execution will be terminated.");
    control->_IsMethodHostMode = false;
    // The hook refers to the local list of exit codes, so it must not stay installed once the test
    // returns.
    SetHostEndHook({});
}

}  // namespace
}  // namespace wren::test
