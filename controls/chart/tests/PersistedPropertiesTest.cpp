// The chart controls' persisted key families: reading and writing a property bag through a
// control's members, the gauge streams the screens carry, and the cases a read stops at.

#include "controls/chart/PersistedProperties.h"
#include "platform/automation/AutomationError.h"
#include "platform/automation/ComVariant.h"
#include "testsupport/HResultChecks.h"

#include <map>

namespace wren::test {
namespace {

using controls::KeyFamily;
using controls::PersistedMember;
using wren::PropertyBag;
using M = PersistedMember;

// Checks how a chart control's settings pass between a property bag and the control.
// ReadPersistedProperties hands each value to the control through Put, and
// WritePersistedProperties asks for it through Get; the key family decides which members take
// part. RecordingMembers plays the control and logs its setter calls, so a test can see their
// order and where a failed read ended. The bag sits on a ControlPropertySet, in which the tests
// look up the keys, types and bytes. White is the starting colour of both control and container,
// so an unchanged control has no colour to store.
constexpr LONG kWhite = 0xFFFFFF;

// A control's members as creation leaves them, recording every setter call by key.
class RecordingMembers final : public controls::PersistedMembers {
public:
    // trend: BackColor reads 0 and keeps nothing, as the data and dynamic trend have it.
    explicit RecordingMembers(bool trend = false) : m_trend(trend)
    {
        // The values set here equal the defaults that the writer compares with. A test therefore
        // has to change a member before its key is written.
        for (M m : {M::Active, M::Enable, M::Visible, M::CanSubscribe}) values[m] = CComVariant(true);
        for (M m : {M::DataName, M::Unit, M::LowerRange, M::UpperRange, M::Caption, M::Value})
            values[m] = CComVariant(L"");
        values[M::Source] = CComVariant(0);
        values[M::DataMode] = CComVariant(2);
        values[M::BackColor] = CComVariant(static_cast<int>(kWhite));
    }
    // Hands out a copy that the caller then owns and must clear; the stored value stays in the
    // map. A trend answers 0 for its colour whatever the map holds.
    HRESULT Get(M member, VARIANT* value) override
    {
        if (member == M::ControlName) member = M::DataName;  // one stored name
        if (member == M::BackColor && m_trend) return CComVariant(0).Detach(value);
        return CComVariant(values[member]).Detach(value);
    }
    HRESULT Put(M member, const VARIANT& value) override
    {
        // Logged before the failure is looked up, so the last entry in the log names the setter
        // that failed.
        puts.push_back(controls::PersistedKey(member));
        // A member set to fail returns here, before the assignment, and keeps its old value.
        if (auto it = failing.find(member); it != failing.end()) return it->second;
        // Both names share one slot, so whichever is put last is the one the control keeps.
        if (member == M::ControlName) member = M::DataName;
        // A trend accepts the colour and drops it, so the read goes on as if it had been set.
        if (member == M::BackColor && m_trend) return S_OK;
        values[member] = value;
        return S_OK;
    }
    // Supplies the default for BackColor. Both reading and writing depend on it, so the same
    // colour may be stored under one container and left out under another.
    LONG ContainerBackColor() override { return containerColour; }

    std::map<M, CComVariant> values;
    std::vector<std::wstring> puts;
    // A test enters a member here to make its setter return the given error.
    std::map<M, HRESULT> failing;
    LONG containerColour = kWhite;

private:
    bool m_trend;
};

// Lists the keys in the set's own order, so comparing the result checks the order of writing as
// well as the choice of keys.
std::vector<std::wstring> Names(const ControlPropertySet& set)
{
    std::vector<std::wstring> names;
    for (const ControlProperty& p : set.Properties()) names.push_back(p.name);
    return names;
}

// A data gauge's stream as a screen template stores it: the extent, then its own keys.
ControlPropertySet ScreenGauge(bool withValue)
{
    ControlPropertySet set;
    // The explicit types here and below pick the kind each value is stored as. LONG and text are
    // written differently, and the byte comparison depends on it.
    set.Set(L"_extentx", LONG{5503});
    set.Set(L"_extenty", LONG{4339});
    set.Set(L"idtmdatacontrol_name", std::wstring(L"sensor1_digital_value"));
    set.Set(L"dtmdatagaugecontrol_unit", std::wstring(L"sensor1_digital_units"));
    set.Set(L"dtmdatagaugecontrol_lowerrange", std::wstring(L"lowerRange_value"));
    set.Set(L"dtmdatagaugecontrol_upperrange", std::wstring(L"upperRange_value"));
    set.Set(L"idtmdatacontrol_caption", std::wstring(L"Sensor"));
    // Comes last because the writer puts the value after the caption; elsewhere in the list it
    // would change the bytes.
    if (withValue) set.Set(L"idtmdatacontrol_value", std::wstring(L"sensor1_digital_value"));
    return set;
}

TEST(ChartPersistedProperties, EmptyBagLeavesTheDefaults)
{
    struct Row {
        const char* name;
        KeyFamily family;
        std::vector<std::wstring> puts;
    };
    // Each key of the family is assigned even though the bag is empty, so a missing key is set to
    // its default and not skipped. The single item family differs from the first only in lacking
    // the two range keys. In both, the data name goes before the control name, on which the naming
    // test below relies.
    const Row rows[] = {
        {"single item with range",
         KeyFamily::SingleItemWithRange,
         {L"IDTMDataControl_Active", L"IDtmControl_Enable", L"IDtmControl_Visible", L"IDTMDataControl_Name",
          L"IDtmControl_Name", L"DTMDataGaugeControl_Unit", L"DTMDataGaugeControl_LowerRange",
          L"DTMDataGaugeControl_UpperRange", L"IDTMDataControl_Caption", L"IDTMDataControl_CanSubscribe",
          L"IDTMDataControl_Value", L"IDTMDataControl_Source", L"IDtmControl_DataMode", L"BackColor"}},
        {"single item",
         KeyFamily::SingleItem,
         {L"IDTMDataControl_Active", L"IDtmControl_Enable", L"IDtmControl_Visible", L"IDTMDataControl_Name",
          L"IDtmControl_Name", L"DTMDataGaugeControl_Unit", L"IDTMDataControl_Caption", L"IDTMDataControl_CanSubscribe",
          L"IDTMDataControl_Value", L"IDTMDataControl_Source", L"IDtmControl_DataMode", L"BackColor"}},
        {"surface",
         KeyFamily::Surface,
         {L"IDtmControl_Enable", L"IDtmControl_Visible", L"IDtmControl_Name", L"IDtmControl_DataMode", L"BackColor"}},
    };
    for (const Row& row : rows) {
        ControlPropertySet set;
        PropertyBag bag(set);
        RecordingMembers members;
        // Differs from the control's white, so the check on BackColor below can tell the
        // container's colour from the control's own.
        members.containerColour = 0x00C0C0;
        ASSERT_OK(controls::ReadPersistedProperties(row.family, bag, members)) << row.name;
        EXPECT_EQ(members.puts, row.puts) << row.name;
        EXPECT_EQ(members.values[M::Active], CComVariant(true)) << row.name;
        EXPECT_EQ(members.values[M::DataName], CComVariant(L"")) << row.name;
        EXPECT_EQ(members.values[M::Value], CComVariant(L"")) << row.name;
        EXPECT_EQ(members.values[M::DataMode], CComVariant(2)) << row.name;
        // The missing colour key was filled from the container, replacing the white set at
        // creation.
        EXPECT_EQ(members.values[M::BackColor], CComVariant(0x00C0C0)) << row.name;

        // Nothing differs from its default, so nothing is written.
        ControlPropertySet written;
        PropertyBag out(written);
        // The control now has the container's colour, 0x00C0C0, so this also equals its default
        // and is left out.
        ASSERT_OK(controls::WritePersistedProperties(row.family, out, members)) << row.name;
        EXPECT_TRUE(written.Properties().empty()) << row.name;
    }
}

TEST(ChartPersistedProperties, TheControlNameKeyReplacesTheDataName)
{
    struct Row {
        const char* name;
        std::vector<std::pair<std::wstring, std::wstring>> stored;
        std::wstring expected;
    };
    // The data name is put first and the control name second, into the same slot, so "second" wins
    // where both are stored. In the last row the control name is missing but still assigned. Its
    // default has to be the name already read, or "data" would be lost.
    const Row rows[] = {
        {"both names", {{L"idtmdatacontrol_name", L"first"}, {L"idtmcontrol_name", L"second"}}, L"second"},
        {"only the control name", {{L"idtmcontrol_name", L"only"}}, L"only"},
        {"only the data name", {{L"idtmdatacontrol_name", L"data"}}, L"data"},
    };
    for (const Row& row : rows) {
        ControlPropertySet set;
        for (const auto& [key, text] : row.stored) set.Set(key, text);
        PropertyBag bag(set);
        RecordingMembers members;
        ASSERT_OK(controls::ReadPersistedProperties(KeyFamily::SingleItemWithRange, bag, members)) << row.name;
        EXPECT_EQ(members.values[M::DataName], CComVariant(row.expected.c_str())) << row.name;

        // Written back: under "idtmdatacontrol_name" only.
        ControlPropertySet written;
        PropertyBag out(written);
        ASSERT_OK(controls::WritePersistedProperties(KeyFamily::SingleItemWithRange, out, members));
        // Although the control answers to both names, a single key is written, so the stream does
        // not hold the name twice.
        EXPECT_EQ(Names(written), std::vector<std::wstring>{L"idtmdatacontrol_name"}) << row.name;
        EXPECT_EQ(std::get<std::wstring>(*written.Find(L"IDTMDataControl_Name")), row.expected) << row.name;
    }
}

TEST(ChartPersistedProperties, ScreenGaugeStreamReadAndWrittenBackByteForByte)
{
    // Runs without and with the value key, because the key must come back only if it was there.
    for (bool withValue : {false, true}) {
        std::vector<BYTE> original;
        ASSERT_OK(ScreenGauge(withValue).ToBytes(&original));
        ControlPropertySet loaded;
        // Goes through bytes instead of using the set directly, so loading and saving the stream
        // are covered too.
        ASSERT_OK(ControlPropertySet::FromBytes(original, &loaded));
        PropertyBag bag(loaded);
        RecordingMembers members;
        ASSERT_OK(controls::ReadPersistedProperties(KeyFamily::SingleItemWithRange, bag, members));
        EXPECT_EQ(members.values[M::Unit], CComVariant(L"sensor1_digital_units"));
        EXPECT_EQ(members.values[M::Caption], CComVariant(L"Sensor"));
        // Without the key the value is the empty default, which is why the writer leaves it out
        // again.
        EXPECT_EQ(members.values[M::Value], CComVariant(withValue ? L"sensor1_digital_value" : L""));

        // The persistence layer writes the extent first, then the control its keys.
        ControlPropertySet saved;
        // The extent is not among the control's own keys, so the test adds it itself, ahead of
        // them, as in the original stream.
        saved.Set(L"_extentx", LONG{5503});
        saved.Set(L"_extenty", LONG{4339});
        PropertyBag out(saved);
        ASSERT_OK(controls::WritePersistedProperties(KeyFamily::SingleItemWithRange, out, members));
        std::vector<BYTE> rewritten;
        ASSERT_OK(saved.ToBytes(&rewritten));
        // Equal bytes mean that keys, order, types and values all match. An extra key for a
        // default, or a changed order, would fail here.
        EXPECT_EQ(rewritten, original) << withValue;
    }
}

TEST(ChartPersistedProperties, WrittenKeysTheirTypesAndTheTrendsColour)
{
    // A gauge set invisible, with source 3 and another colour.
    RecordingMembers gauge;
    // Only these three members are moved away from their defaults, so only their keys may appear
    // below.
    gauge.values[M::Visible] = CComVariant(false);
    gauge.values[M::Source] = CComVariant(3);
    gauge.values[M::BackColor] = CComVariant(0x123456);
    ControlPropertySet written;
    PropertyBag out(written);
    ASSERT_OK(controls::WritePersistedProperties(KeyFamily::SingleItemWithRange, out, gauge));
    // The keys follow the order of the family, not the order in which the test changed the
    // members.
    EXPECT_EQ(Names(written),
              (std::vector<std::wstring>{L"idtmcontrol_visible", L"idtmdatacontrol_source", L"backcolor"}));
    // The type is checked as well as the value: a truth value is stored as such and the source as
    // a 32-bit integer, neither of them as text.
    EXPECT_EQ(ControlPropertyType(*written.Find(L"idtmcontrol_visible")), VT_BOOL);
    EXPECT_EQ(std::get<bool>(*written.Find(L"idtmcontrol_visible")), false);
    EXPECT_EQ(ControlPropertyType(*written.Find(L"idtmdatacontrol_source")), VT_I4);

    // A data trend under a white container stores "backcolor" 0, and reading it back changes nothing.
    RecordingMembers trend(true);
    ControlPropertySet trendSet;
    PropertyBag trendBag(trendSet);
    ASSERT_OK(controls::WritePersistedProperties(KeyFamily::SingleItem, trendBag, trend));
    // The trend answers 0 while the default from the container is 0xFFFFFF. The two differ, so the
    // key is written although no colour was set.
    EXPECT_EQ(Names(trendSet), std::vector<std::wstring>{L"backcolor"});
    EXPECT_EQ(std::get<LONG>(*trendSet.Find(L"BackColor")), 0);
    RecordingMembers reread(true);
    // Reads from the same bag that was just written, so the stored 0 does reach the trend's
    // setter.
    ASSERT_OK(controls::ReadPersistedProperties(KeyFamily::SingleItem, trendBag, reread));
    // The map still holds white because the trend's setter dropped the 0.
    EXPECT_EQ(reread.values[M::BackColor], CComVariant(static_cast<int>(kWhite)));

    // The surface family writes the colour of its surface.
    RecordingMembers surface;
    surface.values[M::BackColor] = CComVariant(0xFF);
    // Set through the shared name slot. The surface family has no data name key, so the writer
    // fetches this name under the control name.
    surface.values[M::DataName] = CComVariant(L"wave");
    ControlPropertySet surfaceSet;
    PropertyBag surfaceBag(surfaceSet);
    ASSERT_OK(controls::WritePersistedProperties(KeyFamily::Surface, surfaceBag, surface));
    EXPECT_EQ(Names(surfaceSet), (std::vector<std::wstring>{L"idtmcontrol_name", L"backcolor"}));
}

TEST(ChartPersistedProperties, ReadStopsAtTheFirstFailure)
{
    // A truth-value key holding a text that is no truth value.
    ControlPropertySet set = ScreenGauge(false);
    // "maybe" cannot be converted to a truth value, so the conversion fails rather than falling
    // back to the default.
    set.Set(L"IDTMDataControl_Active", std::wstring(L"maybe"));
    PropertyBag bag(set);
    RecordingMembers members;
    EXPECT_HR(HResultFromErrorNumber(kErrTypeMismatch),
              controls::ReadPersistedProperties(KeyFamily::SingleItemWithRange, bag, members));
    // Active is the first key of the family and the conversion comes before the setter call, so no
    // member was touched, not even the name that the stream holds.
    EXPECT_TRUE(members.puts.empty());
    EXPECT_EQ(members.values[M::DataName], CComVariant(L""));

    // A number key holding a text that is no number: the keys before it are assigned.
    ControlPropertySet numbers = ScreenGauge(false);
    // The source comes late in the family, so most members are already assigned when this
    // conversion fails.
    numbers.Set(L"idtmdatacontrol_source", std::wstring(L"three"));
    PropertyBag numberBag(numbers);
    RecordingMembers partly;
    EXPECT_HR(HResultFromErrorNumber(kErrTypeMismatch),
              controls::ReadPersistedProperties(KeyFamily::SingleItemWithRange, numberBag, partly));
    EXPECT_EQ(partly.values[M::Caption], CComVariant(L"Sensor"));
    // The value is the key just before the source. It is last in the log because the source's
    // setter was never called.
    EXPECT_EQ(partly.puts.back(), L"IDTMDataControl_Value");

    // A failing setter ends the read there.
    ControlPropertySet plain;
    PropertyBag plainBag(plain);
    RecordingMembers failing;
    // The bag is empty here, so the failure comes from the control and not from a stored value.
    // Its error is returned unchanged.
    failing.failing[M::Caption] = E_ACCESSDENIED;
    EXPECT_HR(E_ACCESSDENIED, controls::ReadPersistedProperties(KeyFamily::SingleItem, plainBag, failing));
    // The failing setter is itself logged, unlike the failed conversions above, and the keys after
    // the caption are not attempted.
    EXPECT_EQ(failing.puts.back(), L"IDTMDataControl_Caption");
}

TEST(ChartPersistedProperties, NewControlDefaultsSetTheDataMode)
{
    RecordingMembers members;
    // Creation already sets 2, so the mode is moved to 0 first; otherwise the check below would
    // pass without any assignment.
    members.values[M::DataMode] = CComVariant(0);
    ASSERT_OK(controls::ApplyNewControlDefaults(members));
    EXPECT_EQ(members.values[M::DataMode], CComVariant(2));
    // The data mode is the only member assigned, so the other starting values have to come from
    // the control itself.
    EXPECT_EQ(members.puts, std::vector<std::wstring>{L"IDtmControl_DataMode"});
}

}  // namespace
}  // namespace wren::test
