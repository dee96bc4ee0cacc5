#pragma once
// The chart component: the chart API object (chartApi) that builds meter and XY charts and renders
// them to image bytes, and the objects it hands out. The viewer control is in ChartViewer.h.
//
// Conventions of every member:
// - Colours are VARIANTs holding a number or a decimal text (" 16711680", "-1"; "&H" hexadecimal
//   is read too), as 0xRRGGBB. -1 means "the default" (none where a part may be left out);
//   0xFF000000 is transparent; 0xFFFF0000 + k is entry k of the chart palette (0 background,
//   1 face, 2 text, 3 lines); any other value with a top byte t is 0xRRGGBB at opacity 255 - t.
// - Fonts are font file or face names, looked up in the platform's font table ("arial.ttf",
//   "arialbd.ttf", "SSERIFE.FON", "bold"); sizes are points at 96 DPI.
// - Label formats are templates in which "{value}" or "{value|spec}" stands for the value (see
//   FormatChartValue in ChartValues.h); "<*bgColor=RRGGBB*>" in a text gives what follows a
//   background colour when it is drawn; other "<*...*>" marks are dropped.
// - Values equal to noValue (1.7E+308), and values that are no number, are left out of a drawing.
// - Degenerate input (a step of zero or one that does not lead from one end to the other, equal
//   ends, empty or short arrays) draws a plain picture: an empty scale, no line. Reversed ends
//   draw a reversed scale.
//
// User-interface thread only (apartment-threaded objects).

#include "platform/automation/Dispatch.h"
#include "platform/automation/SafeArray.h"

DECLARE_CLSID(ChartApi, "F49543ED-5FD8-471A-BC5D-6119CB38AA83");
DECLARE_IID(IChartApi, "E897F677-E480-4B21-863C-CAB899256F64");
DECLARE_IID(IMeterChart, "FCA082D3-8D7B-45A3-A4EE-BC464ED0E65F");
DECLARE_IID(IXYChart, "11EF3E55-7015-4314-A924-95BFA2332D21");
DECLARE_IID(IChartAxis, "6888DD97-39AC-4BF8-BB50-F4DAAD45B952");
DECLARE_IID(IChartLineLayer, "50E0E627-05E2-4B26-844D-78C2F5F39E31");
DECLARE_IID(IChartBox, "EE2501B4-DC95-4A2F-AA41-5952E9680078");
DECLARE_IID(IChartLegend, "5D965834-82B3-4442-9F74-77774D79ED0C");

// The image formats of renderImage.
inline constexpr LONG kChartImagePng = 2;
// The mark of a missing value.
inline constexpr double kChartNoValue = 1.7E+308;

// Alignment codes of addText: the point given is the text's top left (7), top centre (8), top
// right (9), left middle (4), centre (5), right middle (6), bottom left (1), bottom centre (2) or
// bottom right (3).
inline constexpr LONG kChartAlignTopCentre = 8;
// The text colour of the palette (0xFFFF0002).
inline constexpr LONG kChartTextColour = static_cast<LONG>(0xFFFF0002u);

// A box of a chart (title, plot area, axis title, data set): its background and edge.
struct IChartBox : IDispatch {
    // effect: 0 flat, otherwise a raised edge of (effect & 0xFF) pixels.
    STDMETHOD(setBackground)(VARIANT colour, VARIANT edgeColour, LONG effect) PURE;

protected:
    ~IChartBox() = default;
};

struct IChartLegend : IDispatch {
    // Background, edge and text colour of the legend box.
    STDMETHOD(setLegendColours)(VARIANT background, VARIANT edge, VARIANT text) PURE;
    // The widest the legend may grow, in pixels (0: no limit).
    STDMETHOD(legendSetting)(LONG maxWidth) PURE;

protected:
    ~IChartLegend() = default;
};

struct IChartAxis : IDispatch {
    STDMETHOD(setTitle)(BSTR text, BSTR font, double size, VARIANT colour, IChartBox** title) PURE;
    STDMETHOD(setLabelFormat)(BSTR format) PURE;
    // angle: degrees, counter-clockwise.
    STDMETHOD(setLabelStyle)(BSTR font, double size, VARIANT colour, double angle, IChartBox** labels) PURE;
    // A fixed scale showing exactly lower to upper, its ticks at the whole multiples of majorStep
    // between them; majorStep 0 chooses the step; minorStep 0: no minor ticks.
    STDMETHOD(setScale)(double lower, double upper, double majorStep, double minorStep) PURE;
    // The same; the axis also keeps its ends (axisFlags).
    STDMETHOD(setLinearScale)(double lower, double upper, double step, double minorStep) PURE;
    // The gap between the axis and its labels and between the labels and the title, in pixels
    // (at most 8 each).
    STDMETHOD(axisPair)(LONG labelGap, LONG titleGap) PURE;
    // The width of the axis line in pixels (0: no line).
    STDMETHOD(axisOption)(LONG lineWidth) PURE;
    // keepEnds: a range chosen from the data spans exactly the data (not rounded outward to steps);
    // hideLabels: no labels.
    STDMETHOD(axisFlags)(VARIANT_BOOL keepEnds, VARIANT_BOOL hideLabels) PURE;
    // The axis range; before layout they lay the chart out first.
    STDMETHOD(minValue)(double* value) PURE;
    STDMETHOD(maxValue)(double* value) PURE;

protected:
    ~IChartAxis() = default;
};

struct IChartLineLayer : IDispatch {
    // The x values of the points (an array; anything else: the points stand at 0, 1, 2...).
    STDMETHOD(setXData)(VARIANT values, VARIANT unused) PURE;
    STDMETHOD(addDataSet)(VARIANT values, VARIANT colour, BSTR name, IChartBox** dataSet) PURE;
    // The line width in pixels (1 to 20).
    STDMETHOD(layerSetting)(LONG lineWidth) PURE;

protected:
    ~IChartLineLayer() = default;
};

struct IMeterChart : IDispatch {
    // Centre and radius in pixels; angles in degrees, 0 up, clockwise.
    STDMETHOD(setMeterGeometry)(double centreX, double centreY, double radius, double startAngle, double endAngle) PURE;
    STDMETHOD(setMeterStyle)(VARIANT face, LONG borderWidth, VARIANT border, VARIANT ticks, VARIANT pointerBase) PURE;
    STDMETHOD(setLabelStyle)(BSTR font, double size, VARIANT colour, double angle) PURE;
    // The scale and its major, minor and micro steps (a step that does not lead from lower to upper
    // in at most 2000 steps draws no ticks of its kind).
    STDMETHOD(setScale)(double lower, double upper, double majorStep, double minorStep, double microStep) PURE;
    // A ring from start to end (values) between two radii (pixels).
    STDMETHOD(addZone)
    (double start, double end, double innerRadius, double outerRadius, VARIANT colour, VARIANT edge) PURE;
    STDMETHOD(setLabelFormat)(BSTR format) PURE;
    // value: a number (noValue or no number: no pointer); shape 0 a needle, 1 a bar.
    STDMETHOD(addPointer)(VARIANT value, VARIANT colour, LONG shape) PURE;
    STDMETHOD(addText)
    (double x, double y, BSTR text, BSTR font, double size, VARIANT colour, LONG alignment, double angle,
     VARIANT_BOOL vertical) PURE;
    // The tick values from the lower end, one per micro step (VT_ARRAY | VT_R8, from index 0).
    STDMETHOD(tickValues)(VARIANT* values) PURE;
    // Replaces the label of the major tick at value (none there: nothing).
    STDMETHOD(setTickLabel)(double value, BSTR text) PURE;
    // labelsBelow: the labels of the scale's horizontal ends stand under them; tickLength: the
    // length of the major ticks in pixels. Without it, a dial that ends at its centre line keeps
    // its labels above that line.
    STDMETHOD(setMeterOption)(VARIANT_BOOL labelsBelow, LONG tickLength) PURE;
    // The picture as image file bytes (VT_ARRAY | VT_UI1); format kChartImagePng.
    STDMETHOD(renderImage)(LONG format, VARIANT* bytes) PURE;

protected:
    ~IMeterChart() = default;
};

struct IXYChart : IDispatch {
    STDMETHOD(setPlotArea)
    (double x, double y, double width, double height, VARIANT background, VARIANT alternate, VARIANT edge,
     VARIANT horizontalGrid, VARIANT verticalGrid, IChartBox** plotArea) PURE;
    // 0: antialiased drawing; 1: plain.
    STDMETHOD(chartFlag)(LONG flag) PURE;
    STDMETHOD(addTitle)
    (BSTR text, BSTR font, double size, VARIANT colour, VARIANT background, VARIANT edge, IChartBox** title) PURE;
    STDMETHOD(addLegend)(double x, double y, LONG columns, BSTR font, double size, IChartLegend** legend) PURE;
    STDMETHOD(yAxis)(IChartAxis** axis) PURE;
    STDMETHOD(xAxis)(IChartAxis** axis) PURE;
    // data: a first data set (an array) or nothing (any other value).
    STDMETHOD(addLineLayer)(VARIANT data, VARIANT colour, IChartLineLayer** layer) PURE;
    STDMETHOD(addLineLayerWithData)(VARIANT data, VARIANT colour, BSTR name, LONG depth, IChartLineLayer** layer) PURE;
    STDMETHOD(formatValue)(VARIANT value, BSTR format, BSTR* text) PURE;
    // Chooses the axis ranges left open from the data.
    STDMETHOD(layout)() PURE;
    STDMETHOD(renderImage)(LONG format, VARIANT* bytes) PURE;

protected:
    ~IXYChart() = default;
};

struct IChartApi : IDispatch {
    // background: a colour (styleValue gives greys).
    STDMETHOD(createMeter)
    (double width, double height, VARIANT background, LONG borderWidth, LONG raised, IMeterChart** chart) PURE;
    STDMETHOD(createXYChart)
    (double width, double height, VARIANT background, LONG borderWidth, LONG raised, IXYChart** chart) PURE;
    STDMETHOD(get_noValue)(double* value) PURE;
    // Seconds since 1899-12-30 00:00:00 (years 100 to 9999); E_INVALIDARG for a date that does not exist.
    STDMETHOD(chartTime)(LONG year, LONG month, LONG day, LONG hour, LONG minute, double second, double* value) PURE;
    // The grey of code percent brightness (0 to 100) as a colour.
    STDMETHOD(styleValue)(LONG code, LONG* colour) PURE;
    // A raised-edge effect: a edge pixels, b and c its light and shade steps, packed in one number.
    STDMETHOD(effectValue)(LONG a, LONG b, LONG c, LONG* effect) PURE;
    // Transparent (the legend's default colours).
    STDMETHOD(get_colourParam)(LONG* colour) PURE;
    // The palette's text colour, and the alignment "top centre", for addText.
    STDMETHOD(get_textParamA)(LONG* colour) PURE;
    STDMETHOD(get_textParamB)(LONG* alignment) PURE;

protected:
    ~IChartApi() = default;
};
