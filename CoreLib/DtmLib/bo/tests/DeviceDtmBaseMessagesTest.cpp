// What reaches the user and the frame (user dialogs, progress, error messages), the validation
// of typed values by the configured validators, and the accessors of what the frame gave.
#include "DtmLib/bo/DeviceDtmBase.h"

#include "DeviceDtmTestSupport.h"
#include "testsupport/LogCapture.h"

#include "platform/loader/Loader.h"
#include "platform/text/Utf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <thread>

using namespace DtmLib;
using namespace wren::test;
using wren::test::FrameInterface;

namespace {

// Drives a device DTM through its COM interfaces with a recording frame behind it, and checks what
// passes between the two. Tests call TakeEnvironment to give the object its frame, and some also
// call before it to pin down what happens without one. Calls that reach the frame are read back
// from its recorder by method name, with the instance tag wren-1 as first argument. The validation
// test looks elsewhere: it reads call counters kept inside a separately loaded validator library.
constexpr wchar_t kMessageNamespaces[] =
    L"xmlns:m='x-schema:FDTUserMessageSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'";
constexpr wchar_t kMessage[] = L"m:FDT/m:FDTUserMessage";

class Messages : public InstalledObject {
protected:
    // Sends one fixed question, so tests differ only in how the frame behaves. pressed is
    // overwritten even when the call fails: the answer starts out null and then reads as empty
    // text.
    HRESULT ShowUserDialog(std::wstring& pressed)
    {
        CComBSTR answer;
        const HRESULT hr = As<IGenericDtm>()->ShowUserDialog(CComBSTR(L"messageQuestion"), CComBSTR(L"buttonsYesNo"),
                                                             CComBSTR(L"buttonNo"), CComBSTR(L"Confirm"),
                                                             CComBSTR(L"Really?"), &answer);
        pressed = answer.str();
        return hr;
    }
};

// --- User dialogs ---------------------------------------------------------------------------

TEST_F(Messages, TheUserDialogIsTheTemplateCompletedAndTheAnswerIsThePressedButton)
{
    TakeEnvironment();
    // The frame answers buttonYes while the question's default is buttonNo, so a result taken from
    // the default instead of the answer would fail.
    frame->SetUserDialogAnswer(DialogAnswer(L"buttonYes"));
    std::wstring pressed;
    EXPECT_OK(ShowUserDialog(pressed));
    EXPECT_EQ(pressed, L"buttonYes");
    const auto asked = frame->Recorder().Last(L"IFdtDialog::UserDialog");
    ASSERT_TRUE(asked.has_value());
    EXPECT_EQ(asked->args[0], L"wren-1");
    // The prefixes m and fdt belong to this reader only. The message's elements and the string
    // attribute sit in namespaces, so a path without prefixes would not find them.
    const XmlReader message(asked->args[1], kMessageNamespaces);
    ASSERT_TRUE(message.Loaded());
    EXPECT_EQ(message.Attribute(kMessage, L"messageType"), L"messageQuestion");
    EXPECT_EQ(message.Attribute(kMessage, L"messageButtons"), L"buttonsYesNo");
    EXPECT_EQ(message.Attribute(kMessage, L"messageDefault"), L"buttonNo");
    EXPECT_EQ(message.Attribute(kMessage, L"title"), L"Confirm");
    EXPECT_EQ(message.Attribute(L"m:FDT/m:FDTUserMessage/m:TextLine", L"fdt:string"), L"Really?");

    // A frame that labels the instance has the label head the title.
    VARIANT_BOOL labelled = VARIANT_FALSE;
    ASSERT_OK(As<IDtm2>()->SetSystemGuiLabel(
        CComBSTR(L"<FDT xmlns=\"x-schema:DTMSystemGuiLabelSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">"
                 L"<SystemGuiLabel fdt:systemGuiLabel=\"TT-101\"/></FDT>"),
        &labelled));
    EXPECT_OK(ShowUserDialog(pressed));
    EXPECT_EQ(XmlReader(frame->Recorder().Last(L"IFdtDialog::UserDialog")->args[1], kMessageNamespaces)
                  .Attribute(kMessage, L"title"),
              L"TT-101 Confirm");
}

TEST_F(Messages, UserDialogsNeedTheFramesDialogInterface)
{
    CComBSTR answer;
    EXPECT_HR(E_FAIL, As<IGenericDtm>()->UserDialog(CComBSTR(DialogAnswer(L"x").c_str()), &answer))
        << "before the environment";
    // Withdrawn before the environment is taken, so the object never meets a frame that offers the
    // dialog.
    frame->Withdraw(FrameInterface::Dialog);
    TakeEnvironment();
    // Starts with text so that the empty result below shows it was overwritten by the failed call.
    std::wstring pressed = L"as it was";
    EXPECT_HR(E_FAIL, ShowUserDialog(pressed));
    EXPECT_EQ(pressed, L"");
}

TEST_F(Messages, AFailingFrameDialogIsPassedOn)
{
    TakeEnvironment();
    frame->Recorder().SetResult(L"IFdtDialog::UserDialog", E_ABORT);
    // Must exist before the call, since it collects what is logged during its lifetime.
    wren::test::LogCapture capture(log4cxx::Level::getError());
    std::wstring pressed;
    EXPECT_HR(E_ABORT, ShowUserDialog(pressed));
    const std::vector<std::string> errors = capture.Messages();
    // Both layers log, the inner UserDialog and the ShowUserDialog that calls it, while E_ABORT
    // passes through unchanged. The texts are matched whole and in either order, so rewording a
    // log line breaks this test.
    EXPECT_NE(std::find(errors.begin(), errors.end(), "CDeviceDtmBase::UserDialog Failed"), errors.end());
    EXPECT_NE(std::find(errors.begin(), errors.end(), "CDeviceDtmBase::ShowUserDialog 4 arguments : Failed"),
              errors.end());
}

// --- Progress and errors --------------------------------------------------------------------

TEST_F(Messages, ProgressReachesTheFrameLimitedTo100)
{
    // No frame is there to hear this call. The count at the end proves it was neither sent nor
    // kept for later: four rows give four calls, not five.
    Dtm().ShowProgress(50, L"before the environment", VARIANT_TRUE);
    TakeEnvironment();
    // Values up to 100 pass through unchanged, and 150 is cut to 100. The frame's side is compared
    // as text because the recorder stores arguments as strings.
    const std::pair<unsigned, const wchar_t*> rows[] = {{0, L"0"}, {40, L"40"}, {100, L"100"}, {150, L"100"}};
    for (const auto& [percentage, shown] : rows) {
        Dtm().ShowProgress(percentage, L"Print:Reading level", VARIANT_TRUE);
        const auto call = frame->Recorder().Last(L"IDtmEvents::OnProgress");
        ASSERT_TRUE(call.has_value());
        EXPECT_EQ(call->args, (std::vector<std::wstring>{L"wren-1", L"Print:Reading level", shown, L"true"}));
    }
    EXPECT_EQ(frame->Recorder().Count(L"IDtmEvents::OnProgress"), std::size(rows));
}

TEST_F(Messages, ErrorMessagesReachTheFrameExceptEmptyOnes)
{
    TakeEnvironment();
    CComQIPtr<IGenericDtm2> generic2 = As<IGenericDtm2>();
    // S_FALSE is a success code, so a caller testing with SUCCEEDED sees no error here although
    // nothing was sent.
    EXPECT_HR(S_FALSE, generic2->ReportErrorMessageToFrame(CComBSTR(L"")));
    EXPECT_HR(S_FALSE, generic2->ReportErrorMessageToFrame(nullptr));
    EXPECT_EQ(frame->Recorder().Count(L"IDtmEvents::OnErrorMessage"), 0u);
    EXPECT_OK(generic2->ReportErrorMessageToFrame(CComBSTR(L"Device not found")));
    const auto call = frame->Recorder().Last(L"IDtmEvents::OnErrorMessage");
    ASSERT_TRUE(call.has_value());
    EXPECT_EQ(call->args, (std::vector<std::wstring>{L"wren-1", L"Device not found"}));
}

TEST_F(Messages, AWorkerThreadReportsAnErrorThroughTheFramesThread)
{
    TakeEnvironment();
    std::atomic<bool> done{false};
    TestDeviceDtm& dtm = Dtm();
    // The worker enters its own single-threaded apartment, so its report starts on a different
    // thread from the one the frame lives on.
    std::thread worker([&] {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        dtm.ReportErrorToFrame(L"Upload failed");
        CoUninitialize();
        done = true;
    });
    // This thread has to keep pumping while the worker reports, because the call is delivered
    // here. Joining first would block the very thread the worker is waiting for.
    EXPECT_TRUE(PumpUntil([&] { return done.load(); }));
    worker.join();
    const auto call = frame->Recorder().Last(L"IDtmEvents::OnErrorMessage");
    ASSERT_TRUE(call.has_value());
    EXPECT_EQ(call->args, (std::vector<std::wstring>{L"wren-1", L"Upload failed"}));
    // The recorder notes the thread of each call. It must be the test's thread, not the worker's.
    EXPECT_EQ(call->thread, std::this_thread::get_id());
}

// --- Validation -----------------------------------------------------------------------------

// The calls each test validator received so far: RefuseNegative, RefuseAll, CountCalls.
std::array<int, 3> ValidatorCalls()
{
    const HMODULE library =
        LoadLibrary(wren::utf8::ToWide(std::string(WREN_BO_VALIDATORS_DIR) + "/BoTestValidators").c_str());
    std::array<int, 3> calls{};
    // A library or export that cannot be found yields zeros. Rows that expect calls then fail,
    // while rows expecting {0, 0, 0} still match on their counts.
    if (library == nullptr) return calls;
    const auto read = reinterpret_cast<void (*)(int*, int*, int*)>(GetProcAddress(library, "BoTestValidatorCalls"));
    if (read != nullptr) read(&calls[0], &calls[1], &calls[2]);
    return calls;
}

TEST_F(Messages, ValidatorsOfTheItemRunInOrderUntilOneRefuses)
{
    struct Row {
        const wchar_t* item;
        double value;
        HRESULT result;
        VARIANT_BOOL accepted;
        const wchar_t* message;  // null: none
        // Calls made by this row alone, in the order ValidatorCalls returns them.
        std::array<int, 3> calls;
    };
    // For level, -1 is refused by the first validator, so CountCalls is not reached: {1, 0, 0}.
    // With 5 both run: {1, 0, 1}. For two_refusing, 2 passes RefuseNegative and is stopped by
    // RefuseAll, whose message is the one returned. Items with no validator to run accept the
    // value, and unbound does so with S_FALSE instead of S_OK.
    const Row rows[] = {
        {L"level", -1, S_OK, VARIANT_FALSE, L"level must not be negative", {1, 0, 0}},
        {L"level", 5, S_OK, VARIANT_TRUE, nullptr, {1, 0, 1}},
        {L"two_refusing", -2, S_OK, VARIANT_FALSE, L"two_refusing must not be negative", {1, 0, 0}},
        {L"two_refusing", 2, S_OK, VARIANT_FALSE, L"refused by RefuseAll", {1, 1, 0}},
        {L"plain", -1, S_OK, VARIANT_TRUE, nullptr, {0, 0, 0}},
        {L"no_such_item", -1, S_OK, VARIANT_TRUE, nullptr, {0, 0, 0}},
        {L"undefined_validator", -1, S_OK, VARIANT_TRUE, nullptr, {0, 0, 0}},
        {L"unbound", 1, S_FALSE, VARIANT_TRUE, nullptr, {0, 0, 0}},
    };
    CComQIPtr<IGenericDtm> generic = As<IGenericDtm>();
    for (const Row& row : rows) {
        SCOPED_TRACE(wren::utf8::FromWide(row.item) + " " + std::to_string(row.value));
        // The library's counters are running totals across rows, so each row is judged by the
        // difference.
        const std::array<int, 3> before = ValidatorCalls();
        BSTR message = nullptr;
        // Starts as the opposite of the expected result, so a Validate that leaves it unwritten
        // fails the row.
        VARIANT_BOOL accepted = row.accepted == VARIANT_TRUE ? VARIANT_FALSE : VARIANT_TRUE;
        EXPECT_HR(row.result, generic->Validate(CComBSTR(row.item), CComVariant(row.value), &message, &accepted));
        EXPECT_EQ(accepted, row.accepted);
        EXPECT_EQ(message != nullptr ? std::wstring(message) : L"(none)", row.message ? row.message : L"(none)");
        // The caller owns the returned text. It is null when there is no message, which
        // SysFreeString accepts.
        SysFreeString(message);
        const std::array<int, 3> after = ValidatorCalls();
        EXPECT_EQ((std::array<int, 3>{after[0] - before[0], after[1] - before[1], after[2] - before[2]}), row.calls);
    }
}

// --- What the frame gave --------------------------------------------------------------------

TEST_F(Messages, FrameAccessorsHandOutWhatTheFrameGave)
{
    CComQIPtr<IGenericDtm> generic = As<IGenericDtm>();
    // A non-null marker that is compared but never dereferenced; starting from null could not tell
    // untouched from set to null. It is a raw pointer because a CComPtr would call Release on it.
    IUnknown* untouched = reinterpret_cast<IUnknown*>(this);
    EXPECT_OK(generic->GetFrameApplication(&untouched));
    EXPECT_EQ(untouched, reinterpret_cast<IUnknown*>(this)) << "no frame yet";
    CComBSTR tagBefore;
    EXPECT_OK(generic->GetSystemTag(&tagBefore));
    EXPECT_EQ(tagBefore.m_str, nullptr);

    TakeEnvironment();
    CComPtr<IUnknown> application;
    EXPECT_OK(generic->GetFrameApplication(&application));
    // COM guarantees identity only for the IUnknown obtained by QueryInterface, so the frame is
    // queried for it before the pointers are compared. The cast picks one of its interfaces to
    // start from.
    EXPECT_EQ(application.p, CComQIPtr<IUnknown>(static_cast<IFdtContainer*>(frame.p)).p);
    CComBSTR systemTag;
    EXPECT_OK(generic->GetSystemTag(&systemTag));
    EXPECT_EQ(systemTag.str(), L"wren-1");
    // Each CComBSTR frees its own string, so handing out the same pointer would free it twice.
    EXPECT_NE(systemTag.m_str, tag.m_str) << "a copy";
    CComPtr<IUnknown> communication;
    EXPECT_HR(S_FALSE, generic->GetCommunicationDtm(&communication)) << "no channel yet";
    EXPECT_FALSE(communication);
    CComPtr<IUnknown> manager;
    EXPECT_HR(S_FALSE, generic->GetDtmInstanceManager(&manager));
    EXPECT_FALSE(manager);
}

}  // namespace
