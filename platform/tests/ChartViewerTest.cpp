// The chart viewer control: its members by DISPID, the update request's event 20, the pointer event
// 23 on a press, the view port in the zoom modes, and the picture or chart it shows.

#include "platform/automation/ComBstr.h"
#include "platform/automation/ComVariant.h"
#include "platform/automation/DispatchDriver.h"
#include "platform/chart/ChartApi.h"
#include "platform/chart/ChartViewer.h"
#include "platform/persist/MemoryStream.h"
#include "testsupport/HResultChecks.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace wren::test {
namespace {

// Records the viewer's events as "dispid:argument count".
class ViewerEvents : public CComObjectRootEx<CComSingleThreadModel>, public IDispatch {
public:
    // The second entry answers a query for the event interface's IID with the plain IDispatch.
    // AtlAdvise connects under DIID_ChartViewerEvents, so without this entry the sink would be
    // turned away and SetUp would fail.
    BEGIN_COM_MAP(ViewerEvents)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY_IID(DIID_ChartViewerEvents, IDispatch)
    END_COM_MAP()
    STDMETHOD(GetTypeInfoCount)(UINT* n) override
    {
        *n = 0;
        return S_OK;
    }
    STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    // The strings keep the order in which the events arrive, so a test can compare a whole
    // sequence at once. Argument values are not recorded: an event 20 with two arguments becomes
    // "20:2" whatever they hold.
    STDMETHOD(Invoke)(DISPID dispid, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override
    {
        events.push_back(std::to_string(dispid) + ":" + std::to_string(params->cArgs));
        return S_OK;
    }
    std::vector<std::string> events;
};

// Gives each test a new viewer with a sink already connected, plus Put and Get, which go through
// IDispatch the way a late-bound caller does. Tests that call put_ and get_ methods on the viewer
// directly take the other route to the same state.
class ChartViewerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        viewer = MakeComObject<chart::ChartViewer>();
        ASSERT_TRUE(viewer);
        sink = MakeComObject<ViewerEvents>();
        // The cookie names this connection, and TearDown needs it to end the same one.
        ASSERT_OK(AtlAdvise(viewer->GetUnknown(), sink->GetUnknown(), DIID_ChartViewerEvents, &cookie));
    }
    // While connected, the viewer holds a reference to the sink. Ending the connection here lets
    // both objects go when the fixture's pointers are released.
    void TearDown() override { AtlUnadvise(viewer->GetUnknown(), DIID_ChartViewerEvents, cookie); }

    // Returns the HRESULT instead of checking it, so that a test can also expect a refusal.
    HRESULT Put(DISPID dispid, CComVariant value)
    {
        // A property put passes its new value as a named argument with this reserved DISPID, hence
        // the one name beside the one argument.
        DISPID named = DISPID_PROPERTYPUT;
        DISPPARAMS params{&value, &named, 1, 1};
        // Objects are put by reference and plain values by value. The test looks at the type and
        // not the pointer, so a null IDispatch pointer also goes as a PROPERTYPUTREF; clearing the
        // picture relies on that.
        const WORD flags = value.vt == VT_DISPATCH ? DISPATCH_PROPERTYPUTREF : DISPATCH_PROPERTYPUT;
        return viewer->Invoke(dispid, IID_NULL, 0, flags, &params, nullptr, nullptr, nullptr);
    }
    // A failed get is recorded as a test failure, but the caller still receives the variant and
    // the test runs on.
    CComVariant Get(DISPID dispid)
    {
        CComVariant result;
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        EXPECT_OK(viewer->Invoke(dispid, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr));
        return result;
    }

    CComPtr<CComObject<chart::ChartViewer>> viewer;
    CComPtr<CComObject<ViewerEvents>> sink;
    DWORD cookie = 0;
};

TEST_F(ChartViewerFixture, StateMembersByDispid)
{
    // The variants carry the expected type as well as the value: the comparison also looks at vt,
    // so a member read back as a double would not equal an integer of the same value.
    struct Row {
        const char* name;
        DISPID dispid;
        CComVariant initial;
        CComVariant written;
    };
    // The rows run in order on one viewer. When 0.25 is written to viewPortLeft the width is still
    // 1.0, which together make 1.25, and yet 0.25 must come back: a put does not adjust one view
    // port member to suit another.
    const Row rows[] = {
        {"mouseMode", 0x6803001E, CComVariant(0), CComVariant(3)},
        {"pointerStyle", 0x68030005, CComVariant(0), CComVariant(50)},
        {"viewSettingA", 0x6803001F, CComVariant(0), CComVariant(2)},
        {"viewSettingB", 0x68030020, CComVariant(0), CComVariant(2)},
        {"viewPortLeft", 0x68030031, CComVariant(0.0), CComVariant(0.25)},
        {"viewPortTop", 0x68030030, CComVariant(0.0), CComVariant(0.5)},
        {"viewPortWidth", 0x6803002F, CComVariant(1.0), CComVariant(0.5)},
        {"viewPortHeight", 0x6803002E, CComVariant(1.0), CComVariant(0.25)},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Get(row.dispid), row.initial) << row.name;
        // Written as a 32-bit integer or a double, as the trends do; read back in the member's type.
        EXPECT_OK(Put(row.dispid, row.written)) << row.name;
        EXPECT_EQ(Get(row.dispid), row.written) << row.name;
    }
    // A NaN is a valid double for the variant, so the refusal has to come from the member itself.
    EXPECT_HR(E_INVALIDARG, Put(0x6803002E, CComVariant(std::numeric_limits<double>::quiet_NaN())));
    // Neither the reads, the writes nor the refused put may raise an event; a program that sets
    // the view gets no update request in return.
    EXPECT_TRUE(sink->events.empty());
}

TEST_F(ChartViewerFixture, UpdateRequestRaisesEventTwenty)
{
    CComVariant args[2] = {CComVariant(false), CComVariant(true)};  // reversed: True, False
    DISPPARAMS params{args, nullptr, 2, 0};
    // The first request goes through Invoke and the next through the interface method. Both must
    // raise the event, with both flags passed on.
    ASSERT_OK(viewer->Invoke(DISPID_ChartViewer_updateRequest, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr,
                             nullptr));
    ASSERT_OK(viewer->updateRequest(VARIANT_TRUE, VARIANT_FALSE));
    EXPECT_EQ(sink->events, (std::vector<std::string>{"20:2", "20:2"}));
}

TEST_F(ChartViewerFixture, PressRaisesEventTwentyThreeThenTheZoomChangesTheView)
{
    viewer->Press(1, 0, 10, 10);
    // With the mouse mode still at its initial 0, a press is reported with its four arguments and
    // asks for no update.
    EXPECT_EQ(sink->events, (std::vector<std::string>{"23:4"}));

    // Zoom in around the top left quarter: the view port halves and event 20 follows.
    sink->events.clear();
    // Mode 3 zooms in on a press, and mode 4 below zooms out.
    ASSERT_OK(viewer->put_mouseMode(3));
    viewer->Press(1, 0, 0, 0);
    // The order matters: the press is reported first, and the update request follows once the view
    // has changed.
    EXPECT_EQ(sink->events, (std::vector<std::string>{"23:4", "20:2"}));
    // The start values differ from the expected ones, so a getter that writes nothing makes the
    // test fail.
    double left = -1, top = -1, width = 0, height = 0;
    viewer->get_viewPortLeft(&left);
    viewer->get_viewPortTop(&top);
    viewer->get_viewPortWidth(&width);
    viewer->get_viewPortHeight(&height);
    EXPECT_EQ(width, 0.5);
    EXPECT_EQ(height, 0.5);
    // A view 0.5 wide centred on a click at 0 would start at -0.25. The expected 0.0 means the
    // view is held at the edge of the full range.
    EXPECT_EQ(left, 0.0);
    EXPECT_EQ(top, 0.0);

    // Zoom out twice: back to the full range, never beyond it.
    ASSERT_OK(viewer->put_mouseMode(4));
    // The first press doubles the width from 0.5 to 1.0. The second would make it 2.0, and must
    // leave it at 1.0.
    viewer->Press(1, 0, 0, 0);
    viewer->Press(1, 0, 0, 0);
    viewer->get_viewPortWidth(&width);
    viewer->get_viewPortLeft(&left);
    EXPECT_EQ(width, 1.0);
    EXPECT_EQ(left, 0.0);

    // A right press in a zoom mode is only reported.
    sink->events.clear();
    viewer->Press(2, 0, 5, 5);
    EXPECT_EQ(sink->events, (std::vector<std::string>{"23:4"}));
}

TEST_F(ChartViewerFixture, ShowsAPictureOrARenderedChart)
{
    CComPtr<IChartApi> api;
    ASSERT_OK(chart::ChartApi::CreateInstance(nullptr, IID_IChartApi, reinterpret_cast<void**>(&api)));
    CComPtr<IXYChart> xy;
    ASSERT_OK(api->createXYChart(120, 80, CComVariant(0xF4F4F4), 0, 0, &xy));
    // Setting a chart also has to make a picture available, which is read back through the other
    // property.
    EXPECT_OK(Put(DISPID_ChartViewer_viewerChart, CComVariant(static_cast<IDispatch*>(xy.p))));
    const CComVariant shown = Get(DISPID_ChartViewer_viewerPicture);
    ASSERT_EQ(shown.vt, VT_DISPATCH);
    CComPtr<IPicture> picture;
    ASSERT_OK(shown.pdispVal->QueryInterface(IID_IPicture, reinterpret_cast<void**>(&picture)));
    OLE_XSIZE_HIMETRIC width = 0;
    picture->get_Width(&width);
    // Picture sizes are in hundredths of a millimetre, 2540 to the inch. At 96 pixels per inch,
    // 120 pixels give 120 * 2540 / 96 = 3175.
    EXPECT_EQ(width, MulDiv(120, 2540, 96));
    // The viewer must return the very object it was given, not a copy.
    EXPECT_EQ(Get(DISPID_ChartViewer_viewerChart).pdispVal, static_cast<IDispatch*>(xy.p));

    // The picture of a meter's bytes, then no picture.
    CComPtr<IMeterChart> meter;
    ASSERT_OK(api->createMeter(60, 40, CComVariant(-1), 0, 0, &meter));
    CComVariant bytes;
    ASSERT_OK(meter->renderImage(kChartImagePng, &bytes));
    CComPtr<IStream> stream;
    // The rendered image is a one-dimensional byte array, so the element count of its first bound
    // is its size in bytes.
    std::vector<BYTE> data(bytes.parray->rgsabound[0].cElements);
    std::copy_n(static_cast<BYTE*>(bytes.parray->pvData), data.size(), data.begin());
    ASSERT_OK(CreateStreamOnBytes(data, &stream));
    CComPtr<IPictureDisp> loaded;
    ASSERT_OK(OleLoadPicture(stream, 0, FALSE, IID_IPictureDisp, reinterpret_cast<void**>(&loaded)));
    EXPECT_OK(Put(DISPID_ChartViewer_viewerPicture, CComVariant(static_cast<IDispatch*>(loaded.p))));
    EXPECT_EQ(Get(DISPID_ChartViewer_viewerPicture).pdispVal, static_cast<IDispatch*>(loaded.p));
    // The variant has type VT_DISPATCH with a null pointer, which removes the picture.
    EXPECT_OK(Put(DISPID_ChartViewer_viewerPicture, CComVariant(static_cast<IDispatch*>(nullptr))));
    EXPECT_EQ(Get(DISPID_ChartViewer_viewerPicture).pdispVal, nullptr);

    // Something that is no chart is refused.
    EXPECT_HR(DISP_E_TYPEMISMATCH, Put(DISPID_ChartViewer_viewerChart, CComVariant(static_cast<IDispatch*>(loaded.p))));
}

// A zoom click maps through the plot area of what is shown, not the whole control: the viewer
// learns it from the rendered chart, and from a picture of a chart's bytes as the trends hand it.
TEST_F(ChartViewerFixture, ZoomClickMapsOverThePlotArea)
{
    CComPtr<IChartApi> api;
    ASSERT_OK(chart::ChartApi::CreateInstance(nullptr, IID_IChartApi, reinterpret_cast<void**>(&api)));
    CComPtr<IXYChart> xy;
    ASSERT_OK(api->createXYChart(400, 300, CComVariant(0xF4F4F4), 0, 0, &xy));
    CComPtr<IChartBox> box;
    const CComVariant none(-1);
    // The plot area starts at (100, 50) and is 200 by 100, so it spans x 100 to 300 and y 50 to
    // 150 of the 400 by 300 chart. The rows below are worked out from these edges.
    ASSERT_OK(xy->setPlotArea(100, 50, 200, 100, CComVariant(0xFFFFFF), none, none, none, none, &box));
    const auto showChart = [&] { ASSERT_OK(Put(DISPID_ChartViewer_viewerChart, CComVariant(xy.p))); };
    // Hands over encoded PNG bytes loaded as a picture and no chart object, so the plot area has
    // to be found from the picture.
    const auto showPicture = [&] {
        CComVariant bytes;
        ASSERT_OK(xy->renderImage(kChartImagePng, &bytes));
        std::vector<BYTE> data(bytes.parray->rgsabound[0].cElements);
        std::copy_n(static_cast<BYTE*>(bytes.parray->pvData), data.size(), data.begin());
        CComPtr<IStream> stream;
        ASSERT_OK(CreateStreamOnBytes(data, &stream));
        CComPtr<IPictureDisp> picture;
        ASSERT_OK(OleLoadPicture(stream, 0, FALSE, IID_IPictureDisp, reinterpret_cast<void**>(&picture)));
        ASSERT_OK(Put(DISPID_ChartViewer_viewerPicture, CComVariant(static_cast<IDispatch*>(picture.p))));
    };
    struct Row {
        const char* name;
        int x, y;
        double left, top;  // after zooming in from the middle half
    };
    // The new view is 0.25 wide and centred on the clicked point. At x = 200 the click is halfway
    // across the plot: 0.25 + 0.5 * 0.5 = 0.5, less half the new width, 0.125, gives 0.375. In the
    // last row x = 20 counts as 100 and y = 290 as 150, giving 0.125 and 0.625.
    const Row rows[] = {
        {"plot's top left corner", 100, 50, 0.125, 0.125},
        {"plot's bottom right corner", 300, 150, 0.625, 0.625},
        {"plot's centre", 200, 100, 0.375, 0.375},
        {"beyond the plot: its nearest edges", 20, 290, 0.125, 0.625},
    };
    // Wrapping both lambdas in std::function gives the pairs one type, which the braced list
    // needs. The chart is shown first, and the picture then replaces it on the same viewer.
    for (const auto& [way, show] : {std::pair{"chart", std::function<void()>(showChart)},
                                    std::pair{"picture", std::function<void()>(showPicture)}}) {
        show();
        for (const Row& row : rows) {
            // Each press changes the view, so every row first restores the middle half, 0.25 to
            // 0.75 in both directions.
            ASSERT_OK(viewer->put_viewPortLeft(0.25));
            ASSERT_OK(viewer->put_viewPortTop(0.25));
            ASSERT_OK(viewer->put_viewPortWidth(0.5));
            ASSERT_OK(viewer->put_viewPortHeight(0.5));
            ASSERT_OK(viewer->put_mouseMode(3));
            viewer->Press(1, 0, row.x, row.y);
            double left = -1, top = -1, width = 0, height = 0;
            viewer->get_viewPortLeft(&left);
            viewer->get_viewPortTop(&top);
            viewer->get_viewPortWidth(&width);
            viewer->get_viewPortHeight(&height);
            // Halving the 0.5 set above gives 0.25. The position comes from a division by the
            // plot's size, so these checks allow for rounding in the last digits.
            EXPECT_DOUBLE_EQ(width, 0.25) << way << ", " << row.name;
            EXPECT_DOUBLE_EQ(height, 0.25) << way << ", " << row.name;
            EXPECT_DOUBLE_EQ(left, row.left) << way << ", " << row.name;
            EXPECT_DOUBLE_EQ(top, row.top) << way << ", " << row.name;
        }
    }
}

}  // namespace
}  // namespace wren::test
