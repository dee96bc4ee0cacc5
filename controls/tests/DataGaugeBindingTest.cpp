// The data gauge of the overview screen bound to the simulated device as the screens bind it: loaded
// from its template stream, initialised, given its gauge definition and the enumeration of its unit
// item from the device's configuration, then fed the values of the items it names, read from the
// simulator while a script moves value, range and unit. The dial below, inside and above the range
// and for a value that is no number.

#include "controls/chart/DataGaugeControl.h"
#include "controls/tests/ControlHost.h"
#include "devsim/WrenSimulator.h"
#include "platform/activation/Activation.h"
#include "platform/automation/ComBstr.h"
#include "platform/persist/ControlPropertyStream.h"
#include "platform/tests/GoldenImage.h"
#include "platform/tests/TempRegistry.h"
#include "platform/tests/UiTestSupport.h"
#include "platform/text/Utf8.h"
#include "platform/windows/WindowImage.h"
#include "platform/xml/XmlDom.h"
#include "testsupport/FakeGenericDtm.h"
#include "testsupport/HResultChecks.h"

#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#ifndef WREN_DEVICE_DATA_DIR
#error "WREN_DEVICE_DATA_DIR names the device's data folder"
#endif

namespace wren::test {
namespace {

CComPtr<IXMLDOMDocument2> DeviceConfiguration()
{
    std::ifstream file(std::string(WREN_DEVICE_DATA_DIR) + "/DtmConfiguration.xml");
    EXPECT_TRUE(file);
    std::stringstream text;
    text << file.rdbuf();
    CComPtr<IXMLDOMDocument2> document;
    EXPECT_OK(CreateXmlDocument(&document));
    VARIANT_BOOL loaded = VARIANT_FALSE;
    const std::string xml = text.str();
    EXPECT_OK(document->loadXML(CComBSTR(utf8::ToWide(xml.substr(xml.find("<configuration"))).c_str()), &loaded));
    EXPECT_EQ(loaded, VARIANT_TRUE);
    return document;
}

CComPtr<IXMLDOMNode> Select(IXMLDOMDocument2* document, const std::wstring& path)
{
    CComPtr<IXMLDOMNode> node;
    EXPECT_OK(document->selectSingleNode(CComBSTR(path.c_str()), &node));
    return node;
}

CComVariant Variant(const DevSim::Value& value)
{
    if (const auto* whole = std::get_if<std::int64_t>(&value)) return CComVariant(static_cast<LONG>(*whole));
    if (const auto* real = std::get_if<double>(&value)) return CComVariant(*real);
    return CComVariant(std::get<std::wstring>(value).c_str());
}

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

class DataGaugeBinding : public UiFixture {
protected:
    DataGaugeBinding() : UiFixture(L"WrenDataGaugeBindingTest")
    {
        RegisterControlsLibrary();
        dtm->SetTranslation(L"units_degC", L"degC");
        dtm->SetTranslation(L"units_degF", L"degF");
    }
    ~DataGaugeBinding() override
    {
        control.Release();
        if (parent != nullptr && IsWindow(parent)) DestroyWindow(parent);
        PumpPendingMessages();
    }

    // The framework's order for a control of a screen: add it (Init, container, data mode, name),
    // its gauge definition by its name, then its item list and the enumeration of the first item.
    void Bind()
    {
        CComPtr<IDtmControl> frame;
        ASSERT_OK(control->QueryInterface(IID_IDtmControl, reinterpret_cast<void**>(&frame)));
        ASSERT_OK(frame->Init(dtm));
        ASSERT_OK(frame->put_DtmContainer(nullptr));
        LONG dataMode = 0;
        ASSERT_OK(frame->get_DataMode(&dataMode));
        EXPECT_EQ(dataMode, 2);  // never disabled
        CComBSTR name;
        ASSERT_OK(frame->get_Name(&name));

        CComPtr<IDtmDataSubscriptionControlRange> range;
        ASSERT_OK(control->QueryInterface(IID_IDtmDataSubscriptionControlRange, reinterpret_cast<void**>(&range)));
        CComPtr<IXMLDOMNode> gauge =
            Select(configuration, L"/configuration/dtmDataGaugeSection/dtmDataGauge[@name='" + name.str() + L"']");
        ASSERT_TRUE(gauge);
        CComPtr<IDispatch> gaugeObject;
        ASSERT_OK(gauge->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&gaugeObject)));
        ASSERT_OK(range->putref_GaugeDataDef(gaugeObject));

        CComPtr<IDtmDataSubscriptionControl> subscription;
        ASSERT_OK(control->QueryInterface(IID_IDtmDataSubscriptionControl, reinterpret_cast<void**>(&subscription)));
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
        CComPtr<IDTMEnumeration> enumeration;
        ASSERT_OK(control->QueryInterface(IID_IDTMEnumeration, reinterpret_cast<void**>(&enumeration)));
        CComPtr<IXMLDOMNode> units = Select(configuration,
                                            L"/configuration/enumerationSection/enumeration[@name=/configuration/"
                                            L"dataItemSection/dataItem[@name='" +
                                                subscribed.front() + L"']/@enumeration]");
        ASSERT_TRUE(units);
        CComPtr<IDispatch> unitsObject;
        ASSERT_OK(units->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&unitsObject)));
        enumeration->putref_EnumDataDef(unitsObject);
    }

    // Every subscribed item's value as the simulator holds it.
    void Refresh()
    {
        CComPtr<IDtmDataSubscriptionControl> subscription;
        ASSERT_OK(control->QueryInterface(IID_IDtmDataSubscriptionControl, reinterpret_cast<void**>(&subscription)));
        for (const std::wstring& item : subscribed) {
            std::optional<DevSim::Value> value = device.Get(item);
            ASSERT_TRUE(value) << utf8::FromWide(item);
            ASSERT_OK(subscription->UpdateSubscriptionValues(CComBSTR(item.c_str()), Variant(*value)));
        }
        PumpPendingMessages();
    }

    ::testing::AssertionResult Dial(const char* golden)
    {
        auto image = RenderWindow(parent, true);
        if (image == nullptr) return ::testing::AssertionFailure() << "no picture";
        return MatchesGolden(*image, golden, 8, 60);
    }

    CComVariant Value()
    {
        CComVariant value;
        EXPECT_OK(CComDispatchDriver(control.p).GetPropertyByName(L"IDTMDataControl_Value", &value));
        return value;
    }

    TempRegistry registry;
    CComPtr<FakeGenericDtm> dtm = FakeGenericDtm::Create();
    CComPtr<IXMLDOMDocument2> configuration = DeviceConfiguration();
    DevSim::WrenSimulator device;
    HWND parent = Make(nullptr, WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 240, 200});
    CComPtr<IUnknown> control;
    std::vector<std::wstring> subscribed;
};

TEST_F(DataGaugeBinding, TheDialFollowsTheDeviceBelowInsideAboveAndWithoutANumber)
{
    const std::vector<BYTE> stream = OverviewGaugeStream();
    HostControl(parent, RECT{10, 10, 230, 190}, L"DTMControlsWrenR1.DTMDataGuageControl", &stream, &control);
    ASSERT_TRUE(control);
    PumpPendingMessages();
    EXPECT_EQ(Value(), CComVariant(L"sensor1_digital_value"));  // the stored value until the first one
    Bind();
    EXPECT_EQ(subscribed, (std::vector<std::wstring>{L"sensor1_digital_units", L"lowerRange_value", L"upperRange_value",
                                                     L"sensor1_digital_value", L"sensor1_lower_sensor_limit"}));

    // Inside: 21.5 degC on 0..100. The limit item comes after the own item in the list, so its
    // zone shows from the second round of values on.
    device.Set(L"sensor1_lower_sensor_limit", 10.0);
    Refresh();
    Refresh();
    EXPECT_TRUE(Dial("bound-gauge-inside-range"));

    // Below: the pointer just under the lower end, which becomes the gauge's value.
    device.Set(L"sensor1_digital_value", -20.0);
    Refresh();
    EXPECT_TRUE(Dial("bound-gauge-below-range"));
    EXPECT_NEAR(std::stod(Value().bstrVal), -100.0 / 60, 1e-9);

    // The range narrows to -50..50 and the unit turns to degF; 80 lies above it.
    device.Set(L"lowerRange_value", -50.0);
    device.Set(L"upperRange_value", 50.0);
    device.Set(L"sensor1_digital_units", std::int64_t{33});
    device.Set(L"sensor1_digital_value", 80.0);
    Refresh();
    EXPECT_TRUE(Dial("bound-gauge-above-range"));
    EXPECT_NEAR(std::stod(Value().bstrVal), 50.0 + 100.0 / 60, 1e-9);

    // No number: no scale, no pointer, "NaN".
    device.Set(L"sensor1_digital_value", std::numeric_limits<double>::quiet_NaN());
    Refresh();
    EXPECT_TRUE(Dial("bound-gauge-nan"));
    EXPECT_EQ(dtm->LogCount(LogLevel::Error), 0u);
}

}  // namespace
}  // namespace wren::test
