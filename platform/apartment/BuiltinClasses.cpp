/*
 * Maps class IDs to getter functions in one mutex-guarded table, which starts out holding the
 * Global Interface Table's class. A lookup copies the getter under the lock and calls it after
 * unlocking; the getter then queries its class object for the requested interface. For the
 * built-in entry, CreateInstance hands out the process's one table instead of making a new object.
 * The map and that class object are allocated on first use and never freed, so pointers to them
 * stay valid until the process ends.
 */
#include "platform/apartment/BuiltinClasses.h"

#include "platform/apartment/GlobalInterfaceTable.h"
#include "platform/com/ComPtr.h"

#include <map>
#include <mutex>

namespace {

// Class object of the Global Interface Table: every instance is the process's one table.
class GlobalInterfaceTableClass final : public IClassFactory {
public:
    STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override
    {
        if (ppv == nullptr) {
            return E_POINTER;
        }
        if (riid == IID_IUnknown || riid == IID_IClassFactory) {
            *ppv = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // The counts are constant because the object is never deleted, which is why QueryInterface
    // returns this without an AddRef.
    STDMETHOD_(ULONG, AddRef)() override { return 2; }
    STDMETHOD_(ULONG, Release)() override { return 1; }
    STDMETHOD(CreateInstance)(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) override
    {
        if (ppvObject == nullptr) {
            return E_POINTER;
        }
        *ppvObject = nullptr;
        if (pUnkOuter != nullptr) {
            return CLASS_E_NOAGGREGATION;
        }
        CComPtr<IGlobalInterfaceTable> table;
        const HRESULT hr = GetGlobalInterfaceTable(&table);
        // The caller's pointer comes from this QueryInterface; the reference in table is dropped
        // on return.
        return FAILED(hr) ? hr : table->QueryInterface(riid, ppvObject);
    }
    STDMETHOD(LockServer)(BOOL) override { return S_OK; }
};

HRESULT GetGlobalInterfaceTableClass(REFIID riid, void** ppv)
{
    static GlobalInterfaceTableClass* factory = new GlobalInterfaceTableClass;
    return factory->QueryInterface(riid, ppv);
}

struct BuiltinTable {
    std::mutex mutex;
    std::map<CLSID, wren::BuiltinClassObjectGetter> classes{
        {CLSID_StdGlobalInterfaceTable, &GetGlobalInterfaceTableClass}};
};

BuiltinTable& Builtins()
{
    static auto* table = new BuiltinTable;
    return *table;
}

}  // namespace

HRESULT CreateBuiltinClassObject(REFCLSID rclsid, REFIID riid, void** ppv)
{
    if (ppv == nullptr) {
        return E_POINTER;
    }
    *ppv = nullptr;
    wren::BuiltinClassObjectGetter getter = nullptr;
    {
        BuiltinTable& t = Builtins();
        std::lock_guard<std::mutex> lock(t.mutex);
        const auto found = t.classes.find(rclsid);
        if (found == t.classes.end()) {
            return REGDB_E_CLASSNOTREG;
        }
        getter = found->second;
    }
    // Called without the lock, since std::mutex is not recursive: a getter that registers or looks
    // up a class would otherwise deadlock.
    return getter(riid, ppv);
}

HRESULT wren::RegisterBuiltinClassObject(REFCLSID rclsid, BuiltinClassObjectGetter getter)
{
    if (getter == nullptr) {
        return E_INVALIDARG;
    }
    BuiltinTable& t = Builtins();
    std::lock_guard<std::mutex> lock(t.mutex);
    return t.classes.emplace(rclsid, getter).second ? S_OK : S_FALSE;
}
