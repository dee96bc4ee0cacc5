/*
 * Finds the class object for a CLSID and creates instances from it, and maps ProgIDs to CLSIDs and
 * back through the registry. A lookup tries the objects registered in this process first, then the
 * platform's built-in classes, then the server library named in the registry. Creation from the
 * multi-threaded apartment takes a detour for single-threaded classes: the object is made on the
 * host apartment and handed back through a proxy. Loaded entry points and registered objects sit
 * in one process-wide state behind a mutex, which is not held while a library loads or a class
 * object is called to create something.
 */
#include "platform/activation/Activation.h"

#include "platform/activation/ComModule.h"
#include "platform/apartment/Apartment.h"
#include "platform/apartment/ApartmentInternal.h"
#include "platform/com/BuiltinClasses.h"
#include "platform/loader/Loader.h"
#include "platform/registry/Registry.h"
#include "platform/text/Utf8.h"

#include <algorithm>
#include <cstdio>
#include <cwctype>
#include <map>
#include <mutex>
#include <set>
#include <vector>

namespace {

using DllGetClassObjectFunction = HRESULT (*)(REFCLSID, REFIID, void**);

// Compares without regard to case and over the full length, so "apartment" matches while "Both",
// "Free" and an empty text do not.
bool IsApartmentModel(std::wstring_view model)
{
    constexpr std::wstring_view kApartment = L"Apartment";
    return std::equal(model.begin(), model.end(), kApartment.begin(), kApartment.end(),
                      [](wchar_t a, wchar_t b) { return std::towlower(a) == std::towlower(b); });
}

// Counts the hops from one ProgID to the next, not the names tried: the starting name plus eight
// hops makes nine lookups at most.
constexpr int kMaxCurVerSteps = 8;

struct ProcessClassObject {
    CLSID clsid;
    CComPtr<IUnknown> object;
    // The CLSCTX bits given at registration. A lookup matches when it shares at least one of them,
    // so an entry with only CLSCTX_LOCAL_SERVER is not found by an in-process request.
    DWORD context;
    DWORD cookie;
};

// The process's server libraries and registered class objects.
class ActivationState {
public:
    static ActivationState& Instance()
    {
        static ActivationState* const instance = new ActivationState();  // lives as long as the libraries
        return *instance;
    }

    // Returns the DllGetClassObject of the library at path, loading it on first use. Only
    // successes are remembered, so a library that was missing is tried again on the next call. No
    // module is unloaded here once its entry point is cached, because the stored pointer leads
    // into its code.
    HRESULT EntryPointOf(const std::wstring& path, REFCLSID clsid, DllGetClassObjectFunction& entry)
    {
        {
            // The inner scope ends the lock before LoadLibrary. The mutex is not recursive, so
            // start-up code that activates a class would otherwise block on its own thread.
            std::lock_guard lock(m_mutex);
            if (const auto it = m_servers.find(path); it != m_servers.end()) {
                entry = it->second;
                return S_OK;
            }
        }
        // Loaded outside the lock: a library's start-up code may activate classes itself.
        if (path.empty() || path.front() != L'/') {
            LogOnce(path, clsid, CO_E_DLLNOTFOUND, "its server path is not absolute");
            return CO_E_DLLNOTFOUND;
        }
        HMODULE module = LoadLibrary(path.c_str());
        if (module == nullptr) {
            LogOnce(path, clsid, CO_E_DLLNOTFOUND, "its server library is missing or cannot be loaded");
            return CO_E_DLLNOTFOUND;
        }
        entry = reinterpret_cast<DllGetClassObjectFunction>(GetProcAddress(module, "DllGetClassObject"));
        if (entry == nullptr) {
            LogOnce(path, clsid, CO_E_ERRORINDLL, "its server library exports no DllGetClassObject");
            return CO_E_ERRORINDLL;
        }
        std::lock_guard lock(m_mutex);
        // Two threads may both get here for the same path after loading it at the same time;
        // emplace keeps the first entry and ignores the second.
        m_servers.emplace(path, entry);
        return S_OK;
    }

    // The earliest matching registration wins. The caller's reference is taken while the lock is
    // held, so a revoke on another thread cannot destroy the object between finding and using it.
    bool FindClassObject(REFCLSID clsid, DWORD context, CComPtr<IUnknown>& object)
    {
        std::lock_guard lock(m_mutex);
        for (const ProcessClassObject& entry : m_classObjects) {
            if (entry.clsid == clsid && (entry.context & context) != 0) {
                object = entry.object;
                return true;
            }
        }
        return false;
    }

    // Does not look for duplicates: a CLSID registered twice gets two entries with separate
    // cookies, and the later one comes into use once the earlier is revoked.
    DWORD Add(REFCLSID clsid, IUnknown* object, DWORD context)
    {
        std::lock_guard lock(m_mutex);
        const DWORD cookie = m_nextCookie++;
        m_classObjects.push_back(ProcessClassObject{clsid, object, context, cookie});
        return cookie;
    }

    bool Remove(DWORD cookie, CComPtr<IUnknown>& removed)
    {
        std::lock_guard lock(m_mutex);
        for (auto it = m_classObjects.begin(); it != m_classObjects.end(); ++it) {
            if (it->cookie == cookie) {
                // Moving the reference out leaves nothing for erase to release. The final Release
                // may run the object's destructor, which could call back into this class and would
                // then wait for the lock held here.
                removed = std::move(it->object);  // released by the caller, outside the lock
                m_classObjects.erase(it);
                return true;
            }
        }
        return false;
    }

private:
    // Takes the mutex itself, so it must be called without it. Messages are limited by path, not
    // by class: a second class with the same broken server path is not reported.
    void LogOnce(const std::wstring& path, REFCLSID clsid, HRESULT code, const char* what)
    {
        std::lock_guard lock(m_mutex);
        if (m_logged.insert(path).second) {
            std::fprintf(stderr, "wren activation: class %s cannot be created, %s: %s (%s)\n",
                         wren::utf8::FromWide(GuidToString(clsid)).c_str(), HResultName(code).c_str(), what,
                         wren::utf8::FromWide(path).c_str());
        }
    }

    std::mutex m_mutex;
    std::map<std::wstring, DllGetClassObjectFunction> m_servers;
    std::vector<ProcessClassObject> m_classObjects;
    DWORD m_nextCookie = 1;
    std::set<std::wstring> m_logged;
};

// The default value of HKEY_CLASSES_ROOT\<path> as text.
[[nodiscard]] LONG ReadDefaultString(const std::wstring& path, std::wstring& text)
{
    HKEY key = nullptr;
    LONG result = RegOpenKeyEx(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key);
    if (result != ERROR_SUCCESS) return result;
    DWORD type = REG_NONE;
    DWORD bytes = 0;
    result = RegQueryValueEx(key, nullptr, nullptr, &type, nullptr, &bytes);
    // The size query also delivers the type, so a value that is not text is turned away before its
    // data is read. REG_EXPAND_SZ passes, but variables inside it are not expanded.
    if (result == ERROR_SUCCESS && type != REG_SZ && type != REG_EXPAND_SZ) result = ERROR_INVALID_DATA;
    if (result == ERROR_SUCCESS) {
        // The extra zeroed element ends the text even when the stored value has no terminator of
        // its own. A value of three characters, for example, gets a buffer of four.
        std::vector<wchar_t> buffer(bytes / sizeof(wchar_t) + 1, L'\0');
        bytes = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
        result = RegQueryValueEx(key, nullptr, nullptr, &type, reinterpret_cast<LPBYTE>(buffer.data()), &bytes);
        // Stops at the first null character. On failure the caller's text keeps what it held
        // before.
        if (result == ERROR_SUCCESS) text.assign(buffer.data());
    }
    RegCloseKey(key);
    return result;
}

// Whether objects of the class live in single-threaded apartments only: its registered
// ThreadingModel is "Apartment" or missing. Classes served by this process live anywhere, the
// platform's own classes as their table says.
bool IsSingleThreadedClass(REFCLSID clsid)
{
    CComPtr<IUnknown> served;
    // Follows the same order as CoGetClassObject, so the answer describes the class object that
    // would normally be used. An object registered in this process takes precedence over a
    // registry entry that says "Apartment".
    if (ActivationState::Instance().FindClassObject(clsid, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, served)) {
        return false;
    }
    if (wren::BuiltinClass builtin; wren::FindBuiltinClass(clsid, builtin)) {
        // A built-in class without a model counts as free of apartments, the reverse of the rule
        // for registered classes below.
        return builtin.threadingModel != nullptr && IsApartmentModel(builtin.threadingModel);
    }
    HKEY key = nullptr;
    const std::wstring path = L"CLSID\\" + GuidToString(clsid) + L"\\InprocServer32";
    if (RegOpenKeyEx(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return false;  // not registered: activation fails as it would anyway
    }
    wchar_t model[32] = {};
    DWORD type = REG_NONE;
    // One element is held back so that the zeroed array stays terminated. A value too long for the
    // rest makes the read fail, and the class then counts as not single-threaded.
    DWORD bytes = sizeof model - sizeof(wchar_t);
    const LONG read = RegQueryValueEx(key, L"ThreadingModel", nullptr, &type, reinterpret_cast<LPBYTE>(model), &bytes);
    RegCloseKey(key);
    // A key without the value is the classic single-threaded class, so only this error means true;
    // other read errors fall through to false.
    if (read == ERROR_FILE_NOT_FOUND) return true;
    return read == ERROR_SUCCESS && type == REG_SZ && IsApartmentModel(model);
}

// CoCreateInstance of a single-threaded class from the MTA: the object is made on the host
// apartment and reached through a proxy.
HRESULT CreateOnHostApartment(REFCLSID clsid, DWORD context, REFIID riid, void** ppv)
{
    std::shared_ptr<wren::rt::Apartment> host;
    HRESULT hr = wren::rt::GetHostApartment(&host);
    if (FAILED(hr)) return hr;
    std::shared_ptr<wren::rt::ObjectHolder> holder;
    // The lambda captures by reference and fills holder, which is read below once Invoke has
    // returned. The HRESULT of the lambda also comes back through Invoke, so a failed creation
    // ends at the check after it.
    hr = host->Invoke(
        [&]() -> HRESULT {
            void* raw = nullptr;
            // The nested call must see an apartment kind other than MultiThreaded; otherwise it
            // would come straight back to this function.
            const HRESULT created = CoCreateInstance(clsid, nullptr, context, riid, &raw);
            if (FAILED(created)) return created;
            if (raw == nullptr) return E_NOINTERFACE;
            holder = wren::rt::ObjectHolder::Create(static_cast<IUnknown*>(raw), host);
            return holder ? S_OK : RPC_E_DISCONNECTED;
        },
        "CoCreateInstance on the host apartment");
    if (FAILED(hr)) return hr;
    // Runs on the calling thread, so that the pointer returned is one for the caller's apartment
    // and not the raw one from the host.
    return wren::rt::UnmarshalHeldObject(holder, riid, ppv);
}

// A missing key or a value of the wrong type means that the class is not registered; anything
// else, such as denied access, is reported as a failure to read the registry.
HRESULT RegistryReadFailure(LONG result)
{
    return (result == ERROR_FILE_NOT_FOUND || result == ERROR_INVALID_DATA) ? REGDB_E_CLASSNOTREG : REGDB_E_READREGDB;
}

}  // namespace

// Clears the output before anything can fail, then requires an initialized apartment. The
// COSERVERINFO argument is ignored, so activation stays in this process.
HRESULT CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, COSERVERINFO*, REFIID riid, LPVOID* ppv)
{
    return wren::CallGuarded([&]() -> HRESULT {
        if (ppv == nullptr) return E_POINTER;
        *ppv = nullptr;
        if (wren::GetCurrentApartmentKind() == wren::ApartmentKind::None) return CO_E_NOTINITIALIZED;
        ActivationState& state = ActivationState::Instance();
        CComPtr<IUnknown> object;
        if (state.FindClassObject(rclsid, dwClsContext & (CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER), object)) {
            return object->QueryInterface(riid, ppv);
        }
        // Past this point just in-process servers are left. A request for CLSCTX_LOCAL_SERVER
        // alone can be met by a registered object but does not start a server.
        if ((dwClsContext & CLSCTX_INPROC_SERVER) == 0) return REGDB_E_CLASSNOTREG;
        // Classes the platform itself serves need no registration.
        if (const HRESULT hr = CreateBuiltinClassObject(rclsid, riid, ppv); hr != REGDB_E_CLASSNOTREG) {
            // Only "class not registered" lets the search go on. Another failure, such as an
            // unsupported interface, is final even if the registry also lists the class.
            return hr;
        }

        std::wstring path;
        if (const LONG read = ReadDefaultString(L"CLSID\\" + GuidToString(rclsid) + L"\\InprocServer32", path);
            read != ERROR_SUCCESS) {
            return RegistryReadFailure(read);
        }
        DllGetClassObjectFunction entry = nullptr;
        if (const HRESULT hr = state.EntryPointOf(path, rclsid, entry); FAILED(hr)) {
            return hr;
        }
        return entry(rclsid, riid, ppv);
    });
}

HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter, DWORD dwClsContext, REFIID riid, void** ppv)
{
    return wren::CallGuarded([&]() -> HRESULT {
        if (ppv == nullptr) return E_POINTER;
        *ppv = nullptr;
        const wren::ApartmentKind apartment = wren::GetCurrentApartmentKind();
        if (apartment == wren::ApartmentKind::None) return CO_E_NOTINITIALIZED;
        // Checked before the class object is fetched, because for such a class the factory too has
        // to be used on the host apartment.
        if (apartment == wren::ApartmentKind::MultiThreaded && IsSingleThreadedClass(rclsid)) {
            // An aggregate cannot span two apartments.
            if (pUnkOuter != nullptr) return CLASS_E_NOAGGREGATION;
            return CreateOnHostApartment(rclsid, dwClsContext, riid, ppv);
        }
        // Needed only for this one creation; the smart pointer releases it on return, whether
        // CreateInstance succeeds or not.
        CComPtr<IClassFactory> factory;
        const HRESULT hr =
            CoGetClassObject(rclsid, dwClsContext, nullptr, IID_IClassFactory, reinterpret_cast<void**>(&factory));
        if (FAILED(hr)) return hr;
        return factory->CreateInstance(pUnkOuter, riid, ppv);
    });
}

HRESULT CLSIDFromProgID(LPCOLESTR progId, LPCLSID clsid)
{
    return wren::CallGuarded([&]() -> HRESULT {
        if (progId == nullptr || clsid == nullptr) return E_INVALIDARG;
        *clsid = CLSID_NULL;
        if (wren::BuiltinClass builtin; wren::FindBuiltinClass(progId, builtin)) {
            *clsid = *builtin.clsid;
            return S_OK;
        }
        std::wstring name = progId;
        // With no CLSID under "A.B" but a CurVer of "A.B.2", the first pass sets name to "A.B.2"
        // and the second reads the CLSID there.
        for (int step = 0; step <= kMaxCurVerSteps; ++step) {
            // A ProgID is one key name: a backslash would reach into other keys.
            if (name.empty() || name.find(L'\\') != std::wstring::npos) return CO_E_CLASSSTRING;
            std::wstring text;
            LONG read = ReadDefaultString(name + L"\\CLSID", text);
            if (read == ERROR_SUCCESS) {
                // A CLSID value that exists but does not parse ends the search; CurVer is followed
                // only when the value is missing.
                return GuidFromString(text, clsid) ? S_OK : CO_E_CLASSSTRING;
            }
            if (read != ERROR_FILE_NOT_FOUND) return read == ERROR_INVALID_DATA ? CO_E_CLASSSTRING : REGDB_E_READREGDB;
            read = ReadDefaultString(name + L"\\CurVer", text);
            if (read != ERROR_SUCCESS) {
                return read == ERROR_FILE_NOT_FOUND || read == ERROR_INVALID_DATA ? CO_E_CLASSSTRING
                                                                                  : REGDB_E_READREGDB;
            }
            name = text;
        }
        return CO_E_CLASSSTRING;  // a CurVer loop
    });
}

HRESULT CLSIDFromProgIDEx(LPCOLESTR lpszProgID, LPCLSID lpclsid) { return CLSIDFromProgID(lpszProgID, lpclsid); }

// Reads the registry only. Unlike CLSIDFromProgID it does not consult the built-in table, so a
// built-in class needs a registry entry to be found here.
HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* lplpszProgID)
{
    return wren::CallGuarded([&]() -> HRESULT {
        if (lplpszProgID == nullptr) return E_INVALIDARG;
        *lplpszProgID = nullptr;
        std::wstring progId;
        if (const LONG read = ReadDefaultString(L"CLSID\\" + GuidToString(clsid) + L"\\ProgID", progId);
            read != ERROR_SUCCESS) {
            return RegistryReadFailure(read);
        }
        // The result comes from the COM task allocator because the caller has to release it with
        // CoTaskMemFree.
        auto* copy = static_cast<LPOLESTR>(CoTaskMemAlloc((progId.size() + 1) * sizeof(OLECHAR)));
        if (copy == nullptr) return E_OUTOFMEMORY;
        progId.copy(copy, progId.size());
        // std::wstring::copy writes no terminator, which is what the one extra character in the
        // allocation is for.
        copy[progId.size()] = L'\0';
        *lplpszProgID = copy;
        return S_OK;
    });
}

// The flags argument is ignored. The object is held until its cookie is revoked, and the cookie
// reads 0 after a failure, since numbering starts at 1.
HRESULT CoRegisterClassObject(REFCLSID rclsid, IUnknown* pUnk, DWORD dwClsContext, DWORD, LPDWORD lpdwRegister)
{
    return wren::CallGuarded([&]() -> HRESULT {
        if (lpdwRegister != nullptr) *lpdwRegister = 0;
        if (pUnk == nullptr || lpdwRegister == nullptr) return E_INVALIDARG;
        // CoGetClassObject searches with these two bits only, so an entry with neither of them
        // could not be found.
        if ((dwClsContext & (CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER)) == 0) return E_INVALIDARG;
        *lpdwRegister = ActivationState::Instance().Add(rclsid, pUnk, dwClsContext);
        return S_OK;
    });
}

HRESULT CoRevokeClassObject(DWORD dwRegister)
{
    return wren::CallGuarded([&]() -> HRESULT {
        // Declared outside Remove so that the last reference is released when this lambda ends,
        // after the lock is gone. An unknown cookie, or one already revoked, gives E_INVALIDARG.
        CComPtr<IUnknown> removed;
        return ActivationState::Instance().Remove(dwRegister, removed) ? S_OK : E_INVALIDARG;
    });
}
