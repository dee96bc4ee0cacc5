// The data gauge of the overview screen bound to the simulated device as the screens bind it: loaded
// from its template stream, initialised, given its gauge definition and the enumeration of its unit
// item from the device's configuration, then fed the values of the items it names, read through the
// DTM's HART data source from the simulator while a script moves value, range and unit. The dial
// below, inside and above the range and for a value that is no number.

#include "controls/chart/DataGaugeControl.h"
#include "controls/tests/BoundControls.h"
#include "platform/tests/GoldenImage.h"
#include "platform/text/Utf8.h"
#include "platform/windows/WindowImage.h"
#include "testsupport/HResultChecks.h"

#include <limits>
#include <string>
#include <vector>

namespace wren::test {
namespace {

// The gauge of the overview screen as its template stores it.
std::vector<BYTE> OverviewGaugeStream()
{
    ControlPropertySet set;
    set.Set(L"_extentx", LONG{5503});
    set.Set(L"_extenty", LONG{4339});
    set.Set(L"idtmdatacontrol_name", std::wstring(L"sensor1_digital_value"));
    set.Set(L"dtmdatagaugecontrol_unit", std::wstring(L"sensor1_digital_units"));
    set.Set(L"dtmdatagaugecontrol_lowerrange", std::wstring(L"lowerRange_value"));
    set.Set(L"dtmdatagaugecontrol_upperrange", std::wstring(L"upperRange_value"));
    set.Set(L"idtmdatacontrol_caption", std::wstring(L"Sensor"));
    set.Set(L"idtmdatacontrol_value", std::wstring(L"sensor1_digital_value"));
    return StreamBytes(set);
}

class DataGaugeBinding : public BoundControlTest {
protected:
    DataGaugeBinding() : BoundControlTest(L"WrenDataGaugeBindingTest") { MoveWindow(parent, 0, 0, 240, 200, TRUE); }

    // The framework's order for a subscription control of a screen: add it (Init, no container,
    // data mode, name), its gauge definition by its name, then its item list and the enumeration of
    // the first item.
    void Bind()
    {
        IDtmControl* frame = gauge->control;
        ASSERT_OK(frame->Init(dtm));
        ASSERT_OK(frame->put_DtmContainer(nullptr));
        LONG dataMode = 0;
        ASSERT_OK(frame->get_DataMode(&dataMode));
        EXPECT_EQ(dataMode, 2);  // never disabled
        CComBSTR name;
        ASSERT_OK(frame->get_Name(&name));

        CComQIPtr<IDtmDataSubscriptionControlRange> range(gauge->unknown);
        ASSERT_TRUE(range);
        CComPtr<IXMLDOMNode> definition =
            Select(L"/configuration/dtmDataGaugeSection/dtmDataGauge[@name='" + name.str() + L"']");
        ASSERT_TRUE(definition);
        CComQIPtr<IDispatch> definitionObject(definition);
        ASSERT_OK(range->putref_GaugeDataDef(definitionObject));

        CComQIPtr<IDtmDataSubscriptionControl> subscription(gauge->unknown);
        ASSERT_TRUE(subscription);
        SAFEARRAY* items = nullptr;
        ASSERT_OK(subscription->get_SubscriptionItems(&items));
        ASSERT_NE(items, nullptr);
        for (LONG i = 0; i < static_cast<LONG>(items->rgsabound[0].cElements); ++i) {
            BSTR item = nullptr;
            ASSERT_OK(SafeArrayGetElement(items, &i, &item));
            if (SysStringLen(item) > 0) subscribed.emplace_back(item);
            SysFreeString(item);
        }
        SafeArrayDestroy(items);
        ASSERT_FALSE(subscribed.empty());
        CComQIPtr<IDTMEnumeration> enumeration(gauge->unknown);
        ASSERT_TRUE(enumeration);
        CComPtr<IXMLDOMNode> units = Select(
            L"/configuration/enumerationSection/enumeration[@name=/configuration/"
            L"dataItemSection/dataItem[@name='" +
            subscribed.front() + L"']/@enumeration]");
        ASSERT_TRUE(units);
        CComQIPtr<IDispatch> unitsObject(units);
        enumeration->putref_EnumDataDef(unitsObject);
    }

    // Every subscribed item's value, read from the device in one request.
    void Refresh()
    {
        CComQIPtr<IDtmDataSubscriptionControl> subscription(gauge->unknown);
        ASSERT_TRUE(subscription);
        for (const SimulatedWren::Reading& reading : wren->Read(subscribed)) {
            ASSERT_TRUE(reading.ok()) << utf8::FromWide(reading.name);
            ASSERT_OK(subscription->UpdateSubscriptionValues(CComBSTR(reading.name.c_str()), reading.value));
        }
        PumpPendingMessages();
    }

    ::testing::AssertionResult Dial(const char* golden)
    {
        auto image = RenderWindow(parent, true);
        if (image == nullptr) return ::testing::AssertionFailure() << "no picture";
        return MatchesGolden(*image, golden, 8, 60);
    }

    CComVariant GaugeValue() { return Get(*gauge, L"IDTMDataControl_Value"); }

    BoundControl* gauge = nullptr;
    std::vector<std::wstring> subscribed;
};

TEST_F(DataGaugeBinding, TheDialFollowsTheDeviceBelowInsideAboveAndWithoutANumber)
{
    const std::vector<BYTE> stream = OverviewGaugeStream();
    gauge = &Place(L"DTMControlsWrenR1.DTMDataGuageControl", &stream, RECT{10, 10, 230, 190});
    ASSERT_TRUE(gauge->unknown);
    EXPECT_EQ(GaugeValue(), CComVariant(L"sensor1_digital_value"));  // the stored value until the first one
    Bind();
    EXPECT_EQ(subscribed, (std::vector<std::wstring>{L"sensor1_digital_units", L"lowerRange_value", L"upperRange_value",
                                                     L"sensor1_digital_value", L"sensor1_lower_sensor_limit"}));

    // Inside: 21.5 degC on 0..100. The limit item comes after the own item in the list; its zone
    // shows from the first round of values on all the same.
    wren->Device().Set(L"sensor1_lower_sensor_limit", 10.0);
    Refresh();
    EXPECT_TRUE(Dial("bound-gauge-inside-range"));

    // Below: the pointer just under the lower end; the gauge's value stays the device's.
    wren->Device().Set(L"sensor1_digital_value", -20.0);
    Refresh();
    EXPECT_TRUE(Dial("bound-gauge-below-range"));
    EXPECT_EQ(std::stod(GaugeValue().bstrVal), -20.0);

    // The range narrows to -50..50 and the unit turns to degF; 80 lies above it.
    wren->Device().Set(L"lowerRange_value", -50.0);
    wren->Device().Set(L"upperRange_value", 50.0);
    wren->Device().Set(L"sensor1_digital_units", std::int64_t{33});
    wren->Device().Set(L"sensor1_digital_value", 80.0);
    Refresh();
    EXPECT_TRUE(Dial("bound-gauge-above-range"));
    EXPECT_EQ(std::stod(GaugeValue().bstrVal), 80.0);

    // No number: no scale, no pointer, "NaN".
    wren->Device().Set(L"sensor1_digital_value", std::numeric_limits<double>::quiet_NaN());
    Refresh();
    EXPECT_TRUE(Dial("bound-gauge-nan"));
    EXPECT_EQ(dtm->LogCount(LogLevel::Error), 0u);
}

// With the simulator's default values the sensor's lower limit (-200) lies below the range (0..100):
// its low-limit zone circled the whole dial in red. It ends at the scale's lower end now.
TEST_F(DataGaugeBinding, TheDeviceDefaultsDrewTheLowLimitZoneRoundTheWholeDial)
{
    const std::vector<BYTE> stream = OverviewGaugeStream();
    gauge = &Place(L"DTMControlsWrenR1.DTMDataGuageControl", &stream, RECT{10, 10, 230, 190});
    ASSERT_TRUE(gauge->unknown);
    Bind();
    Refresh();
    Refresh();
    EXPECT_TRUE(Dial("bound-gauge-device-defaults"));
    EXPECT_EQ(dtm->LogCount(LogLevel::Error), 0u);
}

}  // namespace
}  // namespace wren::test
