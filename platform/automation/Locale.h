#pragma once
// The user's locale settings. The platform knows one locale, English (United States); the user may
// override single settings (the decimal separator above all) through SetLocaleInfo, as on Windows.
//
// Which LCIDs see the user's overrides: LOCALE_USER_DEFAULT, LOCALE_NEUTRAL and the user's own LCID
// (GetUserDefaultLCID), unless LOCALE_NOUSEROVERRIDE is added to the LCTYPE. Every other LCID
// (LOCALE_SYSTEM_DEFAULT, LOCALE_INVARIANT, other languages) answers the built-in English values.
// Any thread.

#include "platform/com/HResult.h"

using LCTYPE = DWORD;

// Locale identifiers.
constexpr WORD LANG_NEUTRAL = 0x00;
constexpr WORD LANG_INVARIANT = 0x7f;
constexpr WORD LANG_ENGLISH = 0x09;
constexpr WORD SUBLANG_NEUTRAL = 0x00;
constexpr WORD SUBLANG_DEFAULT = 0x01;
constexpr WORD SUBLANG_SYS_DEFAULT = 0x02;
constexpr WORD SUBLANG_ENGLISH_US = 0x01;
constexpr WORD SORT_DEFAULT = 0x0;

constexpr LANGID MAKELANGID(WORD primary, WORD sub) { return static_cast<LANGID>((sub << 10) | primary); }
constexpr WORD PRIMARYLANGID(LANGID lang) { return static_cast<WORD>(lang & 0x3ff); }
constexpr WORD SUBLANGID(LANGID lang) { return static_cast<WORD>(lang >> 10); }
constexpr LCID MAKELCID(LANGID lang, WORD sort) { return (static_cast<DWORD>(sort) << 16) | lang; }
constexpr LANGID LANGIDFROMLCID(LCID lcid) { return static_cast<LANGID>(lcid & 0xffff); }

constexpr LCID LOCALE_NEUTRAL = MAKELCID(MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL), SORT_DEFAULT);             // 0x0000
constexpr LCID LOCALE_INVARIANT = MAKELCID(MAKELANGID(LANG_INVARIANT, SUBLANG_NEUTRAL), SORT_DEFAULT);         // 0x007F
constexpr LCID LOCALE_USER_DEFAULT = MAKELCID(MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), SORT_DEFAULT);        // 0x0400
constexpr LCID LOCALE_SYSTEM_DEFAULT = MAKELCID(MAKELANGID(LANG_NEUTRAL, SUBLANG_SYS_DEFAULT), SORT_DEFAULT);  // 0x0800
constexpr LCID LOCALE_ENGLISH_US = MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT);       // 0x0409

// Flags added to an LCTYPE.
constexpr LCTYPE LOCALE_NOUSEROVERRIDE = 0x80000000;

// Settings (LCTYPE values).
constexpr LCTYPE LOCALE_ILANGUAGE = 0x0001;      // "0409"
constexpr LCTYPE LOCALE_SLIST = 0x000C;          // ","
constexpr LCTYPE LOCALE_SDECIMAL = 0x000E;       // "."
constexpr LCTYPE LOCALE_STHOUSAND = 0x000F;      // ","
constexpr LCTYPE LOCALE_SDATE = 0x001D;          // "/"
constexpr LCTYPE LOCALE_STIME = 0x001E;          // ":"
constexpr LCTYPE LOCALE_SSHORTDATE = 0x001F;     // "M/d/yyyy"
constexpr LCTYPE LOCALE_S1159 = 0x0028;          // "AM"
constexpr LCTYPE LOCALE_S2359 = 0x0029;          // "PM"
constexpr LCTYPE LOCALE_SPOSITIVESIGN = 0x0050;  // ""
constexpr LCTYPE LOCALE_SNEGATIVESIGN = 0x0051;  // "-"
constexpr LCTYPE LOCALE_SNAME = 0x005C;          // "en-US"
constexpr LCTYPE LOCALE_STIMEFORMAT = 0x1003;    // "h:mm:ss tt"

// Copies the setting with its terminator into data and returns the characters written (terminator
// included). cchData 0 returns the size needed and writes nothing. Failures return 0 and set the
// thread's last error: ERROR_INSUFFICIENT_BUFFER when data is too small, ERROR_INVALID_PARAMETER for
// an unknown LCTYPE, a null buffer with a size, or a negative size.
int GetLocaleInfo(LCID Locale, LCTYPE LCType, LPWSTR lpLCData, int cchData);
int GetLocaleInfoW(LCID Locale, LCTYPE LCType, LPWSTR lpLCData, int cchData);
// The same as UTF-8 text; sizes count bytes.
int GetLocaleInfoA(LCID Locale, LCTYPE LCType, LPSTR lpLCData, int cchData);

// Overrides one of the user's settings: LOCALE_SDECIMAL, LOCALE_STHOUSAND, LOCALE_SLIST (one to three
// characters, no digits; the thousands separator may also be empty), LOCALE_S1159, LOCALE_S2359 (up to
// fifteen characters). Only the user's LCIDs accept overrides. FALSE with ERROR_INVALID_PARAMETER when
// the LCID, the setting or the text is not accepted; the previous value stays.
BOOL SetLocaleInfo(LCID Locale, LCTYPE LCType, LPCWSTR lpLCData);
BOOL SetLocaleInfoW(LCID Locale, LCTYPE LCType, LPCWSTR lpLCData);

// Forgets every override.
void ResetLocaleInfoForTesting();

LCID GetUserDefaultLCID();
LCID GetSystemDefaultLCID();
LANGID GetUserDefaultLangID();
LANGID GetSystemDefaultLangID();
LCID GetThreadLocale();
