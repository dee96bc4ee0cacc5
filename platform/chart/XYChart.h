#pragma once
// XYChart and its parts: a chart of line layers over an x and a y axis (IXYChart,
// ChartInterfaces.h), with a title, a legend and a plot area, rendered to PNG bytes. The parts
// (axes, layers, boxes, legend) are objects of their own that change the chart they came from.
//
// A fixed scale (setScale, setLinearScale) shows exactly the range given; an axis without one takes
// its range from the data at layout (ChooseRange, or the data's own ends when the axis keeps them).
// Ticks, grid lines and labels stand at the whole multiples of the major step (AxisTicks). Layout
// runs at the first minValue/maxValue or drawing after a change. Points whose x or y is noValue
// or no number are left out, and the line is broken there.
//
// User-interface thread only.

#include "platform/chart/ChartCanvas.h"
#include "platform/chart/ChartInterfaces.h"
#include "platform/chart/PlotAreaNote.h"
#include "platform/com/ComObject.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace wren::chart {

struct BoxState {
    std::optional<std::uint32_t> background;
    std::optional<std::uint32_t> edge;
    int raised = 0;
};

struct AxisState {
    std::wstring title;
    ChartFont titleFont;
    std::wstring labelFormat = L"{value}";
    ChartFont labelFont;
    bool hasScale = false;
    double lower = 0, upper = 0, step = 0;
    int labelGap = 3, titleGap = 3, lineWidth = 1;
    bool keepEnds = false, hideLabels = false;
    // After layout.
    double shownLower = 0, shownUpper = 10, shownStep = 2;
};

struct DataSet {
    std::vector<double> values;
    std::uint32_t colour = 0xFF000000u;
    std::wstring name;
};

struct LayerState {
    std::vector<double> x;  // empty: 0, 1, 2...
    std::vector<DataSet> sets;
    double lineWidth = 1;
};

class XYChart;

class ChartBox : public CComObjectRootEx<CComSingleThreadModel>, public IDispatchImpl<IChartBox> {
public:
    BEGIN_COM_MAP(ChartBox)
        COM_INTERFACE_ENTRY(IChartBox)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()
    static HRESULT Create(std::shared_ptr<BoxState> state, IChartBox** box);
    STDMETHOD(setBackground)(VARIANT colour, VARIANT edgeColour, LONG effect) override;

protected:
    ChartBox() = default;
    ~ChartBox() = default;

private:
    std::shared_ptr<BoxState> m_state;
};

class ChartLegend : public CComObjectRootEx<CComSingleThreadModel>, public IDispatchImpl<IChartLegend> {
public:
    BEGIN_COM_MAP(ChartLegend)
        COM_INTERFACE_ENTRY(IChartLegend)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()
    struct State {
        double x = 0, y = 0;
        int columns = 0;
        ChartFont font;
        BoxState box;
        double maxWidth = 0;
    };
    static HRESULT Create(std::shared_ptr<State> state, IChartLegend** legend);
    STDMETHOD(setLegendColours)(VARIANT background, VARIANT edge, VARIANT text) override;
    STDMETHOD(legendSetting)(LONG maxWidth) override;

protected:
    ChartLegend() = default;
    ~ChartLegend() = default;

private:
    std::shared_ptr<State> m_state;
};

class ChartAxis : public CComObjectRootEx<CComSingleThreadModel>, public IDispatchImpl<IChartAxis> {
public:
    BEGIN_COM_MAP(ChartAxis)
        COM_INTERFACE_ENTRY(IChartAxis)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()
    static HRESULT Create(XYChart* chart, std::shared_ptr<AxisState> state, IChartAxis** axis);
    STDMETHOD(setTitle)(BSTR text, BSTR font, double size, VARIANT colour, IChartBox** title) override;
    STDMETHOD(setLabelFormat)(BSTR format) override;
    STDMETHOD(setLabelStyle)(BSTR font, double size, VARIANT colour, double angle, IChartBox** labels) override;
    STDMETHOD(setScale)(double lower, double upper, double majorStep, double minorStep) override;
    STDMETHOD(setLinearScale)(double lower, double upper, double step, double minorStep) override;
    STDMETHOD(axisPair)(LONG labelGap, LONG titleGap) override;
    STDMETHOD(axisOption)(LONG lineWidth) override;
    STDMETHOD(axisFlags)(VARIANT_BOOL keepEnds, VARIANT_BOOL hideLabels) override;
    STDMETHOD(minValue)(double* value) override;
    STDMETHOD(maxValue)(double* value) override;

protected:
    ChartAxis() = default;
    ~ChartAxis() = default;

private:
    CComPtr<IXYChart> m_chart;  // keeps the chart alive while the axis is held
    XYChart* m_owner = nullptr;
    std::shared_ptr<AxisState> m_state;
};

class ChartLineLayer : public CComObjectRootEx<CComSingleThreadModel>, public IDispatchImpl<IChartLineLayer> {
public:
    BEGIN_COM_MAP(ChartLineLayer)
        COM_INTERFACE_ENTRY(IChartLineLayer)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()
    static HRESULT Create(XYChart* chart, std::shared_ptr<LayerState> state, IChartLineLayer** layer);
    STDMETHOD(setXData)(VARIANT values, VARIANT unused) override;
    STDMETHOD(addDataSet)(VARIANT values, VARIANT colour, BSTR name, IChartBox** dataSet) override;
    STDMETHOD(layerSetting)(LONG lineWidth) override;

protected:
    ChartLineLayer() = default;
    ~ChartLineLayer() = default;

private:
    XYChart* m_owner = nullptr;
    CComPtr<IXYChart> m_chart;
    std::shared_ptr<LayerState> m_state;
};

class XYChart : public CComObjectRootEx<CComSingleThreadModel>, public IDispatchImpl<IXYChart> {
public:
    BEGIN_COM_MAP(XYChart)
        COM_INTERFACE_ENTRY(IXYChart)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    struct Style {
        double width = 400;
        double height = 300;
        std::optional<std::uint32_t> background;
        int borderWidth = 0;
        bool raised = false;
    };
    static CComPtr<CComObject<XYChart>> Create(const Style& style);

    STDMETHOD(setPlotArea)
    (double x, double y, double width, double height, VARIANT background, VARIANT alternate, VARIANT edge,
     VARIANT horizontalGrid, VARIANT verticalGrid, IChartBox** plotArea) override;
    STDMETHOD(chartFlag)(LONG flag) override;
    STDMETHOD(addTitle)
    (BSTR text, BSTR font, double size, VARIANT colour, VARIANT background, VARIANT edge, IChartBox** title) override;
    STDMETHOD(addLegend)(double x, double y, LONG columns, BSTR font, double size, IChartLegend** legend) override;
    STDMETHOD(yAxis)(IChartAxis** axis) override;
    STDMETHOD(xAxis)(IChartAxis** axis) override;
    STDMETHOD(addLineLayer)(VARIANT data, VARIANT colour, IChartLineLayer** layer) override;
    STDMETHOD(addLineLayerWithData)
    (VARIANT data, VARIANT colour, BSTR name, LONG depth, IChartLineLayer** layer) override;
    STDMETHOD(formatValue)(VARIANT value, BSTR format, BSTR* text) override;
    STDMETHOD(layout)() override;
    STDMETHOD(renderImage)(LONG format, VARIANT* bytes) override;

    // A part changed: the next reading or drawing lays the chart out again.
    void Changed() { m_laidOut = false; }
    void LayOut();
    void Draw(ChartCanvas& canvas);
    double Width() const { return m_style.width; }
    double Height() const { return m_style.height; }
    // The plot area in pixels (its size 0 given: the chart's less margins).
    PlotRectangle PlotBounds() const;

protected:
    XYChart() = default;
    ~XYChart() = default;

private:
    struct PlotArea {
        double x = 50, y = 30, width = 0, height = 0;  // width, height 0: the chart's less margins
        std::optional<std::uint32_t> background, alternate, edge, horizontalGrid, verticalGrid;
        std::shared_ptr<BoxState> box = std::make_shared<BoxState>();
    };
    struct Title {
        std::wstring text;
        ChartFont font;
        std::shared_ptr<BoxState> box = std::make_shared<BoxState>();
    };
    HRESULT AddLayer(VARIANT data, VARIANT colour, std::wstring name, IChartLineLayer** layer);
    void DrawAxes(ChartCanvas& canvas, double x, double y, double w, double h);
    void DrawLegend(ChartCanvas& canvas);

    Style m_style;
    bool m_antialias = true;
    PlotArea m_plot;
    std::optional<Title> m_title;
    std::shared_ptr<ChartLegend::State> m_legend;
    std::shared_ptr<AxisState> m_x = std::make_shared<AxisState>();
    std::shared_ptr<AxisState> m_y = std::make_shared<AxisState>();
    std::vector<std::shared_ptr<LayerState>> m_layers;
    bool m_laidOut = false;
};

}  // namespace wren::chart
