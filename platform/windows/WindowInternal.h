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
};

WindowRegistry& Registry();

// Names of classes, messages and properties compare without regard to case.
std::wstring Folded(std::wstring_view text);

// Copies text with its terminator into a buffer of `size` characters, truncating; the count copied.
int CopyText(const std::wstring& text, LPWSTR buffer, int size);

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
    static BOOL Reposition(HWND hwnd, const RECT& newRect, bool move, bool size);
    // The text of a window, read directly.
    static bool Text(HWND hwnd, std::wstring* text);
    static bool Style(HWND hwnd, DWORD* style);
    // Changes style bits; false when the window is gone.
    static bool ChangeStyle(HWND hwnd, DWORD set, DWORD clear, DWORD* old);
    static bool VisibleWithAncestors(HWND hwnd);
    static bool Rect(HWND hwnd, RECT* rect);
    static BOOL SetProperty(HWND hwnd, LPCWSTR name, HANDLE data);
    static HANDLE Property(HWND hwnd, LPCWSTR name, bool remove);
    static DWORD ThreadOf(HWND hwnd);
};

}  // namespace wren::rt
