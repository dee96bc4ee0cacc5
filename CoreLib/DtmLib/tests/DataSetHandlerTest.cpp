// The data-set lock: requests to the frame's container and the frame's notifications.
#include "DtmLib/data/DataSetHandler.h"

#include "testsupport/LogCapture.h"

#include "testsupport/FakeFrame.h"
#include "testsupport/FakeGenericDtm.h"
#include "testsupport/HResultChecks.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace DtmLib;
using wren::test::FakeFrame;
using wren::test::FakeGenericDtm;

namespace {

// The handler under test is created with kOwnTag; notifications with kOtherTag stand for another
// instance. The handler takes non-const pointers, hence the const_casts in the tests; these arrays
// are constant, so writing through such a pointer would be undefined behaviour.
constexpr wchar_t kOwnTag[] = L"Wren-TT-101";
constexpr wchar_t kOtherTag[] = L"Wren-TT-202";

// Connects a handler to a fake frame the way the real one is reached: the frame's container is
// registered in the global interface table and the handler gets only the table and the cookie.
// Tests set the frame's answers, call the handler, and then compare its lock state with the calls
// the frame recorded.
class DataSetHandlerTest : public ::testing::Test {
protected:
    DataSetHandlerTest()
    {
        // The order matters, since the table yields the cookie and the handler needs both. EXPECT
        // is used because the ASSERT macros return from the function, which a constructor does not
        // allow.
        EXPECT_OK(GetGlobalInterfaceTable(&table));
        EXPECT_OK(table->RegisterInterfaceInGlobal(frame->GetUnknown(), IID_IFdtContainer, &cookie));
        handler = std::make_unique<DataSetHandler>(table, cookie, dtm, const_cast<wchar_t*>(kOwnTag));
    }
    ~DataSetHandlerTest() override
    {
        // The handler goes first, so that none is left with a cookie the table no longer knows.
        // The registration holds a reference to the frame, and revoking it lets the frame be
        // released.
        handler.reset();
        EXPECT_OK(table->RevokeInterfaceFromGlobal(cookie));
    }

    std::size_t LockRequests() const { return frame->Recorder().Count(L"IFdtContainer::LockDataSet"); }
    std::size_t UnlockRequests() const { return frame->Recorder().Count(L"IFdtContainer::UnlockDataSet"); }

    // Brings the handler into a state: 1 by a granted lock, 2 by another user's lock.
    void Enter(DataSetLockState state)
    {
        // The state is reached only through the handler's public calls. kDataSetNotLocked has no
        // branch: it relies on a handler that is still unlocked, which the check below confirms. A
        // failing ASSERT leaves this helper only, not the test that called it.
        if (state == kDataSetLockedByMe) {
            frame->SetLockDataSetAnswer(VARIANT_TRUE);
            ASSERT_TRUE(handler->LockDataSet());
        } else if (state == kDataSetLockedByOther) {
            ASSERT_EQ(handler->OnLockDataSet(const_cast<wchar_t*>(kOwnTag), const_cast<wchar_t*>(L"user2")), S_OK);
        }
        ASSERT_EQ(handler->GetLockState(), state);
        // Drops the request made to reach the state, so that a test counts only its own.
        frame->Recorder().Clear();
    }

    CComPtr<FakeFrame> frame = FakeFrame::Create();
    CComPtr<FakeGenericDtm> dtm = FakeGenericDtm::Create();
    CComPtr<IGlobalInterfaceTable> table;
    DWORD cookie = 0;
    std::unique_ptr<DataSetHandler> handler;
};

enum class Operation { Lock, Unlock };

// One row of the state table: the starting state, the call, the frame's answer, and the expected
// result, end state and whether a request reaches the frame at all.
struct LockCase {
    const char* label;
    DataSetLockState from;
    Operation operation;
    VARIANT_BOOL frameAnswer;
    bool result;
    DataSetLockState to;
    bool frameAsked;
};

}  // namespace

TEST_F(DataSetHandlerTest, FollowsTheStateTable)
{
    // VARIANT_TRUE is -1, so 1 equals neither VARIANT_TRUE nor VARIANT_FALSE.
    const VARIANT_BOOL kOne = 1;  // a frame answering "true" the C way
    // Lock and unlock read the answer differently: a lock counts as granted only for VARIANT_TRUE,
    // an unlock for 1 as well. A lock already held, by this handler or by another user, is decided
    // from the state without asking the frame, while an unlock is requested in every state. A
    // refused unlock still returns true when nobody holds the lock, because there was nothing to
    // release.
    const LockCase cases[] = {
        {"lock granted", kDataSetNotLocked, Operation::Lock, VARIANT_TRUE, true, kDataSetLockedByMe, true},
        {"lock refused", kDataSetNotLocked, Operation::Lock, VARIANT_FALSE, false, kDataSetNotLocked, true},
        {"lock answered with 1", kDataSetNotLocked, Operation::Lock, kOne, false, kDataSetNotLocked, true},
        {"lock held already", kDataSetLockedByMe, Operation::Lock, VARIANT_FALSE, true, kDataSetLockedByMe, false},
        {"lock held by another", kDataSetLockedByOther, Operation::Lock, VARIANT_TRUE, false, kDataSetLockedByOther,
         false},
        {"unlock granted", kDataSetLockedByMe, Operation::Unlock, VARIANT_TRUE, true, kDataSetNotLocked, true},
        {"unlock answered with 1", kDataSetLockedByMe, Operation::Unlock, kOne, true, kDataSetNotLocked, true},
        {"unlock refused", kDataSetLockedByMe, Operation::Unlock, VARIANT_FALSE, false, kDataSetLockedByMe, true},
        {"unlock refused, another holds it", kDataSetLockedByOther, Operation::Unlock, VARIANT_FALSE, false,
         kDataSetLockedByOther, true},
        {"unlock refused, nobody holds it", kDataSetNotLocked, Operation::Unlock, VARIANT_FALSE, true,
         kDataSetNotLocked, true},
    };
    for (const LockCase& c : cases) {
        SCOPED_TRACE(c.label);
        // The state lives in the handler, so each row starts with a new one.
        handler = std::make_unique<DataSetHandler>(table, cookie, dtm, const_cast<wchar_t*>(kOwnTag));
        Enter(c.from);
        // Set after Enter, which itself changes the lock answer to VARIANT_TRUE when it acquires
        // the lock.
        frame->SetLockDataSetAnswer(c.frameAnswer);
        frame->SetUnlockDataSetAnswer(c.frameAnswer);
        const bool result = c.operation == Operation::Lock ? handler->LockDataSet() : handler->UnlockDataSet();
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(handler->GetLockState(), c.to);
        // The sum also catches a request of the wrong kind being sent in addition to the right
        // one.
        EXPECT_EQ(LockRequests() + UnlockRequests(), c.frameAsked ? 1u : 0u);
        if (c.frameAsked) {
            const auto call = frame->Recorder().Calls().front();
            EXPECT_EQ(call.args, std::vector<std::wstring>{kOwnTag}) << "the request carries the system tag";
        }
    }
}

TEST_F(DataSetHandlerTest, LockRefusedForAnotherUserNamesThatUser)
{
    // The state is entered before the capture starts, so the exact list below holds only the
    // messages of the refused lock. The user name in it comes from the earlier notification.
    Enter(kDataSetLockedByOther);
    wren::test::LogCapture capture;
    EXPECT_FALSE(handler->LockDataSet());
    EXPECT_EQ(handler->GetHolder(), L"user2");
    EXPECT_EQ(capture.Messages(log4cxx::Level::getDebug()),
              (std::vector<std::string>{"DataSetHandler::LockDataSet Entering ",
                                        "DataSetHandler::LockDataSet Unable to lock data set, because data set "
                                        "locked by user user2",
                                        "DataSetHandler::LockDataSet Leaving "}));
}

TEST_F(DataSetHandlerTest, LockAnsweredWithOneIsNotLoggedAsAFailure)
{
    wren::test::LogCapture capture(log4cxx::Level::getError());
    // An answer of 1 does not grant the lock but logs no error either; only VARIANT_FALSE does. In
    // that message hr = 0 shows that the call itself succeeded and the refusal lies in the answer.
    frame->SetLockDataSetAnswer(1);
    EXPECT_FALSE(handler->LockDataSet());
    EXPECT_TRUE(capture.Messages().empty());
    frame->SetLockDataSetAnswer(VARIANT_FALSE);
    EXPECT_FALSE(handler->LockDataSet());
    EXPECT_EQ(capture.Messages(), std::vector<std::string>{"DataSetHandler::LockDataSet failed hr = 0, result = 0"});
}

// Every session logged "DataSetHandler::UnlockDataSet failed" at error level for the unlock a save
// asks for without holding the lock; only the refusal of a lock held is a failure.
TEST_F(DataSetHandlerTest, UnlockRefusedWithoutTheLockIsNotLoggedAsAFailure)
{
    wren::test::LogCapture capture(log4cxx::Level::getError());
    frame->SetUnlockDataSetAnswer(VARIANT_FALSE);
    EXPECT_TRUE(handler->UnlockDataSet());
    EXPECT_TRUE(capture.Messages().empty());
    // Enter changes only the lock answer, so the frame still refuses the unlock. The capture runs
    // on, and its single message shows that the first refusal added none.
    Enter(kDataSetLockedByMe);
    EXPECT_FALSE(handler->UnlockDataSet());
    EXPECT_EQ(capture.Messages(), std::vector<std::string>{"DataSetHandler::UnlockDataSet failed hr = 0, result = 0"});
}

TEST_F(DataSetHandlerTest, FailingFrameCallsAreLoggedAndReportedFalse)
{
    wren::test::LogCapture capture(log4cxx::Level::getError());
    frame->Recorder().SetResult(L"IFdtContainer::LockDataSet", E_UNEXPECTED);
    EXPECT_FALSE(handler->LockDataSet());
    EXPECT_EQ(handler->GetLockState(), kDataSetNotLocked);
    // This state is entered by a notification, without a call to the frame, so the failing
    // LockDataSet result set above does not get in the way.
    Enter(kDataSetLockedByOther);
    frame->Recorder().SetResult(L"IFdtContainer::UnlockDataSet", E_UNEXPECTED);
    EXPECT_FALSE(handler->UnlockDataSet());
    EXPECT_EQ(handler->GetLockState(), kDataSetLockedByOther);
    // The handler logs the HRESULT as a signed decimal number, so the expected text is built by
    // the same conversion.
    const std::string unexpected = std::to_string(long(E_UNEXPECTED));
    EXPECT_EQ(capture.Messages(),
              (std::vector<std::string>{"DataSetHandler::LockDataSet failed hr = " + unexpected + ", result = 0",
                                        "DataSetHandler::UnlockDataSet failed hr = " + unexpected + ", result = 0"}));
}

TEST_F(DataSetHandlerTest, ContainerMissingFromTheTableAsksNobody)
{
    wren::test::LogCapture capture(log4cxx::Level::getError());
    // No interface is registered under this cookie, so the table answers E_INVALIDARG and the real
    // frame, still registered under its own cookie, must see no request.
    DataSetHandler stale(table, cookie + 1000, dtm, const_cast<wchar_t*>(kOwnTag));
    EXPECT_FALSE(stale.LockDataSet());
    EXPECT_TRUE(stale.UnlockDataSet()) << "nothing was held";
    EXPECT_EQ(LockRequests() + UnlockRequests(), 0u);
    const std::string invalid = std::to_string(long(E_INVALIDARG));
    EXPECT_EQ(capture.Messages(),
              (std::vector<std::string>{
                  "DataSetHandler::LockDataSet getting FdtContainer interface from GIT failed hr = " + invalid,
                  "DataSetHandler::UnlockDataSet getting FdtContainer interface from GIT failed hr = " + invalid}));
}

TEST_F(DataSetHandlerTest, MissingInterfaceTableAsksNobody)
{
    wren::test::LogCapture capture(log4cxx::Level::getError());
    // The capture has to exist before this object, because the missing generic DTM is logged by
    // the constructor. Without a table even an unlock with nothing held returns false, unlike the
    // case of an unknown cookie, where it returns true.
    DataSetHandler orphan(nullptr, cookie, nullptr, const_cast<wchar_t*>(kOwnTag));
    EXPECT_FALSE(orphan.LockDataSet());
    EXPECT_FALSE(orphan.UnlockDataSet());
    EXPECT_EQ(LockRequests() + UnlockRequests(), 0u);
    EXPECT_EQ(capture.Messages(),
              (std::vector<std::string>{"DataSetHandler::DataSetHandler genericDtm is NULL",
                                        "DataSetHandler::LockDataSet GIT pointer is NULL",
                                        "DataSetHandler::UnlockDataSet doesn't have Global Interface Table"}));
}

TEST_F(DataSetHandlerTest, NotificationsOfThisDataSetChangeTheState)
{
    wren::test::LogCapture capture(log4cxx::Level::getInfo());
    EXPECT_EQ(handler->OnLockDataSet(const_cast<wchar_t*>(kOwnTag), const_cast<wchar_t*>(L"user2")), S_OK);
    EXPECT_EQ(handler->GetLockState(), kDataSetLockedByOther);
    EXPECT_EQ(handler->GetHolder(), L"user2");
    // Starts as 0, so VARIANT_TRUE below proves that the handler wrote the answer.
    short result = 0;
    EXPECT_EQ(handler->OnUnlockDataSet(const_cast<wchar_t*>(kOwnTag), const_cast<wchar_t*>(L"user2"), &result), S_OK);
    EXPECT_EQ(result, VARIANT_TRUE);
    EXPECT_EQ(handler->GetLockState(), kDataSetNotLocked);
    EXPECT_EQ(capture.Messages(),
              (std::vector<std::string>{"DataSetHandler::OnLockDataSet systemTag = Wren-TT-101, userName = user2",
                                        "DataSetHandler::OnUnlockDataSet systemTag = Wren-TT-101, userName = user2"}));
}

TEST_F(DataSetHandlerTest, LockNotificationWhileHoldingTheLockIsRefused)
{
    Enter(kDataSetLockedByMe);
    // The handler trusts its own lock over the notification: it answers E_FAIL and keeps its
    // state.
    EXPECT_EQ(handler->OnLockDataSet(const_cast<wchar_t*>(kOwnTag), const_cast<wchar_t*>(L"user2")), E_FAIL);
    EXPECT_EQ(handler->GetLockState(), kDataSetLockedByMe);
    short result = 0;
    // The tag alone decides here; the user name "admin" matches nobody who took the lock.
    EXPECT_EQ(handler->OnUnlockDataSet(const_cast<wchar_t*>(kOwnTag), const_cast<wchar_t*>(L"admin"), &result), S_OK);
    EXPECT_EQ(handler->GetLockState(), kDataSetNotLocked) << "an unlock of this data set always counts";
}

TEST_F(DataSetHandlerTest, NotificationsOfAnotherInstanceLeaveTheStateAlone)
{
    Enter(kDataSetLockedByMe);
    short result = 0;
    // A foreign tag is acknowledged with S_OK and VARIANT_TRUE but changes nothing, so the lock
    // held here survives another instance's unlock.
    EXPECT_EQ(handler->OnUnlockDataSet(const_cast<wchar_t*>(kOtherTag), const_cast<wchar_t*>(L"user2"), &result), S_OK);
    EXPECT_EQ(result, VARIANT_TRUE);
    EXPECT_EQ(handler->GetLockState(), kDataSetLockedByMe);
    EXPECT_EQ(handler->OnLockDataSet(const_cast<wchar_t*>(kOtherTag), const_cast<wchar_t*>(L"user2")), S_OK);
    EXPECT_EQ(handler->GetLockState(), kDataSetLockedByMe);
    EXPECT_TRUE(handler->GetHolder().empty());

    // Repeated from the unlocked state, where a foreign lock taken for our own would show up as
    // kDataSetLockedByOther. A null tag counts as foreign too.
    handler = std::make_unique<DataSetHandler>(table, cookie, dtm, const_cast<wchar_t*>(kOwnTag));
    EXPECT_EQ(handler->OnLockDataSet(const_cast<wchar_t*>(kOtherTag), const_cast<wchar_t*>(L"user2")), S_OK);
    EXPECT_EQ(handler->OnLockDataSet(nullptr, const_cast<wchar_t*>(L"user2")), S_OK);
    EXPECT_EQ(handler->GetLockState(), kDataSetNotLocked);
    // The frame still answers VARIANT_TRUE from Enter above, so the lock is granted, which shows
    // that the ignored notifications do not block it.
    EXPECT_TRUE(handler->LockDataSet());
}
