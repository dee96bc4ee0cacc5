#pragma once
// COM activation: class objects and instances of in-process servers registered in the registry
// (HKEY_CLASSES_ROOT\CLSID\{clsid}\InprocServer32, default value = absolute path of the library),
// and the ProgID <-> CLSID mapping. A server library is loaded once, on first use, and stays
// loaded for the life of the process.
//
// The calling thread must have called CoInitialize(Ex): CO_E_NOTINITIALIZED otherwise.
// CoCreateInstance honours the class's ThreadingModel (see Apartment.h). Any thread.

#include "platform/com/ComPtr.h"

// Server contexts. Only in-process servers exist here; a request without CLSCTX_INPROC_SERVER
// finds no class (REGDB_E_CLASSNOTREG).
constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
constexpr DWORD CLSCTX_REMOTE_SERVER = 0x10;
constexpr DWORD CLSCTX_INPROC = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER;
constexpr DWORD CLSCTX_SERVER = CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;
constexpr DWORD CLSCTX_ALL = CLSCTX_INPROC | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;

// CoRegisterClassObject flags.
constexpr DWORD REGCLS_SINGLEUSE = 0;
constexpr DWORD REGCLS_MULTIPLEUSE = 1;
constexpr DWORD REGCLS_MULTI_SEPARATE = 2;

struct COSERVERINFO;

// The class object of a class: one registered in this process with CoRegisterClassObject, else
// the one the class's server library hands out through its DllGetClassObject.
// Errors: REGDB_E_CLASSNOTREG (not registered), CO_E_DLLNOTFOUND (library missing, not an
// absolute path, or not loadable; the loader's reason is logged once), CO_E_ERRORINDLL (no
// DllGetClassObject), or what DllGetClassObject returns (CLASS_E_CLASSNOTAVAILABLE...).
HRESULT CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, COSERVERINFO* pServerInfo, REFIID riid, LPVOID* ppv);
// Declared in ComPtr.h: CoGetClassObject for IClassFactory, then CreateInstance.
// HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter, DWORD dwClsContext, REFIID riid, void** ppv);

// HKEY_CLASSES_ROOT\<ProgID>\CLSID; a ProgID without it follows its CurVer key (a version-
// independent ProgID names its current versioned ProgID there). CO_E_CLASSSTRING when unknown.
// Declared in ComPtr.h: HRESULT CLSIDFromProgID(LPCOLESTR progId, LPCLSID clsid);
HRESULT CLSIDFromProgIDEx(LPCOLESTR lpszProgID, LPCLSID lpclsid);
// HKEY_CLASSES_ROOT\CLSID\{clsid}\ProgID, CoTaskMemAlloc'ed; REGDB_E_CLASSNOTREG when missing.
HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* lplpszProgID);

// Makes a class object available to CoGetClassObject in this process (before the registry is
// asked), as a program does for classes it serves itself. The process holds a reference until
// CoRevokeClassObject. Any context that includes CLSCTX_INPROC_SERVER or CLSCTX_LOCAL_SERVER counts.
HRESULT CoRegisterClassObject(REFCLSID rclsid, IUnknown* pUnk, DWORD dwClsContext, DWORD flags, LPDWORD lpdwRegister);
HRESULT CoRevokeClassObject(DWORD dwRegister);
