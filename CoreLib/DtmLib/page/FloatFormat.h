#pragma once
// Formats of floating-point values that come from translated texts: a format is used only when it
// holds exactly one conversion and that conversion takes a floating-point number (%f %F %e %E %g
// %G %a %A, with flags, width and precision, but no '*' and no size other than 'l' or 'L');
// "%%" is text. Any other format falls back to "%g", logged at ERROR. Any thread.

#include <string>

namespace DtmLib {

inline constexpr wchar_t kFallbackFloatFormat[] = L"%g";

// True when format is a format for exactly one floating-point number.
bool IsSingleFloatFormat(const std::wstring& format);
// The value formatted with format, or with "%g" when format is none for one number.
std::wstring FormatFloat(double value, const std::wstring& format);

}  // namespace DtmLib
