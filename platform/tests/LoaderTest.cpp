/*
 * Checks that the Windows module calls work on shared libraries: names are mapped to library file
 * names, exports are bound, addresses are traced back to their module, and failures give null or
 * FALSE, mostly checked together with the last error. Most tests load WrenTestLib by its full path
 * first and then try one aspect on its handle. The tests share one process, and FreeLibrary does
 * not unload, so a library loaded by one test stays for the later ones. A test for a module that
 * is not loaded therefore needs a name that no other test loads.
 */
#include "TempRegistry.h"
#include "platform/loader/Loader.h"
#include "platform/tests/testlib/WrenTestLib.h"
#include "platform/text/Utf8.h"
#include "testsupport/HResultChecks.h"

#include <fstream>

namespace {

// Its address lies in the test program itself and not in a library, which the address test below
// needs.
int ProgramMarker() { return 3; }

// Only the last part of a path gains "lib" and ".so". A .dll ending is dropped in either case,
// while .ocx is kept, so sub/Mod.ocx becomes sub/libMod.ocx.so. Backslashes turn into slashes and
// a drive letter stays. Names that already are library names, such as libz.so.1, pass unchanged.
TEST(Loader, MapsWindowsModuleNamesToLibraryNames)
{
    const struct {
        const wchar_t* windows;
        const wchar_t* library;
    } cases[] = {
        {L"DTMWrenRev1.dll", L"libDTMWrenRev1.so"},
        {L"WrenTestLib.DLL", L"libWrenTestLib.so"},
        {L"DTMWrenRev1", L"libDTMWrenRev1.so"},
        {L"/opt/wren/DTMWrenRev1.dll", L"/opt/wren/libDTMWrenRev1.so"},
        {L"C:\\DTM\\Bin\\Mod.dll", L"C:/DTM/Bin/libMod.so"},
        {L"sub/Mod.ocx", L"sub/libMod.ocx.so"},
        {L"libz.so.1", L"libz.so.1"},
        {L"/usr/lib/libWrenTestLib.so", L"/usr/lib/libWrenTestLib.so"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MapModuleFileName(c.windows), c.library) << wren::utf8::FromWide(c.windows);
    }
}

TEST(Loader, BindsAnExportThroughTheWindowsModuleName)
{
    HMODULE module = LoadLibrary((kLibraryDir + L"/WrenTestLib.dll").c_str());
    ASSERT_NE(module, nullptr);
    const auto add = reinterpret_cast<WrenTestLibAddFunction>(GetProcAddress(module, "WrenTestLibAdd"));
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add(2, 3), 5);

    // By bare name: the library already loaded, or the one beside the caller.
    EXPECT_EQ(LoadLibrary(L"WrenTestLib.dll"), module);
    // Without an extension and with a search flag the name still leads to the same library, and so
    // to the same handle.
    EXPECT_EQ(LoadLibraryEx(L"WrenTestLib", nullptr, LOAD_WITH_ALTERED_SEARCH_PATH), module);
    EXPECT_EQ(GetModuleHandle(L"WrenTestLib.dll"), module);

    // Libraries stay loaded.
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_EQ(add(4, 5), 9);
}

TEST(Loader, FindsALibraryBesideTheCaller)
{
    HMODULE module = LoadLibrary(L"WrenNoEntryLib.dll");  // in the program's folder, not on any search path
    ASSERT_NE(module, nullptr);
    EXPECT_NE(GetProcAddress(module, "WrenNoEntryLibMarker"), nullptr);
}

TEST(Loader, MissingModulesAndExportsGiveNullWithTheirErrors)
{
    SetLastError(0);
    EXPECT_EQ(LoadLibrary(L"WrenNoSuchLibrary.dll"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    EXPECT_EQ(LoadLibrary((kLibraryDir + L"/WrenNoSuchLibrary.dll").c_str()), nullptr);
    EXPECT_EQ(GetModuleHandle(L"WrenNeverLoaded.dll"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    EXPECT_EQ(LoadLibrary(L""), nullptr);
    // The calls above left ERROR_MOD_NOT_FOUND behind. Without this reset the next check would
    // pass on that old value.
    SetLastError(0);
    EXPECT_EQ(LoadLibrary((kLibraryDir + L"/").c_str()), nullptr);  // a folder without a file name
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    EXPECT_EQ(LoadLibrary((kLibraryDir + L"\\").c_str()), nullptr);

    HMODULE module = LoadLibrary((kLibraryDir + L"/WrenTestLib.dll").c_str());
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(GetProcAddress(module, "NoSuchExport"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    // The pointer holds the number 22 and no text, so it must not be read as a string.
    EXPECT_EQ(GetProcAddress(module, reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(22))), nullptr);  // an ordinal
    // The address of a local variable is no handle that LoadLibrary gave out. It has to be
    // recognised as foreign, not used.
    EXPECT_EQ(GetProcAddress(reinterpret_cast<HMODULE>(&module), "WrenTestLibAdd"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(Loader, FileThatIsNoLibraryIsRefused)
{
    TempRegistry scratch;  // only for its folder
    const std::string path = scratch.Folder() + "/libBroken.so";
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // the load. Broken.dll maps to this libBroken.so: the file is found but refused, with the same
    // error as a missing one.
    std::ofstream(path) << "not a shared library";
    EXPECT_EQ(LoadLibrary(wren::utf8::ToWide(scratch.Folder() + "/Broken.dll").c_str()), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
}

TEST(Loader, ModuleFileNameIsAbsoluteAndCutToTheBuffer)
{
    HMODULE module = LoadLibrary((kLibraryDir + L"/WrenTestLib.dll").c_str());
    ASSERT_NE(module, nullptr);
    wchar_t path[1024];
    const DWORD length = GetModuleFileName(module, path, 1024);
    ASSERT_GT(length, 0u);
    const std::wstring text(path, length);
    EXPECT_EQ(text.front(), L'/');
    EXPECT_TRUE(text.ends_with(L"/libWrenTestLib.so")) << wren::utf8::FromWide(text);

    // Five places hold four characters and the terminator. The call returns the buffer size, 5,
    // and the text equals the first four characters of the full path. The x in the last place
    // shows that the terminator is written by the call.
    wchar_t small[5] = {L'x', L'x', L'x', L'x', L'x'};
    SetLastError(0);
    EXPECT_EQ(GetModuleFileName(module, small, 5), 5u);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::wstring(small), text.substr(0, 4));

    const DWORD programLength = GetModuleFileName(nullptr, path, 1024);
    ASSERT_GT(programLength, 0u);
    EXPECT_TRUE(std::wstring(path).ends_with(L"/PlatformTests")) << wren::utf8::FromWide(path);
}

TEST(Loader, ModuleOfAnAddressIsTheLibraryThatHoldsIt)
{
    HMODULE module = LoadLibrary((kLibraryDir + L"/WrenTestLib.dll").c_str());
    ASSERT_NE(module, nullptr);
    const FARPROC add = GetProcAddress(module, "WrenTestLibAdd");
    HMODULE found = nullptr;
    ASSERT_TRUE(GetModuleHandleEx(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(add), &found));
    EXPECT_EQ(found, module);

    // A null module name means the program, so an address inside the program must give that same
    // handle.
    ASSERT_TRUE(GetModuleHandleEx(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                  reinterpret_cast<LPCWSTR>(&ProgramMarker), &found));
    EXPECT_EQ(found, GetModuleHandle(nullptr));
    EXPECT_EQ(ProgramMarker(), 3);
    // found still holds the program's handle from the call above, so the null below shows that a
    // failing call clears its output.
    EXPECT_FALSE(GetModuleHandleEx(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, nullptr, &found));
    EXPECT_EQ(found, nullptr);
}

}  // namespace
