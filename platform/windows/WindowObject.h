#pragma once
// The object behind an HWND, for code that builds on the window core (dialogs, property pages,
// controls): it attaches its own data to a window as extensions, which the window releases on its
// own thread after WM_NCDESTROY (or when its thread ends).
//
// Any thread: the window's state is guarded by the window core's lock; the window procedure runs
// only on ThreadId().

#include "platform/gdi/Region.h"
#include "platform/windows/WinUser.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace wren {

namespace gdi {
class Surface;
}

namespace rt {
struct WindowAccess;
struct WindowClassRecord;
}  // namespace rt

// Base of the data later layers attach to a window.
class WindowExtension {
public:
    virtual ~WindowExtension() = default;
};

class WindowObject {
public:
    WindowObject(const WindowObject&) = delete;
    WindowObject& operator=(const WindowObject&) = delete;
    ~WindowObject();

    HWND Handle() const { return m_hwnd; }
    DWORD ThreadId() const { return m_threadId; }
    std::wstring ClassName() const;
    // True from the end of WM_NCDESTROY (or the end of the window's thread).
    bool IsDestroyed() const;
    bool IsMessageOnly() const;

    // One extension per key (the address of something of the caller's); null removes it.
    // Refused (false) once the window is destroyed.
    bool SetExtension(const void* key, std::shared_ptr<WindowExtension> extension);
    std::shared_ptr<WindowExtension> GetExtension(const void* key) const;
    template <class T>
    std::shared_ptr<T> Extension(const void* key) const
    {
        return std::dynamic_pointer_cast<T>(GetExtension(key));
    }

private:
    friend struct rt::WindowAccess;
    WindowObject(HWND hwnd, DWORD threadId, std::shared_ptr<rt::WindowClassRecord> windowClass, bool messageOnly);

    enum class State { Creating, Alive, Destroying, Destroyed };

    const HWND m_hwnd;
    const DWORD m_threadId;
    const std::shared_ptr<rt::WindowClassRecord> m_class;
    // Guarded by the window core's lock.
    bool m_messageOnly;
    State m_state = State::Creating;
    HWND m_parent = nullptr;
    HWND m_owner = nullptr;
    std::vector<HWND> m_children;
    DWORD m_style = 0;
    DWORD m_exStyle = 0;
    std::wstring m_text;
    LONG_PTR m_id = 0;
    LONG_PTR m_userData = 0;
    HINSTANCE m_instance = nullptr;
    WNDPROC m_proc = nullptr;
    std::vector<unsigned char> m_extraBytes;
    RECT m_rect{};  // in the parent's client coordinates, or on the screen for top-level windows
    // Painting: the update region in client coordinates and what else is pending.
    gdi::Region m_update;
    bool m_erase = false;
    bool m_ncPaint = false;
    bool m_internalPaint = false;
    // The image of a top-level window (children draw into their top-level window's image).
    std::shared_ptr<gdi::Surface> m_surface;
    // Scroll bars: SB_HORZ, SB_VERT.
    SCROLLINFO m_scroll[2]{};
    bool m_scrollShown[2] = {false, false};
    int m_scrollTracking = -1;  // the bar whose thumb is dragged, or -1
    int m_trackOffset = 0;      // pointer offset inside the thumb while dragging
    HMENU m_systemMenu = nullptr;
    std::map<std::wstring, HANDLE> m_properties;
    std::map<const void*, std::shared_ptr<WindowExtension>> m_extensions;
};

// The object of a live window (not yet destroyed), or null.
std::shared_ptr<WindowObject> GetWindowObject(HWND hwnd);

}  // namespace wren
