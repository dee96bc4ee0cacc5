// The data gauge as its hosts drive it: created by ProgID in a host window, set up and fed values
// by dispatch, its dial as drawn, its tooltip windows and its property stream read and written back.

#include "controls/chart/DataGaugeControl.h"
#include "platform/activation/Activation.h"
#include "platform/atl/AtlHost.h"
#include "platform/automation/ComBstr.h"
#include "platform/gendtm/ControlInterfaces.h"
#include "platform/loader/Loader.h"
#include "platform/persist/ControlPropertyStream.h"
#include "platform/persist/MemoryStream.h"
#include "platform/tests/GoldenImage.h"
#include "platform/tests/PersistTestSupport.h"
#include "platform/tests/TempRegistry.h"
#include "platform/tests/UiTestSupport.h"
#include "platform/tests/XmlText.h"
#include "platform/windows/WindowImage.h"
#include "platform/xml/XmlDom.h"
#include "testsupport/FakeGenericDtm.h"
#include "testsupport/HResultChecks.h"

#include <string>
#include <vector>

namespace wren::test {
namespace {

constexpr wchar_t kProgId[] = L"DTMControlsWrenR1.DTMDataGuageControl";

CComPtr<IXMLDOMNode> Root(const wchar_t* xml) { return wren::test::RootNode(xml); }

CComVariant Object(IXMLDOMNode* node)
{
    CComPtr<IDispatch> dispatch;
    EXPECT_OK(node->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)));
    return CComVariant(dispatch.p);
}

int TooltipWindows()
{
    int count = 0;
    EnumWindows(
        [](HWND window, LPARAM counter) -> BOOL {
            wchar_t name[64] = {};
            GetClassNameW(window, name, 64);
            if (std::wstring(name) == L"tooltips_class32") ++*reinterpret_cast<int*>(counter);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&count));
    return count;
}

// A data gauge's stream as a screen template stores it.
std::vector<BYTE> ScreenStream()
{
    ControlPropertySet set;
    set.Set(L"_extentx", LONG{5503});
    set.Set(L"_extenty", LONG{4339});
    set.Set(L"idtmdatacontrol_name", std::wstring(L"sensor1_digital_value"));
    set.Set(L"dtmdatagaugecontrol_unit", std::wstring(L"sensor1_digital_units"));
    set.Set(L"dtmdatagaugecontrol_lowerrange", std::wstring(L"lowerRange_value"));
    set.Set(L"dtmdatagaugecontrol_upperrange", std::wstring(L"upperRange_value"));
    set.Set(L"idtmdatacontrol_caption", std::wstring(L"Sensor"));
    CComPtr<IStream> stream;
    EXPECT_OK(CreateStreamOnBytes({}, &stream));
    EXPECT_OK(SaveControlProperties(stream, set));
    std::vector<BYTE> bytes;
    EXPECT_OK(GetStreamBytes(stream, &bytes));
    return bytes;
}

class DataGaugeControlTest : public UiFixture {
protected:
    DataGaugeControlTest() : UiFixture(L"WrenDataGaugeTest")
    {
        EXPECT_TRUE(AtlAxWinInit());
        HMODULE module = LoadLibrary(L"" WREN_CONTROLS_LIBRARY);
        EXPECT_NE(module, nullptr);
        const auto registerServer = reinterpret_cast<HRESULT (*)()>(GetProcAddress(module, "DllRegisterServer"));
        EXPECT_NE(registerServer, nullptr);
        if (registerServer != nullptr) {
            EXPECT_OK(registerServer());
        }
        dtm->SetTranslation(L"sensor_label", L"Sensor 1");
    }
    ~DataGaugeControlTest() override
    {
        gauge.Release();
        control.Release();
        if (parent != nullptr && IsWindow(parent)) DestroyWindow(parent);
        PumpPendingMessages();
    }

    // A gauge made by its ProgID in a host window, new or loaded from stream bytes.
    void Host(const std::vector<BYTE>* saved = nullptr)
    {
        CAxWindow window;
        host = window.Create(parent, RECT{10, 10, 230, 190}, nullptr, WS_CHILD | WS_VISIBLE, 0, 100);
        CComPtr<IStream> stream;
        if (saved != nullptr) {
            EXPECT_OK(CreateStreamOnBytes(*saved, &stream));
        }
        ASSERT_OK(AtlAxCreateControlEx(kProgId, host, stream, nullptr, &control));
        PumpPendingMessages();
        ASSERT_OK(control->QueryInterface(IID__DTMDataGuageControl, reinterpret_cast<void**>(&gauge)));
        driver = CComDispatchDriver(gauge.p);
    }

    std::vector<BYTE> Save() { return SavedStream(control); }

    // Init, the names, the gauge definition, the item list and the unit enumeration, as a screen does.
    void SetUp(const wchar_t* caption)
    {
        CComVariant dtmObject(static_cast<IDispatch*>(static_cast<IGenericDtm*>(dtm.p)));
        ASSERT_OK(driver.InvokeN(L"IDTMControl_Init", {&dtmObject}));
        for (auto [name, value] :
             {std::pair{L"IDtmControl_Name", L"sensor1_digital_value"}, std::pair{L"IDTMDataControl_Caption", caption},
              std::pair{L"DTMDataGaugeControl_Unit", L"sensor1_digital_units"}}) {
            CComVariant text(value);
            ASSERT_OK(driver.PutPropertyByName(name, &text));
        }
        CComVariant definition =
            Object(Root(L"<dtmDataGauge name='sensor' lowerRange='lowerRange_value' upperRange='upperRange_value' "
                        L"pointerColor='0000FF'><limit type='high_limit'>"
                        L"<item name='alert_high' color='FFA500'/><item name='limit_high' "
                        L"color='FF0000'/></limit></dtmDataGauge>"));
        ASSERT_OK(driver.PutPropertyByName(L"IDtmDataSubscriptionControlRange_GaugeDataDef", &definition));
        CComVariant items;
        ASSERT_OK(driver.GetPropertyByName(L"IDtmDataSubscriptionControl_SubscriptionItems", &items));
        ASSERT_EQ(items.vt, VT_ARRAY | VT_BSTR);
        std::vector<std::wstring> names;
        for (LONG i = 0; i < static_cast<LONG>(items.parray->rgsabound[0].cElements); ++i) {
            BSTR name = nullptr;
            ASSERT_OK(SafeArrayGetElement(items.parray, &i, &name));
            names.emplace_back(name);
            SysFreeString(name);
        }
        EXPECT_EQ(names, (std::vector<std::wstring>{L"sensor1_digital_units", L"lowerRange_value", L"upperRange_value",
                                                    L"sensor1_digital_value", L"alert_high", L"limit_high", L""}));
        CComVariant units =
            Object(Root(L"<enumeration name='sensor1_digital_units'>"
                        L"<item name='degC' code='32' label='degC'/></enumeration>"));
        ASSERT_OK(driver.PutPropertyByName(L"IDTMEnumeration_EnumDataDef", &units));
    }

    void Deliver(const wchar_t* item, CComVariant value)
    {
        CComVariant name(item);
        ASSERT_OK(driver.InvokeN(L"IDtmDataSubscriptionControl_UpdateSubscriptionValues", {&name, &value}));
    }

    // The picture of the chart viewer inside the gauge (found among the host's descendants).
    CComPtr<IPictureDisp> ViewerPicture() { return PictureBelow(host); }

    static CComPtr<IPictureDisp> PictureBelow(HWND window)
    {
        for (HWND child = GetWindow(window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
            CComPtr<IUnknown> unknown;
            CComPtr<IChartViewer> viewer;
            CComPtr<IPictureDisp> picture;
            if (SUCCEEDED(AtlAxGetControl(child, &unknown)) && unknown &&
                SUCCEEDED(unknown->QueryInterface(IID_IChartViewer, reinterpret_cast<void**>(&viewer)))) {
                viewer->get_viewerPicture(&picture);
                return picture;
            }
            if (CComPtr<IPictureDisp> below = PictureBelow(child)) return below;
        }
        return nullptr;
    }

    TempRegistry registry;
    CComPtr<FakeGenericDtm> dtm = FakeGenericDtm::Create();
    HWND parent = Make(nullptr, WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 240, 200});
    HWND host = nullptr;
    CComPtr<IUnknown> control;
    CComPtr<_DTMDataGuageControl> gauge;
    CComDispatchDriver driver;
};

TEST_F(DataGaugeControlTest, ValuesSetByDispatchRedrawTheDial)
{
    Host();
    SetUp(L"sensor_label");
    CComBSTR shown;
    LONG dataMode = 0;
    ASSERT_OK(gauge->get_IDtmControl_DataMode(&dataMode));
    EXPECT_EQ(dataMode, 2);  // a new control

    // The own value before both range values: nothing drawn until they are there.
    Deliver(L"sensor1_digital_value", CComVariant(42.5));
    EXPECT_FALSE(ViewerPicture());
    Deliver(L"lowerRange_value", CComVariant(0.0));
    EXPECT_FALSE(ViewerPicture());
    Deliver(L"upperRange_value", CComVariant(100.0));
    EXPECT_TRUE(ViewerPicture());
    // The unit and the limits after the own value, as a read delivers the DTM's own items last:
    // the dial shows them at once.
    Deliver(L"sensor1_digital_units", CComVariant(L"32"));
    Deliver(L"alert_high", CComVariant(90.0));
    Deliver(L"limit_high", CComVariant(95.0));
    PumpPendingMessages();
    auto image = RenderWindow(parent, true);
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(MatchesGolden(*image, "data-gauge-control-inside-range", 8, 60));
    // Their values again, unchanged, draw nothing new; the own value draws the same dial.
    const CComPtr<IPictureDisp> drawn = ViewerPicture();
    Deliver(L"limit_high", CComVariant(95.0));
    EXPECT_EQ(ViewerPicture(), drawn);
    Deliver(L"sensor1_digital_value", CComVariant(42.5));
    EXPECT_NE(ViewerPicture(), drawn);
    PumpPendingMessages();
    image = RenderWindow(parent, true);
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(MatchesGolden(*image, "data-gauge-control-inside-range", 8, 60));

    Deliver(L"sensor1_digital_value", CComVariant(L"NaN"));
    PumpPendingMessages();
    image = RenderWindow(parent, true);
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(MatchesGolden(*image, "data-gauge-control-nan", 8, 60));

    // Above the range: the pointer stands just past the end, the value stays what the device said.
    Deliver(L"sensor1_digital_value", CComVariant(150.0));
    CComVariant value;
    ASSERT_OK(driver.GetPropertyByName(L"IDTMDataControl_Value", &value));
    ASSERT_EQ(value.vt, VT_BSTR);
    EXPECT_EQ(std::stod(value.bstrVal), 150.0);
    // A limit moved then redraws from the same value: the text still reads 150.
    Deliver(L"limit_high", CComVariant(97.0));
    PumpPendingMessages();
    image = RenderWindow(parent, true);
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(MatchesGolden(*image, "data-gauge-control-above-range", 8, 60));
    EXPECT_EQ(dtm->LogCount(LogLevel::Error), 0u);
}

// The gauge is a picture: a screen reader hears its caption and the value with its unit, and "no
// value" before a value came and for one that is no number (an empty value read as one).
TEST_F(DataGaugeControlTest, DescriptionTellsTheValueWithItsUnitOrNoValue)
{
    Host();
    SetUp(L"sensor_label");
    HWND window = nullptr;
    for (HWND child = GetWindow(host, GW_CHILD); child != nullptr && window == nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        window = child;
    }
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(DescribeWindow(window).text, L"Sensor 1, no value");
    Deliver(L"lowerRange_value", CComVariant(0.0));
    Deliver(L"upperRange_value", CComVariant(100.0));
    Deliver(L"sensor1_digital_units", CComVariant(L"32"));
    const struct {
        CComVariant value;
        const wchar_t* text;
    } cases[] = {
        {CComVariant(42.5), L"Sensor 1, 42.5 degC"},
        {CComVariant(150.0), L"Sensor 1, 150 degC"},  // beyond the range: only the pointer stops at the end
        {CComVariant(-20.0), L"Sensor 1, -20 degC"},
        {CComVariant(L"NaN"), L"Sensor 1, no value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text);
        Deliver(L"sensor1_digital_value", c.value);
        const WindowDescription description = DescribeWindow(window);
        EXPECT_EQ(description.role, L"DTMControlsWrenR1.DTMDataGuageControl");
        EXPECT_EQ(description.text, c.text);
    }
}

// A failed read of its items reached the text boxes of a screen but not its gauge, which stayed a
// blank box ("no value") without a reason: the page tells it the read error as it tells a data
// control (IDTMDataControl_SetMode by name), and it draws and describes the reason until a value
// comes; another mode ends it as well.
TEST_F(DataGaugeControlTest, AFailedReadIsDrawnAndToldWithItsReasonUntilAValueComes)
{
    Host();
    SetUp(L"sensor_label");
    HWND window = GetWindow(host, GW_CHILD);
    ASSERT_NE(window, nullptr);
    const auto setMode = [&](LONG mode, const wchar_t* text) {
        const CComVariant modeArg(static_cast<int>(mode));
        const CComVariant textArg(text);
        ASSERT_OK(driver.InvokeN(L"IDTMDataControl_SetMode", {&modeArg, &textArg}));
    };

    // Before any value: the reason is drawn at once.
    setMode(kStatusModeReadError, L"Read Error: The device did not answer");
    EXPECT_EQ(DescribeWindow(window).text, L"Sensor 1, Read Error: The device did not answer");
    PumpPendingMessages();
    auto image = RenderWindow(parent, true);
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(MatchesGolden(*image, "data-gauge-control-read-error", 8, 60));

    // A value ends it: the dial of the values there.
    Deliver(L"lowerRange_value", CComVariant(0.0));
    Deliver(L"upperRange_value", CComVariant(100.0));
    Deliver(L"sensor1_digital_units", CComVariant(L"32"));
    Deliver(L"sensor1_digital_value", CComVariant(42.5));
    EXPECT_EQ(DescribeWindow(window).text, L"Sensor 1, 42.5 degC");
    const CComPtr<IPictureDisp> dial = ViewerPicture();
    EXPECT_TRUE(dial);

    // A later failure hides the earlier value; a normal status ends the failure and draws it again.
    setMode(kStatusModeReadError, L"");
    EXPECT_EQ(DescribeWindow(window).text, L"Sensor 1, Read Error");
    EXPECT_NE(ViewerPicture(), dial);
    setMode(kStatusModeNormal, L"");
    EXPECT_EQ(DescribeWindow(window).text, L"Sensor 1, 42.5 degC");
    EXPECT_EQ(dtm->LogCount(LogLevel::Error), 0u);
}

// Every value before the item list, and every value of a gauge without a definition, was logged
// as "Subscript out of range"; the limit value given then was lost.
TEST_F(DataGaugeControlTest, ValuesBeforeTheItemListLoggedSubscriptOutOfRange)
{
    Host();
    CComVariant dtmObject(static_cast<IDispatch*>(static_cast<IGenericDtm*>(dtm.p)));
    ASSERT_OK(driver.InvokeN(L"IDTMControl_Init", {&dtmObject}));
    CComVariant name(L"sensor1_digital_value");
    ASSERT_OK(driver.PutPropertyByName(L"IDtmControl_Name", &name));
    Deliver(L"sensor1_digital_value", CComVariant(42.5));  // no definition yet
    CComVariant definition =
        Object(Root(L"<dtmDataGauge name='sensor' lowerRange='lowerRange_value' upperRange='upperRange_value' "
                    L"pointerColor='0000FF'><limit type='low_limit'><item name='limit_low' color='FF0000'/>"
                    L"</limit></dtmDataGauge>"));
    ASSERT_OK(driver.PutPropertyByName(L"IDtmDataSubscriptionControlRange_GaugeDataDef", &definition));
    for (const auto& [item, value] :
         {std::pair{L"limit_low", 20.0}, std::pair{L"lowerRange_value", 0.0}, std::pair{L"upperRange_value", 100.0},
          std::pair{L"sensor1_digital_value", 42.5}}) {
        Deliver(item, CComVariant(value));
    }
    EXPECT_EQ(dtm->LogCount(LogLevel::Error), 0u);
    EXPECT_TRUE(ViewerPicture());
}

TEST_F(DataGaugeControlTest, InitShowsTheTranslatedCaptionAndTheFrameMembersKeepNothing)
{
    Host();
    CComVariant caption(L"sensor_label");
    ASSERT_OK(driver.PutPropertyByName(L"IDTMDataControl_Caption", &caption));
    CComVariant dtmObject(static_cast<IDispatch*>(static_cast<IGenericDtm*>(dtm.p)));
    ASSERT_OK(driver.InvokeN(L"IDTMControl_Init", {&dtmObject}));
    CComVariant stored;
    ASSERT_OK(driver.GetPropertyByName(L"IDTMDataControl_Caption", &stored));
    EXPECT_EQ(stored, CComVariant(L"sensor_label"));  // stored untranslated

    CComPtr<IDtmControl> frame;
    ASSERT_OK(control->QueryInterface(IID_IDtmControl, reinterpret_cast<void**>(&frame)));
    CComPtr<IGenericDtm> kept;
    ASSERT_OK(frame->put_GenericDtm(dtm));
    ASSERT_OK(frame->get_GenericDtm(&kept));
    EXPECT_FALSE(kept);
    ASSERT_OK(frame->put_Visible(VARIANT_FALSE));
    VARIANT_BOOL visible = VARIANT_TRUE;
    ASSERT_OK(frame->get_Visible(&visible));
    EXPECT_EQ(visible, VARIANT_FALSE);
    SHORT charts = 0;
    ASSERT_OK(gauge->getNoOfCharts(&charts));
    EXPECT_EQ(charts, 1);
    OLE_COLOR colour = 0;
    ASSERT_OK(gauge->get_BackColor(&colour));
    EXPECT_EQ(colour, 0xFFFFFFu);  // a fresh context of the container window
}

TEST_F(DataGaugeControlTest, EachDataItemDefinitionDestroysThePreviousTooltipWindow)
{
    Host();
    const int before = TooltipWindows();
    CComVariant item = Object(Root(L"<dataItem name='sensor1_digital_value' description='Sensor value'/>"));
    ASSERT_OK(driver.PutPropertyByName(L"IDTMDataControl_DataItemDef", &item));
    EXPECT_EQ(TooltipWindows(), before + 1);
    ASSERT_OK(driver.PutPropertyByName(L"IDTMDataControl_DataItemDef", &item));
    ASSERT_OK(driver.PutPropertyByName(L"IDTMDataControl_DataItemDef", &item));
    EXPECT_EQ(TooltipWindows(), before + 1);
    CComVariant tip;
    ASSERT_OK(driver.GetPropertyByName(L"ToolTipText", &tip));
    EXPECT_EQ(tip, CComVariant(L"Sensor value"));

    gauge.Release();
    driver = CComDispatchDriver();
    control.Release();
    DestroyWindow(host);
    PumpPendingMessages();
    EXPECT_EQ(TooltipWindows(), before);
}

TEST_F(DataGaugeControlTest, AScreenStreamReadsAndWritesBackByteForByte)
{
    const std::vector<BYTE> stream = ScreenStream();
    Host(&stream);
    CComVariant name;
    ASSERT_OK(driver.GetPropertyByName(L"IDtmControl_Name", &name));
    EXPECT_EQ(name, CComVariant(L"sensor1_digital_value"));
    CComVariant lower;
    ASSERT_OK(driver.GetPropertyByName(L"DTMDataGaugeControl_LowerRange", &lower));
    EXPECT_EQ(lower, CComVariant(L"lowerRange_value"));
    EXPECT_EQ(Save(), stream);

    // A gauge set invisible stores the flag as well.
    CComVariant hidden(false);
    ASSERT_OK(driver.PutPropertyByName(L"IDtmControl_Visible", &hidden));
    ControlPropertySet saved;
    CComPtr<IStream> bytes;
    ASSERT_OK(CreateStreamOnBytes(Save(), &bytes));
    ASSERT_OK(LoadControlProperties(bytes, &saved));
    const ControlPropertyValue* visible = saved.Find(L"idtmcontrol_visible");
    ASSERT_NE(visible, nullptr);
}

}  // namespace
}  // namespace wren::test
