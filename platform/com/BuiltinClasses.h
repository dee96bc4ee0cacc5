#pragma once
// The classes the platform itself provides (no registry entry, no library to load), in one table.
// Each platform part adds its own classes while the platform library loads, with a registrar at
// namespace scope beside the class:
//
//     const HRESULT kRegistered = wren::RegisterBuiltinClass({&CLSID_Thing, &GetThingClass, L"Wren.Thing"});
//
// COM activation asks here first: CoGetClassObject / CoCreateInstance call CreateBuiltinClassObject
// and go to the registry only on REGDB_E_CLASSNOTREG; CLSIDFromProgID looks up built-in ProgIDs
// before the registry. Any thread.

#include "platform/com/Unknown.h"

// The class object of a built-in class, queried for riid (normally IID_IClassFactory);
// REGDB_E_CLASSNOTREG for other classes.
HRESULT CreateBuiltinClassObject(REFCLSID rclsid, REFIID riid, void** ppv);

namespace wren {

// Gives the class object of a built-in class, queried for riid.
using BuiltinClassObjectGetter = HRESULT (*)(REFIID riid, void** ppv);

// One built-in class. Without a ProgID the class is created by CLSID only; without a threading
// model its objects live in any apartment (as "Both"). The strings are static.
struct BuiltinClass {
    const CLSID* clsid = nullptr;
    BuiltinClassObjectGetter getter = nullptr;
    LPCOLESTR progId = nullptr;
    LPCOLESTR threadingModel = nullptr;
};

// Adds a built-in class; S_FALSE when the class or its ProgID was already built in (the first
// registration stays), E_INVALIDARG without a CLSID or a getter.
HRESULT RegisterBuiltinClass(const BuiltinClass& entry);
// Adds a built-in class that has no ProgID and lives in any apartment.
HRESULT RegisterBuiltinClassObject(REFCLSID rclsid, BuiltinClassObjectGetter getter);

// The built-in class of a CLSID, or of a ProgID (compared as written); false when there is none.
bool FindBuiltinClass(REFCLSID rclsid, BuiltinClass& found);
bool FindBuiltinClass(LPCOLESTR progId, BuiltinClass& found);

}  // namespace wren
