#pragma once
// The navigation buttons' pictures, bitmap resources of the control library: zoomIn 104,
// ZoomOut 105, Home 107, HandScroll 108. Each button's picture is cleared first, then set; a
// bitmap that cannot be loaded leaves its button without a picture.
//
// User-interface thread only.

#include "platform/usercontrol/Constituents.h"

namespace wren::controls {

inline constexpr WORD kZoomInBitmap = 104;
inline constexpr WORD kZoomOutBitmap = 105;
inline constexpr WORD kHomeBitmap = 107;
inline constexpr WORD kHandScrollBitmap = 108;

// A bitmap resource of the library as a picture (null when there is none).
CComPtr<IPictureDisp> LibraryBitmapPicture(WORD id);

void SetNavigationPictures(OptionButton* zoomIn, OptionButton* zoomOut, OptionButton* home, OptionButton* handScroll);

}  // namespace wren::controls
