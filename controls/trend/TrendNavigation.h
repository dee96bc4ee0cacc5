#pragma once
// The trends' navigation (the four tool buttons over the chart, the two scroll bars), written into
// the chart viewer's state: mouse mode, pointer style, two settings and the view port. What that
// state does to the picture is each control's drawing's.
//
// - Data trend, dynamic trend, waveform: a tool button writes the viewer's state at once
//   (ApplyTool); none of them redraws (the waveform's Home asks for a redraw itself).
// - Multi-trend: a tool button only chooses a tool; a press on the viewer (its event 23) arms the
//   mouse mode. Zoom out is armed at once only after a zoom-in; Home clears every choice.
// - A scroll bar sets the view port's left (horizontal) or top (vertical) from the scroll box's
//   place between Min and Max, then asks the viewer for a redraw.
//
// Failures of the viewer end a handler at that step and are returned.
//
// User-interface thread only.

#include "platform/automation/Dispatch.h"

namespace wren::controls {

enum class NavigationTool { HandScroll, ZoomIn, ZoomOut, Home };

// Mouse modes and pointer styles the navigation writes.
inline constexpr LONG kMouseModeHome = 0;
inline constexpr LONG kMouseModeHandScroll = 1;
inline constexpr LONG kMouseModeZoomIn = 3;
inline constexpr LONG kMouseModeZoomOut = 4;
inline constexpr LONG kPointerHome = 1;
inline constexpr LONG kPointerHandScroll = 50;
inline constexpr LONG kPointerZoomIn = 51;
inline constexpr LONG kPointerZoomOutArmed = 52;
inline constexpr LONG kPointerZoomOutUnarmed = 53;
inline constexpr LONG kViewSetting = 2;

// A tool button of the data trend, the dynamic trend or the waveform.
[[nodiscard]] HRESULT ApplyTool(IDispatch* viewer, NavigationTool tool);

// Every trend's start: both settings 2 and mouse mode 0.
[[nodiscard]] HRESULT ResetViewer(IDispatch* viewer);

class MultiTrendNavigation {
public:
    // A tool button. Home leaves the vertical recentring (RecentreVerticalView) to the caller.
    [[nodiscard]] HRESULT Click(IDispatch* viewer, NavigationTool tool);
    // A press on the viewer (event 23); the caller redraws afterwards.
    [[nodiscard]] HRESULT Press(IDispatch* viewer);

    bool zoomInChosen = false;
    bool zoomOutChosen = false;
    bool zoomedIn = false;
    bool handScrollChosen = false;
};

// f = (value - min) / (max - min), each difference a 16-bit integer (kErrOverflow beyond; equal
// ends: kErrDivisionByZero); view-port left (or top) = (1 - width (or height)) x f; then the update
// request.
[[nodiscard]] HRESULT ScrollViewPort(IDispatch* viewer, bool vertical, LONG min, LONG max, LONG value);

// The multi-trend's Home: the view port's height from its width over its height (1 when that is
// above 1, else its inverse), centred where it was, then the update request.
[[nodiscard]] HRESULT RecentreVerticalView(IDispatch* viewer);

inline constexpr LONG kErrDivisionByZero = 11;

}  // namespace wren::controls
