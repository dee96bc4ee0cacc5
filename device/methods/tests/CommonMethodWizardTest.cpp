// The common method wizard's start: the first page by method identifier, the write-protect and
// lock checks, the lock state read for the lock method and the display mode for the locate.
#include "device/methods/CWrenRev1DtmMethodPage.h"
#include "device/methods/common/CommonMethodWizard.h"
#include "device/methods/tests/MethodFixture.h"

#include "testsupport/LogCapture.h"

#include <gmock/gmock.h>

namespace wren::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// A use case of the common wizard holding every page the start may activate.
void AddStartPages(std::wstring& text)
{
    // MethodCompletePage has order 1, so it is the page a method stays on when its start picks no
    // other. There is no AbortOnError here, which the tests of a failed start rely on.
    const std::wstring pages =
        L"<useCase name=\"StartPages\" id=\"9999\" type=\"CommonMethodWizard\" operationalMode=\"Online\">"
        L"<screenInfo name=\"MethodCompletePage\" order=\"1\" finishButton=\"1\"/>"
        L"<screenInfo name=\"DtmMethodMessage\" order=\"2\"/>"
        L"<screenInfo name=\"HartLockMessage\" order=\"3\"/>"
        L"<screenInfo name=\"DisplayLockDeviceCode\" order=\"4\"/>"
        L"<screenInfo name=\"DeviceDisplayEnabled\" order=\"5\"/>"
        L"<screenInfo name=\"DeviceDisplayDisabled\" order=\"6\"/>"
        L"<screenInfo name=\"MethodCancelPage\" order=\"7\" finishButton=\"1\"/>"
        L"</useCase>";
    // The pages go in just before the first closing tag of the section, so they become one more
    // use case beside the existing ones. A failed assertion returns from this helper only; the
    // calling test still runs on.
    const std::size_t end = text.find(L"</useCaseSection>");
    ASSERT_NE(end, std::wstring::npos);
    text.insert(end, pages);
}

class CommonMethodWizardTest : public MethodFixture {};

TEST_F(CommonMethodWizardTest, StartPageByMethodWriteProtectionAndLock)
{
    // The row with both protection and lock set expects the protection message, which fixes the
    // order of the two checks. For method 0, lock states 0 and 2 differ: 0 lets the method start
    // and 2 stops it, although bit 0 is clear in both. Only the first row expects TRUE.
    const struct {
        int method;
        int writeProtect;
        int lockStatus;
        const wchar_t* page;
        BOOL result;
    } cases[] = {
        // Checked methods: write protection first, then the lock.
        {0, 0, 0, L"MethodCompletePage", TRUE},
        {0, 1, 0, L"DtmMethodMessage", FALSE},
        {0, 0, 2, L"HartLockMessage", FALSE},
        {0, 1, 1, L"DtmMethodMessage", FALSE},
        {125, 0, 1, L"HartLockMessage", FALSE},
        {999, 0, 0, L"MethodCompletePage", FALSE},
        // A named page the method does not hold leaves the first page.
        {138, 0, 0, L"MethodCompletePage", FALSE},
        // The lock method and the locate skip the checks.
        {139, 1, 1, L"DisplayLockDeviceCode", FALSE},
        {520, 1, 1, L"DeviceDisplayEnabled", FALSE},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::Message() << "method " << row.method << " protect " << row.writeProtect << " lock "
                                        << row.lockStatus);
        // Each row starts from a fresh bench, and the state is scripted before Open because
        // opening is what runs the checks.
        Reset();
        SetDeviceState(row.writeProtect, row.lockStatus);
        // Only the row for method 520 depends on this answer: mode 2 leads to
        // DeviceDisplayEnabled, where 0 would lead to DeviceDisplayDisabled. It is scripted for
        // every row to keep the loop uniform.
        bench.ScriptRead(L"lcd_operating_mode", {MethodBench::Value(L"lcd_operating_mode", CComVariant(2))});
        Open(L"StartPages", row.method, AddStartPages);
        // The page is compared before OnInitDialog is called directly below, so this expectation
        // covers what Open alone led to.
        EXPECT_EQ(ActiveName(), row.page);
        // The sheet's own initialisation answered through the wizard's OnInitDialog.
        EXPECT_EQ(static_cast<CommonMethodWizard*>(wizard)->OnInitDialog(), row.result);
    }
}

TEST_F(CommonMethodWizardTest, ChecksReadTheConditionItemsFirst)
{
    // Neither protection nor lock may stop the start here, otherwise the second read would not be
    // certain to happen.
    SetDeviceState(0, 0);
    Open(L"StartPages", 0, AddStartPages);
    // ElementsAre is exact: both conditions are asked for in a single request, as one
    // comma-separated string, and two separate requests would fail.
    EXPECT_THAT(gui.featureLists, ElementsAre(L"IsWriteProtected,IsDeviceLockEnabled"));
    // The trace has to hold these two reads and nothing else, protection before lock. An extra
    // read during the start breaks this test.
    EXPECT_THAT(bench.trace, ElementsAre(L"read:write_protect", L"read:lock_device_status_code"));
}

// The conditions looked only in the cache, which nothing had filled: the method started on its
// first page whatever the device held. Protection and lock that cannot be read stop the method
// with the reason; nothing is written.
TEST_F(CommonMethodWizardTest, ProtectionThatDoesNotReadEndsOnTheAbortPage)
{
    // The top bit of this status is clear, unlike the 0x8... codes below, so a check for negative
    // codes alone would let it pass. The result also carries the value 0, which would read as "not
    // protected" if the status were ignored.
    constexpr std::uint32_t kUpdateFailure = 0x04000008u;
    const struct {
        const char* name;
        std::vector<DtmLib::ItemValueResult> protect;
        std::vector<DtmLib::ItemValueResult> lock;
        const wchar_t* reason;
    } cases[] = {
        {"protection busy",
         {MethodBench::Failure(L"write_protect", 0x800000BAu)},
         {MethodBench::Value(L"lock_device_status_code", CComVariant(0))},
         L"Busy"},
        {"protection with a warning",
         {DtmLib::ItemValueResult(L"write_protect", CComVariant(0), kUpdateFailure)},
         {MethodBench::Value(L"lock_device_status_code", CComVariant(0))},
         L"Update failure"},
        {"lock refused",
         {MethodBench::Value(L"write_protect", CComVariant(0))},
         {MethodBench::Failure(L"lock_device_status_code", 0x800000B7u)},
         L"Access restricted"},
        {"no answer for the lock", {MethodBench::Value(L"write_protect", CComVariant(0))}, {}, L"Unknown Error"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Reset();
        // The descriptions are set after Reset and before Open, since the abort page takes its
        // text while the method opens. The casts are needed because codes from 0x80000000 up do
        // not fit a signed LONG.
        dtm->SetProtocolErrorDescription(static_cast<LONG>(0x800000BAu), L"Busy");
        dtm->SetProtocolErrorDescription(static_cast<LONG>(kUpdateFailure), L"Update failure");
        dtm->SetProtocolErrorDescription(static_cast<LONG>(0x800000B7u), L"Access restricted");
        bench.ScriptRead(L"write_protect", row.protect);
        bench.ScriptRead(L"lock_device_status_code", row.lock);
        // This use case is opened without AddStartPages, as it has an AbortOnError page of its
        // own.
        Open(L"JoinDeviceToNetwork", 125);
        EXPECT_EQ(ActiveName(), L"AbortOnError");
        EXPECT_EQ(ControlName(kMethodMessageControl), row.reason);
        EXPECT_TRUE(bench.writes.empty());
    }
    // A method without an abort page ends on its cancel page.
    Reset();
    // Only the protection read is scripted to fail; that alone is enough to end the method,
    // whatever the lock holds.
    bench.ScriptRead(L"write_protect", {MethodBench::Failure(L"write_protect", 0x800000BAu)});
    Open(L"StartPages", 0, AddStartPages);
    EXPECT_EQ(ActiveName(), L"MethodCancelPage");
}

TEST_F(CommonMethodWizardTest, LocateChoosesThePageByTheDisplayMode)
{
    // Mode 2 counts as on and 0 as off. The three failing rows cover a general failure, busy and
    // an empty answer, and all of them must avoid both display pages, since either would claim a
    // state nobody read.
    const struct {
        const char* name;
        std::vector<DtmLib::ItemValueResult> answer;
        const wchar_t* page;
        bool logged;
    } cases[] = {
        {"display on", {MethodBench::Value(L"lcd_operating_mode", CComVariant(2))}, L"DeviceDisplayEnabled", false},
        {"display off", {MethodBench::Value(L"lcd_operating_mode", CComVariant(0))}, L"DeviceDisplayDisabled", false},
        // A mode that was not read tells nothing: the abort page names the read.
        {"read failed", {MethodBench::Failure(L"lcd_operating_mode")}, L"AbortOnError", true},
        {"busy", {MethodBench::Failure(L"lcd_operating_mode", 0x800000BAu)}, L"AbortOnError", true},
        {"no answer", {}, L"AbortOnError", true},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Reset();
        bench.ScriptRead(L"lcd_operating_mode", row.answer);
        // The capture has to exist before Open, because the error is logged while the wizard
        // initialises.
        LogCapture log(log4cxx::Level::getError());
        Open(L"LocateDevice", 520);
        EXPECT_EQ(ActiveName(), row.page);
        // The locate skips the protection check, so the item must not be read even when the
        // display read fails.
        EXPECT_EQ(bench.ReadCount(L"write_protect"), 0);
        if (row.logged) {
            EXPECT_THAT(log.Errors(), Contains("CommonMethodWizard::OnInitDialog lcd_operating_mode ReadItem Failed"));
            EXPECT_THAT(ControlName(kMethodMessageControl), HasSubstr(L"display mode of the device could not be read"));
        }
    }
}

TEST_F(CommonMethodWizardTest, LockMethodKeepsBitZeroOfTheLockState)
{
    // 2 is binary 10, so bit 0 is clear and the local value is 0; 3 is binary 11 and gives 1.
    // Copying the whole state would store 2 or 3 and fail.
    const struct {
        std::vector<DtmLib::ItemValueResult> answer;
        int local;
    } cases[] = {
        {{MethodBench::Value(L"lock_device_status_code", CComVariant(2))}, 0},
        {{MethodBench::Value(L"lock_device_status_code", CComVariant(3))}, 1},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.local);
        Reset();
        bench.ScriptRead(L"lock_device_status_code", row.answer);
        Open(L"LockDevice", 139);
        EXPECT_EQ(ActiveName(), L"DisplayLockDeviceCode");
        // The choice goes to the cache as a local value, with exactly one write.
        EXPECT_THAT(bench.cacheWrites, ElementsAre(L"lock_device_code_local=" + std::to_wstring(row.local)));
        const CComVariant stored = wizard->GetMethodValue(L"lock_device_code_local").GetValue();
        // The type is checked as well as the number: CComVariant makes a VT_I4 from a plain int,
        // so storing the scripted variant's type unchanged would fail here.
        EXPECT_EQ(stored.vt, VT_INT);
        EXPECT_EQ(stored.intVal, row.local);
    }
}

// A lock state that was not read was taken as 0: the page offered "Unlock" on a locked device.
TEST_F(CommonMethodWizardTest, LockStateNotReadSetsNoChoice)
{
    bench.ScriptRead(L"lock_device_status_code", {MethodBench::Failure(L"lock_device_status_code", 0x800000BAu)});
    Open(L"LockDevice", 139);
    // Unlike a failed protection check, a failed lock read does not divert this method to an abort
    // page; the page opens with no choice set.
    EXPECT_EQ(ActiveName(), L"DisplayLockDeviceCode");
    EXPECT_THAT(bench.cacheWrites, IsEmpty());
    // VT_EMPTY keeps "not read" distinct from a stored 0, which is a valid choice.
    EXPECT_EQ(wizard->GetMethodValue(L"lock_device_code_local").GetValueRef().vt, VT_EMPTY);
}

TEST_F(CommonMethodWizardTest, TrendRefreshMarksTheCacheAndEndsTheMethodWithoutAPage)
{
    // The use case is the same as in the other start tests; the method number 188 alone selects
    // this path.
    Open(L"StartPages", 188, AddStartPages);
    EXPECT_THAT(bench.cacheWrites, ElementsAre(L"refresh_trend=1"));
    EXPECT_EQ(bench.closes, 1);
    EXPECT_EQ(bench.ReadCount(L"write_protect"), 0);
}

// ---- The device description's revision (1130)

class ShowDDRevisionTest : public MethodFixture {
protected:
    // As a member of the derived fixture, the clock is constructed after the MethodFixture part
    // and destroyed before it.
    ManualClockForTesting clock;
};

// The function had no use case: the frame answered that it offered no user interface for it.
TEST_F(ShowDDRevisionTest, ShowsTheRevisionsReadOrEndsNamingTheRead)
{
    // Answers in softwareReads are used up in order, one per read, so the second row gives busy
    // first and the value 7 on the retry. A refusal is not retried into success and ends on the
    // abort page.
    const struct {
        const char* name;
        std::vector<DtmLib::ItemValueResult> softwareReads;
        const wchar_t* page;
        const wchar_t* shown;
    } cases[] = {
        {"read",
         {MethodBench::Value(L"software_revision", CComVariant(7))},
         L"ShowDDRevision",
         L"Software Revision: 7"},
        {"busy, then read",
         {MethodBench::Failure(L"software_revision", 0x800000BAu),
          MethodBench::Value(L"software_revision", CComVariant(7))},
         L"ShowDDRevision",
         L"Software Revision: 7"},
        {"refused",
         {MethodBench::Failure(L"software_revision", 0x80000040u)},
         L"AbortOnError",
         L"The revisions of the device could not be read."},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Reset();
        // The other two revisions always read well, so only software_revision decides the outcome
        // of a row.
        bench.ScriptRead(L"transmitter_revision", {MethodBench::Value(L"transmitter_revision", CComVariant(1))});
        bench.ScriptRead(L"dtm_revision", {MethodBench::Value(L"dtm_revision", CComVariant(L"1.0.0.0"))});
        bench.ScriptRead(L"software_revision", row.softwareReads);
        Open(L"ShowDDRevision", 1130);
        // The page appears before the results are in, even in the refused row, and so the test has
        // to move the clock before judging the outcome.
        ASSERT_EQ(ActiveName(), L"ShowDDRevision");
        EXPECT_FALSE(Enabled(DtmLib::kMethodOkButton)) << "nothing to finish on before the revisions";
        // Time moves in two steps, and the second is the standard retry pause, which the busy row
        // needs before its second read. The other rows go through the same steps.
        AdvanceAndPump(clock, 100);
        AdvanceAndPump(clock, MethodRetry::kStandardPauseMs);
        EXPECT_EQ(ActiveName(), row.page);
        EXPECT_THAT(ControlName(kMethodMessageControl), HasSubstr(row.shown));
        // OK must come back after a failure too, or the user could not leave the abort page with
        // it.
        EXPECT_TRUE(Enabled(DtmLib::kMethodOkButton));
        EXPECT_EQ(bench.ReadCount(L"write_protect"), 0) << "no protection check: nothing is changed";
    }
}

}  // namespace
}  // namespace wren::test
