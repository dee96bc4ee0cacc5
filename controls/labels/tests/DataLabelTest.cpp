// The data label as a screen binds it: data item and enumeration definitions, values from the
// device, the caption it shows and the value it gives back.

#include "controls/labels/DTMDataLabel.h"
#include "controls/labels/tests/LabelsTestSupport.h"
#include "platform/tests/GoldenImage.h"
#include "platform/windows/WindowImage.h"

namespace wren::test {
namespace {

using wren::controls::TextOf;

// The tests bind a data label to XML definitions, feed it device values and check the caption. The
// enumeration becomes a table of codes and texts: a value is matched against the codes to choose
// the caption, and Value goes back from caption to code. Hosting, Init, definitions and values
// have to follow in that order, which HostLabel, Bind and Show provide. Failures are judged by
// both the returned result and the logged error lines.
constexpr wchar_t kUnits[] =
    L"<enumeration name='sensor1_digital_units'>"
    L"<item name='degC' code='32' label='degC_label'/>"
    L"<item name='degF' code='33' label='degF_label'/>"
    L"<item name='K' code='35'/>"
    L"</enumeration>";

// Keeps the class pointer for looking at the inner label, and the data and enumeration interfaces
// for driving the control as a screen does. All three belong to the control hosted last.
class DataLabelTest : public ControlHost {
protected:
    // The translations are in place before a control exists, so it doesn't matter when a label
    // asks for them.
    DataLabelTest()
    {
        dtm->SetTranslation(L"degC_label", L"\u00b0C");
        dtm->SetTranslation(L"degF_label", L"\u00b0F");
        dtm->SetTranslation(L"sensor_units_help", L"The unit of the sensor value");
    }
    void HostLabel(const std::vector<BYTE>* saved = nullptr)
    {
        Host(L"DTMControlsWrenR1.DTMDataLabel", saved, {100, 20});
        CComPtr<_DTMDataLabel> own;
        ASSERT_OK(control->QueryInterface(IID__DTMDataLabel, reinterpret_cast<void**>(&own)));
        label = static_cast<DTMDataLabel*>(own.p);
        ASSERT_OK(control->QueryInterface(IID_IDTMDataControl, reinterpret_cast<void**>(&data)));
        ASSERT_OK(control->QueryInterface(IID_IDTMEnumeration, reinterpret_cast<void**>(&enumeration)));
    }
    // Init, the definitions and the enumeration, as a screen binds the label.
    void Bind(const wchar_t* units = kUnits)
    {
        // Comes before the definitions, so that the business object is there to translate their
        // labels and description.
        Init();
        ASSERT_OK(Frame()->put_Name(CComBSTR(L"sensor1_digital_units")));
        CComPtr<IXMLDOMNode> item = XmlRoot(
            L"<dataItem name='sensor1_digital_units' type='enum' "
            L"description='sensor_units_help'/>");
        // The pointer is borrowed from a temporary, which lives until the end of the statement and
        // so outlasts the call.
        ASSERT_OK(data->putref_DataItemDef(AsObject(item).pdispVal));
        ASSERT_OK(enumeration->putref_EnumDataDef(AsObject(XmlRoot(units)).pdispVal));
    }
    void Show(CComVariant value) { ASSERT_OK(data->SetDeviceValue(&value)); }
    std::wstring Caption() const { return label->LabelForTesting()->Caption(); }

    DTMDataLabel* label = nullptr;
    CComPtr<IDTMDataControl> data;
    CComPtr<IDTMEnumeration> enumeration;
};

TEST_F(DataLabelTest, ShowsTheTextOfTheCodeOrUnknownUnits)
{
    HostLabel();
    Bind();
    struct Case {
        CComVariant value;
        const wchar_t* caption;
    };
    // Codes match across types: the number 33, the text "32" and the double 32.0 each find their
    // entry. Code 34 is missing from kUnits and gives the fallback text.
    const Case cases[] = {
        {CComVariant(33), L"\u00b0F"},
        {CComVariant(L"32"), L"\u00b0C"},
        {CComVariant(35), L"K"},  // no label: the name, translated
        {CComVariant(34), L"Unknown Units"},
        {CComVariant(L""), L"Unknown Units"},  // empty text: unchanged (no empty position visited)
        {CComVariant(32.0), L"\u00b0C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << TextOf(CComVariant(c.caption).bstrVal));
        Show(c.value);
        EXPECT_EQ(Caption(), c.caption);
    }
    EXPECT_TRUE(ErrorLines().empty());
}

TEST_F(DataLabelTest, SkippedEntriesLeaveEmptyPositionsAndTheLaterOfEqualCodesWins)
{
    HostLabel();
    // Of the four child nodes only a and b are usable. The item without a name and the comment are
    // skipped, but each still takes up a position in the table. Both a and b have code 1, and b
    // comes later.
    Bind(
        L"<enumeration name='u'><item name='a' code='1' label='first'/><item code='2' label='no name'/>"
        L"<!-- comment --><item name='b' code='1' label='second'/></enumeration>");
    Show(CComVariant(1));
    EXPECT_EQ(Caption(), L"second");
    // Code 2 does occur in the XML, but only on the item without a name, so it was never entered.
    Show(CComVariant(2));
    EXPECT_EQ(Caption(), L"Unknown Units");
    Show(CComVariant(L""));  // an empty position is visited: its empty code matches
    EXPECT_EQ(Caption(), L"");
}

TEST_F(DataLabelTest, ValueComesBackFromTheCaptionAndReadingItEmptiesThePreviousValue)
{
    HostLabel();
    Bind();
    Show(CComVariant(32));
    CComVariant previous;
    ASSERT_OK(data->get_PreviousValue(&previous));
    EXPECT_EQ(previous, CComVariant(32));
    CComVariant value;
    // Reading Value has a side effect: it empties PreviousValue, which held 32 until now. Code
    // that needs both has to read PreviousValue first.
    ASSERT_OK(data->get_Value(&value));
    EXPECT_EQ(value, CComVariant(L"32"));  // the code as text
    previous.Clear();
    ASSERT_OK(data->get_PreviousValue(&previous));
    EXPECT_EQ(previous.vt, VT_EMPTY);
}

TEST_F(DataLabelTest, UpdateEnumStringShowsTheNewTextFromTheNextValue)
{
    HostLabel();
    CComPtr<IDTMEnumeration1> update;
    ASSERT_OK(control->QueryInterface(IID_IDTMEnumeration1, reinterpret_cast<void**>(&update)));
    EXPECT_TRUE(FAILED(update->UpdateEnumString(CComBSTR(L"32"), CComBSTR(L"Celsius"))));  // no table yet
    Bind();
    Show(CComVariant(32));
    // The new text is itself a key with a translation. If the label translated it, the last check
    // would see the degree sign again instead of degC_label.
    ASSERT_OK(update->UpdateEnumString(CComBSTR(L"32"), CComBSTR(L"degC_label")));
    EXPECT_EQ(Caption(), L"\u00b0C");
    // Sending the same code again is enough to refresh the caption; the value doesn't have to
    // change.
    Show(CComVariant(32));
    EXPECT_EQ(Caption(), L"degC_label");  // untranslated
}

TEST_F(DataLabelTest, ANullDeviceValueIsLoggedAndReportedAsSuccess)
{
    HostLabel();
    Bind();
    Show(CComVariant(33));
    CComVariant null;
    null.vt = VT_NULL;
    // The caller gets success, so the failure shows only in the log, as error 94. The caption
    // keeps the text of the last good value, 33.
    ASSERT_OK(data->SetDeviceValue(&null));
    EXPECT_EQ(Caption(), L"\u00b0F");
    ASSERT_EQ(ErrorLines().size(), 1u);
    EXPECT_EQ(ErrorLines()[0],
              L"DTMDataLabel: Error on DataLabel IDTMDataControl_SetDeviceValue94 ,Description = "
              L"Invalid use of Null");
    // Value let itself fails, with the value already stored.
    EXPECT_TRUE(FAILED(data->put_Value(null)));
}

TEST_F(DataLabelTest, ReadOnlyStateAndEnableLeaveTheTextDrawnEnabled)
{
    HostLabel();
    Bind();
    ASSERT_OK(data->put_Access(kAccessReadOnly));
    VARIANT_BOOL flag = VARIANT_FALSE;
    ASSERT_OK(Frame()->get_Enable(&flag));
    EXPECT_EQ(flag, VARIANT_TRUE);
    EXPECT_TRUE(label->LabelForTesting()->Enabled());
    ASSERT_OK(data->put_Hot(VARIANT_TRUE));
    for (auto getter : {&IDTMDataControl::get_Hot}) {
        // Setting Hot succeeded, yet it reads back False. The flag still holds True from Enable,
        // so the getter has to write it.
        ASSERT_OK((data.p->*getter)(&flag));
        EXPECT_EQ(flag, VARIANT_FALSE);
    }
    ASSERT_OK(data->Validate(&flag));
    EXPECT_EQ(flag, VARIANT_FALSE);
    // Validate and CanWrite also succeed as calls and answer False, as this label only displays.
    ASSERT_OK(data->CanWrite(&flag));
    EXPECT_EQ(flag, VARIANT_FALSE);
    // The references are dropped.
    ASSERT_OK(Frame()->put_GenericDtm(dtm));
    CComPtr<IGenericDtm> kept;
    ASSERT_OK(Frame()->get_GenericDtm(&kept));
    EXPECT_FALSE(kept);
}

TEST_F(DataLabelTest, HasEnumDataAndTheTooltipFollowTheDefinitions)
{
    HostLabel();
    EXPECT_EQ(Get(L"IDTMEnumeration_HasEnumData"), CComVariant(false));
    Bind();
    EXPECT_EQ(Get(L"IDTMEnumeration_HasEnumData"), CComVariant(true));
    // A root that is no enumeration is accepted without an error, and HasEnumData stays True once
    // a definition has been set.
    ASSERT_OK(enumeration->putref_EnumDataDef(AsObject(XmlRoot(L"<other/>")).pdispVal));
    EXPECT_EQ(Get(L"IDTMEnumeration_HasEnumData"), CComVariant(true));
    EXPECT_EQ(label->TooltipTextForTesting(), L"The unit of the sensor value");
    // An object that is no XML node is refused.
    EXPECT_TRUE(FAILED(data->putref_DataItemDef(static_cast<IDispatch*>(static_cast<IGenericDtm*>(dtm.p)))));
}

TEST_F(DataLabelTest, AStoredSetWithoutValueShowsLabel1AsUnknownUnitsAndKeysRoundTrip)
{
    ControlPropertySet set;
    set.Set(L"idtmdatacontrol_name", std::wstring(L"sensor1_digital_units"));
    set.Set(L"idtmdatacontrol_access", LONG{0});
    set.Set(L"forecolor", LONG{static_cast<LONG>(kOleButtonText)});
    const auto bytes = StreamOf(set);
    HostLabel(&bytes);
    // No value was stored, so the default text "Label1" is treated as a value. It matches no code,
    // and the fallback is shown even before Init.
    EXPECT_EQ(Caption(), L"Unknown Units");
    CComBSTR name;
    ASSERT_OK(Frame()->get_Name(&name));
    EXPECT_EQ(TextOf(name), L"sensor1_digital_units");
    const ControlPropertySet saved = SetOf(Save());
    EXPECT_EQ(*saved.Find(L"IDTMDataControl_Name"), ControlPropertyValue(std::wstring(L"sensor1_digital_units")));
    EXPECT_EQ(*saved.Find(L"IDTMDataControl_Access"), ControlPropertyValue(LONG{0}));
    // This label saves its name under the IDTMDataControl prefix only, although the name is also
    // readable through IDtmControl. Changing the prefix would lose the names in stored screens.
    EXPECT_EQ(saved.Find(L"IDtmControl_Name"), nullptr);
    EXPECT_EQ(saved.Find(L"IDTMDataControl_Hot"), nullptr);
    EXPECT_EQ(saved.Find(L"IDTMDataControl_Value"), nullptr);  // "Label1", the default
}

TEST_F(DataLabelTest, DrawsTheUnitText)
{
    HostLabel();
    Bind();
    Show(CComVariant(32));
    // Lets the caption change be processed before the picture is taken for comparison.
    PumpPendingMessages();
    auto image = RenderWindow(parent, true);
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(MatchesGolden(*image, "data-label", 8, 60));
}

}  // namespace
}  // namespace wren::test
