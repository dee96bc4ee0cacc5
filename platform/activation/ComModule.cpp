/*
 * Serves and registers the COM classes of one server library from a table of class entries. The
 * constructor builds one factory per entry; GetClassObject looks a factory up by CLSID, and the
 * factory's CreateInstance calls the entry's create function. RegisterServer and UnregisterServer
 * walk the same table and turn it into keys below HKEY_CLASSES_ROOT, with their writes made under
 * a RegistryWriteBatch that is committed at the end or abandoned after an error. The module refers
 * to the tables by span and reference, so they must outlive it.
 */
#include "platform/activation/ComModule.h"

#include "platform/loader/Loader.h"
#include "platform/registry/Registry.h"
#include "platform/text/Utf8.h"

#include <cstdio>
#include <vector>

namespace {

constexpr const wchar_t* kClsidRoot = L"CLSID\\";
constexpr const wchar_t* kCategoriesRoot = L"Component Categories\\";
constexpr const wchar_t* kEnglishLocale = L"409";  // the value that holds a category's name

// Takes a Win32 error code and prints it both in decimal and as an HRESULT: ERROR_MOD_NOT_FOUND
// appears as 126 and 0x8007007E.
void LogError(const std::wstring& library, const char* what, LONG code)
{
    std::fprintf(stderr, "wren module %s: %s, error %ld (0x%08X)\n", wren::utf8::FromWide(library).c_str(), what,
                 static_cast<long>(code), static_cast<unsigned>(HRESULT_FROM_WIN32(static_cast<unsigned long>(code))));
}

// Creates HKEY_CLASSES_ROOT\<path> and sets one string value of it (null text: the key only).
[[nodiscard]] LONG SetClassesString(const std::wstring& path, const wchar_t* valueName, const wchar_t* text)
{
    // An existing key is opened, not replaced, so several calls can add values to one key, as
    // InprocServer32 needs for its path and its ThreadingModel.
    HKEY key = nullptr;
    LONG result = RegCreateKeyEx(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                                 nullptr, &key, nullptr);
    if (result != ERROR_SUCCESS) return result;
    // Null and empty text differ: L"" writes an empty string value, null leaves the key's values
    // as they are.
    if (text != nullptr) {
        const std::wstring value = text;
        // The size of REG_SZ data is in bytes and includes the terminator, so L"0" is stored as
        // two characters times sizeof(wchar_t).
        result = RegSetValueEx(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                               static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    }
    RegCloseKey(key);
    return result;
}

// A key that is already gone counts as success, so both a first registration, which clears the
// CLSID key before writing it, and a repeated unregistration go through.
[[nodiscard]] LONG DeleteClassesTree(const std::wstring& path)
{
    const LONG result = RegDeleteTree(HKEY_CLASSES_ROOT, path.c_str());
    return result == ERROR_FILE_NOT_FOUND ? static_cast<LONG>(ERROR_SUCCESS) : result;
}

// Whether HKEY_CLASSES_ROOT\<progId>\CLSID names clsid.
bool ProgIdNamesClass(const std::wstring& progId, REFCLSID clsid)
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CLASSES_ROOT, (progId + L"\\CLSID").c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return false;
    }
    wchar_t text[64] = {};
    // One character is held back from the size, so the zero-filled last element still ends the
    // text when the stored string has no terminator. A braced CLSID takes 39 characters with its
    // terminator, within the 63 offered; a longer value fails the query and counts as no match.
    DWORD bytes = sizeof text - sizeof(wchar_t);
    DWORD type = REG_NONE;
    const LONG result = RegQueryValueEx(key, nullptr, nullptr, &type, reinterpret_cast<LPBYTE>(text), &bytes);
    RegCloseKey(key);
    GUID named{};
    return result == ERROR_SUCCESS && type == REG_SZ && GuidFromString(text, &named) && named == clsid;
}

// A ProgID is one key name below HKEY_CLASSES_ROOT.
bool IsValidProgId(const wchar_t* progId)
{
    // Null passes because a class may have no ProgID, so callers must still test for null before
    // using the name. An empty name would address HKEY_CLASSES_ROOT itself, and L"A\\B" a nested
    // key, which matters because UnregisterServer deletes the whole tree below the name.
    return progId == nullptr || (*progId != L'\0' && std::wstring_view(progId).find(L'\\') == std::wstring_view::npos);
}

}  // namespace

// The class factory of one class of the table; it lives as long as its module.
class ComModule::Factory final : public IClassFactory {
public:
    Factory(ComModule& module, const ComClassEntry& entry) : m_module(module), m_entry(entry) {}

    STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override
    {
        if (ppv == nullptr) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IClassFactory) {
            *ppv = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return ++m_refs; }
    STDMETHOD_(ULONG, Release)() override { return --m_refs; }  // owned by the module, never deleted here

    STDMETHOD(CreateInstance)(IUnknown* outer, REFIID riid, void** ppv) override
    {
        if (ppv == nullptr) return E_POINTER;
        *ppv = nullptr;
        // Aggregation is refused here, so the entry's create function is handed a null outer
        // object.
        if (outer != nullptr) return CLASS_E_NOAGGREGATION;
        if (m_entry.create == nullptr) return E_NOTIMPL;
        return wren::CallGuarded([&] { return m_entry.create(nullptr, riid, ppv); });
    }
    // Feeds the lock count that CanUnloadNow tests; a TRUE without its matching FALSE keeps the
    // module answering S_FALSE.
    STDMETHOD(LockServer)(BOOL lock) override
    {
        if (lock) {
            m_module.Lock();
        } else {
            m_module.Unlock();
        }
        return S_OK;
    }

    const ComClassEntry& Entry() const { return m_entry; }

private:
    ComModule& m_module;
    const ComClassEntry& m_entry;
    // Starts at 1 for the module's own hold. The count is only reported to callers: the unique_ptr
    // in m_factories frees the factory whatever its value.
    std::atomic<ULONG> m_refs{1};
};

// A null library name becomes an empty one, since std::wstring cannot be built from null. An entry
// without CLSID gets a factory too, which GetClassObject passes over.
ComModule::ComModule(const wchar_t* libraryName, std::span<const ComClassEntry> classes,
                     std::span<const ComCategoryEntry> categories)
    : m_libraryName(libraryName != nullptr ? libraryName : L""), m_classes(classes), m_categories(categories)
{
    m_factories.reserve(classes.size());
    for (const ComClassEntry& entry : classes) {
        m_factories.push_back(std::make_unique<Factory>(*this, entry));
    }
}

// Defined here, where Factory is complete: the header only declares it, and unique_ptr needs the
// full type to delete it.
ComModule::~ComModule() = default;

HRESULT ComModule::GetClassObject(REFCLSID clsid, REFIID riid, void** ppv) noexcept
{
    if (ppv == nullptr) return E_POINTER;
    *ppv = nullptr;
    // The first match wins if the table lists a CLSID twice. QueryInterface adds the caller's
    // reference, or fails for an interface other than IUnknown and IClassFactory.
    for (const auto& factory : m_factories) {
        if (factory->Entry().clsid != nullptr && *factory->Entry().clsid == clsid) {
            return factory->QueryInterface(riid, ppv);
        }
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT ComModule::CanUnloadNow() noexcept { return m_lockCount == 0 ? S_OK : S_FALSE; }

std::wstring ComModule::ModulePath() const
{
    // The lookup works only for an object that is static data of the library, as a heap address
    // belongs to no module. The reference count is left unchanged, so no FreeLibrary is due.
    HMODULE module = nullptr;
    if (!GetModuleHandleEx(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCWSTR>(this), &module)) {
        return {};
    }
    return wren::ModuleFilePath(module);
}

std::wstring ComModule::ModuleFolder() const
{
    const std::wstring path = ModulePath();
    // The slash is kept so that a file name can be appended directly: "/opt/app/libw.so" has its
    // last slash at index 8, and the first 9 characters give "/opt/app/".
    const std::size_t slash = path.rfind(L'/');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

HRESULT ComModule::RegisterServer() noexcept
{
    return wren::CallGuarded([&]() -> HRESULT {
        const std::wstring path = ModulePath();
        if (path.empty()) {
            LogError(m_libraryName, "cannot find the path of its library", ERROR_MOD_NOT_FOUND);
            return SELFREG_E_CLASS;
        }
        // The whole table is checked before the first write, so a bad entry leaves the registry
        // untouched, and the code below can dereference clsid without testing it again.
        for (const ComClassEntry& entry : m_classes) {
            if (entry.clsid == nullptr || !IsValidProgId(entry.progId) ||
                !IsValidProgId(entry.versionIndependentProgId)) {
                LogError(m_libraryName, "has a class entry without CLSID or with a bad ProgID", ERROR_INVALID_DATA);
                return SELFREG_E_CLASS;
            }
        }
        // A class may name a category that this module does not list; the null result then makes
        // set create the key without a value.
        auto categoryName = [&](const GUID& catid) -> const wchar_t* {
            for (const ComCategoryEntry& category : m_categories) {
                if (category.catid != nullptr && *category.catid == catid) return category.name;
            }
            return nullptr;
        };

        wren::RegistryWriteBatch batch;
        LONG result = ERROR_SUCCESS;
        // Once a write has failed, later calls do nothing, so the sequence needs no checks in
        // between and result keeps the first error.
        auto set = [&](const std::wstring& key, const wchar_t* name, const wchar_t* text) {
            if (result == ERROR_SUCCESS) result = SetClassesString(key, name, text);
        };
        for (const ComClassEntry& entry : m_classes) {
            const std::wstring clsidText = GuidToString(*entry.clsid);
            const std::wstring classKey = kClsidRoot + clsidText;
            // Clears what an earlier registration left, such as a Control key of a class that no
            // longer has a control entry. Assigning result directly loses no error, because the
            // loop breaks after a failed class.
            result = DeleteClassesTree(classKey);
            set(classKey, nullptr, entry.description != nullptr ? entry.description : L"");
            if (entry.progId != nullptr) set(classKey + L"\\ProgID", nullptr, entry.progId);
            if (entry.versionIndependentProgId != nullptr) {
                set(classKey + L"\\VersionIndependentProgID", nullptr, entry.versionIndependentProgId);
            }
            set(classKey + L"\\InprocServer32", nullptr, path.c_str());
            if (entry.threadingModel != nullptr) {
                set(classKey + L"\\InprocServer32", L"ThreadingModel", entry.threadingModel);
            }
            if (const ComControlEntry* control = entry.control) {
                set(classKey + L"\\Programmable", nullptr, L"");
                set(classKey + L"\\Control", nullptr, L"");
                set(classKey + L"\\MiscStatus", nullptr, L"0");
                set(classKey + L"\\MiscStatus\\1", nullptr, std::to_wstring(control->miscStatus).c_str());
                if (control->toolboxBitmap != 0) {
                    set(classKey + L"\\ToolboxBitmap32", nullptr,
                        (path + L", " + std::to_wstring(control->toolboxBitmap)).c_str());
                }
                if (control->typeLibrary != nullptr) {
                    set(classKey + L"\\TypeLib", nullptr, GuidToString(*control->typeLibrary).c_str());
                }
                if (control->version != nullptr) set(classKey + L"\\Version", nullptr, control->version);
                if (control->appId != nullptr) set(classKey, L"AppID", GuidToString(*control->appId).c_str());
            }
            for (const GUID* const* catid = entry.implementedCategories; catid != nullptr && *catid != nullptr;
                 ++catid) {
                set(classKey + L"\\Implemented Categories\\" + GuidToString(**catid), nullptr, categoryName(**catid));
            }
            // Both names get the same values, so either leads to the CLSID. With a null
            // description the key is created without a default value.
            for (const wchar_t* progId : {entry.progId, entry.versionIndependentProgId}) {
                if (progId == nullptr) continue;
                set(progId, nullptr, entry.description);
                set(std::wstring(progId) + L"\\CLSID", nullptr, clsidText.c_str());
            }
            // CurVer links the two names, for example WrenTest.Widget to WrenTest.Widget.1, so it
            // needs both.
            if (entry.versionIndependentProgId != nullptr && entry.progId != nullptr) {
                set(std::wstring(entry.versionIndependentProgId) + L"\\CurVer", nullptr, entry.progId);
            }
            if (result != ERROR_SUCCESS) break;
        }
        // This loop also runs after a failed class, but set then skips the writes.
        for (const ComCategoryEntry& category : m_categories) {
            if (category.catid != nullptr) {
                set(kCategoriesRoot + GuidToString(*category.catid), kEnglishLocale, category.name);
            }
        }
        if (result != ERROR_SUCCESS) {
            batch.Abandon();
            LogError(m_libraryName, "cannot register its classes", result);
            return HRESULT_FROM_WIN32(static_cast<unsigned long>(result));
        }
        // Commit can fail even though each single write succeeded, so its result is checked and
        // logged separately.
        if (const LONG committed = batch.Commit(); committed != ERROR_SUCCESS) {
            LogError(m_libraryName, "cannot save its registration", committed);
            return HRESULT_FROM_WIN32(static_cast<unsigned long>(committed));
        }
        return S_OK;
    });
}

// Unlike registration, this does not refuse a bad table: an entry without CLSID is skipped and an
// invalid ProgID is left alone, while the remaining keys are still removed.
HRESULT ComModule::UnregisterServer() noexcept
{
    return wren::CallGuarded([&]() -> HRESULT {
        wren::RegistryWriteBatch batch;
        LONG result = ERROR_SUCCESS;
        for (const ComClassEntry& entry : m_classes) {
            if (entry.clsid == nullptr) continue;
            for (const wchar_t* progId : {entry.progId, entry.versionIndependentProgId}) {
                // IsValidProgId accepts null, hence the separate null test. A ProgID that now
                // points to another server's CLSID fails ProgIdNamesClass and stays.
                if (result == ERROR_SUCCESS && IsValidProgId(progId) && progId != nullptr &&
                    ProgIdNamesClass(progId, *entry.clsid)) {
                    result = DeleteClassesTree(progId);
                }
            }
            if (result == ERROR_SUCCESS) result = DeleteClassesTree(kClsidRoot + GuidToString(*entry.clsid));
        }
        if (result != ERROR_SUCCESS) {
            batch.Abandon();
            LogError(m_libraryName, "cannot unregister its classes", result);
            return HRESULT_FROM_WIN32(static_cast<unsigned long>(result));
        }
        if (const LONG committed = batch.Commit(); committed != ERROR_SUCCESS) {
            LogError(m_libraryName, "cannot save its unregistration", committed);
            return HRESULT_FROM_WIN32(static_cast<unsigned long>(committed));
        }
        return S_OK;
    });
}
