#pragma once
// The pixels a window shows: its part of its top-level window's image, with its visible
// descendants, after the painting that is pending for them (run when called on the window's
// thread). A window that is not visible shows nothing new.
//
// Any thread (pending painting runs only on the window's own thread).

#include "platform/gdi/Surface.h"
#include "platform/windows/WinUser.h"

#include <memory>
#include <string>

namespace wren {

// The window with its frame, or only its client area; null for an unknown window.
std::shared_ptr<gdi::Surface> RenderWindow(HWND hwnd, bool clientOnly = false);
bool RenderWindowToPng(HWND hwnd, const std::string& path, bool clientOnly = false);

// The window with its frame (or only its client area) and, drawn over it where they stand on the
// screen, the visible popups that it or one of its descendants owns (drop-down lists, calendars,
// tooltips, owned dialogs), in z-order. The image grows to hold the popups; what neither covers
// shows the desktop colour. Without popups it is the window's own image.
std::shared_ptr<gdi::Surface> RenderWindowWithPopups(HWND hwnd, bool clientOnly = false);
bool RenderWindowWithPopupsToPng(HWND hwnd, const std::string& path, bool clientOnly = false);

}  // namespace wren
