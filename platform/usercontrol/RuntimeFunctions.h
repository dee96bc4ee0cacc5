#pragma once
// The run-time functions of user-control code, with the conversion rules of automation
// (VariantChangeTypeEx) and the user's locale (Locale.h: decimal and thousands separators, date
// order and separators, AM/PM).
//
// - Format(value, pattern): numbers through patterns of "0", "#", ".", ",", "%", "E+"/"E-" and
//   literals ("\x", "quoted", other characters), up to three sections "positive;negative;zero";
//   dates and times through d dd ddd dddd m mm mmm mmmm yy yyyy h hh n nn s ss, AM/PM am/pm A/P a/p,
//   "/" and ":" (the locale's separators), c, ddddd, dddddd, ttttt; and the named formats
//   "General Number", "Currency", "Fixed", "Standard", "Percent", "Scientific", "Yes/No",
//   "True/False", "On/Off", "General Date", "Long Date", "Medium Date", "Short Date", "Long Time",
//   "Medium Time", "Short Time". "." and "," in a pattern stand for the locale's separators. A text
//   that reads as a number (or, for a date pattern, as a date) is formatted as one; any other text
//   comes back unchanged. Empty and Null give an empty text; an empty pattern gives CStr's text.
// - Str: the number with "." and a leading blank for non-negative numbers, no leading zero before
//   the point (" .5"). Val: the number at the start of a text: blanks anywhere are skipped, "&H"
//   and "&O" prefixes read hexadecimal and octal, reading stops at the first character that does
//   not continue a number ("12abc" 12, "abc" 0); "." is the point whatever the locale.
// - CStr, CInt, CLng, CDbl, CBool, CDate: VariantChangeTypeEx with the user's locale; a failure
//   is the automation HRESULT (DISP_E_TYPEMISMATCH, DISP_E_OVERFLOW; Null gives the run-time error
//   94), which Err().Catch turns into its number. CInt and CLng round halves to even.
// - Now, Date, Time: the local wall clock (platform/threading/WallClock.h) as DATE values: the
//   date and time, the date alone, the time alone. Dates from text: VarDateFromStr
//   (platform/automation/VariantConvert.h) with LOCALE_USER_DEFAULT, or CDate.
//
// Any thread.

#include "platform/automation/Variant.h"

#include <string>
#include <string_view>

namespace wren::rt {

std::wstring Format(const VARIANT& value, std::wstring_view pattern = {});
std::wstring Format(double value, std::wstring_view pattern = {});
std::wstring Str(double value);
double Val(std::wstring_view text);

[[nodiscard]] HRESULT CStr(const VARIANT& value, std::wstring* result);
[[nodiscard]] HRESULT CInt(const VARIANT& value, SHORT* result);
[[nodiscard]] HRESULT CLng(const VARIANT& value, LONG* result);
[[nodiscard]] HRESULT CDbl(const VARIANT& value, double* result);
[[nodiscard]] HRESULT CBool(const VARIANT& value, bool* result);
[[nodiscard]] HRESULT CDate(const VARIANT& value, DATE* result);

DATE Now();
DATE Date();
DATE Time();

}  // namespace wren::rt
