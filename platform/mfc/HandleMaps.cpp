/*
 * Finds the C++ object that belongs to a Win32 handle. Permanent windows are looked up by thread
 * and handle under a mutex, while temporary wrappers are made on the first request and found again
 * in the calling thread's own maps, without a lock. Since the wrappers don't own their handles,
 * each is emptied before its base destructor can act on the handle. A per-thread message hook,
 * installed on request, also gives windows a chance to consume messages before they are
 * dispatched.
 */
#include "platform/mfc/HandleMaps.h"

#include "platform/mfc/Gdi.h"
#include "platform/mfc/Wnd.h"
#include "platform/text/Utf8.h"

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace wren::mfc {
namespace {

// Holds plain pointers and owns no window object; an object has to be removed before it dies.
struct PermanentMaps {
    std::mutex mutex;
    std::unordered_map<DWORD, std::unordered_map<HWND, CWnd*>> byThread;
};

PermanentMaps& Permanent()
{
    // Never freed, so window objects destroyed during process exit can still reach the table and
    // its mutex.
    static auto* maps = new PermanentMaps;
    return *maps;
}

// A window wrapper that the map owns; it must not destroy or detach the window it wraps.
class TemporaryWnd : public CWnd {
public:
    explicit TemporaryWnd(HWND hwnd) { m_hWnd = hwnd; }
    // Runs before the CWnd destructor, which therefore finds no window to act on.
    ~TemporaryWnd() override { m_hWnd = nullptr; }
};

class TemporaryDc : public CDC {
public:
    explicit TemporaryDc(HDC hdc)
    {
        m_hDC = hdc;
        m_temporary = true;
    }
    ~TemporaryDc() override { m_hDC = nullptr; }
};

// Wrappers from the typed-window and object maps come from a caller's factory and have ordinary
// destructors, so their handles are cleared by loops. The plain window and DC wrappers clear their
// own.
struct Temporaries {
    std::unordered_map<HWND, std::unique_ptr<CWnd>> windows;
    std::map<std::pair<HWND, const CRuntimeClass*>, std::unique_ptr<CWnd>> typedWindows;
    std::unordered_map<HDC, std::unique_ptr<CDC>> dcs;
    std::unordered_map<HMENU, std::unique_ptr<CMenu>> menus;
    std::unordered_map<HGDIOBJ, std::unique_ptr<CGdiObject>> objects;
    HHOOK preTranslateHook = nullptr;

    ~Temporaries()
    {
        if (preTranslateHook != nullptr) {
            UnhookWindowsHookEx(preTranslateHook);
        }
        for (auto& [handle, object] : objects) {
            object->m_hObject = nullptr;
        }
        for (auto& [key, window] : typedWindows) {
            window->m_hWnd = nullptr;
        }
    }
};

thread_local Temporaries t_temporaries;
thread_local bool t_inPreTranslate = false;

// Acts only on messages being removed from the queue, so one that is merely peeked at isn't
// translated twice. The flag keeps a message loop run inside a handler from entering the walk
// again.
LRESULT CALLBACK PreTranslateHook(int code, WPARAM wParam, LPARAM lParam)
{
    auto* msg = reinterpret_cast<MSG*>(lParam);
    if (code == HC_ACTION && wParam == PM_REMOVE && msg != nullptr && msg->hwnd != nullptr && !t_inPreTranslate) {
        t_inPreTranslate = true;
        const BOOL consumed = CWnd::WalkPreTranslateTree(nullptr, msg);
        t_inPreTranslate = false;
        if (consumed) {
            // The message has already left the queue and can't be withdrawn, so it is turned into
            // WM_NULL, which the loop then dispatches without effect.
            msg->message = WM_NULL;
        }
    }
    return CallNextHookEx(t_temporaries.preTranslateHook, code, wParam, lParam);
}

}  // namespace

CWnd* LookUpPermanent(DWORD thread, HWND hwnd)
{
    PermanentMaps& maps = Permanent();
    std::lock_guard<std::mutex> lock(maps.mutex);
    const auto map = maps.byThread.find(thread);
    if (map == maps.byThread.end()) {
        return nullptr;
    }
    const auto found = map->second.find(hwnd);
    return found != map->second.end() ? found->second : nullptr;
}

bool AddPermanent(HWND hwnd, CWnd* window)
{
    PermanentMaps& maps = Permanent();
    std::lock_guard<std::mutex> lock(maps.mutex);
    // emplace keeps an existing entry, so a second object for the same handle is refused and
    // doesn't replace the first.
    return maps.byThread[GetCurrentThreadId()].emplace(hwnd, window).second;
}

void RemovePermanent(DWORD thread, HWND hwnd, const CWnd* window)
{
    PermanentMaps& maps = Permanent();
    std::lock_guard<std::mutex> lock(maps.mutex);
    const auto map = maps.byThread.find(thread);
    if (map == maps.byThread.end()) {
        return;
    }
    const auto found = map->second.find(hwnd);
    // Compares the object too, so a late removal can't drop an entry that another object now holds
    // for the same handle value.
    if (found != map->second.end() && found->second == window) {
        map->second.erase(found);
    }
    // Drops a thread's map with its last window, so finished threads leave nothing behind.
    if (map->second.empty()) {
        maps.byThread.erase(map);
    }
}

CWnd* TemporaryWindow(HWND hwnd)
{
    auto& slot = t_temporaries.windows[hwnd];
    if (!slot) {
        slot = std::make_unique<TemporaryWnd>(hwnd);
    }
    return slot.get();
}

CWnd* TemporaryWindowOf(HWND hwnd, const CRuntimeClass* kind, CWnd* (*make)())
{
    // The class is part of the key, so one window can have several wrappers of different types,
    // and make runs once for each pair.
    auto& slot = t_temporaries.typedWindows[{hwnd, kind}];
    if (!slot) {
        slot.reset(make());
        slot->m_hWnd = hwnd;
    }
    return slot.get();
}

CDC* TemporaryDC(HDC hdc)
{
    auto& slot = t_temporaries.dcs[hdc];
    if (!slot) {
        slot = std::make_unique<TemporaryDc>(hdc);
    }
    return slot.get();
}

CMenu* TemporaryMenu(HMENU menu)
{
    auto& slot = t_temporaries.menus[menu];
    if (!slot) {
        slot = std::make_unique<CMenu>(menu);
    }
    return slot.get();
}

// Keyed by handle alone: the first call's make fixes the wrapper's class until the map is cleared.
CGdiObject* TemporaryGdiObject(HGDIOBJ handle, CGdiObject* (*make)())
{
    auto& slot = t_temporaries.objects[handle];
    if (!slot) {
        slot.reset(make());
        slot->m_hObject = handle;
    }
    return slot.get();
}

// Invalidates every pointer the Temporary functions returned on this thread; the message hook
// stays installed.
void DeleteTemporaries()
{
    t_temporaries.windows.clear();
    for (auto& [key, window] : t_temporaries.typedWindows) {
        window->m_hWnd = nullptr;  // a wrapper: the window is someone else's
    }
    t_temporaries.typedWindows.clear();
    t_temporaries.dcs.clear();
    t_temporaries.menus.clear();
    for (auto& [handle, object] : t_temporaries.objects) {
        object->m_hObject = nullptr;  // the handle belongs to someone else
    }
    t_temporaries.objects.clear();
}

void EnsurePreTranslateHook()
{
    // Repeated calls install one hook for each thread; after a failed attempt the handle is still
    // null, so the next call tries again.
    if (t_temporaries.preTranslateHook == nullptr) {
        t_temporaries.preTranslateHook =
            SetWindowsHookExW(WH_GETMESSAGE, &PreTranslateHook, nullptr, GetCurrentThreadId());
    }
}

void Log(const std::wstring& text) { std::fprintf(stderr, "wren mfc: %s\n", utf8::FromWide(text).c_str()); }

}  // namespace wren::mfc
