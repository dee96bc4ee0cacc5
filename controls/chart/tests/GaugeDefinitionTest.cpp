// The gauges' definition reading: colour and number texts, ReadGaugeNode's steps and where it
// stops, zone bounds, and the device's own gauge definitions.

#include "controls/chart/GaugeDefinition.h"
#include "platform/automation/AutomationError.h"
#include "platform/automation/ComBstr.h"
#include "platform/text/Utf8.h"
#include "testsupport/HResultChecks.h"

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#ifndef WREN_DEVICE_DATA_DIR
#error "WREN_DEVICE_DATA_DIR names the device's data folder"
#endif

namespace wren::test {
namespace {

// Checks how a gauge definition is read, from the number and colour texts it is stored as up to
// the device's own configuration file. Inline XML is parsed by Document and handed on by Root, and
// ReadGaugeNode then fills a GaugeDefinition step by step. Because a failed read keeps the steps
// already done, the tests look at the definition after errors as well as after success.
// ComputeZoneBounds is checked apart from the XML, on plain limit values. The last test reads from
// the folder named by WREN_DEVICE_DATA_DIR, which must hold DtmConfiguration.xml.
CComPtr<IXMLDOMDocument2> Document(std::wstring_view xml)
{
    CComPtr<IXMLDOMDocument2> document;
    EXPECT_OK(CreateXmlDocument(&document));
    // MSXML reports text it cannot parse through this flag, with a return code that is not an
    // error code, so the flag is checked separately.
    VARIANT_BOOL loaded = VARIANT_FALSE;
    EXPECT_OK(document->loadXML(CComBSTR(xml), &loaded));
    EXPECT_EQ(loaded, VARIANT_TRUE);
    return document;
}

CComPtr<IXMLDOMNode> Root(std::wstring_view xml)
{
    CComPtr<IXMLDOMElement> element;
    // The document pointer is a temporary, released when this statement ends. MSXML keeps the tree
    // alive for as long as one of its nodes is referenced.
    EXPECT_OK(Document(xml)->get_documentElement(&element));
    return CComPtr<IXMLDOMNode>(element.p);
}

TEST(GaugeTexts, NumberTextForm)
{
    // The first character is a place for the sign: a space for zero and positive values, a minus
    // for negative ones. A third is cut to 15 digits, and 1e20 changes to exponent form.
    const std::pair<double, const wchar_t*> rows[] = {
        {12.5, L" 12.5"},
        {-0.25, L"-0.25"},
        {0, L" 0"},
        {16711680, L" 16711680"},
        {-1, L"-1"},
        {1e20, L" 1E+20"},
        {1.0 / 3, L" 0.333333333333333"},
        {150, L" 150"},
    };
    for (const auto& [value, text] : rows) EXPECT_EQ(controls::NumberText(value), text) << value;
}

TEST(GaugeTexts, ColourTextFromHexadecimalDigits)
{
    struct Row {
        const wchar_t* hex;
        const wchar_t* text;
    };
    // The number of digits decides the width. Up to four are read as a signed 16-bit number, so
    // "FFFF" gives -1 and "8000" gives -32768; longer texts are read as 32 bits, so "10000" gives
    // 65536. Leading zeros count: "00FF00" has six digits and stays positive at 65280. Reading
    // ends at the first character that is no hexadecimal digit, so "12xyz" is 0x12 = 18 and "xyz"
    // is 0.
    const Row rows[] = {
        {L"FF0000", L" 16711680"},
        {L"ff0000", L" 16711680"},
        {L"FFFF", L"-1"},
        {L"8000", L"-32768"},
        {L"7FFF", L" 32767"},
        {L"0", L" 0"},
        {L"", L" 0"},
        {L"xyz", L" 0"},
        {L"12xyz", L" 18"},
        {L"FFFFFFFF", L"-1"},
        {L"10000", L" 65536"},
        {L"00FF00", L" 65280"},
    };
    for (const Row& row : rows) {
        std::wstring text;
        ASSERT_OK(controls::ColourText(row.hex, &text)) << row.hex;
        EXPECT_EQ(text, row.text) << row.hex;
    }
    std::wstring text;
    // Nine digits do not fit into 32 bits, and this is reported as an overflow instead of being
    // cut off.
    EXPECT_HR(HResultFromErrorNumber(kErrOverflow), controls::ColourText(L"123456789", &text));
}

TEST(ReadGaugeNode, ReadsRangeNamesPointerColourAndLimits)
{
    // Reused for the second read below, to show that nothing of the first limit list remains.
    controls::GaugeDefinition definition;
    ASSERT_OK(controls::ReadGaugeNode(
        Root(L"<dtmDataGauge name='g' lowerRange='lo' upperRange='hi' pointerColor='0000FF'>"
             L"<limit type='high_limit'><l name='a' color='FF0000'/><l name='b' color='FFFF00'/></limit>"
             L"</dtmDataGauge>"),
        &definition));
    // The range attributes are kept as the texts they hold, not converted to numbers.
    EXPECT_EQ(definition.lowerRange, L"lo");
    EXPECT_EQ(definition.upperRange, L"hi");
    // 0x0000FF is 255, with the leading space of the number text form.
    EXPECT_EQ(definition.pointerColour, L" 255");
    // The type comes from the element that encloses the limits, not from the individual limits.
    EXPECT_EQ(definition.limitType, L"high_limit");
    EXPECT_EQ(definition.limitCount, 2);
    // The list has one empty slot more than there are limits, so limitCount and not the size of
    // the list tells how many are real.
    EXPECT_EQ(definition.limitNames, (std::vector<std::wstring>{L"a", L"b", L""}));
    // 0xFFFF00 is 255 * 65536 + 255 * 256 = 16776960. Slot k belongs to the name in slot k.
    EXPECT_EQ(definition.limitColours, (std::vector<std::wstring>{L" 16711680", L" 16776960", L""}));

    // A second definition with fewer limits replaces names and colours from slot 0.
    ASSERT_OK(controls::ReadGaugeNode(
        Root(L"<other lowerRange='l2' upperRange='h2' pointerColor='0'><x type='low_limit'><l name='c' color='1'/>"
             L"</x></other>"),
        &definition));
    // One limit and the spare slot remain of the earlier three slots. The elements here are called
    // "other" and "x", so the reader goes by position and attributes, not by element names.
    EXPECT_EQ(definition.limitNames, (std::vector<std::wstring>{L"c", L""}));
    EXPECT_EQ(definition.limitCount, 1);
    EXPECT_EQ(definition.limitType, L"low_limit");
}

TEST(ReadGaugeNode, StopsAtWhatIsMissingKeepingTheStepsBefore)
{
    // The last three columns describe the definition after the failed read and so show how far it
    // got.
    struct Row {
        const char* name;
        const wchar_t* xml;
        const wchar_t* lower;      // after the read
        const wchar_t* limitType;  // after the read
        std::size_t limitSlots;
    };
    // Together the rows show the order of the steps. Without lowerRange nothing changes. Without
    // pointerColor or a limit element the range is already set, but the limits are untouched.
    // Without a type the names already have 1 + 1 = 2 slots, so the list is sized before the type
    // is read. A limit without a colour fails last, after the type "t" is stored.
    const Row rows[] = {
        {"no lowerRange", L"<g upperRange='h' pointerColor='0'><l type='t'/></g>", L"old", L"old", 1},
        {"no pointerColor", L"<g lowerRange='l' upperRange='h'><l type='t'/></g>", L"l", L"old", 1},
        {"no limit element", L"<g lowerRange='l' upperRange='h' pointerColor='0'/>", L"l", L"old", 1},
        {"no type", L"<g lowerRange='l' upperRange='h' pointerColor='0'><l><i name='a' color='1'/></l></g>", L"l",
         L"old", 2},
        {"a limit without colour",
         L"<g lowerRange='l' upperRange='h' pointerColor='0'><l type='t'><i name='a'/></l></g>", L"l", L"t", 2},
    };
    for (const Row& row : rows) {
        controls::GaugeDefinition definition;
        definition.lowerRange = L"old";
        definition.limitType = L"old";
        // One slot to start with, so a size of 1 after the read means that the list was not
        // reached.
        definition.limitNames = {L"old"};
        EXPECT_HR(HResultFromErrorNumber(kErrObjectVariableNotSet), controls::ReadGaugeNode(Root(row.xml), &definition))
            << row.name;
        EXPECT_EQ(definition.lowerRange, row.lower) << row.name;
        EXPECT_EQ(definition.limitType, row.limitType) << row.name;
        EXPECT_EQ(definition.limitNames.size(), row.limitSlots) << row.name;
    }
    controls::GaugeDefinition untouched;
    // No node means no definition to read, which counts as success.
    EXPECT_OK(controls::ReadGaugeNode(nullptr, &untouched));
}

TEST(ComputeZoneBounds, EachZoneRunsFromThePreviousLimit)
{
    // Ends with an empty value, matching the spare slot at the end of the limit names.
    const std::vector<CComVariant> limits = {CComVariant(20.0), CComVariant(35.0), CComVariant()};
    std::vector<CComVariant> starts, ends;
    // The lower range starts the first zone and each limit ends one zone and starts the next: 0 to
    // 20, then 20 to 35.
    controls::ComputeZoneBounds(CComVariant(0.0), limits, &starts, &ends);
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_EQ(starts[0], CComVariant(0.0));
    EXPECT_EQ(ends[0], CComVariant(20.0));
    EXPECT_EQ(starts[1], CComVariant(20.0));
    EXPECT_EQ(ends[1], CComVariant(35.0));
    // The spare slot gets no zone: its start stays empty instead of taking over 35, the end of the
    // zone before it.
    EXPECT_EQ(starts[2].vt, VT_EMPTY);
}

// The device's configuration holds a gauge definition for every gauge item its screens place.
TEST(DeviceGaugeDefinitions, EveryScreenGaugeHasOneTheGaugeCanRead)
{
    std::ifstream file(std::string(WREN_DEVICE_DATA_DIR) + "/DtmConfiguration.xml");
    ASSERT_TRUE(file);
    std::stringstream text;
    text << file.rdbuf();
    // Parsing begins at the root element and drops whatever stands before it. The file has to
    // contain that tag, because substr throws when find has no match.
    CComPtr<IXMLDOMDocument2> document = Document(utf8::ToWide(text.str().substr(text.str().find("<configuration"))));

    // Collects the names of the configured data items, against which the limit names are checked
    // further down.
    std::set<std::wstring> dataItems;
    CComPtr<IXMLDOMNodeList> items;
    // The query selects attribute nodes, so the text of each result is the name itself.
    ASSERT_OK(document->selectNodes(CComBSTR(L"/configuration/dataItemSection/dataItem/@name"), &items));
    long count = 0;
    items->get_length(&count);
    for (long i = 0; i < count; ++i) {
        CComPtr<IXMLDOMNode> item;
        items->get_item(i, &item);
        CComBSTR name;
        item->get_text(&name);
        dataItems.insert(name.str());
    }

    struct Row {
        const wchar_t* gauge;
        const wchar_t* lower;
        const wchar_t* upper;
    };
    // The gauges come in pairs, a plain one and a drilled one, and both of a pair use the same
    // range. The range columns hold names, not numbers.
    const Row rows[] = {
        {L"sensor1_digital_value", L"lowerRange_value", L"upperRange_value"},
        {L"sensor1Drilled_value", L"lowerRange_value", L"upperRange_value"},
        {L"ambient_digital_value", L"ambient_lower_sensor_limit", L"ambient_upper_sensor_limit"},
        {L"ambientDrilled_value", L"ambient_lower_sensor_limit", L"ambient_upper_sensor_limit"},
        {L"percentRange", L"local_percentage_lower_range_value", L"local_percentage_upper_range_value"},
        {L"percentDrilledRange", L"local_percentage_lower_range_value", L"local_percentage_upper_range_value"},
        {L"cjc_digital_value", L"cjc_lower_sensor_limit", L"cjc_upper_sensor_limit"},
        {L"cjcDrilled_value", L"cjc_lower_sensor_limit", L"cjc_upper_sensor_limit"},
        {L"battery_digital_value", L"battery_lower_sensor_limit", L"battery_upper_sensor_limit"},
        {L"batteryDrilled_value", L"battery_lower_sensor_limit", L"battery_upper_sensor_limit"},
    };
    for (const Row& row : rows) {
        CComPtr<IXMLDOMNode> node;
        ASSERT_OK(document->selectSingleNode(
            CComBSTR(std::wstring(L"/configuration/dtmDataGaugeSection/dtmDataGauge[@name='") + row.gauge + L"']"),
            &node));
        // A query without a match leaves the pointer null, so this is checked separately, with the
        // gauge's name in the message.
        ASSERT_TRUE(node) << utf8::FromWide(row.gauge);
        controls::GaugeDefinition definition;
        ASSERT_OK(controls::ReadGaugeNode(node, &definition));
        EXPECT_EQ(definition.lowerRange, row.lower);
        EXPECT_EQ(definition.upperRange, row.upper);
        EXPECT_EQ(definition.pointerColour, L" 0");
        // Runs to limitCount and not to the size of the list, since the spare slot at the end
        // holds no name to look up.
        for (int k = 0; k < definition.limitCount; ++k) {
            EXPECT_TRUE(dataItems.count(definition.limitNames[static_cast<std::size_t>(k)]))
                << utf8::FromWide(definition.limitNames[static_cast<std::size_t>(k)]);
        }
    }
}

}  // namespace
}  // namespace wren::test
