// The wireless network join (function 125): the entry checks of network id and join key, the page
// graph over the device's answers, the join request and the polls of the radio state.
#include "device/methods/join/AttemptToJoin.h"
#include "device/methods/join/DisplayJoinKeys.h"
#include "device/methods/join/JoinModeBranch.h"
#include "device/methods/tests/MethodFixture.h"

#include "platform/text/Utf8.h"
#include "testsupport/HResultChecks.h"
#include "testsupport/LogCapture.h"

#include <gmock/gmock.h>

namespace wren::test {
namespace join_method {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

constexpr std::uint32_t kFailure = 0x80000999u;
constexpr std::uint32_t kPending = 0x0400000Eu;
constexpr std::uint32_t kRestricted = 0x800000B7u;
constexpr std::uint32_t kBusy = 0x800000BAu;
constexpr std::uint32_t kTimedOut = 0x80000016u;
constexpr std::uint32_t kXmtrError = 0x800000BDu;

class JoinMethodTest : public MethodFixture {
protected:
    // Opens the join on a writable, unlocked device, on its first page; the device's Network ID
    // reads as the answers say (1229 by default).
    void OpenJoin(std::vector<DtmLib::ItemValueResult> idReads = {MethodBench::Value(L"network_id", CComVariant(1229))})
    {
        bench.ScriptRead(L"network_id", std::move(idReads));
        SetDeviceState(0, 0);
        Open(L"JoinDeviceToNetwork", 125);
        ASSERT_EQ(ActiveName(), L"DisplayJoinKeys");
    }
    // Types the texts into network id and the four key parts, then presses Next.
    void Enter(const std::wstring& id, const std::vector<std::wstring>& keys = {L"1", L"2", L"3", L"4"})
    {
        SetUserValue(DisplayJoinKeys::kNetworkIdBox, id);
        for (std::size_t part = 0; part < keys.size(); ++part)
            SetUserValue(DisplayJoinKeys::kKeyBoxes[part], keys[part]);
        Click(DtmLib::kMethodOkButton);
    }
    void SetUserValue(UINT id, const std::wstring& text)
    {
        CComPtr<IDTMDataControl> control = Active()->GetDtmDataControlFromID(static_cast<int>(id));
        ASSERT_TRUE(control) << id;
        CComVariant value(text.c_str());
        ASSERT_OK(control->SetUserValue(&value));
    }
    void ScriptJoinMode(int mode)
    {
        bench.ScriptRead(L"join_mode", {MethodBench::Value(L"join_mode", CComVariant(mode))});
    }
    void ScriptRadio(std::vector<std::uint32_t> statuses)
    {
        std::vector<DtmLib::ItemValueResult> answers;
        for (const std::uint32_t status : statuses) {
            answers.push_back(status == 0 ? MethodBench::Value(L"wireless_mode", CComVariant(4))
                                          : MethodBench::Failure(L"wireless_mode", status));
        }
        bench.ScriptRead(L"wireless_mode", answers);
    }
    std::vector<std::wstring> MessageTexts() const
    {
        std::vector<std::wstring> texts;
        for (const BenchMessage& message : bench.messages) texts.push_back(message.text);
        return texts;
    }
    std::vector<std::wstring> WrittenItems() const
    {
        std::vector<std::wstring> items;
        for (const std::wstring& write : bench.writes) items.push_back(write.substr(0, write.find(L'=')));
        return items;
    }

    ManualClockForTesting clock;
};

// ---- Entry checks

// "-1", "65536" and letters were refused as "Empty value not allowed", and "1e3" or "12,5" read as
// another number: each entry the identifier cannot take is refused naming the range.
TEST_F(JoinMethodTest, NetworkIdOutsideOneTo36863OrNoNumberIsRefusedWithItsWarning)
{
    const std::wstring range = L"The network ID must be between 1 and 36863.";
    const std::wstring empty = L"Empty value not allowed for Network ID";
    const std::wstring letters =
        L"The value is not a number: type digits, a \"-\" first and at most one decimal separator. Nothing was "
        L"written. " +
        range;
    const std::wstring exponent = L"Type the number in full, without an exponent. Nothing was written. " + range;
    const std::wstring thousands =
        L"Type the number without thousands separators or spaces. Nothing was written. " + range;
    const std::wstring fraction =
        L"The value takes whole numbers only: type no decimal separator. Nothing was written. " + range;
    const struct {
        const wchar_t* id;
        const std::wstring* warning;  // null: accepted
    } cases[] = {
        {L"0", &range},         {L"36864", &range},    {L"1", nullptr},        {L"36863", nullptr},
        {L"", &empty},          {L"-1", &range},       {L"65536", &range},     {L"abc", &letters},
        {L"1e3", &exponent},    {L"12,5", &thousands}, {L"1 229", &thousands}, {L"60.5", &fraction},
        {L"1229.0", &fraction},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(utf8::FromWide(row.id));
        Reset();
        ScriptJoinMode(1);
        ScriptRadio({0});
        OpenJoin();
        Enter(row.id);
        if (row.warning == nullptr) {
            EXPECT_THAT(bench.messages, IsEmpty());
            EXPECT_EQ(ActiveName(), L"Show769Status");
            EXPECT_THAT(bench.writes, Contains(L"network_id=" + std::wstring(row.id)));
        } else {
            EXPECT_THAT(MessageTexts(), ElementsAre(*row.warning));
            EXPECT_EQ(bench.messages.front().title, L"Warning");
            EXPECT_EQ(ActiveName(), L"DisplayJoinKeys");
            EXPECT_THAT(bench.writes, IsEmpty()) << "an invalid entry never reaches the device";
        }
    }
}

// 4294967296 was sent to the device though the page states 0 to 4294967295; text that is no whole
// number ("1.5", "-1", "0x10") was refused as "Invalid Range" too.
TEST_F(JoinMethodTest, KeyPartOutsideItsStatedRangeIsRefusedBeforeAnyWrite)
{
    const std::wstring range = L"Invalid Range for Join Key Part 3 (Valid Range is 0 to 4294967295)";
    const std::wstring notWhole = L"Join Key Part 3 is not a whole number: type digits only (0 to 4294967295)";
    // A part of spaces looks empty: it was refused as "Invalid Range".
    const std::wstring empty = L"Empty value not allowed for Join Key Part 3";
    const struct {
        const wchar_t* part;
        const std::wstring* warning;  // null: accepted
    } cases[] = {
        {L"0", nullptr},         {L"4294967295", nullptr}, {L"00000000004294967295", nullptr},
        {L"4294967296", &range}, {L"99999999999", &range}, {L"999999999999999999999999999999", &range},
        {L"-1", &notWhole},      {L"12a", &notWhole},      {L"xyz", &notWhole},
        {L"1e3", &notWhole},     {L"12,5", &notWhole},     {L"12 5", &notWhole},
        {L"1.5", &notWhole},     {L"7.0", &notWhole},      {L"0x10", &notWhole},
        {L"+5", &notWhole},      {L" ", &empty},           {L"  ", &empty},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(utf8::FromWide(row.part));
        Reset();
        ScriptJoinMode(1);
        ScriptRadio({0});
        OpenJoin();
        Enter(L"1229", {L"1", L"2", row.part, L"4"});
        if (row.warning == nullptr) {
            EXPECT_THAT(bench.messages, IsEmpty());
            EXPECT_THAT(WrittenItems(), Contains(L"join_key_3"));
        } else {
            EXPECT_THAT(MessageTexts(), ElementsAre(*row.warning));
            EXPECT_EQ(ActiveName(), L"DisplayJoinKeys");
            EXPECT_THAT(bench.writes, IsEmpty()) << "an invalid entry never reaches the device";
        }
    }
}

TEST_F(JoinMethodTest, EveryFailingFieldShowsItsOwnWarningAndThePageStays)
{
    OpenJoin();
    Enter(L"0", {L"1", L"", L".", L""});
    EXPECT_THAT(
        MessageTexts(),
        ElementsAre(L"The network ID must be between 1 and 36863.", L"Empty value not allowed for Join Key Part 2",
                    HasSubstr(L"Please enter valid data for"), L"Empty value not allowed for Join Key Part 4"));
    EXPECT_EQ(ActiveName(), L"DisplayJoinKeys");
    EXPECT_THAT(bench.writes, IsEmpty());
    // The entries are kept as method values all the same.
    EXPECT_EQ(wizard->GetMethodValue(L"join_key_1").GetStringValue(), L"1");
}

// Join keys are secrets: no log line holds a part, also when the write fails.
TEST_F(JoinMethodTest, JoinKeyPartsNeverReachTheLog)
{
    LogCapture log(log4cxx::Level::getTrace());
    bench.ScriptWrite(L"join_key_1", {kFailure});
    OpenJoin();
    Enter(L"1229", {L"3735928559", L"2882400001", L"3054198966", L"4275878552"});
    ASSERT_EQ(ActiveName(), L"AbortOnError");
    EXPECT_THAT(log.Events(), Not(IsEmpty()));
    for (const CapturedEvent& event : log.Events()) {
        for (const char* part : {"3735928559", "2882400001", "3054198966", "4275878552"})
            EXPECT_EQ(event.message.find(part), std::string::npos) << event.message;
    }
}

// ---- Page graph over the device's answers

struct GraphCase {
    const char* name;
    std::uint32_t keyWrite;
    std::uint32_t idWrite;
    std::vector<DtmLib::ItemValueResult> joinMode;
    const wchar_t* page;
    std::vector<std::wstring> written;
    const wchar_t* abortNext;            // the abort page's next page, when the page is "AbortOnError"
    const wchar_t* shownText = nullptr;  // the start of the abort page's text, when checked
};

TEST_F(JoinMethodTest, AnswersOfTheIdAndKeyWritesLeadToTheirPages)
{
    const auto mode = [](int value) { return MethodBench::Value(L"join_mode", CComVariant(value)); };
    const std::vector<std::wstring> keys = {L"join_key_1", L"join_key_2", L"join_key_3", L"join_key_4"};
    const std::vector<std::wstring> id = {L"network_id"};
    std::vector<std::wstring> idAndKeys = id;
    idAndKeys.insert(idAndKeys.end(), keys.begin(), keys.end());
    // A refused key puts the Network ID back.
    std::vector<std::wstring> idKeysAndIdBack = idAndKeys;
    idKeysAndIdBack.push_back(L"network_id");
    const GraphCase cases[] = {
        {"keys access restricted", kRestricted, 0, {mode(1)}, L"AbortWith768Status", idKeysAndIdBack, nullptr},
        // The key write failed and the join went on with the old key.
        {"keys failed",
         kFailure,
         0,
         {mode(1)},
         L"AbortOnError",
         idKeysAndIdBack,
         L"MethodCancelPage",
         L"The device refused the Join Key."},
        {"id access restricted", 0, kRestricted, {mode(1)}, L"AbortWith773Status", id, nullptr},
        {"id pending", 0, kPending, {mode(1)}, L"VerifyJoinMode", idAndKeys, nullptr},
        {"id written, joining", 0, 0, {mode(1)}, L"Show769Status", idAndKeys, nullptr},
        {"id written, not joining", 0, 0, {mode(0)}, L"AttemptToJoin", idAndKeys, nullptr},
        // The refused id ended on "The Network ID and the Join Key have been written".
        {"id refused",
         0,
         kXmtrError,
         {mode(2)},
         L"AbortOnError",
         id,
         L"MethodCancelPage",
         L"The device refused the Network ID, so the Join Key was not sent."},
        // Taken with a warning, the id counts as failed and is put back.
        {"id answered with a warning",
         0,
         0x04000010u,
         {mode(2)},
         L"AbortOnError",
         {L"network_id", L"network_id"},
         L"MethodCancelPage"},
        // The abort page's Next went on to "AttemptToJoin", which says the device is not set to
        // join: a join mode that was not read decides nothing.
        {"join mode unread",
         0,
         0,
         {MethodBench::Failure(L"join_mode", kFailure)},
         L"AbortOnError",
         idAndKeys,
         L"MethodCancelPage"},
    };
    for (const GraphCase& row : cases) {
        SCOPED_TRACE(row.name);
        Reset();
        bench.ScriptWrite(L"join_key_1", {row.keyWrite});
        bench.ScriptWrite(L"network_id", {row.idWrite, 0});
        bench.ScriptRead(L"join_mode", row.joinMode);
        ScriptRadio({0});
        OpenJoin();
        Enter(L"77");
        EXPECT_EQ(ActiveName(), row.page);
        EXPECT_EQ(WrittenItems(), row.written);
        if (row.shownText != nullptr) {
            EXPECT_THAT(ControlName(kMethodMessageControl), StartsWith(row.shownText));
        }
        if (row.abortNext != nullptr) {
            ASSERT_NE(Page(L"AbortOnError"), nullptr);
            Click(DtmLib::kMethodOkButton);
            EXPECT_EQ(ActiveName(), row.abortNext) << "the abort page's Next";
        }
    }
}

TEST_F(JoinMethodTest, IdIsWrittenAsAnIntegerBeforeTheKeysInOneRequest)
{
    ScriptJoinMode(1);
    ScriptRadio({0});
    OpenJoin();
    Enter(L"00042", {L"11", L"22", L"33", L"44"});
    EXPECT_THAT(bench.writes,
                ElementsAre(L"network_id=42", L"join_key_1=11", L"join_key_2=22", L"join_key_3=33", L"join_key_4=44"));
}

// The keys of a refused join were left in the device: the Network ID, read before it is written,
// goes back, and the end page tells what the device holds; the write-only key is never shown.
TEST_F(JoinMethodTest, RefusedKeyPutsTheNetworkIdBackAndTheEndPageSaysWhatTheDeviceHolds)
{
    const struct {
        const char* name;
        std::vector<DtmLib::ItemValueResult> idReads;
        std::vector<std::uint32_t> idWrites;  // the id's write, then its put-back
        std::uint32_t keyWrite;
        const wchar_t* page;
        std::vector<std::wstring> writes;
        std::vector<const wchar_t*> shown;  // parts of the end page's text
        std::vector<const wchar_t*> absent = {};
    } cases[] = {
        {"keys refused, id put back",
         {MethodBench::Value(L"network_id", CComVariant(1229))},
         {0, 0},
         kFailure,
         L"AbortOnError",
         {L"network_id=77", L"join_key_1=11", L"join_key_2=22", L"join_key_3=33", L"join_key_4=44", L"network_id=1229"},
         {L"The device refused the Join Key.", L"were put back: the device holds the values it had before"}},
        {"keys refused, the put-back refused too",
         {MethodBench::Value(L"network_id", CComVariant(1229))},
         {0, kRestricted},
         kRestricted,
         L"AbortWith768Status",
         {L"network_id=77", L"join_key_1=11", L"join_key_2=22", L"join_key_3=33", L"join_key_4=44", L"network_id=1229"},
         {L"could not all be put back. The device now holds: Network ID: 77."}},
        {"keys taken with a warning stay, the id goes back",
         {MethodBench::Value(L"network_id", CComVariant(1229))},
         {0, 0},
         0x04000010u,
         L"AbortOnError",
         {L"network_id=77", L"join_key_1=11", L"join_key_2=22", L"join_key_3=33", L"join_key_4=44", L"network_id=1229"},
         {L"Join Key Part 1: the value entered in this method", L"The other settings already written were put back."}},
        {"id refused: nothing to put back",
         {MethodBench::Value(L"network_id", CComVariant(1229))},
         {kFailure},
         0,
         L"AbortOnError",
         {L"network_id=77"},
         {L"The device keeps the settings it had."}},
        // The device may have taken an id it did not answer: it is put back, and what the device may
        // hold is named; it was said to keep the settings it had.
        {"id unanswered, put back",
         {MethodBench::Value(L"network_id", CComVariant(1229))},
         {kTimedOut, 0},
         0,
         L"AbortOnError",
         {L"network_id=77", L"network_id=1229"},
         {L"were put back: the device holds the values it had before"}},
        {"id unanswered, the put-back unanswered too",
         {MethodBench::Value(L"network_id", CComVariant(1229))},
         {kTimedOut, kTimedOut},
         0,
         L"AbortOnError",
         {L"network_id=77", L"network_id=1229"},
         {L"so it may now hold: Network ID: 77."},
         {L"keeps the settings it had"}},
        {"id unreadable: nothing written",
         {MethodBench::Failure(L"network_id", kBusy)},
         {0},
         0,
         L"AbortOnError",
         {},
         {L"The Network ID of the device could not be read"}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Reset();
        bench.ScriptWrite(L"network_id", row.idWrites);
        for (const wchar_t* key : {L"join_key_1", L"join_key_2", L"join_key_3", L"join_key_4"})
            bench.ScriptWrite(key, {row.keyWrite});
        ScriptJoinMode(1);
        OpenJoin(row.idReads);
        Enter(L"77", {L"11", L"22", L"33", L"44"});
        EXPECT_EQ(ActiveName(), row.page);
        EXPECT_EQ(bench.writes, row.writes);
        const std::wstring shown = ControlName(kMethodMessageControl);
        for (const wchar_t* part : row.shown) EXPECT_THAT(shown, HasSubstr(part));
        for (const wchar_t* part : row.absent) EXPECT_THAT(shown, Not(HasSubstr(part)));
        for (const wchar_t* key : {L"11", L"22", L"33", L"44"}) EXPECT_THAT(shown, Not(HasSubstr(key)));
    }
}

TEST_F(JoinMethodTest, PendingIdGoesThroughVerifyJoinModeByTheJoinMode)
{
    const struct {
        int mode;
        const wchar_t* page;
    } cases[] = {{1, L"Show771Status"}, {0, L"AttemptToJoin"}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.mode);
        Reset();
        bench.ScriptWrite(L"network_id", {kPending});
        ScriptJoinMode(row.mode);
        OpenJoin();
        Enter(L"1229");
        ASSERT_EQ(ActiveName(), L"VerifyJoinMode");
        EXPECT_FALSE(ControlName(kMethodMessageControl).empty()) << "the page message is shown";
        Click(DtmLib::kMethodOkButton);
        EXPECT_EQ(ActiveName(), row.page);
    }
}

// The Network ID and the key were written, then Cancel ended on "The method has been cancelled."
// as if nothing had changed: the key is write-only and cannot be put back, so the page says what stays.
TEST_F(JoinMethodTest, CancelAfterTheKeysWereWrittenNamesWhatStays)
{
    const std::wstring stays =
        L"The settings entered in this method have been written and stay in the device: Network "
        L"ID, Join Key Part 1, Join Key Part 2, Join Key Part 3, Join Key Part 4.";
    bench.ScriptWrite(L"network_id", {kPending});
    ScriptJoinMode(1);
    OpenJoin();
    // Cancel before anything was written says nothing of the kind.
    const auto* cancelPage = dynamic_cast<CWrenRev1DtmMethodPage*>(wizard->GetPageByName(L"MethodCancelPage"));
    ASSERT_NE(cancelPage, nullptr);
    EXPECT_EQ(cancelPage->GetNote(), L"");
    Enter(L"1229");
    ASSERT_EQ(ActiveName(), L"VerifyJoinMode");
    // Closed there instead: told before the window goes, once.
    bench.messages.clear();
    EXPECT_TRUE(wizard->PrepareToRelease());
    ASSERT_EQ(bench.messages.size(), 1u);
    EXPECT_EQ(bench.messages[0].text, stays);
    EXPECT_TRUE(wizard->PrepareToRelease());
    EXPECT_EQ(bench.messages.size(), 1u);
    Click(DtmLib::kMethodCancelButton);
    EXPECT_EQ(ActiveName(), L"MethodCancelPage");
    EXPECT_EQ(dynamic_cast<CWrenRev1DtmMethodPage*>(Active())->GetNote(), stays);
}

// ---- The join request

// A refused join request led through the abort page's Next to the wait for the radio and to "The
// device is joining the network.": the join was never started. The abort page says so, and its
// Next ends the method cancelled.
TEST_F(JoinMethodTest, AttemptToJoinWritesTheJoinOrEndsTheMethod)
{
    const struct {
        const char* name;
        int radio;
        std::uint32_t status;
        const wchar_t* page;
        std::vector<std::wstring> written;
        const wchar_t* words = nullptr;  // of the abort page
    } cases[] = {
        {"join now", AttemptToJoin::kJoinNow, 0, L"Show771Status", {L"join_mode=1", L"join_shed_time=900"}},
        {"join now, refused",
         AttemptToJoin::kJoinNow,
         kFailure,
         L"AbortOnError",
         {L"join_mode=1", L"join_shed_time=900"},
         L"The device did not start the join"},
        {"join now, no answer",
         AttemptToJoin::kJoinNow,
         0x80000016u,
         L"AbortOnError",
         {L"join_mode=1", L"join_shed_time=900"},
         L"did not answer the request to join the network, so whether it joins is not known"},
        {"do not join", AttemptToJoin::kDoNotJoin, 0, L"MethodCompletePage", {}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Reset();
        bench.ScriptWrite(L"join_mode", {row.status});
        OpenJoin();
        wizard->SetActivePageByName(L"AttemptToJoin");
        ASSERT_EQ(ActiveName(), L"AttemptToJoin");
        EXPECT_EQ(IsDlgButtonChecked(Active()->m_hWnd, AttemptToJoin::kJoinNow), BST_CHECKED) << "join now first";
        CheckRadioButton(Active()->m_hWnd, AttemptToJoin::kJoinNow, AttemptToJoin::kDoNotJoin, row.radio);
        Click(DtmLib::kMethodOkButton);
        EXPECT_EQ(ActiveName(), row.page);
        EXPECT_EQ(bench.writes, row.written);
        if (row.words != nullptr) {
            EXPECT_THAT(ControlName(kMethodMessageControl), HasSubstr(row.words));
            EXPECT_THAT(ControlName(kMethodMessageControl),
                        HasSubstr(L"The Network ID and the Join Key written in this method stay in the device."));
            Click(DtmLib::kMethodOkButton);
            EXPECT_EQ(ActiveName(), L"MethodCancelPage") << "no page of a join follows";
        }
        // A join started stays to be told until the radio shows the device joins.
        const auto* cancelPage = dynamic_cast<CWrenRev1DtmMethodPage*>(wizard->GetPageByName(L"MethodCancelPage"));
        ASSERT_NE(cancelPage, nullptr);
        EXPECT_EQ(
            cancelPage->GetNote().find(L"set to join the network now: Join Mode, Join Shed Time") != std::wstring::npos,
            row.page == std::wstring(L"Show771Status"));
    }
}

// ---- The radio's state

TEST_F(JoinMethodTest, Show771StatusWaitsThenRoutesTheRadiosAnswer)
{
    const struct {
        const char* name;
        std::vector<std::uint32_t> answers;
        DWORD waitMs;
        const wchar_t* page;
        int reads;
        // The end page's words: a join not seen is not called one.
        const wchar_t* told;
    } cases[] = {
        {"joined", {0}, 6000, L"NetworkIdandJoinKeyChangedPage", 1, L"is joining the network"},
        {"busy", {kBusy}, 6000, L"RadioNotResponding", 1, L"whether it joins is not known"},
        {"transmitter error", {kXmtrError}, 6000, L"RadioNotResponding", 1, L"whether it joins is not known"},
        {"never answers",
         {kFailure},
         6000 + 10 * Wren::Join::kRadioReadPauseMs,
         L"RadioNotResponding",
         1 + Wren::Join::kRadioReadRepetitions,
         L"whether it joins is not known"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Reset();
        ScriptRadio(row.answers);
        OpenJoin();
        wizard->SetActivePageByName(L"Show771Status");
        ASSERT_EQ(ActiveName(), L"Show771Status");
        EXPECT_FALSE(Enabled(DtmLib::kMethodOkButton));
        EXPECT_FALSE(Enabled(DtmLib::kMethodCancelButton));
        AdvanceAndPump(clock, 5999);
        EXPECT_EQ(bench.ReadCount(L"wireless_mode"), 0) << "the screen's delay first";
        AdvanceAndPump(clock, row.waitMs - 5999);
        EXPECT_EQ(ActiveName(), row.page);
        EXPECT_EQ(bench.ReadCount(L"wireless_mode"), row.reads);
        EXPECT_THAT(ControlName(kMethodMessageControl), HasSubstr(row.told));
    }
}

// Open: in this run the read was made twice and then no more; the page kept waiting with both
// buttons disabled (the "never answers" row above, one failure repeated, is repeated as bounded).
TEST_F(JoinMethodTest, Show771StatusRepeatsAFailedReadUntilTheRadioAnswers)
{
    ScriptRadio({kFailure, kFailure, 0});
    OpenJoin();
    wizard->SetActivePageByName(L"Show771Status");
    AdvanceAndPump(clock, 6000 + 3 * Wren::Join::kRadioReadPauseMs);
    EXPECT_EQ(ActiveName(), L"NetworkIdandJoinKeyChangedPage");
    EXPECT_EQ(bench.ReadCount(L"wireless_mode"), 3);
}

TEST_F(JoinMethodTest, Show769StatusReportsTheWriteByTheRadiosAnswer)
{
    const struct {
        const char* name;
        std::vector<std::uint32_t> answers;
        const wchar_t* page;
    } cases[] = {
        {"good read", {0}, L"MethodCompletePage"},
        {"busy", {kBusy}, L"MethodCancelPage"},
        {"transmitter error", {kXmtrError}, L"MethodCancelPage"},
        {"failed, then good", {kFailure, 0}, L"MethodCompletePage"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Reset();
        ScriptJoinMode(1);
        ScriptRadio(row.answers);
        OpenJoin();
        Enter(L"1229");
        ASSERT_EQ(ActiveName(), L"Show769Status");
        // The page was blank while the read was repeated.
        if (row.answers.front() == kFailure) {
            EXPECT_THAT(ControlName(kMethodMessageControl), HasSubstr(L"radio is being read"));
        }
        AdvanceAndPump(clock, Wren::Join::kRadioReadPauseMs);
        EXPECT_TRUE(Enabled(DtmLib::kMethodOkButton));
        Click(DtmLib::kMethodOkButton);
        EXPECT_EQ(ActiveName(), row.page);
    }
}

// A radio state the device would not give ("command not implemented" to every read) ended on "The
// device's radio is not responding", though the device answered each time.
TEST_F(JoinMethodTest, Show769StatusNamesTheAnswerOfARadioStateNotRead)
{
    constexpr std::uint32_t kNotImplemented = 0x80000040u;
    ScriptJoinMode(1);
    ScriptRadio({kNotImplemented});
    OpenJoin();
    Enter(L"1229");
    ASSERT_EQ(ActiveName(), L"Show769Status");
    for (int pause = 0; pause <= Wren::Join::kRadioReadRepetitions && ActiveName() == L"Show769Status"; ++pause)
        AdvanceAndPump(clock, Wren::Join::kRadioReadPauseMs);
    ASSERT_EQ(ActiveName(), L"RadioNotResponding");
    const std::wstring shown = ControlName(kMethodMessageControl);
    EXPECT_THAT(shown, HasSubstr(L"the state of the device's radio could not be read"));
    EXPECT_THAT(shown, Not(HasSubstr(L"not responding")));
    EXPECT_EQ(bench.ReadCount(L"wireless_mode"), 1 + Wren::Join::kRadioReadRepetitions);
}

}  // namespace join_method
}  // namespace wren::test
