// The resource table of a module and the look-ups on it: FindResource, LoadResource, LockResource,
// SizeofResource, EnumResourceNames, and the thread's text of the last failure.

#include "platform/resources/ResourceModule.h"

#include "platform/automation/Locale.h"
#include "platform/loader/Loader.h"
#include "platform/text/Utf8.h"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cwctype>
#include <map>
#include <mutex>
#include <vector>

namespace wren::rt {
namespace {

// Answers resource look-ups by scanning, entry by entry, a table that a loaded module exports
// under a fixed symbol. ModuleResources turns a module handle into that table and the module's
// path, and caches both, also for modules without a table. Find returns the address of the
// matching entry as the HRSRC; LoadResource and SizeofResource take it back through EntryOf, so
// they need the module it was found in. The data is handed out in place, without a copy. The text
// of the last failure is kept per thread.
struct KnownModule {
    const WrenResourceTable* table = nullptr;  // null: the module has no resources
    std::wstring path;
};

struct ModuleCache {
    std::mutex mutex;
    std::map<HMODULE, KnownModule> modules;
};

ModuleCache& Cache()
{
    static auto* cache = new ModuleCache;
    return *cache;
}

thread_local std::wstring t_lastFailure;

struct TypeName {
    WORD id;
    const wchar_t* name;
};
constexpr TypeName kTypeNames[] = {
    {1, L"RT_CURSOR"},      {2, L"RT_BITMAP"},    {3, L"RT_ICON"},          {4, L"RT_MENU"},
    {5, L"RT_DIALOG"},      {6, L"RT_STRING"},    {7, L"RT_FONTDIR"},       {8, L"RT_FONT"},
    {9, L"RT_ACCELERATOR"}, {10, L"RT_RCDATA"},   {11, L"RT_MESSAGETABLE"}, {12, L"RT_GROUP_CURSOR"},
    {14, L"RT_GROUP_ICON"}, {16, L"RT_VERSION"},  {23, L"RT_HTML"},         {24, L"RT_MANIFEST"},
    {240, L"RT_DLGINIT"},   {241, L"RT_TOOLBAR"},
};

// The table a module exports, when the symbol found is the module's own (dlsym also searches the
// libraries a module depends on).
const WrenResourceTable* ExportedTable(HMODULE module, const std::wstring& path)
{
    const bool program = module == GetModuleHandle(nullptr);
    // RTLD_NOLOAD yields a handle only for a library that is already loaded, so asking for
    // resources does not load anything.
    void* handle = program ? dlopen(nullptr, RTLD_NOW) : dlopen(utf8::FromWide(path).c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) {
        // Reading dlerror clears the pending message, so that it does not turn up in a later,
        // unrelated check.
        dlerror();
        return nullptr;
    }
    const WrenResourceTable* table = nullptr;
    if (void* symbol = dlsym(handle, kResourceTableSymbol)) {
        link_map* own = nullptr;
        link_map* holder = nullptr;
        Dl_info info{};
        // Compares the link map of the module with that of the object that holds the symbol. If a
        // program without resources links a library with them, dlsym can find the library's table,
        // but the maps differ and the program is reported as having none.
        if (dlinfo(handle, RTLD_DI_LINKMAP, &own) == 0 &&
            dladdr1(symbol, &info, reinterpret_cast<void**>(&holder), RTLD_DL_LINKMAP) != 0 && own == holder) {
            table = static_cast<const WrenResourceTable*>(symbol);
        }
    }
    dlerror();
    if (!program) {
        dlclose(handle);  // the library stays loaded: the loader holds it
    }
    // A table of another version is treated as no resources at all, and its entries are not read.
    if (table != nullptr && table->version != kResourceTableVersion) {
        return nullptr;
    }
    return table;
}

bool SameText(const wchar_t* a, const wchar_t* b)
{
    for (; *a != L'\0' && *b != L'\0'; ++a, ++b) {
        if (std::towupper(static_cast<wint_t>(*a)) != std::towupper(static_cast<wint_t>(*b))) {
            return false;
        }
    }
    // True only if both texts ended together: ABC against abcd stops with the second at d and is
    // unequal.
    return *a == *b;
}

// A name or type as looked for: an ordinal ("#123" is one too) or a text.
struct Wanted {
    bool ordinal = false;
    WORD id = 0;
    const wchar_t* text = nullptr;
};

// A text stays a pointer to the caller's string, so the result must not outlive it.
Wanted Parse(LPCWSTR name)
{
    Wanted wanted;
    if (IS_INTRESOURCE(name)) {
        wanted.ordinal = true;
        wanted.id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name));
        return wanted;
    }
    if (name[0] == L'#') {
        unsigned long value = 0;
        const wchar_t* p = name + 1;
        // Stopping once the value passes 0xFFFF keeps long digit strings from overflowing. #123
        // becomes ordinal 123, while #70000, #12a and a lone # fail the test below and are looked
        // up as texts.
        for (; *p >= L'0' && *p <= L'9' && value <= 0xFFFF; ++p) {
            value = value * 10 + static_cast<unsigned long>(*p - L'0');
        }
        if (*p == L'\0' && p != name + 1 && value <= 0xFFFF) {
            wanted.ordinal = true;
            wanted.id = static_cast<WORD>(value);
            return wanted;
        }
    }
    wanted.text = name;
    return wanted;
}

bool Matches(const Wanted& wanted, const wchar_t* text, WORD id)
{
    // An entry that has a text name is not matched by ordinal, whatever its id holds.
    return wanted.ordinal ? text == nullptr && id == wanted.id : text != nullptr && SameText(text, wanted.text);
}

HRSRC Fail(DWORD error, std::wstring text)
{
    t_lastFailure = std::move(text);
    SetLastError(error);
    return nullptr;
}

// The language order of FindResource: neutral, the user's language, its primary language, any.
int LanguageRank(WORD language)
{
    const WORD user = GetUserDefaultLangID();
    if (language == 0) return 0;
    if (language == user) return 1;
    // The low 10 bits are the primary language: for a user with 0x0409, an entry in 0x0809 has
    // rank 2 and one in 0x0407 rank 3.
    if ((language & 0x3FF) == (user & 0x3FF)) return 2;
    return 3;
}

}  // namespace

// False means only that the handle is unknown. A module without resources gives true with a null
// *table, so callers have to test both. A null module stands for the program itself.
bool ModuleResources(HMODULE module, const WrenResourceTable** table, std::wstring* path)
{
    if (module == nullptr) {
        module = GetModuleHandle(nullptr);
    }
    ModuleCache& cache = Cache();
    {
        std::lock_guard<std::mutex> lock(cache.mutex);
        if (const auto found = cache.modules.find(module); found != cache.modules.end()) {
            *table = found->second.table;
            *path = found->second.path;
            return true;
        }
    }
    const std::wstring file = ModuleFilePath(module);
    if (file.empty()) {
        return false;
    }
    KnownModule known{ExportedTable(module, file), file};
    // The lock was released while the table was looked up. If another thread stored the same
    // module meanwhile, emplace leaves its entry alone, and both callers get the same table.
    std::lock_guard<std::mutex> lock(cache.mutex);
    cache.modules.emplace(module, known);
    *table = known.table;
    *path = known.path;
    return true;
}

const WrenResourceEntry* EntryOf(HMODULE module, HRSRC resource)
{
    const WrenResourceTable* table = nullptr;
    std::wstring path;
    if (resource == nullptr || !ModuleResources(module, &table, &path) || table == nullptr) {
        return nullptr;
    }
    const auto* entry = reinterpret_cast<const WrenResourceEntry*>(resource);
    // Only a pointer to an entry of this module's table is a handle of it.
    for (DWORD i = 0; i < table->count; ++i) {
        if (&table->entries[i] == entry) {
            return entry;
        }
    }
    return nullptr;
}

// One scan finds the entry and notes how far the match got, type or name, which selects the error
// afterwards. With a language only that exact one is accepted; without, the lowest LanguageRank
// wins, and the first in table order on a tie.
HRSRC Find(HMODULE module, LPCWSTR type, LPCWSTR name, const WORD* language)
{
    if (type == nullptr || name == nullptr) {
        return Fail(ERROR_INVALID_PARAMETER, L"no resource type or name given");
    }
    const WrenResourceTable* table = nullptr;
    std::wstring path;
    if (!ModuleResources(module, &table, &path)) {
        return Fail(ERROR_INVALID_HANDLE,
                    L"no module with handle " + std::to_wstring(reinterpret_cast<ULONG_PTR>(module)));
    }
    const std::wstring what = ResourceNameText(type, true) + L" " + ResourceNameText(name);
    if (table == nullptr) {
        return Fail(ERROR_RESOURCE_DATA_NOT_FOUND, L"no " + what + L" in " + path + L": it has no resources");
    }
    const Wanted wantedType = Parse(type);
    const Wanted wantedName = Parse(name);
    bool typeFound = false;
    bool nameFound = false;
    const WrenResourceEntry* best = nullptr;
    for (DWORD i = 0; i < table->count; ++i) {
        const WrenResourceEntry& entry = table->entries[i];
        if (!Matches(wantedType, entry.typeName, entry.typeId)) {
            continue;
        }
        typeFound = true;
        if (!Matches(wantedName, entry.name, entry.id)) {
            continue;
        }
        nameFound = true;
        if (language != nullptr) {
            if (entry.language == *language) {
                best = &entry;
                break;
            }
        } else if (best == nullptr || LanguageRank(entry.language) < LanguageRank(best->language)) {
            best = &entry;
        }
    }
    if (best != nullptr) {
        t_lastFailure.clear();
        return reinterpret_cast<HRSRC>(const_cast<WrenResourceEntry*>(best));
    }
    if (!typeFound) {
        return Fail(ERROR_RESOURCE_TYPE_NOT_FOUND,
                    L"no " + what + L" in " + path + L": it has no resources of the type");
    }
    if (!nameFound) {
        return Fail(ERROR_RESOURCE_NAME_NOT_FOUND, L"no " + what + L" in " + path);
    }
    return Fail(
        ERROR_RESOURCE_LANG_NOT_FOUND,
        L"no " + what + L" in language " + std::to_wstring(language != nullptr ? *language : 0) + L" in " + path);
}

void SetResourceFailure(std::wstring text) { t_lastFailure = std::move(text); }

}  // namespace wren::rt

namespace wren {

std::wstring LastResourceFailure() { return rt::t_lastFailure; }

// Unlisted types and names given as ordinals come out as # and the number, a form that Parse reads
// back as the same ordinal.
std::wstring ResourceNameText(LPCWSTR nameOrId, bool isType)
{
    if (nameOrId == nullptr) {
        return L"(none)";
    }
    if (!IS_INTRESOURCE(nameOrId)) {
        return nameOrId;
    }
    const auto id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(nameOrId));
    if (isType) {
        for (const rt::TypeName& type : rt::kTypeNames) {
            if (type.id == id) {
                return type.name;
            }
        }
    }
    return L"#" + std::to_wstring(id);
}

}  // namespace wren

using namespace wren::rt;

HRSRC FindResourceW(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType) { return Find(hModule, lpType, lpName, nullptr); }

HRSRC FindResourceExW(HMODULE hModule, LPCWSTR lpType, LPCWSTR lpName, WORD wLanguage)
{
    return Find(hModule, lpType, lpName, &wLanguage);
}

HGLOBAL LoadResource(HMODULE hModule, HRSRC hResInfo)
{
    const WrenResourceEntry* entry = EntryOf(hModule, hResInfo);
    if (entry == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // Points at the module's own data, so it needs no release and is valid as long as the module
    // stays loaded.
    return const_cast<unsigned char*>(entry->data);
}

LPVOID LockResource(HGLOBAL hResData) { return hResData; }

DWORD SizeofResource(HMODULE hModule, HRSRC hResInfo)
{
    const WrenResourceEntry* entry = EntryOf(hModule, hResInfo);
    if (entry == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return entry->size;
}

// Nothing was allocated; for this function FALSE is the Win32 value for success.
BOOL FreeResource(HGLOBAL) { return FALSE; }

// Collects the distinct names first and calls back afterwards. A callback that returns FALSE ends
// the enumeration, but the result is still TRUE.
BOOL EnumResourceNamesW(HMODULE hModule, LPCWSTR lpType, ENUMRESNAMEPROCW lpEnumFunc, LONG_PTR lParam)
{
    if (lpEnumFunc == nullptr || lpType == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const WrenResourceTable* table = nullptr;
    std::wstring path;
    if (!ModuleResources(hModule, &table, &path)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (table == nullptr) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return FALSE;
    }
    const Wanted type = Parse(lpType);
    std::vector<LPWSTR> names;
    for (DWORD i = 0; i < table->count; ++i) {
        const WrenResourceEntry& entry = table->entries[i];
        if (!Matches(type, entry.typeName, entry.typeId)) {
            continue;
        }
        LPWSTR name = entry.name != nullptr ? const_cast<LPWSTR>(entry.name) : MAKEINTRESOURCEW(entry.id);
        // A name stored in several languages has several entries but is reported once. Ordinals
        // are compared as pointer values; IS_INTRESOURCE must be tested on other before SameText,
        // which would read an ordinal as an address.
        const bool seen = std::any_of(names.begin(), names.end(), [&](LPWSTR other) {
            return IS_INTRESOURCE(name) ? other == name : !IS_INTRESOURCE(other) && SameText(other, name);
        });
        if (!seen) {
            names.push_back(name);
        }
    }
    if (names.empty()) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return FALSE;
    }
    for (LPWSTR name : names) {
        if (!lpEnumFunc(hModule, lpType, name, lParam)) {
            break;
        }
    }
    return TRUE;
}
