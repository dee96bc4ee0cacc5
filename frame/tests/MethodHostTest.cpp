// The method host "DTM.ActiveXHost" of the reference frame: a thread with its own apartment and
// top-level window that holds the method's GUI object, reaches the business object through the
// platform's proxies and ends without ending the frame's process.
#include "frame/host/MethodHost.h"

#include "platform/activation/Activation.h"
#include "platform/activation/ComModule.h"
#include "platform/automation/Bstr.h"
#include "platform/com/Guid.h"
#include "platform/fdt/FdtDtm.h"
#include "platform/gendtm/DtmClasses.h"
#include "platform/registry/RegKey.h"
#include "platform/threading/Process.h"
#include "platform/threading/Timing.h"
#include "platform/windows/MessageWait.h"
#include "testsupport/FakeBusinessObject.h"
#include "testsupport/HResultChecks.h"

#include <gtest/gtest.h>

#include <thread>
#include <utility>

namespace wren::test {
namespace {

using wren::frame::MethodHost;

// The business object's FDT interface: records the thread each call runs on.
class ThreadRecordingDtm : public CComObjectRootEx<CComMultiThreadModel>, public wren::test::DtmStubs {
public:
    // IDispatch is answered through the IDtm base, so both interface ids lead to the same vtable
    // branch.
    BEGIN_COM_MAP(ThreadRecordingDtm)
        COM_INTERFACE_ENTRY(IDtm)
        COM_INTERFACE_ENTRY2(IDispatch, IDtm)
    END_COM_MAP()

    STDMETHOD(GetFunctions)(BSTR, BSTR* functions) override
    {
        // Recorded on entry, before the hook runs. The default value of callThread stands for no
        // thread, so a comparison with a running thread's id also fails when no call ever came.
        callThread = std::this_thread::get_id();
        *functions = SysAllocString(L"<functions/>");
        // The exchange empties onCall before the hook runs, so a further call arriving while the
        // hook is at work finds nothing to run, and the hook may drop references without touching
        // the stored function.
        if (onCall) std::exchange(onCall, nullptr)();
        return S_OK;
    }

    std::thread::id callThread;
    std::function<void()> onCall;  // run once, by the next call
};

// What the method's GUI object does when the host asks it to release.
enum class OnRelease { Agree, Refuse, EndHostLostLink, CallTheDtmAndAgree };

// A stand-in for the method's GUI object, created by the host under the DTM's method class.
class FakeMethodControl : public CComObjectRootEx<CComMultiThreadModel>,
                          public CComCoClass<FakeMethodControl, &CLSID_DtmMethod>,
                          public IDispatchImpl<IDtmActiveXControl> {
public:
    BEGIN_COM_MAP(FakeMethodControl)
        COM_INTERFACE_ENTRY(IDtmActiveXControl)
        COM_INTERFACE_ENTRY2(IDispatch, IDtmActiveXControl)
    END_COM_MAP()

    static inline FakeMethodControl* last = nullptr;
    // Static because the host creates the control itself. It is read when PrepareToRelease runs,
    // not at creation, so a test can set it after StartHost has returned.
    static inline OnRelease onRelease = OnRelease::Agree;

    FakeMethodControl() { last = this; }
    virtual ~FakeMethodControl()
    {
        // Cleared only by the control it names: if a newer control has been created before an
        // older one dies, the pointer to the newer one stays.
        if (last == this) last = nullptr;
        ++destroyed;
    }

    STDMETHOD(Init)(LPWSTR invokeId, LPWSTR functionCall, IDtm* dtm, VARIANT_BOOL* result) override
    {
        this->invokeId = invokeId;
        // The reference is kept beyond Init because PrepareToRelease may call the business object
        // again.
        this->dtm = dtm;
        this->functionCall = functionCall;
        initThread = std::this_thread::get_id();
        CComBSTR functions;
        // Calls back while the test thread is still waiting inside host->Init, so that thread has
        // to serve this call during its wait. The outcome is stored rather than returned, and Init
        // succeeds either way.
        if (dtm != nullptr) dtmAnswered = SUCCEEDED(dtm->GetFunctions(nullptr, &functions));
        *result = VARIANT_TRUE;
        return S_OK;
    }
    STDMETHOD(PrepareToRelease)(VARIANT_BOOL* result) override
    {
        // A refusal is reported through *result; the method itself returns S_OK in each case, so
        // the host can tell a "no" from a failed call.
        switch (onRelease) {
        case OnRelease::Agree: *result = VARIANT_TRUE; break;
        case OnRelease::Refuse: *result = VARIANT_FALSE; break;
        case OnRelease::EndHostLostLink:
            *result = VARIANT_FALSE;
            // The 1 passed here is the exit code that the lost-link test reads back from the host.
            wren::EndHost(1);
            break;
        case OnRelease::CallTheDtmAndAgree: {
            // The text is discarded; the call is made for its side effect, which is to run the
            // test's onCall hook on the business object's thread while this thread waits.
            CComBSTR functions;
            (void)dtm->GetFunctions(nullptr, &functions);
            *result = VARIANT_TRUE;
            break;
        }
        }
        return S_OK;
    }

    // Counts over all instances, so it can still be read once the controls are gone; SetUp sets it
    // back to 0 for each test.
    static inline int destroyed = 0;
    std::wstring invokeId;
    std::wstring functionCall;
    std::thread::id initThread;
    bool dtmAnswered = false;
    CComPtr<IDtm> dtm;
};

const ComClassEntry kFakeMethodClass = {
    &CLSID_DtmMethod, kProgIdDtmMethod, nullptr, nullptr, L"Apartment", &FakeMethodControl::CreateInstance, nullptr};

// Registers both the fake control's class and the method host for each test, and keeps the
// business object on the test's thread. Tests obtain a running host from StartHost and then close
// it, force it or drop it.
class MethodHostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // These statics outlive a test, so values left by the previous one are cleared before a
        // host can create a control.
        FakeMethodControl::onRelease = OnRelease::Agree;
        FakeMethodControl::destroyed = 0;
        CComPtr<IUnknown> factory;
        ASSERT_OK(module.GetClassObject(CLSID_DtmMethod, IID_IUnknown, reinterpret_cast<void**>(&factory)));
        ASSERT_OK(
            CoRegisterClassObject(CLSID_DtmMethod, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &controlCookie));
        // Links the ProgID to the class id in the registry; the class object registered above is
        // known by its class id alone.
        CRegKey key;
        ASSERT_EQ(key.Create(HKEY_CLASSES_ROOT, (std::wstring(kProgIdDtmMethod) + L"\\CLSID").c_str()), ERROR_SUCCESS);
        ASSERT_EQ(key.SetStringValue(nullptr, GuidToString(CLSID_DtmMethod).c_str()), ERROR_SUCCESS);
        ASSERT_EQ(wren::frame::RegisterMethodHostProgId(true), ERROR_SUCCESS);
        ASSERT_OK(wren::frame::ServeMethodHost(&hostCookie));
    }
    void TearDown() override
    {
        // Comes first: a host thread may still be ending after its last reference went, and the
        // registrations below are withdrawn once it is done.
        EXPECT_TRUE(wren::frame::WaitForReleasedMethodHosts(10000));
        CoRevokeClassObject(hostCookie);
        CoRevokeClassObject(controlCookie);
        EXPECT_EQ(wren::frame::RegisterMethodHostProgId(false), ERROR_SUCCESS);
    }

    // A host created by ProgID, as LaunchUI does, and initialised.
    CComPtr<IActiveXHost> StartHost()
    {
        CLSID clsid{};
        EXPECT_OK(CLSIDFromProgID(kProgIdActiveXHost, &clsid));
        CComPtr<IActiveXHost> host;
        EXPECT_OK(CoCreateInstance(clsid, nullptr, CLSCTX_SERVER, IID_IActiveXHost, reinterpret_cast<void**>(&host)));
        // Returns the empty pointer for the caller's ASSERT_TRUE to stop on. The checks here are
        // EXPECT because gtest's ASSERT macros need a function returning void.
        if (!host) return host;
        VARIANT_BOOL result = VARIANT_FALSE;
        EXPECT_OK(host->Init(CComBSTR(L"{85858585-0000-9999-0000-000000000001}"), CComBSTR(L"<call/>"),
                             CComBSTR(L"[DtmHostGui]\r\nWindowTitle = Trim-Wren-Method\r\n"), dtm, &result));
        EXPECT_EQ(result, VARIANT_TRUE);
        return host;
    }
    // The cast holds only for a direct pointer to the object in this process; a proxy would not be
    // a MethodHost.
    static MethodHost* Of(IActiveXHost* host) { return static_cast<MethodHost*>(host); }

    ComModule module{L"MethodHostTest", std::span<const ComClassEntry>(&kFakeMethodClass, 1)};
    DWORD controlCookie = 0;
    DWORD hostCookie = 0;
    CComPtr<CComObject<ThreadRecordingDtm>> dtm = MakeComObject<ThreadRecordingDtm>();
};

TEST_F(MethodHostTest, HostsTheMethodOnItsOwnThreadAndReachesTheBusinessObjectThroughProxies)
{
    CComPtr<IActiveXHost> host = StartHost();
    ASSERT_TRUE(host);
    FakeMethodControl* control = FakeMethodControl::last;
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->invokeId, L"{85858585-0000-9999-0000-000000000001}");
    EXPECT_EQ(control->functionCall, L"<call/>");
    // The two thread checks belong together: the control was initialised on a different thread,
    // yet its call to the business object ran on this one, which shows that the call crossed
    // apartments.
    EXPECT_NE(control->initThread, std::this_thread::get_id());
    EXPECT_TRUE(control->dtmAnswered);
    EXPECT_EQ(dtm->callThread, std::this_thread::get_id());

    const HWND window = Of(host)->WindowForTesting();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(GetParent(window), nullptr);
    wchar_t title[64] = {};
    GetWindowTextW(window, title, 64);
    EXPECT_STREQ(title, L"Trim-Wren-Method");

    LONG processId = 0;
    EXPECT_OK(host->GetProcessId(&processId));
    EXPECT_EQ(static_cast<DWORD>(processId), GetCurrentProcessId());
    EXPECT_OK(host->Activate());
    EXPECT_EQ(GetForegroundWindow(), window);
}

TEST_F(MethodHostTest, EndsItsThreadAndWindowOnTheCloseMessageOfItsControl)
{
    const struct {
        const char* name;
        bool toHolder;  // posted to the window that holds the control, else to the top-level window
    } cases[] = {{"posted to the holder", true}, {"posted to the top-level window", false}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        CComPtr<IActiveXHost> host = StartHost();
        ASSERT_TRUE(host);
        const HWND window = Of(host)->WindowForTesting();
        // GW_CHILD yields the first child of the top-level window, which is the one holding the
        // control.
        const HWND target = row.toHolder ? GetWindow(window, GW_CHILD) : window;
        ASSERT_NE(target, nullptr);
        ASSERT_TRUE(PostMessageW(target, wren::frame::WM_METHOD_HOST_CLOSE, 0, 0));
        // PostMessageW returns before the message is handled, so the checks below have to wait for
        // the thread's end.
        Of(host)->WaitForEndForTesting();
        EXPECT_FALSE(IsWindow(window));
        EXPECT_EQ(FakeMethodControl::last, nullptr);
        LONG processId = 0;
        // The host object outlives its thread because the test still holds a reference; its
        // methods then report the disconnection, where a running host returns success.
        EXPECT_EQ(host->GetProcessId(&processId), RPC_E_DISCONNECTED);
        EXPECT_EQ(host->Activate(), RPC_E_DISCONNECTED);
        EXPECT_EQ(Of(host)->ExitCodeForTesting(), 0u);
    }
}

TEST_F(MethodHostTest, CloseRequestAsksTheControlUnlessForced)
{
    const struct {
        const char* name;
        OnRelease onRelease;
        VARIANT_BOOL force;
        VARIANT_BOOL closed;
    } cases[] = {
        {"the control agrees", OnRelease::Agree, VARIANT_FALSE, VARIANT_TRUE},
        {"the control refuses", OnRelease::Refuse, VARIANT_FALSE, VARIANT_FALSE},
        {"forced", OnRelease::Refuse, VARIANT_TRUE, VARIANT_TRUE},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        CComPtr<IActiveXHost> host = StartHost();
        ASSERT_TRUE(host);
        // Set after StartHost and before the close request. The third row keeps Refuse but passes
        // force as VARIANT_TRUE, and still expects the host to close.
        FakeMethodControl::onRelease = row.onRelease;
        VARIANT_BOOL closed = VARIANT_FALSE;
        EXPECT_OK(host->CloseActiveXHostWindow(row.force, &closed));
        EXPECT_EQ(closed, row.closed);
        if (row.closed == VARIANT_TRUE) {
            Of(host)->WaitForEndForTesting();
            EXPECT_TRUE(Of(host)->HasEndedForTesting());
        } else {
            // After a refusal the host must still be running, which a successful call shows.
            LONG processId = 0;
            EXPECT_OK(host->GetProcessId(&processId));
        }
        FakeMethodControl::onRelease = OnRelease::Agree;
    }  // a host still running ends with its last reference
    // The host of the refused row starts to end only when its reference goes at the end of that
    // pass, so the count is taken after this wait: one control per row gives 3.
    EXPECT_TRUE(wren::frame::WaitForReleasedMethodHosts(10000));
    EXPECT_EQ(FakeMethodControl::destroyed, 3);
}

// The GUI object, asked to close, tells the business object, which drops its record of the host
// while it serves that call: the last reference goes while the host thread waits for the call.
TEST_F(MethodHostTest, LastReleaseInsideACallFromTheClosingHostEndsTheHost)
{
    CComPtr<IActiveXHost> host = StartHost();
    ASSERT_TRUE(host);
    // A second handle on the host, independent of the COM reference, because host is already empty
    // when HasEnded is asked below.
    const std::optional<wren::frame::RunningMethodHost> running = wren::frame::NewestRunningMethodHost();
    ASSERT_TRUE(running);
    FakeMethodControl::onRelease = OnRelease::CallTheDtmAndAgree;
    // Runs on this thread, inside pumpUntil: Close makes the control call GetFunctions, the pump
    // serves that call, and the hook drops the reference before the control gets its answer.
    dtm->onCall = [&host] { host.Release(); };

    // Pumps in waits of at most 10 ms and checks done between them, giving up after 10 seconds.
    // Without the message loop this thread could not serve the control's call, and both sides
    // would wait for each other.
    const auto pumpUntil = [](const std::function<bool()>& done) {
        const ULONGLONG deadline = GetTickCount64() + 10000;
        while (!done() && GetTickCount64() < deadline) (void)WaitWithMessageLoop(nullptr, 10);
    };
    EXPECT_TRUE(running->Close(pumpUntil));
    // Empty only if the hook ran, so this also proves that the control's call arrived.
    EXPECT_FALSE(host);
    EXPECT_TRUE(wren::frame::WaitForReleasedMethodHosts(10000));
    EXPECT_TRUE(running->HasEnded());
    EXPECT_EQ(FakeMethodControl::destroyed, 1);
}

TEST_F(MethodHostTest, LostHostLinkEndsTheHostThreadNotTheProcess)
{
    CComPtr<IActiveXHost> host = StartHost();
    ASSERT_TRUE(host);
    FakeMethodControl::onRelease = OnRelease::EndHostLostLink;
    VARIANT_BOOL closed = VARIANT_TRUE;
    // The request itself still succeeds although the control ends the host while answering it; the
    // end shows in the exit code 1 and in the later RPC_E_DISCONNECTED.
    EXPECT_OK(host->CloseActiveXHostWindow(VARIANT_FALSE, &closed));
    Of(host)->WaitForEndForTesting();
    EXPECT_TRUE(Of(host)->HasEndedForTesting());
    EXPECT_EQ(Of(host)->ExitCodeForTesting(), 1u);
    LONG processId = 0;
    EXPECT_EQ(host->GetProcessId(&processId), RPC_E_DISCONNECTED);
    // The hook belonged to the host thread: this thread has none.
    EXPECT_EQ(FakeMethodControl::last, nullptr);
}

}  // namespace
}  // namespace wren::test
