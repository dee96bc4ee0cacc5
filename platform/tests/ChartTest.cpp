// The chart component: scale ticks, label formats, chart time, colours and series out of VARIANTs,
// axis layout, missing values, degenerate input, and the rendered meter and XY pictures.

#include "platform/automation/ComBstr.h"
#include "platform/automation/ComVariant.h"
#include "platform/chart/ChartApi.h"
#include "platform/chart/ChartValues.h"
#include "platform/chart/MeterChart.h"
#include "platform/chart/PlotAreaNote.h"
#include "platform/chart/XYChart.h"
#include "platform/tests/GoldenImage.h"
#include "testsupport/HResultChecks.h"

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <utility>

namespace wren::test {
namespace {

using chart::kMostTicks;
// Input that is no number. It is unequal even to itself, so no expected value can be checked
// against it; in the "5 to 5" row of the meter ticks it only fills a column that is not read.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

CComVariant Number(double v) { return CComVariant(v); }
// A value with its top bit set, such as 0xFF000000, does not fit a LONG as a positive number, so
// callers cast it and it travels as a negative one.
CComVariant Colour(LONG v) { return CComVariant(static_cast<int>(v)); }

// A VARIANT array of the given elements (numbers, texts, empties).
CComVariant VariantArray(const std::vector<CComVariant>& elements)
{
    SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(elements.size()));
    for (LONG i = 0; i < static_cast<LONG>(elements.size()); ++i) {
        // SafeArrayPutElement stores a copy of the VARIANT, texts included, so the array does not
        // depend on the vector once this loop is done. The const_cast is there because the
        // function takes a plain void pointer; it does not change the element.
        SafeArrayPutElement(array, &i, const_cast<CComVariant*>(&elements[static_cast<std::size_t>(i)]));
    }
    CComVariant v;
    // Setting the type and the pointer by hand makes v the owner: its destructor clears the
    // VARIANT and the array with it. For that reason the array is not destroyed here.
    v.vt = VT_ARRAY | VT_VARIANT;
    v.parray = array;
    return v;
}

CComVariant DoubleArray(const std::vector<double>& values)
{
    std::vector<CComVariant> elements;
    for (double d : values) elements.emplace_back(d);
    return VariantArray(elements);
}

std::vector<double> Doubles(const VARIANT& array)
{
    std::vector<double> out;
    // Any other type gives an empty vector, the same as an array without elements. A test that
    // must tell the two apart has to check vt as well, as the meter tick test does.
    if (array.vt != (VT_ARRAY | VT_R8)) return out;
    // The upper bound starts below the lower one, so an array without elements gives no turn of
    // the loop.
    LONG lower = 0, upper = -1;
    SafeArrayGetLBound(array.parray, 1, &lower);
    SafeArrayGetUBound(array.parray, 1, &upper);
    for (LONG i = lower; i <= upper; ++i) {
        double d = 0;
        SafeArrayGetElement(array.parray, &i, &d);
        out.push_back(d);
    }
    return out;
}

std::vector<BYTE> Bytes(const VARIANT& array)
{
    std::vector<BYTE> out;
    if (array.vt != (VT_ARRAY | VT_UI1)) return out;
    LONG upper = -1;
    SafeArrayGetUBound(array.parray, 1, &upper);
    void* data = nullptr;
    // The data pointer holds only until SafeArrayUnaccessData, so the bytes are copied out between
    // the two calls.
    SafeArrayAccessData(array.parray, &data);
    // The lower bound is taken as 0, which makes the length the upper bound plus one: bytes 0 to
    // 99 are 100 bytes. An upper bound of -1 gives an empty vector.
    out.assign(static_cast<BYTE*>(data), static_cast<BYTE*>(data) + upper + 1);
    SafeArrayUnaccessData(array.parray);
    return out;
}

// The decoded picture of a chart's renderImage(2).
template <class Chart>
std::shared_ptr<gdi::Surface> Render(Chart* chart)
{
    CComVariant bytes;
    // An ASSERT macro returns from its function without a value and so cannot stand in one that
    // gives a result. A failure is recorded here and the run goes on, which is why callers check
    // the returned picture before they use it.
    EXPECT_OK(chart->renderImage(kChartImagePng, &bytes));
    return gdi::Surface::Decode(Bytes(bytes));
}

CComPtr<IChartApi> Api()
{
    CComPtr<IChartApi> api;
    // The address of the empty smart pointer receives the new object together with its reference,
    // so api owns it. The null first argument means that there is no outer object.
    EXPECT_OK(chart::ChartApi::CreateInstance(nullptr, IID_IChartApi, reinterpret_cast<void**>(&api)));
    return api;
}

// ---------------------------------------------------------------------------------------------
// Values.

TEST(ChartValues, ScaleTicksRunFromTheLowerEndOnePerStep)
{
    struct Row {
        const char* name;
        double lower, upper, step;
        std::vector<double> ticks;
    };
    // The ends alone set the direction and the step counts by its size: 100 to 0 gives 100, 50, 0
    // for a step of -50 as for 50. Counting starts at the first end, so 0 to 10 by 3 stops at 9,
    // as 12 would be past the end. Equal ends give their one value even with step 0; otherwise a
    // zero step, a value that is no number or more steps than the limit gives an empty list.
    const Row rows[] = {
        {"rising", 0, 100, 50, {0, 50, 100}},
        {"uneven end", 0, 10, 3, {0, 3, 6, 9}},
        {"reversed ends, negative step", 100, 0, -50, {100, 50, 0}},
        {"reversed ends, positive step", 100, 0, 50, {100, 50, 0}},
        {"rising ends, negative step", 0, 100, -50, {0, 50, 100}},
        {"equal ends", 5, 5, 0, {5}},
        {"zero step", 0, 100, 0, {}},
        {"no number as step", 0, 100, kNaN, {}},
        {"no number as end", kNaN, 100, 10, {}},
        {"noValue as end", 0, kChartNoValue, 10, {}},
        {"too many steps", 0, 1, 1.0 / (kMostTicks + 1), {}},
        {"negative range", -10, 10, 10, {-10, 0, 10}},
    };
    for (const Row& row : rows) {
        const std::vector<double> ticks = chart::ScaleTicks(row.lower, row.upper, row.step);
        // The sizes have to agree before the loop, which reads both vectors with the same index.
        ASSERT_EQ(ticks.size(), row.ticks.size()) << row.name;
        for (std::size_t i = 0; i < ticks.size(); ++i) EXPECT_NEAR(ticks[i], row.ticks[i], 1e-9) << row.name;
    }
    // Sixty micro steps of a sixth of the span reach the upper end despite rounding.
    const std::vector<double> micro = chart::ScaleTicks(0, 100, 100.0 / 60);
    // Sixty steps make 61 ticks, as both ends count. Losing the last one to rounding would show
    // here as 60.
    ASSERT_EQ(micro.size(), 61u);
    EXPECT_NEAR(micro.back(), 100, 1e-9);
}

TEST(ChartValues, AxisTicksStandAtWholeMultiplesOfTheStep)
{
    struct Row {
        const char* name;
        double lower, upper, step;
        std::vector<double> ticks;
    };
    // Unlike ScaleTicks, the ticks do not start at the first end: 3 to 97 by 20 gives 20, 40, 60,
    // 80 and not 3, 23, 43. Reversed ends list the same values falling. An end a rounding error
    // above 0.3 still keeps its tick at 0.3. In the chart time row the range starts at 3899999897,
    // and the next multiple of 360 is 3900000240. A step of 1/kMostTicks on 0 to 1 would need
    // kMostTicks + 1 ticks and gives none.
    const Row rows[] = {
        {"ends on multiples", 0, 100, 20, {0, 20, 40, 60, 80, 100}},
        {"ends off the multiples", 3, 97, 20, {20, 40, 60, 80}},
        {"negative range", -97, -3, 20, {-80, -60, -40, -20}},
        {"across zero", -13, 27, 10, {-10, 0, 10, 20}},
        {"fractional step", 0.05, 0.37, 0.1, {0.1, 0.2, 0.3}},
        {"fractional negative ends", -1.3, -0.25, 0.25, {-1.25, -1, -0.75, -0.5, -0.25}},
        {"uneven step", 1, 10, 3, {3, 6, 9}},
        {"reversed ends", 97, 3, 20, {80, 60, 40, 20}},
        {"negative step", 3, 97, -20, {20, 40, 60, 80}},
        {"end a rounding error off a multiple", 0.30000000000000004, 0.7, 0.1, {0.3, 0.4, 0.5, 0.6, 0.7}},
        {"no multiple between the ends", 21, 39, 20, {}},
        {"chart times", 3899999880.0 + 17, 3899999880.0 + 1097, 360, {3900000240.0, 3900000600.0, 3900000960.0}},
        {"equal ends", 5, 5, 0, {5}},
        {"zero step", 0, 100, 0, {}},
        {"no number as step", 0, 100, kNaN, {}},
        {"noValue as end", 0, kChartNoValue, 10, {}},
        {"too many ticks", 0, 1, 1.0 / kMostTicks, {}},
    };
    for (const Row& row : rows) {
        const std::vector<double> ticks = chart::AxisTicks(row.lower, row.upper, row.step);
        ASSERT_EQ(ticks.size(), row.ticks.size()) << row.name;
        for (std::size_t i = 0; i < ticks.size(); ++i) EXPECT_NEAR(ticks[i], row.ticks[i], 1e-9) << row.name;
    }
    // Zero between negative and positive ends is +0 (no "-0" label).
    const std::vector<double> zero = chart::AxisTicks(-5, 5, 5);
    ASSERT_EQ(zero.size(), 3u);
    // Only the sign bit tells the two zeros apart; -0 equals 0 in a comparison and would pass the
    // checks above.
    EXPECT_FALSE(std::signbit(zero[1]));
}

TEST(PlotAreaNote, TravelsInThePngAndRefusesWhatItCannotRead)
{
    chart::ChartCanvas canvas(40, 30);
    const std::vector<unsigned char> png = canvas.Png();
    // A picture straight from the canvas carries no note, so the area found further down can only
    // come from WithPlotArea.
    EXPECT_FALSE(chart::PlotAreaOf(png));
    // These numbers are exact in binary, so they must come back equal and are compared without a
    // tolerance.
    const std::vector<unsigned char> noted = chart::WithPlotArea(png, {12.5, 3, 20, 17.25});
    const auto plot = chart::PlotAreaOf(noted);
    ASSERT_TRUE(plot);
    EXPECT_EQ(plot->x, 12.5);
    EXPECT_EQ(plot->y, 3);
    EXPECT_EQ(plot->width, 20);
    EXPECT_EQ(plot->height, 17.25);
    const auto image = gdi::Surface::Decode(noted);  // still an image the picture loader reads
    ASSERT_TRUE(image);
    EXPECT_EQ(image->Width(), 40);

    struct Row {
        const char* name;
        std::vector<unsigned char> bytes;
    };
    std::vector<unsigned char> cut = noted;
    // A PNG opens with 8 signature bytes and an IHDR chunk of 25, so the next chunk starts at byte
    // 33. Keeping 60 bytes cuts 27 bytes into it.
    cut.resize(60);
    std::vector<unsigned char> lying = noted;
    // Bytes 33 to 36 hold the chunk's length, high byte first, so 0x7F in byte 35 claims at least
    // 32512 bytes. The reader has to compare the length with what is there before it follows it.
    lying[35] = 0x7F;  // the note's length reaches beyond the bytes
    // Three rows also pass through WithPlotArea: whatever it makes of bytes that are no PNG, of a
    // width of 0 or of a NaN, PlotAreaOf must find no area in the result.
    const Row rows[] = {
        {"no PNG", chart::WithPlotArea({'B', 'M', 1, 2, 3}, {1, 1, 1, 1})},
        {"cut inside the note", cut},
        {"length beyond the end", lying},
        {"empty plot", chart::WithPlotArea(png, {0, 0, 0, 10})},
        {"no number", chart::WithPlotArea(png, {kNaN, 0, 10, 10})},
    };
    for (const Row& row : rows) EXPECT_FALSE(chart::PlotAreaOf(row.bytes)) << row.name;
}

// Chart texts in characters the chart's font lacks (a translated axis title) drew as boxes.
TEST(ChartText, CharactersTheFontLacksDrawFromAFallbackFace)
{
    // Each text gets a fresh canvas of the same size and is drawn at the same place, so two
    // results differ only by the glyph.
    auto drawn = [](const std::wstring& text) {
        chart::ChartCanvas canvas(30, 20);
        canvas.Text(2, 2, text, chart::ChartFont{}, 7);
        return canvas.Png();
    };
    const auto box = drawn(L"\u0378");  // no character: the missing-glyph box
    // An ideograph, an Arabic letter and a symbol, as one fallback face need not have all three.
    // The check is only that the picture is not the box; it does not say which face was used.
    for (const wchar_t* text : {L"\u6E29", L"\u0639", L"\u2622"}) {
        EXPECT_NE(drawn(text), box) << static_cast<unsigned>(text[0]);
    }
    chart::ChartCanvas canvas(30, 20);
    double latin = 0, mixed = 0, height = 0;
    canvas.Measure(L"AB", chart::ChartFont{}, &latin, &height);
    canvas.Measure(L"AB\u6E29", chart::ChartFont{}, &mixed, &height);
    // Measure has to count the fallback character as drawing does. If it were skipped, mixed would
    // equal latin, and a title would be placed by too small a width.
    EXPECT_GT(mixed, latin + 5);  // the ideograph is about one em wide
}

TEST(ChartValues, LabelFormats)
{
    // A valid date, so the optional can be read without a check. Its hour, minute and second of
    // 16, 5 and 7 differ and show whether the format fills in leading zeros.
    const double time = *chart::ChartTimeOf(2026, 12, 14, 16, 5, 7);
    struct Row {
        const wchar_t* format;
        double value;
        const wchar_t* text;
    };
    // A plain digit gives the decimals, e3 and P4 give three and four significant digits. An exact
    // tie goes to the even digit: 2.5 becomes 2 and 1.25 becomes 1.2. The nearest double to 12.345
    // lies just above the tie and becomes 12.35. P4 does not change to exponents: 123456789
    // becomes 123500000. A value that is missing or no number fills its field with nothing, while
    // an unknown or unclosed field is left as it stands.
    const Row rows[] = {
        {L"{value|2}", 12.345, L"12.35"},
        {L"{value|2}", -0.5, L"-0.50"},
        {L"{value|0}", 2.5, L"2"},
        {L"{value|e3}", 12000, L"1.20e+4"},
        {L"{value|e3}", -0.00012, L"-1.20e-4"},
        {L"{value|P4}", 12.3456, L"12.35"},
        {L"{value|P4}", 0.000123456, L"0.0001235"},
        {L"{value|P4}", 123456789, L"123500000"},
        {L"{value}", 2.5, L"2.5"},
        {L"{value|hh:nn:ss}", time, L"16:05:07"},
        {L"{value|yyyy-mm-dd}", time, L"2026-12-14"},
        {L"{value|2}", kChartNoValue, L""},
        {L"{value|2}", kNaN, L""},
        {L"Software: <*bgColor=FFCCCC*> {value|2} ", 3, L"Software: <*bgColor=FFCCCC*> 3.00 "},
        {L"{value|1} and {value|0}", 1.25, L"1.2 and 1"},
        {L"{other} {value", 1, L"{other} {value"},
        {L"", 1, L""},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(chart::FormatChartValue(row.value, row.format), row.text) << row.format << " " << row.value;
    }
}

TEST(ChartValues, ChartTimeCountsSecondsFromTheFirstDay)
{
    // The result is an optional, and comparing it with a plain number also fails if it is empty.
    // Day 0 is 30 December 1899, so a day and a second and a half later is 86400 + 1.5 = 86401.5.
    EXPECT_EQ(chart::ChartTimeOf(1899, 12, 30, 0, 0, 0), 0.0);
    EXPECT_EQ(chart::ChartTimeOf(1899, 12, 31, 0, 0, 1.5), 86401.5);
    EXPECT_EQ(chart::ChartTimeOf(1899, 12, 29, 0, 0, 0), -86400.0);
    // A year of two digits is refused and not read as 1999.
    EXPECT_FALSE(chart::ChartTimeOf(99, 1, 1, 0, 0, 0));
    // 2024 has a 29 February between the two dates and 2023 has not, hence two days against one.
    EXPECT_EQ(*chart::ChartTimeOf(2024, 3, 1, 0, 0, 0) - *chart::ChartTimeOf(2024, 2, 28, 0, 0, 0), 2 * 86400.0);
    EXPECT_EQ(*chart::ChartTimeOf(2023, 3, 1, 0, 0, 0) - *chart::ChartTimeOf(2023, 2, 28, 0, 0, 0), 86400.0);
    EXPECT_FALSE(chart::ChartTimeOf(2026, 2, 29, 0, 0, 0));
    EXPECT_FALSE(chart::ChartTimeOf(2026, 13, 1, 0, 0, 0));
    EXPECT_FALSE(chart::ChartTimeOf(2026, 1, 1, 24, 0, 0));
    // The year 1850 lies before day 0, so its time is negative. Day and time of day must then be
    // split downwards: -1 is the last second of the day before, day -1 plus 86399 seconds, and not
    // day 0 less one second. The last second of a year would also show a rounding up, since each
    // field would change.
    for (const auto& [y, text] : {std::pair{1999, L"1999-12-31 23:59:59"}, std::pair{1850, L"1850-12-31 23:59:59"}}) {
        const double t = *chart::ChartTimeOf(y, 12, 31, 23, 59, 59);
        EXPECT_EQ(chart::FormatChartValue(t, L"{value|yyyy-mm-dd hh:nn:ss}"), text);
    }

    double viaApi = 0;
    EXPECT_OK(Api()->chartTime(2026, 12, 14, 16, 5, 7, &viaApi));
    EXPECT_EQ(viaApi, *chart::ChartTimeOf(2026, 12, 14, 16, 5, 7));
    // Where ChartTimeOf gives an empty optional, the interface answers with E_INVALIDARG; 2026 has
    // no 30 February.
    EXPECT_HR(E_INVALIDARG, Api()->chartTime(2026, 2, 30, 0, 0, 0, &viaApi));
}

TEST(ChartValues, ColoursFromNumbersAndTexts)
{
    struct Row {
        const char* name;
        CComVariant value;
        std::optional<std::uint32_t> colour;
    };
    // The top byte of the input is transparency and that of the result is opacity, so one is 255
    // less the other: 0x80 becomes 0x7F and 0xFF becomes 0. By that rule -1 would be fully
    // transparent white, but it stands for the default and gives no colour. The palette's text
    // colour gives opaque black and does not follow the rule either. 16711680 is 0xFF0000.
    const Row rows[] = {
        {"red as number", Colour(16711680), 0xFFFF0000u},
        {"red as decimal text with blank", CComVariant(L" 16711680"), 0xFFFF0000u},
        {"black as hexadecimal text", CComVariant(L"&H0"), 0xFF000000u},
        {"hexadecimal text", CComVariant(L"&HFF00"), 0xFF00FF00u},
        {"default", Colour(-1), std::nullopt},
        {"transparent", Colour(static_cast<LONG>(0xFF000000u)), 0x00000000u},
        {"palette text colour", Colour(kChartTextColour), 0xFF000000u},
        {"half transparent", Colour(static_cast<LONG>(0x80FFFFFFu)), 0x7FFFFFFFu},
        {"no number", CComVariant(L"red"), std::nullopt},
        {"empty", CComVariant(), std::nullopt},
    };
    for (const Row& row : rows) EXPECT_EQ(chart::ColourOf(row.value), row.colour) << row.name;
}

TEST(ChartValues, SeriesTurnWhatIsNoNumberIntoGaps)
{
    // The text "2" counts as a number; the text "NaN", an empty element and the chart's own mark
    // for no value all become that mark. No element is dropped, as the later ones would then move
    // to an earlier point.
    const CComVariant array = VariantArray({CComVariant(1.5), CComVariant(L"2"), CComVariant(L"NaN"), CComVariant(),
                                            CComVariant(kChartNoValue), CComVariant(7)});
    const std::vector<double> series = chart::SeriesOf(array);
    const std::vector<double> expected = {1.5, 2, kChartNoValue, kChartNoValue, kChartNoValue, 7};
    // The vectors can be compared whole because a gap is kChartNoValue, which equals itself. With
    // NaN as the mark, two equal series would differ.
    EXPECT_EQ(series, expected);

    // By reference, as the trends pass their histories.
    CComVariant byReference;
    // A VARIANT by reference owns nothing, so clearing it leaves the array alone. The array has to
    // outlive it.
    byReference.vt = VT_BYREF | VT_VARIANT;
    byReference.pvarVal = const_cast<CComVariant*>(&array);
    EXPECT_EQ(chart::SeriesOf(byReference), expected);

    // A single number is no series: the result is empty and not one point long.
    EXPECT_TRUE(chart::SeriesOf(CComVariant(3)).empty());
    EXPECT_TRUE(chart::SeriesOf(VariantArray({})).empty());
}

// ---------------------------------------------------------------------------------------------
// Meter.

class MeterFixture : public ::testing::Test {
protected:
    // Gives a dial without a scale, which has no ticks yet, so a test calls setScale before it
    // asks for ticks or labels. The geometry puts the centre at 104, 117 with radius 85 and lets
    // the scale run over the half circle from -90 to 90 degrees.
    CComPtr<IMeterChart> Dial(LONG background = 0xE6E6E6)
    {
        CComPtr<IMeterChart> meter;
        EXPECT_OK(api->createMeter(208, 145, Colour(background), 0, 0, &meter));
        EXPECT_OK(meter->setMeterGeometry(104, 117, 85, -90, 90));
        EXPECT_OK(meter->setLabelStyle(CComBSTR(L"arial.ttf"), 8, Colour(kChartTextColour), 0));
        return meter;
    }
    // Reaches TickLabelsForTesting, which is called on the class and not through the interface.
    // The cast is not checked at run time and holds only for a meter made by this API. The pointer
    // adds no reference, so the caller's smart pointer has to stay alive.
    static chart::MeterChart* Inside(IMeterChart* meter) { return static_cast<chart::MeterChart*>(meter); }

    // The test framework builds a new fixture for each test, so no two tests share this object.
    CComPtr<IChartApi> api = Api();
};

TEST_F(MeterFixture, TickValuesListOneTickPerMicroStepFromTheLowerEnd)
{
    struct Row {
        const char* name;
        double lower, upper;
        std::size_t count;
        double first, tenth, last;
    };
    // The micro step is a sixtieth of the span, so 61 ticks come out, and the tick at index 10
    // lies a sixth of the span from the start. For -10000 to 10 that is -10000 + 10010 / 6, about
    // -8331.67.
    const Row rows[] = {
        {"0 to 100", 0, 100, 61, 0, 100.0 / 6, 100},
        {"100 down to 0", 100, 0, 61, 100, 100 - 100.0 / 6, 0},
        {"-10000 to 10", -10000, 10, 61, -10000, -10000 + 10010.0 / 6, 10},
        {"5 to 5", 5, 5, 1, 5, kNaN, 5},
    };
    for (const Row& row : rows) {
        auto meter = Dial();
        // Negative for a falling scale, so all three steps fall with it. For equal ends the span
        // and the steps are 0, and the one tick is the end itself.
        const double span = row.upper - row.lower;
        ASSERT_OK(meter->setScale(row.lower, row.upper, span / 6, span / 12, span / 60));
        CComVariant ticks;
        ASSERT_OK(meter->tickValues(&ticks));
        const std::vector<double> values = Doubles(ticks);
        ASSERT_EQ(values.size(), row.count) << row.name;
        EXPECT_NEAR(values.front(), row.first, 1e-9) << row.name;
        EXPECT_NEAR(values.back(), row.last, 1e-9) << row.name;
        if (values.size() > 10) {
            EXPECT_NEAR(values[10], row.tenth, 1e-9) << row.name;
        }
    }
    // Without a scale there are no ticks.
    CComVariant none;
    ASSERT_OK(Dial()->tickValues(&none));
    EXPECT_TRUE(Doubles(none).empty());
    // Doubles would also give an empty vector for a wrong type, so the type is checked here:
    // callers get an array of doubles even when there are no ticks.
    EXPECT_EQ(none.vt, VT_ARRAY | VT_R8);
}

TEST_F(MeterFixture, TickLabelsFollowTheFormatAndTheirReplacements)
{
    auto meter = Dial();
    ASSERT_OK(meter->setScale(0, 60, 10, 5, 1));
    ASSERT_OK(meter->setLabelFormat(CComBSTR(L"{value|2}")));
    // The major step is 10, so 0 to 60 has seven labels; the ticks of the two finer steps get
    // none.
    const std::vector<std::wstring> formatted = {L"0.00", L"10.00", L"20.00", L"30.00", L"40.00", L"50.00", L"60.00"};
    EXPECT_EQ(Inside(meter)->TickLabelsForTesting(), formatted);

    CComVariant ticks;
    ASSERT_OK(meter->tickValues(&ticks));
    const std::vector<double> values = Doubles(ticks);
    // Ten micro steps make a major one, so indices 10 to 50 are the inner labels and the two ends
    // keep their numbers. The values come from tickValues itself, so each one names an existing
    // tick.
    for (int i = 1; i <= 5; ++i)
        ASSERT_OK(meter->setTickLabel(values[static_cast<std::size_t>(10 * i)], CComBSTR(L" ")));
    const std::vector<std::wstring> ends = {L"0.00", L" ", L" ", L" ", L" ", L" ", L"60.00"};
    EXPECT_EQ(Inside(meter)->TickLabelsForTesting(), ends);

    // A new format applies to the ticks that were not replaced, even though the labels were
    // already read once.
    ASSERT_OK(meter->setLabelFormat(CComBSTR(L"{value|e3}")));
    EXPECT_EQ(Inside(meter)->TickLabelsForTesting().front(), L"0.00e+0");
}

TEST_F(MeterFixture, PointerAtNoValueIsLeftOut)
{
    auto withPointer = Dial();
    auto without = Dial();
    auto noValue = Dial();
    for (IMeterChart* m : {withPointer.p, without.p, noValue.p}) ASSERT_OK(m->setScale(0, 100, 20, 10, 2));
    ASSERT_OK(withPointer->addPointer(Number(50), CComVariant(L"&H0"), 0));
    double none = 0;
    ASSERT_OK(api->get_noValue(&none));
    EXPECT_EQ(none, kChartNoValue);
    // The API's own mark for no value goes in as an ordinary number. The call succeeds and nothing
    // is drawn for it.
    ASSERT_OK(noValue->addPointer(Number(none), CComVariant(L"&H0"), 0));

    const auto a = Render(withPointer.p), b = Render(without.p), c = Render(noValue.p);
    ASSERT_TRUE(a && b && c);
    // Shows that a pointer on the scale does change the picture. Without this, the equality on the
    // next line would also hold for a meter that draws no pointers at all.
    EXPECT_GT(gdi::CompareImages(*a, *b, 0).differingPixels, 50);
    EXPECT_EQ(gdi::CompareImages(*c, *b, 0).differingPixels, 0);
}

// The pointer covered the tick label it pointed at (at the middle of the range, "50.00"): it stops
// short of a label now. The label's ink is what blanking the labels takes away; the pointer's what
// adding it puts in; no pixel is both.
TEST_F(MeterFixture, PointerStopsShortOfTheLabelItPointsAt)
{
    // Each picture gets a new meter, so neither a pointer nor a blanked label carries over from
    // one to the next.
    const auto scaled = [&] {
        auto meter = Dial();
        EXPECT_OK(meter->setScale(0, 100, 100.0 / 6, 100.0 / 12, 100.0 / 60));
        EXPECT_OK(meter->setLabelFormat(CComBSTR(L"{value|2}")));
        return meter;
    };
    auto blank = scaled();
    CComVariant ticks;
    ASSERT_OK(blank->tickValues(&ticks));
    const std::vector<double> values = Doubles(ticks);
    // A step of ten from 0 to 60 meets the seven labelled ticks, both ends included.
    for (std::size_t i = 0; i < values.size(); i += 10) ASSERT_OK(blank->setTickLabel(values[i], CComBSTR(L" ")));
    const auto unlabelled = Render(blank.p);
    const auto labelled = Render(scaled().p);
    ASSERT_TRUE(unlabelled && labelled);
    // The first three and the last two point straight at a label; 66.7 is just beside one at
    // 66.67, and the others lie between labels or near one.
    for (const double value : {50.0, 100.0 / 6, 100.0 / 3, 21.5, 42.0, 66.7, 90.0, 0.0, 100.0}) {
        SCOPED_TRACE(value);
        auto meter = scaled();
        ASSERT_OK(meter->addPointer(Number(value), CComVariant(L"&H0"), 0));
        const auto pointed = Render(meter.p);
        ASSERT_TRUE(pointed);
        int needle = 0, covered = 0;
        for (int y = 0; y < pointed->Height(); ++y) {
            for (int x = 0; x < pointed->Width(); ++x) {
                const bool ink = labelled->Pixel(x, y) != unlabelled->Pixel(x, y);
                const bool pointer = pointed->Pixel(x, y) != labelled->Pixel(x, y);
                needle += pointer ? 1 : 0;
                covered += ink && pointer ? 1 : 0;
            }
        }
        // Without this a meter that draws no pointer would pass, since nothing would then be
        // covered.
        EXPECT_GT(needle, 100);
        EXPECT_EQ(covered, 0);
    }
}

TEST_F(MeterFixture, RendersTheDataGaugeDialAtTheRequestedSize)
{
    // The data gauge's recipe: range 0 to 100, two low limits, pointer at 42, value line below.
    auto meter = Dial();
    LONG face = 0;
    // The face colour comes from the API as the gauge asks for it. For 90 it is 0xE6E6E6, the same
    // as the background that Dial uses.
    ASSERT_OK(api->styleValue(90, &face));
    ASSERT_OK(meter->setMeterStyle(Colour(face), 4, Colour(-1), Colour(-1), Colour(-1)));
    ASSERT_OK(meter->setScale(0, 100, 100.0 / 6, 100.0 / 12, 100.0 / 60));
    ASSERT_OK(meter->setLabelStyle(CComBSTR(L"arial.ttf"), 8, Colour(-65534), 0));
    // The two zones meet at 20 on the same ring between radius 73 and 80. Their colours come as
    // decimal texts with a leading blank: 16711680 is 0xFF0000, red, and 16776960 is 0xFFFF00,
    // yellow.
    ASSERT_OK(meter->addZone(0, 20, 73, 80, CComVariant(L" 16711680"), Colour(-1)));
    ASSERT_OK(meter->addZone(20, 35, 73, 80, CComVariant(L" 16776960"), Colour(-1)));
    ASSERT_OK(meter->setLabelFormat(CComBSTR(L"{value|2}")));
    ASSERT_OK(meter->addPointer(Number(42), CComVariant(L"&H0"), 0));
    LONG colour = 0, alignment = 0;
    ASSERT_OK(api->get_textParamA(&colour));
    ASSERT_OK(api->get_textParamB(&alignment));
    ASSERT_OK(meter->addText(100, 130, CComBSTR(L" 42 degC"), CComBSTR(L"arialbd.ttf"), 8, Colour(colour), alignment, 0,
                             VARIANT_FALSE));
    const auto image = Render(meter.p);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->Width(), 208);
    EXPECT_EQ(image->Height(), 145);
    EXPECT_TRUE(MatchesGolden(*image, "chart_meter_gauge", 8, 40));
}

// A zone beyond the scale took angles beyond the dial's ends, so a low-limit zone ending at -200
// on a 0..100 scale circled the whole dial: zones are cut at the scale's ends.
TEST_F(MeterFixture, ZoneBeyondTheScaleWrappedRoundTheDial)
{
    // Both pictures come from this one helper, the second with the zone already cut by hand. They
    // must agree in each pixel, so no stored picture is needed.
    const auto draw = [&](double lower, double upper, std::optional<std::pair<double, double>> zone) {
        auto meter = Dial();
        EXPECT_OK(meter->setScale(lower, upper, (upper - lower) / 6, 0, 0));
        // Without a zone, addZone is not called at all. A zone wholly outside the scale must look
        // the same, with no sliver left at the nearer end.
        if (zone) {
            EXPECT_OK(meter->addZone(zone->first, zone->second, 73, 80, Colour(0xFF0000), Colour(-1)));
        }
        return Render(meter.p);
    };
    struct Row {
        const char* name;
        double lower, upper;
        std::pair<double, double> zone;
        std::optional<std::pair<double, double>> drawnAs;  // none: no zone at all
    };
    // The cut goes by the smaller and the larger end, whichever comes first in setScale: on 100
    // down to 0 a zone from -50 to 10 is drawn as 0 to 10.
    const Row rows[] = {
        {"wholly below", 0, 100, {-250, -200}, std::nullopt},
        {"wholly above", 0, 100, {150, 300}, std::nullopt},
        {"from below into the scale", 0, 100, {-200, 20}, std::pair{0.0, 20.0}},
        {"beyond both ends", 0, 100, {-200, 300}, std::pair{0.0, 100.0}},
        {"reversed scale, beyond its low end", 100, 0, {-50, 10}, std::pair{0.0, 10.0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto drawn = draw(row.lower, row.upper, row.zone);
        const auto expected = draw(row.lower, row.upper, row.drawnAs);
        ASSERT_TRUE(drawn && expected);
        EXPECT_EQ(gdi::CompareImages(*drawn, *expected, 0).differingPixels, 0);
    }
}

TEST_F(MeterFixture, ReversedEndsDrawAReversedScale)
{
    auto meter = Dial();
    ASSERT_OK(meter->setScale(100, 0, -100.0 / 6, -100.0 / 12, -100.0 / 60));
    ASSERT_OK(meter->setLabelFormat(CComBSTR(L"{value|0}")));
    // The zone's ends come in falling order like the scale's.
    ASSERT_OK(meter->addZone(100, 80, 73, 80, Colour(0xFF0000), Colour(-1)));
    // One micro step beyond the end at 100, about 101.67, so the stored picture also fixes how a
    // value just off the scale is drawn.
    ASSERT_OK(meter->addPointer(Number(100 + 100.0 / 60), Colour(0), 0));
    // The labels stand 16.67 apart and are rounded only as text: 83.33 shows as 83, 66.67 as 67
    // and 16.67 as 17.
    const std::vector<std::wstring> labels = {L"100", L"83", L"67", L"50", L"33", L"17", L"0"};
    EXPECT_EQ(static_cast<chart::MeterChart*>(meter.p)->TickLabelsForTesting(), labels);
    const auto image = Render(meter.p);
    ASSERT_TRUE(image);
    EXPECT_TRUE(MatchesGolden(*image, "chart_meter_reversed", 8, 40));
}

TEST_F(MeterFixture, DynamicGaugeRecipeWithBoldLabelsOutside)
{
    CComPtr<IMeterChart> meter;
    // Not made by Dial, because the height is 148 and the last argument is -1 here.
    ASSERT_OK(api->createMeter(208, 148, Colour(0xE6E6E6), 0, -1, &meter));
    ASSERT_OK(meter->setMeterGeometry(104, 117, 85, -90, 90));
    // The span of 30 in micro steps of 0.5 gives 60 steps and so the 61 ticks checked below.
    ASSERT_OK(meter->setScale(-15, 15, 5, 2.5, 0.5));
    ASSERT_OK(meter->setLabelFormat(CComBSTR(L"{value|2}")));
    ASSERT_OK(meter->setMeterOption(VARIANT_TRUE, 10));
    ASSERT_OK(meter->setLabelStyle(CComBSTR(L"bold"), 8, Colour(-65534), 0));
    CComVariant ticks;
    ASSERT_OK(meter->tickValues(&ticks));
    const std::vector<double> values = Doubles(ticks);
    // Has to hold before the loop, which reads up to index 50.
    ASSERT_EQ(values.size(), 61u);
    for (int i = 1; i <= 5; ++i)
        ASSERT_OK(meter->setTickLabel(values[static_cast<std::size_t>(10 * i)], CComBSTR(L" ")));
    ASSERT_OK(meter->addPointer(Number(3.5), Colour(0), 0));
    const auto image = Render(meter.p);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->Height(), 148);
    EXPECT_TRUE(MatchesGolden(*image, "chart_meter_dynamic", 8, 40));
}

// ---------------------------------------------------------------------------------------------
// XY chart.

class XYFixture : public ::testing::Test {
protected:
    CComPtr<IXYChart> Chart(double width = 300, double height = 200)
    {
        CComPtr<IXYChart> chart;
        EXPECT_OK(api->createXYChart(width, height, Colour(0xF4F4F4), 0, 0, &chart));
        return chart;
    }
    // Reads the range as the chart lays it out; a test need not call layout() first. On a reversed
    // axis the first value is the larger one.
    static std::pair<double, double> Range(IChartAxis* axis)
    {
        double low = 0, high = 0;
        EXPECT_OK(axis->minValue(&low));
        EXPECT_OK(axis->maxValue(&high));
        return {low, high};
    }
    CComPtr<IChartApi> api = Api();
};

TEST_F(XYFixture, LayoutChoosesTheRangesLeftOpen)
{
    struct Row {
        const char* name;
        std::vector<double> data;
        std::function<void(IChartAxis*)> scale;  // may be null
        double low, high;
    };
    // An open range goes outward to round numbers: 3 to 12 becomes 2 to 12 and -3 to 0.5 becomes
    // -3 to 1. One repeated value gets a unit on each side, 5 giving 4 to 6. Gaps do not count,
    // and with no value left the range is 0 to 10. A fixed scale keeps its ends and their
    // direction; the zeros after them leave the step open. The first axis flag alone keeps the
    // data's own ends, 3 and 12.
    const Row rows[] = {
        {"data 3 to 12", {3, 7, 12}, nullptr, 2, 12},
        {"data with a gap", {3, kChartNoValue, 12}, nullptr, 2, 12},
        {"negative data", {-3, 0.5}, nullptr, -3, 1},
        {"one value", {5, 5}, nullptr, 4, 6},
        {"no data", {}, nullptr, 0, 10},
        {"only gaps", {kChartNoValue, kChartNoValue}, nullptr, 0, 10},
        {"fixed scale", {3, 12}, [](IChartAxis* a) { a->setScale(0, 100, 0, 0); }, 0, 100},
        // A fixed scale (a zoomed view) shows exactly what was asked for, not a range rounded outward.
        {"fixed scale off the steps", {3, 12}, [](IChartAxis* a) { a->setScale(3, 97, 0, 0); }, 3, 97},
        {"zoomed view as the trends ask for it",
         {3, 12},
         [](IChartAxis* a) {
             // The flags come after the scale and must not undo it: with both off, an open range
             // would be rounded, but the fixed ends stay at 12.5 and 37.5.
             a->setScale(12.5, 37.5, 0, 0);
             a->axisFlags(VARIANT_FALSE, VARIANT_FALSE);
         },
         12.5,
         37.5},
        {"fractional fixed scale", {3, 12}, [](IChartAxis* a) { a->setScale(-2.75, 13.125, 0, 0); }, -2.75, 13.125},
        {"data range with kept ends", {3, 12}, [](IChartAxis* a) { a->axisFlags(VARIANT_TRUE, VARIANT_FALSE); }, 3, 12},
        {"reversed fixed scale", {3, 12}, [](IChartAxis* a) { a->setScale(100, 0, 0, 0); }, 100, 0},
        {"equal fixed ends", {3, 12}, [](IChartAxis* a) { a->setScale(5, 5, 0, 0); }, 5, 5},
    };
    for (const Row& row : rows) {
        auto chart = Chart();
        CComPtr<IChartLineLayer> layer;
        ASSERT_OK(chart->addLineLayer(CComVariant(0), CComVariant(0), &layer));
        ASSERT_OK(layer->addDataSet(DoubleArray(row.data), Colour(0xFF0000), CComBSTR(L""), nullptr));
        CComPtr<IChartAxis> y;
        ASSERT_OK(chart->yAxis(&y));
        // Calling an empty std::function throws, so rows that leave the range open are passed over
        // here. The scale is set before layout(), which works out the range read below.
        if (row.scale) row.scale(y);
        ASSERT_OK(chart->layout());
        const auto [low, high] = Range(y);
        EXPECT_DOUBLE_EQ(low, row.low) << row.name;
        EXPECT_DOUBLE_EQ(high, row.high) << row.name;
    }
}

TEST_F(XYFixture, XRangeComesFromTheXDataOrThePointIndex)
{
    auto chart = Chart();
    CComPtr<IChartLineLayer> layer;
    ASSERT_OK(chart->addLineLayerWithData(DoubleArray({1, 2, 3, 4}), CComVariant(L" 255"), CComBSTR(L"a"), 0, &layer));
    CComPtr<IChartAxis> x;
    ASSERT_OK(chart->xAxis(&x));
    // Without x data the points are numbered from 0, so four values reach from 0 to 3.
    EXPECT_EQ(Range(x), std::make_pair(0.0, 3.0));
    // The gap among the x values does not count towards the range, which runs from the first to
    // the last real one. The new data replaces the numbering even though the range was already
    // read.
    ASSERT_OK(layer->setXData(DoubleArray({100, 110, kChartNoValue, 130}), CComVariant()));
    EXPECT_EQ(Range(x), std::make_pair(100.0, 130.0));
    // A scale set after a reading lays the chart out again.
    ASSERT_OK(x->setLinearScale(90, 150, 10, 0));
    EXPECT_EQ(Range(x), std::make_pair(90.0, 150.0));
}

TEST_F(XYFixture, FormatValueFillsTheTemplate)
{
    auto chart = Chart();
    CComBSTR text;
    // The value arrives as text and is read as a number first. The part between the starred
    // brackets is markup for the chart and passes through unchanged.
    ASSERT_OK(chart->formatValue(CComVariant(L"21.456"), CComBSTR(L"<*bgColor=FFCCCC*> {value|2} "), &text));
    EXPECT_STREQ(text, L"<*bgColor=FFCCCC*> 21.46 ");
    CComBSTR missing;
    // Only the field becomes empty; the words around it stay.
    ASSERT_OK(chart->formatValue(CComVariant(kChartNoValue), CComBSTR(L"Software: {value|2}"), &missing));
    EXPECT_STREQ(missing, L"Software: ");
    CComBSTR empty;
    // An empty text is no number and is treated like a missing value, not like 0.
    ASSERT_OK(chart->formatValue(CComVariant(L""), CComBSTR(L"{value|2}"), &empty));
    EXPECT_STREQ(empty, L"");
}

TEST_F(XYFixture, NoValueLeavesAGapInTheLine)
{
    // A flat red line at 5 across x 0..4 with the middle point missing.
    auto chart = Chart(200, 100);
    CComPtr<IChartBox> plot;
    ASSERT_OK(
        chart->setPlotArea(20, 10, 160, 80, Colour(0xFFFFFF), Colour(-1), Colour(-1), Colour(-1), Colour(-1), &plot));
    CComPtr<IChartLineLayer> layer;
    ASSERT_OK(chart->addLineLayer(CComVariant(0), CComVariant(0), &layer));
    ASSERT_OK(layer->layerSetting(3));
    ASSERT_OK(layer->addDataSet(DoubleArray({5, 5, kChartNoValue, 5, 5}), Colour(0xFF0000), CComBSTR(L""), nullptr));
    CComPtr<IChartAxis> x, y;
    ASSERT_OK(chart->xAxis(&x));
    ASSERT_OK(chart->yAxis(&y));
    // With both axes fixed, the pixel positions used below can be worked out: neither range
    // depends on the data.
    ASSERT_OK(x->setScale(0, 4, 1, 0));
    ASSERT_OK(y->setScale(0, 10, 5, 0));
    const auto image = Render(chart.p);
    ASSERT_TRUE(image);
    const auto isRed = [&](int px) {
        // The value 5 on 0 to 10 lies halfway down the plot, which runs from 10 to 90, so the line
        // is at y = 50.
        const COLORREF c = image->Pixel(px, 50);
        // The limits leave room for a red that is slightly blended at the line's edge, while white
        // fails on green and blue.
        return GetRValue(c) > 200 && GetGValue(c) < 80 && GetBValue(c) < 80;
    };
    // x 0..4 over 160 pixels from 20: points at 20, 60, 100, 140, 180.
    EXPECT_TRUE(isRed(40));
    EXPECT_TRUE(isRed(160));
    // The gap runs between the points at 60 and 140. Six pixels are left out on each side, since
    // the line's ends have a width.
    for (int px = 66; px <= 134; ++px) EXPECT_FALSE(isRed(px)) << px;
}

TEST_F(XYFixture, RendersATrendChartAtTheRequestedSize)
{
    // The data trend's recipe, 657 x 389: title, unit title, time axis, one line with a gap.
    auto chart = Chart(657, 389);
    const double start = *chart::ChartTimeOf(2026, 12, 14, 10, 0, 0);
    CComPtr<IChartBox> box;
    // The area is worked out from the picture's size, 9855 being 15 x 657 and 5835 being 15 x 389.
    // It starts at 105 and about 62 and is about 549.7 by 243.1 pixels, so fractions go into the
    // call.
    ASSERT_OK(chart->setPlotArea(30 + 75, 389.0 / 6.27, 9855.0 / 17 - 30, 5835.0 / 24, Colour(0xFFFFFF), Colour(-1),
                                 Colour(-1), Colour(0xCCCCCC), Colour(0xCCCCCC), &box));
    ASSERT_OK(chart->chartFlag(0));
    CComPtr<IChartBox> title;
    ASSERT_OK(chart->addTitle(CComBSTR(L"Sensor 1"), CComBSTR(L""), 13, Colour(0xFFFFFF), Colour(0x33166),
                              Colour(static_cast<LONG>(0xFF000000u)), &title));
    CComPtr<IChartAxis> x, y;
    ASSERT_OK(chart->xAxis(&x));
    ASSERT_OK(chart->yAxis(&y));
    CComPtr<IChartBox> unit;
    ASSERT_OK(y->setTitle(CComBSTR(L"degC"), CComBSTR(L"arialbd.ttf"), 10, Colour(kChartTextColour), &unit));
    ASSERT_OK(x->axisPair(75, 15));
    ASSERT_OK(x->axisOption(2));
    ASSERT_OK(y->axisOption(2));
    ASSERT_OK(y->setLabelFormat(CComBSTR(L"{value|P4}")));
    // An hour in seconds with a step of six minutes. 10:00 is a whole multiple of 360 seconds, so
    // by the rule of AxisTicks both ends have a tick, 11 in all.
    ASSERT_OK(x->setLinearScale(start, start + 3600, 360, 0));
    ASSERT_OK(x->setLabelFormat(CComBSTR(L"{value|hh:nn:ss}")));
    std::vector<double> times, values;
    // One point a minute covers 39 of the 60 minutes, so the line ends before the axis does.
    // Points 18 to 21 are the gap; the last one is a real value, which the name below needs.
    for (int i = 0; i < 40; ++i) {
        times.push_back(start + 60.0 * i);
        values.push_back(i >= 18 && i < 22 ? kChartNoValue : 20 + 3 * std::sin(i / 5.0));
    }
    CComPtr<IChartLineLayer> layer;
    ASSERT_OK(chart->addLineLayer(CComVariant(0), CComVariant(0), &layer));
    ASSERT_OK(layer->setXData(DoubleArray(times), CComVariant()));
    CComPtr<IChartBox> labels;
    ASSERT_OK(x->setLabelStyle(CComBSTR(L"SSERIFE.FON"), 8, Colour(0), 20, &labels));
    CComBSTR name;
    // The name is made before the data set is added, so the set receives finished text with its
    // last value in it.
    ASSERT_OK(
        chart->formatValue(CComVariant(values.back()), CComBSTR(L"Software: <*bgColor=FFCCCC*> {value|2} "), &name));
    ASSERT_OK(layer->addDataSet(DoubleArray(values), Colour(0xFF0000), name, nullptr));
    ASSERT_OK(chart->layout());
    const auto [low, high] = Range(y);
    // The sine brings the data down to about 17.01 at point 24 and up to about 23.00 at point 8,
    // both outside the gap. The open y range has to take in both.
    EXPECT_LT(low, 17.1);
    EXPECT_GT(high, 22.9);
    const auto image = Render(chart.p);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->Width(), 657);
    EXPECT_EQ(image->Height(), 389);
    EXPECT_TRUE(MatchesGolden(*image, "chart_xy_trend", 8, 80));
}

TEST_F(XYFixture, LegendAndTitleBoxOfTheMultiTrendRecipe)
{
    auto chart = Chart(400, 260);
    CComPtr<IChartBox> plot;
    // The plot comes to 292 by 123.4 pixels at 95, 80. That leaves room above it for the title and
    // for the legend, which is placed at 26 from the top.
    ASSERT_OK(chart->setPlotArea(95, 80, 0.73 * 400, 0.59 * 260 - 30, Colour(0xFFFFFF), Colour(-1), Colour(-1),
                                 Colour(0xCCCCCC), Colour(0xCCCCCC), &plot));
    CComPtr<IChartBox> title;
    ASSERT_OK(chart->addTitle(CComBSTR(L"Level"), CComBSTR(L"timesbi.ttf"), 15, Colour(kChartTextColour),
                              Colour(static_cast<LONG>(0xFF000000u)), Colour(static_cast<LONG>(0xFF000000u)), &title));
    LONG effect = 0, transparent = 0;
    ASSERT_OK(api->effectValue(3, 8, 5, &effect));
    ASSERT_OK(title->setBackground(Colour(0xDDDDDD), Colour(0), effect));
    CComPtr<IChartLegend> legend;
    ASSERT_OK(chart->addLegend(100, 26, 4, CComBSTR(L"arialbd.ttf"), 9, &legend));
    // The transparent colour is asked of the API and then used for two of the legend's three
    // colours.
    ASSERT_OK(api->get_colourParam(&transparent));
    ASSERT_OK(legend->setLegendColours(Colour(transparent), Colour(transparent), Colour(0)));
    ASSERT_OK(legend->legendSetting(540));
    CComPtr<IChartLineLayer> layer;
    ASSERT_OK(chart->addLineLayer(CComVariant(0), CComVariant(0), &layer));
    ASSERT_OK(layer->layerSetting(3));
    ASSERT_OK(layer->addDataSet(DoubleArray({1, 3, 2, 4}), Colour(0x0000FF), CComBSTR(L"Value"), nullptr));
    // A set with an empty name between two named ones, so the stored picture also covers how the
    // legend treats it.
    ASSERT_OK(layer->addDataSet(DoubleArray({5, 5, 5, 5}), Colour(0xFF0000), CComBSTR(L""), nullptr));
    ASSERT_OK(layer->addDataSet(DoubleArray({0, 0, 0, 0}), Colour(0xFF0000), CComBSTR(L"Range"), nullptr));
    const auto image = Render(chart.p);
    ASSERT_TRUE(image);
    EXPECT_TRUE(MatchesGolden(*image, "chart_xy_legend", 8, 80));
}

// ---------------------------------------------------------------------------------------------
// Degenerate input: every row renders a picture of the requested size and returns.

TEST(ChartDegenerateInput, DrawsAPlainPictureAndReturns)
{
    auto api = Api();
    struct Row {
        const char* name;
        std::function<CComVariant(IChartApi*)> build;  // gives renderImage's bytes
        int width, height;
    };
    // Only making the meter and rendering it must succeed. What f does is not checked, as a setter
    // may refuse such input or take it; either way a picture has to come out.
    const auto meter = [](IChartApi* a, const std::function<void(IMeterChart*)>& f) {
        CComPtr<IMeterChart> m;
        EXPECT_OK(a->createMeter(208, 145, Colour(0xE6E6E6), 0, 0, &m));
        m->setMeterGeometry(104, 117, 85, -90, 90);
        f(m);
        CComVariant bytes;
        EXPECT_OK(m->renderImage(kChartImagePng, &bytes));
        return bytes;
    };
    const auto xy = [](IChartApi* a, const std::function<void(IXYChart*)>& f) {
        CComPtr<IXYChart> c;
        EXPECT_OK(a->createXYChart(300, 200, Colour(0xF4F4F4), 0, 0, &c));
        f(c);
        CComVariant bytes;
        EXPECT_OK(c->renderImage(kChartImagePng, &bytes));
        return bytes;
    };
    // The x data goes in first and need not match the values in length or type. The null last
    // argument shows that the caller need not take the new data set.
    const auto lineOf = [](IXYChart* c, CComVariant data, CComVariant x) {
        CComPtr<IChartLineLayer> layer;
        EXPECT_OK(c->addLineLayer(CComVariant(0), CComVariant(0), &layer));
        EXPECT_OK(layer->setXData(x, CComVariant()));
        EXPECT_OK(layer->addDataSet(data, Colour(0xFF0000), CComBSTR(L"line"), nullptr));
    };
    // The rows hold functions that refer to the three helpers above, so they may be called only
    // within this test.
    const Row rows[] = {
        {"meter step 0", [&](IChartApi* a) { return meter(a, [](IMeterChart* m) { m->setScale(0, 100, 0, 0, 0); }); },
         208, 145},
        {"meter negative steps on a rising scale",
         [&](IChartApi* a) { return meter(a, [](IMeterChart* m) { m->setScale(0, 100, -10, -5, -1); }); }, 208, 145},
        {"meter equal ends",
         [&](IChartApi* a) {
             return meter(a, [](IMeterChart* m) {
                 m->setScale(5, 5, 0, 0, 0);
                 // With equal ends this zone has no width and the span is 0, so turning a value
                 // into an angle must not divide by the span.
                 m->addZone(5, 5, 73, 80, Colour(0xFF0000), Colour(-1));
                 m->addPointer(Number(5), Colour(0), 0);
             });
         },
         208, 145},
        {"meter ends no number",
         [&](IChartApi* a) {
             return meter(a, [](IMeterChart* m) {
                 m->setScale(kNaN, 100, 10, 5, 1);
                 m->addPointer(Number(kNaN), Colour(0), 0);
             });
         },
         208, 145},
        {"meter tiny step on a huge span",
         [&](IChartApi* a) { return meter(a, [](IMeterChart* m) { m->setScale(-1e300, 1e300, 1e-9, 1e-9, 1e-9); }); },
         208, 145},
        {"meter infinite radius and zone",
         [&](IChartApi* a) {
             return meter(a, [](IMeterChart* m) {
                 // Replaces the geometry set by the helper, so an infinite radius and a start
                 // angle that is no number reach the drawing itself.
                 m->setMeterGeometry(104, 117, std::numeric_limits<double>::infinity(), kNaN, 90);
                 m->setScale(0, 100, 10, 5, 1);
                 m->addZone(0, kNaN, 73, 80, Colour(0xFF0000), Colour(-1));
             });
         },
         208, 145},
        {"meter pointer text no number",
         [&](IChartApi* a) {
             return meter(a, [](IMeterChart* m) {
                 m->setScale(0, 100, 10, 5, 1);
                 // Neither the value nor the colour can be read as a number, so both have to be
                 // dealt with in one call.
                 m->addPointer(CComVariant(L"abc"), CComVariant(L"abc"), 0);
             });
         },
         208, 145},
        {"meter zero size",
         [&](IChartApi* a) {
             CComPtr<IMeterChart> m;
             // Made directly, since the helper has a fixed size. A width of 0 and a height of -5
             // are each raised to 1, which is the size this row expects.
             EXPECT_OK(a->createMeter(0, -5, Colour(0), 0, 0, &m));
             CComVariant bytes;
             EXPECT_OK(m->renderImage(kChartImagePng, &bytes));
             return bytes;
         },
         1, 1},
        {"xy empty arrays",
         [&](IChartApi* a) { return xy(a, [&](IXYChart* c) { lineOf(c, DoubleArray({}), DoubleArray({})); }); }, 300,
         200},
        {"xy one point",
         [&](IChartApi* a) { return xy(a, [&](IXYChart* c) { lineOf(c, DoubleArray({4}), DoubleArray({1})); }); }, 300,
         200},
        {"xy x data shorter than the values",
         [&](IChartApi* a) {
             // Four values but only two x positions: the points after the second must not be
             // looked up in the x data.
             return xy(a, [&](IXYChart* c) { lineOf(c, DoubleArray({1, 2, 3, 4}), DoubleArray({0, 1})); });
         },
         300, 200},
        {"xy values no array",
         [&](IChartApi* a) { return xy(a, [&](IXYChart* c) { lineOf(c, CComVariant(L"x"), CComVariant(3)); }); }, 300,
         200},
        {"xy every value missing",
         [&](IChartApi* a) {
             return xy(a, [&](IXYChart* c) { lineOf(c, DoubleArray({kChartNoValue, kChartNoValue}), CComVariant()); });
         },
         300, 200},
        {"xy equal fixed ends and a zero step",
         [&](IChartApi* a) {
             return xy(a, [&](IXYChart* c) {
                 lineOf(c, DoubleArray({1, 2}), CComVariant());
                 CComPtr<IChartAxis> y, x;
                 c->yAxis(&y);
                 c->xAxis(&x);
                 // The two axes fail in different ways: y has no span, while x has a proper one
                 // with a step of 0.
                 y->setScale(5, 5, 0, 0);
                 x->setLinearScale(0, 10, 0, 0);
             });
         },
         300, 200},
        {"xy tiny step on a wide scale",
         [&](IChartApi* a) {
             return xy(a, [&](IXYChart* c) {
                 lineOf(c, DoubleArray({1, 2}), CComVariant());
                 CComPtr<IChartAxis> y;
                 c->yAxis(&y);
                 // Drawn tick by tick this would take 1e15 steps, so the number of ticks has to be
                 // limited before any are made.
                 y->setScale(0, 1e12, 1e-3, 0);
             });
         },
         300, 200},
        {"xy far-off values",
         [&](IChartApi* a) {
             // The span of 2e307 still fits a double, but ten times as much does not, so the
             // layout comes close to overflow here.
             return xy(a, [&](IXYChart* c) { lineOf(c, DoubleArray({-1e307, 1e307, 0}), CComVariant()); });
         },
         300, 200},
        {"xy plot area of negative size",
         [&](IChartApi* a) {
             return xy(a, [&](IXYChart* c) {
                 // Position, width and height are each unusable in their own way, and the null
                 // pointer at the end means that the caller does not want the box.
                 c->setPlotArea(-50, kNaN, -10, 0, Colour(0xFFFFFF), Colour(-1), Colour(-1), Colour(-1), Colour(-1),
                                nullptr);
                 lineOf(c, DoubleArray({1, 2}), CComVariant());
             });
         },
         300, 200},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CComVariant bytes = row.build(api);
        // Each row has already rendered its chart, so only the decoding is left here.
        const auto image = gdi::Surface::Decode(Bytes(bytes));
        ASSERT_TRUE(image);
        EXPECT_EQ(image->Width(), row.width);
        EXPECT_EQ(image->Height(), row.height);
    }
}

TEST(ChartDegenerateInput, UnknownImageFormatIsAnError)
{
    auto api = Api();
    CComPtr<IMeterChart> meter;
    ASSERT_OK(api->createMeter(10, 10, Colour(-1), 0, 0, &meter));
    CComVariant bytes;
    // An unknown format leaves the VARIANT empty, so a caller cannot take it for a picture. Both
    // kinds of chart refuse it the same way.
    EXPECT_HR(E_INVALIDARG, meter->renderImage(1, &bytes));
    EXPECT_EQ(bytes.vt, VT_EMPTY);
    CComPtr<IXYChart> chart;
    ASSERT_OK(api->createXYChart(10, 10, Colour(-1), 0, 0, &chart));
    EXPECT_HR(E_INVALIDARG, chart->renderImage(0, &bytes));
}

TEST(ChartApiValues, RoleValues)
{
    auto api = Api();
    LONG v = 0;
    ASSERT_OK(api->styleValue(90, &v));
    EXPECT_EQ(v, 0xE6E6E6);
    ASSERT_OK(api->styleValue(250, &v));
    // The call accepts 250 as well and gives full white for it.
    EXPECT_EQ(v, 0xFFFFFF);
    ASSERT_OK(api->effectValue(3, 8, 5, &v));
    // Only the low byte is checked: it carries the first argument, and the rest of the number is
    // left open here.
    EXPECT_EQ(v & 0xFF, 3);
    ASSERT_OK(api->get_textParamA(&v));
    EXPECT_EQ(v, kChartTextColour);
    ASSERT_OK(api->get_textParamB(&v));
    EXPECT_EQ(v, kChartAlignTopCentre);
}

}  // namespace
}  // namespace wren::test
