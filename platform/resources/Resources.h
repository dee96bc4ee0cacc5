#pragma once
// Resources of a module with the Win32 functions: FindResource, LoadResource, LockResource and
// SizeofResource on a module from LoadLibrary (or null for the program), strings (LoadString),
// bitmaps (LoadBitmap, LoadImage) and icons (LoadIcon, LoadImage, DrawIconEx).
//
// A module's resources are the table that the resource tool compiled into it (ResourceTable.h).
// Names are ordinals (MAKEINTRESOURCE) or strings, compared without regard to case; "#123" names the
// ordinal 123. FindResource takes, among the languages of a resource, the neutral one, else the
// user's language (English, United States), else English, else the first. Resource data stays valid
// for the life of the process (libraries are never unloaded).
//
// A failure sets the thread's last error (ERROR_RESOURCE_DATA_NOT_FOUND: the module has no resource
// table; ERROR_RESOURCE_TYPE_NOT_FOUND; ERROR_RESOURCE_NAME_NOT_FOUND; ERROR_RESOURCE_LANG_NOT_FOUND;
// ERROR_INVALID_HANDLE for an unknown module) and a text that says what was looked for where
// (wren::LastResourceFailure).
//
// Any thread. Icons are GDI-like objects: DestroyIcon on the thread that is done with one.

#include "platform/gdi/Picture.h"
#include "platform/resources/ResourceTable.h"
#include "platform/windows/WinUser.h"

#include <memory>
#include <string>

using HRSRC = struct HRSRC__*;
using HGLOBAL = HANDLE;
using ENUMRESNAMEPROCW = BOOL(CALLBACK*)(HMODULE hModule, LPCWSTR lpType, LPWSTR lpName, LONG_PTR lParam);

constexpr DWORD ERROR_RESOURCE_DATA_NOT_FOUND = 1812;
constexpr DWORD ERROR_RESOURCE_TYPE_NOT_FOUND = 1813;
constexpr DWORD ERROR_RESOURCE_LANG_NOT_FOUND = 1815;

// Resource types.
#define RT_CURSOR MAKEINTRESOURCEW(1)
#define RT_BITMAP MAKEINTRESOURCEW(2)
#define RT_ICON MAKEINTRESOURCEW(3)
#define RT_MENU MAKEINTRESOURCEW(4)
#define RT_DIALOG MAKEINTRESOURCEW(5)
#define RT_STRING MAKEINTRESOURCEW(6)
#define RT_FONTDIR MAKEINTRESOURCEW(7)
#define RT_FONT MAKEINTRESOURCEW(8)
#define RT_ACCELERATOR MAKEINTRESOURCEW(9)
#define RT_RCDATA MAKEINTRESOURCEW(10)
#define RT_MESSAGETABLE MAKEINTRESOURCEW(11)
#define RT_GROUP_CURSOR MAKEINTRESOURCEW(12)
#define RT_GROUP_ICON MAKEINTRESOURCEW(14)
#define RT_VERSION MAKEINTRESOURCEW(16)
#define RT_HTML MAKEINTRESOURCEW(23)
#define RT_MANIFEST MAKEINTRESOURCEW(24)
// The initial data of a dialog's controls (MFC's dialog-init format, see platform/dialogs).
#define RT_DLGINIT MAKEINTRESOURCEW(240)
#define RT_TOOLBAR MAKEINTRESOURCEW(241)

HRSRC FindResourceW(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType);
HRSRC FindResourceExW(HMODULE hModule, LPCWSTR lpType, LPCWSTR lpName, WORD wLanguage);
HGLOBAL LoadResource(HMODULE hModule, HRSRC hResInfo);
LPVOID LockResource(HGLOBAL hResData);
DWORD SizeofResource(HMODULE hModule, HRSRC hResInfo);
BOOL FreeResource(HGLOBAL hResData);
// The names of the resources of one type, each once, in table order.
BOOL EnumResourceNamesW(HMODULE hModule, LPCWSTR lpType, ENUMRESNAMEPROCW lpEnumFunc, LONG_PTR lParam);

// Copies string uID (its text without terminator cut to cchBufferMax - 1 characters, then a
// terminator) and returns the characters copied; 0 when there is no such string. cchBufferMax 0
// stores in *(LPCWSTR*)lpBuffer a read-only pointer to the whole string (terminated here) and
// returns its length.
int LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, int cchBufferMax);

// LoadImage flags.
constexpr UINT LR_DEFAULTCOLOR = 0x00000000;
constexpr UINT LR_MONOCHROME = 0x00000001;
constexpr UINT LR_LOADFROMFILE = 0x00000010;
constexpr UINT LR_LOADTRANSPARENT = 0x00000020;
constexpr UINT LR_DEFAULTSIZE = 0x00000040;
constexpr UINT LR_LOADMAP3DCOLORS = 0x00001000;
constexpr UINT LR_CREATEDIBSECTION = 0x00002000;
constexpr UINT LR_SHARED = 0x00008000;

// DrawIconEx flags.
constexpr UINT DI_MASK = 0x0001;
constexpr UINT DI_IMAGE = 0x0002;
constexpr UINT DI_NORMAL = 0x0003;
constexpr UINT DI_COMPAT = 0x0004;
constexpr UINT DI_DEFAULTSIZE = 0x0008;

struct ICONINFO {
    BOOL fIcon;
    DWORD xHotspot;
    DWORD yHotspot;
    HBITMAP hbmMask;
    HBITMAP hbmColor;
};
using PICONINFO = ICONINFO*;

// An RT_BITMAP resource as a bitmap (its colours as stored: an alpha channel is not used).
HBITMAP LoadBitmapW(HINSTANCE hInstance, LPCWSTR lpBitmapName);
// The icon of an RT_GROUP_ICON resource in the system icon size (SM_CXICON).
HICON LoadIconW(HINSTANCE hInstance, LPCWSTR lpIconName);
// IMAGE_BITMAP or IMAGE_ICON from a resource, or with LR_LOADFROMFILE from a file (a path with "/"
// or "\"; PNG or BMP for bitmaps, PNG or ICO for icons). cx, cy 0 keep the image's size (with
// LR_DEFAULTSIZE icons take the system icon size); others stretch bitmaps and choose the icon image
// closest in size. LR_LOADMAP3DCOLORS maps the greys 128, 192 and 223 to the 3-D colours,
// LR_LOADTRANSPARENT the colour of the first pixel to COLOR_WINDOW. IMAGE_CURSOR is not supported.
HANDLE LoadImageW(HINSTANCE hInst, LPCWSTR name, UINT type, int cx, int cy, UINT fuLoad);
// An icon from the bytes of an RT_ICON resource or an icon file's image (PNG or a DIB with its
// mask), stretched to cx, cy unless they are 0.
HICON CreateIconFromResourceEx(const BYTE* presbits, DWORD dwResSize, BOOL fIcon, DWORD dwVer, int cxDesired,
                               int cyDesired, UINT Flags);
// The RT_ICON id of the image of an RT_GROUP_ICON directory closest to cx, cy (0: SM_CXICON).
int LookupIconIdFromDirectoryEx(const BYTE* presbits, BOOL fIcon, int cxDesired, int cyDesired, UINT Flags);
HICON CreateIconIndirect(PICONINFO piconinfo);
// A cursor of a picture's image (its transparent pixels see-through), the hot spot at its centre as
// in a cursor made from an icon; free it with DestroyIcon. Null for no picture or one without a
// bitmap.
HCURSOR CreateCursorFromPicture(IPicture* picture);
HICON CopyIcon(HICON hIcon);
BOOL DestroyIcon(HICON hIcon);
BOOL GetIconInfo(HICON hIcon, PICONINFO piconinfo);
BOOL DrawIcon(HDC hDC, int X, int Y, HICON hIcon);
BOOL DrawIconEx(HDC hdc, int xLeft, int yTop, HICON hIcon, int cxWidth, int cyWidth, UINT istepIfAniCur,
                HBRUSH hbrFlickerFreeDraw, UINT diFlags);

inline HRSRC FindResource(HMODULE module, LPCWSTR name, LPCWSTR type) { return FindResourceW(module, name, type); }
inline HRSRC FindResourceEx(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language)
{
    return FindResourceExW(module, type, name, language);
}
inline int LoadString(HINSTANCE instance, UINT id, LPWSTR buffer, int size)
{
    return LoadStringW(instance, id, buffer, size);
}
inline HBITMAP LoadBitmap(HINSTANCE instance, LPCWSTR name) { return LoadBitmapW(instance, name); }
inline HICON LoadIcon(HINSTANCE instance, LPCWSTR name) { return LoadIconW(instance, name); }
inline HANDLE LoadImage(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy, UINT flags)
{
    return LoadImageW(instance, name, type, cx, cy, flags);
}
inline BOOL EnumResourceNames(HMODULE module, LPCWSTR type, ENUMRESNAMEPROCW proc, LONG_PTR param)
{
    return EnumResourceNamesW(module, type, proc, param);
}

namespace wren {

namespace gdi {
class Surface;
}

// What the calling thread's last failed resource look-up looked for and where, as
// "no RT_DIALOG 4711 in /path/libX.so"; empty after a success.
std::wstring LastResourceFailure();
// A resource type or name for messages: "RT_DIALOG", "#4711" or the name itself.
std::wstring ResourceNameText(LPCWSTR nameOrId, bool isType = false);
// The image of an icon (premultiplied ARGB, with alpha), or null for an unknown handle.
std::shared_ptr<gdi::Surface> IconImage(HICON icon);

}  // namespace wren
