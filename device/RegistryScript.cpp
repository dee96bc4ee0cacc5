/*
 * Plays a list of keys into HKEY_CLASSES_ROOT and takes it out again. AddKey fills the list,
 * Register goes through it forwards and Unregister backwards, so keys added after their parents
 * are removed before them. Both stop at the first real error and return it; neither undoes what
 * was done before.
 */
#include "device/RegistryScript.h"

namespace {

[[nodiscard]] LONG IgnoreMissing(LONG result) { return result == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : result; }

[[nodiscard]] LONG WriteKey(const RegistryScriptKey& key)
{
    HKEY handle = nullptr;
    // Opens the key if it exists already, so registering a second time overwrites the values; a
    // key without values is still created.
    LONG result = RegCreateKeyEx(HKEY_CLASSES_ROOT, key.path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                                 nullptr, &handle, nullptr);
    for (const RegistryScriptValue& value : key.values) {
        if (result != ERROR_SUCCESS) break;
        // A null name addresses the key's default value. The size counts the terminating null that
        // REG_SZ data carries: L"1.0" is written as four characters.
        result = RegSetValueEx(handle, value.name.empty() ? nullptr : value.name.c_str(), 0, REG_SZ,
                               reinterpret_cast<const BYTE*>(value.text.c_str()),
                               static_cast<DWORD>((value.text.size() + 1) * sizeof(wchar_t)));
    }
    if (handle != nullptr) RegCloseKey(handle);
    return result;
}

[[nodiscard]] LONG RemoveValues(const RegistryScriptKey& key)
{
    HKEY handle = nullptr;
    LONG result = RegOpenKeyEx(HKEY_CLASSES_ROOT, key.path.c_str(), 0, KEY_WRITE, &handle);
    if (result != ERROR_SUCCESS) return IgnoreMissing(result);
    for (const RegistryScriptValue& value : key.values) {
        // A value that is already gone does not end the loop, so the remaining ones are still
        // removed.
        result = IgnoreMissing(RegDeleteValue(handle, value.name.empty() ? nullptr : value.name.c_str()));
        if (result != ERROR_SUCCESS) break;
    }
    RegCloseKey(handle);
    return result;
}

}  // namespace

RegistryScriptKey& RegistryScript::AddKey(std::wstring path, unsigned flags)
{
    // The reference points into the vector and the next AddKey may move its elements: finish with
    // it before adding another key.
    RegistryScriptKey& key = m_keys.emplace_back();
    key.path = std::move(path);
    key.keep = (flags & kKeep) != 0;
    key.replace = (flags & kReplace) != 0;
    return key;
}

LONG RegistryScript::Register() const
{
    for (const RegistryScriptKey& key : m_keys) {
        if (key.replace) {
            // This also takes away keys below it that the script wrote earlier, so a replaced key
            // has to be added before its children.
            if (const LONG removed = IgnoreMissing(RegDeleteTree(HKEY_CLASSES_ROOT, key.path.c_str()));
                removed != ERROR_SUCCESS) {
                return removed;
            }
        }
        if (const LONG written = WriteKey(key); written != ERROR_SUCCESS) return written;
    }
    return ERROR_SUCCESS;
}

LONG RegistryScript::Unregister() const
{
    for (auto key = m_keys.rbegin(); key != m_keys.rend(); ++key) {
        if (key->keep) continue;
        const LONG result = HasKeptKeyBelow(key->path)
                                ? RemoveValues(*key)
                                : IgnoreMissing(RegDeleteTree(HKEY_CLASSES_ROOT, key->path.c_str()));
        if (result != ERROR_SUCCESS) return result;
    }
    return ERROR_SUCCESS;
}

bool RegistryScript::HasKeptKeyBelow(const std::wstring& path) const
{
    // The trailing backslash limits the match to real descendants: for CLSID\A, the key CLSID\A\B
    // counts but CLSID\AB does not.
    const std::wstring prefix = path + L"\\";
    for (const RegistryScriptKey& key : m_keys) {
        if (key.keep && key.path.size() > prefix.size() && key.path.compare(0, prefix.size(), prefix) == 0) return true;
    }
    return false;
}
