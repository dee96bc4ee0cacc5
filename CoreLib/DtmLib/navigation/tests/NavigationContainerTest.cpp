/*
 * Runs a real navigation container inside an ATL host window, with fakes for the DTM, the frame
 * and the menu control. The fixture creates and attaches the container and prepares the answers of
 * the fake DTM; Open then initialises it with a function id, and the tests pick menu entries or
 * set busy flags on the container. Reads and posted messages finish later, so PumpUntilIdle comes
 * before results that depend on them. What reached the menu and the DTM is read from their call
 * recorders.
 */
#include "DtmLib/gui/tests/GuiTestSupport.h"
#include "DtmLib/navigation/NavigationContainerImpl.h"
#include "DtmLib/sheet/DtmPropertySheet.h"
#include "DtmLib/sheet/tests/SheetTestSupport.h"

#include "platform/atl/AtlHost.h"
#include "platform/loader/Loader.h"
#include "platform/tests/GoldenImage.h"
#include "platform/windows/UserInput.h"
#include "platform/windows/WindowImage.h"
#include "testsupport/HResultChecks.h"
#include "testsupport/LogCapture.h"

#include <gmock/gmock.h>

#include <fstream>

using namespace wren::test;
using ::testing::ElementsAre;

namespace {

// The container template takes the address of this id as an argument, so it has to be an object
// with static storage.
DECLARE_CLSID(WrenTestNavigationContainer, "5C1E7A90-2B44-4D8E-9F31-6A0D2C7B8E60");

// Finds the module by the address of this very function, which works whether the tests are linked
// into a program or a library.
HINSTANCE TestProgramInstance()
{
    HMODULE module = nullptr;
    // The reference count is left unchanged, so the caller has no handle to free.
    GetModuleHandleEx(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                      reinterpret_cast<LPCWSTR>(&TestProgramInstance), &module);
    return module;
}

// A navigation container over template 3010 of this program: the menu control 1203 on the left.
class TestNavigationContainer
    : public DtmLib::NavigationContainerImpl<TestNavigationContainer, &CLSID_WrenTestNavigationContainer>,
      public IDispEventImpl<DtmLib::kNavigationControlId, TestNavigationContainer> {
public:
    enum { IDD = 3010 };
    TestNavigationContainer()
    {
        CalcExtent(m_sizeExtent);
        _PostProcessorSet = DtmLib::PostProcessorSet::Navigation;
    }
    // The dialog template is looked up in the test program's own resources.
    static HINSTANCE GetResourceInstance() { return TestProgramInstance(); }
    static const IID& OwnInterfaceId() { return IID_INavigationContainer; }

    // Window messages go on to the base's map. Event 1 of the menu control arrives at
    // OnLoadDialog, which passes the key to ChangeDialogView; this is the way a pick enters the
    // container.
    BEGIN_MSG_MAP(TestNavigationContainer)
        CHAIN_MSG_MAP(DtmGuiImpl)
    END_MSG_MAP()
    BEGIN_SINK_MAP(TestNavigationContainer)
        SINK_ENTRY(DtmLib::kNavigationControlId, 1, &TestNavigationContainer::OnLoadDialog)
    END_SINK_MAP()
    void OnLoadDialog(BSTR key) { ChangeDialogView(key); }
};

class NavigationContainer : public ::testing::Test {
protected:
    NavigationContainer()
    {
        // Registers the ATL host window class; without it the creation of axWindow below fails.
        AtlAxWinInit();
        wren::ResetUserInputForTesting();
        parent = windowClass.Create(nullptr, WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 760, 420});
        // The wrapper does not own the window, so the handle kept in host stays valid after the
        // constructor.
        CAxWindow axWindow;
        host = axWindow.Create(parent, RECT{0, 0, 740, 400}, nullptr, WS_CHILD | WS_VISIBLE, 0, 100);
        EXPECT_OK(TestNavigationContainer::CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&unknown)));
        EXPECT_OK(AtlAxAttachControl(unknown, host, nullptr));
        EXPECT_OK(unknown->QueryInterface(IID_IDtmActiveXControl, reinterpret_cast<void**>(&activeX)));
        // The downcast holds because the object was created as this class a few lines above. The
        // plain pointer is good for as long as activeX keeps its reference.
        control = static_cast<TestNavigationContainer*>(activeX.p);
        const std::string configuration = [] {
            // Opened in binary mode so that the bytes reach the UTF-8 conversion below unchanged.
            std::ifstream in(wren::utf8::FromWide(SheetDataPath(L"DtmConfiguration.xml")), std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            return text.str();
        }();
        EXPECT_OK(dtm->LoadConfiguration(wren::utf8::ToWide(configuration)));
        LoadTranslations(*dtm, SheetDataPath(L"Languages/1033/string.xml"));
        dtm->SetTextAnswer(L"IGenericDtm::GetAppPath", WREN_SHEET_PROVIDER_DIR);
        // CreateNavigation gives up when this path is missing, so the answer has to be there
        // before Open.
        dtm->SetTextAnswer(L"IGenericDtm::GetAppDataPath", WREN_SHEET_PROVIDER_DIR);
        dtm->SetTextAnswer(L"IGenericDtm::GetSystemTag", L"Wren-1");
        dtm->SetTextAnswer(L"IGenericDtm::GetUserLevel", L"maintenance");
        dtm->PutApplicationData(L"DATA_MODE", CComVariant(true));
        dtm->SetObjectAnswer(L"IGenericDtm::GetFrameApplication", static_cast<IFdtContainer*>(frame.p));
        ParseFunctionCallsAsIds(*dtm);
        // Gives the fake DTM the container as the receiver of its data exchange; the destructor
        // takes it back.
        dtm->SetExchange(static_cast<IDtmDataExchange*>(control));
        // The values are set before any test calls Open, since opening a screen starts the reads.
        dtm->SetReadValue(L"tag", CComVariant(L"TT-0"));
        dtm->SetReadValue(L"descriptor", CComVariant(L"Boiler inlet"));
        dtm->SetReadValue(L"message", CComVariant(L"Hello"));
    }
    ~NavigationContainer() override
    {
        VARIANT_BOOL released = VARIANT_FALSE;
        // If a test leaves unsaved edits behind, the question raised on release is answered with
        // no.
        dtm->SetTextAnswer(L"IGenericDtm::ShowUserDialog", L"buttonNo");
        activeX->PrepareToRelease(&released);
        // Lets work still under way end before the host window is destroyed.
        PumpUntilIdle();
        if (IsWindow(host)) DestroyWindow(host);
        PumpUntilIdle();
        // Taken back while the container still exists, so the DTM is not left with a pointer to a
        // released object.
        dtm->SetExchange(nullptr);
        activeX.Release();
        unknown.Release();
        if (IsWindow(parent)) DestroyWindow(parent);
        wren::PumpPendingMessages();
    }

    void Open(int functionId)
    {
        VARIANT_BOOL result = VARIANT_FALSE;
        // Init takes pointers to writable text, hence named strings and not literals.
        std::wstring call = std::to_wstring(functionId);
        std::wstring invokeId = L"{11111111-2222-3333-4444-555555555555}";
        EXPECT_OK(activeX->Init(invokeId.data(), call.data(), reinterpret_cast<IDtm*>(static_cast<IGenericDtm*>(dtm.p)),
                                &result));
        // The frame grants the control the whole host.
        ::MoveWindow(control->m_hWnd, 0, 0, 740, 400, TRUE);
        PumpUntilIdle();
    }
    // Waiting for the DTM can queue messages, and handling those can start new reads, so the two
    // alternate until a round handles no message. After 100 rounds it returns without reporting a
    // failure.
    void PumpUntilIdle()
    {
        for (int round = 0; round < 100; ++round) {
            dtm->WaitIdle();
            if (wren::PumpPendingMessages() == 0) return;
        }
    }
    TestNavigationControl& Menu()
    {
        TestNavigationControl* menu = TestNavigationControl::Current();
        // Throwing lets Menu return a reference; the test framework reports the exception as a
        // failure of the test.
        if (menu == nullptr) throw std::runtime_error("no menu");
        return *menu;
    }
    // Null when there is no screen or when the screen is not a property sheet.
    DtmLib::DtmPropertySheet* Sheet() { return dynamic_cast<DtmLib::DtmPropertySheet*>(control->_DtmWindow); }
    // The screen shown, told apart by its window: window handles are never given out twice, while a
    // new screen may well sit at the address of the one freed before it.
    HWND Screen()
    {
        DtmLib::DtmPropertySheet* sheet = Sheet();
        return sheet != nullptr ? sheet->m_hWnd : nullptr;
    }
    // The keys of the ActivateMenu calls in the order made, so the last element is the latest
    // mark.
    std::vector<std::wstring> Activations()
    {
        std::vector<std::wstring> names;
        for (const RecordedCall& call : Menu().Recorder().CallsTo(L"IDtmNavigation::ActivateMenu")) {
            names.push_back(call.args.at(0));
        }
        return names;
    }

    // Members are destroyed in reverse order, so the control classes and the window class declared
    // first outlive the objects that use them.
    TestDtmControlClasses classes;
    TestNavigationControlClasses navigationClasses;
    UiWindowClass windowClass{L"WrenNavigationTest"};
    CComPtr<CompletingDtm> dtm = CompletingDtm::Create();
    CComPtr<FakeFrame> frame = FakeFrame::Create();
    HWND parent = nullptr;
    HWND host = nullptr;
    CComPtr<IUnknown> unknown;
    CComPtr<IDtmActiveXControl> activeX;
    TestNavigationContainer* control = nullptr;
};

TEST_F(NavigationContainer, BindsTheMenuAndMarksTheScreenShown)
{
    // Function 301 belongs to the use case Setup, as the mark checked below shows.
    Open(301);
    EXPECT_EQ(Menu().Recorder().Count(L"IDtmNavigation::Init"), 1u);
    EXPECT_THAT(Menu().Keys(), ElementsAre(L"Setup", L"Messages", L"Overview"));
    EXPECT_EQ(Menu().Active(), L"Setup");
    ASSERT_NE(Sheet(), nullptr);
    RECT menu{};
    ::GetWindowRect(::GetDlgItem(control->m_hWnd, DtmLib::kNavigationControlId), &menu);
    EXPECT_EQ(control->_NavigationLeft, menu.right - menu.left + 10);
    // The sheet's screen rectangle is mapped as two points into the container's client area, the
    // coordinates _NavigationLeft is given in.
    RECT sheet{};
    Sheet()->GetWindowRect(&sheet);
    ::MapWindowPoints(nullptr, control->m_hWnd, reinterpret_cast<POINT*>(&sheet), 2);
    EXPECT_EQ(sheet.left, control->_NavigationLeft);
    // The scrolled area ends at the screen's right edge (and its border): the menu's width was
    // counted twice, so a horizontal scroll bar showed although everything fitted.
    EXPECT_GE(control->_ScrollHelper->displayWidth, sheet.right);
    // One pixel more is allowed for the border.
    EXPECT_LE(control->_ScrollHelper->displayWidth, sheet.right + 1);

    ::RedrawWindow(parent, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    const auto image = wren::RenderWindow(host, true);
    ASSERT_TRUE(image);
    EXPECT_TRUE(MatchesGolden(*image, "navigation-menu-and-screen", 8, 60));
}

TEST_F(NavigationContainer, PickingAnEntrySwitchesTheScreen)
{
    Open(301);
    const HWND first = Screen();
    ASSERT_NE(first, nullptr);
    // The use case Messages has id 302, which differs from 301, so the pick passes the same-screen
    // test and the view changes.
    Menu().Pick(L"Messages");
    PumpUntilIdle();
    EXPECT_EQ(control->_FunctionId, 302);
    ASSERT_NE(Sheet(), nullptr);
    // A different window handle proves that a new sheet was built and not the old one filled
    // again.
    EXPECT_NE(Screen(), first);
    EXPECT_TRUE(Sheet()->HasPage(L"MessageScreen"));
    EXPECT_EQ(Sheet()->GetPageCount(), 1);
    EXPECT_EQ(Menu().Active(), L"Messages");
    EXPECT_FALSE(control->updateInProgress);

    // A click on the menu row picks as well.
    wren::UserInput::Click(::GetDlgItem(control->m_hWnd, DtmLib::kNavigationControlId), POINT{10, 50});
    PumpUntilIdle();
    // The point (10, 50) lies on the row of Overview, whose function id is 304.
    EXPECT_EQ(control->_FunctionId, 304);
    EXPECT_EQ(Menu().Active(), L"Overview");
}

TEST_F(NavigationContainer, SameScreenOrUnknownKeyChangesNothing)
{
    Open(301);
    const HWND first = Screen();
    ASSERT_NE(first, nullptr);
    // Setup is the screen already shown: both ids are 301, so the switch ends before anything is
    // torn down.
    Menu().Pick(L"Setup");
    PumpUntilIdle();
    EXPECT_EQ(Screen(), first);
    // No use case is found for this key, which ends the switch before _FunctionId is touched.
    Menu().Pick(L"NoSuchUseCase");
    PumpUntilIdle();
    EXPECT_EQ(Screen(), first);
    EXPECT_EQ(control->_FunctionId, 301);
    EXPECT_FALSE(control->updateInProgress);
    // A valid pick must still work: had either early exit left updateInProgress set, this one
    // would be refused.
    Menu().Pick(L"Messages");
    PumpUntilIdle();
    EXPECT_EQ(control->_FunctionId, 302);
}

TEST_F(NavigationContainer, PickWhileBusyIsRefusedAndTheMenuSetBack)
{
    Open(301);
    const HWND first = Screen();
    ASSERT_NE(first, nullptr);
    struct BusyCase {
        const char* name;
        std::function<void(TestNavigationContainer&, bool)> set;
        bool counters;  // the warning lines with the counters are logged
    };
    // Each entry sets one state alone, so a case fails if its condition is missing from the
    // refusal. The last two states refuse the pick without the counter lines.
    const std::vector<BusyCase> cases = {
        {"a read", [](TestNavigationContainer& c, bool on) { c.pendingReads = on ? 1 : 0; }, true},
        {"a write", [](TestNavigationContainer& c, bool on) { c.pendingWrites = on ? 2 : 0; }, true},
        {"initialising", [](TestNavigationContainer& c, bool on) { c._Initializing = on; }, true},
        {"a switch or an apply", [](TestNavigationContainer& c, bool on) { c.updateInProgress = on; }, false},
        {"a read flag", [](TestNavigationContainer& c, bool on) { c.readPending = on; }, false},
    };
    for (const BusyCase& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log(log4cxx::Level::getWarn());
        // The recorders keep the calls of earlier cases, so the counts are compared with those
        // taken here.
        const std::size_t messages = dtm->Recorder().Count(L"IGenericDtm::ShowUserDialog");
        const std::size_t marks = Activations().size();
        c.set(*control, true);
        Menu().Pick(L"Messages");
        // The refusal happens within Pick, so the state can be reset at once and the next case
        // starts idle.
        c.set(*control, false);
        EXPECT_EQ(Screen(), first);
        EXPECT_EQ(control->_FunctionId, 301);
        EXPECT_EQ(dtm->Recorder().Count(L"IGenericDtm::ShowUserDialog"), messages + 1);
        // ASSERT rather than EXPECT, so that back() below is not called on an empty list.
        ASSERT_EQ(Activations().size(), marks + 1);
        EXPECT_EQ(Activations().back(), L"Setup");
        EXPECT_EQ(log.Contains("ChangeDialogView ignored, active read/write progress found; _ReadCounter << "),
                  c.counters);
    }
}

TEST_F(NavigationContainer, CancelledSaveQuestionKeepsTheScreenAndItsEdits)
{
    Open(301);
    const HWND first = Screen();
    ASSERT_NE(first, nullptr);
    TestDtmControl* tag = TestDtmControl::Find(L"tag");
    ASSERT_NE(tag, nullptr);
    // Typing makes the window dirty, without which a pick would not ask about saving.
    tag->TypeText(L"TT-9");
    ASSERT_TRUE(control->_DtmWindow->IsDirty());
    // Cancel has to keep screen and edits; the busy flag must be cleared all the same, as the
    // second pick shows.
    dtm->SetTextAnswer(L"IGenericDtm::ShowUserDialog", L"buttonCancel");
    Menu().Pick(L"Messages");
    PumpUntilIdle();
    ASSERT_EQ(Screen(), first);
    EXPECT_TRUE(control->_DtmWindow->IsDirty());
    EXPECT_FALSE(control->updateInProgress);
    EXPECT_EQ(Menu().Active(), L"Setup");

    // With no as the answer the same pick goes through, so the cancel left nothing behind that
    // blocks it.
    dtm->SetTextAnswer(L"IGenericDtm::ShowUserDialog", L"buttonNo");
    Menu().Pick(L"Messages");
    PumpUntilIdle();
    EXPECT_EQ(control->_FunctionId, 302);
}

TEST_F(NavigationContainer, MenuShowsTheWaitCursorWhileBusy)
{
    Open(301);
    const HWND menu = ::GetDlgItem(control->m_hWnd, DtmLib::kNavigationControlId);
    control->updateInProgress = true;
    wren::UserInput::MoveTo(menu, POINT{20, 60});
    EXPECT_EQ(wren::CursorName(::GetCursor()), L"IDC_WAIT");
    control->updateInProgress = false;
    // Moves by one pixel to get a new cursor message after the flag has changed.
    wren::UserInput::MoveTo(menu, POINT{21, 61});
    EXPECT_EQ(wren::CursorName(::GetCursor()), L"IDC_ARROW");
}

TEST_F(NavigationContainer, ReleaseUninitialisesTheMenu)
{
    Open(301);
    // Looked up before the release, while there is a current menu for Menu() to find.
    TestNavigationControl& menu = Menu();
    VARIANT_BOOL released = VARIANT_FALSE;
    EXPECT_OK(activeX->PrepareToRelease(&released));
    PumpUntilIdle();
    EXPECT_EQ(released, VARIANT_TRUE);
    // Exactly one call: the interface pointer is released after it, so a repeated UnInitialize
    // does not reach the menu again.
    EXPECT_EQ(menu.Recorder().Count(L"IDtmNavigation::Uninitialize"), 1u);
    EXPECT_FALSE(control->Menu()._DtmNavigation);
}

}  // namespace
