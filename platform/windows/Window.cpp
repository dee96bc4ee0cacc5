// Window classes and headless windows.

#include "platform/windows/WindowObject.h"

#include "platform/threading/Clock.h"
#include "platform/threading/SyncCore.h"
#include "platform/threading/ThreadState.h"
#include "platform/windows/MessageQueue.h"

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <unistd.h>
#include <unordered_map>
#include <utility>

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

namespace {

std::wstring Folded(std::wstring_view text)
{
    std::wstring out(text);
    for (wchar_t& c : out) {
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    }
    return out;
}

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

WindowRegistry& Registry()
{
    static auto* registry = new WindowRegistry;
    return *registry;
}

thread_local bool t_windowExitRegistered = false;

std::wstring PropertyKey(LPCWSTR name)
{
    if (IS_INTRESOURCE(name)) {
        return L"#" + std::to_wstring(reinterpret_cast<ULONG_PTR>(name));
    }
    return Folded(name);
}

void PostClosure(DWORD threadId, std::function<void()> fn)
{
    auto item = std::make_shared<SentItem>();
    item->closure = std::move(fn);
    item->waited = false;
    SendToThread(threadId, item, kNoDeadline);
}

}  // namespace

// Everything that reads or changes the private state of windows.
struct WindowAccess {
    using State = WindowObject::State;

    // Under the registry lock: the live window, or null.
    static WindowObject* FindLocked(HWND hwnd)
    {
        const auto found = Registry().windows.find(reinterpret_cast<std::uintptr_t>(hwnd));
        if (found == Registry().windows.end() || found->second->m_state == State::Destroyed) {
            return nullptr;
        }
        return found->second.get();
    }

    static std::shared_ptr<WindowObject> Find(HWND hwnd)
    {
        std::lock_guard<std::mutex> lock(Registry().mutex);
        const auto found = Registry().windows.find(reinterpret_cast<std::uintptr_t>(hwnd));
        if (found == Registry().windows.end() || found->second->m_state == State::Destroyed) {
            return nullptr;
        }
        return found->second;
    }

    static std::shared_ptr<WindowClassRecord> FindClassLocked(LPCWSTR name)
    {
        WindowRegistry& r = Registry();
        if (name == nullptr) {
            return nullptr;
        }
        if (IS_INTRESOURCE(name)) {
            const auto found = r.classAtoms.find(static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name)));
            return found == r.classAtoms.end() ? nullptr : found->second;
        }
        const auto found = r.classes.find(Folded(name));
        return found == r.classes.end() ? nullptr : found->second;
    }

    // Under the registry lock: the window and its descendants, parents before children.
    static void SubtreeLocked(WindowObject& window, std::vector<std::shared_ptr<WindowObject>>& out)
    {
        out.push_back(Registry().windows.at(reinterpret_cast<std::uintptr_t>(window.m_hwnd)));
        for (HWND child : window.m_children) {
            if (WindowObject* c = FindLocked(child)) {
                SubtreeLocked(*c, out);
            }
        }
    }

    static void RemoveFromParentLocked(WindowObject& window)
    {
        if (window.m_parent == nullptr) {
            return;
        }
        const auto found = Registry().windows.find(reinterpret_cast<std::uintptr_t>(window.m_parent));
        if (found != Registry().windows.end()) {
            std::erase(found->second->m_children, window.m_hwnd);
        }
        window.m_parent = nullptr;
    }

    // Marks the window destroyed and forgets it. Its extensions are handed to the caller, who
    // releases them outside the lock on the window's thread.
    static void ForgetLocked(WindowObject& window, std::vector<std::shared_ptr<WindowExtension>>& released)
    {
        window.m_state = State::Destroyed;
        RemoveFromParentLocked(window);
        for (HWND child : window.m_children) {
            const auto found = Registry().windows.find(reinterpret_cast<std::uintptr_t>(child));
            if (found != Registry().windows.end()) {
                found->second->m_parent = nullptr;
            }
        }
        window.m_children.clear();
        window.m_properties.clear();
        for (auto& [key, extension] : window.m_extensions) {
            released.push_back(std::move(extension));
        }
        window.m_extensions.clear();
        --window.m_class->windows;
        Registry().windows.erase(reinterpret_cast<std::uintptr_t>(window.m_hwnd));
    }

    static void Forget(WindowObject& window)
    {
        std::vector<std::shared_ptr<WindowExtension>> released;
        {
            std::lock_guard<std::mutex> lock(Registry().mutex);
            if (window.m_state == State::Destroyed) {
                return;
            }
            ForgetLocked(window, released);
        }
        KillTimersOfWindow(window.m_hwnd);
    }

    // The thread ends: its windows go without messages (the thread can no longer run their
    // procedures); children of other threads are destroyed on their own threads.
    static void DestroyThreadWindows(DWORD threadId)
    {
        std::vector<std::shared_ptr<WindowExtension>> released;
        std::vector<std::pair<DWORD, HWND>> foreignChildren;
        std::vector<std::shared_ptr<WindowObject>> mine;
        {
            std::lock_guard<std::mutex> lock(Registry().mutex);
            for (const auto& [value, window] : Registry().windows) {
                if (window->m_threadId == threadId) {
                    mine.push_back(window);
                }
            }
            for (const auto& window : mine) {
                for (HWND child : window->m_children) {
                    WindowObject* c = FindLocked(child);
                    if (c != nullptr && c->m_threadId != threadId) {
                        foreignChildren.emplace_back(c->m_threadId, child);
                    }
                }
            }
            for (const auto& window : mine) {
                if (window->m_state != State::Destroyed) {
                    ForgetLocked(*window, released);
                }
            }
        }
        for (const auto& [thread, child] : foreignChildren) {
            PostClosure(thread, [child] { DestroyWindow(child); });
        }
    }

    static void EnsureThreadExitAction()
    {
        if (t_windowExitRegistered) {
            return;
        }
        t_windowExitRegistered = true;
        const DWORD self = CurrentThreadId();
        AtCurrentThreadExit(kExitOrderWindows, [self] { DestroyThreadWindows(self); });
    }

    static HWND Create(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                       int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
    {
        if (!CurrentQueue(true)) {
            SetLastError(ERROR_INVALID_THREAD_ID);
            return nullptr;
        }
        const bool messageOnly = parent == HWND_MESSAGE;
        HWND hwnd = nullptr;
        {
            WindowRegistry& r = Registry();
            std::lock_guard<std::mutex> lock(r.mutex);
            std::shared_ptr<WindowClassRecord> windowClass = FindClassLocked(className);
            if (!windowClass) {
                SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
                return nullptr;
            }
            WindowObject* parentWindow = nullptr;
            if (!messageOnly && parent != nullptr) {
                parentWindow = FindLocked(parent);
                if (parentWindow == nullptr) {
                    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                    return nullptr;
                }
            } else if (!messageOnly && (style & WS_CHILD)) {
                SetLastError(ERROR_TLW_WITH_WSCHILD);
                return nullptr;
            }
            hwnd = reinterpret_cast<HWND>(r.nextHandle);
            r.nextHandle += 4;
            std::shared_ptr<WindowObject> window(new WindowObject(hwnd, CurrentThreadId(), windowClass, messageOnly));
            window->m_state = State::Alive;
            window->m_style = style;
            window->m_exStyle = exStyle;
            window->m_instance = instance;
            window->m_proc = windowClass->proc;
            window->m_extraBytes.assign(static_cast<std::size_t>(std::max(0, windowClass->windowExtra)), 0);
            window->m_rect = RECT{x == CW_USEDEFAULT ? 0 : x, y == CW_USEDEFAULT ? 0 : y,
                                  (x == CW_USEDEFAULT ? 0 : x) + (width == CW_USEDEFAULT ? 0 : width),
                                  (y == CW_USEDEFAULT ? 0 : y) + (height == CW_USEDEFAULT ? 0 : height)};
            if (parentWindow != nullptr) {
                if (style & WS_CHILD) {
                    window->m_parent = parent;
                    window->m_id = reinterpret_cast<LONG_PTR>(menu);
                    parentWindow->m_children.push_back(hwnd);
                } else {
                    window->m_owner = parent;
                }
            }
            ++windowClass->windows;
            r.windows.emplace(reinterpret_cast<std::uintptr_t>(hwnd), std::move(window));
        }
        EnsureThreadExitAction();

        CREATESTRUCTW create{param, instance, menu, messageOnly ? nullptr : parent,
                             height, width, y, x, static_cast<LONG>(style), windowName, className, exStyle};
        if (SendMessageW(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create)) == 0) {
            if (IsWindow(hwnd)) {
                SendMessageW(hwnd, WM_NCDESTROY, 0, 0);
                if (auto window = Find(hwnd)) {
                    Forget(*window);
                }
            }
            return nullptr;
        }
        if (SendMessageW(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
            DestroyWindow(hwnd);
            return nullptr;
        }
        if (!IsWindow(hwnd)) {
            return nullptr;  // destroyed while being created
        }
        const int w = width == CW_USEDEFAULT ? 0 : width;
        const int h = height == CW_USEDEFAULT ? 0 : height;
        SendMessageW(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(w, h));
        SendMessageW(hwnd, WM_MOVE, 0, MAKELPARAM(x == CW_USEDEFAULT ? 0 : x, y == CW_USEDEFAULT ? 0 : y));
        return IsWindow(hwnd) ? hwnd : nullptr;
    }

    static BOOL Destroy(HWND hwnd)
    {
        const DWORD self = CurrentThreadId();
        std::vector<std::shared_ptr<WindowObject>> subtree;
        std::vector<HWND> owned;
        std::vector<std::pair<DWORD, HWND>> foreign;
        {
            std::lock_guard<std::mutex> lock(Registry().mutex);
            WindowObject* window = FindLocked(hwnd);
            if (window == nullptr) {
                SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                return FALSE;
            }
            if (window->m_threadId != self) {
                SetLastError(ERROR_ACCESS_DENIED);
                return FALSE;
            }
            if (window->m_state == State::Destroying) {
                return TRUE;
            }
            for (const auto& [value, other] : Registry().windows) {
                if (other->m_owner == hwnd && other->m_state == State::Alive) {
                    owned.push_back(other->m_hwnd);
                }
            }
        }
        std::sort(owned.begin(), owned.end());
        for (HWND o : owned) {
            if (auto ownedWindow = Find(o)) {
                if (ownedWindow->m_threadId == self) {
                    DestroyWindow(o);
                } else {
                    PostClosure(ownedWindow->m_threadId, [o] { DestroyWindow(o); });
                }
            }
        }
        {
            std::lock_guard<std::mutex> lock(Registry().mutex);
            WindowObject* window = FindLocked(hwnd);
            if (window == nullptr) {
                return TRUE;  // an owned window's destruction took it along
            }
            SubtreeLocked(*window, subtree);
            // Children of other threads leave the tree now and are destroyed on their threads.
            std::vector<std::shared_ptr<WindowObject>> local;
            for (const auto& w : subtree) {
                if (w->m_threadId != self) {
                    foreign.emplace_back(w->m_threadId, w->m_hwnd);
                    RemoveFromParentLocked(*w);
                } else if (w->m_state == State::Alive) {
                    w->m_state = State::Destroying;
                    local.push_back(w);
                }
            }
            // Descendants of a foreign child stay with it.
            std::erase_if(local, [&](const std::shared_ptr<WindowObject>& w) {
                for (HWND p = w->m_parent; p != nullptr;) {
                    if (p == hwnd) return false;
                    WindowObject* pw = FindLocked(p);
                    if (pw == nullptr) return true;
                    p = pw->m_parent;
                }
                return w->m_hwnd != hwnd;
            });
            subtree.swap(local);
        }
        for (const auto& [thread, child] : foreign) {
            PostClosure(thread, [child = child] { DestroyWindow(child); });
        }
        for (const auto& w : subtree) {
            bool valid = false;
            CallProcOfWindow(w->m_hwnd, WM_DESTROY, 0, 0, &valid);
        }
        for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
            bool valid = false;
            CallProcOfWindow((*it)->m_hwnd, WM_NCDESTROY, 0, 0, &valid);
            Forget(**it);
        }
        return TRUE;
    }

    static LRESULT CallProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool* valid)
    {
        WNDPROC proc = nullptr;
        {
            std::lock_guard<std::mutex> lock(Registry().mutex);
            WindowObject* window = FindLocked(hwnd);
            if (window == nullptr || window->m_threadId != CurrentThreadId()) {
                *valid = false;
                return 0;
            }
            proc = window->m_proc;
        }
        *valid = true;
        return proc != nullptr ? proc(hwnd, message, wParam, lParam) : DefWindowProcW(hwnd, message, wParam, lParam);
    }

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

    static std::vector<HWND> SiblingsLocked(const WindowObject& window)
    {
        if (window.m_parent != nullptr) {
            if (WindowObject* parent = FindLocked(window.m_parent)) {
                return parent->m_children;
            }
            return {};
        }
        std::vector<HWND> top;
        for (const auto& [value, other] : Registry().windows) {
            if (other->m_parent == nullptr && other->m_messageOnly == window.m_messageOnly &&
                other->m_state != State::Destroyed) {
                top.push_back(other->m_hwnd);
            }
        }
        std::sort(top.begin(), top.end());
        return top;
    }

    static std::vector<HWND> TopLevelLocked(DWORD threadId)
    {
        std::vector<HWND> top;
        for (const auto& [value, window] : Registry().windows) {
            if (window->m_parent == nullptr && !window->m_messageOnly && window->m_state != State::Destroyed &&
                (threadId == 0 || window->m_threadId == threadId)) {
                top.push_back(window->m_hwnd);
            }
        }
        std::sort(top.begin(), top.end());
        return top;
    }

    static void DescendantsLocked(const WindowObject& window, std::vector<HWND>& out)
    {
        for (HWND child : window.m_children) {
            if (WindowObject* c = FindLocked(child)) {
                out.push_back(child);
                DescendantsLocked(*c, out);
            }
        }
    }

    static BOOL Enumerate(const std::vector<HWND>& windows, WNDENUMPROC proc, LPARAM lParam)
    {
        if (proc == nullptr) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        for (HWND hwnd : windows) {
            if (IsWindow(hwnd) && !proc(hwnd, lParam)) {
                break;
            }
        }
        return TRUE;
    }

    static bool ReadLongLocked(const WindowObject& window, int index, LONG_PTR* value, std::size_t width)
    {
        switch (index) {
        case GWLP_WNDPROC:
            *value = reinterpret_cast<LONG_PTR>(window.m_proc);
            return width == sizeof(LONG_PTR);
        case GWLP_HINSTANCE:
            *value = reinterpret_cast<LONG_PTR>(window.m_instance);
            return width == sizeof(LONG_PTR);
        case GWLP_HWNDPARENT:
            *value = reinterpret_cast<LONG_PTR>(window.m_parent != nullptr ? window.m_parent : window.m_owner);
            return width == sizeof(LONG_PTR);
        case GWLP_ID:
            *value = window.m_id;
            return true;
        case GWL_STYLE:
            *value = static_cast<LONG>(window.m_style);
            return true;
        case GWL_EXSTYLE:
            *value = static_cast<LONG>(window.m_exStyle);
            return true;
        case GWLP_USERDATA:
            *value = window.m_userData;
            return true;
        default:
            break;
        }
        if (index < 0 || static_cast<std::size_t>(index) + width > window.m_extraBytes.size()) {
            return false;
        }
        if (width == sizeof(LONG_PTR)) {
            std::memcpy(value, window.m_extraBytes.data() + index, width);
        } else {
            LONG small = 0;
            std::memcpy(&small, window.m_extraBytes.data() + index, sizeof small);
            *value = small;
        }
        return true;
    }

    static LONG_PTR SetLong(HWND hwnd, int index, LONG_PTR newValue, std::size_t width)
    {
        SetLastError(ERROR_SUCCESS);
        LONG_PTR old = 0;
        bool ok = false;
        bool otherThread = false;
        WithWindow(hwnd, [&](WindowObject& window) {
            if (!ReadLongLocked(window, index, &old, width)) {
                return;
            }
            switch (index) {
            case GWLP_WNDPROC:
                if (window.m_threadId != CurrentThreadId()) {
                    otherThread = true;
                    return;
                }
                window.m_proc = reinterpret_cast<WNDPROC>(newValue);
                break;
            case GWLP_HINSTANCE:
                window.m_instance = reinterpret_cast<HINSTANCE>(newValue);
                break;
            case GWLP_HWNDPARENT:
                window.m_owner = reinterpret_cast<HWND>(newValue);
                break;
            case GWLP_ID:
                window.m_id = newValue;
                break;
            case GWL_STYLE:
                window.m_style = static_cast<DWORD>(newValue);
                break;
            case GWL_EXSTYLE:
                window.m_exStyle = static_cast<DWORD>(newValue);
                break;
            case GWLP_USERDATA:
                window.m_userData = newValue;
                break;
            default:
                if (width == sizeof(LONG_PTR)) {
                    std::memcpy(window.m_extraBytes.data() + index, &newValue, width);
                } else {
                    const auto small = static_cast<LONG>(newValue);
                    std::memcpy(window.m_extraBytes.data() + index, &small, sizeof small);
                }
                break;
            }
            ok = true;
        });
        if (!ok) {
            if (otherThread) {
                SetLastError(ERROR_ACCESS_DENIED);
            } else if (IsWindow(hwnd)) {
                SetLastError(ERROR_INVALID_INDEX);
            }
            return 0;
        }
        return old;
    }

    static LONG_PTR GetLong(HWND hwnd, int index, std::size_t width)
    {
        LONG_PTR value = 0;
        bool ok = false;
        if (!WithWindow(hwnd, [&](WindowObject& window) { ok = ReadLongLocked(window, index, &value, width); })) {
            return 0;
        }
        if (!ok) {
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
        return value;
    }

    static LRESULT DefaultProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        switch (message) {
        case WM_NCCREATE: {
            const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
            if (create != nullptr && create->lpszName != nullptr && !IS_INTRESOURCE(create->lpszName)) {
                const std::wstring text = create->lpszName;
                WithWindow(hwnd, [&](WindowObject& window) { window.m_text = text; });
            }
            return TRUE;
        }
        case WM_SETTEXT: {
            const std::wstring text = lParam != 0 ? reinterpret_cast<LPCWSTR>(lParam) : L"";
            return WithWindow(hwnd, [&](WindowObject& window) { window.m_text = text; }) ? TRUE : FALSE;
        }
        case WM_GETTEXT: {
            auto* buffer = reinterpret_cast<LPWSTR>(lParam);
            if (buffer == nullptr || wParam == 0) {
                return 0;
            }
            std::size_t copied = 0;
            WithWindow(hwnd, [&](WindowObject& window) {
                copied = std::min<std::size_t>(window.m_text.size(), wParam - 1);
                std::wmemcpy(buffer, window.m_text.data(), copied);
            });
            buffer[copied] = L'\0';
            return static_cast<LRESULT>(copied);
        }
        case WM_GETTEXTLENGTH: {
            std::size_t length = 0;
            WithWindow(hwnd, [&](WindowObject& window) { length = window.m_text.size(); });
            return static_cast<LRESULT>(length);
        }
        case WM_CLOSE:
            DestroyWindow(hwnd);
            return 0;
        case WM_QUERYENDSESSION:
            return TRUE;
        default:
            return 0;
        }
    }

    static BOOL Reposition(HWND hwnd, const RECT& newRect, bool move, bool size)
    {
        RECT old{};
        if (!WithWindow(hwnd, [&](WindowObject& window) {
                old = window.m_rect;
                if (move) {
                    const LONG w = window.m_rect.right - window.m_rect.left;
                    const LONG h = window.m_rect.bottom - window.m_rect.top;
                    window.m_rect.left = newRect.left;
                    window.m_rect.top = newRect.top;
                    window.m_rect.right = newRect.left + w;
                    window.m_rect.bottom = newRect.top + h;
                }
                if (size) {
                    window.m_rect.right = window.m_rect.left + (newRect.right - newRect.left);
                    window.m_rect.bottom = window.m_rect.top + (newRect.bottom - newRect.top);
                }
            })) {
            return FALSE;
        }
        RECT now{};
        GetWindowRect(hwnd, &now);
        if (now.right - now.left != old.right - old.left || now.bottom - now.top != old.bottom - old.top) {
            SendMessageW(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(now.right - now.left, now.bottom - now.top));
        }
        if (now.left != old.left || now.top != old.top) {
            SendMessageW(hwnd, WM_MOVE, 0, MAKELPARAM(now.left, now.top));
        }
        return TRUE;
    }

    static HWND Parent(HWND hwnd)
    {
        SetLastError(ERROR_SUCCESS);
        HWND result = nullptr;
        WithWindow(hwnd, [&](WindowObject& window) {
            if (window.m_parent != nullptr) {
                result = window.m_parent;
            } else if (window.m_style & WS_POPUP) {
                result = window.m_owner;
            }
        });
        return result;
    }

    static HWND Reparent(HWND child, HWND newParent)
    {
        SetLastError(ERROR_SUCCESS);
        std::lock_guard<std::mutex> lock(Registry().mutex);
        WindowObject* window = FindLocked(child);
        if (window == nullptr) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        const bool messageOnly = newParent == HWND_MESSAGE;
        WindowObject* parent = nullptr;
        if (newParent != nullptr && !messageOnly) {
            parent = FindLocked(newParent);
            if (parent == nullptr) {
                SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                return nullptr;
            }
            // A window cannot become its own descendant.
            for (WindowObject* p = parent; p != nullptr; p = p->m_parent ? FindLocked(p->m_parent) : nullptr) {
                if (p == window) {
                    SetLastError(ERROR_INVALID_PARAMETER);
                    return nullptr;
                }
            }
        }
        const HWND old = window->m_parent;
        RemoveFromParentLocked(*window);
        window->m_messageOnly = messageOnly;
        if (parent != nullptr) {
            window->m_parent = newParent;
            parent->m_children.push_back(child);
        }
        return old;
    }

    static HWND Relative(HWND hwnd, UINT command)
    {
        SetLastError(ERROR_SUCCESS);
        HWND result = nullptr;
        WithWindow(hwnd, [&](WindowObject& window) {
            switch (command) {
            case GW_CHILD:
                if (!window.m_children.empty()) result = window.m_children.front();
                return;
            case GW_OWNER:
                result = window.m_owner;
                return;
            default:
                break;
            }
            const std::vector<HWND> siblings = SiblingsLocked(window);
            const auto self = std::find(siblings.begin(), siblings.end(), hwnd);
            if (siblings.empty() || self == siblings.end()) {
                return;
            }
            switch (command) {
            case GW_HWNDFIRST:
                result = siblings.front();
                break;
            case GW_HWNDLAST:
                result = siblings.back();
                break;
            case GW_HWNDNEXT:
                result = std::next(self) == siblings.end() ? nullptr : *std::next(self);
                break;
            case GW_HWNDPREV:
                result = self == siblings.begin() ? nullptr : *std::prev(self);
                break;
            default:
                SetLastError(ERROR_INVALID_PARAMETER);
                break;
            }
        });
        return result;
    }

    static bool IsDescendant(HWND parent, HWND hwnd)
    {
        std::lock_guard<std::mutex> lock(Registry().mutex);
        WindowObject* window = FindLocked(hwnd);
        while (window != nullptr && window->m_parent != nullptr) {
            if (window->m_parent == parent) {
                return true;
            }
            window = FindLocked(window->m_parent);
        }
        return false;
    }

    static HWND DialogItem(HWND dialog, int id)
    {
        HWND result = nullptr;
        if (!WithWindow(dialog, [&](WindowObject& window) {
                for (HWND child : window.m_children) {
                    WindowObject* c = FindLocked(child);
                    if (c != nullptr && c->m_id == id) {
                        result = child;
                        return;
                    }
                }
            })) {
            return nullptr;
        }
        if (result == nullptr) {
            SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
        }
        return result;
    }

    static std::vector<HWND> Children(HWND parent)
    {
        std::vector<HWND> out;
        WithWindow(parent, [&](WindowObject& window) { DescendantsLocked(window, out); });
        return out;
    }

    static std::vector<HWND> TopLevel(DWORD threadId)
    {
        std::lock_guard<std::mutex> lock(Registry().mutex);
        return TopLevelLocked(threadId);
    }

    // The text of a window, read directly.
    static bool Text(HWND hwnd, std::wstring* text)
    {
        return WithWindow(hwnd, [&](WindowObject& window) { *text = window.m_text; });
    }

    static bool Style(HWND hwnd, DWORD* style)
    {
        return WithWindow(hwnd, [&](WindowObject& window) { *style = window.m_style; });
    }

    // Changes style bits; returns the old style, or nothing when the window is gone.
    static bool ChangeStyle(HWND hwnd, DWORD set, DWORD clear, DWORD* old)
    {
        return WithWindow(hwnd, [&](WindowObject& window) {
            *old = window.m_style;
            window.m_style = (window.m_style & ~clear) | set;
        });
    }

    static bool VisibleWithAncestors(HWND hwnd)
    {
        std::lock_guard<std::mutex> lock(Registry().mutex);
        WindowObject* window = FindLocked(hwnd);
        if (window == nullptr) {
            return false;
        }
        for (; window != nullptr; window = window->m_parent ? FindLocked(window->m_parent) : nullptr) {
            if (!(window->m_style & WS_VISIBLE)) {
                return false;
            }
        }
        return true;
    }

    static bool Rect(HWND hwnd, RECT* rect)
    {
        return WithWindow(hwnd, [&](WindowObject& window) { *rect = window.m_rect; });
    }

    static BOOL SetProperty(HWND hwnd, LPCWSTR name, HANDLE data)
    {
        if (name == nullptr) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        return WithWindow(hwnd, [&](WindowObject& window) { window.m_properties[PropertyKey(name)] = data; }) ? TRUE : FALSE;
    }

    static HANDLE Property(HWND hwnd, LPCWSTR name, bool remove)
    {
        HANDLE data = nullptr;
        if (name == nullptr) {
            return nullptr;
        }
        WithWindow(hwnd, [&](WindowObject& window) {
            const auto found = window.m_properties.find(PropertyKey(name));
            if (found != window.m_properties.end()) {
                data = found->second;
                if (remove) {
                    window.m_properties.erase(found);
                }
            }
        });
        return data;
    }

    static DWORD ThreadOf(HWND hwnd)
    {
        const auto window = Find(hwnd);
        return window ? window->m_threadId : 0;
    }
};

LRESULT CallProcOfWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool* valid)
{
    return WindowAccess::CallProc(hwnd, message, wParam, lParam, valid);
}

}  // namespace wren::rt

namespace wren {

WindowObject::WindowObject(HWND hwnd, DWORD threadId, std::shared_ptr<rt::WindowClassRecord> windowClass, bool messageOnly)
    : m_hwnd(hwnd), m_threadId(threadId), m_class(std::move(windowClass)), m_messageOnly(messageOnly)
{
}

WindowObject::~WindowObject() = default;

std::wstring WindowObject::ClassName() const { return m_class->name; }

bool WindowObject::IsMessageOnly() const
{
    std::lock_guard<std::mutex> lock(rt::Registry().mutex);
    return m_messageOnly;
}

bool WindowObject::IsDestroyed() const
{
    std::lock_guard<std::mutex> lock(rt::Registry().mutex);
    return m_state == State::Destroyed;
}

bool WindowObject::SetExtension(const void* key, std::shared_ptr<WindowExtension> extension)
{
    std::shared_ptr<WindowExtension> previous;  // released after the lock
    std::lock_guard<std::mutex> lock(rt::Registry().mutex);
    if (m_state == State::Destroyed) {
        return false;
    }
    if (extension) {
        previous = std::exchange(m_extensions[key], std::move(extension));
    } else if (auto found = m_extensions.find(key); found != m_extensions.end()) {
        previous = std::move(found->second);
        m_extensions.erase(found);
    }
    return true;
}

std::shared_ptr<WindowExtension> WindowObject::GetExtension(const void* key) const
{
    std::lock_guard<std::mutex> lock(rt::Registry().mutex);
    const auto found = m_extensions.find(key);
    return found == m_extensions.end() ? nullptr : found->second;
}

std::shared_ptr<WindowObject> GetWindowObject(HWND hwnd) { return rt::WindowAccess::Find(hwnd); }

}  // namespace wren

using wren::rt::WindowAccess;
using wren::rt::WindowClassRecord;
using wren::rt::Registry;

ATOM RegisterClassExW(const WNDCLASSEXW* lpwcx)
{
    if (lpwcx == nullptr || lpwcx->cbSize != sizeof(WNDCLASSEXW) || lpwcx->lpszClassName == nullptr ||
        IS_INTRESOURCE(lpwcx->lpszClassName) || lpwcx->lpszClassName[0] == L'\0' || lpwcx->cbWndExtra < 0 ||
        lpwcx->cbClsExtra < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto& r = Registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    const std::wstring key = wren::rt::Folded(lpwcx->lpszClassName);
    if (r.classes.count(key) != 0) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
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
    const WNDCLASSEXW ex{sizeof(WNDCLASSEXW), lpWndClass->style, lpWndClass->lpfnWndProc, lpWndClass->cbClsExtra,
                         lpWndClass->cbWndExtra, lpWndClass->hInstance, lpWndClass->hIcon, lpWndClass->hCursor,
                         lpWndClass->hbrBackground, lpWndClass->lpszMenuName, lpWndClass->lpszClassName, nullptr};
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
    if (record->windows > 0) {
        SetLastError(ERROR_CLASS_HAS_WINDOWS);
        return FALSE;
    }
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
    *lpwcx = WNDCLASSEXW{sizeof(WNDCLASSEXW), record->style, record->proc, record->classExtra, record->windowExtra,
                         record->instance, record->icon, record->cursor, record->background, record->menuName,
                         lpszClass, record->smallIcon};
    return record->atom;
}

static int CopyText(const std::wstring& text, LPWSTR buffer, int size)
{
    if (buffer == nullptr || size <= 0) {
        return 0;
    }
    const int copied = std::min(static_cast<int>(text.size()), size - 1);
    std::wmemcpy(buffer, text.data(), static_cast<std::size_t>(copied));
    buffer[copied] = L'\0';
    return copied;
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

HWND CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle, int X, int Y,
                     int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam)
{
    return WindowAccess::Create(dwExStyle, lpClassName, lpWindowName, dwStyle, X, Y, nWidth, nHeight, hWndParent,
                                hMenu, hInstance, lpParam);
}

BOOL DestroyWindow(HWND hWnd) { return WindowAccess::Destroy(hWnd); }

BOOL IsWindow(HWND hWnd) { return wren::GetWindowObject(hWnd) ? TRUE : FALSE; }

BOOL IsWindowUnicode(HWND hWnd) { return IsWindow(hWnd); }

HWND GetParent(HWND hWnd) { return WindowAccess::Parent(hWnd); }

HWND SetParent(HWND hWndChild, HWND hWndNewParent) { return WindowAccess::Reparent(hWndChild, hWndNewParent); }

HWND GetWindow(HWND hWnd, UINT uCmd) { return WindowAccess::Relative(hWnd, uCmd); }

BOOL IsChild(HWND hWndParent, HWND hWnd) { return WindowAccess::IsDescendant(hWndParent, hWnd) ? TRUE : FALSE; }

HWND GetDlgItem(HWND hDlg, int nIDDlgItem) { return WindowAccess::DialogItem(hDlg, nIDDlgItem); }

int GetDlgCtrlID(HWND hWnd) { return static_cast<int>(GetWindowLongPtrW(hWnd, GWLP_ID)); }

BOOL SetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPCWSTR lpString)
{
    HWND item = GetDlgItem(hDlg, nIDDlgItem);
    return item != nullptr ? SetWindowTextW(item, lpString) : FALSE;
}

UINT GetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPWSTR lpString, int cchMax)
{
    HWND item = GetDlgItem(hDlg, nIDDlgItem);
    if (item == nullptr) {
        if (lpString != nullptr && cchMax > 0) lpString[0] = L'\0';
        return 0;
    }
    return static_cast<UINT>(GetWindowTextW(item, lpString, cchMax));
}

LRESULT SendDlgItemMessageW(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    HWND item = GetDlgItem(hDlg, nIDDlgItem);
    return item != nullptr ? SendMessageW(item, Msg, wParam, lParam) : 0;
}

BOOL EnumChildWindows(HWND hWndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam)
{
    if (hWndParent == nullptr) {
        return EnumWindows(lpEnumFunc, lParam);
    }
    return WindowAccess::Enumerate(WindowAccess::Children(hWndParent), lpEnumFunc, lParam);
}

BOOL EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam)
{
    return WindowAccess::Enumerate(WindowAccess::TopLevel(0), lpEnumFunc, lParam);
}

BOOL EnumThreadWindows(DWORD dwThreadId, WNDENUMPROC lpfn, LPARAM lParam)
{
    if (dwThreadId == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return WindowAccess::Enumerate(WindowAccess::TopLevel(dwThreadId), lpfn, lParam);
}

int GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount)
{
    if (lpString != nullptr && nMaxCount > 0) {
        lpString[0] = L'\0';
    }
    const DWORD thread = WindowAccess::ThreadOf(hWnd);
    if (thread == 0) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (lpString == nullptr || nMaxCount <= 0) {
        return 0;
    }
    if (thread == GetCurrentThreadId()) {
        return static_cast<int>(SendMessageW(hWnd, WM_GETTEXT, static_cast<WPARAM>(nMaxCount), reinterpret_cast<LPARAM>(lpString)));
    }
    std::wstring text;
    WindowAccess::Text(hWnd, &text);
    return CopyText(text, lpString, nMaxCount);
}

int GetWindowTextLengthW(HWND hWnd)
{
    const DWORD thread = WindowAccess::ThreadOf(hWnd);
    if (thread == 0) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (thread == GetCurrentThreadId()) {
        return static_cast<int>(SendMessageW(hWnd, WM_GETTEXTLENGTH, 0, 0));
    }
    std::wstring text;
    WindowAccess::Text(hWnd, &text);
    return static_cast<int>(text.size());
}

BOOL SetWindowTextW(HWND hWnd, LPCWSTR lpString)
{
    if (!IsWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return SendMessageW(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString)) != 0 ? TRUE : FALSE;
}

BOOL ShowWindow(HWND hWnd, int nCmdShow)
{
    DWORD style = 0;
    if (!WindowAccess::Style(hWnd, &style)) {
        return FALSE;
    }
    const bool wasVisible = (style & WS_VISIBLE) != 0;
    const bool visible = nCmdShow != SW_HIDE;
    if (visible != wasVisible) {
        SendMessageW(hWnd, WM_SHOWWINDOW, visible ? TRUE : FALSE, 0);
        DWORD old = 0;
        WindowAccess::ChangeStyle(hWnd, visible ? WS_VISIBLE : 0, visible ? 0 : WS_VISIBLE, &old);
    }
    return wasVisible ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hWnd) { return WindowAccess::VisibleWithAncestors(hWnd) ? TRUE : FALSE; }

BOOL EnableWindow(HWND hWnd, BOOL bEnable)
{
    DWORD old = 0;
    if (!WindowAccess::ChangeStyle(hWnd, bEnable ? 0 : WS_DISABLED, bEnable ? WS_DISABLED : 0, &old)) {
        return FALSE;
    }
    const bool wasDisabled = (old & WS_DISABLED) != 0;
    if (wasDisabled == (bEnable != FALSE)) {
        SendMessageW(hWnd, WM_ENABLE, bEnable ? TRUE : FALSE, 0);
    }
    return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hWnd)
{
    DWORD style = 0;
    return WindowAccess::Style(hWnd, &style) && !(style & WS_DISABLED) ? TRUE : FALSE;
}

LONG_PTR GetWindowLongPtrW(HWND hWnd, int nIndex) { return WindowAccess::GetLong(hWnd, nIndex, sizeof(LONG_PTR)); }

LONG_PTR SetWindowLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong)
{
    return WindowAccess::SetLong(hWnd, nIndex, dwNewLong, sizeof(LONG_PTR));
}

LONG GetWindowLongW(HWND hWnd, int nIndex) { return static_cast<LONG>(WindowAccess::GetLong(hWnd, nIndex, sizeof(LONG))); }

LONG SetWindowLongW(HWND hWnd, int nIndex, LONG dwNewLong)
{
    return static_cast<LONG>(WindowAccess::SetLong(hWnd, nIndex, dwNewLong, sizeof(LONG)));
}

DWORD GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId)
{
    const DWORD thread = WindowAccess::ThreadOf(hWnd);
    if (thread == 0) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (lpdwProcessId != nullptr) {
        *lpdwProcessId = static_cast<DWORD>(::getpid());
    }
    return thread;
}

BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL)
{
    return WindowAccess::Reposition(hWnd, RECT{X, Y, X + nWidth, Y + nHeight}, true, true);
}

BOOL SetWindowPos(HWND hWnd, HWND, int X, int Y, int cx, int cy, UINT uFlags)
{
    if (!WindowAccess::Reposition(hWnd, RECT{X, Y, X + cx, Y + cy}, !(uFlags & SWP_NOMOVE), !(uFlags & SWP_NOSIZE))) {
        return FALSE;
    }
    if (uFlags & SWP_SHOWWINDOW) {
        ShowWindow(hWnd, SW_SHOWNA);
    } else if (uFlags & SWP_HIDEWINDOW) {
        ShowWindow(hWnd, SW_HIDE);
    }
    return TRUE;
}

BOOL GetWindowRect(HWND hWnd, LPRECT lpRect)
{
    if (lpRect == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return WindowAccess::Rect(hWnd, lpRect) ? TRUE : FALSE;
}

BOOL GetClientRect(HWND hWnd, LPRECT lpRect)
{
    RECT rect{};
    if (lpRect == nullptr || !WindowAccess::Rect(hWnd, &rect)) {
        return FALSE;
    }
    *lpRect = RECT{0, 0, rect.right - rect.left, rect.bottom - rect.top};
    return TRUE;
}

BOOL SetPropW(HWND hWnd, LPCWSTR lpString, HANDLE hData) { return WindowAccess::SetProperty(hWnd, lpString, hData); }

HANDLE GetPropW(HWND hWnd, LPCWSTR lpString) { return WindowAccess::Property(hWnd, lpString, false); }

HANDLE RemovePropW(HWND hWnd, LPCWSTR lpString) { return WindowAccess::Property(hWnd, lpString, true); }

LRESULT CallWindowProcW(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    if (lpPrevWndFunc == nullptr) {
        return 0;
    }
    return lpPrevWndFunc(hWnd, Msg, wParam, lParam);
}

LRESULT DefWindowProcW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    return WindowAccess::DefaultProc(hWnd, Msg, wParam, lParam);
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
    if (const auto found = r.messages.find(key); found != r.messages.end()) {
        return found->second;
    }
    if (r.nextMessage > 0xFFFF) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    const UINT message = r.nextMessage++;
    r.messages.emplace(key, message);
    return message;
}
