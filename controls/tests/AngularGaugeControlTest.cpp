// The angular gauge made by its ProgID in a host window, driven as a host drives it: range,
// unit and own values through the subscription member, each own value drawing the dial into the
// viewer with one chart API object for all drawings.

#include "controls/chart/AngularGaugeControl.h"
#include "platform/atl/AtlHost.h"
#include "platform/automation/ComBstr.h"
#include "platform/chart/ChartViewer.h"
#include "platform/loader/Loader.h"
#include "platform/tests/TempRegistry.h"
#include "platform/tests/UiTestSupport.h"
#include "testsupport/HResultChecks.h"

namespace wren::test {
namespace {

using controls::DTMDataAngularGuage;

class AngularGaugeControl : public UiFixture {
protected:
    AngularGaugeControl() : UiFixture(L"WrenAngularGaugeTest")
    {
        EXPECT_TRUE(AtlAxWinInit());
        HMODULE module = LoadLibrary(L"" WREN_CONTROLS_LIBRARY);
        EXPECT_NE(module, nullptr);
        const auto registerServer = reinterpret_cast<HRESULT (*)()>(GetProcAddress(module, "DllRegisterServer"));
        if (registerServer != nullptr) {
            EXPECT_OK(registerServer());
        }
        CAxWindow window;
        host = window.Create(parent, RECT{0, 0, 300, 200}, nullptr, WS_CHILD | WS_VISIBLE, 0, 100);
        EXPECT_OK(AtlAxCreateControlEx(L"DTMControlsWrenR1.DTMDataAngularGuage", host, nullptr, nullptr, &control));
        PumpPendingMessages();
        if (control) control->QueryInterface(IID__DTMDataAngularGuage, reinterpret_cast<void**>(&gauge));
        gaugeObject = static_cast<DTMDataAngularGuage*>(gauge.p);
    }
    ~AngularGaugeControl() override
    {
        gauge.Release();
        control.Release();
        if (IsWindow(parent)) DestroyWindow(parent);
        PumpPendingMessages();
    }

    void Deliver(const wchar_t* name, CComVariant value)
    {
        ASSERT_OK(gauge->IDtmDataSubscriptionControl_UpdateSubscriptionValues(CComBSTR(name), value));
    }
    CComPtr<IPictureDisp> Picture()
    {
        CComPtr<IChartViewer> viewer;
        gaugeObject->ViewerForTesting()->Control()->QueryInterface(IID_IChartViewer, reinterpret_cast<void**>(&viewer));
        CComPtr<IPictureDisp> picture;
        if (viewer) EXPECT_OK(viewer->get_viewerPicture(&picture));
        return picture;
    }

    TempRegistry registry;
    HWND parent = Make(nullptr, WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 320, 240});
    HWND host = nullptr;
    CComPtr<IUnknown> control;
    CComPtr<_DTMDataAngularGuage> gauge;
    DTMDataAngularGuage* gaugeObject = nullptr;
};

TEST_F(AngularGaugeControl, DrawsOnEveryOwnValueWithOneChartApiAndLeavesTheValueUnmoved)
{
    ASSERT_TRUE(gauge);
    ASSERT_OK(gauge->put_IDtmControl_Name(CComBSTR(L"pv")));
    ASSERT_OK(gauge->put_DTMDataGaugeControl_LowerRange(CComBSTR(L"lo")));
    ASSERT_OK(gauge->put_DTMDataGaugeControl_UpperRange(CComBSTR(L"hi")));
    // Before the range values: drawn at once (a scale from 0 to 0).
    Deliver(L"pv", CComVariant(7.0));
    ASSERT_TRUE(Picture());
    IChartApi* first = gaugeObject->ChartApiForTesting();
    ASSERT_NE(first, nullptr);

    Deliver(L"lo", CComVariant(0.0));
    Deliver(L"hi", CComVariant(100.0));
    Deliver(L"pv", CComVariant(150.0));
    EXPECT_EQ(gaugeObject->ChartApiForTesting(), first);
    CComVariant value;
    ASSERT_OK(gauge->get_IDTMDataControl_Value(&value));
    EXPECT_STREQ(value.bstrVal, L"150");  // drawn beyond the end, not moved there
    ASSERT_TRUE(Picture());
}

}  // namespace
}  // namespace wren::test
