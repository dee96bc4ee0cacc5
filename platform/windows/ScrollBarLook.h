#pragma once
// The geometry and look of a scroll bar, shared by the scroll bars of windows and the scroll-bar
// control: two arrow buttons, the checkered track and the thumb, whose size follows the page.
// Any thread.

#include "platform/windows/WinUser.h"

namespace wren {

// Along the bar: the arrow buttons' size, the track after the first arrow, and the thumb in it
// (thumbSize 0: no thumb, as when the range fits the page or the track is too short).
struct ScrollBarLayout {
    int arrow = 0;
    int start = 0;
    int length = 0;
    int thumbStart = 0;
    int thumbSize = 0;
};

// The largest position the range and page allow.
int LargestScrollPosition(const SCROLLINFO& si);
// Takes what the mask of info names into si; the page fits the range and the position the page.
void MergeScrollInfo(SCROLLINFO& si, const SCROLLINFO& info);
// Whether the range is larger than the page.
bool Scrollable(const SCROLLINFO& si);
ScrollBarLayout LayoutScrollBar(const RECT& bar, bool vertical, const SCROLLINFO& si, int position);
// The thumb's rectangle in the coordinates of bar (empty without a thumb).
RECT ScrollBarThumbRect(const RECT& bar, bool vertical, const ScrollBarLayout& layout);
// The position that puts the thumb's start at thumbStart (along the bar).
int ScrollPositionOfThumb(const ScrollBarLayout& layout, const SCROLLINFO& si, int thumbStart);
// Draws the bar; a disabled bar (or one that cannot scroll) has grey arrows and no thumb.
void DrawScrollBarLook(HDC hdc, const RECT& bar, bool vertical, const SCROLLINFO& si, int position, bool enabled);

}  // namespace wren
