// The device DTM base: its construction, its set-up by the business object, the state checks
// of every governed operation, the road a new instance takes through the environment to its
// release with the transaction manager, the hidden window, and the services of the business
// object's own interfaces.
#include "DtmLib/bo/DeviceDtmBase.h"

#include "DeviceDtmTestSupport.h"
#include "testsupport/LogCapture.h"

#include "DtmLib/bo/DtmImpl.h"
#include "DtmLib/bo/HiddenWindow.h"
#include "DtmLib/config/DtmConfiguration.h"
#include "DtmLib/worker/TransactionManager.h"

#include "testsupport/FakeFrame.h"
#include "testsupport/HResultChecks.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace DtmLib;
using wren::test::FakeFrame;
using wren::test::FrameInterface;
using namespace wren::test;

namespace {

// --- Construction and set-up ----------------------------------------------------------------

TEST(CDeviceDtmBase, FreshObjectStartsCreatedWithItsDefaults)
{
    // Opened before the object is made, since the message looked for is written during
    // construction.
    wren::test::LogCapture capture(log4cxx::Level::getInfo());
    TestDeviceDtm first;
    EXPECT_TRUE(Contains(capture.Messages(log4cxx::Level::getInfo()), "DTM State Set To: 0"));
    TestDeviceDtm second;
    EXPECT_EQ(first.GetDtmState(), DtmState::Created);
    EXPECT_EQ(first.Language(), 0x409u);
    EXPECT_EQ(first.StorageState(), L"transient");
    EXPECT_EQ(first.DataState(), L"default");
    EXPECT_EQ(first.OperationalMode(), L"OnlineOffline");
    EXPECT_HR(S_OK, first.IsDirty()) << "a new instance is dirty";
    // The length of a GUID as text without braces: 32 hexadecimal digits and 4 hyphens.
    EXPECT_EQ(first.InstanceId().size(), 36u);
    EXPECT_NE(first.InstanceId(), second.InstanceId());
    CComVariant value;
    VARIANT_BOOL found = VARIANT_FALSE;
    EXPECT_OK(first.HandleGetApplicationData(CComBSTR(kDtmStateMachineKey), &value, &found));
    EXPECT_EQ(found, VARIANT_TRUE);
    EXPECT_EQ(value.vt, VT_I4);
    EXPECT_EQ(value.lVal, 0);
}

TEST(CDeviceDtmBase, InitializeWithoutAConfigurationFailsBeforeTheProtocolLayerIsSetUp)
{
    InstalledDtm installed;
    // The rest of the installation stays in place, so the missing configuration is the one reason
    // for the failure.
    std::filesystem::remove(installed.DataPath("DtmConfiguration.xml"));
    TestDeviceDtm dtm;
    wren::test::LogCapture capture(log4cxx::Level::getError());
    dtm.DtmFinalConstruct(kRegistryKey);
    EXPECT_EQ(dtm.RegistryKey(), kRegistryKey);
    EXPECT_TRUE(dtm.hooks.empty()) << "no data source, protocol configuration or error texts";
    const std::vector<std::string> errors = capture.Messages(log4cxx::Level::getError());
    // The number after the equals sign is an HRESULT in decimal. Failure codes have the top bit
    // set, hence the minus sign, and the digits are left open.
    EXPECT_TRUE(ContainsPrefix(errors, " CDeviceDtmBase::Initialize DtmConfiguration Load failed: hResult =-"));
    // Needed before back(), which is undefined on an empty vector.
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.back(), "CDeviceDtmBase::DtmFinalConstruct : Initialize Failed");
    // Called directly, Initialize reports the same failure by returning 0.
    EXPECT_EQ(dtm.Initialize(kRegistryKey), 0);
}

TEST(CDeviceDtmBase, BaseAnswersOfTheHooksTheProtocolLayerReplaces)
{
    TestDeviceDtm dtm;
    // Only a marker value, not a string: it shows whether a hook writes to its output, and must
    // not be read or freed as a BSTR.
    BSTR text = reinterpret_cast<BSTR>(&dtm);
    EXPECT_HR(S_FALSE, dtm.GetProtocolErrorDescription(64, &text));
    EXPECT_EQ(text, reinterpret_cast<BSTR>(&dtm)) << "text untouched";
    EXPECT_EQ(dtm.InitializeChannels(0), 1);
    EXPECT_EQ(dtm.ReleaseChannels(), 0);
    EXPECT_EQ(dtm.AddHelpDocument(&text), 0);
    ItemCollection items;
    EXPECT_EQ(dtm.GetFeatureItems(items), 1);
    EXPECT_EQ(items.size(), 0u);
    EXPECT_HR(E_FAIL, dtm.HandleGetChannelData(nullptr, nullptr, nullptr, &text));
    // Starts as true, so the check below proves that the hook writes the answer.
    VARIANT_BOOL found = VARIANT_TRUE;
    EXPECT_OK(dtm.HandleSetChannelData(nullptr, nullptr, nullptr, nullptr, &found));
    EXPECT_EQ(found, VARIANT_FALSE);
    dtm.DtmFinalRelease();  // an empty file cache
}

// The interface table holds a reference to the owner, and the owner holds the device DTM. Unless
// the entry is revoked, the two keep each other alive, so the release notification has to do it.
TEST(CDeviceDtmBase, SetGenericDtmKeepsTheOwnerInTheGlobalInterfaceTableUntilRelease)
{
    auto owner = MakeComObject<TestBusinessObject>();  // its own device DTM is set up too
    ASSERT_TRUE(owner);
    TestDeviceDtm dtm;
    // The business object has several interfaces, each with its own IUnknown base, so the cast
    // names the one to go through.
    dtm.SetGenericDtm(static_cast<IDtm*>(owner.p));
    ASSERT_NE(dtm.Table(), nullptr);
    ASSERT_NE(dtm.GenericDtmCookie(), 0u);
    CComPtr<IGenericDtm> fromTable;
    ASSERT_OK(dtm.Table()->GetInterfaceFromGlobal(dtm.GenericDtmCookie(), IID_IGenericDtm,
                                                  reinterpret_cast<void**>(&fromTable)));
    // Both sides reach IUnknown by way of IGenericDtm. Through different interfaces the addresses
    // could differ although the object is the same.
    EXPECT_EQ(static_cast<IUnknown*>(fromTable.p), static_cast<IUnknown*>(static_cast<IGenericDtm*>(owner.p)));
    // Drops the reference just fetched and leaves the pointer null for its second use as an output
    // below.
    fromTable.Release();

    // Cookie and table are kept here because the notification clears the cookie in the object; the
    // kept pair can then show that the table entry itself is gone.
    const DWORD cookie = dtm.GenericDtmCookie();
    CComPtr<IGlobalInterfaceTable> table = dtm.Table();
    // The notification is a governed operation, so the state has to allow it first.
    dtm.SetDtmState(DtmState::Zombie);
    EXPECT_OK(dtm.NotifyPreparedToRelease());
    EXPECT_EQ(dtm.GenericDtmCookie(), 0u);
    EXPECT_HR(E_INVALIDARG,
              table->GetInterfaceFromGlobal(cookie, IID_IGenericDtm, reinterpret_cast<void**>(&fromTable)));

    // The owner's own device DTM lets go of it the same way.
    owner->Device().SetDtmState(DtmState::Zombie);
    EXPECT_OK(owner->Device().NotifyPreparedToRelease());
}

TEST(CDeviceDtmBase, SetGenericDtmWithoutAnOwnerSetsNothing)
{
    TestDeviceDtm dtm;
    wren::test::LogCapture capture(log4cxx::Level::getError());
    dtm.SetGenericDtm(nullptr);
    EXPECT_EQ(capture.Messages(log4cxx::Level::getError()),
              std::vector<std::string>{"CDeviceDtmBase::SetGenericDtm: In parameter Null"});
    // Cookie 0 stands for "nothing registered", the same value the release leaves behind.
    EXPECT_EQ(dtm.GenericDtmCookie(), 0u);
}

// --- Every governed operation checks the state --------------------------------------------

struct GovernedCall {
    // The key to the rule that tells in which states the call is accepted and what a refusal
    // returns.
    DtmOperation operation;
    // True for methods with a VARIANT_BOOL answer, which a refusal must set to false. The others
    // ignore the pointer they are given.
    bool hasFlag;
    std::function<HRESULT(TestDeviceDtm&, VARIANT_BOOL*)> call;
};

// Builds one call for each operation of the state machine. Many arguments are null or meaningless
// on purpose of the check: a refusal has to come before any of them is used.
std::vector<GovernedCall> GovernedCalls(IFdtCommunication* channel)
{
    using enum DtmOperation;
    // Static, so the lambdas can name them without a capture and still find them after this
    // function has returned.
    static CComBSTR a(L"a"), b(L"b");
    // Wraps the methods that return a text, giving each call a BSTR that is freed again when the
    // call is over.
    auto out = [](auto method) {
        return [method](TestDeviceDtm& dtm, VARIANT_BOOL*) {
            CComBSTR text;
            return method(dtm, &text);
        };
    };
    // The casts of nullptr below choose between the two overloads of Load, for a property bag and
    // for a stream.
    return {
        {PersistInitNew, false, [](TestDeviceDtm& d, VARIANT_BOOL*) { return d.InitNew(); }},
        {LoadPropertyBag, false,
         [](TestDeviceDtm& d, VARIANT_BOOL*) { return d.Load(static_cast<IPropertyBag*>(nullptr), nullptr); }},
        {LoadStream, false, [](TestDeviceDtm& d, VARIANT_BOOL*) { return d.Load(static_cast<IStream*>(nullptr)); }},
        {Environment, true, [](TestDeviceDtm& d, VARIANT_BOOL* f) { return d.Environment(a, nullptr, f); }},
        {InitNew, true, [](TestDeviceDtm& d, VARIANT_BOOL* f) { return d.InitNew(a, f); }},
        {Config, true, [](TestDeviceDtm& d, VARIANT_BOOL* f) { return d.Config(a, f); }},
        {SetCommunication, true,
         [channel](TestDeviceDtm& d, VARIANT_BOOL* f) { return d.SetCommunication(channel, f); }},
        {ReleaseCommunication, true, [](TestDeviceDtm& d, VARIANT_BOOL* f) { return d.ReleaseCommunication(f); }},
        {OnAbort, false, [](TestDeviceDtm& d, VARIANT_BOOL*) { return d.OnAbort(a); }},
        {PrepareToDelete, true, [](TestDeviceDtm& d, VARIANT_BOOL* f) { return d.PrepareToDelete(f); }},
        {PrepareToRelease, true, [](TestDeviceDtm& d, VARIANT_BOOL* f) { return d.PrepareToRelease(f); }},
        {NotifyPreparedToRelease, false, [](TestDeviceDtm& d, VARIANT_BOOL*) { return d.NotifyPreparedToRelease(); }},
        {SetLanguage, true, [](TestDeviceDtm& d, VARIANT_BOOL* f) { return d.SetLanguage(1033, f); }},
        {GetInformation, false, out([](TestDeviceDtm& d, BSTR* t) { return d.GetInformation(t); })},
        {GetDeviceIdentificationInformation, false, out([](TestDeviceDtm& d, BSTR* t) {
             d._SupportedBusCategories = {L"B"};  // the state decides, not the protocol
             return d.GetDeviceIdentificationInformation(a, b, t);
         })},
        {GetFunctions, false, out([](TestDeviceDtm& d, BSTR* t) { return d.GetFunctions(a, t); })},
        {GetChannels, false,
         [](TestDeviceDtm& d, VARIANT_BOOL*) {
             IFdtChannelCollection* channels = nullptr;
             return d.GetChannels(&channels);
         }},
        {PrivateDialogEnabled, true,
         [](TestDeviceDtm& d, VARIANT_BOOL* f) { return d.PrivateDialogEnabled(VARIANT_TRUE, f); }},
        {GetParameters, false, out([](TestDeviceDtm& d, BSTR* t) { return d.GetParameters(a, t); })},
        {SetParameters, true, [](TestDeviceDtm& d, VARIANT_BOOL* f) { return d.SetParameters(a, b, f); }},
        {GetDocumentation, false, out([](TestDeviceDtm& d, BSTR* t) { return d.GetDocumentation(a, t); })},
        {Import, true, [](TestDeviceDtm& d, VARIANT_BOOL* f) { return d.Import(nullptr, f); }},
        {Export, true, [](TestDeviceDtm& d, VARIANT_BOOL* f) { return d.Export(nullptr, f); }},
        {PrepareToReleaseCommunication, true,
         [](TestDeviceDtm& d, VARIANT_BOOL* f) { return d.PrepareToReleaseCommunication(f); }},
        {OnConnectResponse, false, [](TestDeviceDtm& d, VARIANT_BOOL*) { return d.OnConnectResponse(a, b); }},
        {OnTransactionResponse, false, [](TestDeviceDtm& d, VARIANT_BOOL*) { return d.OnTransactionResponse(a, b); }},
        {CancelAction, true, [](TestDeviceDtm& d, VARIANT_BOOL* f) { return d.CancelAction(a, f); }},
        {DownloadRequest, true, [](TestDeviceDtm& d, VARIANT_BOOL* f) { return d.DownloadRequest(a, b, f); }},
        {UploadRequest, true, [](TestDeviceDtm& d, VARIANT_BOOL* f) { return d.UploadRequest(a, b, f); }},
        {OnlineCompare, false, out([](TestDeviceDtm& d, BSTR* t) { return d.Compare(t); })},
        {OnlineGetDeviceStatus, false, out([](TestDeviceDtm& d, BSTR* t) { return d.GetDeviceStatus(t); })},
        {InitCompare, true, [](TestDeviceDtm& d, VARIANT_BOOL* f) { return d.InitCompare(a, f); }},
    };
}

TEST(CDeviceDtmBase, EveryGovernedOperationRefusesOutsideItsStatesAndDoesNothingElse)
{
    CComPtr<FakeFrame> frame = FakeFrame::Create();
    const std::vector<GovernedCall> calls = GovernedCalls(frame->Channel());
    // An operation added to the state machine without an entry in GovernedCalls stops the test
    // here instead of going untested.
    ASSERT_EQ(calls.size(), GetDtmOperationRules().size()) << "one call per operation of the state machine";
    // The compare marker that GetFunctions and Compare write goes here, not into the current folder.
    const wren::test::TempFolder data;
    for (const GovernedCall& governed : calls) {
        const DtmOperationRule& rule = GetDtmOperationRule(governed.operation);
        for (DtmState state : kAllDtmStates) {
            SCOPED_TRACE(std::string(rule.logName) + " in state " + std::to_string(static_cast<int>(state)));
            // A new object for each pair of operation and state, so neither recorded hooks nor a
            // changed state carry over.
            TestDeviceDtm dtm;
            dtm._AppDataFolder = data.WidePathWithSeparator();
            // Puts the state in directly, without the life cycle that leads to it. This is done
            // before the capture opens, so that only what the call itself logs is compared.
            dtm.SetDtmState(state);
            wren::test::LogCapture capture(log4cxx::Level::getWarn());
            // Starts as true, so a refusal that forgets to write its answer is noticed.
            VARIANT_BOOL flag = VARIANT_TRUE;
            const HRESULT hr = governed.call(dtm, &flag);
            // The expected line comes from the same state machine, so the test settles when and
            // how often it is logged, not how it is worded.
            const std::string refusal = GetDtmStateRefusalText(governed.operation, state);
            // For an accepted call only the absence of the refusal is checked. Its result is left
            // open, because the arguments may well make it fail later on.
            if (IsDtmOperationAccepted(governed.operation, state)) {
                EXPECT_FALSE(Contains(capture.Messages(), refusal));
                continue;
            }
            // The code differs by operation: the rule names it, and for some it is a success code
            // with the flag set to false.
            EXPECT_HR(rule.refusal, hr);
            if (governed.hasFlag) {
                EXPECT_EQ(flag, VARIANT_FALSE);
            }
            EXPECT_EQ(dtm.GetDtmState(), state);
            EXPECT_TRUE(dtm.hooks.empty());
            // Some operations refuse without logging, and for those nothing at all may be
            // captured.
            const std::vector<std::string> expected =
                rule.log == RefusalLog::None ? std::vector<std::string>{} : std::vector<std::string>{refusal};
            EXPECT_EQ(capture.Messages(), expected) << "nothing but the refusal";
        }
    }
    // Shows that the accepted calls really ran and wrote into the temporary folder.
    EXPECT_TRUE(std::filesystem::exists(data.Path() / "ProbelarkMainCompare.xml"));
}

TEST(CDeviceDtmBase, AcceptedTransactionResponseAndChannelRequestReachTheProtocolLayer)
{
    TestDeviceDtm dtm;
    dtm.SetDtmState(DtmState::CommunicationSet);
    CComBSTR id(L"id"), response(L"<response/>");
    EXPECT_OK(dtm.OnTransactionResponse(id, response));
    IFdtChannelCollection* channels = nullptr;
    EXPECT_OK(dtm.GetChannels(&channels));
    // The order of the list is the order of the calls, and each accepted call reaches its hook
    // once.
    EXPECT_EQ(dtm.hooks, (std::vector<std::string>{"HandleTransactionResponse", "HandleGetChannelsCollection"}));
}

// --- Application data served here -----------------------------------------------------------

TEST(CDeviceDtmBase, ApplicationDataGivesStateAndControlCountAndLeavesOtherKeysAlone)
{
    TestDeviceDtm dtm;
    // The number handed out is the numeric value of the state, so callers outside depend on the
    // numbering.
    const std::pair<DtmState, long> states[] = {
        {DtmState::Created, 0}, {DtmState::PreparedToDelete, 10}, {DtmState::Zombie, 11}};
    for (const auto& [state, number] : states) {
        dtm.SetDtmState(state);
        CComVariant value;
        // The `found` flag, not the HRESULT, tells whether a key is served: an unknown key also
        // returns S_OK, as the last part of this test shows.
        VARIANT_BOOL found = VARIANT_FALSE;
        EXPECT_OK(dtm.HandleGetApplicationData(CComBSTR(kDtmStateMachineKey), &value, &found));
        EXPECT_EQ(value.lVal, number);
    }
    CComVariant count;
    VARIANT_BOOL found = VARIANT_FALSE;
    EXPECT_OK(dtm.HandleGetApplicationData(CComBSTR(kActiveControlsCountKey), &count, &found));
    EXPECT_EQ(found, VARIANT_TRUE);
    EXPECT_EQ(count.vt, VT_I4);
    EXPECT_EQ(count.lVal, 0);

    // Filled in beforehand, so a handler that clears its output for a key it does not know would
    // be caught.
    CComVariant untouched(L"as it was");
    found = VARIANT_FALSE;
    EXPECT_OK(dtm.HandleGetApplicationData(CComBSTR(L"dtm_state_machine"), &untouched, &found));
    EXPECT_EQ(found, VARIANT_FALSE) << "keys compare exactly";
    EXPECT_EQ(untouched.vt, VT_BSTR);
    EXPECT_OK(dtm.HandleSetApplicationData(CComBSTR(L"NO_SUCH_KEY"), untouched, &found));
    EXPECT_EQ(found, VARIANT_FALSE);
}

// --- The hidden window and the deferred close ----------------------------------------------

TEST(CDeviceDtmBase, HandleMessageClosesForItsOwnMessageWithAnInvokeIdOnly)
{
    TestDeviceDtm dtm;
    wren::test::LogCapture capture(log4cxx::Level::getError());
    // The right message without an invoke id has to be ignored, with no close and no log line.
    dtm.HandleMessage(WM_DTM_CLOSE_ACTIVEX, nullptr);
    std::wstring notOurs(L"kept");
    // The string lies on the stack. The handler owns and deletes the pointer for its own message
    // only, and deleting it here would break the process.
    dtm.HandleMessage(WM_DTM_CLOSE_ACTIVEX - 1, &notOurs);
    EXPECT_EQ(notOurs, L"kept");
    EXPECT_TRUE(capture.Messages().empty());
    dtm.HandleMessage(WM_DTM_CLOSE_ACTIVEX, new std::wstring(L"gui-7"));  // freed by the handler
    // Without a frame the close goes no further.
    EXPECT_EQ(capture.Messages(),
              std::vector<std::string>{"CDeviceDtmBase::CloseActiveXByInvokeID activeXptr is NULL"});
}

TEST(CDeviceDtmBase, DeferredCloseRunsWhenTheHiddenWindowsMessageIsDispatched)
{
    TestDeviceDtm dtm;
    // The window is made on first request and kept, so later calls give the same pointer.
    CHiddenWindow* window = dtm.GetHiddenWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(dtm.GetHiddenWindow(), window) << "created once";
    ASSERT_NE(window->GetSafeHwnd(), nullptr);
    wchar_t className[32] = {};
    GetClassNameW(window->GetSafeHwnd(), className, 32);
    EXPECT_STREQ(className, kHiddenWindowClassName);

    wren::test::LogCapture capture(log4cxx::Level::getError());
    // The message number is passed a second time as wParam, and lParam carries the string.
    // Ownership goes with the post: whoever handles the message deletes it.
    ASSERT_TRUE(PostMessageW(window->GetSafeHwnd(), WM_DTM_CLOSE_ACTIVEX, WM_DTM_CLOSE_ACTIVEX,
                             reinterpret_cast<LPARAM>(new std::wstring(L"gui-8"))));
    // Posting only puts the message into the queue, so nothing may happen before this thread
    // dispatches it.
    EXPECT_TRUE(capture.Messages().empty()) << "not before the message is dispatched";
    // Dispatches messages on this thread until the close has logged that there is no control to
    // close.
    EXPECT_TRUE(wren::test::PumpUntil([&] { return !capture.Messages().empty(); }));
    EXPECT_TRUE(ContainsPrefix(capture.Messages(), "CDeviceDtmBase::CloseActiveXByInvokeID activeXptr"));
}

TEST(CDeviceDtmBase, CloseRequestsStillQueuedAreFreedWithTheObject)
{
    // Held by pointer so that the object can be destroyed in the middle of the test.
    auto dtm = std::make_unique<TestDeviceDtm>();
    // Fetched now, because the object is gone when the handle is checked.
    const HWND hwnd = dtm->GetHiddenWindow()->GetSafeHwnd();
    // Nothing pumps messages in this test, so the string is still queued when the object goes. The
    // object has to take the message out and delete the string.
    ASSERT_TRUE(PostMessageW(hwnd, WM_DTM_CLOSE_ACTIVEX, WM_DTM_CLOSE_ACTIVEX,
                             reinterpret_cast<LPARAM>(new std::wstring(L"gui-9"))));
    dtm.reset();  // the leak check tells when the invoke id is lost
    EXPECT_FALSE(IsWindow(hwnd));
}

// --- Services of the business object's own interfaces ---------------------------------------

TEST(CDeviceDtmBase, PathsAndCommunicationReferenceAreCopiesForTheCaller)
{
    TestDeviceDtm dtm;
    CComBSTR empty;
    EXPECT_OK(dtm.GetAppDataPath(&empty));
    // An unknown folder is no error: the call succeeds with a null BSTR.
    EXPECT_EQ(empty.m_str, nullptr) << "no data folder known";
    dtm.SetPaths(L"/opt/wren/", L"/opt/wren/data/", L"ref-1");
    CComBSTR path, data, reference;
    EXPECT_OK(dtm.GetAppPath(&path));
    EXPECT_OK(dtm.GetAppDataPath(&data));
    EXPECT_OK(dtm.GetCommunicationReference(&reference));
    EXPECT_EQ(path.str(), L"/opt/wren/");
    EXPECT_EQ(data.str(), L"/opt/wren/data/");
    EXPECT_EQ(reference.str(), L"ref-1");
    CComBSTR again;
    EXPECT_OK(dtm.GetAppDataPath(&again));
    // Both texts are alive at this point, so different addresses prove two allocations.
    EXPECT_NE(again.m_str, data.m_str) << "a new text for every caller";
    EXPECT_HR(E_POINTER, dtm.GetAppPath(nullptr));
}

// Gives the device DTM a configuration read straight from the test data, without registry or
// installation, so these tests depend on that one file.
class ConfigurationAccess : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto configuration = std::make_unique<DtmConfiguration>();
        configuration->RegisterElementClasses();
        ASSERT_OK(configuration->LoadConfiguration(std::wstring(WREN_DTMLIB_TESTDATA) + L"/DtmConfiguration.xml"));
        // The device DTM takes over the configuration and keeps it for the rest of the test.
        dtm.UseConfiguration(std::move(configuration));
    }
    TestDeviceDtm dtm;
};

TEST_F(ConfigurationAccess, ElementsSectionsAndUseCaseNamesOfTheLoadedConfiguration)
{
    CComBSTR xml;
    EXPECT_OK(dtm.GetElementXml(CComBSTR(L"featureSection"), CComBSTR(L"isWired"), &xml));
    // The element comes back as its own XML text, attributes in the order of the file.
    EXPECT_EQ(xml.str(), L"<feature name=\"isWired\" module=\"DTMWrenRev1.IsWired\"/>");
    CComBSTR section;
    EXPECT_OK(dtm.GetSectionXml(CComBSTR(L"featureSection"), &section));
    EXPECT_NE(section.str().find(L"<featureSection>"), std::wstring::npos);
    CComBSTR name;
    // Two use cases in the test data share this id, and the search stops at the first.
    EXPECT_OK(dtm.GetUseCaseNameByID(CComBSTR(L"200"), &name));
    EXPECT_EQ(name.str(), L"ConfigureSensor") << "the first of two with that id";
}

TEST_F(ConfigurationAccess, MissingSectionsElementsAndUseCases)
{
    CComBSTR xml;
    EXPECT_HR(E_FAIL, dtm.GetElementXml(CComBSTR(L"featureSection"), CComBSTR(L"noSuchFeature"), &xml));
    EXPECT_HR(E_FAIL, dtm.GetElementXml(CComBSTR(L"noSuchSection"), CComBSTR(L"isWired"), &xml));
    EXPECT_HR(E_FAIL, dtm.GetSectionXml(CComBSTR(L"noSuchSection"), &xml));
    CComBSTR name;
    // An unknown use case is not an error, unlike a missing section or element: the call succeeds
    // with an empty text.
    EXPECT_OK(dtm.GetUseCaseNameByID(CComBSTR(L"999"), &name));
    EXPECT_EQ(name.str(), L"");
    EXPECT_NE(name.m_str, nullptr) << "an empty text, not null";
}

TEST(CDeviceDtmBase, ConfigurationAccessWithoutAConfigurationFails)
{
    TestDeviceDtm dtm;
    wren::test::LogCapture capture(log4cxx::Level::getError());
    CComBSTR xml, section, name;
    EXPECT_HR(E_FAIL, dtm.GetElementXml(CComBSTR(L"featureSection"), CComBSTR(L"isWired"), &xml));
    EXPECT_HR(E_FAIL, dtm.GetSectionXml(CComBSTR(L"featureSection"), &section));
    EXPECT_HR(E_FAIL, dtm.GetUseCaseNameByID(CComBSTR(L"100"), &name));
    // One error line for each of the three calls, so none fails silently.
    EXPECT_EQ(capture.Messages().size(), 3u);
}

TEST(CDeviceDtmBase, LoggingMethodsWriteUnderTheCallersLoggerAtTheirLevel)
{
    // The text passed as `source` is the name of the logger, so the test listens on a logger of
    // that name.
    const auto logger = log4cxx::Logger::getLogger("WrenBoTestSource");
    auto appender = std::make_shared<wren::test::CaptureAppender>();
    logger->addAppender(appender);
    // Lets all three levels through, whatever the root logger is set to.
    logger->setLevel(log4cxx::Level::getDebug());
    TestDeviceDtm dtm;
    CComBSTR source(L"WrenBoTestSource");
    EXPECT_OK(dtm.Fatal(source, CComBSTR(L"fatal text")));
    EXPECT_OK(dtm.Error(source, CComBSTR(L"error text")));
    EXPECT_OK(dtm.Debug(source, CComBSTR(L"debug text")));
    // With the threshold at error, the next debug text has to be dropped although the call still
    // succeeds. That is why three events are expected from four calls.
    logger->setLevel(log4cxx::Level::getError());
    EXPECT_OK(dtm.Debug(source, CComBSTR(L"not written")));
    const auto events = appender->Events();
    // Loggers live as long as the process, so the appender is taken off before the first ASSERT
    // could leave the test.
    logger->removeAppender(appender);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].level, log4cxx::Level::FATAL_INT);
    EXPECT_EQ(events[0].message, "fatal text");
    EXPECT_EQ(events[1].level, log4cxx::Level::ERROR_INT);
    EXPECT_EQ(events[2].level, log4cxx::Level::DEBUG_INT);
    EXPECT_EQ(events[2].message, "debug text");
}

TEST(CDeviceDtmBase, RecordInformationIsMissingWithoutTheTypeLibrary)
{
    TestDeviceDtm dtm;
    wren::test::LogCapture capture(log4cxx::Level::getError());
    IRecordInfo* record = nullptr;
    // Without a type library the record map has no entry for the name, so the call fails and the
    // output stays null.
    EXPECT_HR(E_FAIL, dtm.GetRecordInfo(CComBSTR(L"DataItem"), &record));
    EXPECT_EQ(record, nullptr);
    EXPECT_EQ(
        capture.Messages(),
        std::vector<std::string>{"CDeviceDtmBase::GetRecordInfo Unable to find item from _RecordMap for DataItem"});
}

// --- The road of a new instance: environment, transaction manager, release ------------------

class NewInstanceRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        object = MakeComObject<TestBusinessObject>();
        ASSERT_TRUE(object);
        // A shared flag, copied out of the object so that it can still be read after the object is
        // destroyed.
        destroyed = object->destroyed;
        dtm = object.p;
        generic2 = object.p;
        // The closing backslash is there for the environment test, which expects it to be dropped.
        frame->SetXmlSchemaPath(L"/fdt/Schemas\\");
    }
    void TearDown() override
    {
        // Whatever the test did, the object is taken down and gone.
        if (object && object->Device().GetDtmState() != DtmState::Zombie) {
            // A release is refused in some states, the online ones for instance, so the object is
            // put into one that allows it, wherever the test stopped.
            if (object->Device().GetDtmState() != DtmState::EnvironmentSet) {
                object->Device().SetDtmState(DtmState::EnvironmentSet);
            }
            VARIANT_BOOL released = VARIANT_FALSE;
            // Starts the release; Release then waits for its end. An object that is a zombie
            // already was released by the test, and only the wait is left.
            EXPECT_OK(dtm->PrepareToRelease(&released));
        }
        Release();
    }
    // Drops the test's references and waits until the object and its worker are gone.
    void Release()
    {
        // SetUp may have failed before there was an object.
        if (!object) return;
        TestDeviceDtm& device = object->Device();
        // The cookie turns 0 when the release notification has run. The worker's notification
        // arrives on this thread as a message, so the wait has to pump; a plain sleep would hold
        // it up.
        EXPECT_TRUE(wren::test::PumpUntil([&] { return device.GenericDtmCookie() == 0; })) << "never notified";
        // The worker may outlast the notification, so the manager's end is awaited too, unless
        // none was ever created.
        EXPECT_TRUE(wren::test::PumpUntil([&] { return !device.managerCreated || device.managerDestroyed; }));
        // All three pointers refer to the same object, and each holds a reference. `device` must
        // not be used after the last one is gone.
        dtm.Release();
        generic2.Release();
        object.Release();
        // Fails if something still holds a reference, such as an interface table entry that was
        // not revoked.
        EXPECT_TRUE(wren::test::PumpUntil([&] { return destroyed->load(); })) << "the business object stays alive";
    }
    std::int32_t State() { return StateOf(CComQIPtr<IGenericDtm>(dtm.p)); }

    // Declared first so that it is destroyed last: the interface pointers below are released while
    // the thread is still in its apartment.
    wren::test::ApartmentScope apartment;
    InstalledDtm installed;  // the environment needs the configuration
    CComPtr<FakeFrame> frame = FakeFrame::Create();
    std::shared_ptr<std::atomic<bool>> destroyed;
    CComPtr<CComObject<TestBusinessObject>> object;
    CComQIPtr<IDtm> dtm;
    CComQIPtr<IGenericDtm2> generic2;
    CComBSTR tag{L"wren-1"};
};

TEST_F(NewInstanceRoad, EnvironmentTakesTheFramesInterfacesAndStartsTheTransactionManager)
{
    ASSERT_OK(CComQIPtr<IPersistStreamInit>(dtm.p)->InitNew());
    EXPECT_EQ(State(), 1);
    VARIANT_BOOL locked = VARIANT_TRUE;
    EXPECT_OK(generic2->IsDataSetLocked(&locked));
    EXPECT_EQ(locked, VARIANT_FALSE) << "no data-set handler before the environment";

    VARIANT_BOOL taken = VARIANT_FALSE;
    EXPECT_OK(dtm->Environment(tag, frame, &taken));
    // The call returns S_OK whether or not the environment is taken, so the flag and the state
    // have to be looked at as well.
    EXPECT_EQ(taken, VARIANT_TRUE);
    EXPECT_EQ(State(), 2);
    TestDeviceDtm& device = object->Device();
    EXPECT_EQ(device.FrameSchemaPath(), L"/fdt/Schemas") << "one trailing backslash dropped";
    // The frame's container is kept by cookie in the interface table, so that another thread can
    // fetch a pointer valid for itself.
    EXPECT_NE(device.ContainerCookie(), 0u);
    ASSERT_NE(device.GetTransactionManager(), nullptr);
    EXPECT_EQ(device.GetTransactionManager()->GetOwner(), &device);
    EXPECT_TRUE(device.GetTransactionManager()->IsRunning());
    // rfind from position 0 can only match at the start, so this tests the prefix.
    EXPECT_EQ(device.MutexName().rfind(L"Global\\", 0), 0u);
    // OpenMutexW does not create anything, so a handle proves that the environment made the mutex.
    HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, device.MutexName().c_str());
    EXPECT_NE(mutex, nullptr) << "the method hosts' mutex exists";
    if (mutex != nullptr) CloseHandle(mutex);

    // The same query failed to find a lock handler before; with the environment taken, locking
    // goes through to the frame. The lock is given back for the rest of the test.
    EXPECT_OK(generic2->LockDataSet(&locked));
    EXPECT_EQ(locked, VARIANT_TRUE);
    EXPECT_OK(generic2->IsDataSetLocked(&locked));
    EXPECT_EQ(locked, VARIANT_TRUE);
    EXPECT_OK(generic2->UnlockDataSet(&locked));

    wren::test::LogCapture capture(log4cxx::Level::getError());
    // A second environment is refused in state 2, with S_OK and a false answer, and the refusal is
    // logged as an error.
    EXPECT_OK(dtm->Environment(tag, frame, &taken));
    EXPECT_EQ(taken, VARIANT_FALSE);
    EXPECT_TRUE(Contains(capture.Messages(), "CDeviceDtmBase::Environment state machine failed, current state = 2"));
}

TEST_F(NewInstanceRoad, PrepareToReleaseStopsAndForgetsTheManagerWhoseWorkerNotifiesOnTheFramesThread)
{
    ASSERT_OK(CComQIPtr<IPersistStreamInit>(dtm.p)->InitNew());
    VARIANT_BOOL answer = VARIANT_FALSE;
    ASSERT_OK(dtm->Environment(tag, frame, &answer));
    TestDeviceDtm& device = object->Device();
    ASSERT_NE(device.GetTransactionManager(), nullptr);
    // Copied before the release, to look for the mutex by name afterwards.
    const std::wstring mutexName = device.MutexName();

    EXPECT_OK(dtm->PrepareToRelease(&answer));
    EXPECT_EQ(answer, VARIANT_TRUE);
    EXPECT_EQ(State(), 11);
    // The device DTM drops its pointer at once, while the worker may still be finishing; it ends
    // on its own after the notification.
    EXPECT_EQ(device.GetTransactionManager(), nullptr) << "forgotten once told to stop";
    // A named mutex lives as long as a handle to it is open, so a null result means that the
    // device DTM has closed its own.
    HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, mutexName.c_str());
    EXPECT_EQ(mutex, nullptr) << "the mutex is gone";
    if (mutex != nullptr) CloseHandle(mutex);

    ASSERT_TRUE(
        wren::test::PumpUntil([&] { return frame->Recorder().Count(L"IDtmEvents::OnPreparedToRelease") == 1; }));
    const auto notified = frame->Recorder().Last(L"IDtmEvents::OnPreparedToRelease");
    ASSERT_TRUE(notified.has_value());
    EXPECT_EQ(notified->args, std::vector<std::wstring>{L"wren-1"});
    // The worker starts the notification, but the frame's events must be called in the frame's
    // apartment, which here is the thread of the test.
    EXPECT_EQ(notified->thread, std::this_thread::get_id()) << "on the frame's thread";
    // Both table entries are revoked by the notification, which ends the references to the
    // business object and to the container.
    EXPECT_EQ(device.GenericDtmCookie(), 0u);
    EXPECT_EQ(device.ContainerCookie(), 0u);
    VARIANT_BOOL locked = VARIANT_TRUE;
    EXPECT_OK(generic2->IsDataSetLocked(&locked));
    EXPECT_EQ(locked, VARIANT_FALSE) << "the data-set handler is gone";
}

TEST_F(NewInstanceRoad, WithoutATransactionManagerPrepareToReleaseNotifiesByItself)
{
    // Set before the environment is taken, because that is when the manager would be created.
    object->Device().createsManager = false;
    ASSERT_OK(CComQIPtr<IPersistStreamInit>(dtm.p)->InitNew());
    VARIANT_BOOL answer = VARIANT_FALSE;
    ASSERT_OK(dtm->Environment(tag, frame, &answer));
    wren::test::LogCapture capture(log4cxx::Level::getError());
    EXPECT_OK(dtm->PrepareToRelease(&answer));
    EXPECT_EQ(answer, VARIANT_TRUE);
    EXPECT_TRUE(Contains(capture.Messages(), "CDeviceDtmBase::PrepareToRelease Transaction Manager Null"));
    // Checked without pumping any messages: with no worker to wait for, the notification is sent
    // within PrepareToRelease itself. The missing manager is logged, but the release succeeds.
    EXPECT_EQ(frame->Recorder().Count(L"IDtmEvents::OnPreparedToRelease"), 1u) << "at once";
}

TEST_F(NewInstanceRoad, OnlineStatesRefusePrepareToReleaseAndKeepTheManager)
{
    ASSERT_OK(CComQIPtr<IPersistStreamInit>(dtm.p)->InitNew());
    VARIANT_BOOL answer = VARIANT_FALSE;
    ASSERT_OK(dtm->Environment(tag, frame, &answer));
    // Forced, without a real connection, to reach a state that refuses the release.
    object->Device().SetDtmState(DtmState::CommunicationSet);
    EXPECT_OK(dtm->PrepareToRelease(&answer));
    EXPECT_EQ(answer, VARIANT_FALSE);
    // A refusal must change nothing: the instance goes on working, so it still needs its manager,
    // and the frame must not be told that it may let go.
    EXPECT_NE(object->Device().GetTransactionManager(), nullptr);
    EXPECT_EQ(frame->Recorder().Count(L"IDtmEvents::OnPreparedToRelease"), 0u);
    object->Device().SetDtmState(DtmState::EnvironmentSet);  // the release of TearDown
}

// What Environment does with a frame that lacks a part.
struct EnvironmentCase {
    const char* name;
    // Takes one part away from an otherwise complete frame.
    std::function<void(FakeFrame&)> prepare;
    VARIANT_BOOL answer;
    // The state after the call: 1 when the environment was refused, 2 when it was taken.
    std::int32_t state;
    const char* logged;  // an error line that begins so
};

TEST_F(NewInstanceRoad, EnvironmentWithPartsOfTheFrameMissing)
{
    // The order matters, as the cases share one object. The two refusals leave it in state 1, from
    // which the next attempt can start; the case without dialogs succeeds and moves on to state 2,
    // so it has to be last.
    const EnvironmentCase cases[] = {
        {"no events", [](FakeFrame& f) { f.Withdraw(FrameInterface::Events); }, VARIANT_FALSE, 1,
         "CDeviceDtmBase::Environment: Query Interface failed for is DtmEvents hr = "},
        {"no schema path", [](FakeFrame& f) { f.Recorder().SetResult(L"IFdtContainer::GetXmlSchemaPath", E_FAIL); },
         VARIANT_FALSE, 1, "CDeviceDtmBase::Environment : Could not get Schema path from frame. Error Code: "},
        {"no dialogs", [](FakeFrame& f) { f.Withdraw(FrameInterface::Dialog); }, VARIANT_TRUE, 2,
         "CDeviceDtmBase::Environment: Query Interface failed for is IFdtDialog hr = "},
    };
    ASSERT_OK(CComQIPtr<IPersistStreamInit>(dtm.p)->InitNew());
    for (const EnvironmentCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A frame of its own for each case, so that a part withdrawn in one is back in the next.
        CComPtr<FakeFrame> partial = FakeFrame::Create();
        c.prepare(*partial);
        wren::test::LogCapture capture(log4cxx::Level::getError());
        VARIANT_BOOL answer = VARIANT_TRUE;
        EXPECT_OK(dtm->Environment(tag, partial, &answer));
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(State(), c.state);
        // Only the start of the line is compared, since the error code follows it.
        EXPECT_TRUE(ContainsPrefix(capture.Messages(), c.logged));
    }
}

TEST_F(NewInstanceRoad, Environment2WithoutAContainerDoesNothing)
{
    ASSERT_OK(CComQIPtr<IPersistStreamInit>(dtm.p)->InitNew());
    CComQIPtr<IDtm2> dtm2(dtm.p);
    VARIANT_BOOL answer = VARIANT_TRUE;
    EXPECT_OK(dtm2->Environment2(tag, nullptr, CComBSTR(L"<FDT/>"), &answer));
    EXPECT_EQ(answer, VARIANT_FALSE);
    EXPECT_EQ(State(), 1);
    // The refusal comes before any call to a frame. What SetUp does to the frame is not recorded
    // as a call.
    EXPECT_EQ(frame->Recorder().Calls().size(), 0u);
}

// The frame information cannot be read yet: taken as information that does not parse, which
// only the test frame refuses.
TEST_F(NewInstanceRoad, Environment2TakesTheEnvironmentWithoutReadingTheFrameInformation)
{
    ASSERT_OK(CComQIPtr<IPersistStreamInit>(dtm.p)->InitNew());
    VARIANT_BOOL answer = VARIANT_FALSE;
    EXPECT_OK(CComQIPtr<IDtm2>(dtm.p)->Environment2(tag, frame, CComBSTR(L"<FDT/>"), &answer));
    // The schema path set in SetUp is not that of the test frame, so the frame information makes
    // no difference.
    EXPECT_EQ(answer, VARIANT_TRUE);
    EXPECT_EQ(State(), 2);
}

TEST_F(NewInstanceRoad, Environment2FromTheTestFrameIsRefusedAlthoughTheEnvironmentIsTaken)
{
    // This path is what marks the frame as the test frame, unlike the one from SetUp.
    frame->SetXmlSchemaPath(L"C:\\Tools\\ProbeLark\\Schemas\\");
    ASSERT_OK(CComQIPtr<IPersistStreamInit>(dtm.p)->InitNew());
    VARIANT_BOOL answer = VARIANT_TRUE;
    EXPECT_OK(CComQIPtr<IDtm2>(dtm.p)->Environment2(tag, frame, CComBSTR(L"not XML"), &answer));
    // The answer and the state disagree here: the refusal comes after the environment was taken
    // and does not undo it, so a caller that trusts the flag alone misses that the instance is in
    // state 2.
    EXPECT_EQ(answer, VARIANT_FALSE);
    EXPECT_EQ(State(), 2);
    // The comparison ignores case by lowering the stored path itself, so "C:\Tools" is kept as
    // "c:\tools" afterwards, again without the closing backslash.
    EXPECT_EQ(object->Device().FrameSchemaPath(), L"c:\\tools\\probelark\\schemas") << "lower-cased in place";
}

}  // namespace
