/*
 * Puts the Win32 module calls on top of dlopen, dlsym and dladdr1. A Windows name is mapped to a
 * library file name and resolved to a dlopen handle, and one process-wide table turns that handle
 * into a record whose address is the HMODULE. Calls that receive an HMODULE go the other way: they
 * look the value up in the table before they use the record's handle or path. The Win32 calls that
 * can throw run inside Guarded, which turns an exception into a failure result and a last error.
 */
#include "platform/loader/Loader.h"

#include "platform/text/Utf8.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <set>

namespace {

// One loaded library or the program: an HMODULE points at one of these, which live for the
// life of the process like the libraries themselves.
struct ModuleRecord {
    // From dlopen; GetProcAddress passes it to dlsym.
    void* handle;
    // Worked out once, when the record is made, and returned from here afterwards.
    std::wstring path;
};

class ModuleTable {
public:
    static ModuleTable& Instance()
    {
        static ModuleTable* const instance = new ModuleTable();  // never destroyed, like the libraries
        return *instance;
    }

    // The record of a dlopen handle (which the table keeps open).
    HMODULE RecordFor(void* handle)
    {
        // PathOf runs below with this lock held. std::mutex is not recursive, so PathOf must not
        // call a method that takes it.
        std::lock_guard lock(m_mutex);
        // dlopen gives the same handle for the same library, so loading it twice yields the same
        // HMODULE. If PathOf throws, the entry stays null and the next call fills it.
        auto& record = m_byHandle[handle];
        if (record == nullptr) {
            record = std::make_unique<ModuleRecord>(ModuleRecord{handle, PathOf(handle)});
        }
        return reinterpret_cast<HMODULE>(record.get());
    }

    // Compares addresses and does not dereference module, so a stale or made-up value just gives
    // null. The result may be used after the lock is released because records are neither erased
    // nor changed.
    const ModuleRecord* Find(HMODULE module)
    {
        std::lock_guard lock(m_mutex);
        for (const auto& [handle, record] : m_byHandle) {
            if (reinterpret_cast<HMODULE>(record.get()) == module) return record.get();
        }
        return nullptr;
    }

    // Logs why a library file could not be loaded, once per file.
    void LogLoadFailure(const std::string& path, const char* why)
    {
        std::lock_guard lock(m_mutex);
        if (m_logged.insert(path).second) {
            std::fprintf(stderr, "wren loader: cannot load %s: %s\n", path.c_str(), why != nullptr ? why : "?");
        }
    }

private:
    static std::wstring PathOf(void* handle)
    {
        // The dynamic linker's own entry for the library; l_name is the path it was loaded by, and
        // it is empty for the main program.
        link_map* map = nullptr;
        if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr || map->l_name == nullptr ||
            map->l_name[0] == '\0') {
            return wren::utf8::ToWide(ProgramPath());
        }
        char resolved[PATH_MAX];
        // realpath makes the path absolute and resolves symbolic links. If that fails, the
        // linker's name is used as it is.
        return wren::utf8::ToWide(realpath(map->l_name, resolved) != nullptr ? resolved : map->l_name);
    }

    // Guards both m_byHandle and m_logged.
    std::mutex m_mutex;
    // The records are held by pointer, so an HMODULE keeps its address while the map grows.
    std::map<void*, std::unique_ptr<ModuleRecord>> m_byHandle;
    std::set<std::string> m_logged;

public:
    static std::string ProgramPath()
    {
        char buffer[PATH_MAX];
        const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
        // readlink writes no terminator, so the string is built from the returned length. A
        // failure gives an empty string.
        return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
    }
};

// RTLD_NOW makes an unresolved symbol fail the load instead of a later call, RTLD_LOCAL keeps a
// library's symbols from serving libraries loaded later, and RTLD_NODELETE keeps it mapped even
// after a dlclose.
constexpr int kOpenFlags = RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE;

bool HasFolder(const std::string& path) { return path.find('/') != std::string::npos; }

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Only text is folded, and only its ASCII letters, so suffix must be given in lower case.
bool EndsWithNoCase(std::wstring_view text, std::wstring_view suffix)
{
    if (text.size() < suffix.size()) return false;
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        wchar_t c = text[text.size() - suffix.size() + i];
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
        if (c != suffix[i]) return false;
    }
    return true;
}

// The loaded library whose file name (without folder) is fileName, else empty.
std::string FindLoadedByFileName(const std::string& fileName)
{
    struct Search {
        const std::string* fileName;
        std::string found;
    } search{&fileName, {}};
    // The callback has to be a plain function pointer, so the lambda captures nothing and reaches
    // search through data. Returning 1 ends the walk at the first match; 0 goes on to the next
    // library.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* s = static_cast<Search*>(data);
            if (info->dlpi_name == nullptr || info->dlpi_name[0] == '\0') return 0;
            const std::string name = info->dlpi_name;
            const std::size_t slash = name.rfind('/');
            if (name.substr(slash == std::string::npos ? 0 : slash + 1) == *s->fileName) {
                // The name with its folder is kept, so that the caller can pass it to dlopen and
                // reach this very library.
                s->found = name;
                return 1;
            }
            return 0;
        },
        &search);
    return search.found;
}

// Runs a call's body; an exception (out of memory) becomes the failure result.
template <class Result, class Body>
Result Guarded(Result failure, Body body) noexcept
{
    try {
        return body();
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return failure;
    }
}

HMODULE Fail(DWORD error)
{
    SetLastError(error);
    return nullptr;
}

HMODULE Open(const std::string& path)
{
    void* handle = dlopen(path.c_str(), kOpenFlags);
    if (handle == nullptr) {
        // Fetched at once, because a later dl call could replace the message.
        const char* why = dlerror();
        // A missing file is an ordinary outcome and is not logged. Neither is a bare name, since
        // the path that was tried is not known here.
        if (HasFolder(path) && access(path.c_str(), F_OK) == 0) {
            ModuleTable::Instance().LogLoadFailure(path, why);  // there, but not loadable: say why once
        }
        return Fail(ERROR_MOD_NOT_FOUND);
    }
    return ModuleTable::Instance().RecordFor(handle);
}

// The folder of the module that holds address, with a trailing '/', or empty.
std::string FolderOfModuleAt(const void* address)
{
    Dl_info info{};
    link_map* map = nullptr;
    // dladdr1 finds the library whose mapping contains address and, with RTLD_DL_LINKMAP, stores
    // its linker entry in map.
    if (address == nullptr || dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0 ||
        map == nullptr) {
        return {};
    }
    if (map->l_name == nullptr || map->l_name[0] == '\0') {
        return FolderOf(ModuleTable::ProgramPath());
    }
    char resolved[PATH_MAX];
    return FolderOf(realpath(map->l_name, resolved) != nullptr ? resolved : map->l_name);
}

// A name with a folder goes straight to Open. A bare name runs through the steps below in order,
// and the first one that applies decides the result.
HMODULE LoadFrom(LPCWSTR name, const void* caller)
{
    if (name == nullptr || *name == L'\0') return Fail(ERROR_INVALID_PARAMETER);
    const std::string mapped = wren::utf8::FromWide(MapModuleFileName(name));
    if (mapped.ends_with('/')) return Fail(ERROR_MOD_NOT_FOUND);  // a folder, no file name
    if (HasFolder(mapped)) return Open(mapped);
    if (const std::string loaded = FindLoadedByFileName(mapped); !loaded.empty()) {
        // RTLD_NOLOAD gives a handle only if the library is still loaded; otherwise the search
        // goes on.
        if (void* handle = dlopen(loaded.c_str(), kOpenFlags | RTLD_NOLOAD)) {
            return ModuleTable::Instance().RecordFor(handle);
        }
    }
    if (const std::string folder = FolderOfModuleAt(caller); !folder.empty()) {
        const std::string beside = folder + mapped;
        // Once the file exists beside the caller, the result of Open is final: if it does not
        // load, the system's search path is not tried.
        if (access(beside.c_str(), F_OK) == 0) return Open(beside);
    }
    // Without a '/' in the name, dlopen walks the system's search path.
    return Open(mapped);
}

}  // namespace

// Example: "sub\Foo.DLL" becomes "sub/Foo.DLL", start is 4 and file is "Foo.DLL"; cutting four
// characters leaves "Foo", and the result is "sub/libFoo.so". "libz.so.1" holds ".so." and is
// returned unchanged, as is a name that ends in a separator.
std::wstring MapModuleFileName(std::wstring_view moduleFileName)
{
    std::wstring name(moduleFileName);
    for (wchar_t& c : name) {
        if (c == L'\\') c = L'/';
    }
    const std::size_t slash = name.rfind(L'/');
    const std::size_t start = slash == std::wstring::npos ? 0 : slash + 1;
    std::wstring file = name.substr(start);
    if (file.empty() || file.ends_with(L".so") || file.find(L".so.") != std::wstring::npos) {
        return name;
    }
    if (EndsWithNoCase(file, L".dll")) {
        file.resize(file.size() - 4);
    }
    return name.substr(0, start) + L"lib" + file + L".so";
}

// Must stay out of line: inlined, the return address would be that of the calling function's own
// caller, and the search could look beside the wrong library.
__attribute__((noinline)) HMODULE LoadLibrary(LPCWSTR lpLibFileName)
{
    // Taken here and not in the lambda, where it would point back into this library.
    const void* caller = __builtin_return_address(0);
    return Guarded<HMODULE>(nullptr, [&] { return LoadFrom(lpLibFileName, caller); });
}

__attribute__((noinline)) HMODULE LoadLibraryEx(LPCWSTR lpLibFileName, HANDLE, DWORD)
{
    const void* caller = __builtin_return_address(0);
    return Guarded<HMODULE>(nullptr, [&] { return LoadFrom(lpLibFileName, caller); });
}

BOOL FreeLibrary(HMODULE) { return TRUE; }

HMODULE GetModuleHandle(LPCWSTR lpModuleName)
{
    return Guarded<HMODULE>(nullptr, [&]() -> HMODULE {
        if (lpModuleName == nullptr) {
            // dlopen with a null name gives the handle of the main program.
            return ModuleTable::Instance().RecordFor(dlopen(nullptr, RTLD_NOW));
        }
        const std::string mapped = wren::utf8::FromWide(MapModuleFileName(lpModuleName));
        // A bare name is looked up only among loaded libraries; the caller's folder and the system
        // path play no part.
        const std::string path = HasFolder(mapped) ? mapped : FindLoadedByFileName(mapped);
        void* handle = path.empty() ? nullptr : dlopen(path.c_str(), kOpenFlags | RTLD_NOLOAD);
        if (handle == nullptr) {
            // Reading the message clears it, so a later dlerror does not report this miss.
            dlerror();
            return Fail(ERROR_MOD_NOT_FOUND);
        }
        return ModuleTable::Instance().RecordFor(handle);
    });
}

BOOL GetModuleHandleEx(DWORD dwFlags, LPCWSTR lpModuleName, HMODULE* phModule)
{
    return Guarded<BOOL>(FALSE, [&]() -> BOOL {
        if (phModule == nullptr) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        *phModule = nullptr;
        // Without the flag the parameter is a name, and GetModuleHandle sets the last error
        // itself.
        if ((dwFlags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS) == 0) {
            *phModule = GetModuleHandle(lpModuleName);
            return *phModule != nullptr ? TRUE : FALSE;
        }
        Dl_info info{};
        link_map* map = nullptr;
        // Here lpModuleName is an address inside some module and is not read as text.
        if (lpModuleName == nullptr ||
            dladdr1(lpModuleName, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0 || map == nullptr) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return FALSE;
        }
        const bool program = map->l_name == nullptr || map->l_name[0] == '\0';
        // The program has no name to reopen, so it is reached through the null name, which leads
        // to the same record as GetModuleHandle(nullptr).
        void* handle = program ? dlopen(nullptr, RTLD_NOW) : dlopen(map->l_name, kOpenFlags | RTLD_NOLOAD);
        if (handle == nullptr) {
            dlerror();
            SetLastError(ERROR_MOD_NOT_FOUND);
            return FALSE;
        }
        *phModule = ModuleTable::Instance().RecordFor(handle);
        return TRUE;
    });
}

FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName)
{
    return Guarded<FARPROC>(nullptr, [&]() -> FARPROC {
        const ModuleRecord* record = ModuleTable::Instance().Find(hModule);
        if (record == nullptr) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        if (reinterpret_cast<ULONG_PTR>(lpProcName) < 0x10000) {  // null or an ordinal
            SetLastError(ERROR_PROC_NOT_FOUND);
            return nullptr;
        }
        dlerror();
        // For a library's handle dlsym also searches the libraries it depends on, so the symbol
        // found may come from one of those.
        void* symbol = dlsym(record->handle, lpProcName);
        if (symbol == nullptr) {
            dlerror();
            SetLastError(ERROR_PROC_NOT_FOUND);
            return nullptr;
        }
        return reinterpret_cast<FARPROC>(symbol);
    });
}

DWORD GetModuleFileName(HMODULE hModule, LPWSTR lpFilename, DWORD nSize)
{
    return Guarded<DWORD>(0, [&]() -> DWORD {
        std::wstring path;
        if (hModule == nullptr) {
            path = wren::utf8::ToWide(ModuleTable::ProgramPath());
        } else if (const ModuleRecord* record = ModuleTable::Instance().Find(hModule)) {
            path = record->path;
        } else {
            SetLastError(ERROR_INVALID_HANDLE);
            return 0;
        }
        if (path.empty()) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return 0;
        }
        if (lpFilename == nullptr || nSize == 0) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return 0;
        }
        // The terminator needs room too: a path of 10 characters fits from nSize 11 on. With nSize
        // 5 the buffer gets 4 characters and a terminator, and the result is 5. A complete copy
        // returns less than nSize, so the two cases can be told apart.
        if (path.size() + 1 > nSize) {
            path.copy(lpFilename, nSize - 1);
            lpFilename[nSize - 1] = L'\0';
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return nSize;
        }
        // std::wstring::copy writes no terminator, so it is added by hand.
        path.copy(lpFilename, path.size());
        lpFilename[path.size()] = L'\0';
        SetLastError(ERROR_SUCCESS);
        return static_cast<DWORD>(path.size());
    });
}

namespace wren {

// Sets no last error, and exceptions reach the caller because Guarded is not used here.
std::wstring ModuleFilePath(HMODULE module)
{
    if (module == nullptr) return utf8::ToWide(ModuleTable::ProgramPath());
    const ModuleRecord* record = ModuleTable::Instance().Find(module);
    return record != nullptr ? record->path : std::wstring();
}

}  // namespace wren
