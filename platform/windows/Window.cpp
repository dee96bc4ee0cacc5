// Headless windows: the registry, creation and destruction, calls of window procedures.

#include "platform/windows/WindowInternal.h"

#include "platform/threading/SyncCore.h"
#include "platform/threading/ThreadState.h"
#include "platform/windows/MessageQueue.h"

#include <cwchar>
#include <cwctype>
#include <utility>

namespace wren::rt {
namespace {

// Keeps a process-wide table from handle to window object and runs a window's life from creation
// to removal. Creation enters the object in the table under the registry lock, then drops the lock
// and sends the creation messages, so a procedure can already use its handle. Destruction works on
// the window's own thread: it marks a subtree under the lock, calls the procedures without it,
// then forgets the windows one by one. Work that belongs to another thread is posted there as a
// closure. Functions ending in Locked expect the caller to hold the registry mutex, while Find,
// Forget, Create, Destroy and CallProc take it themselves.
thread_local bool t_windowExitRegistered = false;

// The default argument is evaluated at the call, so the recorded location is that of the caller
// and not of this helper.
void PostClosure(DWORD threadId, std::function<void()> fn, const char* name,
                 std::source_location where = std::source_location::current())
{
    const auto item = ClosureItem(std::move(fn), name, where);
    // Cleared before the item is handed over, because the other thread may pick it up at once.
    item->waited = false;
    // A thread that has ended has taken its windows along: nothing is left to do then.
    (void)SendToThread(threadId, item, kNoDeadline);
}

}  // namespace

WindowRegistry& Registry()
{
    // Allocated once and not deleted, so threads that end late, during static destruction, still
    // find a usable table and mutex.
    static auto* registry = new WindowRegistry;
    return *registry;
}

// Makes class lookup ignore case: "Button" and "BUTTON" both give "button". Keys of the class map
// must be folded the same way, or FindClassLocked misses them.
std::wstring Folded(std::wstring_view text)
{
    std::wstring out(text);
    for (wchar_t& c : out) {
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    }
    return out;
}

// Returns the number of characters copied, without the terminator. With "hello" and size 4, min(5,
// 3) copies "hel", puts the terminator at index 3 and returns 3. With size 1 it writes just the
// terminator and returns 0; a null buffer or a size below 1 leaves the memory untouched.
int CopyText(const std::wstring& text, LPWSTR buffer, int size)
{
    if (buffer == nullptr || size <= 0) {
        return 0;
    }
    const int copied = std::min(static_cast<int>(text.size()), size - 1);
    std::wmemcpy(buffer, text.data(), static_cast<std::size_t>(copied));
    buffer[copied] = L'\0';
    return copied;
}

// Under the registry lock: the live window, or null.
WindowObject* WindowAccess::FindLocked(HWND hwnd)
{
    // A window in state Destroying is still found, so its procedure can use the handle during
    // WM_DESTROY and WM_NCDESTROY. The raw pointer is good while the lock is held; to keep the
    // object longer, take a shared_ptr.
    const auto found = Registry().windows.find(reinterpret_cast<std::uintptr_t>(hwnd));
    if (found == Registry().windows.end() || found->second->m_state == State::Destroyed) {
        return nullptr;
    }
    return found->second.get();
}

// Takes the registry mutex, which is not recursive, so code already holding it must use
// FindLocked. The result keeps the object in memory, but the window may be destroyed as soon as
// the lock is dropped.
std::shared_ptr<WindowObject> WindowAccess::Find(HWND hwnd)
{
    std::lock_guard<std::mutex> lock(Registry().mutex);
    const auto found = Registry().windows.find(reinterpret_cast<std::uintptr_t>(hwnd));
    if (found == Registry().windows.end() || found->second->m_state == State::Destroyed) {
        return nullptr;
    }
    return found->second;
}

std::shared_ptr<WindowClassRecord> WindowAccess::FindClassLocked(LPCWSTR name)
{
    WindowRegistry& r = Registry();
    // Tested before IS_INTRESOURCE, which would accept null as atom 0.
    if (name == nullptr) {
        return nullptr;
    }
    // A pointer value below 65536 is an atom, not an address, so it must not be read as a string.
    // Atoms are looked up in their own map, names in the folded one.
    if (IS_INTRESOURCE(name)) {
        const auto atom = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name));
        if (name == WC_DIALOG) {
            // The dialog class keeps its Windows atom: WC_DIALOG names "#32770".
            const auto dialog = r.classes.find(L"#32770");
            return dialog == r.classes.end() ? nullptr : dialog->second;
        }
        const auto found = r.classAtoms.find(atom);
        return found == r.classAtoms.end() ? nullptr : found->second;
    }
    const auto found = r.classes.find(Folded(name));
    return found == r.classes.end() ? nullptr : found->second;
}

// Under the registry lock: the window and its descendants, parents before children.
void WindowAccess::SubtreeLocked(WindowObject& window, std::vector<std::shared_ptr<WindowObject>>& out)
{
    // at() throws for a handle that is not in the table, so the window must still be registered.
    // For A with children B and C, and D below B, the order is A, B, D, C; Destroy relies on it
    // and walks it backwards to get children first.
    out.push_back(Registry().windows.at(reinterpret_cast<std::uintptr_t>(window.m_hwnd)));
    for (HWND child : window.m_children) {
        if (WindowObject* c = FindLocked(child)) {
            SubtreeLocked(*c, out);
        }
    }
}

// Undoes both halves of the link: the entry in the parent's child list and the window's own
// m_parent. A window without a parent is left as it is, and the owner link is not touched.
void WindowAccess::RemoveFromParentLocked(WindowObject& window)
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
void WindowAccess::ForgetLocked(WindowObject& window, std::vector<std::shared_ptr<WindowExtension>>& released)
{
    // Set first, so that FindLocked treats the window as gone during the steps that follow.
    window.m_state = State::Destroyed;
    RemoveFromParentLocked(window);
    // Children still attached outlive this call as windows without a parent; otherwise their
    // m_parent would name a handle that is no longer in the table.
    for (HWND child : window.m_children) {
        const auto found = Registry().windows.find(reinterpret_cast<std::uintptr_t>(child));
        if (found != Registry().windows.end()) {
            found->second->m_parent = nullptr;
        }
    }
    window.m_children.clear();
    window.m_properties.clear();
    // Moved out and not destroyed here: an extension's destructor may call back into functions
    // that lock the registry, which would deadlock.
    for (auto& [key, extension] : window.m_extensions) {
        released.push_back(std::move(extension));
    }
    window.m_extensions.clear();
    window.m_surface.reset();
    ForgetInputLocked(window.m_hwnd);
    {
        // The sync mutex is taken while the registry mutex is held. Code that needs both must keep
        // this order, or two threads can block each other.
        SyncGuard sync(SyncMutex());
        SetPaintPendingLocked(window.m_threadId, window.m_hwnd, 0, false);
    }
    // Balances the increment in Create, so the class record counts its existing windows.
    --window.m_class->windows;
    // Must stay last: the table may hold the final reference, and then the object dies here.
    // Callers that use the window afterwards need a shared_ptr of their own.
    Registry().windows.erase(reinterpret_cast<std::uintptr_t>(window.m_hwnd));
}

void WindowAccess::Forget(WindowObject& window)
{
    // Declared outside the locked block, so the extensions are released when the function returns,
    // after the mutex is free.
    std::vector<std::shared_ptr<WindowExtension>> released;
    {
        std::lock_guard<std::mutex> lock(Registry().mutex);
        // Makes a second call harmless, for example when a procedure's own actions already got the
        // window forgotten.
        if (window.m_state == State::Destroyed) {
            return;
        }
        ForgetLocked(window, released);
    }
    // Still reads the window after its table entry is gone, so the caller has to hold a reference
    // across the call.
    KillTimersOfWindow(window.m_hwnd);
}

// The thread ends: its windows go without messages (the thread can no longer run their
// procedures); children of other threads are destroyed on their own threads.
void WindowAccess::DestroyThreadWindows(DWORD threadId)
{
    std::vector<std::shared_ptr<WindowExtension>> released;
    std::vector<std::pair<DWORD, HWND>> foreignChildren;
    // Holds references while ForgetLocked erases the table entries, and lets the objects be
    // destroyed after the lock is released. It also avoids erasing from the map while iterating
    // over it.
    std::vector<std::shared_ptr<WindowObject>> mine;
    {
        std::lock_guard<std::mutex> lock(Registry().mutex);
        for (const auto& [value, window] : Registry().windows) {
            if (window->m_threadId == threadId) {
                mine.push_back(window);
            }
        }
        // Collected before anything is forgotten, since ForgetLocked clears the child lists that
        // are read here.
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
    // Posted after the lock is released. By now these children have no parent, so each is
    // destroyed on its thread as the root of its own subtree.
    for (const auto& [thread, child] : foreignChildren) {
        PostClosure(
            thread, [child = child] { DestroyWindow(child); }, "DestroyWindow of a child");
    }
}

// The flag is thread-local, so a thread registers its cleanup once, however many windows it
// creates. The thread id is captured now and passed to DestroyThreadWindows at exit.
void WindowAccess::EnsureThreadExitAction()
{
    if (t_windowExitRegistered) {
        return;
    }
    t_windowExitRegistered = true;
    const DWORD self = CurrentThreadId();
    AtCurrentThreadExit(kExitOrderWindows, [self] { DestroyThreadWindows(self); });
}

// WM_PARENTNOTIFY about a child window to its ancestors, up to the first window that is no child
// or was made with WS_EX_NOPARENTNOTIFY (sent to those of this thread, queued for others).
void WindowAccess::NotifyParents(HWND hwnd, UINT event)
{
    // The id of the window that was created goes into every notification, also those to higher
    // ancestors; it is not replaced on the way up.
    const auto id = static_cast<WORD>(GetWindowLongPtrW(hwnd, GWLP_ID));
    for (HWND window = hwnd; window != nullptr;) {
        DWORD style = 0;
        DWORD exStyle = 0;
        HWND parent = nullptr;
        // The fields are copied out first and the message is sent afterwards, because a receiving
        // procedure may itself change or destroy windows. If the lookup fails, the walk ends.
        if (!WithWindow(window, [&](WindowObject& w) {
                style = w.m_style;
                exStyle = w.m_exStyle;
                parent = w.m_parent;
            })) {
            return;
        }
        if (!(style & WS_CHILD) || (exStyle & WS_EX_NOPARENTNOTIFY) || parent == nullptr) {
            return;
        }
        // A parent of another thread hears it without this thread waiting for it.
        SendNotifyMessageW(parent, WM_PARENTNOTIFY, MAKEWPARAM(event, id), reinterpret_cast<LPARAM>(hwnd));
        // For a button in a child panel of a top-level window, the panel is told first, then the
        // top-level window; the next round stops there because that window lacks WS_CHILD.
        window = parent;
    }
}

HWND WindowAccess::Create(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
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
        // HWND_MESSAGE is a marker and not a real handle, so it is not looked up. Other non-null
        // parents must be live, and WS_CHILD without a parent is refused. These checks come before
        // a handle is used up.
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
        // Handles grow by 4 and are not taken back on failure, so a stale handle does not soon
        // name a new window. Destroy also uses the growing values to sort by age.
        hwnd = reinterpret_cast<HWND>(r.nextHandle);
        r.nextHandle += 4;
        std::shared_ptr<WindowObject> window(new WindowObject(hwnd, CurrentThreadId(), windowClass, messageOnly));
        window->m_state = State::Alive;
        window->m_style = style & ~WS_VISIBLE;  // shown after WM_CREATE
        window->m_exStyle = exStyle;
        window->m_instance = instance;
        window->m_proc = windowClass->proc;
        window->m_extraBytes.assign(static_cast<std::size_t>(std::max(0, windowClass->windowExtra)), 0);
        // CW_USEDEFAULT counts as 0 for position and size alike. With x = 10 and width = 100 the
        // rectangle runs from 10 to 110; with a default x and width 200, from 0 to 200.
        window->m_rect = RECT{x == CW_USEDEFAULT ? 0 : x, y == CW_USEDEFAULT ? 0 : y,
                              (x == CW_USEDEFAULT ? 0 : x) + (width == CW_USEDEFAULT ? 0 : width),
                              (y == CW_USEDEFAULT ? 0 : y) + (height == CW_USEDEFAULT ? 0 : height)};
        // Windows made with scroll-bar styles show their bars, range 0 to 100.
        for (int bar : {SB_HORZ, SB_VERT}) {
            window->m_scroll[bar] = SCROLLINFO{sizeof(SCROLLINFO), 0, 0, 100, 0, 0, 0};
            window->m_scrollShown[bar] = (style & (bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL)) != 0;
        }
        // Children are ordered in their parent's child list instead. Other windows enter the
        // z-order at the front, which is the top; message-only windows take no part in it.
        if (!messageOnly && !(parentWindow != nullptr && (style & WS_CHILD))) {
            r.zOrder.insert(r.zOrder.begin(), hwnd);
        }
        if (parentWindow != nullptr) {
            // A parent given without WS_CHILD becomes the owner: no entry in a child list, but
            // Destroy finds the window through m_owner. The menu argument serves as the control id
            // for children.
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
    // Registered before the first message is sent, so windows are cleaned up even if a procedure
    // ends the thread.
    EnsureThreadExitAction();

    // The structure lists the arguments in reverse order, height before width and y before x. It
    // carries them as the caller gave them, including CW_USEDEFAULT and WS_VISIBLE, unlike the
    // values stored in the window.
    CREATESTRUCTW create{param,     instance, menu, messageOnly ? nullptr : parent, height,
                         width,     y,        x,    static_cast<LONG>(style),       windowName,
                         className, exStyle};
    // The lock is free from here on, since the procedures call functions that take it. A zero
    // answer ends creation with WM_NCDESTROY alone, without WM_DESTROY; the handle is looked up
    // again because the procedure may have destroyed the window already.
    if (SendMessageW(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create)) == 0) {
        if (IsWindow(hwnd)) {
            SendMessageW(hwnd, WM_NCDESTROY, 0, 0);
            if (auto window = Find(hwnd)) {
                Forget(*window);
            }
        }
        return nullptr;
    }
    // Here the window counts as created, so refusal goes through the full destruction, with
    // WM_DESTROY and the subtree.
    if (SendMessageW(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    if (!IsWindow(hwnd)) {
        return nullptr;  // destroyed while being created
    }
    RECT client{};
    GetClientRect(hwnd, &client);
    SendMessageW(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
    SendMessageW(hwnd, WM_MOVE, 0, MAKELPARAM(x == CW_USEDEFAULT ? 0 : x, y == CW_USEDEFAULT ? 0 : y));
    if (IsWindow(hwnd) && !messageOnly) {
        NotifyParents(hwnd, WM_CREATE);
    }
    // Made visible: shown as ShowWindow shows, a top-level window activated.
    if (IsWindow(hwnd) && (style & WS_VISIBLE)) {
        ShowWindow(hwnd, SW_SHOW);
    }
    // Asked once more, because a handler run by the size, move, notify or show steps may have
    // destroyed the window.
    return IsWindow(hwnd) ? hwnd : nullptr;
}

BOOL WindowAccess::Destroy(HWND hwnd)
{
    const DWORD self = CurrentThreadId();
    std::vector<std::shared_ptr<WindowObject>> subtree;
    std::vector<HWND> owned;
    std::vector<std::pair<DWORD, HWND>> foreign;
    HWND uncoverParent = nullptr;
    RECT uncovered{};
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
        // A procedure that calls DestroyWindow on its own window during WM_DESTROY ends up here
        // and gets success, without a second round of messages.
        if (window->m_state == State::Destroying) {
            return TRUE;
        }
        // A visible child leaves its parent to show again where it was.
        if (WindowObject* parent = ParentLocked(*window); parent != nullptr && VisibleLocked(*window)) {
            uncoverParent = parent->m_hwnd;
            uncovered = window->m_rect;
            const RECT client = ClientAreaLocked(*parent);
            OffsetRect(&uncovered, client.left, client.top);
        }
        for (const auto& [value, other] : Registry().windows) {
            if (other->m_owner == hwnd && other->m_state == State::Alive) {
                owned.push_back(other->m_hwnd);
            }
        }
    }
    // Ascending handles mean creation order, so owned windows go oldest first, whatever order the
    // table yields. They are destroyed before this window gets its own messages.
    std::sort(owned.begin(), owned.end());
    for (HWND o : owned) {
        if (auto ownedWindow = Find(o)) {
            if (ownedWindow->m_threadId == self) {
                DestroyWindow(o);
            } else {
                PostClosure(
                    ownedWindow->m_threadId, [o] { DestroyWindow(o); }, "DestroyWindow of an owned window");
            }
        }
    }
    {
        std::lock_guard<std::mutex> lock(Registry().mutex);
        // Looked up afresh: the procedures of the owned windows ran without the lock, and the
        // earlier pointer may be stale.
        WindowObject* window = FindLocked(hwnd);
        if (window == nullptr) {
            return TRUE;  // an owned window's destruction took it along
        }
        SubtreeLocked(*window, subtree);
        // Children of other threads leave the tree now and are destroyed on their threads,
        // together with whatever hangs below them.
        for (const auto& w : subtree) {
            // Picks just the topmost foreign window of a branch. If a child and its grandchild
            // both belong to another thread, the child is listed and takes the grandchild with it
            // there.
            if (w->m_threadId != self && w->m_parent != nullptr && FindLocked(w->m_parent)->m_threadId == self) {
                foreign.emplace_back(w->m_threadId, w->m_hwnd);
            }
        }
        for (const auto& [thread, child] : foreign) {
            RemoveFromParentLocked(*FindLocked(child));
        }
        std::vector<std::shared_ptr<WindowObject>> local;
        for (const auto& w : subtree) {
            // Walks up the parents to see whether the window still hangs below hwnd. For a branch
            // just detached the walk ends at null, so even a window of this thread below a foreign
            // child is left to that child's destruction.
            bool stillBelow = w->m_hwnd == hwnd;
            for (HWND p = w->m_parent; p != nullptr && !stillBelow;) {
                stillBelow = p == hwnd;
                WindowObject* pw = FindLocked(p);
                p = pw != nullptr ? pw->m_parent : nullptr;
            }
            if (stillBelow && w->m_threadId == self && w->m_state == State::Alive) {
                // Set for the whole subtree before any message goes out, so nested DestroyWindow
                // calls on its members return at once.
                w->m_state = State::Destroying;
                local.push_back(w);
            }
        }
        subtree.swap(local);
    }
    for (const auto& [thread, child] : foreign) {
        PostClosure(
            thread, [child = child] { DestroyWindow(child); }, "DestroyWindow of a child");
    }
    // WM_DESTROY runs from parent to child, while all these windows are still registered. The
    // references in subtree keep the objects alive even if a procedure makes one disappear from
    // the table.
    for (const auto& w : subtree) {
        bool valid = false;
        CallProcOfWindow(w->m_hwnd, WM_DESTROY, 0, 0, &valid);
    }
    // Children first, so a parent is forgotten after its descendants have had their last message.
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
        bool valid = false;
        CallProcOfWindow((*it)->m_hwnd, WM_NCDESTROY, 0, 0, &valid);
        Forget(**it);
    }
    // Done last, when the child is out of the tree and the parent can be painted without it. The
    // parent may have been destroyed meanwhile by one of the procedures.
    if (uncoverParent != nullptr && IsWindow(uncoverParent)) {
        const gdi::Region area(uncovered);
        Redraw(uncoverParent, nullptr, &area, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    }
    return TRUE;
}

// Refuses a window of another thread, as procedures run on the thread that made the window. The
// valid flag separates that case from a procedure that really returned 0.
LRESULT WindowAccess::CallProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool* valid)
{
    WNDPROC proc = nullptr;
    {
        std::lock_guard<std::mutex> lock(Registry().mutex);
        WindowObject* window = FindLocked(hwnd);
        if (window == nullptr || window->m_threadId != CurrentThreadId()) {
            *valid = false;
            return 0;
        }
        // Copied so the call can be made without the lock. A procedure replaced while this message
        // is being handled takes effect with the next one.
        proc = window->m_proc;
    }
    *valid = true;
    return proc != nullptr ? proc(hwnd, message, wParam, lParam) : DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT CallProcOfWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool* valid)
{
    return WindowAccess::CallProc(hwnd, message, wParam, lParam, valid);
}

}  // namespace wren::rt

namespace wren {

WindowObject::WindowObject(HWND hwnd, DWORD threadId, std::shared_ptr<rt::WindowClassRecord> windowClass,
                           bool messageOnly)
    : m_hwnd(hwnd), m_threadId(threadId), m_class(std::move(windowClass)), m_messageOnly(messageOnly)
{}

WindowObject::~WindowObject() = default;

// Works for a destroyed window as well, because the object keeps its reference to the class
// record.
std::wstring WindowObject::ClassName() const { return m_class->name; }

bool WindowObject::IsMessageOnly() const
{
    std::lock_guard<std::mutex> lock(rt::Registry().mutex);
    return m_messageOnly;
}

// Meant for holders of a shared_ptr, whose object can outlive the window. It stays false while the
// window is in state Destroying.
bool WindowObject::IsDestroyed() const
{
    std::lock_guard<std::mutex> lock(rt::Registry().mutex);
    return m_state == State::Destroyed;
}

bool WindowObject::SetExtension(const void* key, std::shared_ptr<WindowExtension> extension)
{
    // Locals are destroyed in reverse order, so the lock, declared second, is released before the
    // old extension is.
    std::shared_ptr<WindowExtension> previous;  // released after the lock
    std::lock_guard<std::mutex> lock(rt::Registry().mutex);
    // Refused because ForgetLocked has already emptied the map, and nothing would release a later
    // entry before the object itself dies.
    if (m_state == State::Destroyed) {
        return false;
    }
    // A null extension means removal, which also succeeds when the key has no entry.
    if (extension) {
        previous = std::exchange(m_extensions[key], std::move(extension));
    } else if (auto found = m_extensions.find(key); found != m_extensions.end()) {
        previous = std::move(found->second);
        m_extensions.erase(found);
    }
    return true;
}

// Keys are compared by address, not by content. After destruction the map is empty and the result
// is null, but an extension fetched earlier lives on as long as its holder keeps it.
std::shared_ptr<WindowExtension> WindowObject::GetExtension(const void* key) const
{
    std::lock_guard<std::mutex> lock(rt::Registry().mutex);
    const auto found = m_extensions.find(key);
    return found == m_extensions.end() ? nullptr : found->second;
}

std::shared_ptr<WindowObject> GetWindowObject(HWND hwnd) { return rt::WindowAccess::Find(hwnd); }

}  // namespace wren

using wren::rt::WindowAccess;

HWND CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle, int X, int Y,
                     int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam)
{
    return WindowAccess::Create(dwExStyle, lpClassName, lpWindowName, dwStyle, X, Y, nWidth, nHeight, hWndParent, hMenu,
                                hInstance, lpParam);
}

BOOL DestroyWindow(HWND hWnd) { return WindowAccess::Destroy(hWnd); }

// Stays TRUE during WM_DESTROY and WM_NCDESTROY and turns FALSE once the window is forgotten. The
// answer can be outdated at once if another thread owns the window.
BOOL IsWindow(HWND hWnd) { return wren::GetWindowObject(hWnd) ? TRUE : FALSE; }

// Every live window counts as Unicode, so the answer depends on existence alone.
BOOL IsWindowUnicode(HWND hWnd) { return IsWindow(hWnd); }

// Calls the given procedure directly, with no lookup of the window and no check of its thread.
// This lets a replacement procedure pass messages on to the one it replaced; a null procedure
// yields 0.
LRESULT CallWindowProcW(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    if (lpPrevWndFunc == nullptr) {
        return 0;
    }
    return lpPrevWndFunc(hWnd, Msg, wParam, lParam);
}
