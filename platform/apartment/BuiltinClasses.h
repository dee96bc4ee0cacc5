#pragma once
// Classes the platform itself provides (no registry entry, no library to load). COM activation
// asks here first: CoGetClassObject / CoCreateInstance call CreateBuiltinClassObject and go to the
// registry only on REGDB_E_CLASSNOTREG.
//
// Built in: CLSID_StdGlobalInterfaceTable (its class object creates the process's one table).
// Any thread.

#include "platform/com/Unknown.h"

// The class object of a built-in class, queried for riid (normally IID_IClassFactory);
// REGDB_E_CLASSNOTREG for other classes.
HRESULT CreateBuiltinClassObject(REFCLSID rclsid, REFIID riid, void** ppv);

namespace wren {

// Gives the class object of a built-in class, queried for riid.
using BuiltinClassObjectGetter = HRESULT (*)(REFIID riid, void** ppv);
// Adds a built-in class (for platform parts that have classes of their own); S_FALSE when the
// class was already built in (the first registration stays).
HRESULT RegisterBuiltinClassObject(REFCLSID rclsid, BuiltinClassObjectGetter getter);

}  // namespace wren
