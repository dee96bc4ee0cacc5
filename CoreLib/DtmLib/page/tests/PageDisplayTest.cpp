// Value display: formats, enumerations prepared for the controls, status modes, control services.

#include "PageTestSupport.h"

#include "DtmLib/config/EnumerationDefinitions.h"
#include "platform/automation/Locale.h"
#include "platform/runtime/MissingNames.h"
#include "platform/xml/XmlDom.h"
#include "testsupport/LogCapture.h"

#include <gmock/gmock.h>

#include <cstdlib>

namespace wren::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The user's decimal separator for the life of the object.
class DecimalSeparator {
public:
    explicit DecimalSeparator(const wchar_t* separator)
    {
        SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator);
    }
    ~DecimalSeparator() { ResetLocaleInfoForTesting(); }
};

class PageDisplay : public PageFixture {};

TEST_F(PageDisplay, FormatFloatValueWithPointAndComma)
{
    OpenPage(kSmallPageTemplate);
    struct Row {
        const wchar_t* separator;
        CComVariant value;
        const wchar_t* format;
        const wchar_t* text;
    };
    const Row rows[] = {
        {L".", CComVariant(21.456f), L"%.2f", L"21.46"},
        {L",", CComVariant(21.456f), L"%.2f", L"21,46"},
        {L".", CComVariant(L"3.5"), L"%.3f", L"3.500"},
        {L",", CComVariant(L"3,5"), L"%.3f", L"3,500"},
        {L".", CComVariant(L"n/a"), L"%.2f", L"NaN"},
        {L".", CComVariant(2.0), L"%s", L"2"},  // no float format: "%g"
    };
    for (const Row& row : rows) {
        DecimalSeparator separator(row.separator);
        CComBSTR text;
        text.Attach(page->FormatFloatValue(_variant_t(row.value), row.format));
        EXPECT_EQ(std::wstring(text), row.text) << utf8::FromWide(row.format);
    }
}

TEST_F(PageDisplay, ReadValuesAreShownWithTheirFormatAndStatus)
{
    gui.Values() = {{L"device_temperature", CComVariant(21.456f)}, {L"upper_range", CComVariant(100.0f)},
                    {L"lower_range", CComVariant(-20.0f)},         {L"bad_format", CComVariant(1.25f)},
                    {L"missing_formatter", CComVariant(8.0f)},     {L"tag", CComVariant(L"TT-101")},
                    {L"remote_value", CComVariant(5.0f)}};
    OpenPage();
    struct Row {
        const wchar_t* control;
        const wchar_t* shown;
        LONG mode;
    };
    const Row rows[] = {
        {L"device_temperature", L"21.46", 106},  // formatString "TEMP_FORMAT", Dynamic
        {L"upper_range", L"100.000", 100},       // "DEFAULT_DISPLAY_FORMAT"
        {L"lower_range", L"-20 [range]", 100},   // formatter with the translated formatString
        {L"bad_format", L"1.25", 100},           // "%s degrees" is no float format
        {L"missing_formatter", L"8", 100},       // formatter not found: the value as it is
        {L"tag", L"TT-101", 100},                // not Float
        {L"alarm_mode", L"", 101},               // read failed: no value, the read error
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(utf8::FromWide(row.control));
        TestDtmControl& control = Control(row.control);
        EXPECT_EQ(control.Mode(), row.mode);
        if (row.mode != kStatusModeReadError) {
            EXPECT_EQ(CallsOf(row.control, L"IDTMDataControl::SetDeviceValue").back().args[0], row.shown);
        }
    }
    // Edit formats: the literal one, the formatter's, none when the formatter cannot be bound.
    EXPECT_EQ(Control(L"upper_range").EditFormat(), L"##0.0");
    EXPECT_EQ(Control(L"lower_range").EditFormat(), L"##0.000");
    EXPECT_TRUE(CallsOf(L"missing_formatter", L"IDTMControlFormatter::put_EditFormat").empty());
}

TEST_F(PageDisplay, InvalidFloatTextIsShownAsNaN)
{
    for (const wchar_t* text : {L"1.#INF", L"-1.#IND", L"$12", L"nan", L"NaN", L"NAN"}) {
        EXPECT_EQ(DtmLib::DtmUIBase::IsInvalidValueText(text), 1) << utf8::FromWide(text);
    }
    for (const wchar_t* text : {L"12.5", L""}) EXPECT_EQ(DtmLib::DtmUIBase::IsInvalidValueText(text), 0);
    gui.Values() = {{L"device_temperature", CComVariant(L"1.#INF")}, {L"tag", CComVariant(L"#1")}};
    OpenPage(kSmallPageTemplate);
    EXPECT_EQ(CallsOf(L"device_temperature", L"IDTMDataControl::SetDeviceValue").back().args[0], L"NaN");
    EXPECT_EQ(CallsOf(L"tag", L"IDTMDataControl::SetDeviceValue").back().args[0], L"#1");  // not Float
}

TEST_F(PageDisplay, ObserverControlsBecomeReadOnlyWhenShown)
{
    gui.Values() = {{L"tag", CComVariant(L"x")}};
    OpenPage(kSmallPageTemplate, L"TestScreen", true, L"observer");
    EXPECT_THAT(CallsOf(L"tag", L"IDTMDataControl::put_Access").back().args, ElementsAre(L"0"));
}

// One attribute of each entry of an enumeration node ("-" where an entry has none).
std::vector<std::wstring> EntryAttributes(IXMLDOMNode* node, const wchar_t* attribute)
{
    std::vector<std::wstring> values;
    CComPtr<IXMLDOMNode> child;
    node->get_firstChild(&child);
    while (child) {
        CComQIPtr<IXMLDOMElement> element(child.p);
        if (element) {
            CComVariant value;
            element->getAttribute(CComBSTR(attribute), &value);
            values.push_back(value.vt == VT_BSTR ? std::wstring(value.bstrVal) : L"-");
        }
        CComPtr<IXMLDOMNode> next;
        child->get_nextSibling(&next);
        child = next;
    }
    return values;
}

// The shared "units" definition, and the copy the control of that item was given last.
CComPtr<IXMLDOMNode> SharedUnits(DtmLib::DtmConfigurationHelper& helper)
{
    return helper.GetEnumerationDefinition(L"units")->GetXmlNode();
}
CComPtr<IXMLDOMNode> GivenUnits(TestDtmControl& control)
{
    CComQIPtr<IXMLDOMNode> node(control.EnumDataDef());
    return CComPtr<IXMLDOMNode>(node.p);
}

TEST_F(PageDisplay, EnumerationCopyCarriesMarkersAndTheSharedDefinitionKeepsItsConditions)
{
    OpenPage();
    const CComPtr<IXMLDOMNode> given = GivenUnits(Control(L"units"));
    ASSERT_NE(given, nullptr);
    EXPECT_NE(given, SharedUnits(helper));
    EXPECT_THAT(EntryAttributes(given, L"includeIf"), ElementsAre(L"-", L"$__FALSE__$", L"$__TRUE__$", L"-", L"   "));
    const auto configured = ElementsAre(L"-", L"FeatureUnitsOff", L" FeatureUnitsOn ", L"-", L"   ");
    EXPECT_THAT(EntryAttributes(SharedUnits(helper), L"includeIf"), configured);
    // A second preparation evaluates the configured conditions again; a third is answered from
    // the page's feature results. The shared definition is never rewritten.
    ModuleCalls().clear();
    CComQIPtr<IDTMEnumeration> enumeration(static_cast<IDtmControl*>(&Control(L"units")));
    page->SetEnumDefinition(CComPtr<IDTMEnumeration>(enumeration.p), L"units");
    EXPECT_THAT(ModuleCalls(), ElementsAre("FeatureOff:FeatureUnitsOff", "FeatureOn:FeatureUnitsOn"));
    page->SetEnumDefinition(CComPtr<IDTMEnumeration>(enumeration.p), L"units");
    EXPECT_EQ(ModuleCalls().size(), 2u);
    EXPECT_THAT(EntryAttributes(GivenUnits(Control(L"units")), L"includeIf"),
                ElementsAre(L"-", L"$__FALSE__$", L"$__TRUE__$", L"-", L"   "));
    EXPECT_THAT(EntryAttributes(SharedUnits(helper), L"includeIf"), configured);
}

// A page opened after another had prepared the enumeration read "$__TRUE__$" as the name of a
// feature, and lost the refresh items of the real one.
TEST_F(PageDisplay, ReopenedPageFindsTheConditionsOfASharedEnumeration)
{
    setenv("WREN_STRICT", "1", 1);  // misses are kept in strict mode only
    ClearMissingNames();
    OpenPage();
    ClosePage();
    OpenPage();
    const DtmLib::ItemCollection& subscribed = page->SubscriptionItemsForTesting();
    EXPECT_EQ(std::count_if(subscribed.begin(), subscribed.end(),
                            [](const DtmLib::Item& item) { return item.name == L"unit_source"; }),
              1);
    for (const MissingName& missing : RecordedMissingNames()) {
        EXPECT_EQ(missing.name.find(L"$__"), std::wstring::npos) << utf8::FromWide(missing.name);
    }
    ClearMissingNames();
    unsetenv("WREN_STRICT");
}

TEST_F(PageDisplay, DynamicLabelFollowsEveryValue)
{
    OpenPage();
    EXPECT_THAT(EntryAttributes(SharedUnits(helper), L"label"),
                ElementsAre(L"degC", L"degF", L"K", L"unit_label_item", L"none"));
    for (const wchar_t* value : {L"mbar", L"psi"}) {
        gui.Values()[L"unit_label_item"] = CComVariant(value);
        DtmLib::ItemCollection items;
        items.Add(DtmLib::Item(L"unit_label_item"));
        page->AsyncReadItems(items);
        gui.Settle();
        page->SetAllEnumerations();
        EXPECT_EQ(EntryAttributes(GivenUnits(Control(L"units")), L"label")[3], value);
        EXPECT_EQ(EntryAttributes(SharedUnits(helper), L"label")[3], L"unit_label_item");
    }
}

TEST_F(PageDisplay, ItemWithoutEnumerationAttributeTakesTheEnumerationOfItsName)
{
    OpenPage();
    TestDtmControl& control = Control(L"alarm_mode");
    const std::size_t before = control.Recorder().Count(L"IDTMEnumeration::putref_EnumDataDef");
    CComQIPtr<IDTMEnumeration> enumeration(static_cast<IDtmControl*>(&control));
    page->SetEnumDefinition(CComPtr<IDTMEnumeration>(enumeration.p), L"status_mode");
    EXPECT_EQ(control.Recorder().Count(L"IDTMEnumeration::putref_EnumDataDef"), before + 1);
    LogCapture log(log4cxx::Level::getError());
    page->SetEnumDefinition(CComPtr<IDTMEnumeration>(enumeration.p), L"");
    EXPECT_THAT(log.Messages(), Contains(" DtmUIBase::SetEnumDefinition : itemName is Empty"));
}

TEST_F(PageDisplay, ControlValuesAndEnablingByItem)
{
    OpenPage();
    // Two controls of one item: reading takes the first, setting sets both.
    EXPECT_EQ(page->SetDtmControlValue(L"poll_address", _variant_t(7)), 1);
    EXPECT_EQ(CallsOf(L"poll_address", L"IDTMDataControl::SetDeviceValue", 1).back().args[0], L"7");
    _variant_t value;
    EXPECT_EQ(page->GetDtmControlValue(L"poll_address", value), 1);
    EXPECT_EQ(page->GetDtmControlValue(L"nothing", value), 0);
    EXPECT_EQ(page->SetDtmControlValue(L"nothing", _variant_t(1)), 0);

    std::list<IDTMDataControl*> list;
    page->FindDataControlList(L"poll_address", list);
    page->FindDataControlList(L"poll_address", list);
    EXPECT_EQ(list.size(), 4u);  // appended twice

    // A hot control disabled by item name stays hot: the name is found among all controls first.
    Control(L"tag").TypeText(L"x");
    EXPECT_TRUE(page->HasUnsavedChanges());
    page->DisableItem(L"tag");
    EXPECT_FALSE(Control(L"tag").IsEnabled());
    EXPECT_TRUE(Control(L"tag").IsHot());
    EXPECT_TRUE(page->HasUnsavedChanges());
    // The data-control list form clears the hot state and recomputes the flag.
    std::list<IDTMDataControl*> tag;
    page->FindDataControlList(L"tag", tag);
    page->EnableControls(tag, VARIANT_FALSE);
    EXPECT_FALSE(Control(L"tag").IsHot());
    EXPECT_FALSE(page->HasUnsavedChanges());

    page->HideItem(L"caption_label");
    EXPECT_FALSE(Control(L"caption_label").IsVisibleFlag());
    LogCapture log(log4cxx::Level::getError());
    page->ShowItem(L"nothing");
    EXPECT_THAT(log.Messages(), ElementsAre("DtmUIBase::EnableControls dataControlList Null "));
    EXPECT_EQ(page->GetLocalizedString(L"WARNING").Str(), L"Warning");
}

// A control placed hidden (its site without WS_VISIBLE) and shown by the page appears; its window
// follows the page's show and hide, for a label and a data control alike.
TEST_F(PageDisplay, ControlPlacedHiddenNeverAppearedWhenShown)
{
    OpenPage(kHiddenSlotPageTemplate);
    const struct {
        const wchar_t* name;
        int id;
    } slots[] = {{L"caption_label", 1102}, {L"tag", 1103}};
    for (const auto& slot : slots) {
        SCOPED_TRACE(utf8::FromWide(slot.name));
        const HWND host = ::GetDlgItem(page->m_hWnd, slot.id);
        ASSERT_NE(host, nullptr);
        EXPECT_FALSE(::IsWindowVisible(host));
        page->ShowItem(slot.name);
        EXPECT_TRUE(Control(slot.name).IsVisibleFlag());
        EXPECT_TRUE(::IsWindowVisible(host));
        page->HideItem(slot.name);
        EXPECT_FALSE(Control(slot.name).IsVisibleFlag());
        EXPECT_FALSE(::IsWindowVisible(host));
    }
    // The control placed visible is left alone.
    EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(page->m_hWnd, 1101)));
}

}  // namespace
}  // namespace wren::test
