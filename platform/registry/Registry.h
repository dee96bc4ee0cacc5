#pragma once
// The registry: keys and values with the Win32 registry calls' names and semantics, kept in one
// text file shared by every process of the user.
//
// The file is $WREN_REGISTRY, else $XDG_CONFIG_HOME/wren/registry, else ~/.config/wren/registry
// (folders are created on the first write). Every write takes an exclusive lock on the file
// "<registry>.lock" beside it, re-reads the file, applies the change and replaces the file
// atomically; reads take a shared lock and re-read the file whenever it changed, so a value
// written by one process is seen by the next call of every other.
//
// Differences from Windows worth knowing:
// - HKEY_CLASSES_ROOT is a root of its own, not a merged view of the machine and user classes.
// - Key and value names compare case-insensitively for ASCII letters only; case is kept as written.
// - String data crosses the API as wchar_t, which is 4 bytes here: sizes of REG_SZ, REG_EXPAND_SZ
//   and REG_MULTI_SZ data are sizeof(wchar_t) bytes per character, terminator included. A string
//   stored without a terminator reads back with one. REG_EXPAND_SZ is never expanded.
// - A handle names a key by its path: after the key is deleted, calls through the handle fail with
//   ERROR_KEY_DELETED until a key of that path exists again.
// - Security attributes, classes and last-write times are accepted and ignored (times read as 0).
// - A registry file that cannot be parsed is never overwritten: every call then fails with
//   ERROR_REGISTRY_CORRUPT until the file is mended or removed.
//
// Any thread.

#include "platform/com/HResult.h"

#include <string>

using REGSAM = DWORD;
using PHKEY = HKEY*;
using LSTATUS = LONG;
struct SECURITY_ATTRIBUTES;

// Predefined keys.
#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000000u)))
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000001u)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000002u)))

// Access rights.
constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_NOTIFY = 0x0010;
constexpr REGSAM KEY_CREATE_LINK = 0x0020;
constexpr REGSAM KEY_WOW64_64KEY = 0x0100;
constexpr REGSAM KEY_WOW64_32KEY = 0x0200;
constexpr REGSAM KEY_DELETE = 0x00010000;  // the DELETE standard right
constexpr REGSAM KEY_READ = 0x00020019;
constexpr REGSAM KEY_WRITE = 0x00020006;
constexpr REGSAM KEY_EXECUTE = KEY_READ;
constexpr REGSAM KEY_ALL_ACCESS = 0x000F003F;

// Value types.
constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_MULTI_SZ = 7;
constexpr DWORD REG_QWORD = 11;

// RegCreateKeyEx options and dispositions.
constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_OPTION_VOLATILE = 1;  // kept like any other key
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// RegGetValue flags.
constexpr DWORD RRF_RT_REG_NONE = 0x00000001;
constexpr DWORD RRF_RT_REG_SZ = 0x00000002;
constexpr DWORD RRF_RT_REG_EXPAND_SZ = 0x00000004;
constexpr DWORD RRF_RT_REG_BINARY = 0x00000008;
constexpr DWORD RRF_RT_REG_DWORD = 0x00000010;
constexpr DWORD RRF_RT_REG_MULTI_SZ = 0x00000020;
constexpr DWORD RRF_RT_REG_QWORD = 0x00000040;
constexpr DWORD RRF_RT_DWORD = RRF_RT_REG_BINARY | RRF_RT_REG_DWORD;
constexpr DWORD RRF_RT_QWORD = RRF_RT_REG_BINARY | RRF_RT_REG_QWORD;
constexpr DWORD RRF_RT_ANY = 0x0000FFFF;
constexpr DWORD RRF_NOEXPAND = 0x10000000;
constexpr DWORD RRF_ZEROONFAILURE = 0x20000000;

// Keys. A null or empty sub-key opens a new handle to hKey itself.
LONG RegOpenKeyEx(HKEY hKey, LPCWSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult);
// Opens the key, creating it and every missing key on its path; the disposition (may be null)
// tells REG_CREATED_NEW_KEY from REG_OPENED_EXISTING_KEY. Needs KEY_CREATE_SUB_KEY on hKey.
LONG RegCreateKeyEx(HKEY hKey, LPCWSTR lpSubKey, DWORD Reserved, LPWSTR lpClass, DWORD dwOptions, REGSAM samDesired,
                    const SECURITY_ATTRIBUTES* lpSecurityAttributes, PHKEY phkResult, LPDWORD lpdwDisposition);
LONG RegCloseKey(HKEY hKey);
// Deletes a key without sub-keys (ERROR_ACCESS_DENIED when it has some, as on Windows).
// An empty sub-key names hKey itself. A predefined root cannot be deleted.
LONG RegDeleteKey(HKEY hKey, LPCWSTR lpSubKey);
// Deletes the sub-key with everything below it; a null sub-key empties hKey (its values and
// sub-keys) and keeps the key itself.
LONG RegDeleteTree(HKEY hKey, LPCWSTR lpSubKey);
// Sub-keys in the order of their names (case-insensitive). *lpcchName holds the buffer size in
// characters on entry and the name's length without terminator on return; ERROR_MORE_DATA when
// the buffer is short, ERROR_NO_MORE_ITEMS past the last one. The class and time are optional.
LONG RegEnumKeyEx(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved, LPWSTR lpClass,
                  LPDWORD lpcchClass, FILETIME* lpftLastWriteTime);
LONG RegQueryInfoKey(HKEY hKey, LPWSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved, LPDWORD lpcSubKeys,
                     LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen, LPDWORD lpcValues, LPDWORD lpcbMaxValueNameLen,
                     LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor, FILETIME* lpftLastWriteTime);

// Values. A null or empty name is the key's default value.
// RegQueryValueEx: with lpData null only the size is given; a short buffer gives ERROR_MORE_DATA
// with the size needed in *lpcbData (the type is given in both cases).
LONG RegQueryValueEx(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                     LPDWORD lpcbData);
LONG RegSetValueEx(HKEY hKey, LPCWSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData, DWORD cbData);
LONG RegDeleteValue(HKEY hKey, LPCWSTR lpValueName);
// Values in the order they were first written.
LONG RegEnumValue(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, LPDWORD lpcchValueName, LPDWORD lpReserved,
                  LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData);
// Reads a value of hKey or of its sub-key, checking the type against the RRF_RT_* flags
// (ERROR_UNSUPPORTED_TYPE on a mismatch).
LONG RegGetValue(HKEY hKey, LPCWSTR lpSubKey, LPCWSTR lpValue, DWORD dwFlags, LPDWORD pdwType, PVOID pvData,
                 LPDWORD pcbData);

#define RegOpenKeyExW RegOpenKeyEx
#define RegCreateKeyExW RegCreateKeyEx
#define RegDeleteKeyW RegDeleteKey
#define RegDeleteTreeW RegDeleteTree
#define RegEnumKeyExW RegEnumKeyEx
#define RegQueryInfoKeyW RegQueryInfoKey
#define RegQueryValueExW RegQueryValueEx
#define RegSetValueExW RegSetValueEx
#define RegDeleteValueW RegDeleteValue
#define RegEnumValueW RegEnumValue
#define RegGetValueW RegGetValue

namespace wren {

// The registry file this process uses now (see above).
std::wstring RegistryFilePath();
// The same as the file system names it (bytes): the wide form of a name that is no UTF-8 names
// another file.
std::string RegistryFileName();

// A value that this process reads in place of the file's, for its own run: the file, and every
// other process, never see it. Reads of the value through any handle of its key (query, value
// enumeration, key information) give the text while the key exists in the file; the value itself
// may be missing there. Writes and deletes of the value still go to the file, where they stay
// behind the override. A second call for the same key and name replaces the text. hKey is a
// predefined key or an open handle; ERROR_INVALID_HANDLE for any other.
[[nodiscard]] LONG SetProcessRegistryString(HKEY hKey, LPCWSTR lpSubKey, LPCWSTR lpValueName, const std::wstring& text);
// Ends the override: reads give the file's value again. Nothing happens when there is none.
void ClearProcessRegistryValue(HKEY hKey, LPCWSTR lpSubKey, LPCWSTR lpValueName);

// Groups several writes into one update of the file: while a batch is open on a thread, that
// thread holds the registry (other threads and processes wait), changes collect in memory and
// Commit writes them at once. Batches nest; the outermost one writes. A batch destroyed without
// Commit commits then (a failure is logged). Abandon drops every change of the outermost batch
// (the registry reads as the file again). The batch is opened and closed on the same thread.
class RegistryWriteBatch {
public:
    RegistryWriteBatch();
    ~RegistryWriteBatch();
    RegistryWriteBatch(const RegistryWriteBatch&) = delete;
    RegistryWriteBatch& operator=(const RegistryWriteBatch&) = delete;

    // ERROR_SUCCESS, or the error of opening the batch or of writing the file.
    [[nodiscard]] LONG Commit();
    void Abandon();

private:
    LONG m_openResult;
    bool m_done = false;
};

}  // namespace wren
