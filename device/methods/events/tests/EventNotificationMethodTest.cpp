// The event notification branch of the advanced broadcasting method (function 1037): the status
// masks and their check boxes, the timing and control entries, the three writes with the device's
// answers, and the notice pages that go on with what is left.
#include "device/methods/burst/SelectConfigureMessage.h"
#include "device/methods/events/EventNotices.h"
#include "device/methods/events/EventNotificationPage1.h"
#include "device/methods/events/EventNotificationPage2.h"
#include "device/methods/events/StatusMaskTable.h"
#include "device/methods/tests/MethodFixture.h"

#include "testsupport/HResultChecks.h"

#include <gmock/gmock.h>

namespace wren::test {
namespace event_notification_method {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

// Status words scripted as device answers. The same word can lead to different ends: kBusy is
// described on commands 116 and 117 but repeated on 118, while kDelayed is repeated on the timing
// write too. A test therefore has to pick the written item together with the answer.
constexpr std::uint32_t kBusy = 0x800000BAu;
constexpr std::uint32_t kDelayed = 0x800000BDu;
constexpr std::uint32_t kWriteProtected = 0x800000BEu;
constexpr std::uint32_t kAccessRestricted = 0x800000B7u;
constexpr std::uint32_t kAdjusted = 0x0400001Du;
// Has no route of its own, so it stands for the answers that end on the description.
constexpr std::uint32_t kTooLarge = 0x800000A5u;

using EventMasks::MaskValues;

// ---- Masks and boxes

TEST(EventStatusMasks, BoxesFollowTheMasksAndGiveThemBack)
{
    const MaskValues none{};
    const struct {
        const char* name;
        MaskValues masks;
        std::vector<int> ticked;  // control ids
        // What the ticked boxes give when the same masks serve as the previous ones. It differs
        // from `masks` where a box had just some of its bits set.
        MaskValues back;
    } cases[] = {
        {"all ticked",
         {0x0C, 0x82, 0x40, 0xAE, 0xF0, 0x37, 0x04},
         {3437, 3438, 3439, 3440, 3441, 3443, 3444, 3453, 3461, 3457, 3458, 3447, 3460, 3462, 3463, 3448},
         {0x0C, 0x82, 0x40, 0xAE, 0xF0, 0x37, 0x04}},
        {"DS0 0x08 alone", {0x08, 0, 0, 0, 0, 0, 0}, {3437}, {0x08, 0, 0, 0, 0, 0x06, 0}},
        {"SS0 0x02 alone", {0, 0, 0, 0, 0, 0x02, 0}, {3437}, {0x08, 0, 0, 0, 0, 0x06, 0}},
        {"DS1 0x02 alone", {0, 0x02, 0, 0, 0, 0, 0}, {3440}, {0, 0x82, 0, 0, 0, 0, 0}},
        {"DS3 0x04 alone", {0, 0, 0, 0x04, 0, 0, 0}, {3438}, {0, 0, 0, 0x0C, 0, 0, 0}},
        {"an unmapped bit is kept", {0x01, 0, 0, 0, 0, 0x40, 0}, {}, {0x01, 0, 0, 0, 0, 0x40, 0}},
        {"nothing", none, {}, none},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // DS0 0x08 alone ticks 3437, and writing that box back also sets its other half, SS0 0x06.
        // In the unmapped row DS0 0x01 and SS0 0x40 lie outside the covered bits 0x0C and 0x37, so
        // no box is ticked and both bits come back unchanged.
        const EventMasks::BoxStates boxes = EventMasks::BoxesOfMasks(row.masks);
        std::vector<int> ticked;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            if (boxes[i]) ticked.push_back(EventMasks::kBoxes[i].controlId);
        }
        // The order counts here: `ticked` follows kBoxes, not ascending control ids, which is why
        // 3461 stands before 3457 in the first row.
        EXPECT_THAT(ticked, ElementsAreArray(row.ticked));
        EXPECT_EQ(EventMasks::MasksOfBoxes(boxes, row.masks), row.back);
    }
}

TEST(EventStatusMasks, AllBoxesTickedGiveEveryMaskBitOfTheTable)
{
    EventMasks::BoxStates all;
    all.fill(true);
    // Each value is the OR of the table's bits for one mask. DS3, for example, collects 0x0C,
    // 0x80, 0x20 and 0x02 from four boxes, which gives 0xAE.
    const MaskValues expected{0x0C, 0x82, 0x40, 0xAE, 0xF0, 0x37, 0x04};
    EXPECT_EQ(EventMasks::MasksOfBoxes(all, MaskValues{}), expected);
    EventMasks::BoxStates none{};
    // With no box ticked the covered bits are cleared, and `expected` holds no others, so all
    // seven masks end at 0.
    EXPECT_EQ(EventMasks::MasksOfBoxes(none, expected), MaskValues{});
}

// ---- The answers of the three writes

TEST(EventNotificationRoutes, EachAnswerOfEachWriteHasItsPage)
{
    using A = EventNotificationPage2::Action;
    // RouteOf judges final answers, so the repeated status 0x800000BD has no row. A status other
    // than 0 is not a failure in itself: 0x00000008 goes on like 0, while 0x04000001 is described.
    const struct {
        int command;
        std::uint32_t status;
        A action;
        const wchar_t* page;
    } cases[] = {
        {116, 0, A::GoOn, nullptr},
        {117, 0x00000008u, A::GoOn, nullptr},
        {116, kWriteProtected, A::HandOverTiming, L"WriteProtectionEnabledEvenNotification116"},
        {117, kWriteProtected, A::HandOverControl, L"WriteProtectionEnabledEvenNotification117"},
        {118, kWriteProtected, A::Activate, L"WriteProtectionEnabledEvenNotification118"},
        {116, kAccessRestricted, A::AccessRestricted, nullptr},
        {118, kAccessRestricted, A::AccessRestricted, nullptr},
        {116, kAdjusted, A::Description, nullptr},
        {117, kAdjusted, A::HandOverControl, L"DisplayMessageUncertainBurstConditionConflict"},
        {118, kAdjusted, A::Activate, L"DisplayMessageUpdateTimeAdjusted"},
        {116, kBusy, A::Description, nullptr},
        {118, kBusy, A::Description, nullptr},  // only after the repetitions gave up
        {117, kTooLarge, A::Description, nullptr},
        {118, 0x04000001u, A::Description, nullptr},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(::testing::Message() << row.command << " 0x" << std::hex << row.status);
        const EventNotificationPage2::Route route = EventNotificationPage2::RouteOf(row.command, row.status);
        EXPECT_EQ(route.action, row.action);
        // Compared as strings, because EXPECT_EQ on two wide character pointers would compare
        // addresses. A null page becomes an empty string first, since a std::wstring must not be
        // built from null.
        EXPECT_EQ(route.page == nullptr ? std::wstring() : std::wstring(route.page),
                  row.page == nullptr ? std::wstring() : std::wstring(row.page));
    }
}

// ---- The pages over the bench

class EventNotificationMethodTest : public MethodFixture {
protected:
    // Opens the method on the mask page over a device that holds `masks`, given in kMasks order.
    // The reads are scripted before the page is activated, because the activation reads the masks
    // and fills the boxes from them.
    void OpenMasks(const MaskValues& masks)
    {
        SetDeviceState(0, 0);
        Open(L"AdvancedBroadcasting", 1037);
        for (std::size_t m = 0; m < masks.size(); ++m)
            bench.ScriptRead(EventMasks::kMasks[m], {MethodBench::Value(EventMasks::kMasks[m], CComVariant(masks[m]))});
        // The timing and control the device holds, read before the first write of a pass.
        const std::pair<const wchar_t*, int> held[] = {{L"max_update_time_event", 30},
                                                       {L"event_notification_retry_time_event", 10},
                                                       {L"event_debounce_interval_event", 0},
                                                       {L"event_notification_control_n", 0}};
        // These are the values a put-back has to restore: CancelPutsBackWhatThePassWrote expects
        // retry time 10, maximum update time 30 and debounce interval 0. They also differ from the
        // entries the tests type, so a changed setting can be told from an untouched one.
        for (const auto& [item, value] : held) bench.ScriptRead(item, {MethodBench::Value(item, CComVariant(value))});
        wizard->SetActivePageByName(L"EventNotificationPage1");
    }
    int MethodInt(const wchar_t* name) const
    {
        return CWrenRev1DtmMethodPage::AsInteger(wizard->GetMethodValue(name).GetValueRef());
    }
    int BoxValue(const wchar_t* item) const
    {
        _variant_t value;
        // -1 keeps a control that delivers no value apart from an unticked box, which gives 0.
        if (Active()->GetDtmControlValue(item, value) == 0) return -1;
        return CWrenRev1DtmMethodPage::AsInteger(value);
    }
    void SetUserValue(int id, const CComVariant& value)
    {
        CComPtr<IDTMDataControl> control = Active()->GetDtmDataControlFromID(id);
        // A failing ASSERT leaves this helper but not the test that called it, so the test runs on
        // with the value unset; the id in the message tells which control was not found.
        ASSERT_TRUE(control) << id;
        // The control takes a pointer to a variant it may change, and the caller's value is const.
        CComVariant copy(value);
        ASSERT_OK(control->SetUserValue(&copy));
    }
    // From the mask page to the timing page, entries typed.
    void EnterTiming(const wchar_t* maxUpdate, const wchar_t* retry, const wchar_t* debounce, int control = 1)
    {
        // Needs the mask page to be active; its Next hands the masks over and opens the timing
        // page. The three times are set as text, so that "2.5" or "12,5" reaches the page's check
        // as typed and is not converted on the way. Nothing is written until the caller presses
        // Next once more.
        Click(DtmLib::kMethodOkButton);
        ASSERT_EQ(ActiveName(), L"EventNotificationPage2");
        SetUserValue(EventNotificationPage2::kMaxUpdateTime, CComVariant(maxUpdate));
        SetUserValue(EventNotificationPage2::kRetryTime, CComVariant(retry));
        SetUserValue(EventNotificationPage2::kDebounceInterval, CComVariant(debounce));
        SetUserValue(EventNotificationPage2::kControl, CComVariant(control));
    }
    // The bench records a write as "item=value"; the value is cut off, so that a test can compare
    // which items were sent, and in what order, without their values.
    std::vector<std::wstring> WrittenItems() const
    {
        std::vector<std::wstring> items;
        for (const std::wstring& write : bench.writes) items.push_back(write.substr(0, write.find(L'=')));
        return items;
    }

    // The three lists hold the items of commands 116, 117 and 118 in the order they are sent. The
    // matchers compare that order as well, so a command that carries its items in another order
    // fails the tests.
    const std::vector<std::wstring> kMaskWrite{L"device_specific_status_0_mask",  L"device_specific_status_1_mask",
                                               L"device_specific_status_2_mask",  L"device_specific_status_3_mask",
                                               L"device_specific_status_5_mask",  L"standardized_status_0_mask",
                                               L"extended_fld_device_status_mask"};
    // The retry time is sent first, although the warnings about invalid entries begin with the
    // maximum update time.
    const std::vector<std::wstring> kTimingWrite{L"event_notification_retry_time_event", L"max_update_time_event",
                                                 L"event_debounce_interval_event"};
    const std::vector<std::wstring> kControlWrite{L"event_notification_control_n"};

    // Takes pointers so that a braced list does not copy the vectors; they must live through the
    // call, as the fixture's members do.
    std::vector<std::wstring> Joined(std::initializer_list<const std::vector<std::wstring>*> parts) const
    {
        std::vector<std::wstring> all;
        for (const auto* part : parts) all.insert(all.end(), part->begin(), part->end());
        return all;
    }

    // Tests of repeated answers move this clock forward through AdvanceAndPump instead of waiting
    // out the pauses.
    ManualClockForTesting clock;
};

TEST_F(EventNotificationMethodTest, BoxesShowTheDeviceMasksAndNextHandsThemOverWithUnmappedBits)
{
    // The three values cover three cases: DS0 0x01 belongs to no box, DS1 0x02 is one of the two
    // bits of box 3440, and DS5 0x10 is the whole of box 3460.
    OpenMasks({0x01, 0x02, 0, 0, 0x10, 0, 0});
    ASSERT_EQ(ActiveName(), L"EventNotificationPage1");
    EXPECT_EQ(BoxValue(L"failed_event_notification_4"), 1);
    EXPECT_EQ(BoxValue(L"advisory_event_notification_1_5"), 1);
    EXPECT_EQ(BoxValue(L"failed_event_notification_1"), 0);
    // Box 3440 has category bit 3 and is the one failed box ticked, so the value is 8. The ticked
    // advisory box counts in another category and must not show up here.
    EXPECT_EQ(MethodInt(L"failed_event_notification"), 1 << 3);
    Click(DtmLib::kMethodOkButton);
    ASSERT_EQ(ActiveName(), L"EventNotificationPage2");
    EXPECT_EQ(MethodInt(L"step4"), 1);
    auto* page2 = dynamic_cast<EventNotificationPage2*>(Active());
    ASSERT_NE(page2, nullptr);
    std::vector<std::wstring> handed;
    for (const DtmLib::ItemValue& value : page2->MaskItems())
        handed.push_back(value.GetName() + L"=" +
                         std::to_wstring(CWrenRev1DtmMethodPage::AsInteger(value.GetValueRef())));
    // DS0 keeps its unmapped bit as 1. DS1 went in as 2 and is handed over as 130 (0x82), because
    // the ticked box sets both of its bits.
    EXPECT_THAT(handed, ElementsAre(L"device_specific_status_0_mask=1", L"device_specific_status_1_mask=130",
                                    L"device_specific_status_2_mask=0", L"device_specific_status_3_mask=0",
                                    L"device_specific_status_5_mask=16", L"standardized_status_0_mask=0",
                                    L"extended_fld_device_status_mask=0"));
    // Next on the mask page just hands the masks over; writing starts with Next on the timing
    // page, after its entries are checked.
    EXPECT_THAT(bench.writes, IsEmpty());
}

TEST_F(EventNotificationMethodTest, AFailedMaskReadEndsOnTheAbortPage)
{
    SetDeviceState(0, 0);
    Open(L"AdvancedBroadcasting", 1037);
    // OpenMasks is not used here because it would give every mask a value. The loop below leaves
    // out index 2 for the same reason: a value scripted there would take the place of this
    // failure.
    bench.ScriptRead(L"device_specific_status_2_mask", {MethodBench::Failure(L"device_specific_status_2_mask", kBusy)});
    for (std::size_t m = 0; m < EventMasks::kMasks.size(); ++m) {
        if (m != 2)
            bench.ScriptRead(EventMasks::kMasks[m], {MethodBench::Value(EventMasks::kMasks[m], CComVariant(0))});
    }
    wizard->SetActivePageByName(L"EventNotificationPage1");
    AdvanceAndPump(clock, 10);
    // The mask page ends on this page, while a failed read on the timing page ends on
    // "AbortOnErrorBroadCast".
    EXPECT_EQ(ActiveName(), L"AbortOnError");
}

TEST_F(EventNotificationMethodTest, NextWritesMasksTimingAndControlInOrderAndCloses)
{
    OpenMasks({0x08, 0, 0, 0, 0, 0, 0});
    EnterTiming(L"60", L"3", L"1");
    Click(DtmLib::kMethodOkButton);
    EXPECT_THAT(WrittenItems(), ElementsAreArray(Joined({&kMaskWrite, &kTimingWrite, &kControlWrite})));
    // Guards the index below, which would otherwise run past a list that is too short. The seven
    // masks fill indexes 0 to 6, so index 7 is the first item of the timing command.
    ASSERT_GE(bench.writes.size(), 8u);
    EXPECT_EQ(bench.writes[7], L"event_notification_retry_time_event=3");
    EXPECT_EQ(MethodInt(L"CommandNum116"), 1);
    EXPECT_EQ(ActiveName(), L"DisplayErrorResonse");
    EXPECT_EQ(Active()->GetMessage(), L"method_configure_advanced_broadcasting_20_help");
}

// Before, Cancel after a completed pass ended on "The method has been cancelled." alone, as if the
// event notification had been left as it was.
TEST_F(EventNotificationMethodTest, CancelAfterACompletedPassNamesItAsStaying)
{
    // Each setting the pass changed is named, so that the user knows what to set back.
    const std::wstring kept =
        L"Changes this method completed before stay in the device: the event notification (Standardized Status 0 "
        L"Mask, Retry Time, Maximum Update Time, Debounce Interval, Event Notification Control).";
    // The text names one mask because one mask changed. DS0 0x08 ticks box 3437, which leaves DS0
    // at 0x08 but raises SS0 from 0 to 0x06. The timing goes from 30, 10 and 0 to 60, 5 and 1, and
    // the control from 0 to 1, so those four are named as well.
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "the device took nothing" : "the device took the pass");
        Reset();
        OpenMasks({0x08, 0, 0, 0, 0, 0, 0});
        // One item for each command is enough, since its answer decides the whole command: these
        // three make the device refuse 116, 117 and 118.
        if (refused) {
            for (const wchar_t* item :
                 {L"device_specific_status_0_mask", L"max_update_time_event", L"event_notification_control_n"})
                bench.ScriptWrite(item, {kWriteProtected});
        }
        EnterTiming(L"60", L"5", L"1");
        Click(DtmLib::kMethodOkButton);
        // Walks through the notice pages, of which there are none when the device took everything.
        // A page with another name ends the loop, so a wrong turn fails at the assertion below
        // instead of being clicked past.
        while (ActiveName() != L"DisplayErrorResonse" && ActiveName().starts_with(L"WriteProtection"))
            Click(DtmLib::kMethodOkButton);
        ASSERT_EQ(ActiveName(), L"DisplayErrorResonse");
        // Drops the writes of the pass itself, so that whatever is listed afterwards was written
        // by Cancel.
        bench.writes.clear();
        Click(DtmLib::kMethodCancelButton);
        EXPECT_EQ(ActiveName(), L"MethodCancelPageBroadCast");
        EXPECT_THAT(bench.writes, IsEmpty()) << "a completed pass is not put back";
        if (refused) {
            EXPECT_THAT(ControlName(kMethodMessageControl), Not(HasSubstr(L"stay in the device")));
        } else {
            EXPECT_THAT(ControlName(kMethodMessageControl), HasSubstr(kept));
        }
    }
}

// "2.5" s reached the device as 2 (its time field takes whole seconds), "1e3" and "12,5" were read
// as other numbers and a time beyond the field was sent: each entry is refused naming the rule and
// the range, every failing entry with its own warning, nothing written.
TEST_F(EventNotificationMethodTest, InvalidEntriesAreWarnedAboutAndNothingIsWritten)
{
    // Ends every warning, whichever rule the entry broke, so the user sees the accepted range even
    // for an entry that was not a number.
    const std::wstring range = L"Enter a whole number of seconds from 0 to 134217.";
    const struct {
        const char* name;
        const wchar_t* maxUpdate;
        const wchar_t* retry;
        const wchar_t* debounce;
        std::vector<std::wstring> warnings;  // the start of each, in order
    } cases[] = {
        {"letters in the maximum update time", L"abc", L"5", L"1", {L"Maximum Update Time: The value is not a number"}},
        {"all three invalid",
         L"x",
         L"y",
         L"z",
         {L"Maximum Update Time: The value is not", L"Retry Time: The value is not",
          L"Debounce Interval: The value is not"}},
        {"a fraction of a second", L"60", L"2.5", L"1", {L"Retry Time: The value takes whole numbers only"}},
        {"an exponent", L"1e3", L"5", L"1", {L"Maximum Update Time: Type the number in full"}},
        {"a comma", L"60", L"5", L"12,5", {L"Debounce Interval: Type the number without thousands separators"}},
        {"negative", L"60", L"-1", L"1", {L"Retry Time: " + range}},
        {"beyond the device's field", L"134218", L"5", L"1", {L"Maximum Update Time: " + range}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Reset();
        OpenMasks({0x08, 0, 0, 0, 0, 0, 0});
        EnterTiming(row.maxUpdate, row.retry, row.debounce);
        Click(DtmLib::kMethodOkButton);
        // Asserted before the loop, which indexes the messages by row. The exact count also shows
        // that a valid entry next to an invalid one raises no warning.
        ASSERT_EQ(bench.messages.size(), row.warnings.size());
        for (std::size_t i = 0; i < row.warnings.size(); ++i) {
            // For the two rows outside the range, the label and the range text are the whole of
            // what is expected; in the other rows a reason stands between them.
            EXPECT_THAT(bench.messages[i].text, StartsWith(row.warnings[i]));
            EXPECT_THAT(bench.messages[i].text, EndsWith(range));
        }
        EXPECT_THAT(bench.writes, IsEmpty());
        EXPECT_EQ(ActiveName(), L"EventNotificationPage2");
        // A refused Next must leave the page usable, so the user can correct the entry or go back.
        EXPECT_TRUE(Enabled(DtmLib::kMethodBackButton));
    }
    // The largest time the field holds is taken.
    Reset();
    OpenMasks({0x08, 0, 0, 0, 0, 0, 0});
    // The retry time of 0 covers the lower end of the range in the same pass.
    EnterTiming(L"134217", L"0", L"1");
    Click(DtmLib::kMethodOkButton);
    EXPECT_THAT(bench.messages, IsEmpty());
    EXPECT_THAT(bench.writes, Contains(L"max_update_time_event=134217"));
}

TEST_F(EventNotificationMethodTest, AnswersOfTheWritesLeadToTheirPages)
{
    // `written` lists what was sent, not what the device took: refused masks still appear once. A
    // failure on the timing gives masks, timing and masks again, the last group being the
    // put-back. A failure on the masks has nothing to put back. An adjusted period is no failure,
    // so its rows end without a put-back.
    const struct {
        const char* name;
        const wchar_t* item;
        std::vector<std::uint32_t> answers;
        std::vector<std::wstring> written;  // items, by group
        const wchar_t* page;
    } cases[] = {
        {"write protection on the masks",
         L"device_specific_status_0_mask",
         {kWriteProtected},
         kMaskWrite,
         L"WriteProtectionEnabledEvenNotification116"},
        {"period adjusted on the timing",
         L"event_debounce_interval_event",
         {kAdjusted},
         Joined({&kMaskWrite, &kTimingWrite}),
         L"DisplayMessageUncertainBurstConditionConflict"},
        {"period adjusted on the control",
         L"event_notification_control_n",
         {kAdjusted},
         Joined({&kMaskWrite, &kTimingWrite, &kControlWrite}),
         L"DisplayMessageUpdateTimeAdjusted"},
        // A failure puts back the masks the device took before it.
        {"access restricted on the timing",
         L"event_debounce_interval_event",
         {kAccessRestricted},
         Joined({&kMaskWrite, &kTimingWrite, &kMaskWrite}),
         L"AbortOnErrorBroadCast"},
        {"another error on the masks", L"standardized_status_0_mask", {kTooLarge}, kMaskWrite, L"DisplayErrorResonse"},
        {"busy on the timing is described",
         L"max_update_time_event",
         {kBusy},
         Joined({&kMaskWrite, &kTimingWrite, &kMaskWrite}),
         L"DisplayErrorResonse"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // The rows compare every write since their start, so each needs a fresh bench, without the
        // writes and scripted answers of the row before it.
        Reset();
        OpenMasks({0x08, 0, 0, 0, 0, 0, 0});
        bench.ScriptWrite(row.item, row.answers);
        EnterTiming(L"60", L"5", L"1");
        // The clock is not advanced here: none of these answers is repeated, so the end page is
        // already shown when the click returns.
        Click(DtmLib::kMethodOkButton);
        EXPECT_THAT(WrittenItems(), ElementsAreArray(row.written));
        EXPECT_EQ(ActiveName(), row.page);
    }
}

TEST_F(EventNotificationMethodTest, RepeatedAnswersEndOnTheirOwnTerms)
{
    // Parentheses, not braces: this makes three busy answers, whereas braces would make a list of
    // the two numbers 3 and kBusy.
    std::vector<std::uint32_t> busyThenProtected(3, kBusy);
    busyThenProtected.push_back(kWriteProtected);
    std::vector<std::uint32_t> delayedTwiceThenClean{kDelayed, kDelayed, 0};
    const struct {
        const char* name;
        const wchar_t* item;
        // The last answer of a list goes on answering further writes, so a list of one status
        // means that status every time.
        std::vector<std::uint32_t> answers;
        // The first write plus its repetitions: 33 is 1 + kDelayedRepeats (32), and three busy
        // answers before the final one make 4.
        int writesOfItem;
        const wchar_t* page;
    } cases[] = {
        // The answer that ends the busy run is judged like a first one: write protection is no success.
        {"busy then write protection", L"event_notification_control_n", busyThenProtected, 4,
         L"WriteProtectionEnabledEvenNotification118"},
        {"0xBD twice then clean", L"max_update_time_event", delayedTwiceThenClean, 3, L"DisplayErrorResonse"},
        {"0xBD every time", L"max_update_time_event", {kDelayed}, 33, L"ConfigurationCouldNotBeStoredBroadCast"},
        {"busy every time",
         L"event_notification_control_n",
         {kBusy},
         1 + EventNotificationPage2::kBusyRepeats,
         L"ConfigurationHasNotBeenCompleted"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Reset();
        OpenMasks({0x08, 0, 0, 0, 0, 0, 0});
        bench.ScriptWrite(row.item, row.answers);
        EnterTiming(L"60", L"5", L"1");
        Click(DtmLib::kMethodOkButton);
        // Runs two pauses more than the expected writes need. For 33 writes 32 pauses are enough
        // and 34 pass, so a repetition beyond the limit would show up in the count.
        AdvanceAndPump(clock, static_cast<DWORD>(row.writesOfItem + 1) * EventNotificationPage2::kRepeatPauseMs);
        int count = 0;
        // Put-backs do not inflate the count. In the rows that give up, the item belongs to the
        // command the device did not take, and just the commands taken before it are written back.
        for (const std::wstring& item : WrittenItems()) count += item == row.item ? 1 : 0;
        EXPECT_EQ(count, row.writesOfItem);
        EXPECT_EQ(ActiveName(), row.page);
    }
}

// The notices go on with what is left; the closing text claims the configuration only when the
// device took every write (before, a write-protected device ended on "has been configured").
TEST_F(EventNotificationMethodTest, NoticesGoOnWithTheWritesThatAreLeft)
{
    // The closing text of a pass without refusals is compared by its identifier, while the text
    // for a write-protected device is compared by its words.
    const std::wstring done = L"method_configure_advanced_broadcasting_20_help";
    const std::wstring notCompletely = L"has not been configured completely: the device is write-protected";
    const struct {
        const char* name;
        const wchar_t* item;
        std::uint32_t answer;
        const wchar_t* notice;
        // What Next on the notice still sends. The refused command is not among it, and after a
        // refused control nothing is left, so that row goes straight to the closing text.
        std::vector<std::wstring> afterNext;
        std::wstring closing;  // the message, or words of it
    } cases[] = {
        {"masks refused", L"device_specific_status_0_mask", kWriteProtected,
         L"WriteProtectionEnabledEvenNotification116", Joined({&kTimingWrite, &kControlWrite}),
         L"did not take the status masks."},
        {"timing refused", L"max_update_time_event", kWriteProtected, L"WriteProtectionEnabledEvenNotification117",
         kControlWrite, L"did not take the timing."},
        {"control refused",
         L"event_notification_control_n",
         kWriteProtected,
         L"WriteProtectionEnabledEvenNotification118",
         {},
         L"did not take the control."},
        {"timing adjusted", L"event_debounce_interval_event", kAdjusted,
         L"DisplayMessageUncertainBurstConditionConflict", kControlWrite, done},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Reset();
        OpenMasks({0x08, 0, 0, 0, 0, 0, 0});
        // The 0 would let a second write of the item succeed. The comparison with `afterNext`
        // shows that the refused command is not sent again.
        bench.ScriptWrite(row.item, {row.answer, 0});
        EnterTiming(L"60", L"5", L"1");
        Click(DtmLib::kMethodOkButton);
        ASSERT_EQ(ActiveName(), row.notice);
        // Leaves just the writes that Next on the notice page starts.
        bench.writes.clear();
        Click(DtmLib::kMethodOkButton);
        EXPECT_THAT(WrittenItems(), ElementsAreArray(row.afterNext));
        EXPECT_EQ(ActiveName(), L"DisplayErrorResonse");
        // An adjusted timing does not count as refused, so that row ends on the same closing text
        // as a pass without any notice. The rows with write protection must name the command that
        // was not taken.
        if (row.closing == done) {
            EXPECT_EQ(Active()->GetMessage(), done);
        } else {
            EXPECT_THAT(Active()->GetMessage(), HasSubstr(notCompletely));
            EXPECT_THAT(Active()->GetMessage(), HasSubstr(row.closing));
        }
    }
}

TEST_F(EventNotificationMethodTest, WriteProtectedDeviceEndsOnWhatItDidNotTake)
{
    OpenMasks({0x08, 0, 0, 0, 0, 0, 0});
    for (const wchar_t* item :
         {L"device_specific_status_0_mask", L"max_update_time_event", L"event_notification_control_n"})
        bench.ScriptWrite(item, {kWriteProtected});
    EnterTiming(L"60", L"5", L"1");
    Click(DtmLib::kMethodOkButton);
    // Each step starts after the one before it was dealt with, so the notices come in the order of
    // the commands, one for each Next.
    for (const wchar_t* notice :
         {L"WriteProtectionEnabledEvenNotification116", L"WriteProtectionEnabledEvenNotification117",
          L"WriteProtectionEnabledEvenNotification118"}) {
        // Asserted rather than expected, because a click on any other page would lead the rest of
        // the test astray.
        ASSERT_EQ(ActiveName(), notice);
        Click(DtmLib::kMethodOkButton);
    }
    ASSERT_EQ(ActiveName(), L"DisplayErrorResonse");
    EXPECT_EQ(Active()->GetMessage(),
              L"The event notification has not been configured completely: the device is write-protected and did "
              L"not take the status masks, the timing, the control.");
    // A later pass that the device takes whole is configured again.
    bench.ScriptWrite(L"device_specific_status_0_mask", {0});
    bench.ScriptWrite(L"max_update_time_event", {0});
    bench.ScriptWrite(L"event_notification_control_n", {0});
    // Starts the second pass on the timing page itself, with the entries as they were typed
    // before. The refusals of the first pass must be forgotten by then, or the closing text would
    // still name all three.
    wizard->SetActivePageByName(L"EventNotificationPage2");
    Click(DtmLib::kMethodOkButton);
    ASSERT_EQ(ActiveName(), L"DisplayErrorResonse");
    EXPECT_EQ(Active()->GetMessage(), L"method_configure_advanced_broadcasting_20_help");
}

// Before, the hub a pass returned to told nothing of it: after a refused change the user came back
// to the same words as after a configured one.
TEST_F(EventNotificationMethodTest, TheHubTellsHowTheLastChangeEndedUntilAnotherStarts)
{
    const struct {
        const char* name;
        const wchar_t* item;
        std::uint32_t answer;
        int pagesToHub;  // Next presses from the page the pass ends on
        const wchar_t* told;
    } cases[] = {
        {"configured", L"max_update_time_event", 0, 1, L"method_configure_advanced_broadcasting_20_help"},
        {"write protection on the masks", L"device_specific_status_0_mask", kWriteProtected, 2,
         L"did not take the status masks."},
        {"busy on the timing", L"max_update_time_event", kBusy, 2, L"put back"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Reset();
        OpenMasks({0x08, 0, 0, 0, 0, 0, 0});
        bench.ScriptWrite(row.item, {row.answer});
        EnterTiming(L"60", L"5", L"1");
        Click(DtmLib::kMethodOkButton);
        // From the closing page one press reaches the hub. Refused masks need two, for the notice
        // and then the closing page, because the timing and control writes that follow are taken.
        // Busy on the timing also needs two: the description, then "EvenNotificationConfigFailed".
        for (int i = 0; i < row.pagesToHub; ++i) Click(DtmLib::kMethodOkButton);
        ASSERT_EQ(ActiveName(), L"SelectConfigureMessage");
        HWND label = ::GetDlgItem(Active()->m_hWnd, SelectConfigureMessage::kOutcome);
        ASSERT_NE(label, nullptr);
        // IsWindowVisible is true just when the parents are visible too, so this also needs the
        // hub page itself to be shown.
        EXPECT_TRUE(::IsWindowVisible(label));
        // The text is read from the method value and the label is checked for visibility alone. In
        // the busy row the masks were taken before the timing failed, which is why the hub speaks
        // of putting back.
        EXPECT_THAT(wizard->GetMethodValue(L"_lastChangeOutcome").GetStringValue(), HasSubstr(row.told));

        // Choosing the next change forgets it: the hub shows it no more.
        ::CheckRadioButton(Active()->m_hWnd, SelectConfigureMessage::kEventNotification,
                           SelectConfigureMessage::kMessage3, SelectConfigureMessage::kEventNotification);
        // CheckRadioButton sets the buttons without sending the page a click, so the choice takes
        // effect when Next is pressed.
        Click(DtmLib::kMethodOkButton);
        ASSERT_EQ(ActiveName(), L"EventNotificationPage1");
        // Returns to the hub with no new pass completed, so the outcome of the earlier one must
        // not reappear.
        wizard->SetActivePageByName(L"SelectConfigureMessage");
        EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(Active()->m_hWnd, SelectConfigureMessage::kOutcome)));
    }
}

// Before, a cancel after a write the device took ended on the cancel page with the write left in
// the device.
TEST_F(EventNotificationMethodTest, CancelPutsBackWhatThePassWrote)
{
    // These are the values OpenMasks gave the device, not those the pass wrote: SS0 was written as
    // 6, through box 3437, and goes back to 0. The command is put back whole, unchanged masks
    // included.
    const std::vector<std::wstring> masksBack{L"device_specific_status_0_mask=8",  L"device_specific_status_1_mask=0",
                                              L"device_specific_status_2_mask=0",  L"device_specific_status_3_mask=0",
                                              L"device_specific_status_5_mask=0",  L"standardized_status_0_mask=0",
                                              L"extended_fld_device_status_mask=0"};
    // Newest write first, each with the items in the order it wrote them.
    const std::vector<std::wstring> timingBack{L"event_notification_retry_time_event=10", L"max_update_time_event=30",
                                               L"event_debounce_interval_event=0"};
    // The timing was written after the masks, so it is undone before them.
    std::vector<std::wstring> timingAndMasksBack = timingBack;
    timingAndMasksBack.insert(timingAndMasksBack.end(), masksBack.begin(), masksBack.end());
    const struct {
        const char* name;
        const wchar_t* item;  // write-protected
        const wchar_t* notice;
        std::vector<std::wstring> putBack;
        const wchar_t* note;
    } cases[] = {
        {"the masks refused: nothing to put back",
         L"device_specific_status_0_mask",
         L"WriteProtectionEnabledEvenNotification116",
         {},
         L"keeps"},
        {"the timing refused: the masks go back", L"max_update_time_event",
         L"WriteProtectionEnabledEvenNotification117", masksBack, L"put back"},
        {"the control refused: timing and masks go back", L"event_notification_control_n",
         L"WriteProtectionEnabledEvenNotification118", timingAndMasksBack, L"put back"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Reset();
        OpenMasks({0x08, 0, 0, 0, 0, 0, 0});
        bench.ScriptWrite(row.item, {kWriteProtected});
        EnterTiming(L"60", L"5", L"1");
        Click(DtmLib::kMethodOkButton);
        ASSERT_EQ(ActiveName(), row.notice);
        bench.writes.clear();
        // This is Cancel of the notice page, not of the timing page, so the notice has to end the
        // whole pass and not just close itself.
        Click(DtmLib::kMethodCancelButton);
        EXPECT_EQ(ActiveName(), L"MethodCancelPageBroadCast");
        // The refused command is missing from each list, since the device still holds its old
        // value. With the masks refused nothing had been taken, and the message says that the
        // device keeps its values.
        EXPECT_THAT(bench.writes, ElementsAreArray(row.putBack));
        EXPECT_THAT(ControlName(kMethodMessageControl), HasSubstr(row.note));
    }
}

TEST_F(EventNotificationMethodTest, CancelNamesWhatTheDeviceKeptWhenAPutBackIsRefused)
{
    OpenMasks({0x08, 0, 0, 0, 0, 0, 0});
    // The masks are taken, then refused when they are put back; the timing is write-protected.
    bench.ScriptWrite(L"device_specific_status_0_mask", {0, kWriteProtected});
    bench.ScriptWrite(L"max_update_time_event", {kWriteProtected});
    EnterTiming(L"60", L"5", L"1");
    Click(DtmLib::kMethodOkButton);
    ASSERT_EQ(ActiveName(), L"WriteProtectionEnabledEvenNotification117");
    // Writes the masks a second time, which draws the second scripted answer. The timing was
    // refused, so it is not part of the put-back.
    Click(DtmLib::kMethodCancelButton);
    EXPECT_EQ(ActiveName(), L"MethodCancelPageBroadCast");
    // A put-back that fails does not hold up the cancel; the cancel page is still reached and
    // tells the user that the device kept part of the change.
    EXPECT_THAT(ControlName(kMethodMessageControl), HasSubstr(L"could not all be put back"));
}

TEST_F(EventNotificationMethodTest, APassWritesNothingWhenTheValuesItReplacesCannotBeRead)
{
    OpenMasks({0x08, 0, 0, 0, 0, 0, 0});
    // Takes the place of the value OpenMasks scripted. The control belongs to the last of the
    // three commands, so an empty write list shows that all values are read before the first mask
    // is written, not command by command.
    bench.ScriptRead(L"event_notification_control_n",
                     {MethodBench::Failure(L"event_notification_control_n", kAccessRestricted)});
    EnterTiming(L"60", L"5", L"1");
    Click(DtmLib::kMethodOkButton);
    EXPECT_EQ(ActiveName(), L"AbortOnErrorBroadCast");
    EXPECT_THAT(ControlName(kMethodMessageControl), HasSubstr(L"could not be read"));
    EXPECT_THAT(bench.writes, IsEmpty());
}

// Before, a busy device locked the page for 1,200 repetitions with every button disabled.
TEST_F(EventNotificationMethodTest, BusyRepetitionsKeepCancelWorking)
{
    // The control can be sent from two pages. When the timing is refused, it is Next on notice 117
    // that sends it, and Cancel has to work there as well.
    for (const bool fromNotice : {false, true}) {
        SCOPED_TRACE(fromNotice ? "on a notice page" : "on the timing page");
        Reset();
        OpenMasks({0x08, 0, 0, 0, 0, 0, 0});
        if (fromNotice) bench.ScriptWrite(L"max_update_time_event", {kWriteProtected});
        bench.ScriptWrite(L"event_notification_control_n", {kBusy});
        EnterTiming(L"60", L"5", L"1");
        Click(DtmLib::kMethodOkButton);
        if (fromNotice) {
            ASSERT_EQ(ActiveName(), L"WriteProtectionEnabledEvenNotification117");
            Click(DtmLib::kMethodOkButton);
        }
        // The page that waits while the control is repeated: the timing page in the first round,
        // notice 117 in the second.
        const std::wstring writing = ActiveName();
        // Three pauses stay well below kBusyRepeats (20), so the write is still repeating when the
        // buttons are checked.
        AdvanceAndPump(clock, 3 * EventNotificationPage2::kRepeatPauseMs);
        EXPECT_EQ(ActiveName(), writing);
        EXPECT_FALSE(Enabled(DtmLib::kMethodOkButton));
        ASSERT_TRUE(Enabled(DtmLib::kMethodCancelButton));
        Click(DtmLib::kMethodCancelButton);
        EXPECT_EQ(ActiveName(), L"MethodCancelPageBroadCast");
        // Counted after Cancel, so that its put-backs are included and a later write could come
        // from nothing but a repetition still running.
        const std::size_t writes = bench.writes.size();
        // Sixty pauses reach far beyond the 20 repetitions, so a timer left running would add
        // writes or switch to the page for giving up.
        AdvanceAndPump(clock, 60 * EventNotificationPage2::kRepeatPauseMs);
        EXPECT_EQ(bench.writes.size(), writes);
        EXPECT_EQ(ActiveName(), L"MethodCancelPageBroadCast");
    }
}

TEST_F(EventNotificationMethodTest, BackCountsTheStepDownAndRereadsTheMasksOnceWritten)
{
    OpenMasks({0x08, 0, 0, 0, 0, 0, 0});
    bench.ScriptWrite(L"max_update_time_event", {kTooLarge});
    EnterTiming(L"60", L"5", L"1");
    Click(DtmLib::kMethodOkButton);
    ASSERT_EQ(ActiveName(), L"DisplayErrorResonse");
    // Counted after the failed pass, because the pass itself reads the masks before its first
    // write; what is added from here on comes from Back.
    const int readsBefore = bench.ReadCount(L"device_specific_status_0_mask");
    wizard->SetActivePageByName(L"EventNotificationPage2");
    Click(DtmLib::kMethodBackButton);
    EXPECT_EQ(ActiveName(), L"EventNotificationPage1");
    // Next on the mask page had set the step to 1. Returning to the timing page directly does not
    // count it up again, so one Back brings it to 0.
    EXPECT_EQ(MethodInt(L"step4"), 0);
    // The pass wrote the masks and put them back, so the mask page must read the device again
    // instead of showing what it read before.
    EXPECT_EQ(bench.ReadCount(L"device_specific_status_0_mask"), readsBefore + 1);
}

}  // namespace event_notification_method
}  // namespace wren::test
