// Chart controls made by their ProgIDs in a host window, driven as a host and a user drive them:
// the angular and the dynamic gauge through the subscription member (each own value drawing the
// dial with one chart API object; the dynamic range following the values and starting afresh after
// Init); the waveform through IDtmWaveFormControl and its navigation buttons and scroll bar.

#include "controls/chart/AngularGaugeControl.h"
#include "controls/chart/DynamicGaugeControl.h"
#include "controls/chart/WaveFormControl.h"
#include "platform/atl/AtlHost.h"
#include "platform/automation/ComBstr.h"
#include "platform/chart/ChartViewer.h"
#include "platform/loader/Loader.h"
#include "platform/tests/TempRegistry.h"
#include "platform/tests/UiTestSupport.h"
#include "testsupport/FakeGenericDtm.h"
#include "testsupport/HResultChecks.h"

namespace wren::test {
namespace {

using controls::DTMDataAngularGuage;
using controls::DTMDynamicGuageControl;

// Hosts one control per test. The interface pointers reach it as a host would, while the raw
// object pointers give access to the ForTesting members. Those raw pointers hold no reference:
// they stay valid only as long as control does. Of the three, just the one matching the hosted
// control is set.
class DrivenChartControls : public UiFixture {
protected:
    // The members are initialised before this body runs, so the temporary registry is already in
    // place when DllRegisterServer writes its entries, and the parent window exists for Host.
    DrivenChartControls() : UiFixture(L"WrenDrivenChartControlsTest")
    {
        // Registers the window class that CAxWindow creates its windows from; Host depends on it.
        EXPECT_TRUE(AtlAxWinInit());
        // The empty wide literal joins with the macro's literal and makes the whole path wide.
        HMODULE module = LoadLibrary(L"" WREN_CONTROLS_LIBRARY);
        EXPECT_NE(module, nullptr);
        const auto registerServer = reinterpret_cast<HRESULT (*)()>(GetProcAddress(module, "DllRegisterServer"));
        // The checks above do not stop the constructor, so a missing export must be skipped here
        // to end in a reported failure and not in a call through null.
        if (registerServer != nullptr) {
            EXPECT_OK(registerServer());
        }
    }
    // The control of a ProgID in a new host window.
    void Host(const wchar_t* progId)
    {
        // Must be called once, first in each test. A failed creation leaves all pointers null, so
        // tests assert the one they need before going on.
        CAxWindow window;
        host = window.Create(parent, RECT{0, 0, 300, 200}, nullptr, WS_CHILD | WS_VISIBLE, 0, 100);
        EXPECT_OK(AtlAxCreateControlEx(progId, host, nullptr, nullptr, &control));
        PumpPendingMessages();
        // Asking for each control's own interface tells which control was made: a query that fails
        // leaves its pointer null, and the cast of null stays null.
        if (control) control->QueryInterface(IID__DTMDataAngularGuage, reinterpret_cast<void**>(&gauge));
        gaugeObject = static_cast<DTMDataAngularGuage*>(gauge.p);
        if (control) control->QueryInterface(IID__DTMDynamicGuageControl, reinterpret_cast<void**>(&dynamic));
        dynamicObject = static_cast<DTMDynamicGuageControl*>(dynamic.p);
        // This reference ends with the function; from then on control alone keeps waveObject
        // alive.
        CComPtr<_DTMWaveFormControl> own;
        if (control) control->QueryInterface(IID__DTMWaveFormControl, reinterpret_cast<void**>(&own));
        waveObject = static_cast<DTMWaveFormControl*>(own.p);
    }
    ~DrivenChartControls() override
    {
        // The references go before the window does, so that no pointer of the test outlives the
        // host it was created in. The messages posted by the destruction are pumped before the
        // base class is torn down.
        gauge.Release();
        dynamic.Release();
        control.Release();
        if (IsWindow(parent)) DestroyWindow(parent);
        PumpPendingMessages();
    }

    // Hands over a value as the host's subscription does; name is the text put earlier in one of
    // the control's name properties, such as pv for its own value. An ASSERT here leaves only this
    // helper, and the calling test goes on.
    void Deliver(const wchar_t* name, CComVariant value)
    {
        CComPtr<IDtmDataSubscriptionControl> subscription;
        ASSERT_OK(control->QueryInterface(IID_IDtmDataSubscriptionControl, reinterpret_cast<void**>(&subscription)));
        ASSERT_OK(subscription->UpdateSubscriptionValues(CComBSTR(name), value));
    }
    // Takes the control that Host found. If neither gauge is set, waveObject is used without a
    // check, so Host must have succeeded.
    IUnknown* Viewer() const
    {
        if (gaugeObject != nullptr) return gaugeObject->ViewerForTesting()->Control();
        if (dynamicObject != nullptr) return dynamicObject->ViewerForTesting()->Control();
        return waveObject->ViewerForTesting()->Control();
    }
    // Null means that nothing has been drawn yet, or that the picture was cleared; the tests use
    // this to tell whether a drawing took place.
    CComPtr<IPictureDisp> Picture()
    {
        CComPtr<IChartViewer> viewer;
        Viewer()->QueryInterface(IID_IChartViewer, reinterpret_cast<void**>(&viewer));
        CComPtr<IPictureDisp> picture;
        if (viewer) {
            EXPECT_OK(viewer->get_viewerPicture(&picture));
        }
        return picture;
    }

    TempRegistry registry;
    HWND parent = Make(nullptr, WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 320, 240});
    HWND host = nullptr;
    CComPtr<IUnknown> control;
    CComPtr<_DTMDataAngularGuage> gauge;
    DTMDataAngularGuage* gaugeObject = nullptr;
    CComPtr<_DTMDynamicGuageControl> dynamic;
    DTMDynamicGuageControl* dynamicObject = nullptr;
    DTMWaveFormControl* waveObject = nullptr;
};

TEST_F(DrivenChartControls, AngularGaugeDrawsOnEveryOwnValueWithOneChartApiAndLeavesTheValueUnmoved)
{
    Host(L"DTMControlsWrenR1.DTMDataAngularGuage");
    ASSERT_TRUE(gauge);
    ASSERT_OK(gauge->put_IDtmControl_Name(CComBSTR(L"pv")));
    ASSERT_OK(gauge->put_DTMDataGaugeControl_LowerRange(CComBSTR(L"lo")));
    ASSERT_OK(gauge->put_DTMDataGaugeControl_UpperRange(CComBSTR(L"hi")));
    // Before the range values: drawn at once (a scale from 0 to 0).
    Deliver(L"pv", CComVariant(7.0));
    ASSERT_TRUE(Picture());
    // Kept to compare with the pointer after three more values: equal pointers show that later
    // drawings reuse the object made for the first one.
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

TEST_F(DrivenChartControls, DynamicGaugeRangeFollowsItsValuesAndStartsAfreshAfterInit)
{
    Host(L"DTMControlsWrenR1.DTMDynamicGuageControl");
    ASSERT_TRUE(dynamic);
    CComPtr<FakeGenericDtm> dtm = FakeGenericDtm::Create();
    ASSERT_OK(dynamic->IDTMControl_Init(dtm));
    ASSERT_OK(dynamic->put_IDtmControl_Name(CComBSTR(L"pv")));
    ASSERT_OK(dynamic->put_DTMDataGaugeControl_Unit(CComBSTR(L"unit")));
    SAFEARRAY* items = nullptr;
    ASSERT_OK(dynamic->get_IDtmDataSubscriptionControl_SubscriptionItems(&items));
    LONG upper = -1;
    ASSERT_OK(SafeArrayGetUBound(items, 1, &upper));
    // In a zero-based array an upper bound of 1 means two items, one for each name put above: pv
    // and unit.
    EXPECT_EQ(upper, 1);
    // The caller owns the array it was given and has to destroy it.
    SafeArrayDestroy(items);

    // A reference and not a copy: the checks below see each change, including the one after the
    // second Init.
    const auto& range = dynamicObject->RangeForTesting();
    Deliver(L"pv", CComVariant(100.0));
    Deliver(L"pv", CComVariant(10.0));
    // The range lies 15 percent to each side of 10, from 8.5 to 11.5; it is not stretched to take
    // in the earlier 100.
    EXPECT_DOUBLE_EQ(range.Low(), 8.5);
    EXPECT_DOUBLE_EQ(range.High(), 11.5);
    EXPECT_TRUE(Picture());
    // A unit value alone changes no range; a value that is no number keeps it and is drawn as NaN.
    Deliver(L"unit", CComVariant(L"32"));
    Deliver(L"pv", CComVariant(L"1.#QNAN"));
    EXPECT_DOUBLE_EQ(range.High(), 11.5);
    EXPECT_TRUE(Picture());

    ASSERT_OK(dynamic->IDTMControl_Init(dtm));
    Deliver(L"pv", CComVariant(100.0));
    // Again 15 percent to each side, now of 100, with nothing left of the 8.5 to 11.5 from before
    // Init.
    EXPECT_DOUBLE_EQ(range.Low(), 85);
    EXPECT_DOUBLE_EQ(range.High(), 115);
}

// Builds a zero-based array of VARIANTs, each holding a double. SafeArrayPutElement copies the
// element, so the local one may go at the end of each turn. The caller destroys the array.
SAFEARRAY* Values(std::initializer_list<double> values)
{
    SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(values.size()));
    LONG i = 0;
    for (double v : values) {
        CComVariant element(v);
        SafeArrayPutElement(array, &i, &element);
        ++i;
    }
    return array;
}

TEST_F(DrivenChartControls, WaveformDrawsTheHostsArraysAndItsButtonsAndScrollBarNavigate)
{
    Host(L"DTMControlsWrenR1.DTMWaveFormControl");
    ASSERT_NE(waveObject, nullptr);
    CComPtr<IDtmWaveFormControl> wave;
    ASSERT_OK(control->QueryInterface(IID_IDtmWaveFormControl, reinterpret_cast<void**>(&wave)));
    CComPtr<IChartViewer> viewer;
    ASSERT_OK(Viewer()->QueryInterface(IID_IChartViewer, reinterpret_cast<void**>(&viewer)));
    // Starts at -1, which is none of the modes expected below, so a getter that writes nothing is
    // noticed.
    const auto mode = [&] {
        LONG m = -1;
        EXPECT_OK(viewer->get_mouseMode(&m));
        return m;
    };
    // Finds the real window of a named child control, so that the test can send it the same
    // messages a user's click or scroll causes.
    const auto button = [&](const wchar_t* name) {
        return static_cast<UserControlBase*>(waveObject)->Controls.Item(name)->hWnd();
    };

    // The tool buttons show the library's navigation bitmaps.
    for (const wchar_t* name : {L"zoomIn", L"ZoomOut", L"Home", L"HandScroll"}) {
        auto* option = dynamic_cast<OptionButton*>(static_cast<UserControlBase*>(waveObject)->Controls.Item(name));
        ASSERT_NE(option, nullptr);
        CComPtr<IPictureDisp> picture;
        ASSERT_OK(option->get_Picture(&picture));
        EXPECT_TRUE(picture) << name;
    }

    // Home before the arrays: mode and pointer only, no drawing.
    SendMessageW(button(L"Home"), BM_CLICK, 0, 0);
    EXPECT_FALSE(Picture());

    SAFEARRAY* xs = Values({0, 10, 20, 30});
    SAFEARRAY* ys = Values({1, 4, 2, 3});
    ASSERT_OK(wave->put_SetXLowerValue(CComVariant(0)));
    ASSERT_OK(wave->put_SetXUpperValue(CComVariant(30)));
    ASSERT_OK(wave->put_SetXAxisValues(&xs));
    ASSERT_OK(wave->put_SetYAxisValues(&ys));
    // The arrays are destroyed before DrawChart is called, so the control must have taken its own
    // copies when they were put.
    SafeArrayDestroy(xs);
    SafeArrayDestroy(ys);
    ASSERT_OK(wave->DrawChart());
    EXPECT_TRUE(Picture());
    // The largest of the y values 1, 4, 2 and 3.
    EXPECT_EQ(waveObject->StateForTesting().dataMax, 4);

    SendMessageW(button(L"zoomIn"), BM_CLICK, 0, 0);
    EXPECT_EQ(mode(), 3);
    // Home with both arrays asks the viewer for a redraw: its event 20 draws again.
    ASSERT_OK(viewer->putref_viewerPicture(nullptr));
    SendMessageW(button(L"Home"), BM_CLICK, 0, 0);
    EXPECT_EQ(mode(), 0);
    LONG pointer = 0;
    ASSERT_OK(viewer->get_pointerStyle(&pointer));
    EXPECT_EQ(pointer, 1);
    EXPECT_TRUE(Picture());

    // The horizontal scroll box at its end moves the view port's left to 1 - width.
    ASSERT_OK(viewer->put_viewPortWidth(0.25));
    // The scroll position travels in the high word of the WPARAM, where 32767 is the largest
    // signed 16-bit value, and the LPARAM names the scroll bar. SendMessageW returns after the
    // message is handled, so the view port can be read at once: 1 - 0.25 = 0.75.
    SendMessageW(waveObject->hWnd(), WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 32767),
                 reinterpret_cast<LPARAM>(button(L"HScrollbar")));
    double left = 0;
    ASSERT_OK(viewer->get_viewPortLeft(&left));
    EXPECT_DOUBLE_EQ(left, 0.75);
}

}  // namespace
}  // namespace wren::test
