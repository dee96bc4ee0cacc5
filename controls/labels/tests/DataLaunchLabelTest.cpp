// The data launch label: the set flags of its value after its default text, and the function it
// starts when its text is clicked.

#include "controls/labels/DTMDataLaunchLabel.h"
#include "controls/labels/tests/LabelsTestSupport.h"
#include "testsupport/VariantReference.h"

namespace wren::test {
namespace {

// Codes 1, 2 and 4 are one bit each, so a value stands for a set of items. The text cold_start
// gets no translation in the fixture, which lets a test see what the label does with an unknown
// key.
constexpr wchar_t kFlags[] =
    L"<enumeration name='device_status'>"
    L"<item name='a' code='1' label='config_changed'/>"
    L"<item name='b' code='2' label='cold_start'/>"
    L"<item name='c' code='4' label='more_status'/>"
    L"</enumeration>";

class DataLaunchLabelTest : public ControlHost {
protected:
    DataLaunchLabelTest()
    {
        dtm->SetTranslation(L"config_changed", L"Configuration changed");
        dtm->SetTranslation(L"more_status", L"More status available");
        dtm->SetTranslation(L"status_prefix", L"Status: ");
    }
    // The static_cast relies on the ProgID making exactly this class. The raw pointer in label
    // holds no reference: own gives its reference back at the end, and control and data keep the
    // object alive. Call this before Bind, Show or Click.
    void HostLabel(const std::vector<BYTE>* saved = nullptr)
    {
        Host(L"DTMControlsWrenR1.DTMDataLaunchLabel", saved, {200, 30});
        CComPtr<_DTMDataLaunchLabel> own;
        ASSERT_OK(control->QueryInterface(IID__DTMDataLaunchLabel, reinterpret_cast<void**>(&own)));
        label = static_cast<DTMDataLaunchLabel*>(own.p);
        ASSERT_OK(control->QueryInterface(IID_IDTMDataControl, reinterpret_cast<void**>(&data)));
    }
    // Init comes first because it hands over the business object with the translations; the
    // default text is then put as a key and reads back as "Status: ". The enumeration goes in
    // last. A second call in the same test sets the caption back to the default text alone.
    void Bind(const wchar_t* flags = kFlags)
    {
        Init();
        Put(L"IDtmControl_DefaultText", CComVariant(L"status_prefix"));
        CComPtr<IDTMEnumeration> enumeration;
        ASSERT_OK(control->QueryInterface(IID_IDTMEnumeration, reinterpret_cast<void**>(&enumeration)));
        ASSERT_OK(enumeration->putref_EnumDataDef(AsObject(XmlRoot(flags)).pdispVal));
    }
    // The call must succeed even where the label can't build its caption; such an error shows only
    // in the log.
    void Show(CComVariant value) { ASSERT_OK(data->SetDeviceValue(&value)); }
    std::wstring Caption() const { return label->LabelForTesting()->Caption(); }
    // Both messages go straight to the inner label's window, at the same point inside it.
    // SendMessageW returns after they are handled, so a test can check the calls at once without
    // pumping messages.
    void Click()
    {
        SendMessageW(label->LabelForTesting()->hWnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
        SendMessageW(label->LabelForTesting()->hWnd(), WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    }

    DTMDataLaunchLabel* label = nullptr;
    // Released before the destructor of ControlHost runs, so this reference is gone when the
    // windows are destroyed.
    CComPtr<IDTMDataControl> data;
};

TEST_F(DataLaunchLabelTest, ShowsTheDefaultTextAndTheTextsOfTheSetFlags)
{
    HostLabel();
    Bind();
    EXPECT_EQ(Caption(), L"Status: ");
    EXPECT_EQ(Get(L"IDtmControl_DefaultText"), CComVariant(L"Status: "));
    struct Case {
        CComVariant value;
        const wchar_t* caption;
    };
    // 5 is 1 + 4, so the first and third texts appear in item order, joined by " | ". 8 shares no
    // bit with the codes and gives "0" after the default text. The text "2" counts as the number
    // 2, and its item shows the bare key because it has no translation.
    const Case cases[] = {
        {CComVariant(5), L"Status: Configuration changed | More status available"},
        {CComVariant(8), L"Status: 0"},
        {CComVariant(L"2"), L"Status: cold_start"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        Show(c.value);
        EXPECT_EQ(Caption(), c.caption);
        // Always 100 twips around the inner label (to the whole pixel, 15 twips).
        EXPECT_NEAR(label->Width(), label->LabelForTesting()->Width() + 100, 15);
        EXPECT_NEAR(label->Height(), label->LabelForTesting()->Height() + 100, 15);
    }
    // A new default text replaces the whole caption until the next value.
    Put(L"IDtmControl_DefaultText", CComVariant(L"Flags: "));
    EXPECT_EQ(Caption(), L"Flags: ");
    // Neither the value without a matching item nor the value given as text counts as an error.
    EXPECT_TRUE(ErrorLines().empty());
}

TEST_F(DataLaunchLabelTest, ACodeZeroAlwaysMatchesAndACodeThatIsNoNumberKeepsTheCaption)
{
    HostLabel();
    Bind(
        L"<enumeration name='e'><item name='ok' code='0' label='Good'/><item name='a' code='1' label='A'/>"
        L"</enumeration>");
    Show(CComVariant(0));
    EXPECT_EQ(Caption(), L"Status: Good");
    // Code 0 has no bits that could be missing from a value, so its item is shown for 1 as well,
    // ahead of the item that really matches.
    Show(CComVariant(1));
    EXPECT_EQ(Caption(), L"Status: Good | A");

    // A child without code leaves an empty position: every refresh fails and is logged.
    Bind(L"<enumeration name='e'><item name='a' code='1' label='A'/><item name='nocode' label='X'/></enumeration>");
    Show(CComVariant(1));
    // Bind has just put the default text again, so this caption shows that the failed refresh left
    // it alone, although item a matches the value 1.
    EXPECT_EQ(Caption(), L"Status: ");
    ASSERT_EQ(ErrorLines().size(), 1u);
    // rfind from position 0 finds only a match at the very start, so this checks the beginning of
    // the line and leaves the description after the comma open.
    EXPECT_EQ(ErrorLines()[0].rfind(L"DTMDataLaunchLabel: Error on DataLabel IDTMDataControl_SetDeviceValue13 ,", 0),
              0u);
}

// Value put kept the reference, so PreviousValue read the caller's variable as it was later.
TEST_F(DataLaunchLabelTest, ValueByReferenceReadTheCallersLaterVariable)
{
    HostLabel();
    Bind();
    LONG variable = 2;
    ASSERT_OK(data->put_Value(ReferenceTo(&variable)));
    // The put has to take the 2 out of the reference. If the label kept the reference, the
    // previous value would now follow the variable and read 3.
    variable = 3;
    CComVariant previous;
    ASSERT_OK(data->get_PreviousValue(&previous));
    EXPECT_EQ(previous, CComVariant(LONG{2}));
}

TEST_F(DataLaunchLabelTest, AClickStartsTheFunctionAsTheLaunchTypeSays)
{
    HostLabel();
    EXPECT_EQ(Get(L"IDtmControl_LaunchType"), CComVariant(1));  // a new control
    // Before Init there is neither business object nor logger.
    Put(L"IDtmControl_LaunchType", CComVariant(0));
    // After Init, launch type 0 would open the function; here the click must pass without a call
    // and without a log entry.
    Click();
    EXPECT_TRUE(Launches().empty());
    EXPECT_TRUE(dtm->LogEntries().empty());

    Bind();
    Put(L"IDTMControl_FunctionID", CComVariant(1400));
    struct Case {
        LONG launchType;
        std::vector<std::wstring> calls;
    };
    // Type 0 opens the function, type 1 opens it as a dialog and type 3 does nothing. The function
    // id is the only argument of both calls.
    const Case cases[] = {
        {0, {L"IGenericDtm::OpenActiveXControl(1400)"}},
        {1, {L"IGenericDtm::OpenDialogActiveXControl(1400)"}},
        {3, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.launchType);
        // Clears the calls of the case before, since Launches lists everything recorded so far.
        // The container needs no clearing, as it isn't set on the label until after the loop.
        dtm->Recorder().Clear();
        Put(L"IDtmControl_LaunchType", CComVariant(c.launchType));
        Click();
        EXPECT_EQ(Launches(), c.calls);
    }
    // Launch type 2: the container set, else the error is logged.
    Put(L"IDtmControl_LaunchType", CComVariant(2));
    Click();
    EXPECT_EQ(ErrorLines(), std::vector<std::wstring>{L"DTMDataLaunchLabel: Error on Label1_Click91 ,Description = "
                                                      L"Object variable or With block variable not set"});
    ASSERT_OK(Frame()->put_DtmContainer(container));
    Click();
    // A count of 1 belongs to the second click alone; the first one had no container to reach.
    EXPECT_EQ(container->Recorder().Count(L"IDtmContainerControl::LaunchUI"), 1u);
    CComPtr<IDtmContainerControl> kept;
    ASSERT_OK(Frame()->get_DtmContainer(&kept));
    EXPECT_EQ(kept.p, static_cast<IDtmContainerControl*>(container.p));
}

TEST_F(DataLaunchLabelTest, AStoredSetWithoutLaunchTypeGivesZeroAndTheDefaultTextIsSavedTranslated)
{
    ControlPropertySet set;
    set.Set(L"idtmcontrol_defaulttext", std::wstring(L"status_prefix"));
    set.Set(L"idtmcontrol_functionid", LONG{1400});
    // The keys are written in lower case on purpose: the control must still find its properties
    // under them.
    const auto bytes = StreamOf(set);
    HostLabel(&bytes);
    // A new control starts with 1, but a stored set without the key means 0. The two defaults must
    // stay apart, or old stored labels would open their function as a dialog.
    EXPECT_EQ(Get(L"IDtmControl_LaunchType"), CComVariant(0));
    Init();
    const ControlPropertySet saved = SetOf(Save());
    EXPECT_EQ(*saved.Find(L"IDtmControl_DefaultText"), ControlPropertyValue(std::wstring(L"Status: ")));
    EXPECT_EQ(*saved.Find(L"IDTMControl_FunctionID"), ControlPropertyValue(LONG{1400}));
    // 0 is left out of the saved set, which loses nothing because a missing key loads as 0 again.
    EXPECT_EQ(saved.Find(L"IDtmControl_LaunchType"), nullptr);
}

}  // namespace
}  // namespace wren::test
