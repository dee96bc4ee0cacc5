/*
 * Keeps a process-wide table of classes keyed by CLSID, with a second index from ProgID to CLSID,
 * both guarded by one mutex. Registration fills the two maps together; a lookup copies the entry
 * out, so callers hold no lock and no pointer into the map.
 */
#include "platform/com/BuiltinClasses.h"

#include <map>
#include <mutex>
#include <string>

namespace {

struct BuiltinTable {
    std::mutex mutex;
    std::map<CLSID, wren::BuiltinClass> classes;
    std::map<std::wstring, CLSID, std::less<>> progIds;
};

BuiltinTable& Builtins()
{
    // Built on first use, so registrars in other source files may run before this file's own
    // statics are initialised.
    static auto* table = new BuiltinTable;  // filled while the library loads, lives as long as it
    return *table;
}

}  // namespace

HRESULT CreateBuiltinClassObject(REFCLSID rclsid, REFIID riid, void** ppv)
{
    if (ppv == nullptr) {
        return E_POINTER;
    }
    *ppv = nullptr;
    wren::BuiltinClass found;
    if (!wren::FindBuiltinClass(rclsid, found)) {
        return REGDB_E_CLASSNOTREG;
    }
    // The mutex is free again here, so a getter may itself look up or register classes.
    return found.getter(riid, ppv);
}

HRESULT wren::RegisterBuiltinClass(const BuiltinClass& entry)
{
    if (entry.clsid == nullptr || entry.getter == nullptr) {
        return E_INVALIDARG;
    }
    BuiltinTable& t = Builtins();
    std::lock_guard<std::mutex> lock(t.mutex);
    // Both keys are checked before either map changes, so a clash on one leaves no half-added
    // class.
    if (t.classes.count(*entry.clsid) != 0 || (entry.progId != nullptr && t.progIds.count(entry.progId) != 0)) {
        return S_FALSE;
    }
    const auto added = t.classes.emplace(*entry.clsid, entry).first;
    // Map nodes never move, so this pointer stays valid as more classes are added.
    added->second.clsid = &added->first;  // the caller's CLSID may be a temporary
    if (entry.progId != nullptr) {
        t.progIds.emplace(entry.progId, *entry.clsid);
    }
    return S_OK;
}

HRESULT wren::RegisterBuiltinClassObject(REFCLSID rclsid, BuiltinClassObjectGetter getter)
{
    return RegisterBuiltinClass({&rclsid, getter});
}

bool wren::FindBuiltinClass(REFCLSID rclsid, BuiltinClass& found)
{
    BuiltinTable& t = Builtins();
    std::lock_guard<std::mutex> lock(t.mutex);
    const auto it = t.classes.find(rclsid);
    if (it == t.classes.end()) {
        return false;
    }
    found = it->second;
    return true;
}

bool wren::FindBuiltinClass(LPCOLESTR progId, BuiltinClass& found)
{
    if (progId == nullptr) {
        return false;
    }
    CLSID clsid;
    {
        BuiltinTable& t = Builtins();
        std::lock_guard<std::mutex> lock(t.mutex);
        const auto it = t.progIds.find(std::wstring_view(progId));
        if (it == t.progIds.end()) {
            return false;
        }
        clsid = it->second;
    }
    // Called after the inner block has released the mutex, which is not recursive; locking it
    // twice would deadlock.
    return FindBuiltinClass(clsid, found);
}
