// The class object of the Global Interface Table, a built-in class.

#include "platform/apartment/GlobalInterfaceTable.h"
#include "platform/com/BuiltinClasses.h"
#include "platform/com/ComPtr.h"

namespace {

// Every instance is the process's one table.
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
    // The counts are fixed because the factory is never deleted; QueryInterface therefore hands
    // out this without an AddRef.
    STDMETHOD_(ULONG, AddRef)() override { return 2; }
    STDMETHOD_(ULONG, Release)() override { return 1; }
    STDMETHOD(CreateInstance)(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) override
    {
        if (ppvObject == nullptr) {
            return E_POINTER;
        }
        *ppvObject = nullptr;
        // The one table is shared by its callers, so it cannot become part of an outer object.
        if (pUnkOuter != nullptr) {
            return CLASS_E_NOAGGREGATION;
        }
        CComPtr<IGlobalInterfaceTable> table;
        const HRESULT hr = GetGlobalInterfaceTable(&table);
        // An unsupported riid gives E_NOINTERFACE and leaves *ppvObject null; on success the
        // caller holds the pointer from this QueryInterface, not the one in table.
        return FAILED(hr) ? hr : table->QueryInterface(riid, ppvObject);
    }
    STDMETHOD(LockServer)(BOOL) override { return S_OK; }
};

HRESULT GetGlobalInterfaceTableClass(REFIID riid, void** ppv)
{
    static GlobalInterfaceTableClass* factory = new GlobalInterfaceTableClass;
    return factory->QueryInterface(riid, ppv);
}

// Registration is a side effect of this initialiser, which runs with the module's static
// initialisation; the constant itself is not read. The factory is not made here but at the first
// request to the getter.
[[maybe_unused]] const HRESULT kGlobalInterfaceTableRegistered =
    wren::RegisterBuiltinClass({&CLSID_StdGlobalInterfaceTable, &GetGlobalInterfaceTableClass});

}  // namespace
