// The device data source over a scripted device (commands of the test that answer from a script,
// configured in data/ScriptedHartConfiguration.xml): configuration change detection, the update-rate
// command and the local commands of the update-rate methods, these against the device DTM's own
// application data.
#include "device/WrenRev1DeviceDtm.h"
#include "device/model/LocalValueCommands.h"
#include "device/model/WrenRev1DataSource.h"

#include "DeviceTestData.h"

#include "hartlib/HartConfiguration.h"
#include "hartlib/HartDefinitions.h"
#include "hartlib/HartExchange.h"

#include "DtmLib/config/DtmConfiguration.h"
#include "DtmLib/config/DtmConfigurationHelper.h"
#include "DtmLib/worker/Request.h"

#include "platform/automation/Bstr.h"
#include "platform/automation/ComVariant.h"
#include "platform/text/Utf8.h"
#include "testsupport/FakeGenericDtm.h"
#include "testsupport/HResultChecks.h"
#include "testsupport/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using DtmLib::StatusCode;

// The scripted device: what its read answers per item (value and status; an item it does not
// hold fails), what its write answers, and the items each was asked for. With keepsWrites, a
// write it answers without failure keeps the value for later reads.
struct ScriptedDevice {
    // What a read of one item gives. The status travels with the value, so a script can pair a
    // value with a warning or a failure and show whether the code under test drops it.
    struct Answer {
        CComVariant value;
        StatusCode status;
    };
    // An item without an entry fails its read with kStatusFailure. Erasing an entry is therefore
    // the way to script a device that does not answer.
    std::map<std::wstring, Answer> answers;
    // One status for a whole write: each value in it gets this result, and the write returns it.
    StatusCode writeStatus = DtmLib::kStatusSuccess;
    // Grows by one name for each item asked, in the order of asking and with repeats, failed reads
    // included. Tests count entries here to tell a device read from an answer out of the cache.
    std::vector<std::wstring> read;
    std::vector<std::wstring> written;
    std::vector<std::pair<std::wstring, CComVariant>> writtenValues;
    bool keepsWrites = false;
};
// The commands are created through their runtime class, without constructor arguments, so they
// reach the script through this pointer. The fixture sets it in its constructor and clears it in
// its destructor; a scripted command must not run outside that span.
ScriptedDevice* g_scriptedDevice = nullptr;

// Answers from the script; values read without failure go into the cache, as a device read's do.
class ScriptedReadCommand : public HartLib::ReadCommand {
    DECLARE_DYNCREATE(ScriptedReadCommand)

public:
    // Gives one result per item in the order asked and returns the worst status among them, so one
    // failing item makes the read fail while the others keep their values.
    StatusCode Read(const DtmLib::ItemCollection& items, DtmLib::ItemValueResultCollection& results) override
    {
        StatusCode worst = DtmLib::kStatusSuccess;
        for (const DtmLib::Item& item : items) {
            // Noted before the lookup, so that an item the script does not hold still counts as
            // asked.
            g_scriptedDevice->read.push_back(item.GetName());
            const auto found = g_scriptedDevice->answers.find(item.GetName());
            if (found == g_scriptedDevice->answers.end()) {
                results.Add(DtmLib::ItemValueResult(item.GetName(), DtmLib::kStatusFailure));
                worst = HartLib::WorseStatus(worst, DtmLib::kStatusFailure);
                continue;
            }
            results.Add(DtmLib::ItemValueResult(item.GetName(), found->second.value, found->second.status));
            // The tag is the one item put into the cache here. The change detection test relies on
            // that: a tag that comes from the cache leaves no entry in the list of reads. A
            // warning is no failure, so such a value would be cached too.
            if (!HartLib::IsFailure(found->second.status) && item.GetName() == L"tag") {
                // The time stamp is the data source's own clock, which the fixture holds at a
                // fixed value, so the entry does not grow older during a test.
                GetDataSource()->UpdateCacheValue(item.GetName(), GetDataSource()->CurrentTime(), found->second.value);
            }
            worst = HartLib::WorseStatus(worst, found->second.status);
        }
        return worst;
    }
};
IMPLEMENT_DYNCREATE(ScriptedReadCommand, HartLib::ReadCommand)

class ScriptedWriteCommand : public HartLib::WriteCommand {
    DECLARE_DYNCREATE(ScriptedWriteCommand)

public:
    // Records the values first, then answers each with the scripted status. The record is made for
    // a refused write as well, so tests can see what was sent and not just what the device took.
    StatusCode Write(DtmLib::ItemValueCollection values, DtmLib::ItemResultCollection& results) override
    {
        for (const DtmLib::ItemValue& value : values) {
            g_scriptedDevice->written.push_back(value.GetName());
            g_scriptedDevice->writtenValues.emplace_back(value.GetName(), CComVariant(value.GetValueRef()));
            if (g_scriptedDevice->keepsWrites && !HartLib::IsFailure(g_scriptedDevice->writeStatus)) {
                // A kept value is stored with success and replaces the whole scripted answer,
                // including a failure status set for later reads. Tests that write repeatedly have
                // to script the item again.
                g_scriptedDevice->answers[value.GetName()] = {CComVariant(value.GetValueRef()), DtmLib::kStatusSuccess};
            }
            results.Add(DtmLib::ItemResult(value.GetName(), g_scriptedDevice->writeStatus));
        }
        return g_scriptedDevice->writeStatus;
    }
};
IMPLEMENT_DYNCREATE(ScriptedWriteCommand, HartLib::WriteCommand)

namespace {

// Eight upper-case digits with leading zeros, so 0x04000008 gives "04000008". The fixed width
// matters to the update period test, which cuts the status out of a row by position.
std::string Hex(StatusCode status)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08X", status.GetCode());
    return text;
}

// "name status value" of a read result; the value as text, "-" when empty.
std::string Row(const DtmLib::ItemValueResult& result)
{
    std::string value = "-";
    if (result.GetValueRef().vt != VT_EMPTY) {
        CComVariant text;
        // ChangeType turns numbers into text, so a BYTE of 3 and an int of 3 both read "3": rows
        // compare values and not their variant types. A value that does not convert shows as "?",
        // which keeps it apart from the "-" of an empty one.
        value = SUCCEEDED(text.ChangeType(VT_BSTR, &result.GetValueRef()))
                    ? wren::utf8::FromWide(wren::BstrToWString(text.bstrVal))
                    : "?";
    }
    return wren::utf8::FromWide(result.GetName()) + " " + Hex(result.GetStatus()) + " " + value;
}

std::vector<std::string> Rows(const DtmLib::ItemValueResultCollection& results)
{
    std::vector<std::string> rows;
    for (const DtmLib::ItemValueResult& result : results) rows.push_back(Row(result));
    return rows;
}

// The device data source with the scripted device's commands besides its own.
class ScriptedDataSource : public CWrenRev1DataSource {
public:
    // The device's own classes are registered first and stay registered. Tests look them up by
    // name on this source, and the local commands run from it beside the scripted ones.
    void RegisterCommandClasses() override
    {
        CWrenRev1DataSource::RegisterCommandClasses();
        RegisterCommandClass(L"ScriptedReadCommand", RUNTIME_CLASS(ScriptedReadCommand));
        RegisterCommandClass(L"ScriptedWriteCommand", RUNTIME_CLASS(ScriptedWriteCommand));
    }
};

// A business object whose application data is the device DTM's; with hartLayerOnly, the HART
// layer's, which keeps none of the update-rate values.
class DeviceApplicationData : public wren::test::FakeGenericDtm {
public:
    // The qualified call runs the HART layer's handler on the same device object and skips what
    // the device DTM adds to it. The getter and the setter test the same flag, so values are
    // written and read at the same layer.
    STDMETHOD(GetApplicationData)(BSTR key, VARIANT* value, VARIANT_BOOL* found) override
    {
        return hartLayerOnly ? device.HartLib::CHartDeviceDtmBase::HandleGetApplicationData(key, value, found)
                             : device.HandleGetApplicationData(key, value, found);
    }
    STDMETHOD(SetApplicationData)(BSTR key, VARIANT value, VARIANT_BOOL* handled) override
    {
        return hartLayerOnly ? device.HartLib::CHartDeviceDtmBase::HandleSetApplicationData(key, value, handled)
                             : device.HandleSetApplicationData(key, value, handled);
    }

    // A real device DTM, used here for its application data. It is not the scripted device, which
    // the fixture also calls device.
    CWrenRev1DeviceDtm device;
    bool hartLayerOnly = false;
};

class WrenRev1DataSource : public ::testing::Test {
protected:
    // Sets the parts up from the bottom: the script first, then the business object and helper,
    // then the protocol configuration, whose element classes must be known before its XML is
    // loaded, and last the data source that uses them all.
    WrenRev1DataSource()
    {
        g_scriptedDevice = &device;
        EXPECT_OK(dtm->LoadConfiguration(wren::test::ReadDeviceTestFile("scripted-items.xml")));
        auto* root = new DtmLib::DtmConfiguration();
        root->RegisterElementClasses();
        helper.SetConfiguration(root);
        helper.SetGenericDtm(dtm);
        configuration.RegisterElementClasses();
        EXPECT_OK(configuration.LoadConfiguration(wren::test::DeviceTestFile("ScriptedHartConfiguration.xml")));
        configuration.Initialize();
        source.SetGenericDtm(dtm);
        source.Initialize();
        source.SetProtocolConfiguration(&configuration);
        source.SetConfigurationHelper(&helper);
        // The clock stands still, so no cached value ages during a test. When a cached tag is read
        // from the device again, the passing of time is not the reason.
        source.SetClockForTesting([] { return 1700000000; });
    }
    ~WrenRev1DataSource() override
    {
        // The caches go while the data source, the configuration and the business object still
        // exist, since members are destroyed after this body. The script pointer is cleared so
        // that it does not outlive the device it points to.
        helper.ClearCaches();
        g_scriptedDevice = nullptr;
    }

    void Answer(const wchar_t* item, const CComVariant& value, StatusCode status = DtmLib::kStatusSuccess)
    {
        // Replaces the earlier answer completely, so leaving out the status also takes back a
        // failure scripted before.
        device.answers[item] = {value, status};
    }

    // A read request as the transaction manager runs it.
    StatusCode ReadRequest(std::initializer_list<const wchar_t*> names, DtmLib::ItemValueResultCollection* results)
    {
        DtmLib::DtmReadRequest request;
        for (const wchar_t* name : names) request.items.Add(DtmLib::Item(name));
        const StatusCode status = source.Read(&request);
        *results = request.results;
        return status;
    }
    // Writes one value and returns the request's status alone. Tests that check the result of each
    // item build their own request, because the one here is gone on return.
    StatusCode WriteRequest(const wchar_t* name, const CComVariant& value)
    {
        DtmLib::DtmWriteRequest request;
        request.values.Add(DtmLib::ItemValue(name, value));
        return source.Write(&request);
    }
    // A read through the collection form (as commands and tests read).
    std::vector<std::string> Read(std::initializer_list<const wchar_t*> names, StatusCode* status = nullptr)
    {
        DtmLib::ItemCollection items;
        for (const wchar_t* name : names) items.Add(DtmLib::Item(name));
        DtmLib::ItemValueResultCollection results;
        const StatusCode read = source.Read(items, results);
        if (status != nullptr) *status = read;
        return Rows(results);
    }
    std::size_t DeviceReadsOf(const std::wstring& item) const
    {
        return static_cast<std::size_t>(std::count(device.read.begin(), device.read.end(), item));
    }

    ScriptedDevice device;
    CComPtr<DeviceApplicationData> dtm = MakeComObject<DeviceApplicationData>();
    DtmLib::DtmConfigurationHelper helper;
    HartLib::HartConfiguration configuration;
    // Declared last and so destroyed first: it was given the addresses of helper and
    // configuration, which must outlive it.
    ScriptedDataSource source;
};

// --- Configuration change detection -------------------------------------------------------------

TEST_F(WrenRev1DataSource, ForeignChangeExpiresTheCacheOnceAndOwnWritesRebaseline)
{
    // The three ReadX...Counter kinds ask for the counter with the tag and differ in what the
    // script answers; ReadNoCounter asks for the tag alone. A write shares the value field, which
    // then holds its status.
    enum Action { ReadCounter, ReadFailedCounter, ReadNoCounter, ReadTextCounter, Write };
    struct Step {
        const char* label;
        Action action;
        int value;               // the counter read, or the write's status
        bool expired;            // the step expired the cache: the next read of the tag asks the device
        std::int32_t reference;  // after the step
    };
    // The rows are one sequence, and each depends on those before it. With the reference at 5, a
    // counter of 6 is a foreign change: the cache expires and 6 becomes the reference. After an
    // own write that succeeded, 7 is just taken as the new reference. The write with status
    // 0x80000001 gives no such excuse, so 8 expires the cache again.
    const Step steps[] = {
        {"first read: the reference", ReadCounter, 5, false, 5},
        {"unchanged counter", ReadCounter, 5, false, 5},
        {"a foreign change", ReadCounter, 6, true, 6},
        {"expires the cache once only", ReadCounter, 6, false, 6},
        {"own write", Write, 0, false, 6},
        {"the counter moved by the own write: a new reference", ReadCounter, 7, false, 7},
        {"and is kept", ReadCounter, 7, false, 7},
        {"a write that failed", Write, static_cast<int>(0x80000001u), false, 7},
        {"is no reason: the change is foreign", ReadCounter, 8, true, 8},
        {"a write with a warning counts as success", Write, 0x04000001, false, 8},
        {"a new reference", ReadCounter, 9, false, 9},
        {"a failed counter read changes nothing", ReadFailedCounter, 12, false, 9},
        {"nor does a read without the counter", ReadNoCounter, 0, false, 9},
        {"nor a counter that is no integer", ReadTextCounter, 0, false, 9},
        {"the reference still holds", ReadCounter, 9, false, 9},
    };
    // Scripted once for the whole sequence. The device does not keep writes here, so the "TT-2"
    // written below does not change it, and the tag reads "TT-1" in each step.
    Answer(L"tag", CComVariant(L"TT-1"));
    wren::test::LogCapture capture(log4cxx::Level::getError());
    for (const Step& step : steps) {
        DtmLib::ItemValueResultCollection results;
        // Prepares the counter's answer. A write and a read without the counter need none, so they
        // fall to the default and leave the last answer in place.
        switch (step.action) {
        case ReadCounter: Answer(L"config_change_counter", CComVariant(step.value)); break;
        case ReadFailedCounter:
            // The failed read carries 12, a value that differs from the reference 9. If the status
            // were ignored, the reference would move to 12 and the cache would expire.
            Answer(L"config_change_counter", CComVariant(step.value), StatusCode(0x800000BAu));
            break;
        case ReadTextCounter: Answer(L"config_change_counter", CComVariant(L"many")); break;
        default: break;
        }
        if (step.action == Write) {
            // The status was stored as an int in the table, so it is turned back into its unsigned
            // form: 0x80000001 is negative in between, with the same bits.
            device.writeStatus = StatusCode(static_cast<std::uint32_t>(step.value));
            EXPECT_EQ(Hex(WriteRequest(L"tag", CComVariant(L"TT-2"))), Hex(device.writeStatus)) << step.label;
        } else if (step.action == ReadNoCounter) {
            EXPECT_EQ(Hex(ReadRequest({L"tag"}, &results)), "00000000") << step.label;
        } else {
            // The counter and the tag go in one request, so a change is noticed during the very
            // read that also takes the tag from the cache.
            const StatusCode status = ReadRequest({L"config_change_counter", L"tag"}, &results);
            EXPECT_EQ(Hex(status), step.action == ReadFailedCounter ? "800000BA" : "00000000")
                << step.label << ": the read's status is its own";
            // The read that notices a change keeps the values it took from the cache.
            EXPECT_EQ(Row(results[L"tag"]), "tag 00000000 TT-1") << step.label;
        }
        EXPECT_EQ(source.CounterReference(kStaticItemsGroup), step.reference) << step.label;
        // Counted after the step, so device reads made by the step itself do not matter: the first
        // step, for example, has to fetch the tag because nothing is cached yet.
        const std::size_t tagReads = DeviceReadsOf(L"tag");
        DtmLib::ItemValueResultCollection probe;
        // Asking for the tag alone shows whether the cache was expired: a cached tag adds no
        // device read. The probe does not contain the counter and so cannot move the reference,
        // and it fills the cache again for the next step.
        EXPECT_EQ(Hex(ReadRequest({L"tag"}, &probe)), "00000000");
        EXPECT_EQ(DeviceReadsOf(L"tag") > tagReads, step.expired) << step.label;
    }
    // One message for the whole sequence, so the failed counter read and the failed write must log
    // nothing at error level.
    EXPECT_EQ(capture.Messages().size(), 1u) << "the counter that is no integer";
}

// --- The update-rate command --------------------------------------------------------------------

TEST_F(WrenRev1DataSource, UpdatePeriodsInWholeSecondsWithTheSourcesStatus)
{
    struct Case {
        CComVariant units;
        StatusCode status;
        bool held;  // the device answers the source at all
        std::string expected;
    };
    // The rows give 32000 units to a second and cut off the fraction toward zero: 160000 is 5,
    // 95999 is 2 and not 3, 31999 is 0, and -96000 is -3. A warning keeps the value and passes its
    // status on; a failure passes its status on without a value; a source that is no number gets
    // 8000001B.
    const Case cases[] = {
        {CComVariant(160000), DtmLib::kStatusSuccess, true, "period_seconds 00000000 5"},
        {CComVariant(95999), DtmLib::kStatusSuccess, true, "period_seconds 00000000 2"},
        {CComVariant(-96000), DtmLib::kStatusSuccess, true, "period_seconds 00000000 -3"},
        {CComVariant(31999), DtmLib::kStatusSuccess, true, "period_seconds 00000000 0"},
        {CComVariant(64000), StatusCode(0x04000008u), true, "period_seconds 04000008 2"},
        {CComVariant(64000), StatusCode(0x800000BAu), true, "period_seconds 800000BA -"},
        {CComVariant(), DtmLib::kStatusSuccess, false, "period_seconds 80000000 -"},
        {CComVariant(L"soon"), DtmLib::kStatusSuccess, true, "period_seconds 8000001B -"},
    };
    wren::test::LogCapture capture(log4cxx::Level::getError());
    Answer(L"max_period_units", CComVariant(1920000));
    for (const Case& c : cases) {
        // Takes away the answer of the row before, so that with held false the device has no entry
        // for the item and its read fails.
        device.answers.erase(L"period_units");
        if (c.held) Answer(L"period_units", c.units, c.status);
        StatusCode status;
        const std::vector<std::string> rows = Read({L"period_seconds", L"max_period_seconds"}, &status);
        // The rows are indexed next, so the test must stop if one is lacking.
        ASSERT_EQ(rows.size(), 2u) << c.expected;
        EXPECT_EQ(rows[0], c.expected);
        // The second item is the same in each row, 1920000 / 32000 = 60, and must stay good beside
        // a failing first one: a bad source spoils its own result and not the whole read.
        EXPECT_EQ(rows[1], "max_period_seconds 00000000 60");
        // "period_seconds " is 15 characters long, so the status starts at position 15. The other
        // item succeeds, which makes this status the worst of the two.
        EXPECT_EQ(Hex(status), c.expected.substr(15, 8)) << "the worst of the results";
    }
}

// One reply held all the periods, and every one of them was answered whichever was asked for.
TEST_F(WrenRev1DataSource, UpdatePeriodReadAnswersOnlyTheAskedItemAndReadsOnlyItsSource)
{
    // Both sources could be answered, so the single entry in the list of reads below comes from
    // what was asked and not from what the device holds.
    Answer(L"period_units", CComVariant(64000));
    Answer(L"max_period_units", CComVariant(1920000));
    EXPECT_EQ(Read({L"max_period_seconds"}), std::vector<std::string>{"max_period_seconds 00000000 60"});
    EXPECT_EQ(device.read, std::vector<std::wstring>{L"max_period_units"});
}

// --- The local commands of the update-rate methods ----------------------------------------------

TEST_F(WrenRev1DataSource, LocalValuesAreKeptByTheDeviceDtmForEachOfTheThreeItems)
{
    for (const wchar_t* item : {L"update_period_local_time", L"update_period_local", L"update_rate_method_local"}) {
        const std::string name = wren::utf8::FromWide(item);
        // Checked for each item after the one before it has been written, so it also shows that
        // the three do not share one stored value. The status 8000002E comes without a value.
        EXPECT_EQ(Read({item}), std::vector<std::string>{name + " 8000002E -"}) << "nothing kept yet";
        EXPECT_EQ(Hex(WriteRequest(item, CComVariant(1920000, VT_INT))), "00000000") << name;
        EXPECT_EQ(Read({item}), std::vector<std::string>{name + " 00000000 1920000"});
        EXPECT_TRUE(device.written.empty()) << "nothing reaches the device";
    }
}

TEST_F(WrenRev1DataSource, LocalWriteFailsWhenTheBusinessObjectDoesNotKeepTheValue)
{
    // From here on the setter and getter go to the HART layer, which does not keep these values,
    // so the local write has nowhere to put them and must report failure instead of success.
    dtm->hartLayerOnly = true;
    wren::test::LogCapture capture(log4cxx::Level::getError());
    for (const wchar_t* item : {L"update_period_local_time", L"update_period_local", L"update_rate_method_local"}) {
        // Built by hand because the result of the item is checked as well as the status of the
        // request; WriteRequest() returns the status alone.
        DtmLib::DtmWriteRequest request;
        request.values.Add(DtmLib::ItemValue(item, CComVariant(6, VT_INT)));
        EXPECT_EQ(Hex(source.Write(&request)), "80000000") << wren::utf8::FromWide(item);
        ASSERT_EQ(request.results.size(), 1u);
        EXPECT_EQ(Hex(request.results.GetList()[0].GetStatus()), "80000000");
    }
    // One error message for each of the three refused writes.
    EXPECT_EQ(capture.Messages().size(), 3u);
}

TEST_F(WrenRev1DataSource, LocalReadNotAskedForItsKeyGivesNothing)
{
    wren::test::LogCapture capture(log4cxx::Level::getError());
    // The command is created from the definition of one item and then asked for another, without
    // the data source's Read in between. CreateCommand hands over a new object, which the
    // unique_ptr deletes.
    std::unique_ptr<HartLib::HartCommand> command(
        source.CreateCommand(configuration.GetReadCommandDefinition(L"update_rate_method_local")));
    ASSERT_NE(command, nullptr);
    DtmLib::ItemCollection items;
    items.Add(DtmLib::Item(L"update_period_local"));
    DtmLib::ItemValueResultCollection results;
    // The failure shows in the returned status and in the log. The results stay empty: no failed
    // entry is added for the item that was asked.
    EXPECT_EQ(Hex(command->Read(items, results)), "80000000");
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(
        capture.Messages(),
        (std::vector<std::string>{"UpdateRateMethodLocalReadCommand::Read not asked for update_rate_method_local"}));
}

TEST_F(WrenRev1DataSource, RegistersTheSevenUpdateRateCommandsByTheirConfiguredNames)
{
    const char* names[] = {
        "UpdateRateReadCommand",          "UpdateRateMethodLocalReadCommand", "UpdateRateMethodLocalWriteCommand",
        "UpdateRatLocalReadCommand",      "UpdateRateLocalWriteCommand",      "UpdateRateLocalTimeReadCommand",
        "UpdateRateLocalTimeWriteCommand"};
    for (const char* name : names) {
        const std::wstring wide = wren::utf8::ToWide(name);
        // The lookup goes by the exact configured name, so the odd spelling of
        // "UpdateRatLocalReadCommand" has to be kept in the registration. Correcting it there
        // alone would break the link to the configuration.
        const CRuntimeClass* registered = source.GetCommandClass(wide);
        ASSERT_NE(registered, nullptr) << name;
        // Also compares the class's own name, which catches a name registered with the runtime
        // class of another command.
        EXPECT_STREQ(registered->m_lpszClassName, name);
    }
    EXPECT_EQ(source.GetCommandClass(L"UpdateRateLocalReadCommand"), nullptr) << "the configured name has no e";
}

// UpdateRateReadCommand was registered but no command of the device's configuration had its type,
// so it never ran. Each command class of the device's own is the type of a configured command.
TEST_F(WrenRev1DataSource, EachOfTheDevicesCommandClassesHasACommandInTheDevicesConfiguration)
{
    std::ifstream file(DEVICE_DATA_OUTPUT "HartConfiguration.xml");
    std::stringstream text;
    text << file.rdbuf();
    const std::string configuration = text.str();
    // A file that cannot be opened leaves an empty text. Stopping here names that cause instead of
    // reporting each command type as absent.
    ASSERT_FALSE(configuration.empty());
    const char* names[] = {
        "UpdateRateReadCommand",           "UpdateRateMethodLocalReadCommand", "UpdateRateMethodLocalWriteCommand",
        "UpdateRatLocalReadCommand",       "UpdateRateLocalWriteCommand",      "UpdateRateLocalTimeReadCommand",
        "UpdateRateLocalTimeWriteCommand", "LockDeviceCodeLocalReadCommand",   "LockDeviceCodeLocalWriteCommand"};
    for (const char* name : names) {
        ASSERT_NE(source.GetCommandClass(wren::utf8::ToWide(name)), nullptr) << name;
        // A plain text search for the whole attribute. The closing quote keeps a name from
        // matching as the beginning of a longer one. It depends on the generated file writing the
        // attribute with double quotes and no spaces around the equals sign.
        EXPECT_NE(configuration.find(std::string("type=\"") + name + "\""), std::string::npos) << name;
    }
}

}  // namespace

// --- Offline copies -----------------------------------------------------------------------------

// "name value" of each value the device was given, the value as text.
std::vector<std::string> WrittenValues(const ScriptedDevice& device)
{
    // Reads writtenValues, which also holds the values of refused writes, in the order in which
    // the device was given them.
    std::vector<std::string> rows;
    for (const auto& [name, value] : device.writtenValues) {
        CComVariant text;
        const bool converted = SUCCEEDED(text.ChangeType(VT_BSTR, &value));
        rows.push_back(wren::utf8::FromWide(name) + " " +
                       (converted ? wren::utf8::FromWide(wren::BstrToWString(text.bstrVal)) : "?"));
    }
    return rows;
}

// Each row asks for copies in one request and compares the results, their order and the number of
// mask reads. A bit copy answers 0 or 1 from its bit of the mask, while a whole copy answers the
// device item's value unchanged.
TEST_F(WrenRev1DataSource, CopiesReadTheirDeviceItemOnceAndAnswerItsValueOrBit)
{
    const StatusCode refused{0x80000041u};
    struct Case {
        const char* label;
        int sensorType;  // -1: the device fails the read
        int mask;        // -1: the device fails the read
        std::vector<const wchar_t*> items;
        std::vector<std::string> rows;
        std::size_t maskReads;
    };
    // 0x89 is 1000 1001 in binary, so bits 0, 3 and 7 are set; 0x08 leaves just bit 3. The row
    // with event_mask beside its bit copy still expects one read: the item asked for itself and
    // the one needed for the copy are the same read.
    const Case cases[] = {
        {"a whole copy answers its device item's value",
         3,
         0,
         {L"sensor_type_offline"},
         {"sensor_type_offline 00000000 3"},
         0},
        {"bit copies of one mask take one read",
         3,
         0x89,
         {L"event_mask_bit_0_offline", L"event_mask_bit_3_offline", L"event_mask_bit_7_offline"},
         {"event_mask_bit_0_offline 00000000 1", "event_mask_bit_3_offline 00000000 1",
          "event_mask_bit_7_offline 00000000 1"},
         1},
        {"clear bits are 0",
         3,
         0x08,
         {L"event_mask_bit_0_offline", L"event_mask_bit_3_offline", L"event_mask_bit_7_offline"},
         {"event_mask_bit_0_offline 00000000 0", "event_mask_bit_3_offline 00000000 1",
          "event_mask_bit_7_offline 00000000 0"},
         1},
        {"a copy beside its device item and other items, in the request's order",
         5,
         0x01,
         {L"event_mask_bit_0_offline", L"sensor_type", L"event_mask", L"sensor_type_offline"},
         {"event_mask_bit_0_offline 00000000 1", "sensor_type 00000000 5", "event_mask 00000000 1",
          "sensor_type_offline 00000000 5"},
         1},
        {"a failed device read fails its copies, without a value",
         -1,
         -1,
         {L"sensor_type_offline", L"event_mask_bit_3_offline"},
         {"sensor_type_offline 80000041 -", "event_mask_bit_3_offline 80000041 -"},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The script lives for the whole test, so the list is emptied to make the count of mask
        // reads belong to this row.
        device.read.clear();
        // A failing read is scripted with the value 0 and the status refused. The row expects "-"
        // rather than 0, so a value that comes with a failure must not be passed on.
        Answer(L"sensor_type", CComVariant(static_cast<BYTE>(c.sensorType < 0 ? 0 : c.sensorType)),
               c.sensorType < 0 ? refused : DtmLib::kStatusSuccess);
        Answer(L"event_mask", CComVariant(static_cast<BYTE>(c.mask < 0 ? 0 : c.mask)),
               c.mask < 0 ? refused : DtmLib::kStatusSuccess);
        DtmLib::DtmReadRequest request;
        for (const wchar_t* name : c.items) request.items.Add(DtmLib::Item(name));
        (void)source.Read(&request);
        EXPECT_EQ(Rows(request.results), c.rows);
        EXPECT_EQ(DeviceReadsOf(L"event_mask"), c.maskReads);
    }
}

// The cache keeps what a copy read last (for the offline data set), but the next read asks the
// device again; a failed read keeps the last good value there.
TEST_F(WrenRev1DataSource, CopiesFollowTheDeviceItemFromReadToRead)
{
    // Looks into the cache without a read, so checking it adds no device read and does not change
    // what is cached.
    const auto cached = [this] {
        return Row(DtmLib::ItemValueResult(L"sensor_type_offline", source.GetCachedValue(L"sensor_type_offline")));
    };
    Answer(L"sensor_type", CComVariant(static_cast<BYTE>(3)));
    EXPECT_EQ(Read({L"sensor_type_offline"}), std::vector<std::string>{"sensor_type_offline 00000000 3"});
    EXPECT_EQ(cached(), "sensor_type_offline 00000000 3");
    Answer(L"sensor_type", CComVariant(static_cast<BYTE>(7)));
    // The cache holds 3 at this point. Getting 7 shows that the copy was read from the device
    // again.
    EXPECT_EQ(Read({L"sensor_type_offline"}), std::vector<std::string>{"sensor_type_offline 00000000 7"});
    // The failed answer carries 9. Neither the result nor the cache may take it: the read gives no
    // value, and the cache still holds the 7 of the last good read.
    Answer(L"sensor_type", CComVariant(static_cast<BYTE>(9)), StatusCode{0x80000041u});
    EXPECT_EQ(Read({L"sensor_type_offline"}), std::vector<std::string>{"sensor_type_offline 80000041 -"});
    EXPECT_EQ(cached(), "sensor_type_offline 00000000 7");
}

TEST_F(WrenRev1DataSource, WrittenCopiesWriteTheirDeviceItemAndReadBackWhatWasSet)
{
    // The device holds sensor type 2 and the mask 0x81 and keeps what it is written.
    const StatusCode refused{0x80000041u};
    struct Case {
        const char* label;
        std::vector<std::pair<const wchar_t*, int>> values;
        StatusCode maskRead;     // the device's answer to the mask's read
        StatusCode writeStatus;  // the device's answer to the write
        StatusCode status;       // the request's
        std::vector<std::string> written;
        std::vector<std::string> results;  // "name status"
        // Serves twice: the names at the start of the rows are the items to read back, and the
        // full rows are what that read must give.
        std::vector<std::string> readBack;
    };
    const StatusCode ok = DtmLib::kStatusSuccess;
    // Lets a write change what later reads answer, so the read after it shows the device's new
    // state and not just what was sent.
    device.keepsWrites = true;
    // The mask starts at 0x81, which is 129 with bits 7 and 0 set. Clearing bit 0 and setting bit
    // 3 gives 0x88, so 136 is written and bit 7 still reads 1. Clearing bit 0 alone gives 0x80,
    // the 128 of the last row.
    const Case cases[] = {
        {"a whole copy writes its device item",
         {{L"sensor_type_offline", 6}},
         ok,
         ok,
         ok,
         {"sensor_type 6"},
         {"sensor_type_offline 00000000"},
         {"sensor_type_offline 00000000 6"}},
        {"bits are set into the mask's value as one write; the other bits stay",
         {{L"event_mask_bit_0_offline", 0}, {L"event_mask_bit_3_offline", 1}},
         ok,
         ok,
         ok,
         {"event_mask 136"},
         {"event_mask_bit_0_offline 00000000", "event_mask_bit_3_offline 00000000"},
         {"event_mask_bit_0_offline 00000000 0", "event_mask_bit_3_offline 00000000 1",
          "event_mask_bit_7_offline 00000000 1"}},
        {"the device item's own value in the request wins over its copy",
         {{L"sensor_type_offline", 6}, {L"sensor_type", 9}},
         ok,
         ok,
         ok,
         {"sensor_type 9"},
         {"sensor_type_offline 00000000", "sensor_type 00000000"},
         {"sensor_type_offline 00000000 9"}},
        {"a mask whose read failed is not written; its bits get the failure",
         {{L"event_mask_bit_3_offline", 1}, {L"sensor_type_offline", 6}},
         refused,
         ok,
         refused,
         {"sensor_type 6"},
         {"event_mask_bit_3_offline 80000041", "sensor_type_offline 00000000"},
         {"sensor_type_offline 00000000 6"}},
        {"a refused write fails the copies; the device keeps its values",
         {{L"sensor_type_offline", 6}, {L"event_mask_bit_0_offline", 0}},
         ok,
         refused,
         refused,
         {"sensor_type 6", "event_mask 128"},
         {"sensor_type_offline 80000041", "event_mask_bit_0_offline 80000041"},
         {"sensor_type_offline 00000000 2", "event_mask_bit_0_offline 00000000 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Both items are scripted again for each row, because a kept write has replaced the
        // answers and the next row counts on 2 and 0x81.
        Answer(L"sensor_type", CComVariant(static_cast<BYTE>(2)));
        Answer(L"event_mask", CComVariant(static_cast<BYTE>(0x81)), c.maskRead);
        device.read.clear();
        device.writtenValues.clear();
        device.writeStatus = c.writeStatus;
        DtmLib::DtmWriteRequest request;
        for (const auto& [name, value] : c.values) request.values.Add(DtmLib::ItemValue(name, CComVariant(value)));
        EXPECT_EQ(Hex(source.Write(&request)), Hex(c.status));
        EXPECT_EQ(WrittenValues(device), c.written);
        std::vector<std::string> results;
        for (const DtmLib::ItemResult& result : request.results) {
            results.push_back(wren::utf8::FromWide(result.GetName()) + " " + Hex(result.GetStatus()));
        }
        EXPECT_EQ(results, c.results);
        // Checked before the read-back, which asks for the mask again. Rows that do not touch the
        // mask have no read of it, hence at most one and not exactly one.
        EXPECT_LE(DeviceReadsOf(L"event_mask"), 1u) << "one read of the mask for all its bits";
        device.writeStatus = ok;
        DtmLib::DtmReadRequest read;
        for (const std::string& row : c.readBack) {
            // The item name is the part of the row before its first space.
            read.items.Add(DtmLib::Item(wren::utf8::ToWide(row.substr(0, row.find(' ')))));
        }
        (void)source.Read(&read);
        EXPECT_EQ(Rows(read.results), c.readBack);
    }
}
