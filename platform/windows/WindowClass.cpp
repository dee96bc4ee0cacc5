// Window classes and registered window messages.

#include "platform/windows/WindowInternal.h"

using wren::rt::CopyText;
using wren::rt::Registry;
using wren::rt::WindowAccess;
using wren::rt::WindowClassRecord;

// Keeps one shared record in two maps, by folded name and by atom, so both kinds of lookup reach
// the same class. The registry mutex is held from the duplicate check to the second insertion, so
// two threads cannot register the same name at once.
ATOM RegisterClassExW(const WNDCLASSEXW* lpwcx)
{
    // The order of the tests matters: IS_INTRESOURCE must rule out an integer atom passed as a
    // name before the first character is read through the pointer.
    if (lpwcx == nullptr || lpwcx->cbSize != sizeof(WNDCLASSEXW) || lpwcx->lpszClassName == nullptr ||
        IS_INTRESOURCE(lpwcx->lpszClassName) || lpwcx->lpszClassName[0] == L'\0' || lpwcx->cbWndExtra < 0 ||
        lpwcx->cbClsExtra < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto& r = Registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    const std::wstring key = wren::rt::Folded(lpwcx->lpszClassName);
    // The folded key is compared, so two spellings that fold alike count as one class. A duplicate
    // leaves the first record as it is.
    if (r.classes.count(key) != 0) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    // Zero is the failure result and cannot name a class, so a counter at zero means that no atom
    // is left.
    if (r.nextClassAtom == 0) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    auto record = std::make_shared<WindowClassRecord>();
    record->name = lpwcx->lpszClassName;
    record->atom = r.nextClassAtom++;
    record->style = lpwcx->style;
    record->proc = lpwcx->lpfnWndProc;
    record->classExtra = lpwcx->cbClsExtra;
    record->windowExtra = lpwcx->cbWndExtra;
    record->instance = lpwcx->hInstance;
    record->icon = lpwcx->hIcon;
    record->smallIcon = lpwcx->hIconSm;
    record->cursor = lpwcx->hCursor;
    record->background = lpwcx->hbrBackground;
    record->menuName = lpwcx->lpszMenuName;
    r.classes.emplace(key, record);
    r.classAtoms.emplace(record->atom, record);
    return record->atom;
}

ATOM RegisterClassW(const WNDCLASSW* lpWndClass)
{
    if (lpWndClass == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The values are positional and follow the member order of WNDCLASSEXW; the last one is
    // hIconSm, which WNDCLASSW does not have. The name and extra sizes are checked by
    // RegisterClassExW.
    const WNDCLASSEXW ex{sizeof(WNDCLASSEXW),      lpWndClass->style,         lpWndClass->lpfnWndProc,
                         lpWndClass->cbClsExtra,   lpWndClass->cbWndExtra,    lpWndClass->hInstance,
                         lpWndClass->hIcon,        lpWndClass->hCursor,       lpWndClass->hbrBackground,
                         lpWndClass->lpszMenuName, lpWndClass->lpszClassName, nullptr};
    return RegisterClassExW(&ex);
}

BOOL UnregisterClassW(LPCWSTR lpClassName, HINSTANCE)
{
    auto& r = Registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    const auto record = WindowAccess::FindClassLocked(lpClassName);
    if (!record) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    // A class stays registered while its window count is above zero.
    if (record->windows > 0) {
        SetLastError(ERROR_CLASS_HAS_WINDOWS);
        return FALSE;
    }
    // The key is rebuilt from the stored name, just as RegisterClassExW built it. Both maps must
    // drop the record, or the atom would still lead to a class whose name is gone.
    r.classes.erase(wren::rt::Folded(record->name));
    r.classAtoms.erase(record->atom);
    return TRUE;
}

BOOL GetClassInfoExW(HINSTANCE, LPCWSTR lpszClass, WNDCLASSEXW* lpwcx)
{
    if (lpwcx == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> lock(Registry().mutex);
    const auto record = WindowAccess::FindClassLocked(lpszClass);
    if (!record) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    *lpwcx = WNDCLASSEXW{sizeof(WNDCLASSEXW), record->style,    record->proc, record->classExtra,
                         record->windowExtra, record->instance, record->icon, record->cursor,
                         record->background,  record->menuName, lpszClass,    record->smallIcon};
    // The atom serves as the nonzero success value. The class name in the result is the caller's
    // own pointer, not a copy.
    return record->atom;
}

int GetClassNameW(HWND hWnd, LPWSTR lpClassName, int nMaxCount)
{
    const auto window = wren::GetWindowObject(hWnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return CopyText(window->ClassName(), lpClassName, nMaxCount);
}

UINT RegisterWindowMessageW(LPCWSTR lpString)
{
    if (lpString == nullptr || *lpString == L'\0') {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto& r = Registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    const std::wstring key = wren::rt::Folded(lpString);
    // A string that is already known gets its old number back, which is how independent callers
    // agree on one message.
    if (const auto found = r.messages.find(key); found != r.messages.end()) {
        return found->second;
    }
    // 0xFFFF is the last number given out. After it the counter stands at 0x10000 and new strings
    // fail, while known ones are still found above.
    if (r.nextMessage > 0xFFFF) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    const UINT message = r.nextMessage++;
    r.messages.emplace(key, message);
    return message;
}
