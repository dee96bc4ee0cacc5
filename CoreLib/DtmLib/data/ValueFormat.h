#pragma once
// How an item's value becomes text for a user: the one routine of the pages, the documentation, the
// online compare's report and the frame.
//
// - A Float item shows its value, taken as a 32-bit float, with its display format: the
//   translation of its "formatString", or for an item without one the translation of
//   "DEFAULT_DISPLAY_FORMAT" (DisplayFormat).
// - A format is used only when it holds exactly one conversion and that conversion takes a
//   floating-point number (%f %F %e %E %g %G %a %A, with flags, width and precision, but no '*' and
//   no size other than 'l' or 'L'); "%%" is text. A format the item names that is none is logged at
//   ERROR.
// - Without a usable format the value shows as the shortest text that reads back to the same
//   float: 0.1f is "0.1", 123456.7f is "123456.7".
// - A value of 1e15 or more in size shows in a fixed format as its shortest text, which reads back to
//   the same float (LargeValueFormat).
// - A value that is not a number shows as "NaN".
// - Other types show the value converted to text.
// Texts have "." as decimal point; a page turns it into the user's. The offline data set keeps its
// floats in a stored form of its own (StoredFloatText), which is no display text. Any thread.

#include "DtmLib/config/DataItemDefinition.h"

#include "platform/automation/Variant.h"

#include <functional>
#include <string>

namespace DtmLib {

inline constexpr wchar_t kDefaultDisplayFormatKey[] = L"DEFAULT_DISPLAY_FORMAT";
inline constexpr wchar_t kNotANumberText[] = L"NaN";
// From this size on fixed notation shows more digits than a 4-byte float holds: a fixed format shows
// such a value as its shortest text (LargeValueFormat).
inline constexpr double kLargeValueShownShortest = 1e15;

// The translation of a string key (the key itself when it has none).
using TranslateFunction = std::function<std::wstring(const std::wstring& key)>;

// True when format is a format for exactly one floating-point number.
bool IsSingleFloatFormat(const std::wstring& format);
// For a format whose first conversion shows value: when the value is 1e15 or more in size and that
// conversion is a fixed one (%f, %F), whose fixed form would show dozens of digits a float does not
// hold (3.4e38 as 39 of them), the format with "%s" in its place, to be filled with
// LargeValueText(value); empty otherwise (the format serves as it is).
std::wstring LargeValueFormat(const std::wstring& format, double value);
// A large value as text: the shortest text that reads back to the same float ("3.4028235e+38"), a
// value beyond the float range with "%g".
std::wstring LargeValueText(double value);
// The shortest text that reads back to value ("inf", "-inf" and "nan" for those).
std::wstring ShortestFloatText(float value);
// The value with format; with an empty format, or one that is none for one number, the shortest
// text.
std::wstring FormatFloat(float value, const std::wstring& format);
// The display format of a Float item whose "formatString" is formatKey: the key itself when it is
// a format for one number ("%.2f"), else its translation, or for an empty key the translation of "DEFAULT_DISPLAY_FORMAT" when that is a format for one number (a
// language file without it gives the key itself), else empty.
std::wstring DisplayFormat(const std::wstring& formatKey, const TranslateFunction& translate);
// The text of a value of an item of type: a Float with format (the value a number or a text of one
// in the user's locale; text that is none shows "NaN"); any other type the value as text. Empty for
// an empty value or one that has no text.
std::wstring FormatItemValue(const VARIANT& value, DataItemType type, const std::wstring& format);
// The form in which the offline data set stores a float and the online compare matches it: fixed
// notation with twenty digits after the decimal point ("0.10000000149011611938").
std::wstring StoredFloatText(float value);

}  // namespace DtmLib
