// Fast update, device locate and device lock: the page graph over the device's answers.
#include "device/methods/locate/LocatePages.h"
#include "device/methods/lock/DisplayLockDeviceCode.h"
#include "device/methods/tests/MethodFixture.h"
#include "platform/windows/WindowDescription.h"

#include "testsupport/LogCapture.h"

#include <gmock/gmock.h>

namespace wren::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

constexpr UINT kLocateDelay = 2000;

class LocateLockFastUpdateTest : public MethodFixture {
protected:
    // One answer of the device to Find Device's read: shown (0) or a failure status.
    static DtmLib::ItemValueResult Squawk(std::uint32_t status)
    {
        return status == 0 ? MethodBench::Value(L"locate_device_local", CComVariant(0))
                           : MethodBench::Failure(L"locate_device_local", status);
    }

    // Find Device opened afresh on a device in periodic display mode that gives these answers.
    void OpenLocate(const std::vector<DtmLib::ItemValueResult>& answers)
    {
        Reset();
        bench.ScriptRead(L"lcd_operating_mode", {MethodBench::Value(L"lcd_operating_mode", CComVariant(2))});
        bench.ScriptRead(L"locate_device_local", answers);
        Open(L"LocateDevice", 520);
    }

    ManualClockForTesting clock;
};

// ---- Fast update

TEST_F(LocateLockFastUpdateTest, FastUpdateWritesTheIntervalThenShowsItsPages)
{
    Open(L"FastUpdate", 127);
    EXPECT_THAT(bench.writes, ElementsAre(L"time_interval_setup=600"));
    EXPECT_EQ(ActiveName(), L"FastUpdateStarted");
    Click(DtmLib::kMethodOkButton);
    EXPECT_EQ(ActiveName(), L"MethodCompletePage");
    EXPECT_THAT(ControlName(kMethodMessageControl), HasSubstr(L"Fast update stays on"));
}

// The write failed and was only logged: the method went on as if the device updated quickly.
TEST_F(LocateLockFastUpdateTest, FailedFastUpdateWriteShowsTheAbortPage)
{
    const struct {
        const char* name;
        std::uint32_t status;
        long request;
    } cases[] = {
        {"error", 0x80000999u, 0},
        {"warning", 0x04000010u, 0},
        {"failed request", 0, -1},
        {"no result", MethodBench::kNoWriteResult, 0},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Reset();
        bench.ScriptWrite(L"time_interval_setup", {row.status});
        bench.writeRequestResult = row.request;
        LogCapture log(log4cxx::Level::getError());
        Open(L"FastUpdate", 127);
        EXPECT_EQ(ActiveName(), L"AbortOnError");
        EXPECT_EQ(ControlName(kMethodMessageControl),
                  L"Fast update has not been switched on. The answer of the device: Unknown Error");
        EXPECT_THAT(log.Errors(),
                    Contains("EnterFastUpdateWizard::OnInitDialog Write is failed for time_interval_setup"));
    }
}

// Cancel on the page that says fast update is on left it on for ten minutes and said only "The
// method has been cancelled.": it switches fast update off again, or names it as staying on.
TEST_F(LocateLockFastUpdateTest, CancelSwitchesFastUpdateOffOrSaysItStaysOn)
{
    const struct {
        const char* name;
        std::vector<std::uint32_t> offAnswers;
        std::vector<const wchar_t*> writes;
        const wchar_t* note;
    } cases[] = {
        {"switched off", {0}, {L"time_interval_setup=600", L"time_interval_setup=0"}, L"switched off again"},
        {"busy, then switched off",
         {0x800000BAu, 0},
         {L"time_interval_setup=600", L"time_interval_setup=0", L"time_interval_setup=0"},
         L"switched off again"},
        {"refused",
         {0x80000999u},
         {L"time_interval_setup=600", L"time_interval_setup=0"},
         L"did not switch fast update off: it updates its measurements quickly for up to ten minutes more"},
        {"no answer",
         {0x80000016u},
         {L"time_interval_setup=600", L"time_interval_setup=0"},
         L"did not answer the request to switch fast update off"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Reset();
        std::vector<std::uint32_t> answers = {0};
        answers.insert(answers.end(), row.offAnswers.begin(), row.offAnswers.end());
        bench.ScriptWrite(L"time_interval_setup", answers);
        Open(L"FastUpdate", 127);
        ASSERT_EQ(ActiveName(), L"FastUpdateStarted");
        Click(DtmLib::kMethodCancelButton);
        for (int tick = 0; tick < 3 && ActiveName() == L"FastUpdateStarted"; ++tick)
            AdvanceAndPump(clock, MethodRetry::kStandardPauseMs);
        EXPECT_EQ(ActiveName(), L"MethodCancelPage");
        EXPECT_THAT(bench.writes, ::testing::ElementsAreArray(row.writes));
        EXPECT_THAT(ControlName(kMethodMessageControl), HasSubstr(row.note));
    }
}

// ---- Locate

struct LocateStep {
    const char* name;
    std::vector<DtmLib::ItemValueResult> answers;  // of the timer's reads, in turn
    int ticks;
    const wchar_t* page;
    bool abortMethodLeft;
    // The OK button of the page reached and what it leads to ("closed": the method ends).
    const wchar_t* okText = nullptr;
    const wchar_t* afterOk = nullptr;
};

TEST_F(LocateLockFastUpdateTest, LocatePollsUntilTheDeviceAnswers)
{
    const auto squawk = &LocateLockFastUpdateTest::Squawk;
    const LocateStep cases[] = {
        // Found, the end page offered Next and led to the page after it in the sheet's order.
        {"found on the third tick",
         {squawk(0), squawk(0), squawk(0), squawk(kStatusUnableToSquawk)},
         3,
         L"DeviceFound",
         false,
         L"Finish",
         L"closed"},
        // Refused, its Next led to "Find Device has been stopped." and "The method has been
        // completed.": nothing was left to stop, and the refusal ends the method.
        {"access restricted on the first tick",
         {squawk(0), squawk(kStatusAccessRestricted)},
         1,
         L"AccessRestricted",
         false,
         L"Finish",
         L"closed"},
        {"delayed keeps polling", {squawk(0), squawk(0x800000BDu)}, 4, L"DeviceContinueDisplay", true},
        // Refused or not answered, the page went on saying that the device showed the pattern.
        {"refused", {squawk(0), squawk(0), squawk(0x80000999u)}, 2, L"AbortOnError", false, L"Finish", L"closed"},
        {"no answer", {squawk(0), squawk(0x80000016u)}, 1, L"AbortOnError", false, L"Finish", L"closed"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        OpenLocate(row.answers);
        ASSERT_EQ(ActiveName(), L"DeviceDisplayEnabled");
        Click(DtmLib::kMethodOkButton);
        ASSERT_EQ(ActiveName(), L"DeviceContinueDisplay");
        EXPECT_FALSE(Enabled(DtmLib::kMethodOkButton));
        EXPECT_TRUE(Enabled(DtmLib::kMethodCancelButton));
        EXPECT_EQ(bench.ReadCount(L"locate_device_local"), 1);
        for (int tick = 0; tick < row.ticks; ++tick) AdvanceAndPump(clock, kLocateDelay);
        EXPECT_EQ(ActiveName(), row.page);
        EXPECT_EQ(bench.ReadCount(L"locate_device_local"), 1 + row.ticks);
        EXPECT_EQ(wizard->IsAbortMethodAdded(L"StopFindingDevice"), row.abortMethodLeft);
        if (row.okText == nullptr) continue;
        EXPECT_EQ(ButtonText(DtmLib::kMethodOkButton), row.okText);
        Click(DtmLib::kMethodOkButton);
        if (std::wstring(row.afterOk) == L"closed") {
            EXPECT_EQ(bench.closes, 1);
        } else {
            EXPECT_EQ(ActiveName(), row.afterOk);
        }
    }
}

// A device answering busy was asked again at every tick for as long as the user waited, the page
// saying "The device is showing the pattern on its local display" and, after Cancel, "The method has
// been completed". Busy is asked again within the retry bound; the page claims the pattern only once
// the device took the request, and says at the end whether it did.
TEST_F(LocateLockFastUpdateTest, BusyDeviceIsAskedAgainWithinTheBoundThenTheMethodSaysSo)
{
    const auto squawk = &LocateLockFastUpdateTest::Squawk;
    const DtmLib::ItemValueResult busy = squawk(kStatusBusy);
    const struct {
        const char* name;
        std::vector<DtmLib::ItemValueResult> answers;
        const wchar_t* page;
        const wchar_t* shown;  // in the message of the page reached
        bool abortMethodLeft;
    } cases[] = {
        {"busy for ever",
         {busy},
         L"AbortOnError",
         L"The device stayed busy, so Find Device stopped: the device did not show the pattern.",
         false},
        {"shown, then busy for ever",
         {squawk(0), busy},
         L"AbortOnError",
         L"The device stayed busy, so this method no longer asks it to show the pattern.",
         false},
        {"busy, then shown",
         {busy, busy, busy, squawk(0)},
         L"DeviceContinueDisplay",
         L"The device is showing the pattern on its local display.",
         true},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        OpenLocate(row.answers);
        Click(DtmLib::kMethodOkButton);
        ASSERT_EQ(ActiveName(), L"DeviceContinueDisplay");
        const bool shownAtOnce = row.answers.front().GetStatus().IsSuccess();
        EXPECT_EQ(ControlName(kMethodMessageControl).find(L"is showing the pattern") != std::wstring::npos,
                  shownAtOnce);
        AdvanceAndPump(clock, kLocateDelay);
        for (int pause = 0; pause < 25 && ActiveName() == L"DeviceContinueDisplay"; ++pause) {
            // While busy is repeated the page never claims a pattern the device did not take.
            if (!shownAtOnce && bench.ReadCount(L"locate_device_local") < 4) {
                EXPECT_THAT(ControlName(kMethodMessageControl), Not(HasSubstr(L"is showing the pattern")));
            }
            AdvanceAndPump(clock, MethodRetry::kStandardPauseMs);
        }
        EXPECT_EQ(ActiveName(), row.page);
        EXPECT_THAT(ControlName(kMethodMessageControl), HasSubstr(row.shown));
        EXPECT_EQ(wizard->IsAbortMethodAdded(L"StopFindingDevice"), row.abortMethodLeft);
        // Within the bound: the first read, the tick's and at most twenty repetitions of it.
        EXPECT_LE(bench.ReadCount(L"locate_device_local"), 22);
        if (std::wstring(row.page) == L"AbortOnError") {
            Click(DtmLib::kMethodOkButton);
            EXPECT_EQ(bench.closes, 1);
        }
    }
}

// Cancel before the device took the request stopped nothing and completed nothing.
TEST_F(LocateLockFastUpdateTest, CancelBeforeTheDeviceTookTheLocateCancelsTheMethod)
{
    bench.ScriptRead(L"lcd_operating_mode", {MethodBench::Value(L"lcd_operating_mode", CComVariant(2))});
    bench.ScriptRead(L"locate_device_local", {MethodBench::Failure(L"locate_device_local", kStatusBusy)});
    Open(L"LocateDevice", 520);
    Click(DtmLib::kMethodOkButton);
    AdvanceAndPump(clock, kLocateDelay);
    ASSERT_EQ(ActiveName(), L"DeviceContinueDisplay");
    Click(DtmLib::kMethodCancelButton);
    EXPECT_EQ(ActiveName(), DtmLib::kMethodCancelPage);
    const int reads = bench.ReadCount(L"locate_device_local");
    AdvanceAndPump(clock, kLocateDelay * 2);
    EXPECT_EQ(bench.ReadCount(L"locate_device_local"), reads);
}

TEST_F(LocateLockFastUpdateTest, CancellingTheLocateStopsItAndCompletes)
{
    bench.ScriptRead(L"lcd_operating_mode", {MethodBench::Value(L"lcd_operating_mode", CComVariant(2))});
    bench.ScriptRead(L"locate_device_local", {MethodBench::Value(L"locate_device_local", CComVariant(0))});
    Open(L"LocateDevice", 520);
    Click(DtmLib::kMethodOkButton);
    Click(DtmLib::kMethodCancelButton);
    ASSERT_EQ(ActiveName(), L"StopFindingDevice");
    EXPECT_FALSE(Enabled(DtmLib::kMethodCancelButton));
    // No more polling once the page is left.
    const int reads = bench.ReadCount(L"locate_device_local");
    AdvanceAndPump(clock, kLocateDelay * 2);
    EXPECT_EQ(bench.ReadCount(L"locate_device_local"), reads);
    Click(DtmLib::kMethodOkButton);
    EXPECT_EQ(ActiveName(), L"MethodCompletePage");
}

// ---- Lock

class LockPageTest : public MethodFixture {
protected:
    void OpenLock(int lockStatus, bool thirdChoice = false)
    {
        Reset();
        bench.ScriptRead(L"lock_device_status_code",
                         {MethodBench::Value(L"lock_device_status_code", CComVariant(lockStatus))});
        // A third choice, code 2, beside unlock (0) and lock (1).
        Open(L"LockDevice", 139, [thirdChoice](std::wstring& text) {
            if (!thirdChoice) return;
            const std::wstring entry = L"<enum name=\"lock_device_label\" code=\"1\" label=\"lock_device_label\"/>";
            const std::size_t at = text.find(entry);
            ASSERT_NE(at, std::wstring::npos);
            text.insert(at + entry.size(), L"<enum name=\"other\" code=\"2\" label=\"lock_device_label\"/>");
        });
        ASSERT_EQ(ActiveName(), L"DisplayLockDeviceCode");
    }
    // The page's first values arrive.
    void Respond()
    {
        DtmLib::ItemValueResultCollection results;
        Active()->ProcessReadResponse(results);
    }
    int Shown() const
    {
        _variant_t value;
        if (Active()->GetDtmControlValue(L"lock_device_code_local", value) == 0) return -1;
        return CWrenRev1DtmMethodPage::AsInteger(value);
    }
    void Choose(int code)
    {
        CComVariant value(code);
        const CComPtr<IDTMDataControl> combo = Active()->GetDtmDataControlFromID(1027);
        ASSERT_TRUE(combo);
        ASSERT_TRUE(SUCCEEDED(combo->SetUserValue(&value)));
    }
    ManualClockForTesting clock;
};

TEST_F(LockPageTest, ShowsTheStartStateOnceTheFirstValuesArrive)
{
    OpenLock(3);
    EXPECT_FALSE(Enabled(DtmLib::kMethodOkButton));
    EXPECT_FALSE(Enabled(DtmLib::kMethodCancelButton));
    Respond();
    EXPECT_TRUE(Enabled(DtmLib::kMethodOkButton));
    EXPECT_TRUE(Enabled(DtmLib::kMethodCancelButton));
    EXPECT_EQ(Shown(), 1);
}

// The page's refresh reads the choice from the business object, which keeps none (0x8000002E):
// the combo box showed a read error beside the method's own value whenever a second read came.
TEST_F(LockPageTest, ReadsOfTheChoiceShowNoReadError)
{
    OpenLock(3);
    for (int read = 0; read < 2; ++read) {
        DtmLib::ItemValueResultCollection results;
        DtmLib::ItemValueResult none;
        none.name = L"lock_device_code_local";
        none.SetStatus(DtmLib::StatusCode{0x8000002Eu});
        results.Add(none);
        Active()->ProcessReadResponse(results);
    }
    EXPECT_EQ(Shown(), 1);
    bool described = false;
    for (const wren::DescribedWindow& window : wren::DescribeWindowTree(Active()->m_hWnd)) {
        if (window.id != 1027) continue;
        described = true;
        EXPECT_EQ(window.description.text.find(L"Read Error"), std::wstring::npos)
            << std::string(window.description.text.begin(), window.description.text.end());
    }
    EXPECT_TRUE(described);
}

TEST_F(LockPageTest, NextWritesTheLockCodeAndFollowsTheAnswer)
{
    const struct {
        const char* name;
        int choice;
        std::vector<std::uint32_t> writeAnswers;
        const wchar_t* write;
        const wchar_t* page;
    } cases[] = {
        {"lock", 1, {0}, L"lock_device_code=3", L"MethodCompletePage"},
        {"any choice but 0 locks", 2, {0}, L"lock_device_code=3", L"MethodCompletePage"},
        {"unlock", 0, {0}, L"lock_device_code=0", L"MethodCompletePage"},
        {"cannot unlock", 0, {kStatusCannotLockDevice}, L"lock_device_code=0", L"Unlock3"},
        {"cannot lock", 1, {kStatusCannotLockDevice}, L"lock_device_code=3", L"Unlock6"},
        {"other failure", 1, {0x80000999u}, L"lock_device_code=3", L"AbortOnError"},
        {"warning", 1, {0x04000010u}, L"lock_device_code=3", L"AbortOnError"},
        {"busy, then locked", 1, {0x800000BAu, 0}, L"lock_device_code=3", L"MethodCompletePage"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        OpenLock(0, true);
        Respond();
        Choose(row.choice);
        bench.ScriptWrite(L"lock_device_code", row.writeAnswers);
        Click(DtmLib::kMethodOkButton);
        AdvanceAndPump(clock, MethodRetry::kStandardPauseMs);
        EXPECT_EQ(bench.writes.front(), row.write);
        EXPECT_EQ(bench.writes.size(), row.writeAnswers.size());
        EXPECT_EQ(ActiveName(), row.page);
    }
}

// The device carried the lock command out; only its read-back failed. The method ended on
// "Method Aborted" as if nothing had been done.
TEST_F(LockPageTest, LockStateNotReadBackCompletesAndSaysSo)
{
    OpenLock(0);
    Respond();
    Choose(1);
    bench.ScriptRead(L"lock_device_status_code", {MethodBench::Failure(L"lock_device_status_code")});
    Click(DtmLib::kMethodOkButton);
    EXPECT_THAT(bench.writes, ElementsAre(L"lock_device_code=3"));
    EXPECT_EQ(ActiveName(), L"MethodCompletePage");
    const auto* page = dynamic_cast<CWrenRev1DtmMethodPage*>(Active());
    ASSERT_NE(page, nullptr);
    EXPECT_THAT(page->GetNote(), HasSubstr(L"lock state could not be read back"));
}

// The method could not read the lock state: the page took it as "unlocked", offered Unlock on a
// locked device and sent it. It reads the state again and offers nothing before it has it.
TEST_F(LockPageTest, StateNotReadAtTheStartIsReadAgainBeforeAnyChoice)
{
    const struct {
        const char* name;
        std::vector<DtmLib::ItemValueResult> pageReads;  // the page's reads of the lock state
        const wchar_t* page;
        int shown;  // the choice offered, -1 none
    } cases[] = {
        {"read at once", {MethodBench::Value(L"lock_device_status_code", CComVariant(3))}, L"DisplayLockDeviceCode", 1},
        {"busy, then read",
         {MethodBench::Failure(L"lock_device_status_code", 0x800000BAu),
          MethodBench::Value(L"lock_device_status_code", CComVariant(1))},
         L"DisplayLockDeviceCode",
         1},
        {"refused", {MethodBench::Failure(L"lock_device_status_code", 0x80000040u)}, L"AbortOnError", -1},
        {"busy for ever", {MethodBench::Failure(L"lock_device_status_code", 0x800000BAu)}, L"AbortOnError", -1},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Reset();
        std::vector<DtmLib::ItemValueResult> answers = {MethodBench::Failure(L"lock_device_status_code", 0x800000BAu)};
        answers.insert(answers.end(), row.pageReads.begin(), row.pageReads.end());
        bench.ScriptRead(L"lock_device_status_code", answers);
        Open(L"LockDevice", 139);
        Respond();
        for (int tick = 0; tick < 25 && ActiveName() == L"DisplayLockDeviceCode" && !Enabled(DtmLib::kMethodOkButton);
             ++tick)
            AdvanceAndPump(clock, MethodRetry::kStandardPauseMs);
        EXPECT_EQ(ActiveName(), row.page);
        EXPECT_THAT(bench.writes, IsEmpty());
        if (row.shown >= 0) {
            EXPECT_EQ(Shown(), row.shown);
            EXPECT_TRUE(Enabled(DtmLib::kMethodOkButton));
        } else {
            EXPECT_THAT(ControlName(kMethodMessageControl), HasSubstr(L"lock state of the device could not be read"));
        }
    }
}

}  // namespace
}  // namespace wren::test
