#pragma once
// Dynamic loading with the Win32 names: a module is a shared library, an HMODULE stands for one
// loaded library (or the program itself), and Windows module file names map to library file names
// by one rule (MapModuleFileName).
//
// A loaded library stays loaded for the life of the process: FreeLibrary does nothing, so
// pointers into a library never dangle. Functions that libraries export for binding by name are
// declared extern "C" with WREN_EXPORT.
//
// Any thread.

#include "platform/com/HResult.h"

#include <string>
#include <string_view>

// The generic type of an export; callers cast it to the export's own type. It is void (*)() rather
// than Windows' INT_PTR (*)() because that is the type the compiler lets be cast to any other.
using FARPROC = void (*)();

// LoadLibraryEx flags; all are accepted and none changes how a library is found or loaded.
constexpr DWORD DONT_RESOLVE_DLL_REFERENCES = 0x00000001;
constexpr DWORD LOAD_LIBRARY_AS_DATAFILE = 0x00000002;
constexpr DWORD LOAD_WITH_ALTERED_SEARCH_PATH = 0x00000008;
constexpr DWORD LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR = 0x00000100;
constexpr DWORD LOAD_LIBRARY_SEARCH_DEFAULT_DIRS = 0x00001000;

// GetModuleHandleEx flags.
constexpr DWORD GET_MODULE_HANDLE_EX_FLAG_PIN = 0x00000001;
constexpr DWORD GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT = 0x00000002;
constexpr DWORD GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS = 0x00000004;

// The library file name of a Windows module file name: "DTMWrenRev1.dll" gives "libDTMWrenRev1.so".
// A trailing ".dll" (any case) is dropped, "lib" is put before the file name and ".so" after it;
// a name without ".dll" is treated alike ("DTMWrenRev1" gives "libDTMWrenRev1.so"), a name that
// already ends in ".so" or holds ".so." is kept. The folder part, if any, stays as it is; a
// backslash counts as a folder separator and is written as '/'.
std::wstring MapModuleFileName(std::wstring_view moduleFileName);

// Loads a module by its Windows or library file name (mapped as above). A name with a folder is
// loaded from that folder (relative to the working folder when the folder is relative). A bare
// name is looked for, in this order, among the libraries already loaded, in the folder of the
// library that calls LoadLibrary, and along the system's library search path.
// Null with GetLastError() = ERROR_MOD_NOT_FOUND when it cannot be loaded.
HMODULE LoadLibrary(LPCWSTR lpLibFileName);
HMODULE LoadLibraryEx(LPCWSTR lpLibFileName, HANDLE hFile, DWORD dwFlags);
// Does nothing and returns TRUE: libraries stay loaded.
BOOL FreeLibrary(HMODULE hLibModule);
// A module already loaded, found by name like LoadLibrary (without loading anything); null names
// the program. Null with ERROR_MOD_NOT_FOUND when it is not loaded.
HMODULE GetModuleHandle(LPCWSTR lpModuleName);
// FROM_ADDRESS: the module that holds the address passed as lpModuleName. The other flags are
// accepted (libraries never unload anyway).
BOOL GetModuleHandleEx(DWORD dwFlags, LPCWSTR lpModuleName, HMODULE* phModule);
// An export by name; null with ERROR_PROC_NOT_FOUND when missing (ordinals are not supported).
FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName);
// The absolute path of a module's file; a null module names the program (/proc/self/exe).
// Returns the characters written without the terminator; a short buffer gets the path cut to
// nSize - 1 characters, the result nSize and ERROR_INSUFFICIENT_BUFFER; 0 on failure.
DWORD GetModuleFileName(HMODULE hModule, LPWSTR lpFilename, DWORD nSize);

#define LoadLibraryW LoadLibrary
#define LoadLibraryExW LoadLibraryEx
#define GetModuleHandleW GetModuleHandle
#define GetModuleHandleExW GetModuleHandleEx
#define GetModuleFileNameW GetModuleFileName

namespace wren {

// The absolute path of a module, empty for an unknown handle (GetModuleFileName without limits).
std::wstring ModuleFilePath(HMODULE module);

}  // namespace wren
