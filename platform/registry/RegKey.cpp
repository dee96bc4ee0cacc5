/*
 * Wraps one registry key handle, null while no key is held. Open, Create and Attach replace the
 * held key, while Close and Detach leave the object empty. The query, set and delete methods work
 * on the held key, so one of the first three has to come before them. Errors are returned as Win32
 * codes, not thrown.
 */
#include "platform/registry/RegKey.h"

#include <cwchar>
#include <utility>

CRegKey::CRegKey(CRegKey&& other) noexcept : m_hKey(std::exchange(other.m_hKey, nullptr)) {}

CRegKey& CRegKey::operator=(CRegKey&& other) noexcept
{
    // Without this check a self-assignment would close the handle and leave the object empty.
    if (this != &other) {
        Close();
        m_hKey = std::exchange(other.m_hKey, nullptr);
    }
    return *this;
}

LONG CRegKey::Open(HKEY parent, LPCWSTR keyName, REGSAM access) noexcept
{
    // The new key goes into a local first: a failure keeps the old key, and parent may even be
    // this object's own handle.
    HKEY key = nullptr;
    const LONG result = RegOpenKeyEx(parent, keyName, 0, access, &key);
    if (result == ERROR_SUCCESS) {
        Close();
        m_hKey = key;
    }
    return result;
}

LONG CRegKey::Create(HKEY parent, LPCWSTR keyName, LPWSTR keyClass, DWORD options, REGSAM access,
                     const SECURITY_ATTRIBUTES* attributes, LPDWORD disposition) noexcept
{
    HKEY key = nullptr;
    const LONG result = RegCreateKeyEx(parent, keyName, 0, keyClass, options, access, attributes, &key, disposition);
    if (result == ERROR_SUCCESS) {
        Close();
        m_hKey = key;
    }
    return result;
}

LONG CRegKey::Close() noexcept
{
    LONG result = ERROR_SUCCESS;
    // Closing an empty object succeeds. The handle is forgotten even if RegCloseKey fails, so it
    // is not closed twice.
    if (m_hKey != nullptr) {
        result = RegCloseKey(m_hKey);
        m_hKey = nullptr;
    }
    return result;
}

// Takes ownership of key, which must not be the handle already held, because that one is closed
// first.
void CRegKey::Attach(HKEY key) noexcept
{
    Close();
    m_hKey = key;
}

// The caller now has to close the returned handle.
HKEY CRegKey::Detach() noexcept { return std::exchange(m_hKey, nullptr); }

LONG CRegKey::QueryStringValue(LPCWSTR valueName, LPWSTR value, ULONG* chars) noexcept
{
    if (chars == nullptr) return ERROR_INVALID_PARAMETER;
    DWORD type = REG_NONE;
    DWORD bytes = 0;
    LONG result = RegQueryValueEx(m_hKey, valueName, nullptr, &type, nullptr, &bytes);
    if (result != ERROR_SUCCESS) return result;
    if (type != REG_SZ && type != REG_EXPAND_SZ) return ERROR_INVALID_DATA;
    // Sizes are in characters, with the stored terminator: "abc" takes 8 bytes, so needed is 4. A
    // buffer of 3 gives ERROR_MORE_DATA and a null buffer ERROR_SUCCESS, both with *chars set to
    // 4.
    const ULONG needed = bytes / sizeof(wchar_t);
    if (value == nullptr || *chars < needed) {
        *chars = needed;
        return value == nullptr ? ERROR_SUCCESS : static_cast<LONG>(ERROR_MORE_DATA);
    }
    bytes = static_cast<DWORD>(*chars * sizeof(wchar_t));
    result = RegQueryValueEx(m_hKey, valueName, nullptr, &type, reinterpret_cast<LPBYTE>(value), &bytes);
    if (result == ERROR_SUCCESS && type != REG_SZ && type != REG_EXPAND_SZ)
        return ERROR_INVALID_DATA;  // changed meanwhile
    *chars = bytes / sizeof(wchar_t);
    return result;
}

LONG CRegKey::SetStringValue(LPCWSTR valueName, LPCWSTR value, DWORD type) noexcept
{
    if (value == nullptr) return ERROR_INVALID_PARAMETER;
    // The terminator is stored too: "abc" gives (3 + 1) * 2 = 8 bytes.
    const auto bytes = static_cast<DWORD>((std::wcslen(value) + 1) * sizeof(wchar_t));
    return RegSetValueEx(m_hKey, valueName, 0, type, reinterpret_cast<const BYTE*>(value), bytes);
}

LONG CRegKey::QueryDWORDValue(LPCWSTR valueName, DWORD& value) noexcept
{
    DWORD type = REG_NONE;
    DWORD data = 0;
    DWORD bytes = sizeof data;
    const LONG result = RegQueryValueEx(m_hKey, valueName, nullptr, &type, reinterpret_cast<LPBYTE>(&data), &bytes);
    // Four bytes are not proof enough: the string "7" with its terminator also fills them, so the
    // type is checked. Longer data gives ERROR_MORE_DATA, and value stays untouched on failure.
    if (result == ERROR_MORE_DATA || (result == ERROR_SUCCESS && (type != REG_DWORD || bytes != sizeof data))) {
        return ERROR_INVALID_DATA;
    }
    if (result == ERROR_SUCCESS) value = data;
    return result;
}

LONG CRegKey::SetDWORDValue(LPCWSTR valueName, DWORD value) noexcept
{
    return RegSetValueEx(m_hKey, valueName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

LONG CRegKey::QueryValue(LPCWSTR valueName, DWORD* type, void* data, ULONG* bytes) noexcept
{
    return RegQueryValueEx(m_hKey, valueName, nullptr, type, static_cast<LPBYTE>(data), bytes);
}

LONG CRegKey::SetValue(LPCWSTR valueName, DWORD type, const void* data, ULONG bytes) noexcept
{
    return RegSetValueEx(m_hKey, valueName, 0, type, static_cast<const BYTE*>(data), bytes);
}

LONG CRegKey::DeleteValue(LPCWSTR valueName) noexcept { return RegDeleteValue(m_hKey, valueName); }

// RegDeleteKey refuses a key that still has subkeys; RecurseDeleteKey removes those too.
LONG CRegKey::DeleteSubKey(LPCWSTR keyName) noexcept { return RegDeleteKey(m_hKey, keyName); }

LONG CRegKey::RecurseDeleteKey(LPCWSTR keyName) noexcept
{
    // RegDeleteTree takes a null name to mean the open key itself and would empty it.
    if (keyName == nullptr || *keyName == L'\0') return ERROR_INVALID_PARAMETER;
    return RegDeleteTree(m_hKey, keyName);
}
