// Resources of a library reached through LoadLibrary: the table wren-rc compiled from the test
// library's sources (uitestlib/), strings, bitmaps, icons and raw data; look-ups that fail say what
// was missing.

#include "platform/dialogs/Dialogs.h"
#include "platform/gdi/Surface.h"
#include "platform/loader/Loader.h"
#include "platform/resources/Resources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

HMODULE UiTestLib()
{
    HMODULE module = LoadLibraryW(L"WrenUiTestLib.dll");
    EXPECT_NE(module, nullptr) << "the test library is built beside the test program";
    return module;
}

TEST(Resources, StringsOfTheLibraryByIdAndMissingOnesAreEmpty)
{
    HMODULE module = UiTestLib();
    struct Row {
        UINT id;
        const wchar_t* text;
    };
    const Row rows[] = {
        {1, L"Wren test library"},
        {17, L"Seventeen"},
        {500, L"Temperature \u00B0C"},
        {2, L""},    // in the block of 1, not defined
        {999, L""},  // no such block
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        wchar_t buffer[64] = L"x";
        const int length = LoadStringW(module, row.id, buffer, 64);
        EXPECT_EQ(length, static_cast<int>(std::wcslen(row.text)));
        EXPECT_STREQ(buffer, row.text);
    }
    // A short buffer takes what fits and the terminator; size 0 hands out the text in place.
    wchar_t shortBuffer[5];
    EXPECT_EQ(LoadStringW(module, 17, shortBuffer, 5), 4);
    EXPECT_STREQ(shortBuffer, L"Seve");
    const wchar_t* inPlace = nullptr;
    EXPECT_EQ(LoadStringW(module, 17, reinterpret_cast<LPWSTR>(&inPlace), 0), 9);
    EXPECT_EQ(std::wstring(inPlace, 9), L"Seventeen");
}

TEST(Resources, BitmapIconAndDataKeepTheirSourceSizes)
{
    HMODULE module = UiTestLib();
    HBITMAP bitmap = LoadBitmapW(module, MAKEINTRESOURCEW(200));
    ASSERT_NE(bitmap, nullptr);
    BITMAP bm{};
    ASSERT_NE(GetObjectW(bitmap, sizeof bm, &bm), 0);
    EXPECT_EQ(bm.bmWidth, 24);
    EXPECT_EQ(bm.bmHeight, 16);
    DeleteObject(bitmap);

    // The icon has a 32 and a 16 pixel image; the size asked for chooses.
    for (const int size : {16, 32}) {
        SCOPED_TRACE(size);
        HICON icon = static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(300), IMAGE_ICON, size, size, 0));
        ASSERT_NE(icon, nullptr);
        const auto image = wren::IconImage(icon);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->Width(), size);
        EXPECT_EQ(image->Height(), size);
        DestroyIcon(icon);
    }

    HRSRC data = FindResourceW(module, MAKEINTRESOURCEW(400), L"REGISTRY");
    ASSERT_NE(data, nullptr);
    const auto expected = std::filesystem::file_size(std::filesystem::path(WREN_UI_TEST_SOURCES) / "images/flag.png");
    EXPECT_EQ(SizeofResource(module, data), expected);
    const auto* bytes = static_cast<const unsigned char*>(LockResource(LoadResource(module, data)));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(bytes[1], 'P');  // the PNG signature, raw
    // Names compare without case, and "#400" is the ordinal.
    EXPECT_EQ(FindResourceW(module, L"#400", L"registry"), data);
}

TEST(Resources, MissingResourceFailsWithAClearError)
{
    HMODULE module = UiTestLib();
    HMODULE withoutTable = LoadLibraryW(L"WrenTestLib.dll");
    ASSERT_NE(withoutTable, nullptr);
    struct Row {
        const char* name;
        HMODULE module;
        LPCWSTR resource;
        LPCWSTR type;
        DWORD error;
        const wchar_t* says;
    };
    const Row rows[] = {
        {"unknown id", module, MAKEINTRESOURCEW(4711), RT_DIALOG, ERROR_RESOURCE_NAME_NOT_FOUND, L"4711"},
        {"unknown type", module, MAKEINTRESOURCEW(100), RT_MENU, ERROR_RESOURCE_TYPE_NOT_FOUND, L"RT_MENU"},
        {"no resources", withoutTable, MAKEINTRESOURCEW(100), RT_DIALOG, ERROR_RESOURCE_DATA_NOT_FOUND, L"WrenTestLib"},
        {"not a module", reinterpret_cast<HMODULE>(0x1234), MAKEINTRESOURCEW(100), RT_DIALOG, ERROR_INVALID_HANDLE,
         L""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetLastError(0);
        EXPECT_EQ(FindResourceW(row.module, row.resource, row.type), nullptr);
        EXPECT_EQ(GetLastError(), row.error);
        EXPECT_NE(wren::LastResourceFailure().find(row.says), std::wstring::npos) << "says: " << [] {
            std::string narrow;
            for (wchar_t c : wren::LastResourceFailure()) narrow += static_cast<char>(c);
            return narrow;
        }();
    }
    // What is built on a look-up fails with it.
    SetLastError(0);
    EXPECT_EQ(LoadBitmapW(module, MAKEINTRESOURCEW(201)), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
    SetLastError(0);
    EXPECT_EQ(CreateDialogParamW(module, MAKEINTRESOURCEW(4711), nullptr, nullptr, 0), nullptr);
    EXPECT_NE(GetLastError(), 0u);
    EXPECT_EQ(DialogBoxParamW(module, MAKEINTRESOURCEW(4711), nullptr, nullptr, 0), -1);
}

}  // namespace
