#pragma once
// The handle maps of the MFC layer (internal). Permanent window objects are kept per thread in a
// process-wide table under one lock, so that an object can be detached from any thread; temporary
// wrappers (windows, device contexts, GDI objects) live in thread-local storage and are deleted by
// CWnd::DeleteTempMap or when their thread ends.

#include "platform/windows/WinUser.h"

#include <string>

class CWnd;
class CDC;
class CGdiObject;
class CMenu;

namespace wren::mfc {

// The permanent object of hwnd in the map of `thread`, or null.
CWnd* LookUpPermanent(DWORD thread, HWND hwnd);
// Enters the object in the calling thread's map; false when the handle already has one there.
bool AddPermanent(HWND hwnd, CWnd* window);
// Removes the entry of hwnd from the map of `thread` when it is `window`.
void RemovePermanent(DWORD thread, HWND hwnd, const CWnd* window);

// Temporary wrappers of the calling thread, made on first use.
CWnd* TemporaryWindow(HWND hwnd);
// TemporaryWindowOf (declared in Wnd.h for wren::WindowAs) keeps one wrapper per window and class.
CDC* TemporaryDC(HDC hdc);
CMenu* TemporaryMenu(HMENU menu);
// `make` creates the wrapper of the right class when the handle has none yet.
CGdiObject* TemporaryGdiObject(HGDIOBJ handle, CGdiObject* (*make)());
void DeleteTemporaries();

// Makes sure the calling thread offers the messages it takes from its queue to PreTranslateMessage.
void EnsurePreTranslateHook();

// While it lives, the next window that gets its first message on this thread becomes `window`'s
// (subclassed before its WM_NCCREATE), so that a window made by another function (a dialog) reaches
// the object's message map from the start.
class PendingCreation {
public:
    explicit PendingCreation(CWnd* window);
    ~PendingCreation();
    PendingCreation(const PendingCreation&) = delete;
    PendingCreation& operator=(const PendingCreation&) = delete;

private:
    CWnd* m_window;
};

void Log(const std::wstring& text);

}  // namespace wren::mfc
