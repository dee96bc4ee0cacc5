#pragma once
// RegistryScript: the keys and values a COM server writes below HKEY_CLASSES_ROOT when it
// registers, and what it removes of them when it unregisters, in the manner of a registrar
// script:
//
//   RegistryScript script;
//   script.AddKey(L"CLSID", RegistryScript::kKeep);
//   script.AddKey(L"CLSID\\{...}", RegistryScript::kReplace).values = {{L"", L"Widget Class"}};
//   script.AddKey(L"CLSID\\{...}\\InprocServer32").values = {{L"", path}, {L"ThreadingModel", L"Apartment"}};
//
// Register writes the keys in their order (a replaced key is first removed with everything
// below it) and their values as REG_SZ. Unregister walks the keys backwards: a kept key stays
// with its values; any other key is removed with everything below it, unless a kept key of the
// script lies below it, in which case only its own values go. Keys and values that are not
// there count as removed.
//
// Any thread; the caller groups the writes (wren::RegistryWriteBatch).

#include "platform/registry/Registry.h"

#include <string>
#include <vector>

struct RegistryScriptValue {
    std::wstring name;  // empty: the key's default value
    std::wstring text;
};

struct RegistryScriptKey {
    std::wstring path;
    std::vector<RegistryScriptValue> values;
    bool keep = false;
    bool replace = false;
};

class RegistryScript {
public:
    enum Flags : unsigned { kNone = 0, kKeep = 1, kReplace = 2 };

    RegistryScriptKey& AddKey(std::wstring path, unsigned flags = kNone);
    const std::vector<RegistryScriptKey>& Keys() const { return m_keys; }

    // ERROR_SUCCESS, or the first error; the keys written before it stay.
    [[nodiscard]] LONG Register() const;
    [[nodiscard]] LONG Unregister() const;

private:
    bool HasKeptKeyBelow(const std::wstring& path) const;

    std::vector<RegistryScriptKey> m_keys;
};
