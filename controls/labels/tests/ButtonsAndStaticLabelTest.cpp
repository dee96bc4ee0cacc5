// The static label, the launch button and the function button as screens and alert panels drive
// them: by ProgID in a host window, through IDtmControl and their dispatch names, clicked by
// message, saved and loaded.

#include "controls/Tooltip.h"
#include "controls/labels/DTMFunctionButton.h"
#include "controls/labels/DTMLaunchButton.h"
#include "controls/labels/DtmStaticLabel.h"
#include "controls/labels/tests/LabelsTestSupport.h"
#include "platform/tests/GoldenImage.h"
#include "platform/windows/WindowImage.h"
#include "testsupport/MainApartment.h"

// The tests host each control in a window, act on it through its COM interfaces and by message,
// and compare what its inner window shows with what the fakes recorded. The fixtures add to
// ControlHost a typed pointer to the control's own class, because the inner label or button can't
// be reached through the interfaces. Order matters throughout: translations and saved properties
// come before hosting, and a control has neither business object nor logger until Init. Calls
// arrive in the recorders of dtm and container, so a test clears those before the step it wants to
// observe.
WREN_TEST_MAIN_APARTMENT(COINIT_APARTMENTTHREADED);

namespace wren::test {
namespace {

using wren::controls::TextOf;

// Hosts one static label at a time. The label pointer owns no reference: it is good only while the
// control hosted last is alive, and each HostLabel call replaces it.
class StaticLabelTest : public ControlHost {
protected:
    // Null bytes give a new label with its defaults; otherwise the label is loaded from the saved
    // property stream.
    void HostLabel(const std::vector<BYTE>* saved = nullptr, SIZE size = {160, 40})
    {
        Host(L"DTMControlsWrenR1.DtmStaticLabel", saved, size);
        CComPtr<_DtmStaticLabel> own;
        ASSERT_OK(control->QueryInterface(IID__DtmStaticLabel, reinterpret_cast<void**>(&own)));
        // The cast from interface to class works only because the control runs in this process and
        // apartment, so the pointer is the object itself and not a proxy.
        label = static_cast<DtmStaticLabel*>(own.p);
    }
    std::wstring Caption() const { return label->LabelForTesting()->Caption(); }
    DtmStaticLabel* label = nullptr;
};

TEST_F(StaticLabelTest, ShowsTheKeyUntilInitThenTheTranslation)
{
    dtm->SetTranslation(L"second_variable_label", L"Second variable");
    struct Case {
        const wchar_t* key;
        const wchar_t* beforeInit;
        const wchar_t* afterInit;
    };
    // The second row shows the fallback: a key without a translation is displayed as it is. The
    // third shows that an empty key stays empty.
    const Case cases[] = {
        {L"second_variable_label", L"second_variable_label", L"Second variable"},
        {L"not_in_the_table", L"not_in_the_table", L"not_in_the_table"},
        {L"", L"", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        ControlPropertySet set;
        set.Set(L"idtmcontrol_name", std::wstring(c.key));
        const auto bytes = StreamOf(set);
        // Each row hosts a new label, so the check before Init sees a control that has only been
        // loaded.
        HostLabel(&bytes);
        EXPECT_EQ(Caption(), c.beforeInit);
        Init();
        EXPECT_EQ(Caption(), c.afterInit);
        CComBSTR name;
        ASSERT_OK(Frame()->get_Name(&name));
        EXPECT_EQ(TextOf(name), c.key);  // the key, not the caption
        // The lookup is made for every row, also for the empty key and the one without a
        // translation.
        EXPECT_EQ(dtm->Recorder().Last(L"IGenericDtm::GetString")->args.at(0), c.key);
    }
    // A name set after Init is translated at once.
    HostLabel();
    Init();
    ASSERT_OK(Frame()->put_Name(CComBSTR(L"second_variable_label")));
    EXPECT_EQ(Caption(), L"Second variable");
}

TEST_F(StaticLabelTest, EnableGreysTheInnerLabelAndReferencesAreDropped)
{
    HostLabel();
    Init();
    ASSERT_OK(Frame()->put_Enable(VARIANT_FALSE));
    // Starts as the opposite of the expected result, so a getter that succeeds without writing its
    // output fails the next check.
    VARIANT_BOOL enable = VARIANT_TRUE;
    ASSERT_OK(Frame()->get_Enable(&enable));
    EXPECT_EQ(enable, VARIANT_FALSE);
    EXPECT_FALSE(label->LabelForTesting()->Enabled());

    ASSERT_OK(Frame()->put_Visible(VARIANT_FALSE));
    EXPECT_FALSE(label->LabelForTesting()->Visible());

    // Both setters report success although the label keeps neither reference. Callers see the drop
    // only by reading back null.
    ASSERT_OK(Frame()->put_GenericDtm(dtm));
    ASSERT_OK(Frame()->put_DtmContainer(container));
    CComPtr<IGenericDtm> kept;
    ASSERT_OK(Frame()->get_GenericDtm(&kept));
    EXPECT_FALSE(kept);
    CComPtr<IDtmContainerControl> keptContainer;
    ASSERT_OK(Frame()->get_DtmContainer(&keptContainer));
    EXPECT_FALSE(keptContainer);
}

TEST_F(StaticLabelTest, ResizingKeepsTheSmallestSizeAndTheDesignersHeightBecomesOneLine)
{
    struct Case {
        float width, height;
        float expectedWidth, expectedHeight;
    };
    // Sizes are in twips. A height of 615 is replaced by one line, 250, but 300 is left alone, so
    // not every tall label shrinks. 500 x 100 lies under both minimums and is raised to 750 x 150.
    const Case cases[] = {
        {1500, 615, 1500, 250},
        {500, 100, 750, 150},
        {2000, 300, 2000, 300},
    };
    HostLabel();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        label->Size(c.width, c.height);
        PumpPendingMessages();
        // Sizes land on whole pixels (15 twips).
        EXPECT_NEAR(label->Width(), c.expectedWidth, 15);
        // 250 twips are 16.67 pixels, so the height can only come out as 240 or 255. Both lie
        // within the tolerance of 15.
        EXPECT_NEAR(label->Height(), c.expectedHeight, 15);
        // No tolerance here: the inner label has to take exactly the size its control ended up
        // with, or a strip of the control would stay uncovered.
        EXPECT_EQ(label->LabelForTesting()->Width(), label->Width());
        EXPECT_EQ(label->LabelForTesting()->Height(), label->Height());
        EXPECT_EQ(label->LabelForTesting()->Left(), 0);
    }
}

TEST_F(StaticLabelTest, KeysRoundTripWithoutRegardToCaseAndTheMousePointerIsNotKept)
{
    ControlPropertySet set;
    // The names are written in mixed case and looked up below in yet another spelling, so both
    // loading and finding have to ignore case.
    set.Set(L"idtmcontrol_name", std::wstring(L"unit_label"));
    set.Set(L"IDtmControl_Visible", false);
    // A new control reads back 2, so 0 proves that the value came from the stream. It also makes
    // the property differ from its default, and so it is saved.
    set.Set(L"idtmcontrol_datamode", LONG{0});
    set.Set(L"backcolor", LONG{static_cast<LONG>(kOleButtonFace)});
    set.Set(L"mousepointer", SHORT{2});
    const auto bytes = StreamOf(set);
    HostLabel(&bytes);
    LONG dataMode = -1;
    ASSERT_OK(Frame()->get_DataMode(&dataMode));
    EXPECT_EQ(dataMode, 0);
    EXPECT_EQ(Get(L"MousePointer"), CComVariant(SHORT{2}));
    EXPECT_EQ(label->LabelForTesting()->MousePointer(), 2);  // applied while loading

    // Only the mouse pointer is lost between loading and saving, although it was applied and can
    // be read. A screen saved again therefore comes back without it.
    const ControlPropertySet saved = SetOf(Save());
    EXPECT_EQ(*saved.Find(L"IDTMControl_Name"), ControlPropertyValue(std::wstring(L"unit_label")));
    EXPECT_EQ(*saved.Find(L"idtmcontrol_visible"), ControlPropertyValue(false));
    EXPECT_EQ(*saved.Find(L"IDtmControl_DataMode"), ControlPropertyValue(LONG{0}));
    EXPECT_NE(saved.Find(L"backcolor"), nullptr);
    EXPECT_EQ(saved.Find(L"mousepointer"), nullptr);
    EXPECT_EQ(saved.Find(L"idtmcontrol_enable"), nullptr);  // True is the default
}

TEST_F(StaticLabelTest, TheInnerLabelShowsAppearanceRightToLeftAndMousePointer)
{
    HostLabel();
    wren::Label* inner = label->LabelForTesting();
    HWND window = inner->hWnd();
    // The three lambdas read the styles anew on each call, but from the window handle taken above.
    // They rely on the inner window surviving the property changes.
    const auto hasEdge = [&] { return (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) != 0; };
    const auto hasLine = [&] { return (GetWindowLongPtrW(window, GWL_STYLE) & WS_BORDER) != 0; };
    const auto alignment = [&] { return GetWindowLongPtrW(window, GWL_STYLE) & SS_TYPEMASK; };

    // Only the border is set here. The sunken edge comes from the default Appearance, which is 3D
    // until the next Put makes it flat.
    Put(L"BorderStyle", CComVariant(SHORT{1}));
    EXPECT_TRUE(hasEdge());  // 3D: a sunken edge
    Put(L"Appearance", CComVariant(SHORT{0}));
    EXPECT_FALSE(hasEdge());  // flat: a line
    EXPECT_TRUE(hasLine());
    EXPECT_EQ(inner->Appearance(), 0);

    EXPECT_EQ(alignment(), static_cast<LONG_PTR>(SS_LEFT));
    // Right to left mirrors the default left alignment. The centred alignment set next has no side
    // to swap and stays centred with RightToLeft still on.
    Put(L"RightToLeft", CComVariant(true));
    EXPECT_EQ(alignment(), static_cast<LONG_PTR>(SS_RIGHT));
    // The property value and the window style are numbered differently: Alignment 2 means centred,
    // while SS_CENTER is 1 and SS_RIGHT is 2.
    Put(L"Alignment", CComVariant(SHORT{2}));
    EXPECT_EQ(alignment(), static_cast<LONG_PTR>(SS_CENTER));

    Put(L"MousePointer", CComVariant(SHORT{11}));
    // Imitates what Windows sends on a mouse move: the hit-test code in the low word and the mouse
    // message in the high word. The cursor is set during the call, so GetCursor can be compared at
    // once. LoadCursorW returns the same shared handle for a system cursor each time.
    SendMessageW(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_WAIT));
}

TEST_F(StaticLabelTest, DrawsTheTranslationAndGreyedWhenDisabled)
{
    dtm->SetTranslation(L"unit_label", L"Sensor units");
    HostLabel(nullptr, {120, 20});
    Init();
    ASSERT_OK(Frame()->put_Name(CComBSTR(L"unit_label")));
    ASSERT_OK(Frame()->put_Enable(VARIANT_FALSE));
    // Lets the pending messages run first, so the picture is taken after the name and the disabled
    // state have taken effect.
    PumpPendingMessages();
    auto image = RenderWindow(parent, true);
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(MatchesGolden(*image, "static-label-disabled", 8, 60));
}

// ---- Buttons.

class LaunchButtonTest : public ControlHost {
protected:
    // Works as HostLabel does for the static label: null bytes host a new button, and the typed
    // pointer lasts only as long as the hosted control.
    void HostButton(const std::vector<BYTE>* saved = nullptr)
    {
        Host(L"DTMControlsWrenR1.DTMLaunchButton", saved, {121, 33});
        CComPtr<_DTMLaunchButton> own;
        ASSERT_OK(control->QueryInterface(IID__DTMLaunchButton, reinterpret_cast<void**>(&own)));
        button = static_cast<DTMLaunchButton*>(own.p);
    }
    // BM_CLICK makes the inner button notify its parent as a real click would. SendMessageW
    // returns only after the handler has finished, so launches and log lines can be checked on the
    // next line.
    void Click() { SendMessageW(button->ButtonForTesting()->hWnd(), BM_CLICK, 0, 0); }
    DTMLaunchButton* button = nullptr;
};

TEST_F(LaunchButtonTest, EachLaunchTypeMakesOneCallWithTheFunctionId)
{
    struct Case {
        LONG launchType;
        LONG functionId;
        std::vector<std::wstring> calls;
    };
    // Types 0 and 1 go to the business object and type 2 to the container. The function id is
    // passed on unchecked, even 0. Types outside 0 to 2 start nothing.
    const Case cases[] = {
        {0, 1100, {L"IGenericDtm::OpenActiveXControl(1100)"}},
        {1, 1200, {L"IGenericDtm::OpenDialogActiveXControl(1200)"}},
        {2, 950, {L"IDtmContainerControl::LaunchUI(950)"}},
        {2, 0, {L"IDtmContainerControl::LaunchUI(0)"}},
        {3, 1100, {}},
        {-1, 1100, {}},
    };
    HostButton();
    Init();
    ASSERT_OK(Frame()->put_DtmContainer(container));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "launch type " << c.launchType);
        // Launches draws on both recorders, so both are emptied or the calls of the row before
        // would be counted again.
        dtm->Recorder().Clear();
        container->Recorder().Clear();
        Put(L"IDtmControl_LaunchType", CComVariant(c.launchType));
        Put(L"IDTMControl_FunctionID", CComVariant(c.functionId));
        Click();
        EXPECT_EQ(Launches(), c.calls);
    }
    // The types 3 and -1 are ignored silently: they leave no error line either.
    EXPECT_TRUE(ErrorLines().empty());
}

TEST_F(LaunchButtonTest, AClickThatCannotLaunchIsLoggedOnceAndEndsQuietly)
{
    HostButton();
    // Before Init: no business object and no logger; nothing starts and nothing is logged.
    Put(L"IDTMControl_FunctionID", CComVariant(7));
    Click();
    EXPECT_TRUE(Launches().empty());
    EXPECT_TRUE(dtm->LogEntries().empty());

    // Launch type 2 without a container.
    Init();
    Put(L"IDtmControl_LaunchType", CComVariant(2));
    Click();
    EXPECT_TRUE(Launches().empty());
    EXPECT_EQ(ErrorLines(), std::vector<std::wstring>{L"DTMLaunchButton: Error on Command1_Click91 ,Description = "
                                                      L"Object variable or With block variable not set"});

    // A failing call: its result is the number.
    ASSERT_OK(Frame()->put_DtmContainer(container));
    // The fake container now returns E_FAIL from LaunchUI, so the click reaches the container but
    // the launch fails.
    container->Recorder().SetResult(L"IDtmContainerControl::LaunchUI", E_FAIL);
    Click();
    ASSERT_EQ(ErrorLines().size(), 2u);
    // The result is logged as a signed decimal, so E_FAIL (0x80004005) appears as -2147467259
    // directly after Command1_Click. Calling rfind with position 0 tests for a prefix, which
    // leaves the description open.
    EXPECT_EQ(ErrorLines()[1].rfind(L"DTMLaunchButton: Error on Command1_Click" +
                                        std::to_wstring(static_cast<LONG>(E_FAIL)) + L" ,Description = ",
                                    0),
              0u);
}

TEST_F(LaunchButtonTest, TheCaptionIsTranslatedOnceAStringProviderExists)
{
    dtm->SetTranslation(L"methods_label", L"Methods");
    ControlPropertySet set;
    set.Set(L"idtmcontrol_caption", std::wstring(L"methods_label"));
    set.Set(L"idtmcontrol_launchtype", LONG{2});
    set.Set(L"idtmcontrol_functionid", LONG{950});
    set.Set(L"idtmcontrol_datamode", LONG{0});
    const auto bytes = StreamOf(set);
    // Removes a string provider that an earlier control may have registered for the thread. With
    // one present, the button would show the translation on loading and the check before Init
    // would fail.
    InitResourceManager(nullptr);
    HostButton(&bytes);
    EXPECT_EQ(button->ButtonForTesting()->Caption(), L"methods_label");
    Init();
    EXPECT_EQ(button->ButtonForTesting()->Caption(), L"Methods");
    EXPECT_EQ(Get(L"IDTMControl_Caption"), CComVariant(L"Methods"));
    // Saved after Init: the translated caption.
    const ControlPropertySet saved = SetOf(Save());
    EXPECT_EQ(*saved.Find(L"IDTMControl_Caption"), ControlPropertyValue(std::wstring(L"Methods")));
    EXPECT_EQ(*saved.Find(L"IDtmControl_LaunchType"), ControlPropertyValue(LONG{2}));
    EXPECT_EQ(*saved.Find(L"IDTMControl_FunctionID"), ControlPropertyValue(LONG{950}));
    PumpPendingMessages();
    auto image = RenderWindow(parent, true);
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(MatchesGolden(*image, "launch-button", 8, 60));
    // Takes this test's provider away again, so that buttons loaded by later tests don't start out
    // translated.
    InitResourceManager(nullptr);
}

// A button loaded while another control of the thread has made the string provider known shows
// its translation at once; its Init translates the caption key again, never the translation.
TEST_F(LaunchButtonTest, InitTranslatesTheCaptionKeyNotTheTranslation)
{
    dtm->SetTranslation(L"methods_label", L"Methods");
    ControlPropertySet set;
    set.Set(L"idtmcontrol_caption", std::wstring(L"methods_label"));
    const auto bytes = StreamOf(set);
    InitResourceManager(static_cast<IGenericDtm*>(dtm.p));
    HostButton(&bytes);
    EXPECT_EQ(button->ButtonForTesting()->Caption(), L"Methods");
    // Drops the lookup made while loading, so that only the one made by Init is counted below.
    dtm->Recorder().Clear();
    Init();
    EXPECT_EQ(button->ButtonForTesting()->Caption(), L"Methods");
    std::vector<std::wstring> asked;
    for (const RecordedCall& call : dtm->Recorder().Calls())
        if (call.method == L"IGenericDtm::GetString") asked.push_back(call.args[0]);
    // The caption can't show the difference: a text missing from the table comes back unchanged,
    // so looking up "Methods" would display Methods too. Only the recorded argument tells which
    // text was asked for.
    EXPECT_EQ(asked, std::vector<std::wstring>{L"methods_label"});
    InitResourceManager(nullptr);
}

TEST_F(LaunchButtonTest, ANewButtonSavesOnlyItsFont)
{
    HostButton();
    // Properties that still have their default are left out of the stream; the font is written
    // regardless.
    EXPECT_EQ(SavedKeys(), std::vector<std::wstring>{L"font"});
}

TEST_F(LaunchButtonTest, TheTooltipFollowsVisibilityAndShowsTheTranslatedText)
{
    dtm->SetTranslation(L"launch_help", L"Starts the method");
    HostButton();
    Init();
    Put(L"ToolTipText", CComVariant(L"launch_help"));
    EXPECT_EQ(Get(L"ToolTipText"), CComVariant(L"launch_help"));  // kept until the next rebuild
    // Hiding the button destroys the tooltip window and showing it builds a new one. That rebuild
    // is where the key is translated, so the property reads back differently afterwards.
    ASSERT_OK(Frame()->put_Visible(VARIANT_FALSE));
    EXPECT_EQ(static_cast<cTooltip*>(button->TooltipForTesting())->WindowForTesting(), nullptr);
    ASSERT_OK(Frame()->put_Visible(VARIANT_TRUE));
    EXPECT_NE(static_cast<cTooltip*>(button->TooltipForTesting())->WindowForTesting(), nullptr);
    EXPECT_EQ(Get(L"ToolTipText"), CComVariant(L"Starts the method"));
    // Every rebuild translates the key, never the translation of the one before.
    for (const RecordedCall& call : dtm->Recorder().Calls()) {
        if (call.method == L"IGenericDtm::GetString") {
            EXPECT_NE(call.args[0], L"Starts the method");
        }
    }
}

TEST_F(LaunchButtonTest, IsErrorLogsThePendingErrorAndClearsIt)
{
    HostButton();
    Init();
    CComVariant isError;
    ASSERT_OK(driver.InvokeN(L"IDTMControl_IsError", {}, &isError));
    EXPECT_EQ(isError, CComVariant(false));
    // The line is written even with no error pending, with number 0 and an empty description.
    EXPECT_EQ(ErrorLines(), std::vector<std::wstring>{L"DTMLaunchButton: 0 : "});
    CComVariant text;
    ASSERT_OK(driver.InvokeN(L"IDTMControl_ErrorString", {}, &text));
    EXPECT_EQ(text, CComVariant(L""));
}

TEST_F(LaunchButtonTest, ResizingKeepsTheSmallestButtonAndTheInnerButtonCoversIt)
{
    HostButton();
    button->Size(400, 80);
    PumpPendingMessages();
    // Sizes land on whole pixels (15 twips).
    EXPECT_NEAR(button->Width(), 500, 15);
    EXPECT_NEAR(button->Height(), 150, 15);
    EXPECT_EQ(button->ButtonForTesting()->Width(), button->Width());
    EXPECT_EQ(button->ButtonForTesting()->Height(), button->Height());
    EXPECT_EQ(button->ButtonForTesting()->Left(), 0);
}

TEST_F(ControlHost, FunctionButtonPassesItsThreeTextsAndCaptionStaysUntranslated)
{
    dtm->SetTranslation(L"reset_label", L"Reset");
    ControlPropertySet set;
    set.Set(L"idtmcontrol_modulename", std::wstring(L"WrenTools.so"));
    set.Set(L"idtmcontrol_functionname", std::wstring(L"ResetCounters"));
    set.Set(L"idtmcontrol_data", std::wstring(L"all"));
    set.Set(L"idtmcontrol_caption", std::wstring(L"reset_label"));
    const auto bytes = StreamOf(set);
    Host(L"DTMControlsWrenR1.DTMFunctionButton", &bytes);
    CComPtr<_DTMFunctionButton> own;
    ASSERT_OK(control->QueryInterface(IID__DTMFunctionButton, reinterpret_cast<void**>(&own)));
    auto* button = static_cast<DTMFunctionButton*>(own.p);
    const auto click = [&] { SendMessageW(button->ButtonForTesting()->hWnd(), BM_CLICK, 0, 0); };

    click();  // before Init: nothing, nothing logged
    EXPECT_TRUE(Launches().empty());
    Init();
    click();
    // The fake joins the arguments with commas, which pins their order: module, function, data.
    EXPECT_EQ(Launches(), std::vector<std::wstring>{L"IGenericDtm::DtmFunctionCall(WrenTools.so,ResetCounters,all)"});

    // The same caption has two readings: the inner button keeps showing the key, while
    // IDTMControl_Caption returns its translation.
    Put(L"Caption", CComVariant(L"reset_label"));
    EXPECT_EQ(button->ButtonForTesting()->Caption(), L"reset_label");
    EXPECT_EQ(Get(L"IDTMControl_Caption"), CComVariant(L"Reset"));

    // Empty names still reach the business object.
    dtm->Recorder().Clear();
    Put(L"IDTMControl_ModuleName", CComVariant(L""));
    Put(L"IDTMControl_FunctionName", CComVariant(L""));
    Put(L"IDTMControl_Data", CComVariant(L""));
    click();
    EXPECT_EQ(Launches(), std::vector<std::wstring>{L"IGenericDtm::DtmFunctionCall(,,)"});
    EXPECT_TRUE(ErrorLines().empty());
}

}  // namespace
}  // namespace wren::test
