#pragma once
// Twips (1/1440 inch) as the user controls measure: 15 to a pixel at 96 DPI; a HIMETRIC unit
// (0.01 mm) is 1440/2540 twips. Conversions to pixels round to the nearest pixel. Any thread.

#include "platform/com/WinTypes.h"

#include <cmath>

namespace wren {

inline constexpr int kTwipsPerPixel = 15;

inline int PixelsFromTwips(double twips) { return static_cast<int>(std::lround(twips / kTwipsPerPixel)); }
inline float TwipsFromPixels(int pixels) { return static_cast<float>(pixels * kTwipsPerPixel); }
inline LONG HimetricFromTwips(double twips) { return static_cast<LONG>(std::lround(twips * 2540.0 / 1440.0)); }
inline float TwipsFromHimetric(LONG himetric) { return static_cast<float>(std::round(himetric * 1440.0 / 2540.0)); }

}  // namespace wren
