/*
 * Answers locale queries from a constant table of US English values, with one map of user
 * overrides laid over it. Both readers go through LookUp, which picks the override or the built-in
 * text, and then CopyOut, which applies the buffer-size protocol. SetLocaleInfo checks a new value
 * against the limits in the same table before storing it. The map is shared by all threads and
 * guarded by its own mutex, while the table is immutable and needs no lock.
 */
#include "platform/automation/Locale.h"

#include "platform/automation/WideFormat.h"
#include "platform/text/Utf8.h"

#include <cstring>
#include <cwchar>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace {

struct Setting {
    LCTYPE type;
    const wchar_t* value;
    // Counted in characters without the terminator.
    std::size_t maxOverride;  // 0: not overridable
    bool mayBeEmpty;
    bool separator;  // no digits allowed
};

constexpr Setting kSettings[] = {
    {LOCALE_ILANGUAGE, L"0409", 0, false, false},
    {LOCALE_SLIST, L",", 3, false, true},
    {LOCALE_SDECIMAL, L".", 3, false, true},
    {LOCALE_STHOUSAND, L",", 3, true, true},
    {LOCALE_SDATE, L"/", 0, false, false},
    {LOCALE_STIME, L":", 0, false, false},
    {LOCALE_SSHORTDATE, L"M/d/yyyy", 0, false, false},
    {LOCALE_S1159, L"AM", 15, true, false},
    {LOCALE_S2359, L"PM", 15, true, false},
    {LOCALE_SPOSITIVESIGN, L"", 0, false, false},
    {LOCALE_SNEGATIVESIGN, L"-", 0, false, false},
    {LOCALE_SNAME, L"en-US", 0, false, false},
    {LOCALE_STIMEFORMAT, L"h:mm:ss tt", 0, false, false},
};

// Compares the whole value, so flag bits must be stripped first; a type that still carries
// LOCALE_NOUSEROVERRIDE matches no row and gives null.
const Setting* FindSetting(LCTYPE type)
{
    for (const auto& s : kSettings) {
        if (s.type == type) {
            return &s;
        }
    }
    return nullptr;
}

bool IsUserLocale(LCID lcid)
{
    return lcid == LOCALE_USER_DEFAULT || lcid == LOCALE_NEUTRAL || lcid == LOCALE_ENGLISH_US;
}

class Overrides {
public:
    // Returns a copy made under the lock, so the result stays valid when another thread replaces
    // or clears the override.
    std::optional<std::wstring> Find(LCTYPE type)
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_values.find(type);
        if (it == m_values.end()) {
            return std::nullopt;
        }
        return it->second;
    }
    void Set(LCTYPE type, std::wstring value)
    {
        std::lock_guard lock(m_mutex);
        m_values[type] = std::move(value);
    }
    void Clear()
    {
        std::lock_guard lock(m_mutex);
        m_values.clear();
    }

private:
    std::mutex m_mutex;
    std::map<LCTYPE, std::wstring> m_values;
};

Overrides& UserOverrides()
{
    // Built on the first call, which C++ makes thread-safe, so callers do not depend on static
    // initialisation order.
    static Overrides overrides;
    return overrides;
}

// The value of a setting, or nothing for an unknown LCTYPE.
std::optional<std::wstring> LookUp(LCID lcid, LCTYPE lcType)
{
    const bool noOverride = (lcType & LOCALE_NOUSEROVERRIDE) != 0;
    const LCTYPE type = lcType & ~LOCALE_NOUSEROVERRIDE;
    const Setting* setting = FindSetting(type);
    if (setting == nullptr) {
        return std::nullopt;
    }
    if (!noOverride && IsUserLocale(lcid)) {
        // Tests for presence, not for text: a thousands separator overridden with an empty string
        // is returned as empty and does not fall back to ",".
        if (auto value = UserOverrides().Find(type)) {
            return value;
        }
    }
    return std::wstring(setting->value);
}

template <class Char>
int CopyOut(const std::basic_string<Char>& value, Char* data, int cchData)
{
    // A null buffer is accepted together with size 0, which is the size query.
    if (cchData < 0 || (cchData > 0 && data == nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // One more for the terminator: "." needs 2, and an empty value still needs 1, so a successful
    // result cannot be mistaken for the failure value 0.
    const int needed = static_cast<int>(value.size()) + 1;
    if (cchData == 0) {
        return needed;
    }
    if (cchData < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(data, value.c_str(), sizeof(Char) * static_cast<std::size_t>(needed));
    return needed;
}

}  // namespace

int GetLocaleInfo(LCID Locale, LCTYPE LCType, LPWSTR lpLCData, int cchData)
{
    const auto value = LookUp(Locale, LCType);
    if (!value) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return CopyOut(*value, lpLCData, cchData);
}

int GetLocaleInfoW(LCID Locale, LCTYPE LCType, LPWSTR lpLCData, int cchData)
{
    return GetLocaleInfo(Locale, LCType, lpLCData, cchData);
}

int GetLocaleInfoA(LCID Locale, LCTYPE LCType, LPSTR lpLCData, int cchData)
{
    const auto value = LookUp(Locale, LCType);
    if (!value) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Converts before measuring, so that both the size query and the buffer check count UTF-8
    // bytes and not wide characters.
    return CopyOut(wren::utf8::FromWide(*value), lpLCData, cchData);
}

BOOL SetLocaleInfo(LCID Locale, LCTYPE LCType, LPCWSTR lpLCData)
{
    // The type is looked up unstripped, so adding LOCALE_NOUSEROVERRIDE makes the call fail.
    const Setting* setting = FindSetting(LCType);
    if (!IsUserLocale(Locale) || setting == nullptr || setting->maxOverride == 0 || lpLCData == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::wstring value(lpLCData);
    bool valid = value.size() <= setting->maxOverride && (setting->mayBeEmpty || !value.empty());
    // For a separator, a single digit anywhere rejects the whole text: "." and "::" pass, ".5"
    // does not.
    if (setting->separator) {
        for (const wchar_t c : value) {
            if (c >= L'0' && c <= L'9') {
                valid = false;
            }
        }
    }
    if (!valid) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    UserOverrides().Set(LCType, value);
    return TRUE;
}

BOOL SetLocaleInfoW(LCID Locale, LCTYPE LCType, LPCWSTR lpLCData) { return SetLocaleInfo(Locale, LCType, lpLCData); }

void ResetLocaleInfoForTesting() { UserOverrides().Clear(); }

LCID GetUserDefaultLCID() { return LOCALE_ENGLISH_US; }
LCID GetSystemDefaultLCID() { return LOCALE_ENGLISH_US; }
LANGID GetUserDefaultLangID() { return LANGIDFROMLCID(LOCALE_ENGLISH_US); }
LANGID GetSystemDefaultLangID() { return LANGIDFROMLCID(LOCALE_ENGLISH_US); }
LCID GetThreadLocale() { return LOCALE_ENGLISH_US; }
