// PrepareToRelease of a GUI object: refusals while work is under way, the question about unwritten
// values, the order in which the control takes itself apart, and the close without a window; the
// close request of a method (DtmGui::Close) with the forced end of its host.
#include "DtmLib/gui/tests/GuiTestSupport.h"

#include "platform/threading/Process.h"
#include "platform/threading/Synchronization.h"
#include "platform/windows/MessageWait.h"
#include "testsupport/HResultChecks.h"
#include "testsupport/LogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace wren::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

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
        bool written = true;  // the apply writes every edit
    } cases[] = {
        {"Yes writes and closes", L"buttonYes", S_OK, VARIANT_TRUE, true},
        // The control used to close and drop the edit the device had just refused.
        {"Yes with an edit that is not written keeps the control open", L"buttonYes", S_OK, VARIANT_FALSE, true, false},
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
        const bool written = row.written;
        WindowScript::Current().onApplyAll = [written] { WindowScript::Current().dirty = !written; };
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

// The question said "Send them to the device now?" where Yes stored the edits in the offline data
// set and wrote nothing: it now asks what Yes does.
TEST(GuiClosing, TheQuestionSaysWhereYesPutsTheEdits)
{
    for (const auto& [toDevice, key] :
         {std::pair{true, L"DIRTY_ITEM_WARNING"}, std::pair{false, L"DIRTY_OFFLINE_ITEM_WARNING"}}) {
        SCOPED_TRACE(toDevice);
        GuiEnvironment t;
        ASSERT_EQ(t.InitAndShow(17), VARIANT_TRUE);
        WindowScript::Current().dirty = true;
        WindowScript::Current().dirtyToDevice = toDevice;
        WindowScript::Current().onApplyAll = [] { WindowScript::Current().dirty = false; };
        t.dtm->SetTextAnswer(L"IGenericDtm::ShowUserDialog", L"buttonYes");
        EXPECT_EQ(t.Release(), VARIANT_TRUE);
        const auto question = t.dtm->Recorder().Last(L"IGenericDtm::ShowUserDialog");
        ASSERT_TRUE(question);
        EXPECT_THAT(question->args,
                    ElementsAre(L"messageQuestion", L"buttonsYesNoCancel", L"buttonCancel", L"INFORMATION", key));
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

// The window's PrepareToRelease came after the control had stopped talking to the device, so a
// method could not end what it had started there (a simulation stayed applied).
TEST(GuiClosing, WindowWritesWhileItIsReleasedReachTheDevice)
{
    GuiEnvironment t;
    ASSERT_EQ(t.InitAndShow(17), VARIANT_TRUE);
    std::vector<HRESULT> written;
    WindowScript::Current().onPrepareToRelease = [&] {
        DtmLib::ItemValueCollection values;
        values.Add(DtmLib::ItemValue(L"sensor_write_dev_var_code", CComVariant(0)));
        DtmLib::ItemResultCollection results;
        written.push_back(t.control->WriteItems(values, results));
    };
    ASSERT_EQ(t.Release(), VARIANT_TRUE);
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written.front(), S_OK);
    EXPECT_EQ(t.dtm->Recorder().Count(L"IGenericDtm2::WriteAsync2"), 1u);
}

TEST(GuiClosing, ControlTakesItselfApartInOrder)
{
    GuiEnvironment t;
    ASSERT_EQ(t.InitAndShow(17), VARIANT_TRUE);
    WindowScript::Current().parameterChanged = 1;
    ASSERT_EQ(t.Release(), VARIANT_TRUE);
    // The window is asked to prepare once, while the control can still reach the device: asked
    // again as it went, a method told the user twice what stays in the device.
    EXPECT_THAT(CallsFrom("IsDirty"), ElementsAre("IsDirty", "PrepareToRelease", "StopSubscription", "StopSubscription",
                                                  "IsParameterChanged", "Destroy", "destroyed"));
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

// ---- The close request of a method (the wizard's end, the abort page's Finish)

TEST(GuiClosing, CloseRequestOfAMethod)
{
    constexpr wchar_t kFrameInvokeId[] = L"{11111111-2222-3333-4444-555555555555}";
    constexpr wchar_t kForceKill[] = L"Error while closing method, Do you want to force kill method?";
    constexpr wchar_t kNotResponding[] =
        L"Device appears to be not responding to the request. Do you want to force close method execution?";
    const struct {
        const char* name;
        bool host;                                // in the DTM's own method host
        bool dirty;                               // the wizard holds unwritten values
        bool busy;                                // an operation is under way
        long connection;                          // PARAM_GET_CONNECTION_STATUS
        HRESULT closeResult;                      // of CloseActiveXByInvokeID
        std::vector<int> boxAnswers;              // message boxes (the method host shows its own)
        std::optional<std::wstring> frameAnswer;  // the frame's user dialog
        bool closeAsked;                          // the business object was asked to close the control
        bool ended;                               // the host was ended
        std::vector<std::wstring> boxes;          // captions of the message boxes shown
        std::size_t frameDialogs;                 // user dialogs shown by the frame
    } cases[] = {
        // clang-format off
        {"idle: the business object closes it",
         false, false, false, 1, S_OK, {}, std::nullopt, true, false, {}, 0},
        {"unwritten values, Cancel: stays",
         false, true, false, 1, S_OK, {}, L"buttonCancel", false, false, {}, 1},
        {"unwritten values, No: closes",
         false, true, false, 1, S_OK, {}, L"buttonNo", true, false, {}, 1},
        {"host, unwritten values, No: closes",
         true, true, false, 1, S_OK, {IDNO}, std::nullopt, true, false, {L"INFORMATION"}, 0},
        {"frame, close fails: logged only",
         false, false, false, 1, RPC_E_DISCONNECTED, {}, std::nullopt, true, false, {}, 0},
        {"host, close fails, Yes: the host ends",
         true, false, false, 1, RPC_E_DISCONNECTED, {IDYES}, std::nullopt, true, true, {L"Force kill method host?"}, 0},
        {"host, close fails, No: the host stays",
         true, false, false, 1, RPC_E_DISCONNECTED, {IDNO}, std::nullopt, true, false, {L"Force kill method host?"}, 0},
        {"busy, connected: the I/O message",
         false, false, true, 1, S_OK, {}, std::nullopt, false, false, {}, 1},
        {"busy, disconnected, frame: the I/O message",
         false, false, true, 0, S_OK, {}, std::nullopt, false, false, {}, 1},
        {"host, busy, disconnected, Yes: the host ends",
         true, false, true, 0, S_OK, {IDYES}, std::nullopt, false, true, {L"Communication Failure"}, 0},
        {"host, busy, disconnected, No: the I/O message",
         true, false, true, 0, S_OK, {IDNO, IDOK}, std::nullopt, false, false,
         {L"Communication Failure", L"IO_IN_PROGRESS_TITLE"}, 0},
        // clang-format on
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        GuiEnvironment t;
        const wchar_t* invokeId = row.host ? kOwnHostInvokeId : kFrameInvokeId;
        ASSERT_EQ(t.InitAndShow(22, invokeId), VARIANT_TRUE);
        ASSERT_NE(t.control->_DtmWindow, nullptr);
        WindowScript::Current().dirty = row.dirty;
        t.dtm->PutApplicationData(L"PARAM_GET_CONNECTION_STATUS", CComVariant(static_cast<int>(row.connection)));
        if (FAILED(row.closeResult))
            t.dtm->Recorder().SetResult(L"IGenericDtm::CloseActiveXByInvokeID", row.closeResult);
        t.dtm->SetTextAnswer(L"IGenericDtm::ShowUserDialog", row.frameAnswer);
        for (const int answer : row.boxAnswers) MessageBoxScript::Answer(answer);
        std::vector<UINT> ended;
        SetHostEndHook([&](UINT code) { ended.push_back(code); });
        if (row.busy) t.control->BeginOperation();

        LogCapture log(log4cxx::Level::getError());
        static_cast<DtmLib::DtmGui*>(t.control)->Close();  // as the wizard calls it

        SetHostEndHook({});
        if (row.busy) t.control->EndOperation();
        const auto closes = t.dtm->Recorder().CallsTo(L"IGenericDtm::CloseActiveXByInvokeID");
        EXPECT_EQ(closes.size(), row.closeAsked ? 1u : 0u);
        if (!closes.empty()) {
            EXPECT_EQ(closes[0].args.at(0), invokeId);
        }
        EXPECT_EQ(t.control->_ForceClose, row.closeAsked && row.dirty);
        if (row.ended) {
            EXPECT_THAT(ended, ElementsAre(DtmLib::kMethodHostLostExitCode));
        } else {
            EXPECT_THAT(ended, IsEmpty());
        }
        std::vector<std::wstring> captions;
        for (const MessageBoxInfo& box : MessageBoxScript::History()) {
            captions.push_back(box.caption);
            if (box.caption == L"Force kill method host?") {
                EXPECT_EQ(box.text, kForceKill);
                EXPECT_EQ(box.style, static_cast<UINT>(MB_YESNO | MB_ICONSTOP));
                EXPECT_EQ(box.owner, GetParent(t.control->m_hWnd));
            }
            if (box.caption == L"Communication Failure") {
                EXPECT_EQ(box.text, kNotResponding);
                EXPECT_EQ(box.style, static_cast<UINT>(MB_YESNO | MB_ICONEXCLAMATION));
            }
        }
        EXPECT_EQ(captions, row.boxes);
        const auto dialogs = t.dtm->Recorder().CallsTo(L"IGenericDtm::ShowUserDialog");
        EXPECT_EQ(dialogs.size(), row.frameDialogs);
        if (row.busy && !dialogs.empty()) {
            EXPECT_EQ(dialogs[0].args.at(3), L"IO_IN_PROGRESS_TITLE");
        }
        if (row.ended && row.busy) {
            EXPECT_TRUE(log.Contains("IDtmActiveXControl::Close forcefully terminating method host"));
        }
        if (FAILED(row.closeResult)) {
            EXPECT_TRUE(log.Contains("IDtmActiveXControl::Close CloseActiveXByInvokeID failed hr = 0x80010108"));
        }
        MessageBoxScript::Reset();
        t.dtm->Recorder().ClearResult(L"IGenericDtm::CloseActiveXByInvokeID");
        WindowScript::Current().dirty = false;
    }
}

// Counts the reads delivered to it.
struct CountingReceiver : DtmLib::ReadWriteCallbackInterface {
    void ReadCallbackFunc(DtmLib::ItemValueResultCollection&, std::wstring&, DtmLib::StatusCode) override { ++reads; }
    void WriteCallbackFunc(DtmLib::ItemResultCollection&, std::wstring, DtmLib::StatusCode) override {}
    int reads = 0;
};

// The forced end after a device that stopped answering drops the requests still waiting.
TEST(GuiClosing, ForcedEndOfAHostWithPendingReadsCancelsThem)
{
    GuiEnvironment t;
    ASSERT_EQ(t.InitAndShow(22, kOwnHostInvokeId), VARIANT_TRUE);
    t.dtm->Hold();
    DtmLib::ItemCollection items;
    items.Add(DtmLib::Item(L"pv"));
    CountingReceiver receiver;
    ASSERT_EQ(t.control->AsyncReadItems(L"WAITING", items, &receiver), S_OK);
    ASSERT_EQ(t.control->PendingCallbackCountForTesting(), 1u);
    t.dtm->PutApplicationData(L"PARAM_GET_CONNECTION_STATUS", CComVariant(0));
    MessageBoxScript::Answer(IDYES);
    std::vector<UINT> ended;
    SetHostEndHook([&](UINT code) { ended.push_back(code); });
    t.control->BeginOperation();
    static_cast<DtmLib::DtmGui*>(t.control)->Close();
    t.control->EndOperation();
    SetHostEndHook({});
    EXPECT_THAT(ended, ElementsAre(DtmLib::kMethodHostLostExitCode));
    EXPECT_EQ(t.control->PendingCallbackCountForTesting(), 0u);
    EXPECT_EQ(t.dtm->Recorder().Count(L"IGenericDtm2::RemoveRequestFromQueueByRequestID"), 1u);
    t.dtm->Release();
    t.PumpUntilIdle();
    EXPECT_EQ(receiver.reads, 0);
}

}  // namespace
}  // namespace wren::test
