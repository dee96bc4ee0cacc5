/*
 * Implements the Win32-style registry calls on top of Store, which owns the tree, the handle table
 * and the file. A call turns its HKEY into a KeyRef (root, path, rights), then runs a lambda
 * through Store::Read or Store::Write that finds the key by its path and copies data in or out. A
 * write lambda sets changed only when the tree really differs, which tells Store that there is
 * something to save. Key and Value pointers stay inside these lambdas; what outlasts a call is the
 * path held by a handle. The two functions in namespace wren change overrides of this process and
 * leave the file alone.
 */
#include "platform/registry/Registry.h"

#include "platform/registry/RegistryStore.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>

using wren::registry::FoldCase;
using wren::registry::IsStringType;
using wren::registry::Key;
using wren::registry::KeyRef;
using wren::registry::Store;
using wren::registry::Tree;
using wren::registry::Value;

namespace {

// These are all LONG so that the lambdas below, which return several of them without naming a
// return type, deduce a single one.
constexpr LONG kSuccess = ERROR_SUCCESS;
constexpr LONG kNotFound = ERROR_FILE_NOT_FOUND;
constexpr LONG kInvalidParameter = ERROR_INVALID_PARAMETER;
constexpr LONG kInvalidHandle = ERROR_INVALID_HANDLE;
constexpr LONG kAccessDenied = ERROR_ACCESS_DENIED;
constexpr LONG kMoreData = ERROR_MORE_DATA;
constexpr LONG kNoMoreItems = ERROR_NO_MORE_ITEMS;
constexpr LONG kKeyDeleted = ERROR_KEY_DELETED;

// Sub-key text split at backslashes; empty parts are skipped.
std::vector<std::wstring> SplitPath(LPCWSTR subKey)
{
    std::vector<std::wstring> parts;
    if (subKey == nullptr) return parts;
    std::wstring_view rest(subKey);
    // "\\a\\\\b\\" gives {a, b}: the empty parts before, between and after the separators are
    // dropped. Null, empty or backslash-only text gives no parts, which the callers take as hKey
    // itself.
    while (!rest.empty()) {
        const std::size_t slash = rest.find(L'\\');
        const std::wstring_view part = rest.substr(0, slash);
        if (!part.empty()) parts.emplace_back(part);
        if (slash == std::wstring_view::npos) break;
        rest.remove_prefix(slash + 1);
    }
    return parts;
}

// Follows the first count parts of path down from a key and gives null at the first part that is
// missing. A count of 0 gives the starting key, so a caller can look up the handle's own key or a
// parent by passing a shorter count over the same path.
Key* Walk(Key& from, const std::vector<std::wstring>& path, std::size_t count)
{
    Key* key = &from;
    for (std::size_t i = 0; i < count && key != nullptr; ++i) {
        key = key->FindSubkey(path[i]);
    }
    return key;
}

// The key a handle names, or null when it was deleted.
Key* KeyOf(Tree& tree, const KeyRef& ref) { return Walk(tree.RootKey(ref.root), ref.path, ref.path.size()); }
// The cast lets both overloads share one walk; the result is const again, so Read callbacks cannot
// change the tree through it.
const Key* KeyOf(const Tree& tree, const KeyRef& ref) { return KeyOf(const_cast<Tree&>(tree), ref); }

// Size in bytes as a caller sees it. Strings are kept without their terminator, so one character
// is added: "abc" with a 4-byte wchar_t counts (3 + 1) * 4 = 16. Other types count their raw bytes
// and may be 0.
DWORD DataSize(const Value& value)
{
    return IsStringType(value.type) ? static_cast<DWORD>((value.text.size() + 1) * sizeof(wchar_t))
                                    : static_cast<DWORD>(value.bytes.size());
}

// The buffer must hold DataSize(value) bytes; GiveData checks that first. memcpy is used for the
// terminator too because a BYTE buffer need not be aligned for wchar_t.
void CopyData(const Value& value, BYTE* data)
{
    if (IsStringType(value.type)) {
        const wchar_t terminator = L'\0';
        std::memcpy(data, value.text.data(), value.text.size() * sizeof(wchar_t));
        std::memcpy(data + value.text.size() * sizeof(wchar_t), &terminator, sizeof terminator);
    } else if (!value.bytes.empty()) {
        std::memcpy(data, value.bytes.data(), value.bytes.size());
    }
}

// Hands a value's data out with the RegQueryValueEx rules for sizes.
LONG GiveData(const Value& value, LPDWORD type, LPBYTE data, LPDWORD size)
{
    // The type goes out before the size is checked, so a caller whose buffer is short still learns
    // it. RegGetValue depends on this to check types on ERROR_MORE_DATA.
    if (type) *type = value.type;
    const DWORD needed = DataSize(value);
    // A size query succeeds even when size is null too; then only the type, or nothing, is given.
    if (data == nullptr) {
        if (size) *size = needed;
        return kSuccess;
    }
    // From here size must not be null: RegQueryValueEx and RegEnumValue refuse a data pointer
    // without a size before they get here.
    if (*size < needed) {
        *size = needed;
        return kMoreData;
    }
    CopyData(value, data);
    *size = needed;
    return kSuccess;
}

// Copies a name into a buffer of *count characters; on return *count is its length.
LONG GiveName(const std::wstring& name, LPWSTR buffer, LPDWORD count)
{
    // The terminator needs room as well: a 5-character name needs *count of at least 6 and returns
    // 5. When the buffer is short, neither the buffer nor *count is touched.
    if (*count < name.size() + 1) {
        return kMoreData;
    }
    std::copy(name.begin(), name.end(), buffer);
    buffer[name.size()] = L'\0';
    *count = static_cast<DWORD>(name.size());
    return kSuccess;
}

// Runs an API call's body; no exception leaves the registry API.
template <class Body>
LONG Guarded(Body body) noexcept
{
    // Allocation in the body can throw, and an exception crossing this noexcept function would end
    // the process. Turning it into an error code here also lets the locks taken inside Store
    // unwind first.
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    } catch (...) {
        return ERROR_INVALID_DATA;
    }
}

// Every bit of right must have been granted. A handle opened with KEY_READ (0x20019) passes
// KEY_QUERY_VALUE (0x1), but for KEY_SET_VALUE (0x2) the masked result is 0 and the call is
// refused.
bool Allows(const KeyRef& ref, REGSAM right) { return (ref.access & right) == right; }

// Names are left out: the callers have already matched them without regard to case, and a
// different spelling alone is no reason to write the file.
bool SameData(const Value& a, const Value& b) { return a.type == b.type && a.text == b.text && a.bytes == b.bytes; }

}  // namespace

LONG RegOpenKeyEx(HKEY hKey, LPCWSTR lpSubKey, DWORD, REGSAM samDesired, PHKEY phkResult)
{
    // The result is cleared before anything can fail, so a failed open leaves null and no stale
    // handle.
    return Guarded([&]() -> LONG {
        if (phkResult == nullptr) return kInvalidParameter;
        *phkResult = nullptr;
        KeyRef ref;
        Store& store = Store::Instance();
        if (!store.Resolve(hKey, ref)) return kInvalidHandle;
        // The length before the sub-key is added marks where the handle's own key ends, so that
        // the two failures below can be told apart.
        const std::size_t baseLength = ref.path.size();
        for (std::wstring& part : SplitPath(lpSubKey)) ref.path.push_back(std::move(part));
        // The new handle carries the rights asked for here, not those of hKey; later calls test
        // them through Allows.
        ref.access = samDesired;
        const LONG result = store.Read([&](const Tree& tree) {
            // A missing base means the key behind hKey is gone (ERROR_KEY_DELETED); a base that
            // exists with a missing sub-key is an ordinary ERROR_FILE_NOT_FOUND.
            const Key* base = Walk(const_cast<Tree&>(tree).RootKey(ref.root), ref.path, baseLength);
            if (base == nullptr) return kKeyDeleted;
            return KeyOf(tree, ref) != nullptr ? kSuccess : kNotFound;
        });
        // The handle is made after Read has returned. If the key is deleted in between, the handle
        // still exists but its calls report ERROR_KEY_DELETED, since it holds a path and no
        // pointer.
        if (result == kSuccess) *phkResult = store.OpenHandle(std::move(ref));
        return result;
    });
}

LONG RegCreateKeyEx(HKEY hKey, LPCWSTR lpSubKey, DWORD, LPWSTR, DWORD, REGSAM samDesired, const SECURITY_ATTRIBUTES*,
                    PHKEY phkResult, LPDWORD lpdwDisposition)
{
    return Guarded([&]() -> LONG {
        if (phkResult == nullptr) return kInvalidParameter;
        *phkResult = nullptr;
        KeyRef ref;
        Store& store = Store::Instance();
        if (!store.Resolve(hKey, ref)) return kInvalidHandle;
        const std::vector<std::wstring> parts = SplitPath(lpSubKey);
        // The right is needed as soon as a sub-key is named, even if it turns out to exist.
        // Without a sub-key the call only opens hKey again and needs no right.
        if (!parts.empty() && !Allows(ref, KEY_CREATE_SUB_KEY)) return kAccessDenied;
        DWORD disposition = REG_OPENED_EXISTING_KEY;
        const LONG result = store.Write([&](Tree& tree, bool& changed) {
            Key* key = KeyOf(tree, ref);
            if (key == nullptr) return kKeyDeleted;
            // Goes down one part at a time, adding what is missing. For a\b\c with only a present,
            // the steps give opened, created, created; the last step decides the disposition.
            // changed is only ever raised, so one new key on the path is enough to save the file.
            for (const std::wstring& part : parts) {
                bool created = false;
                key = &key->AddSubkey(part, &created);
                changed = changed || created;
                disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
            }
            return kSuccess;
        });
        // When the save fails no handle is given, even though the callback itself succeeded.
        if (result != kSuccess) return result;
        // The path is extended only now because the callback above uses ref to find the key of
        // hKey, before the new parts.
        ref.path.insert(ref.path.end(), parts.begin(), parts.end());
        ref.access = samDesired;
        *phkResult = store.OpenHandle(std::move(ref));
        if (lpdwDisposition) *lpdwDisposition = disposition;
        return kSuccess;
    });
}

LONG RegCloseKey(HKEY hKey)
{
    return Guarded([&]() -> LONG {
        KeyRef ref;
        Store& store = Store::Instance();
        // Resolving first makes a handle that is unknown or already closed fail with
        // ERROR_INVALID_HANDLE, while a predefined key succeeds.
        if (!store.Resolve(hKey, ref)) return kInvalidHandle;
        store.CloseHandle(hKey);  // a predefined key is not in the table and stays open
        return kSuccess;
    });
}

LONG RegDeleteKey(HKEY hKey, LPCWSTR lpSubKey)
{
    return Guarded([&]() -> LONG {
        if (lpSubKey == nullptr) return kInvalidParameter;
        KeyRef ref;
        Store& store = Store::Instance();
        if (!store.Resolve(hKey, ref)) return kInvalidHandle;
        // The sub-key is joined to the handle's path so that an empty sub-key needs no special
        // case: for a handle to A\B the last part is then B and its parent is A, while sub-key C
        // gives parent A\B.
        const std::size_t baseLength = ref.path.size();
        for (std::wstring& part : SplitPath(lpSubKey)) ref.path.push_back(std::move(part));
        if (ref.path.empty()) return kAccessDenied;  // a root
        return store.Write([&](Tree& tree, bool& changed) {
            Key& root = tree.RootKey(ref.root);
            // Checks the key of hKey before the parent, so a stale handle reports
            // ERROR_KEY_DELETED and a missing sub-key ERROR_FILE_NOT_FOUND.
            if (Walk(root, ref.path, baseLength) == nullptr) return kKeyDeleted;
            Key* parent = Walk(root, ref.path, ref.path.size() - 1);
            if (parent == nullptr) return kNotFound;
            // The map is keyed by the folded name, so a lookup made directly on it has to fold the
            // text first.
            const auto it = parent->subkeys.find(FoldCase(ref.path.back()));
            if (it == parent->subkeys.end()) return kNotFound;
            if (!it->second->subkeys.empty()) return kAccessDenied;
            parent->subkeys.erase(it);
            changed = true;
            return kSuccess;
        });
    });
}

LONG RegDeleteTree(HKEY hKey, LPCWSTR lpSubKey)
{
    return Guarded([&]() -> LONG {
        KeyRef ref;
        Store& store = Store::Instance();
        if (!store.Resolve(hKey, ref)) return kInvalidHandle;
        const std::vector<std::wstring> parts = SplitPath(lpSubKey);
        return store.Write([&](Tree& tree, bool& changed) {
            Key* base = KeyOf(tree, ref);
            if (base == nullptr) return kKeyDeleted;
            // With no sub-key the key stays and is only emptied. An already empty key leaves
            // changed false, so the file is not written for nothing.
            if (parts.empty()) {
                changed = !base->values.empty() || !base->subkeys.empty();
                base->values.clear();
                base->subkeys.clear();
                return kSuccess;
            }
            Key* parent = Walk(*base, parts, parts.size() - 1);
            if (parent == nullptr) return kNotFound;
            // Erasing the one map entry takes the whole subtree with it. A count of 0 means there
            // was no such sub-key.
            if (parent->subkeys.erase(FoldCase(parts.back())) == 0) return kNotFound;
            changed = true;
            return kSuccess;
        });
    });
}

LONG RegEnumKeyEx(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName, LPDWORD, LPWSTR lpClass,
                  LPDWORD lpcchClass, FILETIME* lpftLastWriteTime)
{
    return Guarded([&]() -> LONG {
        if (lpName == nullptr || lpcchName == nullptr) return kInvalidParameter;
        KeyRef ref;
        Store& store = Store::Instance();
        if (!store.Resolve(hKey, ref)) return kInvalidHandle;
        // A handle opened with KEY_QUERY_VALUE alone cannot list sub-keys; KEY_READ contains both
        // rights.
        if (!Allows(ref, KEY_ENUMERATE_SUB_KEYS)) return kAccessDenied;
        return store.Read([&](const Tree& tree) {
            const Key* key = KeyOf(tree, ref);
            if (key == nullptr) return kKeyDeleted;
            // No position is kept between calls: the index counts from the first name each time.
            // Deleting key 0 moves key 1 to index 0, so a loop that deletes as it goes should ask
            // for index 0 again or run from the end.
            if (dwIndex >= key->subkeys.size()) return kNoMoreItems;
            const LONG result = GiveName(std::next(key->subkeys.begin(), dwIndex)->second->name, lpName, lpcchName);
            // The optional outputs are filled only when the name fitted, so after ERROR_MORE_DATA
            // they keep what the caller put there.
            if (result == kSuccess) {
                if (lpClass != nullptr && lpcchClass != nullptr && *lpcchClass > 0) lpClass[0] = L'\0';
                if (lpcchClass != nullptr) *lpcchClass = 0;
                if (lpftLastWriteTime != nullptr) *lpftLastWriteTime = FILETIME{};
            }
            return result;
        });
    });
}

LONG RegQueryInfoKey(HKEY hKey, LPWSTR lpClass, LPDWORD lpcchClass, LPDWORD, LPDWORD lpcSubKeys,
                     LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen, LPDWORD lpcValues, LPDWORD lpcbMaxValueNameLen,
                     LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor, FILETIME* lpftLastWriteTime)
{
    return Guarded([&]() -> LONG {
        KeyRef ref;
        Store& store = Store::Instance();
        if (!store.Resolve(hKey, ref)) return kInvalidHandle;
        if (!Allows(ref, KEY_QUERY_VALUE)) return kAccessDenied;
        return store.Read([&](const Tree& tree) {
            const Key* key = KeyOf(tree, ref);
            if (key == nullptr) return kKeyDeleted;
            // The name maxima are in characters without terminator, so a buffer needs one more:
            // sub-keys "ab" and "abcde" give 5 and need 6. The data maximum is in bytes and
            // already counts a string's terminator. All three stay 0 for an empty key.
            DWORD maxSubKey = 0, maxValueName = 0, maxValue = 0;
            for (const auto& [folded, child] : key->subkeys) {
                maxSubKey = std::max(maxSubKey, static_cast<DWORD>(child->name.size()));
            }
            for (const Value& value : key->values) {
                maxValueName = std::max(maxValueName, static_cast<DWORD>(value.name.size()));
                maxValue = std::max(maxValue, DataSize(value));
            }
            // Classes are not stored, so an empty one is reported; the buffer is touched only if
            // it has room for the terminator.
            if (lpClass != nullptr && lpcchClass != nullptr && *lpcchClass > 0) lpClass[0] = L'\0';
            if (lpcchClass) *lpcchClass = 0;
            if (lpcSubKeys) *lpcSubKeys = static_cast<DWORD>(key->subkeys.size());
            if (lpcbMaxSubKeyLen) *lpcbMaxSubKeyLen = maxSubKey;
            if (lpcbMaxClassLen) *lpcbMaxClassLen = 0;
            if (lpcValues) *lpcValues = static_cast<DWORD>(key->values.size());
            if (lpcbMaxValueNameLen) *lpcbMaxValueNameLen = maxValueName;
            if (lpcbMaxValueLen) *lpcbMaxValueLen = maxValue;
            if (lpcbSecurityDescriptor) *lpcbSecurityDescriptor = 0;
            if (lpftLastWriteTime) *lpftLastWriteTime = FILETIME{};
            return kSuccess;
        });
    });
}

LONG RegQueryValueEx(HKEY hKey, LPCWSTR lpValueName, LPDWORD, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData)
{
    return Guarded([&]() -> LONG {
        // GiveData reads *lpcbData whenever there is a buffer, so this pair has to be refused
        // here.
        if (lpData != nullptr && lpcbData == nullptr) return kInvalidParameter;
        KeyRef ref;
        Store& store = Store::Instance();
        if (!store.Resolve(hKey, ref)) return kInvalidHandle;
        if (!Allows(ref, KEY_QUERY_VALUE)) return kAccessDenied;
        // Null and "" both name the default value, which is stored under an empty name.
        const std::wstring_view name = lpValueName != nullptr ? lpValueName : L"";
        return store.Read([&](const Tree& tree) {
            const Key* key = KeyOf(tree, ref);
            if (key == nullptr) return kKeyDeleted;
            // The tree passed by Read includes the overrides of this process, so the value found
            // may differ from the one in the file.
            const Value* value = key->FindValue(name);
            if (value == nullptr) return kNotFound;
            return GiveData(*value, lpType, lpData, lpcbData);
        });
    });
}

LONG RegSetValueEx(HKEY hKey, LPCWSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData, DWORD cbData)
{
    return Guarded([&]() -> LONG {
        if (lpData == nullptr && cbData != 0) return kInvalidParameter;
        KeyRef ref;
        Store& store = Store::Instance();
        if (!store.Resolve(hKey, ref)) return kInvalidHandle;
        if (!Allows(ref, KEY_SET_VALUE)) return kAccessDenied;

        // The value is built completely before Write is called, so bad sizes are refused without
        // locking or touching the file.
        Value value;
        value.name = lpValueName != nullptr ? lpValueName : L"";
        value.type = dwType;
        if (IsStringType(dwType)) {
            // Whole characters only: with a 4-byte wchar_t, 10 bytes give 2 characters and the
            // last 2 bytes are dropped.
            value.text.resize(cbData / sizeof(wchar_t));
            if (!value.text.empty()) std::memcpy(value.text.data(), lpData, value.text.size() * sizeof(wchar_t));
            // One terminator is removed because DataSize and CopyData add one back. "abc" passed
            // as 16 bytes or as 12 bytes without a terminator is stored the same, and reads back
            // as 16.
            if (!value.text.empty() && value.text.back() == L'\0') value.text.pop_back();
        } else {
            // Numbers must have their exact size, 4 or 8 bytes; other non-string types take any
            // length, including 0.
            if ((dwType == REG_DWORD && cbData != sizeof(DWORD)) ||
                (dwType == REG_QWORD && cbData != sizeof(ULONGLONG))) {
                return kInvalidParameter;
            }
            if (cbData != 0) value.bytes.assign(lpData, lpData + cbData);
        }
        return store.Write([&](Tree& tree, bool& changed) {
            Key* key = KeyOf(tree, ref);
            if (key == nullptr) return kKeyDeleted;
            if (Value* existing = key->FindValue(value.name)) {
                // Writing the same type and data again leaves changed false and so saves the
                // rewrite of the file. The comparison is with the file's value, since Write does
                // not show overrides.
                if (!SameData(*existing, value)) {
                    // The name is left alone, so the spelling of the first write is kept; so is
                    // the value's place in the enumeration order.
                    existing->type = value.type;
                    existing->text = value.text;
                    existing->bytes = value.bytes;
                    changed = true;
                }
            } else {
                key->values.push_back(value);
                changed = true;
            }
            return kSuccess;
        });
    });
}

LONG RegDeleteValue(HKEY hKey, LPCWSTR lpValueName)
{
    return Guarded([&]() -> LONG {
        KeyRef ref;
        Store& store = Store::Instance();
        if (!store.Resolve(hKey, ref)) return kInvalidHandle;
        if (!Allows(ref, KEY_SET_VALUE)) return kAccessDenied;
        const std::wstring_view name = lpValueName != nullptr ? lpValueName : L"";
        return store.Write([&](Tree& tree, bool& changed) {
            Key* key = KeyOf(tree, ref);
            if (key == nullptr) return kKeyDeleted;
            // RemoveValue's result serves twice: it says whether to save the file and whether the
            // value was there.
            changed = key->RemoveValue(name);
            return changed ? kSuccess : kNotFound;
        });
    });
}

LONG RegEnumValue(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, LPDWORD lpcchValueName, LPDWORD, LPDWORD lpType,
                  LPBYTE lpData, LPDWORD lpcbData)
{
    return Guarded([&]() -> LONG {
        if (lpValueName == nullptr || lpcchValueName == nullptr) return kInvalidParameter;
        if (lpData != nullptr && lpcbData == nullptr) return kInvalidParameter;
        KeyRef ref;
        Store& store = Store::Instance();
        if (!store.Resolve(hKey, ref)) return kInvalidHandle;
        if (!Allows(ref, KEY_QUERY_VALUE)) return kAccessDenied;
        return store.Read([&](const Tree& tree) {
            const Key* key = KeyOf(tree, ref);
            if (key == nullptr) return kKeyDeleted;
            if (dwIndex >= key->values.size()) return kNoMoreItems;
            const Value& value = key->values[dwIndex];
            // Name and data are handled separately, so a short name buffer still lets the type and
            // data size through. If both are short, the name's result is returned, which is the
            // same ERROR_MORE_DATA.
            const LONG named = GiveName(value.name, lpValueName, lpcchValueName);
            const LONG data = GiveData(value, lpType, lpData, lpcbData);
            return named != kSuccess ? named : data;
        });
    });
}

LONG RegGetValue(HKEY hKey, LPCWSTR lpSubKey, LPCWSTR lpValue, DWORD dwFlags, LPDWORD pdwType, PVOID pvData,
                 LPDWORD pcbData)
{
    return Guarded([&]() -> LONG {
        // Some type flag must be given; with none, no type could ever match.
        if ((pvData != nullptr && pcbData == nullptr) || (dwFlags & RRF_RT_ANY) == 0) return kInvalidParameter;
        // Kept because the query below overwrites *pcbData with the size needed, which on
        // ERROR_MORE_DATA is larger than the buffer. Zeroing by that number would write past its
        // end.
        const DWORD capacity = pcbData != nullptr ? *pcbData : 0;
        auto zeroOnFailure = [&](LONG result) {
            if (result != kSuccess && (dwFlags & RRF_ZEROONFAILURE) != 0 && pvData != nullptr) {
                std::memset(pvData, 0, capacity);
            }
            return result;
        };
        HKEY key = hKey;
        // Without a sub-key hKey is used directly, with its own rights. Otherwise a temporary
        // handle with just the query right is opened, and closed again below once the value is
        // read.
        if (lpSubKey != nullptr && *lpSubKey != L'\0') {
            if (const LONG opened = RegOpenKeyEx(hKey, lpSubKey, 0, KEY_QUERY_VALUE, &key); opened != kSuccess) {
                return zeroOnFailure(opened);
            }
        }
        DWORD type = REG_NONE;
        LONG result = RegQueryValueEx(key, lpValue, nullptr, &type, static_cast<LPBYTE>(pvData), pcbData);
        if (key != hKey) RegCloseKey(key);
        // The type is known in both cases, so it is checked in both: a value of the wrong type
        // gives ERROR_UNSUPPORTED_TYPE even when the buffer was too short.
        if (result == kSuccess || result == kMoreData) {
            DWORD reported = type;
            if (type == REG_EXPAND_SZ && (dwFlags & RRF_NOEXPAND) == 0) reported = REG_SZ;  // never expanded here
            const DWORD flag = reported == REG_NONE        ? RRF_RT_REG_NONE
                               : reported == REG_SZ        ? RRF_RT_REG_SZ
                               : reported == REG_EXPAND_SZ ? RRF_RT_REG_EXPAND_SZ
                               : reported == REG_BINARY    ? RRF_RT_REG_BINARY
                               : reported == REG_DWORD     ? RRF_RT_REG_DWORD
                               : reported == REG_MULTI_SZ  ? RRF_RT_REG_MULTI_SZ
                               : reported == REG_QWORD     ? RRF_RT_REG_QWORD
                                                           : 0;
            // RRF_RT_ANY skips the test, so types without a flag of their own (flag 0) pass only
            // then. Example: a REG_DWORD read with RRF_RT_REG_SZ compares 0x2 & 0x10 = 0 and is
            // refused, though its bytes may already be in pvData; RRF_ZEROONFAILURE clears them.
            if ((dwFlags & RRF_RT_ANY) != RRF_RT_ANY && (dwFlags & flag) == 0) {
                result = ERROR_UNSUPPORTED_TYPE;
            } else if (pdwType != nullptr) {
                *pdwType = reported;
            }
        }
        return zeroOnFailure(result);
    });
}

namespace wren {

// Only the handle is checked: the key need not exist yet and no rights are asked for, because
// nothing is written to the file.
LONG SetProcessRegistryString(HKEY hKey, LPCWSTR lpSubKey, LPCWSTR lpValueName, const std::wstring& text)
{
    return Guarded([&]() -> LONG {
        KeyRef ref;
        Store& store = Store::Instance();
        if (!store.Resolve(hKey, ref)) return kInvalidHandle;
        for (std::wstring& part : SplitPath(lpSubKey)) ref.path.push_back(std::move(part));
        Value value;
        value.name = lpValueName != nullptr ? lpValueName : L"";
        value.type = REG_SZ;
        // The text ends at its first null character, as it would for a caller passing a C string.
        // Without one, find gives npos and substr keeps everything.
        value.text = text.substr(0, text.find(L'\0'));
        store.SetOverride(ref.root, std::move(ref.path), std::move(value));
        return kSuccess;
    });
}

// There is no result to return, so an unknown handle or a failure inside simply leaves the
// overrides as they are.
void ClearProcessRegistryValue(HKEY hKey, LPCWSTR lpSubKey, LPCWSTR lpValueName)
{
    (void)Guarded([&]() -> LONG {
        KeyRef ref;
        Store& store = Store::Instance();
        if (!store.Resolve(hKey, ref)) return kInvalidHandle;
        for (std::wstring& part : SplitPath(lpSubKey)) ref.path.push_back(std::move(part));
        store.ClearOverride(ref.root, ref.path, lpValueName != nullptr ? lpValueName : L"");
        return kSuccess;
    });
}

}  // namespace wren
