// GUI objects embedded by a frame double: Init and what each failure leaves bound, the deferred
// initialisation that creates the screen factory's window, the requested size, the COM identity.
#include "DtmLib/gui/tests/GuiTestSupport.h"

#include "DtmLib/config/UseCaseDefinitions.h"

#include "platform/threading/Synchronization.h"
#include "platform/windows/MessageWait.h"
#include "testsupport/HResultChecks.h"
#include "testsupport/LogCapture.h"
#include "testsupport/MainApartment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

// COM is entered as a single-threaded apartment, the model that ActiveX controls with windows of
// their own expect from the thread that pumps their messages.
WREN_TEST_MAIN_APARTMENT(COINIT_APARTMENTTHREADED);

namespace wren::test {
namespace {

using ::testing::ElementsAre;

using GuiActivation = GuiObjectTest;

// Where Init stops, what it logs, and what stays bound.
struct InitCase {
    const char* name;
    // Changes the doubles of a fresh environment before Init runs, so that one step of Init fails.
    std::function<void(GuiEnvironment&)> arrange;
    int functionId;
    VARIANT_BOOL result;
    const char* log;  // an error text, or null
    bool registered;  // RegisterActiveX reached the business object
    bool posted;      // the deferred initialisation ran (a window was created)
};

// Every row expects registered to be true, the failing ones included: Init registers with the
// business object before it looks for the frame or the use case. The case in which nothing is
// registered is the separate test below.
TEST(GuiActivationTable, InitStopsAtEachFailurePointAndKeepsWhatWasBound)
{
    const InitCase cases[] = {
        {"no frame application",
         [](GuiEnvironment& t) { t.dtm->SetObjectAnswer(L"IGenericDtm::GetFrameApplication", nullptr); }, 17,
         VARIANT_FALSE, "IDtmActiveXControl::Init GetFrameApplication failed ", true, false},
        {"frame without IFdtContainer",
         [](GuiEnvironment& t) {
             // Answers with the business object itself, which is a valid COM object but no
             // container. The pointer is therefore not null, and Init gets past the null check and
             // fails at QueryInterface instead.
             t.dtm->SetObjectAnswer(L"IGenericDtm::GetFrameApplication", static_cast<IGenericDtm*>(t.dtm.p));
         },
         17, VARIANT_FALSE, "IDtmActiveXControl::Init QueryInterface failed for _ContainerPtr", true, false},
        {"function call not parsed",
         [](GuiEnvironment& t) { t.dtm->Recorder().SetResult(L"IGenericDtm::Parse", E_FAIL); }, 17, VARIANT_FALSE,
         nullptr, true, false},
        {"function id 0", [](GuiEnvironment&) {}, 0, VARIANT_FALSE, nullptr, true, false},
        {"function id without a use case", [](GuiEnvironment&) {}, 99, VARIANT_FALSE,
         "IDtmActiveXControl::Init no use case for function id 99", true, false},
        {"a configured function", [](GuiEnvironment&) {}, 17, VARIANT_TRUE, nullptr, true, true},
    };
    for (const InitCase& row : cases) {
        SCOPED_TRACE(row.name);
        GuiEnvironment t;
        row.arrange(t);
        // Capturing starts after arrange, so the texts checked below come from Init and the
        // deferred step, not from the set-up.
        LogCapture log(log4cxx::Level::getError());
        EXPECT_EQ(t.InitAndShow(row.functionId), row.result);
        // A null log leaves the texts unchecked; it does not claim that nothing was logged.
        if (row.log != nullptr) {
            EXPECT_TRUE(log.Contains(row.log)) << ::testing::PrintToString(log.Errors());
        }
        EXPECT_EQ(t.dtm->Recorder().Count(L"IGenericDtm::RegisterActiveX"), row.registered ? 1u : 0u);
        EXPECT_EQ(t.control->_DtmWindow != nullptr, row.posted);
        EXPECT_EQ(std::count(WindowScript::Current().calls.begin(), WindowScript::Current().calls.end(), "Create"),
                  row.posted ? 1 : 0);
        // Whatever was bound, the release lets the business object and the frame go.
        EXPECT_EQ(t.Release(), VARIANT_TRUE);
        // The release has to undo the registration exactly once even where Init reported failure,
        // or the business object would keep a control that never came up.
        EXPECT_EQ(t.dtm->Recorder().Count(L"IGenericDtm::ReleaseActiveX"), 1u);
    }
}

TEST_F(GuiActivation, InitWithoutTheBusinessObjectsInterfaceRegistersNothing)
{
    LogCapture log(log4cxx::Level::getError());
    // Starts as the opposite of the expected value, so the check below proves that Init wrote it.
    VARIANT_BOOL result = VARIANT_TRUE;
    std::wstring id = L"{1}";
    std::wstring call = L"17";
    // The frame double is passed off as an IDtm. This works because every COM interface begins
    // with the IUnknown methods, so Init can still query it and finds no business object
    // interface. The call itself returns success; the refusal is in result.
    EXPECT_OK(
        activeX->Init(id.data(), call.data(), reinterpret_cast<IDtm*>(static_cast<IFdtContainer*>(frame.p)), &result));
    EXPECT_EQ(result, VARIANT_FALSE);
    EXPECT_TRUE(log.Contains("IDtmActiveXControl::Init _GenericDtmPtr is NULL"));
    EXPECT_EQ(dtm->Recorder().Count(L"IGenericDtm::RegisterActiveX"), 0u);
}

TEST_F(GuiActivation, DeferredInitialisationFillsAndCreatesTheFactorysWindow)
{
    ASSERT_EQ(Init(17), VARIANT_TRUE);
    EXPECT_EQ(control->_DtmWindow, nullptr) << "nothing is created before the frame pumps";
    // Init merely posts the creation of the screen, so the window exists once the messages have
    // been handled.
    PumpPendingMessages();
    ASSERT_NE(control->_DtmWindow, nullptr);
    // The exact order matters: the window gets its application path before Initialize and is
    // initialised before Create makes the real window.
    EXPECT_THAT(WindowScript::Current().calls, ElementsAre("constructed", "SetAppPath", "Initialize", "Create"));
    DtmLib::CDtmWindow& window = *control->_DtmWindow;
    EXPECT_EQ(window.useCase->GetName(), L"Overview");
    // The window reads and writes through the control that hosts it, seen as its DtmGui base.
    EXPECT_EQ(window.readWrite, static_cast<DtmLib::DtmGui*>(control));
    EXPECT_EQ(window.nonTabUseCase, 0);
    EXPECT_EQ(window.functionId, 17);
    EXPECT_EQ(window.userLevel, L"maintenance");
    EXPECT_EQ(window.appPath, ProviderFolder());
    EXPECT_TRUE(window.genericDtm);
    EXPECT_TRUE(window.dtmEvents);
    EXPECT_TRUE(window.containerControl);
    EXPECT_EQ(window.configurationHelper, &control->_ConfigurationHelper);
    EXPECT_EQ(control->_CurrentModule, L"Overview");
    EXPECT_FALSE(control->screenCreationInProgress);
    EXPECT_FALSE(control->_Initializing);
    EXPECT_EQ(dtm->Recorder().Count(L"IGenericAuditTrail::StartAuditSequence"), 1u);
    // The screen (400 x 300 with a border) sits at the origin of the control's window, as wide as
    // its client edge and 100 pixels taller.
    RECT placed{};
    // Gives screen coordinates. The two conversions after it treat left/top and right/bottom as
    // one point each, relying on RECT having the layout of two POINTs.
    control->_ScreenObject->GetWindowRect(&placed);
    ::ScreenToClient(control->m_hWnd, reinterpret_cast<POINT*>(&placed.left));
    ::ScreenToClient(control->m_hWnd, reinterpret_cast<POINT*>(&placed.right));
    EXPECT_EQ(placed.left, 0);
    EXPECT_EQ(placed.top, 0);
    EXPECT_EQ(placed.right, 399);
    EXPECT_EQ(placed.bottom, 399);
    EXPECT_EQ(control->_ScrollHelper->displayWidth, 400);  // from the left border on
    EXPECT_EQ(control->_ScrollHelper->displayHeight, 399);
}

TEST(GuiActivationTable, ContainersTheFactoryCannotGiveLeaveTheControlEmpty)
{
    const struct {
        int functionId;
        const char* log;
    } cases[] = {
        {19, "IDtmActiveXControl::CreateRuntimeContainer _DtmWindow is NULL"},
        {20, "IDtmActiveXControl::CreateRuntimeContainer _Window is NULL"},
        {21, "IDtmActiveXControl::CreateRuntimeContainer runTimeClass is NULL"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.functionId);
        GuiEnvironment t;
        LogCapture log(log4cxx::Level::getError());
        // Init succeeds although no screen can be made, because the factory is asked in the
        // deferred step after Init has returned. The failure shows in the log and in the members
        // that stay null.
        EXPECT_EQ(t.InitAndShow(row.functionId), VARIANT_TRUE);
        EXPECT_TRUE(log.Contains(row.log)) << ::testing::PrintToString(log.Errors());
        EXPECT_EQ(t.control->_DtmWindow, nullptr);
        EXPECT_EQ(t.control->_ScreenObject, nullptr);
        // The flag has to be cleared on the failure paths too, not just after a screen was
        // created.
        EXPECT_FALSE(t.control->screenCreationInProgress);
    }
}

TEST_F(GuiActivation, ControlAsksForTheLargestScreenPlusItsMargins)
{
    std::vector<RECT> asked;
    // Listens in on the messages sent to the host window. Returning false leaves a message to its
    // normal handling; the size request alone is recorded and answered.
    windowClass.SetHandler([&](HWND, UINT message, WPARAM, LPARAM lParam, LRESULT* result) {
        if (message != WM_NOTIFY) return false;
        const auto* notice = reinterpret_cast<const NMAXPOSRECT*>(lParam);
        if (notice->hdr.code != AXN_POSRECTCHANGE) return false;
        asked.push_back(notice->rect);
        *result = 0;
        return true;
    });
    // Screens of 300 x 200 and 250 x 260 pixels (and one that is not configured).
    EXPECT_EQ(control->GetDialogTemplateSize(ProviderFolder() + L"\\GuiTestProvider.dll", 700).cx, 300);
    EXPECT_EQ(control->GetDialogTemplateSize(ProviderFolder() + L"\\GuiTestProvider.dll", 700).cy, 200);
    EXPECT_EQ(control->GetDialogTemplateSize(ProviderFolder() + L"\\GuiTestProvider.dll", 701).cx, 250);
    EXPECT_EQ(control->GetDialogTemplateSize(ProviderFolder() + L"\\GuiTestProvider.dll", 701).cy, 260);
    ASSERT_EQ(Init(17), VARIANT_TRUE);
    // No messages were pumped after Init, so the size is requested during Init itself, once, and
    // before the screen exists.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].left, 0);
    EXPECT_EQ(asked[0].top, 0);
    // Width and height are maximised separately and then get their margins: max(300, 250) + 50 =
    // 350 here, and max(200, 260) + 100 = 360 for the bottom edge.
    EXPECT_EQ(asked[0].right, 350);
    EXPECT_EQ(asked[0].bottom, 360);
}

TEST_F(GuiActivation, ProviderFileIsTheLibraryBesideTheApplicationFolder)
{
    ASSERT_EQ(Init(17), VARIANT_TRUE);
    // An application folder with a trailing backslash finds the same library.
    control->_AppPath = ProviderFolder() + L"\\";
    // The same maxima without the margins: 300 comes from template 700 and 260 from template 701,
    // so no single screen has this size.
    const SIZE size = control->GetMaxSize();
    EXPECT_EQ(size.cx, 300);
    EXPECT_EQ(size.cy, 260);
    control->_AppPath = L"/no/such/folder/";
    // A library that cannot be found gives a size of 0 x 0, not an error.
    const SIZE none = control->GetMaxSize();
    EXPECT_EQ(none.cx, 0);
    EXPECT_EQ(none.cy, 0);
}

// The last row repeats function 17 with another invoke id and expects no record: the invoke id,
// not the function, decides whether the control runs in a method host.
TEST(GuiActivationTable, OpenUserInterfaceIsRecordedByOperationalMode)
{
    const struct {
        int functionId;
        const wchar_t* invokeId;
        const wchar_t* key;  // null: nothing recorded
    } cases[] = {
        {17, L"{11111111-2222-3333-4444-555555555555}", L"ONLINE_UI_HANDLE"},
        {18, L"{11111111-2222-3333-4444-555555555555}", L"OFFLINE_UI_HANDLE"},
        {22, L"{11111111-2222-3333-4444-555555555555}", L"ONLINE_UI_HANDLE"},
        {17, L"{85858585-1234-9999-0000-000000000001}", nullptr},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.functionId);
        GuiEnvironment t;
        EXPECT_EQ(t.Init(row.functionId, row.invokeId), VARIANT_TRUE);
        // Both keys are looked up in each row, so a handle stored under the wrong mode fails the
        // test as well as a missing one.
        for (const wchar_t* key : {L"ONLINE_UI_HANDLE", L"OFFLINE_UI_HANDLE"}) {
            const auto stored = t.dtm->ApplicationData(key);
            if (row.key != nullptr && std::wstring(key) == row.key) {
                // Has to stop the test here, since the next line dereferences the stored value.
                ASSERT_TRUE(stored);
                EXPECT_EQ(BstrToWString(stored->bstrVal), row.invokeId);
            } else {
                EXPECT_FALSE(stored) << "key " << ToUtf8(key);
            }
        }
        // A null key doubles as the mark of the method host row. The mode and the mutex go
        // together, and both are settled by Init alone, without pumping.
        EXPECT_EQ(t.control->_IsMethodHostMode, row.key == nullptr);
        EXPECT_EQ(t.control->_MethodMutex != nullptr, row.key == nullptr);
    }
}

TEST(GuiActivationTable, CallbackTimeOutFollowsALongerTransactionTimeOut)
{
    const struct {
        const wchar_t* device;
        // 660000 acts as the lower bound: Quick ends up with the same value as a device that is
        // not known, while Wren is raised to 900000.
        unsigned long timeOut;
    } cases[] = {{L"Wren", 900000}, {L"Quick", 660000}, {L"Unknown", 660000}};
    for (const auto& row : cases) {
        GuiEnvironment t;
        // The device name has to be in place before Init, which works out the time-out from it.
        t.dtm->PutApplicationData(L"PARAM_GET_DTM_NAME", CComVariant(row.device));
        EXPECT_EQ(t.Init(17), VARIANT_TRUE);
        EXPECT_EQ(t.control->_CallbackTimeOut, row.timeOut) << ToUtf8(row.device);
    }
}

TEST_F(GuiActivation, ComMapAnswersTheControlInterfacesButNotTheClassesOwn)
{
    const struct {
        const IID* iid;
        HRESULT expected;
    } cases[] = {
        {&IID_IDispatch, S_OK},
        {&IID_IDtmActiveXControl, S_OK},
        {&IID_IDtmContainerControl, S_OK},
        {&IID_IDtmContainerControl1, S_OK},
        {&IID_IDtmDataExchange, S_OK},
        {&IID_IViewObjectEx, S_OK},
        {&IID_IViewObject2, S_OK},
        {&IID_IViewObject, S_OK},
        {&IID_IOleInPlaceObjectWindowless, S_OK},
        {&IID_IOleInPlaceObject, S_OK},
        {&IID_IOleInPlaceActiveObject, S_OK},
        {&IID_IOleControl, S_OK},
        {&IID_IOleObject, S_OK},
        {&IID_IPersistStreamInit, S_OK},
        {&IID_IDtmGuiContainer, E_NOINTERFACE},
        {&IID_IGenericDtm, E_NOINTERFACE},
    };
    for (const auto& row : cases) {
        // Declared inside the loop so that each row starts with an empty pointer and the reference
        // it obtained is released before the next query.
        CComPtr<IUnknown> answer;
        EXPECT_HR(row.expected, unknown->QueryInterface(*row.iid, reinterpret_cast<void**>(&answer)))
            << ToUtf8(GuidToString(*row.iid));
    }
    // Error info support is answered independently of QueryInterface: IDtmGuiContainer is refused
    // above but supported here, and for IDtmActiveXControl it is the other way round.
    EXPECT_OK(control->InterfaceSupportsErrorInfo(IID_IDtmGuiContainer));
    EXPECT_HR(S_FALSE, control->InterfaceSupportsErrorInfo(IID_IDtmActiveXControl));
}

TEST_F(GuiActivation, UserMessageKeywordsMapToMessageBoxValues)
{
    const auto& map = control->UserMessageMap();
    // Pins the size of the table, so adding or removing a keyword means changing this number too.
    EXPECT_EQ(map.size(), 17u);
    // The numbers are those of the Windows message box: MB_YESNOCANCEL is 3, IDYES is 6 and
    // MB_ICONSTOP is 16.
    EXPECT_EQ(map.at(L"buttonsYesNoCancel"), 3);
    EXPECT_EQ(map.at(L"buttonYes"), 6);
    EXPECT_EQ(map.at(L"messageStop"), 16);
    // An unknown keyword has no entry, so code that looks one up must handle its absence; at()
    // would throw.
    EXPECT_EQ(map.count(L"buttonMaybe"), 0u);
}

}  // namespace
}  // namespace wren::test
