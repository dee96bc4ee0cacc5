// The angular and dynamic gauges' dials on a recording chart component (the calls: where they
// differ from the data gauge, the dynamic range table as drawn, the "no number" cases) and on the
// real one (a picture of each).

#include "controls/trend/GaugeDrawings.h"
#include "controls/trend/RangeFollower.h"
#include "platform/automation/AutomationError.h"
#include "platform/chart/ChartApi.h"
#include "platform/chart/ChartValues.h"
#include "platform/gdi/Surface.h"
#include "platform/tests/GoldenImage.h"
#include "testsupport/HResultChecks.h"

#include <cstdio>

namespace wren::test {
namespace {

using controls::DataGaugeState;

// Ten significant digits make the expected texts short and stable: 100 / 6 reads 16.66666667.
std::wstring Arg(double v)
{
    wchar_t buffer[64];
    std::swprintf(buffer, 64, L"%.10g", v);
    return buffer;
}

// Quotes mark a text, so the expectations can tell the colour text '&H0' from the number 0, and a
// value passed on as the text '12' from one turned into a number. The "no value" number comes out
// of the Automation conversion as 1.7E+308.
std::wstring Arg(const VARIANT& v)
{
    if (v.vt == VT_BSTR) return L"'" + std::wstring(v.bstrVal) + L"'";
    CComVariant text;
    if (FAILED(VariantChangeType(&text, &v, 0, VT_BSTR))) return L"?";
    return text.bstrVal;
}

// A chart component that records its meter calls; the meters it makes are itself.
class RecordingMeter : public CComObjectRootEx<CComSingleThreadModel>,
                       public IDispatchImpl<IChartApi>,
                       public IDispatchImpl<IMeterChart> {
public:
    // The component and its meter are one object with two interfaces, so the calls on either land
    // in one list in the order they were made.
    BEGIN_COM_MAP(RecordingMeter)
        COM_INTERFACE_ENTRY(IChartApi)
        COM_INTERFACE_ENTRY(IMeterChart)
    END_COM_MAP()

    std::vector<std::wstring> calls;
    int meters = 0;

    // Starts a dial: the remembered scale goes back to 0, so that an earlier dial's ticks cannot
    // show up in this one. The list of calls is not cleared; a test that draws repeatedly does
    // that itself. The returned meter carries a reference of its own, as COM asks of an out
    // parameter.
    STDMETHOD(createMeter)(double w, double h, VARIANT bg, LONG a, LONG b, IMeterChart** chart) override
    {
        ++meters;
        m_lower = m_upper = m_micro = 0;
        Record(L"createMeter(" + Arg(w) + L"," + Arg(h) + L"," + Arg(bg) + L"," + Arg(a) + L"," + Arg(b) + L")");
        *chart = static_cast<IMeterChart*>(this);
        (*chart)->AddRef();
        return S_OK;
    }
    // Gauges need no XY chart. A drawing that came to depend on one would get an error here.
    STDMETHOD(createXYChart)(double, double, VARIANT, LONG, LONG, IXYChart**) override { return E_NOTIMPL; }
    // Hands out the chart's own "no value" number, so the pointer calls for a NaN value can be
    // recognised in the recording.
    STDMETHOD(get_noValue)(double* v) override
    {
        *v = kChartNoValue;
        return S_OK;
    }
    STDMETHOD(chartTime)(LONG, LONG, LONG, LONG, LONG, double, double*) override { return E_NOTIMPL; }
    STDMETHOD(styleValue)(LONG code, LONG* v) override
    {
        *v = code;
        return S_OK;
    }
    STDMETHOD(effectValue)(LONG, LONG, LONG, LONG*) override { return E_NOTIMPL; }
    STDMETHOD(get_colourParam)(LONG* v) override
    {
        *v = 0;
        return S_OK;
    }
    STDMETHOD(get_textParamA)(LONG* v) override
    {
        *v = 1;
        return S_OK;
    }
    STDMETHOD(get_textParamB)(LONG* v) override
    {
        *v = 2;
        return S_OK;
    }
    // Accepted but not recorded: the expected lists say nothing about the dial's geometry.
    STDMETHOD(setMeterGeometry)(double, double, double, double, double) override { return S_OK; }
    STDMETHOD(setMeterStyle)(VARIANT f, LONG w, VARIANT, VARIANT, VARIANT) override
    {
        return Record(L"setMeterStyle(" + Arg(f) + L"," + Arg(w) + L")");
    }
    // The font comes first in the recorded text because Drawing tells the set-up's label style
    // from a later one by it.
    STDMETHOD(setLabelStyle)(BSTR font, double size, VARIANT, double) override
    {
        return Record(L"setLabelStyle(" + std::wstring(font) + L"," + Arg(size) + L")");
    }
    // The ends and the last step are kept as well as recorded, because tickValues computes its
    // answer from them.
    STDMETHOD(setScale)(double lo, double hi, double a, double b, double c) override
    {
        m_lower = lo;
        m_upper = hi;
        m_micro = c;
        return Record(L"setScale(" + Arg(lo) + L"," + Arg(hi) + L"," + Arg(a) + L"," + Arg(b) + L"," + Arg(c) + L")");
    }
    STDMETHOD(addZone)(double s, double e, double, double, VARIANT colour, VARIANT) override
    {
        return Record(L"addZone(" + Arg(s) + L"," + Arg(e) + L"," + Arg(colour) + L")");
    }
    STDMETHOD(setLabelFormat)(BSTR format) override { return Record(L"setLabelFormat(" + std::wstring(format) + L")"); }
    STDMETHOD(addPointer)(VARIANT value, VARIANT colour, LONG) override
    {
        return Record(L"addPointer(" + Arg(value) + L"," + Arg(colour) + L")");
    }
    // Position, size and colour are left out of the record; the tests compare the wording and the
    // font.
    STDMETHOD(addText)(double, double, BSTR text, BSTR font, double, VARIANT, LONG, double, VARIANT_BOOL) override
    {
        return Record(L"addText('" + std::wstring(text) + L"'," + font + L")");
    }
    // Answers from the last setScale through the chart component's own tick function, so the tick
    // labels a drawing sets follow that component's rules. The caller becomes the owner of the
    // array.
    STDMETHOD(tickValues)(VARIANT* values) override
    {
        const std::vector<double> ticks = chart::ScaleTicks(m_lower, m_upper, m_micro);
        // The vector has as many doubles as there are ticks, so the copy into its memory below
        // fills it exactly.
        SAFEARRAY* array = SafeArrayCreateVector(VT_R8, 0, static_cast<ULONG>(ticks.size()));
        std::copy(ticks.begin(), ticks.end(), static_cast<double*>(array->pvData));
        values->vt = VT_ARRAY | VT_R8;
        values->parray = array;
        return S_OK;
    }
    STDMETHOD(setTickLabel)(double value, BSTR text) override
    {
        return Record(L"setTickLabel(" + Arg(value) + L",'" + std::wstring(text) + L"')");
    }
    STDMETHOD(setMeterOption)(VARIANT_BOOL below, LONG length) override
    {
        return Record(L"setMeterOption(" + std::wstring(below == VARIANT_TRUE ? L"True" : L"False") + L"," +
                      Arg(length) + L")");
    }
    // Returns a real PNG, though a small blank one, because the drawing has to make a picture from
    // the bytes before it can give one to the host. Its size has nothing to do with the dial.
    STDMETHOD(renderImage)(LONG, VARIANT* bytes) override
    {
        const std::vector<BYTE> png = gdi::Surface::Create(4, 3)->EncodePng();
        SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(png.size()));
        std::copy(png.begin(), png.end(), static_cast<BYTE*>(array->pvData));
        bytes->vt = VT_ARRAY | VT_UI1;
        bytes->parray = array;
        return S_OK;
    }

    // The calls that depend on the state: from the first after the set-up.
    std::vector<std::wstring> Drawing() const
    {
        std::vector<std::wstring> out;
        for (const std::wstring& call : calls) {
            // A find from the end limited to position 0 tests for a prefix. Calls that create or
            // style the meter are dropped, and so is the label style in an arial font; the dynamic
            // gauge's later setLabelStyle(bold,8) stays, since it belongs to the drawing.
            if (call.rfind(L"createMeter", 0) != 0 && call.rfind(L"setMeterStyle", 0) != 0 &&
                call.rfind(L"setLabelStyle(arial", 0) != 0) {
                out.push_back(call);
            }
        }
        return out;
    }

private:
    // Returns S_OK so that an interface method can record and answer in one statement.
    HRESULT Record(std::wstring call)
    {
        calls.push_back(std::move(call));
        return S_OK;
    }
    // The last scale, for tickValues; all 0 until setScale is called on a new meter.
    double m_lower = 0, m_upper = 0, m_micro = 0;
};

// Keeps the last picture and each logged line. A picture that is still null after a drawing shows
// that the drawing gave none, which is how the failing cases are checked.
class RecordingHost : public controls::DataGaugeHost {
public:
    void SetPicture(IPicture* p) override { picture = p; }
    HRESULT LogError(const std::wstring& line) override
    {
        errors.push_back(line);
        return S_OK;
    }
    CComPtr<IPicture> picture;
    std::vector<std::wstring> errors;
};

// A gauge whose unit code 32 finds its entry in the enumeration, so the drawn texts end in the
// sign °C. Limits stay unset unless a test adds them.
DataGaugeState Gauge(CComVariant value, CComVariant lower, CComVariant upper)
{
    DataGaugeState state;
    state.value = value;
    state.lowerValue = lower;
    state.upperValue = upper;
    state.unitValue = CComVariant(L"32");
    state.entries = std::vector<controls::EnumerationEntry>{{L"degC", L"32", L"degC", L"°C"}, {}};
    return state;
}

// The recorder, held through its chart API.
struct Recorder {
    // A new COM object starts without references. The one that api takes keeps it alive, and the
    // raw meter pointer is valid for as long as api holds it. The check is an EXPECT because an
    // ASSERT cannot be used in a constructor.
    Recorder()
    {
        CComObject<RecordingMeter>* raw = nullptr;
        EXPECT_OK(CComObject<RecordingMeter>::CreateInstance(&raw));
        meter = raw;
        api = static_cast<IChartApi*>(raw);
    }
    RecordingMeter* operator->() const { return meter; }
    // Lets a test pass the recorder straight to a drawing, while the arrow operator reaches its
    // recorded calls.
    operator IChartApi*() const { return api; }
    RecordingMeter* meter = nullptr;
    CComPtr<IChartApi> api;
};

// Each row gives a state and the calls expected after the set-up. A row with no calls expects the
// drawing to fail with a type mismatch.
TEST(AngularGaugeDrawing, DiffersFromTheDataGaugeWhereItsRecipeDoes)
{
    struct Row {
        const char* name;
        DataGaugeState state;
        std::vector<std::wstring> drawing;
    };
    DataGaugeState zones = Gauge(CComVariant(30.0), CComVariant(0.0), CComVariant(100.0));
    zones.limitType = L"high_limit";
    // Two limits and an Empty third. The expected zones run from 50 to 80 and from 0 to 50: each
    // ends at its own limit and begins at the limit below, or at the lower end of the scale. The
    // third draws nothing, and no zone covers 80 to 100.
    zones.limitValues = {CComVariant(50.0), CComVariant(80.0), CComVariant()};
    zones.limitColours = {L" 255", L" 65280", L""};
    // The steps in the expected setScale calls are a sixth of the span, then a half and a tenth of
    // that: 100 / 6 = 16.66666667, 8.333333333 and 1.666666667. With an end that is no number
    // there is no scale call at all.
    const Row rows[] = {
        // A value beyond the range is drawn where it is; the gauge's value is not moved.
        {"above the range",
         Gauge(CComVariant(150.0), CComVariant(0.0), CComVariant(100.0)),
         {L"setScale(0,100,16.66666667,8.333333333,1.666666667)", L"setLabelFormat({value|2})",
          L"addPointer(150,'&H0')", L"addText(' 150 °C',arial.ttf)"}},
        // Large ends keep two decimals and log nothing.
        {"large ends",
         Gauge(CComVariant(5.0), CComVariant(-10000.0), CComVariant(10000.0)),
         {L"setScale(-10000,10000,3333.333333,1666.666667,333.3333333)", L"setLabelFormat({value|2})",
          L"addPointer(5,'&H0')", L"addText(' 5 °C',arial.ttf)"}},
        // A range end that is no number: "NaN" also for a valid value.
        {"lower end NaN",
         Gauge(CComVariant(5.0), CComVariant(L"NaN"), CComVariant(100.0)),
         {L"addPointer(1.7E+308,'&H0')", L"addText('NaN °C',arial.ttf)"}},
        // A text that passes the test but is no number fails the drawing.
        {"value abc", Gauge(CComVariant(L"abc"), CComVariant(0.0), CComVariant(100.0)), {}},
        // Before the range values: a scale from 0 to 0.
        {"no range yet",
         Gauge(CComVariant(7.0), CComVariant(), CComVariant()),
         {L"setScale(0,0,0,0,0)", L"setLabelFormat({value|2})", L"addPointer(7,'&H0')", L"addText(' 7 °C',arial.ttf)"}},
        {"high limits from the last down",
         zones,
         {L"setScale(0,100,16.66666667,8.333333333,1.666666667)", L"addZone(50,80,' 65280')", L"addZone(0,50,' 255')",
          L"setLabelFormat({value|2})", L"addPointer(30,'&H0')", L"addText(' 30 °C',arial.ttf)"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new recorder and host for each row, so that no call or picture of the previous row can
        // satisfy this one.
        Recorder recorder;
        RecordingHost host;
        const HRESULT hr = controls::DrawAngularGauge(recorder, row.state, host);
        if (row.drawing.empty()) {
            // The previous picture stays: none was given.
            EXPECT_HR(HResultFromErrorNumber(kErrTypeMismatch), hr);
            EXPECT_FALSE(host.picture);
            continue;
        }
        ASSERT_OK(hr);
        EXPECT_EQ(recorder->Drawing(), row.drawing);
        EXPECT_TRUE(host.errors.empty());
        EXPECT_TRUE(host.picture);
    }
}

TEST(AngularGaugeDrawing, DrawsTheMeterStyleOnceAndItsLabelStyleOnce)
{
    Recorder recorder;
    RecordingHost host;
    ASSERT_OK(controls::DrawAngularGauge(recorder, Gauge(CComVariant(1.0), CComVariant(0.0), CComVariant(2.0)), host));
    // Read from the full list, because Drawing drops exactly these set-up calls.
    const std::vector<std::wstring> setUp(recorder->calls.begin(), recorder->calls.begin() + 3);
    EXPECT_EQ(setUp, (std::vector<std::wstring>{L"createMeter(208,145,90,0,-1)", L"setMeterStyle(90,4)",
                                                L"setLabelStyle(arial.ttf,8)"}));
}

// The dynamic gauge's range, followed value by value and drawn.
TEST(DynamicGaugeDrawing, RangeFollowsTheValuesAsDrawn)
{
    // A value other than 0 gets a margin of 15 % on both sides: 10 gives 8.5 to 11.5, and -20
    // gives -23 to -17. The value 0 gets 2 on either side. After 10, the value 100 moves just the
    // upper end, to 115; after 100, the value 10 gives its own range and keeps neither end. The
    // steps follow from the span: (115 - 8.5) / 6 = 17.75.
    const struct {
        const char* name;
        std::vector<double> values;
        const wchar_t* scale;
    } rows[] = {
        {"100 then 10", {100, 10}, L"setScale(8.5,11.5,0.5,0.25,0.05)"},
        {"10 then 100", {10, 100}, L"setScale(8.5,115,17.75,8.875,1.775)"},
        {"-20", {-20}, L"setScale(-23,-17,1,0.5,0.1)"},
        {"0", {0}, L"setScale(-2,2,0.6666666667,0.3333333333,0.06666666667)"},
        {"0 then 50", {0, 50}, L"setScale(-2,57.5,9.916666667,4.958333333,0.9916666667)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // One follower for the whole row, since the range after a value depends on the values
        // before it.
        controls::RangeFollower range({controls::LogLevel::Debug, true});
        Recorder recorder;
        RecordingHost host;
        for (double v : row.values) {
            ASSERT_OK(
                range.Calculate(CComVariant(v), L"G", [](controls::LogLevel, const std::wstring&) { return S_OK; }));
            // Drops the calls of earlier values, so the list ends up holding the last value's
            // drawing, which begins with its setScale.
            recorder->calls.clear();
            ASSERT_OK(controls::DrawDynamicGauge(
                recorder, Gauge(CComVariant(v), CComVariant(range.Low()), CComVariant(range.High())), host));
        }
        // The front of an empty vector is undefined, so the test has to stop here if nothing was
        // drawn.
        ASSERT_FALSE(recorder->Drawing().empty());
        EXPECT_EQ(recorder->Drawing().front(), row.scale);
    }
}

TEST(DynamicGaugeDrawing, LabelsOnlyTheEndsAndPointsBlack)
{
    Recorder recorder;
    RecordingHost host;
    ASSERT_OK(
        controls::DrawDynamicGauge(recorder, Gauge(CComVariant(L"12"), CComVariant(0.0), CComVariant(60.0)), host));
    // This dial is 148 high where the angular one is 145. The call is read from the full list
    // because Drawing leaves it out.
    EXPECT_EQ(recorder->calls.front(), L"createMeter(208,148,90,0,-1)");
    // Over 0 to 60 the main step is 10, so the labels 10 to 50 are replaced by a space, while 0
    // and 60 keep theirs. The value goes to the pointer as the text it was given as, and the
    // colour is the number 0, not the angular gauge's text.
    const std::vector<std::wstring> expected{
        L"setScale(0,60,10,5,1)", L"setLabelFormat({value|2})", L"setMeterOption(True,10)",    L"setLabelStyle(bold,8)",
        L"setTickLabel(10,' ')",  L"setTickLabel(20,' ')",      L"setTickLabel(30,' ')",       L"setTickLabel(40,' ')",
        L"setTickLabel(50,' ')",  L"addPointer('12',0)",        L"addText('12 °C',arial.ttf)",
    };
    EXPECT_EQ(recorder->Drawing(), expected);
}

TEST(DynamicGaugeDrawing, ValueThatIsNoNumberPointsAtNoValue)
{
    // Two spellings of a value that is no number. Neither leads to a scale call, although both
    // range ends are valid here.
    for (const wchar_t* text : {L"1.#QNAN", L"nan"}) {
        Recorder recorder;
        RecordingHost host;
        ASSERT_OK(
            controls::DrawDynamicGauge(recorder, Gauge(CComVariant(text), CComVariant(1.0), CComVariant(2.0)), host));
        EXPECT_EQ(recorder->Drawing(),
                  (std::vector<std::wstring>{L"addPointer(1.7E+308,0)", L"addText('NaN °C',arial.ttf)"}));
    }
    // A text that is no number but passes the test fails before the picture.
    Recorder recorder;
    RecordingHost host;
    EXPECT_HR(
        HResultFromErrorNumber(kErrTypeMismatch),
        controls::DrawDynamicGauge(recorder, Gauge(CComVariant(L"abc"), CComVariant(1.0), CComVariant(2.0)), host));
    EXPECT_FALSE(host.picture);
}

TEST(GaugeDrawings, DialsOfTheRealChartComponent)
{
    CComPtr<IChartApi> api;
    ASSERT_OK(chart::ChartApi::CreateInstance(nullptr, IID_IChartApi, reinterpret_cast<void**>(&api)));
    // Low limits this time, with the colours as decimal texts: 16711680 is FF0000 and 16776960 is
    // FFFF00.
    DataGaugeState angular = Gauge(CComVariant(61.5), CComVariant(0.0), CComVariant(100.0));
    angular.limitType = L"low_limit";
    angular.limitValues = {CComVariant(10.0), CComVariant(25.0), CComVariant()};
    angular.limitColours = {L" 16711680", L" 16776960", L""};
    RecordingHost host;
    ASSERT_OK(controls::DrawAngularGauge(api, angular, host));
    auto image = gdi::PictureSurface(host.picture);
    ASSERT_TRUE(image);
    // The height shows that the picture came from the right dial: 145 here, 148 for the dynamic
    // one below.
    EXPECT_EQ(image->Height(), 145);
    EXPECT_TRUE(MatchesGolden(*image, "angular_gauge", 8, 40));

    // The ends are those that the 15 % margin gives for 42.5: 42.5 - 6.375 = 36.125 and 42.5 +
    // 6.375 = 48.875. The same host is used, so this picture replaces the angular one.
    ASSERT_OK(
        controls::DrawDynamicGauge(api, Gauge(CComVariant(L"42.5"), CComVariant(36.125), CComVariant(48.875)), host));
    image = gdi::PictureSurface(host.picture);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->Height(), 148);
    EXPECT_TRUE(MatchesGolden(*image, "dynamic_gauge", 8, 40));
}

}  // namespace
}  // namespace wren::test
