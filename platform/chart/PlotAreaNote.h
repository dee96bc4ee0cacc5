#pragma once
// The plot area of a rendered XY chart, carried in its PNG bytes as a text chunk
// ("WrenPlotArea": "x y width height" in pixels), so that the viewer maps a click over the plot
// of a picture it is handed as well as of a chart it renders itself. Any thread.

#include <optional>
#include <vector>

namespace wren::chart {

struct PlotRectangle {
    double x = 0, y = 0, width = 0, height = 0;
};

// The PNG with the note after its header chunk; bytes that are no PNG come back as they are.
std::vector<unsigned char> WithPlotArea(std::vector<unsigned char> png, const PlotRectangle& plot);
// The note of a PNG; nullopt when there is none, or it is malformed or empty.
std::optional<PlotRectangle> PlotAreaOf(const std::vector<unsigned char>& png);

}  // namespace wren::chart
