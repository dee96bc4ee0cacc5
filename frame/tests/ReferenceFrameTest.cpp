// The frame's answers to the DTM: user dialogs answered from a script, the terminal or the
// default button, the data-set lock, and what the DTM reports kept for the session.

#include "frame/ReferenceFrame.h"

#include "testsupport/HResultChecks.h"

#include "FrameTestSupport.h"

#include "platform/automation/ComBstr.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using wren::frame::DialogAnswers;
using wren::frame::ReferenceFrame;

// The default, buttonCancel, is not one of the Yes and No buttons offered. The tests script only
// those two, so an answer of buttonCancel shows that the frame fell back to the default.
constexpr wchar_t kQuestion[] =
    L"<FDT xmlns=\"x-schema:FDTUserMessageSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">"
    L"<FDTUserMessage title=\"Warning\" messageType=\"messageQuestion\" messageButtons=\"buttonsYesNo\" "
    L"messageDefault=\"buttonCancel\"><TextLine fdt:string=\"Proceed?\"/></FDTUserMessage></FDT>";

using wren::test::File;

// Each test gets its own frame and sink, so answers, locks and recorded state do not carry over
// from one test to the next.
class ReferenceFrameTest : public ::testing::Test {
protected:
    void SetUp() override { frame->SetConsole({sink.get(), sink.get(), false}); }

    // The button the frame answers the question with.
    std::wstring Ask()
    {
        CComBSTR answer;
        EXPECT_OK(frame->UserDialog(CComBSTR(L"wren-1"), CComBSTR(kQuestion), &answer));
        // A null BSTR must not reach the wstring constructor, which needs a valid pointer, so it
        // becomes an empty string and ends as "(no answer)".
        const std::wstring text = answer ? std::wstring(answer) : std::wstring();
        const std::wstring key = L"resultMessage=\"";
        const std::size_t at = text.find(key);
        if (at == std::wstring::npos) return L"(no answer)";
        // Takes what lies between the quotes: for resultMessage="buttonNo" the key is 15
        // characters, so the value starts at at + 15 and runs 8 characters to the closing quote.
        return text.substr(at + key.size(), text.find(L'"', at + key.size()) - at - key.size());
    }

    // Declared before the frame, so it is destroyed after it: the frame holds the raw stream
    // pointer given to SetConsole.
    File sink{std::tmpfile()};
    CComPtr<CComObject<ReferenceFrame>> frame = MakeComObject<ReferenceFrame>();
};

TEST_F(ReferenceFrameTest, DialogsAreAnsweredFromTheirSourceThenWithTheDefaultButton)
{
    // One answer, one empty line, then end of input. The size passed to fmemopen leaves out the
    // terminating NUL, giving 11 bytes, and the array must outlive the stream that reads it.
    char typed[] = "buttonYes\n\n";
    File terminal(fmemopen(typed, sizeof typed - 1, "r"));
    struct Case {
        const char* source;
        DialogAnswers answers;
        std::vector<std::wstring> expected;
    };
    // Each source is asked more often than it has answers: the script runs out after one, and the
    // terminal gives buttonYes, then an empty line, then end of input, the last two both yielding
    // the default.
    Case cases[] = {
        {"default", DialogAnswers::Defaults(), {L"buttonCancel", L"buttonCancel"}},
        {"script", DialogAnswers::Scripted({L"buttonNo"}), {L"buttonNo", L"buttonCancel"}},
        {"terminal", DialogAnswers::FromTerminal(terminal.get()), {L"buttonYes", L"buttonCancel", L"buttonCancel"}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.source);
        frame->SetDialogAnswers(c.answers);
        for (const std::wstring& expected : c.expected) EXPECT_EQ(Ask(), expected);
    }
    // 2 + 2 + 3 questions over the three cases: changing the source of answers does not clear the
    // record.
    EXPECT_EQ(frame->State().dialogs.size(), 7u);
    EXPECT_EQ(frame->State().dialogs.front(), L"Warning: Proceed?");
}

TEST_F(ReferenceFrameTest, ScriptedAnswerGoesBeforeTheOthers)
{
    frame->SetDialogAnswers(DialogAnswers::Scripted({L"buttonNo"}));
    // Set after the script, yet used first and only once; the script's own answer is still there
    // for the second question.
    frame->AnswerNextDialog(L"buttonYes");
    EXPECT_EQ(Ask(), L"buttonYes");
    EXPECT_EQ(Ask(), L"buttonNo");
}

// The frame answered every close request with yes and closed nothing.
TEST_F(ReferenceFrameTest, CloseRequestIsGrantedOnlyWhenTheViewCloses)
{
    // Starts as true so that the check fails if the frame leaves the result unwritten.
    VARIANT_BOOL closed = VARIANT_TRUE;
    ASSERT_OK(frame->CloseActiveXControlRequest(CComBSTR(L"gui-1"), &closed));
    EXPECT_EQ(closed, VARIANT_FALSE) << "no view shown";
    std::vector<std::wstring> asked;
    // The closer's return value decides the answer. It holds a reference to the local list, while
    // the frame outlives the test body, so no close may be requested after this test returns.
    frame->SetViewCloser([&](const std::wstring& invokeId) {
        asked.push_back(invokeId);
        return invokeId == L"gui-1";
    });
    ASSERT_OK(frame->CloseActiveXControlRequest(CComBSTR(L"gui-2"), &closed));
    EXPECT_EQ(closed, VARIANT_FALSE);
    ASSERT_OK(frame->CloseActiveXControlRequest(CComBSTR(L"gui-1"), &closed));
    EXPECT_EQ(closed, VARIANT_TRUE);
    EXPECT_EQ(asked, (std::vector<std::wstring>{L"gui-2", L"gui-1"}));
}

TEST_F(ReferenceFrameTest, UnreadableUserMessageIsRefused)
{
    // In turn: no text, XML that breaks off, and well-formed XML of another schema.
    for (const wchar_t* message : {L"", L"<FDT", L"<FDT xmlns=\"x-schema:Other.xml\"><Other/></FDT>"}) {
        CComBSTR answer;
        EXPECT_HR(E_INVALIDARG, frame->UserDialog(CComBSTR(L"wren-1"), CComBSTR(message), &answer));
        EXPECT_FALSE(answer);
    }
}

TEST_F(ReferenceFrameTest, DataSetIsLockedOnceUntilUnlocked)
{
    VARIANT_BOOL result = VARIANT_FALSE;
    ASSERT_OK(frame->LockDataSet(CComBSTR(L"wren-1"), &result));
    EXPECT_EQ(result, VARIANT_TRUE);
    ASSERT_OK(frame->LockDataSet(CComBSTR(L"wren-1"), &result));
    EXPECT_EQ(result, VARIANT_FALSE) << "locked twice";
    ASSERT_OK(frame->UnlockDataSet(CComBSTR(L"wren-1"), &result));
    EXPECT_EQ(result, VARIANT_TRUE);
    ASSERT_OK(frame->UnlockDataSet(CComBSTR(L"wren-1"), &result));
    EXPECT_EQ(result, VARIANT_FALSE) << "nothing to unlock";
    // The data set is unlocked at this point, so the refusal that follows comes from this setting
    // alone. The call still succeeds; only the result says no.
    frame->SetDataSetLockAnswer(false);
    ASSERT_OK(frame->LockDataSet(CComBSTR(L"wren-1"), &result));
    EXPECT_EQ(result, VARIANT_FALSE);
}

TEST_F(ReferenceFrameTest, ReportsAreKeptForTheSession)
{
    ASSERT_OK(frame->OnOnlineStateChanged(CComBSTR(L"wren-1"), VARIANT_TRUE));
    ASSERT_OK(frame->OnErrorMessage(CComBSTR(L"wren-1"), CComBSTR(L"Received a Timeout Error")));
    ASSERT_OK(frame->OnUploadFinished(CComBSTR(L"u1"), VARIANT_TRUE));
    ASSERT_OK(frame->OnDownloadFinished(CComBSTR(L"d1"), VARIANT_FALSE));
    // Progress is shown when its percentage changes.
    for (SHORT percent : {10, 10, 50, 100}) {
        ASSERT_OK(frame->OnProgress(CComBSTR(L"wren-1"), CComBSTR(L"Upload"), percent, VARIANT_TRUE));
    }
    ASSERT_OK(frame->OnProgress(CComBSTR(L"wren-1"), CComBSTR(L"Upload"), 100, VARIANT_FALSE));
    const wren::frame::FrameState& state = frame->State();
    EXPECT_EQ(state.online, true);
    EXPECT_EQ(state.errorMessages, std::vector<std::wstring>{L"Received a Timeout Error"});
    // Using at makes the test fail by exception if the identifier was never recorded.
    EXPECT_EQ(state.uploadsFinished.at(L"u1"), true);
    EXPECT_EQ(state.downloadsFinished.at(L"d1"), false);
    // Of 10, 10, 50 and 100 the repeated 10 is not shown, and neither is the closing call, which
    // stays at 100.
    EXPECT_EQ(state.progressShown, 3);
    // The frame hosts no user interface.
    VARIANT_BOOL opened = VARIANT_TRUE;
    ASSERT_OK(frame->OpenActiveXControlRequest(CComBSTR(L"wren-1"), CComBSTR(L"<call/>"), &opened));
    EXPECT_EQ(opened, VARIANT_FALSE);
}

}  // namespace
