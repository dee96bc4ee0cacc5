// The data gauge's dial on a recording chart component (the calls, for the value, range, limit and
// unit cases) and on the real one (the pictures below, inside and above the range and for NaN).

#include "controls/chart/DataGaugeDrawing.h"
#include "platform/automation/AutomationError.h"
#include "platform/chart/ChartApi.h"
#include "platform/gdi/Surface.h"
#include "platform/tests/GoldenImage.h"
#include "testsupport/HResultChecks.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace wren::test {
namespace {

using controls::DataGaugeState;

// Ten significant digits keep the expected strings short: 100/6 is recorded as 16.66666667 and
// 208.0 as 208. LONG arguments convert to double and come through here as well.
std::wstring Arg(double v)
{
    wchar_t buffer[64];
    std::swprintf(buffer, 64, L"%.10g", v);
    return buffer;
}

// Text is put in quotes so that the string ' 0' cannot be mistaken for the number 0. Other types
// go through VariantChangeType, which gives a double more digits than the overload above, hence
// 101.666666666667 in the pointer calls. A BSTR passed in must not be null, because its pointer
// goes straight into a std::wstring.
std::wstring Arg(const VARIANT& v)
{
    if (v.vt == VT_BSTR) return L"'" + std::wstring(v.bstrVal) + L"'";
    CComVariant text;
    if (FAILED(VariantChangeType(&text, &v, 0, VT_BSTR))) return L"?";
    return text.bstrVal;
}

// A chart component that records its meter calls and renders a 4 x 3 picture.
class RecordingChart : public CComObjectRootEx<CComSingleThreadModel>,
                       public IDispatchImpl<IChartApi>,
                       public IDispatchImpl<IMeterChart> {
public:
    BEGIN_COM_MAP(RecordingChart)
        COM_INTERFACE_ENTRY(IChartApi)
        COM_INTERFACE_ENTRY(IMeterChart)
    END_COM_MAP()

    std::vector<std::wstring> calls;
    // What renderImage returns. A failure code set before the drawing makes it fail at its last
    // step, after the other calls have been recorded.
    HRESULT renderResult = S_OK;

    STDMETHOD(createMeter)(double w, double h, VARIANT bg, LONG a, LONG b, IMeterChart** chart) override
    {
        // The object hands itself out as the meter, so calls on the component and on the meter
        // land in one list in their true order. The caller owns the returned reference, hence the
        // AddRef.
        Record(L"createMeter(" + Arg(w) + L"," + Arg(h) + L"," + Arg(bg) + L"," + Arg(a) + L"," + Arg(b) + L")");
        *chart = static_cast<IMeterChart*>(this);
        (*chart)->AddRef();
        return S_OK;
    }
    // Members that return E_NOTIMPL record nothing, so a drawing that used one would show it only
    // through the failure code, not in the compared calls.
    STDMETHOD(createXYChart)(double, double, VARIANT, LONG, LONG, IXYChart**) override { return E_NOTIMPL; }
    // Queries leave no entry in calls; otherwise the fixed number of set-up calls that Drawing()
    // skips would shift. The expected strings are built from the same kChartNoValue.
    STDMETHOD(get_noValue)(double* v) override
    {
        *v = kChartNoValue;
        return S_OK;
    }
    STDMETHOD(chartTime)(LONG, LONG, LONG, LONG, LONG, double, double*) override { return E_NOTIMPL; }
    // Echoes the code, so that a value obtained here turns up in a later recorded call as the code
    // that was asked for.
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
    STDMETHOD(setMeterGeometry)(double x, double y, double r, double a, double b) override
    {
        return Record(L"setMeterGeometry(" + Arg(x) + L"," + Arg(y) + L"," + Arg(r) + L"," + Arg(a) + L"," + Arg(b) +
                      L")");
    }
    // The unnamed arguments here and in setLabelStyle, addZone, addPointer and addText are not
    // recorded. Changing them in the drawing leaves the call lists equal; only the comparison with
    // stored pictures can reveal it.
    STDMETHOD(setMeterStyle)(VARIANT f, LONG w, VARIANT, VARIANT, VARIANT) override
    {
        return Record(L"setMeterStyle(" + Arg(f) + L"," + Arg(w) + L")");
    }
    STDMETHOD(setLabelStyle)(BSTR font, double size, VARIANT colour, double) override
    {
        return Record(L"setLabelStyle(" + std::wstring(font) + L"," + Arg(size) + L"," + Arg(colour) + L")");
    }
    STDMETHOD(setScale)(double lo, double hi, double a, double b, double c) override
    {
        return Record(L"setScale(" + Arg(lo) + L"," + Arg(hi) + L"," + Arg(a) + L"," + Arg(b) + L"," + Arg(c) + L")");
    }
    STDMETHOD(addZone)(double s, double e, double i, double o, VARIANT colour, VARIANT) override
    {
        return Record(L"addZone(" + Arg(s) + L"," + Arg(e) + L"," + Arg(i) + L"," + Arg(o) + L"," + Arg(colour) + L")");
    }
    STDMETHOD(setLabelFormat)(BSTR format) override { return Record(L"setLabelFormat(" + std::wstring(format) + L")"); }
    STDMETHOD(addPointer)(VARIANT value, VARIANT colour, LONG) override
    {
        return Record(L"addPointer(" + Arg(value) + L"," + Arg(colour) + L")");
    }
    STDMETHOD(addText)(double x, double y, BSTR text, BSTR font, double, VARIANT, LONG, double, VARIANT_BOOL) override
    {
        // The quotes make the leading blank visible: 42 is drawn as ' 42 degC' but -5 as '-5
        // degC', the minus sign taking the blank's place.
        return Record(L"addText(" + Arg(x) + L"," + Arg(y) + L",'" + std::wstring(text) + L"'," + font + L")");
    }
    STDMETHOD(tickValues)(VARIANT*) override { return E_NOTIMPL; }
    STDMETHOD(setTickLabel)(double, BSTR) override { return E_NOTIMPL; }
    STDMETHOD(setMeterOption)(VARIANT_BOOL, LONG) override { return E_NOTIMPL; }
    STDMETHOD(renderImage)(LONG format, VARIANT* bytes) override
    {
        // Recorded before the result is looked at, so a rendering that fails still appears in
        // calls.
        Record(L"renderImage(" + Arg(format) + L")");
        if (FAILED(renderResult)) return renderResult;
        // The bytes have to be a real PNG, because the drawing makes a picture of them for the
        // host. Its 4 x 3 size has nothing to do with the dial's.
        const std::vector<BYTE> png = gdi::Surface::Create(4, 3)->EncodePng();
        SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(png.size()));
        std::copy(png.begin(), png.end(), static_cast<BYTE*>(array->pvData));
        // Ownership of the array passes to the caller with the VARIANT, which frees it when
        // cleared. The old content is overwritten without being released, so the caller has to
        // pass an empty VARIANT.
        bytes->vt = VT_ARRAY | VT_UI1;
        bytes->parray = array;
        return S_OK;
    }

    // The calls from the scale on, without the fixed set-up.
    std::vector<std::wstring> Drawing() const
    {
        std::vector<std::wstring> out;
        // Skips createMeter, setMeterGeometry, setMeterStyle and the first setLabelStyle, which
        // FixedSetUpOfTheDial checks. The second setLabelStyle comes after setScale and stays in
        // the result. With four calls or fewer the result is empty. A new set-up call in the
        // drawing means changing this index and that test together.
        for (std::size_t i = 4; i < calls.size(); ++i) out.push_back(calls[i]);
        return out;
    }

private:
    HRESULT Record(std::wstring call)
    {
        calls.push_back(std::move(call));
        return S_OK;
    }
};

// Keeps the last picture and notes each host call in order, a null picture as "cleared". The order
// matters to the tests: "cleared" before "picture" shows that the old dial was removed before the
// new one arrived. LogError reports success, so a logged line does not end a drawing.
class RecordingHost final : public controls::DataGaugeHost {
public:
    void SetPicture(IPicture* p) override
    {
        picture = p;
        events.push_back(p ? L"picture" : L"cleared");
    }
    HRESULT LogError(const std::wstring& line) override
    {
        events.push_back(L"error " + line);
        return S_OK;
    }
    CComPtr<IPicture> picture;
    std::vector<std::wstring> events;
};

// The base state that the cases vary: value and range come from the caller, the rest is fixed.
DataGaugeState Gauge(CComVariant value, CComVariant lower, CComVariant upper)
{
    DataGaugeState state;
    state.value = value;
    state.lowerValue = lower;
    state.upperValue = upper;
    // The unit is a code given as text; it matches the first entry, which is why the expected
    // texts end in degC. A code found in no entry gives "Unknown Units".
    state.unitValue = CComVariant(L"32");
    state.entries = std::vector<controls::EnumerationEntry>{{L"degC", L"32", L"degC", L"degC"}, {}};
    state.pointerColour = L" 0";
    // A single empty limit and no limitType, so no addZone call is expected unless a case sets
    // type, values and colours itself.
    state.limitValues = {CComVariant()};
    state.limitColours = {L""};
    return state;
}

// A gauge with a value in range whose last read failed for the reason.
DataGaugeState ReadError(const std::wstring& reason)
{
    // Value and range are usable on purpose: the missing scale and the no-value pointer in the
    // expected calls can then come only from readError.
    DataGaugeState state = Gauge(CComVariant(42.0), CComVariant(0.0), CComVariant(100.0));
    state.readError = reason;
    return state;
}

TEST(DataGaugeDrawing, FixedSetUpOfTheDial)
{
    auto chart = MakeComObject<RecordingChart>();
    RecordingHost host;
    ASSERT_OK(controls::DrawDataGauge(chart, Gauge(CComVariant(42.0), CComVariant(0.0), CComVariant(100.0)), host));
    // Four calls, the same number that Drawing() leaves out; together the two checks cover the
    // whole list.
    const std::vector<std::wstring> setUp(chart->calls.begin(), chart->calls.begin() + 4);
    EXPECT_EQ(setUp, (std::vector<std::wstring>{L"createMeter(208,145,90,0,0)", L"setMeterGeometry(104,117,85,-90,90)",
                                                L"setMeterStyle(90,4)", L"setLabelStyle(arial.ttf,8,-65534)"}));
    EXPECT_EQ(chart->calls.back(), L"renderImage(2)");
    EXPECT_EQ(host.events, (std::vector<std::wstring>{L"cleared", L"picture"}));
}

TEST(DataGaugeDrawing, CallsForTheValueAndRangeCases)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        const char* name;
        DataGaugeState state;
        std::vector<std::wstring> drawing;
        std::vector<std::wstring> events;
    };
    // Formatted through the VARIANT overload, as addPointer does with its value; the double
    // overload could give different digits and the strings would not match.
    const std::wstring noValue = L"addPointer(" + Arg(CComVariant(kChartNoValue)) + L",' 0')";
    // The three steps of setScale are the range divided by 6, 12 and 60: 0 to 100 gives 16.67,
    // 8.33 and 1.67, and a reversed range gives them negative. A value outside the range puts the
    // pointer one smallest step past the nearer end, so 150 becomes 100 + 1.67 = 101.67 and -5
    // becomes -1.67, while the text keeps the received value. With equal ends the steps are 0 and
    // the pointer stays at 5. If value or range is not a number, setScale is not called.
    const Row rows[] = {
        {"inside the range",
         Gauge(CComVariant(42.0), CComVariant(0.0), CComVariant(100.0)),
         {L"setScale(0,100,16.66666667,8.333333333,1.666666667)", L"setLabelStyle(arial.ttf,8,-65534)",
          L"setLabelFormat({value|2})", L"addPointer(42,' 0')", L"addText(100,130,' 42 degC',arialbd.ttf)",
          L"renderImage(2)"},
         {L"cleared", L"picture"}},
        {"value NaN",
         Gauge(CComVariant(L"NaN"), CComVariant(0.0), CComVariant(100.0)),
         {noValue, L"addText(100,130,'NaN degC',arialbd.ttf)", L"renderImage(2)"},
         {L"cleared", L"picture"}},
        {"floating value that is no number",
         Gauge(CComVariant(nan), CComVariant(0.0), CComVariant(100.0)),
         {noValue, L"addText(100,130,'NaN degC',arialbd.ttf)", L"renderImage(2)"},
         {L"cleared", L"picture"}},
        {"value with a dollar",
         Gauge(CComVariant(L"$12"), CComVariant(0.0), CComVariant(100.0)),
         {noValue, L"addText(100,130,'NaN degC',arialbd.ttf)", L"renderImage(2)"},
         {L"cleared", L"picture"}},
        {"a range end NaN",
         Gauge(CComVariant(42.0), CComVariant(L"NaN"), CComVariant(100.0)),
         {noValue, L"addText(100,130,' 42 degC',arialbd.ttf)", L"renderImage(2)"},
         {L"cleared", L"picture"}},
        {"150 on 0 to 100: the pointer past the end, the text as received",
         Gauge(CComVariant(150.0), CComVariant(0.0), CComVariant(100.0)),
         {L"setScale(0,100,16.66666667,8.333333333,1.666666667)", L"setLabelStyle(arial.ttf,8,-65534)",
          L"setLabelFormat({value|2})", L"addPointer(101.666666666667,' 0')",
          L"addText(100,130,' 150 degC',arialbd.ttf)", L"renderImage(2)"},
         {L"cleared", L"picture"}},
        {"reversed range 100 to 0, value 150",
         Gauge(CComVariant(150.0), CComVariant(100.0), CComVariant(0.0)),
         {L"setScale(100,0,-16.66666667,-8.333333333,-1.666666667)", L"setLabelStyle(arial.ttf,8,-65534)",
          L"setLabelFormat({value|2})", L"addPointer(101.666666666667,' 0')",
          L"addText(100,130,' 150 degC',arialbd.ttf)", L"renderImage(2)"},
         {L"cleared", L"picture"}},
        {"reversed range 100 to 0, value -5",
         Gauge(CComVariant(-5.0), CComVariant(100.0), CComVariant(0.0)),
         {L"setScale(100,0,-16.66666667,-8.333333333,-1.666666667)", L"setLabelStyle(arial.ttf,8,-65534)",
          L"setLabelFormat({value|2})", L"addPointer(-1.66666666666667,' 0')",
          L"addText(100,130,'-5 degC',arialbd.ttf)", L"renderImage(2)"},
         {L"cleared", L"picture"}},
        {"large range end: exponent labels and a log line",
         Gauge(CComVariant(5.0), CComVariant(-10000.0), CComVariant(10.0)),
         {L"setScale(-10000,10,1668.333333,834.1666667,166.8333333)", L"setLabelStyle(arial.ttf,8,-65534)",
          L"setLabelFormat({value|e3})", L"addPointer(5,' 0')", L"addText(100,130,' 5 degC',arialbd.ttf)",
          L"renderImage(2)"},
         {L"error entered =10", L"cleared", L"picture"}},
        {"ends of 9999 keep two decimals",
         Gauge(CComVariant(5.0), CComVariant(-9999.0), CComVariant(9999.0)),
         {L"setScale(-9999,9999,3333,1666.5,333.3)", L"setLabelStyle(arial.ttf,8,-65534)", L"setLabelFormat({value|2})",
          L"addPointer(5,' 0')", L"addText(100,130,' 5 degC',arialbd.ttf)", L"renderImage(2)"},
         {L"cleared", L"picture"}},
        {"lower equal to upper",
         Gauge(CComVariant(7.0), CComVariant(5.0), CComVariant(5.0)),
         {L"setScale(5,5,0,0,0)", L"setLabelStyle(arial.ttf,8,-65534)", L"setLabelFormat({value|2})",
          L"addPointer(5,' 0')", L"addText(100,130,' 7 degC',arialbd.ttf)", L"renderImage(2)"},
         {L"cleared", L"picture"}},
        {"a failed read: no scale and no value, the reason broken to fit the dial",
         ReadError(L"Read Error: The device does not implement the command"),
         {noValue, L"addText(100,66,'Read Error',arialbd.ttf)", L"addText(100,80,'The device does not',arialbd.ttf)",
          L"addText(100,94,'implement the command',arialbd.ttf)", L"renderImage(2)"},
         {L"cleared", L"picture"}},
        {"a failed read without the device's answer",
         ReadError(L"Read Error"),
         {noValue, L"addText(100,94,'Read Error',arialbd.ttf)", L"renderImage(2)"},
         {L"cleared", L"picture"}},
    };
    // Chart and host are made anew for each row because their lists only grow. A failed ASSERT_OK
    // ends the test at that row, whereas a differing list lets the later rows run.
    for (const Row& row : rows) {
        auto chart = MakeComObject<RecordingChart>();
        RecordingHost host;
        ASSERT_OK(controls::DrawDataGauge(chart, row.state, host)) << row.name;
        EXPECT_EQ(chart->Drawing(), row.drawing) << row.name;
        EXPECT_EQ(host.events, row.events) << row.name;
    }
}

// Each limit closes a zone that starts at the previous limit, or at the lower range end for the
// first: 20 and 35 on a range from 0 give 0 to 20 and 20 to 35. High limits give the same zones
// and colours but in reverse order, and a type that is neither gives none.
TEST(DataGaugeDrawing, ZonesInLimitOrderAndTheUnknownUnit)
{
    struct Row {
        const char* name;
        const wchar_t* type;
        std::vector<std::wstring> zones;
    };
    const Row rows[] = {
        {"low limits", L"low_limit", {L"addZone(0,20,73,80,' 16711680')", L"addZone(20,35,73,80,' 65280')"}},
        {"high limits", L"high_limit", {L"addZone(20,35,73,80,' 65280')", L"addZone(0,20,73,80,' 16711680')"}},
        {"other type", L"limit", {}},
    };
    for (const Row& row : rows) {
        DataGaugeState state = Gauge(CComVariant(42.0), CComVariant(0.0), CComVariant(100.0));
        state.limitType = row.type;
        // The second limit is text and must still arrive as the number 35; the empty last one adds
        // no zone.
        state.limitValues = {CComVariant(20.0), CComVariant(L"35"), CComVariant()};
        state.limitColours = {L" 16711680", L" 65280", L""};
        state.unitValue = CComVariant(L"99");
        auto chart = MakeComObject<RecordingChart>();
        RecordingHost host;
        ASSERT_OK(controls::DrawDataGauge(chart, state, host)) << row.name;
        std::vector<std::wstring> zones;
        for (const std::wstring& call : chart->calls) {
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test. It keeps the order of the calls, which is what tells low from high limits.
            if (call.rfind(L"addZone", 0) == 0) zones.push_back(call);
        }
        EXPECT_EQ(zones, row.zones) << row.name;
        // The last call is renderImage, so the one before it is the value text.
        EXPECT_EQ(chart->calls[chart->calls.size() - 2], L"addText(100,130,' 42 Unknown Units',arialbd.ttf)");
    }
}

TEST(DataGaugeDrawing, FailuresLeaveThePictureAsTheyFoundIt)
{
    struct Row {
        const char* name;
        DataGaugeState state;
        HRESULT render;
        HRESULT expected;
        std::vector<std::wstring> events;
    };
    DataGaugeState fewerLimits = Gauge(CComVariant(42.0), CComVariant(0.0), CComVariant(100.0));
    fewerLimits.limitType = L"low_limit";
    fewerLimits.limitValues = {CComVariant(20.0), CComVariant(35.0), CComVariant()};
    // One colour for three values: the drawing has to report the subscript error, not read past
    // the end of the list.
    fewerLimits.limitColours = {L""};  // a later definition without limits
    DataGaugeState nullUnit = Gauge(CComVariant(42.0), CComVariant(0.0), CComVariant(100.0));
    // Clear frees the string "32" held so far; overwriting vt alone would leak it.
    nullUnit.unitValue.Clear();
    nullUnit.unitValue.vt = VT_NULL;
    // The first three rows fail before the host is touched, so the previous dial stays and no
    // event is noted. In the last row the picture has already been cleared when rendering fails,
    // and nothing takes its place.
    const Row rows[] = {
        {"value text that is no number",
         Gauge(CComVariant(L"abc"), CComVariant(0.0), CComVariant(100.0)),
         S_OK,
         HResultFromErrorNumber(kErrTypeMismatch),
         {}},
        {"fewer limit colours than limit values",
         fewerLimits,
         S_OK,
         HResultFromErrorNumber(kErrSubscriptOutOfRange),
         {}},
        {"null unit", nullUnit, S_OK, HResultFromErrorNumber(kErrInvalidUseOfNull), {}},
        {"rendering fails after the picture was cleared",
         Gauge(CComVariant(1.0), CComVariant(0.0), CComVariant(2.0)),
         E_OUTOFMEMORY,
         E_OUTOFMEMORY,
         {L"cleared"}},
    };
    for (const Row& row : rows) {
        auto chart = MakeComObject<RecordingChart>();
        chart->renderResult = row.render;
        RecordingHost host;
        EXPECT_HR(row.expected, controls::DrawDataGauge(chart, row.state, host)) << row.name;
        EXPECT_EQ(host.events, row.events) << row.name;
    }
}

// Blanks are skipped even between digits, so "1 000" is 1000, and reading stops at the first
// character that cannot continue the number: "3.1.4" gives 3.1 and "2e" gives 2. Text without a
// leading number gives 0 and no error, whereas DrawDataGauge rejects "abc" as a value with a type
// mismatch.
TEST(DataGaugeDrawing, LeadingNumberOfTheValueText)
{
    const std::pair<const wchar_t*, double> rows[] = {
        {L"42", 42}, {L" 101.5", 101.5}, {L"-1.5e3", -1500}, {L"12abc", 12}, {L"abc", 0},
        {L"", 0},    {L"1 000", 1000},   {L"3.1.4", 3.1},    {L"-", 0},      {L"2e", 2},
    };
    for (const auto& [text, number] : rows) EXPECT_DOUBLE_EQ(controls::LeadingNumber(text), number) << text;
}

// The dial as the real chart component draws it.
TEST(DataGaugeDrawing, DialsBelowInsideAboveTheRangeAndForNaN)
{
    CComPtr<IChartApi> api;
    ASSERT_OK(chart::ChartApi::CreateInstance(nullptr, IID_IChartApi, reinterpret_cast<void**>(&api)));
    struct Row {
        const char* golden;
        CComVariant value;
    };
    // The range is 0 to 100 for all rows, so -20 and 150 lie outside it. "1.#QNAN" is how older
    // Microsoft C runtimes print a quiet NaN.
    const Row rows[] = {
        {"gauge_below_range", CComVariant(-20.0)},
        {"gauge_inside_range", CComVariant(61.5)},
        {"gauge_above_range", CComVariant(150.0)},
        {"gauge_nan", CComVariant(L"1.#QNAN")},
        // An earlier value and the range are there, the last read failed: only its reason shows.
        {"gauge_read_error", CComVariant(61.5)},
    };
    for (const Row& row : rows) {
        DataGaugeState state = Gauge(row.value, CComVariant(0.0), CComVariant(100.0));
        // Tied to the golden's name: renaming that row without changing this comparison would draw
        // the ordinary dial for 61.5.
        if (std::string(row.golden) == "gauge_read_error") state.readError = L"Read Error: The device did not answer";
        state.limitType = L"low_limit";
        state.limitValues = {CComVariant(10.0), CComVariant(25.0), CComVariant()};
        state.limitColours = {L" 16711680", L" 16776960", L""};
        // The same zero as ' 0' in the other tests, here in Basic's hexadecimal notation.
        state.pointerColour = L"&H0";
        RecordingHost host;
        ASSERT_OK(controls::DrawDataGauge(api, state, host)) << row.golden;
        ASSERT_TRUE(host.picture) << row.golden;
        const auto image = gdi::PictureSurface(host.picture);
        ASSERT_TRUE(image);
        // The real component has to deliver the size that createMeter was given, 208 by 145.
        EXPECT_EQ(image->Width(), 208);
        EXPECT_EQ(image->Height(), 145);
        EXPECT_TRUE(MatchesGolden(*image, row.golden, 8, 40));
    }
}

}  // namespace
}  // namespace wren::test
