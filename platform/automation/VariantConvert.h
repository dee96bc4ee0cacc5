#pragma once
// Single-value automation conversions and the date helpers behind VariantChangeType(Ex)
// (declared in Variant.h). The rules are those of VariantChangeTypeEx; see VariantConvert.cpp.
// dwFlags accepts LOCALE_NOUSEROVERRIDE (the built-in separators instead of the user's) and, for the
// text form of dates, VAR_TIMEVALUEONLY or VAR_DATEVALUEONLY.

#include "platform/automation/Locale.h"
#include "platform/automation/Variant.h"

constexpr ULONG VAR_TIMEVALUEONLY = 0x00000001;
constexpr ULONG VAR_DATEVALUEONLY = 0x00000002;

HRESULT VarR8FromStr(LPCOLESTR strIn, LCID lcid, ULONG dwFlags, DOUBLE* pdblOut);
HRESULT VarR4FromStr(LPCOLESTR strIn, LCID lcid, ULONG dwFlags, FLOAT* pfltOut);
HRESULT VarI4FromStr(LPCOLESTR strIn, LCID lcid, ULONG dwFlags, LONG* plOut);
HRESULT VarBoolFromStr(LPCOLESTR strIn, LCID lcid, ULONG dwFlags, VARIANT_BOOL* pboolOut);
HRESULT VarDateFromStr(LPCOLESTR strIn, LCID lcid, ULONG dwFlags, DATE* pdateOut);
HRESULT VarBstrFromR8(DOUBLE dblIn, LCID lcid, ULONG dwFlags, BSTR* pbstrOut);
HRESULT VarBstrFromR4(FLOAT fltIn, LCID lcid, ULONG dwFlags, BSTR* pbstrOut);
HRESULT VarBstrFromI4(LONG lIn, LCID lcid, ULONG dwFlags, BSTR* pbstrOut);
HRESULT VarBstrFromDate(DATE dateIn, LCID lcid, ULONG dwFlags, BSTR* pbstrOut);

// DATE is days since 30 December 1899 midnight; the fraction is the time of day, counted away from
// zero for days before that date (-1.25 is 29 December 1899, 6:00). Valid dates run from 1 January 100
// to 31 December 9999. Both return FALSE for a date or time outside that range or a malformed time.
// As on Windows, milliseconds are ignored on the way in and the time is rounded to the second on the
// way out.
INT VariantTimeToSystemTime(DOUBLE vtime, SYSTEMTIME* lpSystemTime);
INT SystemTimeToVariantTime(const SYSTEMTIME* lpSystemTime, DOUBLE* pvtime);
