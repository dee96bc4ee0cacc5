#pragma once
// CRegKey: an owned registry key handle with typed value access, as DTM code uses it.
// One thread at a time per object.

#include "platform/registry/Registry.h"

class CRegKey {
public:
    CRegKey() noexcept = default;
    explicit CRegKey(HKEY key) noexcept : m_hKey(key) {}
    CRegKey(CRegKey&& other) noexcept;
    CRegKey& operator=(CRegKey&& other) noexcept;
    CRegKey(const CRegKey&) = delete;
    CRegKey& operator=(const CRegKey&) = delete;
    ~CRegKey() { Close(); }

    operator HKEY() const noexcept { return m_hKey; }

    LONG Open(HKEY parent, LPCWSTR keyName, REGSAM access = KEY_READ | KEY_WRITE) noexcept;
    LONG Create(HKEY parent, LPCWSTR keyName, LPWSTR keyClass = nullptr, DWORD options = REG_OPTION_NON_VOLATILE,
                REGSAM access = KEY_READ | KEY_WRITE, const SECURITY_ATTRIBUTES* attributes = nullptr,
                LPDWORD disposition = nullptr) noexcept;
    LONG Close() noexcept;
    void Attach(HKEY key) noexcept;
    [[nodiscard]] HKEY Detach() noexcept;

    // *chars: buffer size in characters (terminator included) on entry, characters written
    // (terminator included) on return, or the size needed with ERROR_MORE_DATA.
    // ERROR_INVALID_DATA when the value is not REG_SZ or REG_EXPAND_SZ.
    LONG QueryStringValue(LPCWSTR valueName, LPWSTR value, ULONG* chars) noexcept;
    LONG SetStringValue(LPCWSTR valueName, LPCWSTR value, DWORD type = REG_SZ) noexcept;
    // ERROR_INVALID_DATA when the value is not a REG_DWORD.
    LONG QueryDWORDValue(LPCWSTR valueName, DWORD& value) noexcept;
    LONG SetDWORDValue(LPCWSTR valueName, DWORD value) noexcept;
    LONG QueryValue(LPCWSTR valueName, DWORD* type, void* data, ULONG* bytes) noexcept;
    LONG SetValue(LPCWSTR valueName, DWORD type, const void* data, ULONG bytes) noexcept;
    LONG DeleteValue(LPCWSTR valueName) noexcept;
    LONG DeleteSubKey(LPCWSTR keyName) noexcept;
    LONG RecurseDeleteKey(LPCWSTR keyName) noexcept;

    HKEY m_hKey = nullptr;
};
