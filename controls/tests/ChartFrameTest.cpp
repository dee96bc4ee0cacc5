// The frame the seven chart controls share, on each class made by its ProgID in a host window: the
// values each starts with, the IDtmControl and appearance members by family, which children
// Visible shows and hides, Init, the tooltip, and the frame's persisted keys read and written.

#include "controls/chart/AngularGaugeControl.h"
#include "controls/chart/DataGaugeControl.h"
#include "controls/chart/DataTrendControl.h"
#include "controls/chart/DynamicGaugeControl.h"
#include "controls/chart/DynamicTrendControl.h"
#include "controls/chart/MultiTrendControl.h"
#include "controls/chart/WaveFormControl.h"
#include "controls/tests/ControlHost.h"
#include "platform/automation/ComBstr.h"
#include "platform/tests/TempRegistry.h"
#include "platform/tests/UiTestSupport.h"
#include "platform/xml/XmlDom.h"
#include "testsupport/FakeGenericDtm.h"
#include "testsupport/HResultChecks.h"

#include <algorithm>
#include <string>
#include <vector>

namespace wren::test {
namespace {

using namespace wren::controls;

// An OLE_COLOR holds its bytes as 0x00BBGGRR, so 0xFFFFFF is white and the 0xFF that the tests put
// as their other colour is pure red.
constexpr OLE_COLOR kWhite = 0xFFFFFF;

// The C++ object behind a control made by the registered library.
template <class Class, class Own, const IID* iid>
Class* Object(IUnknown* unknown)
{
    // The static_cast is valid only because the pointer queried for is Class's own default
    // interface, one of its bases. own gives up its reference on return, so the result is a
    // borrowed pointer that lives only as long as the caller holds the control. An object without
    // the interface gives null, which Host turns into a failed assertion.
    CComPtr<Own> own;
    if (FAILED(unknown->QueryInterface(*iid, reinterpret_cast<void**>(&own)))) return nullptr;
    return static_cast<Class*>(own.p);
}

// The family decides what a test expects of a class. A gauge gives back the BackColor and
// ToolTipText put to it, a trend accepts both but still reads 0 and an empty text, and a surface
// does not publish BackColor by name at all and starts with Visible False.
enum class Family { Gauge, Trend, Surface };

// One row of the class table. Everything that differs between the controls is data here, so a loop
// over kClasses can run the same checks on each of them without knowing the concrete type.
struct ChartClass {
    const wchar_t* progId;
    Family family;
    // The two functions return different base subobjects of one C++ object. The conversion happens
    // inside Object's caller, where the concrete class is still known, so the compiler can adjust
    // the address for each base.
    ChartFrame* (*frame)(IUnknown*);
    UserControlBase* (*control)(IUnknown*);
    // Children Visible put hides, and children it leaves as they are.
    std::vector<const wchar_t*> hidden, kept;
};

// The class, its interface and the IID are template arguments instead of captured values. That
// leaves the two lambdas without captures, which is what lets them convert to the plain function
// pointers in ChartClass.
template <class Class, class Own, const IID* iid>
ChartClass Row(const wchar_t* progId, Family family, std::vector<const wchar_t*> hidden,
               std::vector<const wchar_t*> kept)
{
    return ChartClass{progId,
                      family,
                      [](IUnknown* u) -> ChartFrame* { return Object<Class, Own, iid>(u); },
                      [](IUnknown* u) -> UserControlBase* { return Object<Class, Own, iid>(u); },
                      std::move(hidden),
                      std::move(kept)};
}

// Both lists must stay above kClasses. The rows copy them while the table is initialised, and
// objects in one source file are initialised in the order they are defined, so a list defined
// later would be copied before it was built.
const std::vector<const wchar_t*> kTrendShown{L"ChartViewer1", L"HandScroll", L"Home", L"zoomIn", L"ZoomOut"};
const std::vector<const wchar_t*> kScrollBars{L"HScrollbar", L"VScrollbar"};

// Some tests pick a row by position, so the order is part of the contract: 1 is the angular gauge,
// 2 the dynamic gauge, 3 the data trend, 4 the dynamic trend, 5 the multi trend and 6 the wave
// form. Insert a row in the middle and those tests run against another class. The first two gauges
// have an empty hidden list because Visible leaves their children alone.
const ChartClass kClasses[] = {
    Row<DTMDataGuageControl, _DTMDataGuageControl, &IID__DTMDataGuageControl>(
        L"DTMControlsWrenR1.DTMDataGuageControl", Family::Gauge, {}, {L"Label1", L"ChartViewer1"}),
    Row<DTMDataAngularGuage, _DTMDataAngularGuage, &IID__DTMDataAngularGuage>(
        L"DTMControlsWrenR1.DTMDataAngularGuage", Family::Gauge, {}, {L"Label1", L"ChartViewer1"}),
    Row<DTMDynamicGuageControl, _DTMDynamicGuageControl, &IID__DTMDynamicGuageControl>(
        L"DTMControlsWrenR1.DTMDynamicGuageControl", Family::Gauge, {L"ChartViewer1", L"Label1"}, {}),
    Row<DTMDataTrendControl, _DTMDataTrendControl, &IID__DTMDataTrendControl>(L"DTMControlsWrenR1.DTMDataTrendControl",
                                                                              Family::Trend, kTrendShown, kScrollBars),
    Row<DTMDynamicTrendControl, _DTMDynamicTrendControl, &IID__DTMDynamicTrendControl>(
        L"DTMControlsWrenR1.DTMDynamicTrendControl", Family::Trend, kTrendShown, kScrollBars),
    Row<DTMMultiTrendControl, _DTMMultiTrendControl, &IID__DTMMultiTrendControl>(
        L"DTMControlsWrenR1.DTMMultiTrendControl", Family::Surface,
        {L"MultiChartViewer", L"HandScroll", L"Home", L"zoomIn", L"ZoomOut"}, kScrollBars),
    Row<DTMWaveFormControl, _DTMWaveFormControl, &IID__DTMWaveFormControl>(L"DTMControlsWrenR1.DTMWaveFormControl",
                                                                           Family::Surface, kTrendShown, kScrollBars),
};

// Turns saved bytes back into keys so that a test can compare names and values instead of raw
// bytes. It uses EXPECT because the ASSERT macros return without a value and cannot be used in a
// function that returns one.
ControlPropertySet SetOf(const std::vector<BYTE>& bytes)
{
    CComPtr<IStream> stream;
    EXPECT_OK(CreateStreamOnBytes(bytes, &stream));
    ControlPropertySet set;
    EXPECT_OK(LoadControlProperties(stream, &set));
    return set;
}

// Holds one hosted control at a time and several ways into it: the IUnknown that owns it,
// IDtmControl for early-bound calls, a dispatch driver for calls by name, and two borrowed
// pointers to the C++ object. Host fills them together and Drop clears them together, so a test
// can call Host again and again.
class ChartFrameTest : public UiFixture {
protected:
    // The member initialisers run before this body, so the temporary registry is already in place
    // when the library registers its classes.
    ChartFrameTest() : UiFixture(L"WrenChartFrameTest") { RegisterControlsLibrary(); }
    // The control has to go before its parent window does. Drop is harmless when no control was
    // hosted, since its pointers are then already null.
    ~ChartFrameTest() override
    {
        Drop();
        if (parent != nullptr && IsWindow(parent)) DestroyWindow(parent);
        PumpPendingMessages();
    }

    // A control made by its ProgID in a host window, new or loaded from stream bytes.
    void Host(const ChartClass& chart, const std::vector<BYTE>* saved = nullptr)
    {
        // A test that loops over kClasses calls this once per row, so the previous control is
        // taken down first and two never share the parent window.
        Drop();
        host = HostControl(parent, RECT{0, 0, 760, 500}, chart.progId, saved, &control);
        ASSERT_TRUE(control);
        PumpPendingMessages();
        // From here on a failure ends Host early. The ASSERT macros need a function returning
        // void, which is why the results go into members.
        ASSERT_OK(control->QueryInterface(IID_IDtmControl, reinterpret_cast<void**>(&frame)));
        driver = CComDispatchDriver(control.p);
        // Neither pointer adds a reference. Both depend on the control member and must not be used
        // after Drop.
        object = chart.control(control);
        core = chart.frame(control);
        ASSERT_NE(object, nullptr);
        ASSERT_NE(core, nullptr);
    }

    // Clears the borrowed pointers first, then the references, then the window, so nothing is left
    // that points into a released control. The IsWindow check covers a host window that has
    // already been destroyed, and the final pump handles messages still queued from the teardown.
    void Drop()
    {
        object = nullptr;
        core = nullptr;
        driver = CComDispatchDriver();
        frame.Release();
        control.Release();
        if (host != nullptr && IsWindow(host)) DestroyWindow(host);
        host = nullptr;
        PumpPendingMessages();
    }

    std::vector<BYTE> Save() { return SavedStream(control); }

    CComVariant Get(const wchar_t* name)
    {
        CComVariant value;
        EXPECT_OK(driver.GetPropertyByName(name, &value)) << name;
        return value;
    }
    // Takes the value by copy because the driver wants the address of a variant it may change. The
    // HRESULT is returned unchecked so that the test decides whether a failure is fatal.
    HRESULT Put(const wchar_t* name, CComVariant value) { return driver.PutPropertyByName(name, &value); }

    // Declared before the other members so that it is built first and destroyed last, and thus
    // outlives the control and everything registered in it.
    TempRegistry registry;
    CComPtr<FakeGenericDtm> dtm = FakeGenericDtm::Create();
    HWND parent = Make(nullptr, WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 800, 540});
    HWND host = nullptr;
    CComPtr<IUnknown> control;
    CComPtr<IDtmControl> frame;
    CComDispatchDriver driver;
    // Borrowed from control, as is core; null whenever nothing is hosted.
    UserControlBase* object = nullptr;
    ChartFrame* core = nullptr;
};

// Covers a control made without a stream. The Visible expectation is the one that differs by
// family: False for a surface, True for gauges and trends.
TEST_F(ChartFrameTest, EachClassStartsWithTheValuesOfItsFamily)
{
    for (const ChartClass& chart : kClasses) {
        SCOPED_TRACE(testing::Message() << chart.progId);
        Host(chart);
        VARIANT_BOOL flag = VARIANT_FALSE;
        ASSERT_OK(frame->get_Enable(&flag));
        EXPECT_EQ(flag, VARIANT_TRUE);
        ASSERT_OK(frame->get_Visible(&flag));
        EXPECT_EQ(flag, chart.family == Family::Surface ? VARIANT_FALSE : VARIANT_TRUE);
        LONG dataMode = 0;
        ASSERT_OK(frame->get_DataMode(&dataMode));
        EXPECT_EQ(dataMode, 2);
        CComBSTR name;
        ASSERT_OK(frame->get_Name(&name));
        EXPECT_EQ(name.Length(), 0u);

        // The frame's host members keep nothing, through either route.
        CComPtr<IGenericDtm> kept;
        ASSERT_OK(frame->put_GenericDtm(dtm));
        ASSERT_OK(frame->get_GenericDtm(&kept));
        EXPECT_FALSE(kept);
        ASSERT_OK(frame->Init(dtm));
        ASSERT_OK(frame->get_GenericDtm(&kept));
        EXPECT_FALSE(kept);
        CComPtr<IDtmContainerControl> container;
        ASSERT_OK(frame->put_DtmContainer(nullptr));
        ASSERT_OK(frame->get_DtmContainer(&container));
        EXPECT_FALSE(container);

        // The surface takes the container's colour (a fresh context: white).
        if (chart.family == Family::Surface) {
            EXPECT_EQ(object->BackColor(), kWhite);
        }
    }
}

// The puts succeed on both gauges and trends; only the value read back tells them apart. With 0xFF
// put, a gauge reads 255 and a trend still reads 0.
TEST_F(ChartFrameTest, AppearanceMembersByFamily)
{
    for (const ChartClass& chart : kClasses) {
        SCOPED_TRACE(testing::Message() << chart.progId);
        Host(chart);
        if (chart.family == Family::Surface) {
            DISPID dispid = 0;
            // The colour still exists on the C++ object, where other tests read it through
            // BackColor(); it is only the name that automation clients cannot find.
            EXPECT_EQ(driver.GetIDOfName(L"BackColor", &dispid), DISP_E_UNKNOWNNAME);
            continue;
        }
        const bool gauge = chart.family == Family::Gauge;
        EXPECT_EQ(Get(L"BackColor"), CComVariant(static_cast<LONG>(gauge ? kWhite : 0)));
        ASSERT_OK(Put(L"BackColor", CComVariant(LONG{0xFF})));
        EXPECT_EQ(Get(L"BackColor"), CComVariant(LONG{gauge ? 0xFF : 0}));
        ASSERT_OK(Put(L"MousePointer", CComVariant(SHORT{11})));
        // The pointer value 11 is accepted and then not reported: gauges and trends alike still
        // read 0.
        EXPECT_EQ(Get(L"MousePointer"), CComVariant(SHORT{0}));
        ASSERT_OK(Put(L"ToolTipText", CComVariant(L"Level")));
        EXPECT_EQ(Get(L"ToolTipText"), CComVariant(gauge ? L"Level" : L""));
        CComVariant charts;
        ASSERT_OK(driver.InvokeN(L"getNoOfCharts", {}, &charts));
        EXPECT_EQ(charts, CComVariant(SHORT{1}));
        CComVariant icon = Get(L"MouseIcon");
        // Either form means that there is no icon: an empty variant, or a dispatch variant holding
        // a null pointer.
        EXPECT_TRUE(icon.vt == VT_EMPTY || (icon.vt == VT_DISPATCH && icon.pdispVal == nullptr));
    }
}

TEST_F(ChartFrameTest, VisibleShowsAndHidesTheChildrenOfTheClass)
{
    for (const ChartClass& chart : kClasses) {
        SCOPED_TRACE(testing::Message() << chart.progId);
        Host(chart);
        // A new surface already reads False, so for that family this put repeats the current
        // value, and the children must be hidden afterwards all the same.
        ASSERT_OK(frame->put_Visible(VARIANT_FALSE));
        VARIANT_BOOL visible = VARIANT_TRUE;
        ASSERT_OK(frame->get_Visible(&visible));
        EXPECT_EQ(visible, VARIANT_FALSE);
        // For the data gauge and the angular gauge this list is empty: the flag changes while the
        // label and the viewer, in the kept list, stay on screen.
        for (const wchar_t* name : chart.hidden) {
            Constituent* child = object->Controls.Item(name);
            // Item is checked with ASSERT because the next line dereferences the result; a
            // misspelt child name then stops the test instead of crashing it.
            ASSERT_NE(child, nullptr) << name;
            EXPECT_FALSE(child->Visible()) << name;
        }
        for (const wchar_t* name : chart.kept) {
            Constituent* child = object->Controls.Item(name);
            ASSERT_NE(child, nullptr) << name;
            EXPECT_TRUE(child->Visible()) << name;
        }
        ASSERT_OK(frame->put_Visible(VARIANT_TRUE));
        // Only the children that False hid are looked at again, since the kept ones were never
        // expected to change.
        for (const wchar_t* name : chart.hidden) EXPECT_TRUE(object->Controls.Item(name)->Visible()) << name;
    }
}

TEST_F(ChartFrameTest, TheDynamicGaugePublishesNeitherTheDataNameNorTheHostMembers)
{
    Host(kClasses[2]);
    // These names must fail at the lookup itself, before any call is made, so a late-bound client
    // learns that the member does not exist rather than getting an error from it.
    for (const wchar_t* name : {L"IDTMDataControl_Name", L"IDtmControl_GenericDtm", L"IDtmControl_DtmContainer"}) {
        DISPID dispid = 0;
        EXPECT_EQ(driver.GetIDOfName(name, &dispid), DISP_E_UNKNOWNNAME) << name;
    }
    CComPtr<IDTMEnumeration1> update;
    EXPECT_EQ(control->QueryInterface(IID_IDTMEnumeration1, reinterpret_cast<void**>(&update)), E_NOINTERFACE);
    CComPtr<IGenericDtm> kept;
    EXPECT_OK(frame->get_GenericDtm(&kept));  // IDtmControl has them
}

TEST_F(ChartFrameTest, InitWithoutADtmObjectSucceedsAndClearsTheTranslation)
{
    dtm->SetTranslation(L"sensor_label", L"Sensor 1");
    Host(kClasses[2]);  // the dynamic gauge
    ASSERT_OK(frame->Init(dtm));
    // The caption is put as a key and the label shows its translation, which proves that Init
    // connected the translator before the second Init takes it away.
    ASSERT_OK(Put(L"IDTMDataControl_Caption", CComVariant(L"sensor_label")));
    EXPECT_EQ(static_cast<Label*>(object->Controls.Item(L"Label1"))->Caption(), L"Sensor 1");
    ASSERT_OK(frame->Init(nullptr));
    // The same key is put again so that the label's text comes from a put made after
    // Init(nullptr). With no translator left, the key itself is shown.
    ASSERT_OK(Put(L"IDTMDataControl_Caption", CComVariant(L"sensor_label")));
    EXPECT_EQ(static_cast<Label*>(object->Controls.Item(L"Label1"))->Caption(), L"sensor_label");
}

// Sets a state that Init is known to change, makes the translation fail, and then tells the steps
// that took effect from the one that did not: the colour is reset and the logger replaced, but the
// label keeps its key.
TEST_F(ChartFrameTest, InitThatCannotTranslateKeepsItsFirstStepsAndReturnsTheFailure)
{
    Host(kClasses[1]);  // the angular gauge
    ASSERT_OK(frame->Init(nullptr));
    ASSERT_OK(Put(L"IDTMDataControl_Caption", CComVariant(L"sensor_label")));
    ASSERT_OK(Put(L"BackColor", CComVariant(LONG{0xFF})));
    // The fake now answers GetString with E_FAIL, and Init must pass exactly that code on. The
    // override is removed right after the call so that later translations are not affected.
    dtm->Recorder().SetResult(L"IGenericDtm::GetString", E_FAIL);
    EXPECT_HR(E_FAIL, frame->Init(dtm));
    dtm->Recorder().ClearResult(L"IGenericDtm::GetString");
    EXPECT_EQ(static_cast<Label*>(object->Controls.Item(L"Label1"))->Caption(), L"sensor_label");
    // The colour was 0xFF before Init, so reading white shows that Init had reset it before the
    // translation failed.
    EXPECT_EQ(Get(L"BackColor"), CComVariant(static_cast<LONG>(kWhite)));

    // The new logger writes under the class's name: an item list without a gauge definition is
    // logged; a value before the item list is not.
    CComVariant item(L"sensor1_digital_value"), value(1.0);
    ASSERT_OK(driver.InvokeN(L"IDtmDataSubscriptionControl_UpdateSubscriptionValues", {&item, &value}));
    EXPECT_TRUE(dtm->LogEntries().empty());
    CComVariant items;
    ASSERT_OK(driver.GetPropertyByName(L"IDtmDataSubscriptionControl_SubscriptionItems", &items));
    const std::vector<LogEntry> lines = dtm->LogEntries();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].source, L"DTMDataAngularGuage");
    // rfind with start position 0 can match only at the beginning, so a result of 0 means "starts
    // with". The description after the prefix is left open.
    EXPECT_EQ(lines[0].text.rfind(L"Error on IDtmDataSubscriptionControl_SubscriptionItems9 ,Description = ", 0), 0u);
}

TEST_F(ChartFrameTest, DynamicTrendShowsTheDescriptionAsATooltipOverItself)
{
    dtm->SetTranslation(L"level_help", L"Level of the tank");
    Host(kClasses[4]);
    // Init comes before the definition so that the control already has a translator when it meets
    // the description key level_help.
    ASSERT_OK(frame->Init(dtm));
    CComPtr<IXMLDOMDocument2> document;
    ASSERT_OK(CreateXmlDocument(&document));
    VARIANT_BOOL loaded = VARIANT_FALSE;
    ASSERT_OK(document->loadXML(CComBSTR(L"<dataItem name='level' description='level_help'/>"), &loaded));
    CComPtr<IXMLDOMElement> item;
    ASSERT_OK(document->get_documentElement(&item));
    // The definition is handed over as the element's IDispatch, and the test keeps its own
    // reference in item, so the same element can be given to the second control after the first is
    // dropped.
    ASSERT_OK(Put(L"IDTMDataControl_DataItemDef", CComVariant(static_cast<IDispatch*>(item.p))));
    EXPECT_NE(core->TooltipWindowForTesting(), nullptr);
    EXPECT_EQ(Get(L"ToolTipText"), CComVariant(L""));  // not readable on a trend

    // The data trend only keeps its definition.
    Host(kClasses[3]);
    ASSERT_OK(Put(L"IDTMDataControl_DataItemDef", CComVariant(static_cast<IDispatch*>(item.p))));
    EXPECT_EQ(core->TooltipWindowForTesting(), nullptr);
    // Variants holding objects are compared by pointer, so this asks for the very element that was
    // put, not an equal copy.
    EXPECT_EQ(Get(L"IDTMDataControl_DataItemDef"), CComVariant(static_cast<IDispatch*>(item.p)));
}

// ---- Persisted keys on the real classes.

TEST_F(ChartFrameTest, AnEmptyStreamLeavesTheStartValuesAndWritesNoKey)
{
    // Only the two extents are present, so each value the frame looks for is missing and falls
    // back to its default.
    ControlPropertySet extents;
    extents.Set(L"_extentx", LONG{5503});
    extents.Set(L"_extenty", LONG{4339});
    const std::vector<BYTE> stream = StreamBytes(extents);
    for (const ChartClass& chart : kClasses) {
        SCOPED_TRACE(testing::Message() << chart.progId);
        Host(chart, &stream);
        // Starts as False so that the expected True must come from the control. For a surface this
        // differs from a new control, which reads False until a stream is loaded.
        VARIANT_BOOL visible = VARIANT_FALSE;
        ASSERT_OK(frame->get_Visible(&visible));
        EXPECT_EQ(visible, VARIANT_TRUE);  // the read assigns the key's default
        LONG dataMode = 0;
        ASSERT_OK(frame->get_DataMode(&dataMode));
        EXPECT_EQ(dataMode, 2);
        // The names are compared as a list, so the order in which the keys are written is checked
        // along with their presence.
        std::vector<std::wstring> keys;
        const ControlPropertySet saved = SetOf(Save());
        for (const ControlProperty& property : saved.Properties()) keys.push_back(property.name);
        // A trend's BackColor reads 0, which differs from the white container.
        std::vector<std::wstring> expected{L"_extentx", L"_extenty"};
        if (chart.family == Family::Trend) expected.push_back(L"backcolor");
        EXPECT_EQ(keys, expected);
    }
}

// The stream holds two different names on purpose. The one under idtmcontrol_name wins, and saving
// writes that name once, under idtmdatacontrol_name, so a control loaded with both keys saves only
// one.
TEST_F(ChartFrameTest, TheTwoNameKeysOfASingleItemControlAreOneName)
{
    ControlPropertySet set;
    set.Set(L"_extentx", LONG{18653});
    set.Set(L"_extenty", LONG{10186});
    set.Set(L"idtmdatacontrol_name", std::wstring(L"first"));
    set.Set(L"idtmcontrol_name", std::wstring(L"second"));
    const std::vector<BYTE> stream = StreamBytes(set);
    for (const ChartClass& chart : {kClasses[2], kClasses[3]}) {
        SCOPED_TRACE(testing::Message() << chart.progId);
        Host(chart, &stream);
        CComBSTR name;
        ASSERT_OK(frame->get_Name(&name));
        EXPECT_STREQ(name, L"second");
        const ControlPropertySet saved = SetOf(Save());
        const ControlPropertyValue* stored = saved.Find(L"idtmdatacontrol_name");
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(*stored, ControlPropertyValue(std::wstring(L"second")));
        EXPECT_EQ(saved.Find(L"idtmcontrol_name"), nullptr);
    }
}

// Each value differs from its default, because a value equal to the default is not written:
// Visible False against True, data mode 1 against 2, and red against the container's white. All
// four keys must therefore come back.
TEST_F(ChartFrameTest, ASurfaceKeepsItsNameFlagsAndColourInTheStream)
{
    ControlPropertySet set;
    set.Set(L"_extentx", LONG{19500});
    set.Set(L"_extenty", LONG{12726});
    set.Set(L"idtmcontrol_visible", false);
    set.Set(L"idtmcontrol_name", std::wstring(L"waveform1"));
    set.Set(L"idtmcontrol_datamode", LONG{1});
    set.Set(L"backcolor", LONG{0xFF});
    const std::vector<BYTE> stream = StreamBytes(set);
    for (const ChartClass& chart : {kClasses[5], kClasses[6]}) {
        SCOPED_TRACE(testing::Message() << chart.progId);
        Host(chart, &stream);
        CComBSTR name;
        ASSERT_OK(frame->get_Name(&name));
        EXPECT_STREQ(name, L"waveform1");
        VARIANT_BOOL visible = VARIANT_TRUE;
        ASSERT_OK(frame->get_Visible(&visible));
        EXPECT_EQ(visible, VARIANT_FALSE);
        EXPECT_EQ(object->BackColor(), 0xFFu);
        // The same keys after the extents (which the size in whole pixels may round).
        const std::vector<ControlProperty> saved = SetOf(Save()).Properties();
        // The sizes are compared first because this form of std::equal takes no end for the second
        // range and would read past it if the saved set were longer. Skipping two entries leaves
        // out the extents, so the keys must also return in the order they were set.
        ASSERT_EQ(saved.size(), set.Properties().size());
        EXPECT_TRUE(std::equal(saved.begin() + 2, saved.end(), set.Properties().begin() + 2));
    }
}

}  // namespace
}  // namespace wren::test
