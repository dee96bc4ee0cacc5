#pragma once
// Internal to the platform: the window registry and the code that reads and changes the private
// state of windows (WindowAccess), shared by the sources of the window core.
//
// One lock guards the registry and every window's state. Window procedures, SendMessage and the
// release of extensions never run under it; it may be taken before SyncMutex(), never after.

#include "platform/windows/WindowObject.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace wren::rt {

struct WindowClassRecord {
    std::wstring name;
    ATOM atom = 0;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int classExtra = 0;
    int windowExtra = 0;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HICON smallIcon = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    LPCWSTR menuName = nullptr;
    int windows = 0;  // live windows of the class
};

struct WindowRegistry {
    std::mutex mutex;
    std::unordered_map<std::uintptr_t, std::shared_ptr<WindowObject>> windows;
    std::uintptr_t nextHandle = 0x20000;
    std::unordered_map<std::wstring, std::shared_ptr<WindowClassRecord>> classes;  // by folded name
    std::unordered_map<ATOM, std::shared_ptr<WindowClassRecord>> classAtoms;
    ATOM nextClassAtom = 0xC000;
    std::unordered_map<std::wstring, UINT> messages;  // by folded name
    UINT nextMessage = WREN_FIRST_REGISTERED_MESSAGE;
    // Top-level windows, topmost first.
    std::vector<HWND> zOrder;
    // Per thread: the focus, active and capture windows.
    struct ThreadInput {
        HWND focus = nullptr;
        HWND active = nullptr;
        HWND capture = nullptr;
    };
    std::unordered_map<DWORD, ThreadInput> threadInput;
    HWND foreground = nullptr;
};

WindowRegistry& Registry();

// Names of classes, messages and properties compare without regard to case.
std::wstring Folded(std::wstring_view text);

// Copies text with its terminator into a buffer of `size` characters, truncating; the count copied.
int CopyText(const std::wstring& text, LPWSTR buffer, int size);

// The thickness of the frame and caption a window's styles give it on each side.
RECT FrameInsets(DWORD style, DWORD exStyle);

// Everything that reads or changes the private state of windows. Any thread.
struct WindowAccess {
    using State = WindowObject::State;
    // Runs fn on the live window under the lock; false (ERROR_INVALID_WINDOW_HANDLE) when gone.
    template <class F>
    static bool WithWindow(HWND hwnd, F&& fn)
    {
        std::lock_guard<std::mutex> lock(Registry().mutex);
        WindowObject* window = FindLocked(hwnd);
        if (window == nullptr) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return false;
        }
        fn(*window);
        return true;
    }

    // Registry, creation, destruction (Window.cpp). "Locked": the caller holds Registry().mutex.
    // The live window, or null.
    static WindowObject* FindLocked(HWND hwnd);
    static std::shared_ptr<WindowObject> Find(HWND hwnd);
    static std::shared_ptr<WindowClassRecord> FindClassLocked(LPCWSTR name);
    // The window and its descendants, parents before children.
    static void SubtreeLocked(WindowObject& window, std::vector<std::shared_ptr<WindowObject>>& out);
    static void RemoveFromParentLocked(WindowObject& window);
    // Marks the window destroyed and forgets it. Its extensions are handed to the caller, who
    // releases them outside the lock on the window's thread.
    static void ForgetLocked(WindowObject& window, std::vector<std::shared_ptr<WindowExtension>>& released);
    static void Forget(WindowObject& window);
    // The thread ends: its windows go without messages (the thread can no longer run their
    // procedures); children of other threads are destroyed on their own threads.
    static void DestroyThreadWindows(DWORD threadId);
    static void EnsureThreadExitAction();
    static HWND Create(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                       int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
    static BOOL Destroy(HWND hwnd);
    static LRESULT CallProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool* valid);

    // The tree (WindowTree.cpp).
    static std::vector<HWND> SiblingsLocked(const WindowObject& window);
    static std::vector<HWND> TopLevelLocked(DWORD threadId);
    static void DescendantsLocked(const WindowObject& window, std::vector<HWND>& out);
    static BOOL Enumerate(const std::vector<HWND>& windows, WNDENUMPROC proc, LPARAM lParam);
    static HWND Parent(HWND hwnd);
    static HWND Reparent(HWND child, HWND newParent);
    static HWND Relative(HWND hwnd, UINT command);
    static bool IsDescendant(HWND parent, HWND hwnd);
    static HWND DialogItem(HWND dialog, int id);
    static std::vector<HWND> Children(HWND parent);
    static std::vector<HWND> TopLevel(DWORD threadId);

    // State, text, longs, position, properties (WindowState.cpp).
    static bool ReadLongLocked(const WindowObject& window, int index, LONG_PTR* value, std::size_t width);
    static LONG_PTR SetLong(HWND hwnd, int index, LONG_PTR newValue, std::size_t width);
    static LONG_PTR GetLong(HWND hwnd, int index, std::size_t width);
    static LRESULT DefaultProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    // The text of a window, read directly.
    static bool Text(HWND hwnd, std::wstring* text);
    static bool Style(HWND hwnd, DWORD* style);
    // Changes style bits; false when the window is gone.
    static bool ChangeStyle(HWND hwnd, DWORD set, DWORD clear, DWORD* old);
    static bool VisibleWithAncestors(HWND hwnd);
    // Sets or clears WS_VISIBLE and repaints what shows or shows again.
    static void ShowChange(HWND hwnd, bool visible);
    static void NotifyParents(HWND hwnd, UINT event);
    static bool Rect(HWND hwnd, RECT* rect);
    static BOOL SetProperty(HWND hwnd, LPCWSTR name, HANDLE data);
    static HANDLE Property(HWND hwnd, LPCWSTR name, bool remove);
    static DWORD ThreadOf(HWND hwnd);

    // Geometry (WindowGeometry.cpp). Rectangles "in window coordinates" are relative to the
    // window's top-left corner; "root" coordinates are those of the top-level window's image.
    static WindowObject* ParentLocked(const WindowObject& window);
    static WindowObject* RootLocked(WindowObject& window);
    static RECT ClientAreaLocked(const WindowObject& window);
    static POINT ScreenOriginLocked(const WindowObject& window);
    static POINT RootOffsetLocked(const WindowObject& window);
    static int DepthLocked(const WindowObject& window);
    static bool VisibleLocked(const WindowObject& window);
    static bool EnabledLocked(const WindowObject& window);
    // The pixels of the window (client area or whole window) that show, in root coordinates.
    static gdi::Region VisibleRegionLocked(const WindowObject& window, bool client, bool clipChildren);
    // The top-level window's image, made or resized to the window's size.
    static std::shared_ptr<gdi::Surface> SurfaceLocked(WindowObject& root);
    static LRESULT HitTestLocked(const WindowObject& window, POINT screen);
    // Windows in `skip` are passed over (they answered HTTRANSPARENT).
    static HWND ChildFromPointLocked(const WindowObject& parent, POINT client, UINT flags,
                                     const std::vector<HWND>& skip = {});
    static HWND WindowFromPoint(POINT screen, const std::vector<HWND>& skip = {});
    static bool ClientRect(HWND hwnd, RECT* rect);
    static bool ScreenOrigin(HWND hwnd, bool client, POINT* origin);
    static BOOL SetPosition(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);

    // Painting (WindowPaint.cpp).
    static void UpdatePaintStateLocked(WindowObject& window);
    static void ApplyRedrawLocked(WindowObject& window, const gdi::Region& area, UINT flags,
                                  std::vector<HWND>& affected);
    // Sends the pending WM_NCPAINT, WM_ERASEBKGND and (unless eraseOnly) WM_PAINT of a window and,
    // as the flags say, of its children.
    static void PaintNow(HWND hwnd, UINT flags, bool eraseOnly);
    static void EraseNow(HWND hwnd);
    static BOOL Redraw(HWND hwnd, const RECT* rect, const gdi::Region* region, UINT flags);
    static HDC MakeDc(HWND hwnd, bool client, bool clipChildren, const gdi::Region* limit);
    static HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
    static bool UpdateRegion(HWND hwnd, gdi::Region* region, bool erase);
    static int Scroll(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN updateRgn, RECT* updateRect,
                      UINT flags);
    static LRESULT DefaultPaintMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool* handled);
    static void DrawNonClient(HWND hwnd);
    static gdi::Region ClientRegionOfLocked(const WindowObject& window);
    static void DrawScrollBar(HWND hwnd, HDC hdc, int bar);
    // A copy of the window's pixels (WindowImage.cpp).
    static std::shared_ptr<gdi::Surface> Render(HWND hwnd, bool clientOnly);
    // The visible top-level windows owned by hwnd or one of its descendants, bottom-most first.
    static std::vector<HWND> OwnedPopups(HWND hwnd);

    // Scroll bars (WindowScroll.cpp).
    static int SetScroll(HWND hwnd, int bar, const SCROLLINFO& info, bool redraw);
    static bool GetScroll(HWND hwnd, int bar, SCROLLINFO* info);
    static bool ShowBar(HWND hwnd, int bar, bool show);
    static bool ScrollBarRects(const WindowObject& window, int bar, RECT* whole, RECT* thumb);
    static LRESULT DefaultScrollMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool* handled);

    // Input, focus, activation, capture (WindowInput.cpp).
    static LRESULT DefaultInputMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool* handled);
    static void ForgetInputLocked(HWND hwnd);

    // The system menu of a window, made on first use (Menu.cpp).
    static HMENU SystemMenu(HWND hwnd, bool revert);
};

}  // namespace wren::rt
