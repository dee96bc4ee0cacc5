// The access handlers, post-edit actions, MAC address composer and calibrator abort method, as
// the configuration calls them: over a fake page, a fake cache and a scripted GUI object.

#include "device/handlings/AccessCallbacks.h"

#include "FakePage.h"

#include "DtmLib/data/IReadWrite.h"
#include "DtmLib/gui/DtmGui.h"
#include "DtmLib/method/DtmMethodWizard.h"
#include "DtmLib/page/PageOwner.h"

#include "platform/threading/Clock.h"
#include "testsupport/CallRecorder.h"
#include "testsupport/FakeGenericDtm.h"
#include "testsupport/LogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <string>
#include <vector>

namespace wren::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Paired with an empty value in the failed read case below. The handlers treat that read like mode
// 0, so both targets of that message end with access 0.
constexpr std::uint32_t kReadFailed = 0x80000001u;

using AccessHandler = int (*)(DtmLib::ItemValueResultCollection*, DtmLib::DtmUIBase*);

// The six handlers and their targets, as the configuration lists them for one screen.
const std::vector<std::pair<AccessHandler, const wchar_t*>> kHandlers{
    {ReadWriteHandleForTriggerLevel, L"compat_trig_level_0"},
    {ReadWriteHandleForTriggerLevelBurst2, L"compat_burst_trig_level_1"},
    {ReadWriteHandleForTriggerLevelBurst3, L"compat_burst_trig_level_2"},
    {ReadWriteHandleForCompatMaxUpdatePer0, L"compat_max_update_per_0"},
    {ReadWriteHandleForCompatMaxUpdatePer1, L"compat_max_update_per_1"},
    {ReadWriteHandleForCompatMaxUpdatePer2, L"compat_max_update_per_2"},
};

// The access each target's controls were last given, "-" when none was given.
std::map<std::wstring, std::string> AccessAfter(const std::vector<Read>& reads)
{
    // All six targets get a control on one page and all six handlers see the same reads, so a
    // handler that set another message's target would show in the returned map. The Burst2 and
    // Burst3 handlers serve the items ending in _1 and _2, one lower than their names.
    FakePage page;
    for (const auto& handler : kHandlers) page.AddDataControl(handler.second);
    DtmLib::ItemValueResultCollection results = Results(reads);
    // The answer is 0 whether or not the handler's mode item was among the reads, so the return
    // value does not tell if access was set.
    for (const auto& handler : kHandlers) EXPECT_EQ(handler.first(&results, &page), 0);
    std::map<std::wstring, std::string> access;
    for (const auto& handler : kHandlers) {
        // Takes the last recorded put_Access. A control that was never given access has no such
        // call, and "-" keeps that apart from access 0.
        const auto last = TestDtmControl::Find(handler.second)->Recorder().Last(L"IDTMDataControl::put_Access");
        access[handler.second] = last ? ToUtf8(last->args[0]) : "-";
    }
    return access;
}

// The expected map must list all six targets, because it is compared whole: a target that should
// stay untouched is written as "-", not left out.
struct TriggerCase {
    const char* what;
    std::vector<Read> reads;
    std::map<std::wstring, std::string> access;
};

class TriggerModeAccess : public ::testing::TestWithParam<TriggerCase> {};

TEST_P(TriggerModeAccess, TargetsAreReadOnlyInTheirModes)
{
    const TriggerCase& c = GetParam();
    EXPECT_EQ(AccessAfter(c.reads), c.access) << c.what;
}

// Access 0 is read-only and 2 is editable. Mode 4 splits a message's pair: level 0, update period
// 2. Mode 0 makes both 0, mode 1 makes both 2. A message whose mode was not read keeps the access
// it had, shown as "-".
INSTANTIATE_TEST_SUITE_P(Modes, TriggerModeAccess,
                         ::testing::Values(TriggerCase{"mode 4 on message 0",
                                                       {{L"compat_burst_trig_mode_0", 4}},
                                                       {{L"compat_trig_level_0", "0"},
                                                        {L"compat_max_update_per_0", "2"},
                                                        {L"compat_burst_trig_level_1", "-"},
                                                        {L"compat_max_update_per_1", "-"},
                                                        {L"compat_burst_trig_level_2", "-"},
                                                        {L"compat_max_update_per_2", "-"}}},
                                           TriggerCase{
                                               "mode 0 and 1",
                                               {{L"compat_burst_trig_mode_0", 0}, {L"compat_burst_trig_mode_2", 1}},
                                               {{L"compat_trig_level_0", "0"},
                                                {L"compat_max_update_per_0", "0"},
                                                {L"compat_burst_trig_level_1", "-"},
                                                {L"compat_max_update_per_1", "-"},
                                                {L"compat_burst_trig_level_2", "2"},
                                                {L"compat_max_update_per_2", "2"}}},
                                           TriggerCase{"only message 1 read, mode 4",
                                                       {{L"compat_burst_trig_mode_1", 4}},
                                                       {{L"compat_trig_level_0", "-"},
                                                        {L"compat_max_update_per_0", "-"},
                                                        {L"compat_burst_trig_level_1", "0"},
                                                        {L"compat_max_update_per_1", "2"},
                                                        {L"compat_burst_trig_level_2", "-"},
                                                        {L"compat_max_update_per_2", "-"}}},
                                           // a failed read leaves an empty value: mode 0
                                           TriggerCase{"failed read",
                                                       {{L"compat_burst_trig_mode_2", CComVariant(), kReadFailed}},
                                                       {{L"compat_trig_level_0", "-"},
                                                        {L"compat_max_update_per_0", "-"},
                                                        {L"compat_burst_trig_level_1", "-"},
                                                        {L"compat_max_update_per_1", "-"},
                                                        {L"compat_burst_trig_level_2", "0"},
                                                        {L"compat_max_update_per_2", "0"}}}));

// Mode 4 drives the two controls opposite ways, so one read covers both the switch to read-only
// and the control that stays editable while an edit is open.
TEST(TriggerModeAccessHot, ReadOnlySwitchClearsTheEditFirstAndTheEditableOneKeepsIt)
{
    FakePage page;
    TestDtmControl& level = page.AddDataControl(L"compat_trig_level_0");
    TestDtmControl& period = page.AddDataControl(L"compat_max_update_per_0");
    level.put_Hot(VARIANT_TRUE);
    period.put_Hot(VARIANT_TRUE);
    // Drops the put_Hot calls of the setup, so the lists checked below hold just what the handlers
    // did.
    level.Recorder().Clear();
    period.Recorder().Clear();
    page.SetUnsavedForTesting();
    DtmLib::ItemValueResultCollection results = Results({{L"compat_burst_trig_mode_0", 4}});
    ReadWriteHandleForTriggerLevel(&results, &page);
    ReadWriteHandleForCompatMaxUpdatePer0(&results, &page);
    std::vector<std::wstring> calls;
    for (const RecordedCall& call : level.Recorder().Calls()) calls.push_back(call.method + L" " + call.args[0]);
    // The exact list also fixes the order: the edit is ended while the control still has its old
    // access, then the access is set to 0.
    EXPECT_THAT(calls, ElementsAre(L"IDTMDataControl::put_Hot false", L"IDTMDataControl::put_Access 0"));
    EXPECT_FALSE(page.HasUnsavedChanges());  // the page looked again
    EXPECT_TRUE(period.IsHot());
    // IsHot alone would also pass if the edit were cleared and set again; the zero count proves
    // that the handler left it alone.
    EXPECT_EQ(period.Recorder().Count(L"IDTMDataControl::put_Hot"), 0u);
}

// The first call has a mode to act on but no page, the second has neither. Both must return 0
// without reaching through the null pointers.
TEST(TriggerModeAccessNull, NoPageOrNoResultsDoNothing)
{
    DtmLib::ItemValueResultCollection results = Results({{L"compat_burst_trig_mode_0", 4}});
    EXPECT_EQ(ReadWriteHandleForTriggerLevel(&results, nullptr), 0);
    EXPECT_EQ(ReadWriteHandleForTriggerLevel(nullptr, nullptr), 0);
}

// ---- MAC address

class FakeCache : public DtmLib::IReadWrite {
public:
    using IReadWrite::ReadDataFromCache;
    using IReadWrite::WriteDataToCache;
    // What the cache holds, by item name. A name left out stands for an item that was never
    // cached.
    std::map<std::wstring, CComVariant> items;
    // Collects the writes in order and is never cleared, so a second write by the composer would
    // show in its size.
    std::vector<std::pair<std::wstring, CComVariant>> written;

    // The composer must work from the cache alone. Any device read marks the test as failed, then
    // returns a failure status so that the run can go on to its other checks.
    DtmLib::StatusCode ReadItems(DtmLib::ItemCollection&, DtmLib::ItemValueResultCollection&) override
    {
        ADD_FAILURE() << "the composer asked the device";
        return DtmLib::kStatusFailure;
    }
    // Declaring this override hides the base's other overloads of the same name, which is why the
    // class brings them back with using declarations.
    DtmLib::StatusCode ReadDataFromCache(DtmLib::ItemCollection& names,
                                         DtmLib::ItemValueResultCollection& results) override
    {
        for (const DtmLib::Item& item : names) {
            // A name that is not held still gets a result, with an empty value and a failure
            // status, while the call as a whole returns success. The caller learns of a missing
            // item just from its own result.
            const auto found = items.find(item.GetName());
            results.Add(found != items.end()
                            ? DtmLib::ItemValueResult(item.GetName(), found->second, DtmLib::kStatusSuccess)
                            : DtmLib::ItemValueResult(item.GetName(), CComVariant(), DtmLib::StatusCode(0x80000012u)));
        }
        return DtmLib::kStatusSuccess;
    }
    long WriteDataToCache(DtmLib::ItemValueCollection values) override
    {
        for (const DtmLib::ItemValue& value : values) written.emplace_back(value.name, value.GetValue());
        return 0;
    }
};

struct MacCase {
    std::map<std::wstring, CComVariant> cache;
    const wchar_t* text;
};

class MacAddress : public ::testing::TestWithParam<MacCase> {};

// The return value 1 means the address was stored, even where an identity item was missing or no
// number, as some of the cases have it.
TEST_P(MacAddress, ComposedFromTheCachedIdentityAndStored)
{
    FakeCache cache;
    cache.items = GetParam().cache;
    EXPECT_EQ(Variable_mac_address(&cache, nullptr), 1);
    // Stops the test here when nothing was written, since the lines below index the first entry.
    ASSERT_EQ(cache.written.size(), 1u);
    EXPECT_EQ(ToUtf8(cache.written[0].first), "variable_mac_add");
    // Has to come before bstrVal is read: that member of the VARIANT union is valid just for
    // VT_BSTR.
    ASSERT_EQ(cache.written[0].second.vt, VT_BSTR);
    EXPECT_EQ(ToUtf8(cache.written[0].second.bstrVal), ToUtf8(GetParam().text));
}

// The text is the fixed 00-1B-1E, then two bytes of device_type and three of device_id, high byte
// first. Type 0x1234 with id 0x0A0B0C gives 12-34 and 0A-0B-0C. Type 0x7FFFE2D3 keeps its low 16
// bits, E2-D3, and id -1 its low 24, FF-FF-FF. A missing type gives 00-00.
INSTANTIATE_TEST_SUITE_P(
    Identities, MacAddress,
    ::testing::Values(MacCase{{{L"device_type", CComVariant(0x1234)}, {L"device_id", CComVariant(0x0A0B0C)}},
                              L"00-1B-1E-12-34-0A-0B-0C"},
                      MacCase{{{L"device_type", CComVariant(0x00A5)}, {L"device_id", CComVariant(0x000001)}},
                              L"00-1B-1E-00-A5-00-00-01"},
                      MacCase{{{L"device_id", CComVariant(0xFFFFFF)}}, L"00-1B-1E-00-00-FF-FF-FF"},
                      // bits above the groups are dropped
                      MacCase{{{L"device_type", CComVariant(0x7FFFE2D3)}, {L"device_id", CComVariant(-1)}},
                              L"00-1B-1E-E2-D3-FF-FF-FF"},
                      // a value that is no number gives zeros, logged
                      MacCase{{{L"device_type", CComVariant(L"x")}, {L"device_id", CComVariant(2)}},
                              L"00-1B-1E-00-00-00-00-02"}));

TEST(MacAddressComposer, SameTextForTheRadioScreen)
{
    EXPECT_EQ(ToUtf8(ComposeMacAddress(0xE2D3, 0x123456)), "00-1B-1E-E2-D3-12-34-56");
    // Eight groups of two digits and seven dashes make 23 characters; zero values are padded and
    // do not shorten the text.
    EXPECT_EQ(ComposeMacAddress(0, 0).size(), 23u);
    // Without a cache there is nothing to read or store, and the answer is 0 instead of 1.
    EXPECT_EQ(Variable_mac_address(nullptr, nullptr), 0);
}

// ---- Post-edit warnings

// The GUI object of the page: keeps the user messages.
class MessageGui : public DtmLib::IPageGui {
public:
    // One entry per message, its parts in the order kind, buttons, default button, title, text;
    // the tests rely on this and take the text at index 4.
    std::vector<std::vector<std::wstring>> messages;
    HRESULT Read(SAFEARRAY*, const std::wstring&, DtmLib::Callback*, int) override { return E_NOTIMPL; }
    HRESULT ReadItems(DtmLib::ItemCollection&, DtmLib::ItemValueResultCollection&) override { return E_NOTIMPL; }
    long WriteItems(DtmLib::ItemValueCollection&, DtmLib::ItemResultCollection&) override { return E_NOTIMPL; }
    DtmLib::StatusCode ReadDataFromCache(DtmLib::ItemCollection&, DtmLib::ItemValueResultCollection&) override
    {
        return DtmLib::kStatusFailure;
    }
    long WriteDataToCache(DtmLib::ItemValueCollection) override { return 0; }
    // Answers at once as if OK had been pressed, so an action that waits for the user's answer
    // does not block the test.
    HRESULT ShowUserMessage(const std::wstring& kind, const std::wstring& buttons, const std::wstring& defaultButton,
                            const std::wstring& title, const std::wstring& text, std::wstring& answer) override
    {
        messages.push_back({kind, buttons, defaultButton, title, text});
        answer = L"buttonOk";
        return S_OK;
    }
    bool IsConnected() override { return true; }
    void CheckHostConnection() override {}
    void SetBusy(bool) override {}
    CRuntimeClass* FindPostProcessor(const std::wstring&) override { return nullptr; }
};

// Both warnings take title and text from the DTM's translations and show them through the page's
// GUI object, so the fixture supplies the three translations and links the page to the recorder.
class PostEdit : public ::testing::Test {
protected:
    PostEdit() : dtm(FakeGenericDtm::Create())
    {
        dtm->SetTranslation(L"WARNING", L"Warning");
        dtm->SetTranslation(L"previous_units_code_will_be_used", L"The previous units are used.");
        dtm->SetTranslation(L"high_power_mode_is_not_recommended", L"High power mode is not recommended.");
        page.SetDtmGui(&gui);
    }
    // Members are destroyed in reverse order: page goes before gui, whose address it was given.
    // Keep gui declared ahead of page.
    CComPtr<FakeGenericDtm> dtm;
    MessageGui gui;
    FakePage page;
};

TEST_F(PostEdit, UnitsEditShowsTheWarning)
{
    EXPECT_EQ(SendWarningPostEdit(dtm, &page), 0);
    EXPECT_THAT(gui.messages, ElementsAre(std::vector<std::wstring>{L"messageExclamation", L"buttonsOk", L"buttonOk",
                                                                    L"Warning", L"The previous units are used."}));
}

// When the text cannot be fetched, neither action may show a box, not even one with the bare key.
// One check serves both, as messages gathers over the two calls.
TEST_F(PostEdit, FailedTranslationShowsNothing)
{
    dtm->Recorder().SetResult(L"IGenericDtm::GetString", E_FAIL);
    SendWarningPostEdit(dtm, &page);
    PowermodePostEditAction(dtm, &page);
    EXPECT_THAT(gui.messages, IsEmpty());
}

TEST_F(PostEdit, PowerModeWarnsOnlyForHighPower)
{
    TestDtmControl& mode = page.AddDataControl(L"power_mode");
    // The value is compared as a number, so the text "1" warns just like 1. The text "x" does not
    // convert and counts as no high power, without a message.
    const std::vector<std::pair<CComVariant, std::size_t>> cases{
        {CComVariant(1), 1}, {CComVariant(0), 0}, {CComVariant(2), 0}, {CComVariant(L"1"), 1}, {CComVariant(L"x"), 0}};
    for (const auto& [value, shown] : cases) {
        // The same GUI object serves all cases; without the clear, the message of an earlier case
        // would be counted again.
        gui.messages.clear();
        mode.put_Value(value);
        PowermodePostEditAction(dtm, &page);
        EXPECT_EQ(gui.messages.size(), shown) << ToUtf8(ArgText(value));
        if (shown == 1) {
            EXPECT_EQ(ToUtf8(gui.messages[0][4]), "High power mode is not recommended.");
        }
    }
}

// ---- Calibrator abort

// The wizard's GUI object: gives the item the scripted statuses, then success; the write itself
// answers S_OK, or with statusAsAnswer the status.
class ScriptedGui : public DtmLib::DtmGui {
public:
    // One status is taken from the front for each write; once the queue is empty, writes succeed
    // with status 0.
    std::deque<long> answers;
    // Takes precedence over the queue and leaves it unused, so the busy state never ends.
    bool busyForever = false;
    // Chooses where the caller can see a failure: in the item's result alone, or in the return
    // value as well. The result carries the status in both modes.
    bool statusAsAnswer = false;
    std::vector<std::wstring> writes;
    long WriteItem(DtmLib::ItemValue& value, DtmLib::ItemResult& result) override
    {
        // Recorded before the status is chosen, so failed writes count too. The variant type is
        // part of the text, which lets a test catch a value sent with another type.
        writes.push_back(value.name + L"=" + ArgText(value.GetValueRef()) + L" vt " +
                         std::to_wstring(value.GetValueRef().vt));
        long status = 0;
        if (busyForever) {
            status = static_cast<long>(0x800000BAu);
        } else if (!answers.empty()) {
            status = answers.front();
            answers.pop_front();
        }
        result.SetStatus(DtmLib::StatusCode(static_cast<std::uint32_t>(status)));
        return statusAsAnswer ? status : S_OK;
    }
};

constexpr long kBusy = static_cast<long>(0x800000BAu);

// The two busy statuses use up the queue and the third write finds it empty and succeeds, hence
// three equal writes. The loop runs this with busy reported in the result alone and then in the
// return value too; both must cause a retry. The type 3 is VT_I4.
TEST(AbortActiveCalibratorDisablingWrites, BusyTwiceThenSuccessGivesThreeWrites)
{
    FastClockForTesting fast(100.0);
    for (bool statusAsAnswer : {false, true}) {
        ScriptedGui gui;
        gui.statusAsAnswer = statusAsAnswer;
        gui.answers = {kBusy, kBusy};
        DtmLib::DtmMethodWizard wizard;
        wizard.readWrite = &gui;
        EXPECT_EQ(AbortActiveCalibratorDisabling(nullptr, &wizard), 1);
        EXPECT_THAT(gui.writes,
                    ElementsAre(L"calibrator_mode=0 vt 3", L"calibrator_mode=0 vt 3", L"calibrator_mode=0 vt 3"));
    }
}

// Just one failure is queued, so a second write would succeed. The count of one therefore shows
// that a status other than busy is not retried, and the method still returns 1.
TEST(AbortActiveCalibratorDisablingWrites, OtherFailureEndsAtOnce)
{
    ScriptedGui gui;
    gui.answers = {static_cast<long>(0x80000010u)};
    DtmLib::DtmMethodWizard wizard;
    wizard.readWrite = &gui;
    EXPECT_EQ(AbortActiveCalibratorDisabling(nullptr, &wizard), 1);
    EXPECT_EQ(gui.writes.size(), 1u);
}

// A device that never stops being busy must not hold the wizard: the method gives up after
// kCalibratorDisableWrites writes, logs one error and returns 1 as in the other outcomes.
TEST(AbortActiveCalibratorDisablingWrites, BusyForEverEndsAtTheBoundLogged)
{
    FastClockForTesting fast(100.0);
    ScriptedGui gui;
    gui.busyForever = true;
    DtmLib::DtmMethodWizard wizard;
    wizard.readWrite = &gui;
    LogCapture log(::log4cxx::Level::getError());
    EXPECT_EQ(AbortActiveCalibratorDisabling(nullptr, &wizard), 1);
    EXPECT_EQ(gui.writes.size(), static_cast<std::size_t>(kCalibratorDisableWrites));
    EXPECT_THAT(log.Errors(), ElementsAre("AbortActiveCalibratorDisabling calibrator_mode not written: the device "
                                          "stayed busy after 5 writes"));
    // With no wizard there is nothing to write through, yet the answer is again 1. The call comes
    // after the log check, so what it may log is not examined.
    EXPECT_EQ(AbortActiveCalibratorDisabling(nullptr, nullptr), 1);
}

}  // namespace
}  // namespace wren::test
