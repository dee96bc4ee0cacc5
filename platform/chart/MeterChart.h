#pragma once
// MeterChart: a dial of the chart component (IMeterChart, ChartInterfaces.h): a face within a
// circle's arc, a scale with major, minor and micro ticks and labels at the major ticks, coloured
// zones, pointers and free texts, rendered to PNG bytes.
//
// User-interface thread only.

#include "platform/chart/ChartCanvas.h"
#include "platform/chart/ChartInterfaces.h"
#include "platform/com/ComObject.h"

#include <optional>
#include <string>
#include <vector>

namespace wren::chart {

class MeterChart : public CComObjectRootEx<CComSingleThreadModel>, public IDispatchImpl<IMeterChart> {
public:
    BEGIN_COM_MAP(MeterChart)
        COM_INTERFACE_ENTRY(IMeterChart)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    struct Style {
        double width = 200;
        double height = 120;
        std::optional<std::uint32_t> background;  // none: white
        int borderWidth = 0;
        bool raised = false;
    };
    static CComPtr<CComObject<MeterChart>> Create(const Style& style);

    STDMETHOD(setMeterGeometry)
    (double centreX, double centreY, double radius, double startAngle, double endAngle) override;
    STDMETHOD(setMeterStyle)
    (VARIANT face, LONG borderWidth, VARIANT border, VARIANT ticks, VARIANT pointerBase) override;
    STDMETHOD(setLabelStyle)(BSTR font, double size, VARIANT colour, double angle) override;
    STDMETHOD(setScale)(double lower, double upper, double majorStep, double minorStep, double microStep) override;
    STDMETHOD(addZone)
    (double start, double end, double innerRadius, double outerRadius, VARIANT colour, VARIANT edge) override;
    STDMETHOD(setLabelFormat)(BSTR format) override;
    STDMETHOD(addPointer)(VARIANT value, VARIANT colour, LONG shape) override;
    STDMETHOD(addText)
    (double x, double y, BSTR text, BSTR font, double size, VARIANT colour, LONG alignment, double angle,
     VARIANT_BOOL vertical) override;
    STDMETHOD(tickValues)(VARIANT* values) override;
    STDMETHOD(setTickLabel)(double value, BSTR text) override;
    STDMETHOD(setMeterOption)(VARIANT_BOOL labelsBelow, LONG tickLength) override;
    STDMETHOD(renderImage)(LONG format, VARIANT* bytes) override;

    // What the dial shows, for tests: the texts of the major tick labels in scale order and the
    // pointers' values.
    std::vector<std::wstring> TickLabelsForTesting() const;
    std::vector<double> PointersForTesting() const;
    void Draw(ChartCanvas& canvas) const;

protected:
    MeterChart() = default;
    ~MeterChart() = default;

private:
    struct Zone {
        double start, end, inner, outer;
        std::optional<std::uint32_t> colour, edge;
    };
    struct Pointer {
        double value;
        std::uint32_t colour;
        LONG shape;
    };
    struct FreeText {
        double x, y;
        std::wstring text;
        ChartFont font;
        int alignment;
    };

    double AngleOf(double value) const;  // radians, 0 up, clockwise
    std::wstring LabelOf(double tick) const;

    Style m_style;
    double m_centreX = 100, m_centreY = 100, m_radius = 80, m_startAngle = -90, m_endAngle = 90;
    std::optional<std::uint32_t> m_face, m_border, m_tickColour, m_pointerBase;
    int m_faceBorderWidth = 2;
    ChartFont m_labelFont;
    double m_lower = 0, m_upper = 0, m_major = 0, m_minor = 0, m_micro = 0;
    bool m_hasScale = false;
    std::wstring m_labelFormat = L"{value}";
    std::vector<std::pair<double, std::wstring>> m_tickLabels;
    bool m_labelsBelow = false;
    double m_majorLength = 8;
    std::vector<Zone> m_zones;
    std::vector<Pointer> m_pointers;
    std::vector<FreeText> m_texts;
};

// The PNG bytes of a canvas as a byte array variant (VT_ARRAY | VT_UI1).
HRESULT ImageBytes(const ChartCanvas& canvas, LONG format, VARIANT* bytes);
// Image bytes as such a variant.
HRESULT ImageBytes(const std::vector<unsigned char>& png, LONG format, VARIANT* bytes);

}  // namespace wren::chart
