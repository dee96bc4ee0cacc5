// A method run in the method host "DTM.ActiveXHost": a GUI object of the method class on the host's
// thread, over a business object in this thread's apartment reached through the platform's
// proxies, shows a wizard of three pages that clicks on the host thread drive to its end; the
// business object then closes the host. A business object that no longer answers ends the host
// thread as a failure and leaves the process running.
#include "frame/host/MethodHost.h"

#include "DtmLib/data/ItemCollections.h"
#include "DtmLib/gui/DtmGuiImpl.h"
#include "DtmLib/method/DtmMethodPage.h"
#include "DtmLib/method/DtmMethodWizard.h"

#include "platform/activation/Activation.h"
#include "platform/activation/ComModule.h"
#include "platform/com/Guid.h"
#include "platform/gendtm/DataItemRecords.h"
#include "platform/gendtm/DtmClasses.h"
#include "platform/loader/Loader.h"
#include "platform/mfc/ModuleState.h"
#include "platform/registry/RegKey.h"
#include "platform/text/Utf8.h"
#include "platform/threading/Clock.h"
#include "platform/threading/Synchronization.h"
#include "platform/windows/MessageBox.h"
#include "platform/windows/MessageWait.h"
#include "testsupport/FakeBusinessObject.h"
#include "testsupport/FakeFrame.h"
#include "testsupport/HResultChecks.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <sstream>

namespace wren::test {
namespace {

using ::testing::ElementsAre;
using ::testing::StartsWith;

constexpr wchar_t kRunInvokeId[] = L"{85858585-4D2C-9999-8E11-0000000000A1}";
constexpr wchar_t kRunSystemTag[] = L"WrenMethodRun-1";
constexpr wchar_t kRunMutex[] = L"WrenMethodRun-1::METHOD";
constexpr wchar_t kTrimFunction[] = L"40";

std::wstring ProviderFile()
{
    return std::wstring(WREN_METHOD_PROVIDER_DIR) + MapModuleFileName(L"MethodTestProvider.dll");
}

// The method's GUI object, created by the host under the DTM's method class, on the window
// template of the method tests' provider.
class HostedMethod : public DtmLib::DtmGuiImpl<HostedMethod, &CLSID_DtmMethod> {
public:
    enum { IDD = 9002 };
    HostedMethod()
    {
        CalcExtent(m_sizeExtent);
        last = this;
    }
    ~HostedMethod() override
    {
        if (last == this) last = nullptr;
    }
    static HINSTANCE GetResourceInstance() { return LoadLibraryW(ProviderFile().c_str()); }
    static const IID& OwnInterfaceId() { return IID_IDtmMethod; }

    // The object the host created last (host thread), null once it is gone.
    static inline std::atomic<HostedMethod*> last = nullptr;
};

const ComClassEntry kHostedMethodClass = {
    &CLSID_DtmMethod, kProgIdDtmMethod, nullptr, nullptr, L"Apartment", &HostedMethod::CreateInstance, nullptr};

bool MutexExists(const wchar_t* name)
{
    HANDLE probe = OpenMutexW(SYNCHRONIZE, FALSE, name);
    if (probe != nullptr) CloseHandle(probe);
    return probe != nullptr;
}

class MethodRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MessageBoxScript::Reset();
        HostedMethod::last = nullptr;
        CComPtr<IUnknown> factory;
        ASSERT_OK(module.GetClassObject(CLSID_DtmMethod, IID_IUnknown, reinterpret_cast<void**>(&factory)));
        ASSERT_OK(
            CoRegisterClassObject(CLSID_DtmMethod, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &controlCookie));
        CRegKey key;
        ASSERT_EQ(key.Create(HKEY_CLASSES_ROOT, (std::wstring(kProgIdDtmMethod) + L"\\CLSID").c_str()), ERROR_SUCCESS);
        ASSERT_EQ(key.SetStringValue(nullptr, GuidToString(CLSID_DtmMethod).c_str()), ERROR_SUCCESS);
        ASSERT_EQ(frame::RegisterMethodHostProgId(true), ERROR_SUCCESS);
        ASSERT_OK(frame::ServeMethodHost(&hostCookie));

        previousResources = AfxGetResourceHandle();
        AfxSetResourceHandle(LoadLibraryW(ProviderFile().c_str()));
        std::ifstream file(utf8::FromWide(std::wstring(WREN_METHOD_DATA_DIR) + L"MethodConfiguration.xml"));
        std::stringstream text;
        text << file.rdbuf();
        ASSERT_OK(dtm->LoadConfiguration(utf8::ToWide(text.str())));
        dtm->SetTextAnswer(L"IGenericDtm::GetAppPath", WREN_METHOD_PROVIDER_DIR);
        dtm->SetTextAnswer(L"IGenericDtm::GetAppDataPath", WREN_METHOD_PROVIDER_DIR);
        dtm->SetTextAnswer(L"IGenericDtm::GetSystemTag", kRunSystemTag);
        dtm->SetTextAnswer(L"IGenericDtm::GetUserLevel", L"maintenance");
        dtm->SetObjectAnswer(L"IGenericDtm::GetFrameApplication", static_cast<IFdtContainer*>(fdtFrame.p));
        dtm->SetTranslation(L"STEP1_TEXT", L"Connect the reference sensor.");
        dtm->PutApplicationData(L"PARAM_GET_CONNECTION_STATUS", CComVariant(1));
        ParseFunctionCallsAsIds(*dtm);
    }
    void TearDown() override
    {
        host.Release();
        CoRevokeClassObject(hostCookie);
        CoRevokeClassObject(controlCookie);
        EXPECT_EQ(frame::RegisterMethodHostProgId(false), ERROR_SUCCESS);
        AfxSetResourceHandle(previousResources);
        MessageBoxScript::Reset();
    }

    // Starts the host as LaunchUI does, with an invoke id marked for the DTM's own host, and
    // completes the read that prepares the method's view.
    void Start()
    {
        CLSID clsid{};
        ASSERT_OK(CLSIDFromProgID(kProgIdActiveXHost, &clsid));
        ASSERT_OK(CoCreateInstance(clsid, nullptr, CLSCTX_SERVER, IID_IActiveXHost, reinterpret_cast<void**>(&host)));
        VARIANT_BOOL initialised = VARIANT_FALSE;
        ASSERT_OK(host->Init(CComBSTR(kRunInvokeId), CComBSTR(kTrimFunction),
                             CComBSTR(L"[DtmHostGui]\r\nWindowTitle = Trim\r\n"), dtm->AsDtm(), &initialised));
        ASSERT_EQ(initialised, VARIANT_TRUE);
        OnHost([] {});
        // The view waits for the items behind the page condition "On".
        const auto read = dtm->Recorder().Last(L"IGenericDtm2::ReadAsync2");
        ASSERT_TRUE(read);
        EXPECT_EQ(read->args.at(0), L"(1 elements)");
        EXPECT_THAT(read->args.at(2), StartsWith(L"PrepareToLaunch::Trim::"));
        EXPECT_EQ(ActiveName(), L"(none)");
        CompleteRead(read->args.at(2));
        EXPECT_EQ(ActiveName(), L"Step1");
    }

    // A completion of the business object's worker: any thread; the host delivers it.
    void CompleteRead(std::wstring requestId)
    {
        CComPtr<IRecordInfo> record;
        ASSERT_OK(GetItemRecordInfo(L"DataItemValueResult", &record));
        DtmLib::ItemValueResultCollection results;
        results.Add(DtmLib::ItemValueResult(L"PV", CComVariant(21.5)));
        SAFEARRAY* array = DtmLib::ItemValueResultCollection::ToSafeArray(results, record);
        ASSERT_NE(HostedMethod::last.load(), nullptr);
        EXPECT_OK(HostedMethod::last.load()->ReadAsyncCallback(array, requestId.data(), 0));
        SafeArrayDestroy(array);
        OnHost([] {});
    }

    // Runs fn on the host thread after the messages waiting there, then delivers what it caused.
    void OnHost(std::function<void()> fn, bool pumpAfter = true)
    {
        ASSERT_TRUE(Host().RunOnHostForTesting([&] {
            PumpPendingMessages();
            fn();
            if (pumpAfter) PumpPendingMessages();
        }));
    }
    frame::MethodHost& Host() { return *static_cast<frame::MethodHost*>(host.p); }

    // On the host thread only.
    static DtmLib::DtmMethodWizard* Wizard()
    {
        HostedMethod* control = HostedMethod::last;
        return control != nullptr ? dynamic_cast<DtmLib::DtmMethodWizard*>(control->_DtmWindow) : nullptr;
    }
    static DtmLib::DtmMethodPage* Active()
    {
        DtmLib::DtmMethodWizard* wizard = Wizard();
        return wizard != nullptr ? dynamic_cast<DtmLib::DtmMethodPage*>(wizard->GetActivePage()) : nullptr;
    }
    static HWND Button(int id) { return Active() != nullptr ? ::GetDlgItem(Active()->m_hWnd, id) : nullptr; }
    // A click on a button of the active page, as the button reports it (host thread).
    static void ClickOnHost(int id)
    {
        const HWND button = Button(id);
        ASSERT_NE(button, nullptr);
        SendMessageW(Active()->m_hWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
    }

    // From this thread.
    std::wstring ActiveName()
    {
        std::wstring name = L"(host ended)";
        (void)Host().RunOnHostForTesting(
            [&] { name = Active() != nullptr ? std::wstring(Active()->GetPageText()) : L"(none)"; });
        return name;
    }
    void Click(int id)
    {
        OnHost([id] { ClickOnHost(id); });
    }
    std::wstring ButtonText(int id)
    {
        wchar_t text[32] = {};
        OnHost([&] { GetWindowTextW(Button(id), text, 32); });
        return text;
    }
    bool Enabled(int id)
    {
        bool enabled = false;
        OnHost([&] { enabled = IsWindowEnabled(Button(id)) != FALSE; });
        return enabled;
    }

    ComModule module{L"MethodRunTest", std::span<const ComClassEntry>(&kHostedMethodClass, 1)};
    DWORD controlCookie = 0;
    DWORD hostCookie = 0;
    HINSTANCE previousResources = nullptr;
    CComPtr<FakeBusinessObject> dtm = FakeBusinessObject::Create();
    CComPtr<FakeFrame> fdtFrame = FakeFrame::Create();
    CComPtr<IActiveXHost> host;
};

TEST_F(MethodRunTest, ThreePageMethodDrivenByClicksInItsHostEndsThroughTheBusinessObject)
{
    ManualClockForTesting clock;
    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_TRUE(MutexExists(kRunMutex)) << "a method of this DTM runs";
    EXPECT_EQ(ButtonText(DtmLib::kMethodOkButton), L"Next");

    Click(DtmLib::kMethodOkButton);
    EXPECT_EQ(ActiveName(), L"Step2");
    // Step2's timer, started when it became active, now presses Next when it fires.
    OnHost([] { Active()->SetPageTimer(2000, DtmLib::kMethodOkButton); });
    clock.Advance(1990);
    OnHost([] {});
    EXPECT_EQ(ActiveName(), L"Step2");
    clock.Advance(10);
    OnHost([] {});
    EXPECT_EQ(ActiveName(), L"Step3");
    Click(DtmLib::kMethodBackButton);
    EXPECT_EQ(ActiveName(), L"Step2");
    Click(DtmLib::kMethodOkButton);
    ASSERT_EQ(ActiveName(), L"Step3");
    EXPECT_EQ(ButtonText(DtmLib::kMethodOkButton), L"Finish");
    EXPECT_FALSE(Enabled(DtmLib::kMethodCancelButton));
    EXPECT_EQ(dtm->Recorder().Count(L"IGenericDtm::CloseActiveXByInvokeID"), 0u);

    // Finish asks the business object to close the method; it closes the host.
    Click(DtmLib::kMethodOkButton);
    const auto close = dtm->Recorder().Last(L"IGenericDtm::CloseActiveXByInvokeID");
    ASSERT_TRUE(close);
    EXPECT_EQ(close->args.at(0), kRunInvokeId);
    VARIANT_BOOL closed = VARIANT_FALSE;
    EXPECT_OK(host->CloseActiveXHostWindow(VARIANT_FALSE, &closed));
    EXPECT_EQ(closed, VARIANT_TRUE);
    Host().WaitForEndForTesting();
    EXPECT_EQ(Host().ExitCodeForTesting(), 0u);
    EXPECT_EQ(HostedMethod::last.load(), nullptr);
    EXPECT_FALSE(MutexExists(kRunMutex)) << "the next method may start";
    EXPECT_EQ(dtm->Recorder().Last(L"IGenericDtm::ReleaseActiveX")->args.at(0), kRunInvokeId);
    EXPECT_TRUE(MessageBoxScript::History().empty());
}

TEST_F(MethodRunTest, LostDeviceIsAskedAboutInTheHostsOwnMessageBox)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    dtm->PutApplicationData(L"PARAM_GET_CONNECTION_STATUS", CComVariant(0));
    MessageBoxScript::Answer(IDNO);
    Click(DtmLib::kMethodOkButton);
    ASSERT_EQ(ActiveName(), DtmLib::kAbortDueToConnectionFailure);
    const auto boxes = MessageBoxScript::History();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, L"Communication Failure");
    EXPECT_EQ(boxes[0].text, L"Device disconnected. Do you want to continue the method execution?");
    EXPECT_EQ(dtm->Recorder().Count(L"IGenericDtm::ShowUserDialog"), 0u) << "the frame shows nothing";
    EXPECT_EQ(ButtonText(DtmLib::kMethodOkButton), L"Finish");
    EXPECT_FALSE(Enabled(DtmLib::kMethodCancelButton));
    Click(DtmLib::kMethodOkButton);
    EXPECT_EQ(dtm->Recorder().Count(L"IGenericDtm::CloseActiveXByInvokeID"), 1u);
}

TEST_F(MethodRunTest, LostBusinessObjectEndsTheHostThreadAsAFailureNotTheProcess)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    dtm->Recorder().SetResult(L"IGenericDtmExternal::IsPrivateDialogEnabled", RPC_E_DISCONNECTED);
    MessageBoxScript::Answer(IDOK);
    std::wstring shown;
    // The click ends the host: its loop takes the quit message once the click has been handled.
    OnHost(
        [&] {
            ClickOnHost(DtmLib::kMethodOkButton);
            shown = Active() != nullptr ? Active()->GetPageText() : L"(none)";
        },
        false);
    Host().WaitForEndForTesting();
    EXPECT_EQ(shown, L"Step1") << "the button did nothing more";
    EXPECT_TRUE(Host().HasEndedForTesting());
    EXPECT_EQ(Host().ExitCodeForTesting(), DtmLib::kMethodHostLostExitCode);
    const auto boxes = MessageBoxScript::History();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, L"Communication Error");
    EXPECT_EQ(boxes[0].text, L"Connection with target system has been lost, method execution will be terminated.");
    LONG processId = 0;
    EXPECT_EQ(host->GetProcessId(&processId), RPC_E_DISCONNECTED);
    // The business object still holds the control; its wizard and the method mutex went with the
    // host's window.
    ASSERT_NE(HostedMethod::last.load(), nullptr);
    EXPECT_EQ(HostedMethod::last.load()->_DtmWindow, nullptr);
    EXPECT_FALSE(MutexExists(kRunMutex)) << "the next method may start";
}

}  // namespace
}  // namespace wren::test
