// PrepareToRelease of a GUI object: refusals while work is under way, the question about unwritten
// values, the order in which the control takes itself apart, and the close without a window.
#include "DtmLib/gui/tests/GuiTestSupport.h"

#include "platform/threading/Synchronization.h"
#include "platform/windows/MessageWait.h"
#include "testsupport/HResultChecks.h"
#include "testsupport/LogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace wren::test {
namespace {

using ::testing::ElementsAre;

constexpr wchar_t kOwnHostInvokeId[] = L"{85858585-1234-9999-0000-000000000001}";

// Whether the named mutex of a running method is still held somewhere in the process.
bool MethodMutexExists()
{
    HANDLE probe = CreateMutexW(nullptr, FALSE, L"Wren-1::METHOD");
    const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
    CloseHandle(probe);
    return existed;
}

// The calls the window got from the first one named on.
std::vector<std::string> CallsFrom(const std::string& first)
{
    const auto& calls = WindowScript::Current().calls;
    const auto at = std::find(calls.begin(), calls.end(), first);
    return {at, calls.end()};
}

TEST(GuiClosing, UnwrittenValuesAreAskedAbout)
{
    const struct {
        const char* name;
        std::optional<std::wstring> answer;  // null: the frame cannot show the question
        HRESULT dialogResult;
        VARIANT_BOOL closed;
        bool applied;
    } cases[] = {
        {"Yes writes and closes", L"buttonYes", S_OK, VARIANT_TRUE, true},
        {"No closes without writing", L"buttonNo", S_OK, VARIANT_TRUE, false},
        {"Cancel keeps the control open", L"buttonCancel", S_OK, VARIANT_FALSE, false},
        {"a question that cannot be shown keeps the edits", std::nullopt, E_FAIL, VARIANT_FALSE, false},
        {"no answer keeps the edits", std::nullopt, S_OK, VARIANT_FALSE, false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        GuiEnvironment t;
        ASSERT_EQ(t.InitAndShow(17), VARIANT_TRUE);
        WindowScript::Current().dirty = true;
        t.dtm->SetTextAnswer(L"IGenericDtm::ShowUserDialog", row.answer);
        if (FAILED(row.dialogResult)) t.dtm->Recorder().SetResult(L"IGenericDtm::ShowUserDialog", row.dialogResult);
        EXPECT_EQ(t.Release(), row.closed);
        const auto question = t.dtm->Recorder().Last(L"IGenericDtm::ShowUserDialog");
        ASSERT_TRUE(question);
        EXPECT_THAT(question->args, ElementsAre(L"messageQuestion", L"buttonsYesNoCancel", L"buttonCancel",
                                                L"INFORMATION", L"DIRTY_ITEM_WARNING"));
        const auto& calls = WindowScript::Current().calls;
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "OnButtonApplyAll"), row.applied ? 1 : 0);
        EXPECT_EQ(t.control->_DtmWindow != nullptr, row.closed == VARIANT_FALSE);
        if (row.closed == VARIANT_FALSE) {
            // Still working: reads go on, and a later answer closes it.
            t.dtm->SetTextAnswer(L"IGenericDtm::ShowUserDialog", L"buttonNo");
            t.dtm->Recorder().ClearResult(L"IGenericDtm::ShowUserDialog");
            EXPECT_EQ(t.Release(), VARIANT_TRUE);
        }
    }
}

TEST(GuiClosing, ForcedCloseDoesNotAskAgain)
{
    GuiEnvironment t;
    ASSERT_EQ(t.InitAndShow(17), VARIANT_TRUE);
    WindowScript::Current().dirty = true;
    t.control->_ForceClose = true;
    EXPECT_EQ(t.Release(), VARIANT_TRUE);
    EXPECT_EQ(t.dtm->Recorder().Count(L"IGenericDtm::ShowUserDialog"), 0u);
}

TEST(GuiClosing, ControlTakesItselfApartInOrder)
{
    GuiEnvironment t;
    ASSERT_EQ(t.InitAndShow(17), VARIANT_TRUE);
    WindowScript::Current().parameterChanged = 1;
    ASSERT_EQ(t.Release(), VARIANT_TRUE);
    EXPECT_THAT(CallsFrom("IsDirty"), ElementsAre("IsDirty", "StopSubscription", "StopSubscription",
                                                  "IsParameterChanged", "PrepareToRelease", "Destroy", "destroyed"));
    EXPECT_EQ(t.control->_DtmWindow, nullptr);
    EXPECT_EQ(t.control->_ScreenObject, nullptr);
    EXPECT_FALSE(t.control->_Active);
    // The frame saves the changed parameters, then hears that the user interface closed.
    EXPECT_EQ(t.frame->Recorder().Last(L"IFdtContainer::SaveRequest")->args.at(0), L"Wren-1");
    EXPECT_EQ(t.frame->Recorder().Last(L"IDtmEvents::OnApplicationClosed")->args.at(0),
              L"{11111111-2222-3333-4444-555555555555}");
    EXPECT_EQ(t.dtm->Recorder().Count(L"IGenericAuditTrail::EndAuditSequence"), 1u);
    EXPECT_EQ(t.dtm->Recorder().Count(L"IGenericDtm::ReleaseActiveX"), 1u);
    ASSERT_TRUE(t.dtm->ApplicationData(L"ONLINE_UI_HANDLE"));
    EXPECT_EQ(BstrToWString(t.dtm->ApplicationData(L"ONLINE_UI_HANDLE")->bstrVal), L"");
    // Reads asked for afterwards are refused at once.
    DtmLib::ItemCollection items;
    items.Add(DtmLib::Item(L"pv"));
    DtmLib::ItemValueResultCollection results;
    EXPECT_HR(E_ABORT, t.control->ReadItems(std::wstring(L"AFTER"), items, results));
    EXPECT_EQ(t.dtm->Recorder().Count(L"IGenericDtm2::ReadAsync2"), 0u);
}

TEST(GuiClosing, UnchangedParametersAreNotSavedAndAFailedSaveIsLogged)
{
    {
        GuiEnvironment t;
        ASSERT_EQ(t.InitAndShow(17), VARIANT_TRUE);
        ASSERT_EQ(t.Release(), VARIANT_TRUE);
        EXPECT_EQ(t.frame->Recorder().Count(L"IFdtContainer::SaveRequest"), 0u);
    }
    GuiEnvironment t;
    ASSERT_EQ(t.InitAndShow(17), VARIANT_TRUE);
    WindowScript::Current().parameterChanged = 1;
    t.frame->SetSaveRequestAnswer(VARIANT_FALSE);
    LogCapture log(log4cxx::Level::getError());
    EXPECT_EQ(t.Release(), VARIANT_TRUE) << "closing goes on";
    EXPECT_TRUE(log.Contains("IDtmActiveXControl::UnInitializeControl SaveRequest failed hr = 0x00000000, result = 0"));
}

TEST(GuiClosing, ReleaseIsRefusedWhileTheScreenIsBeingCreated)
{
    GuiEnvironment t;
    VARIANT_BOOL during = VARIANT_TRUE;
    WindowScript::Current().onInitialize = [&] { EXPECT_OK(t.activeX->PrepareToRelease(&during)); };
    ASSERT_EQ(t.InitAndShow(17), VARIANT_TRUE);
    EXPECT_EQ(during, VARIANT_FALSE);
    EXPECT_EQ(t.control->_CloseAttempts, 1);
    WindowScript::Current().onInitialize = nullptr;
    EXPECT_EQ(t.Release(), VARIANT_TRUE);
}

TEST(GuiClosing, MethodHostWithSimulatedIOInProgressRefuses)
{
    GuiEnvironment t;
    ASSERT_EQ(t.InitAndShow(22, kOwnHostInvokeId), VARIANT_TRUE);
    t.dtm->PutApplicationData(L"SimulateIOInProgress", CComVariant(true));
    MessageBoxScript::Answer(IDOK);
    EXPECT_EQ(t.Release(), VARIANT_FALSE);
    const auto boxes = MessageBoxScript::History();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"Method execution is in progress, cannot close user interface");
    EXPECT_EQ(boxes[0].caption, L"IO_IN_PROGRESS_TITLE");
    t.dtm->PutApplicationData(L"SimulateIOInProgress", CComVariant(false));
    EXPECT_EQ(t.Release(), VARIANT_TRUE);
    EXPECT_FALSE(MethodMutexExists());
}

TEST(GuiClosing, MethodHostAsksItsHostToCloseAndGivesTheMutexBack)
{
    GuiEnvironment t;
    ASSERT_EQ(t.InitAndShow(22, kOwnHostInvokeId), VARIANT_TRUE);
    EXPECT_TRUE(MethodMutexExists());
    ASSERT_EQ(t.Release(), VARIANT_TRUE);
    EXPECT_FALSE(MethodMutexExists());
    // The host is the window the control sits in.
    MSG msg{};
    ASSERT_TRUE(
        PeekMessageW(&msg, t.host, DtmLib::WM_DTM_CLOSE_METHOD_HOST, DtmLib::WM_DTM_CLOSE_METHOD_HOST, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 0u);
    EXPECT_EQ(msg.lParam, 0);
    EXPECT_FALSE(t.dtm->ApplicationData(L"ONLINE_UI_HANDLE")) << "a method host keeps no open-UI record";
}

// The close of a control that has no window releases the method mutex and the open-UI record too.
TEST(GuiClosing, CloseWithoutAWindowReleasesTheMutexAndTheOpenUserInterfaceRecord)
{
    {
        GuiEnvironment t;
        ASSERT_EQ(t.InitAndShow(19, kOwnHostInvokeId), VARIANT_TRUE);  // the factory gives no CDtmWindow
        ASSERT_EQ(t.control->_DtmWindow, nullptr);
        EXPECT_TRUE(MethodMutexExists());
        EXPECT_EQ(t.Release(), VARIANT_TRUE);
        EXPECT_FALSE(MethodMutexExists());
        EXPECT_EQ(t.dtm->Recorder().Count(L"IGenericDtm::ReleaseActiveX"), 1u);
        EXPECT_EQ(t.frame->Recorder().Count(L"IDtmEvents::OnApplicationClosed"), 1u);
    }
    GuiEnvironment t;
    ASSERT_EQ(t.InitAndShow(19), VARIANT_TRUE);
    ASSERT_TRUE(t.dtm->ApplicationData(L"ONLINE_UI_HANDLE"));
    EXPECT_EQ(t.Release(), VARIANT_TRUE);
    EXPECT_EQ(BstrToWString(t.dtm->ApplicationData(L"ONLINE_UI_HANDLE")->bstrVal), L"");
}

TEST(GuiClosing, CloseRequestGoesToTheFrame)
{
    GuiEnvironment t;
    ASSERT_EQ(t.InitAndShow(17), VARIANT_TRUE);
    CComPtr<IDtmContainerControl1> closer;
    ASSERT_OK(t.unknown->QueryInterface(IID_IDtmContainerControl1, reinterpret_cast<void**>(&closer)));
    EXPECT_OK(closer->CloseContainerControl());
    EXPECT_EQ(t.frame->Recorder().Last(L"IFdtActiveX::CloseActiveXControlRequest")->args.at(0),
              L"{11111111-2222-3333-4444-555555555555}");
    t.frame->SetActiveXAnswer(VARIANT_FALSE);
    LogCapture log(log4cxx::Level::getError());
    EXPECT_HR(S_FALSE, closer->CloseContainerControl());
    EXPECT_TRUE(log.Contains(
        "IDtmActiveXControl::CloseContainerControl CloseActiveXControlRequest failed, hr = 0x00000000, result = 0"));
}

}  // namespace
}  // namespace wren::test
