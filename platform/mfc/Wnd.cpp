/*
 * Ties CWnd objects to Win32 windows and routes the windows' messages to handlers found in message
 * maps. A window is bound by an entry in a handle map kept per thread, and subclassing also puts
 * AfxWndProc in place of its procedure. From there a message passes through WindowProc and
 * OnWndMsg to DispatchToMap; what no handler takes goes to the window's earlier procedure.
 * AfxWndProc records the message in a thread-local, which Default and the reflection of control
 * messages to child objects read back. During creation a thread hook subclasses the new window
 * early, and WM_NCDESTROY ends the binding, with PostNcDestroy as the last step. Much of the rest
 * forwards to Win32 and turns returned handles into objects.
 */
#include "platform/mfc/Wnd.h"

#include "platform/mfc/Controls.h"
#include "platform/mfc/Gdi.h"
#include "platform/mfc/HandleMaps.h"
#include "platform/mfc/ModuleState.h"
#include "platform/windows/WindowObject.h"

#include <algorithm>
#include <mutex>
#include <vector>

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)
IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

const CWnd CWnd::wndTop(HWND_TOP);
const CWnd CWnd::wndBottom(HWND_BOTTOM);
const CWnd CWnd::wndTopMost(HWND_TOPMOST);
const CWnd CWnd::wndNoTopMost(HWND_NOTOPMOST);

namespace {

// The procedure a subclassed window had, kept with the window so that it still reaches it when
// its object was detached without UnsubclassWindow.
constexpr wchar_t kSuperProcProperty[] = L"WrenMfcSuperProc";
constexpr wchar_t kDefaultClass[] = L"AfxWnd";

// The message being handled on this thread (Default and GetCurrentMessage read it).
thread_local MSG t_currentMessage{};

// Objects whose CreateEx runs on this thread and whose window has not had its first message.
struct PendingCreations {
    // Used as a stack: when one creation starts inside another, the innermost object is at the
    // back and is matched with a window first.
    std::vector<CWnd*> objects;
    int guards = 0;  // live PendingCreation objects: the hook stays while there is one
    HHOOK hook = nullptr;
};
thread_local PendingCreations t_pending;

struct FactoryHolder {
    std::mutex mutex;
    wren::ActiveXSiteFactory factory;
};

// The holder is allocated once and never deleted, so it stays usable while other static objects
// are being destroyed.
FactoryHolder& ControlFactory()
{
    static auto* holder = new FactoryHolder;
    return *holder;
}

// Takes a window's entry out of the permanent map when the window is gone, also for an object that
// was only attached (its messages never pass through the layer).
class MapEntryGuard : public wren::WindowExtension {
public:
    MapEntryGuard(DWORD thread, HWND hwnd, const CWnd* window) : m_thread(thread), m_hwnd(hwnd), m_window(window) {}
    ~MapEntryGuard() override { wren::mfc::RemovePermanent(m_thread, m_hwnd, m_window); }

private:
    DWORD m_thread;
    HWND m_hwnd;
    const CWnd* m_window;  // compared only: the object may be gone
};

// Its address is the key under which the guard is stored in the window object; the value plays no
// part.
const int kMapEntryKey = 0;

// Relies on the WM_CTLCOLOR* messages having consecutive numbers, 0x0132 to 0x0138.
bool IsCtlColor(UINT message) { return message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC; }

void RegisterDefaultClass()
{
    // The static makes the registration run once per process, even when several threads create
    // their first window together.
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        // CS_GLOBALCLASS lets CreateWindowExW find the class whichever module's instance handle
        // CreateEx passes.
        wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW | CS_GLOBALCLASS;
        wc.lpfnWndProc = DefWindowProcW;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = kDefaultClass;
        return RegisterClassExW(&wc) != 0;
    }();
    static_cast<void>(registered);
}

}  // namespace

// Access to CWnd's private parts for the creation hook.
struct CWndAccess {
    static LRESULT CALLBACK CreationHook(int code, WPARAM wParam, LPARAM lParam)
    {
        auto* call = reinterpret_cast<CWPSTRUCT*>(lParam);
        // A WH_CALLWNDPROC hook sees a sent message before the window procedure does, so the
        // object is bound while CreateWindowExW is still running and receives WM_CREATE itself.
        // The map test keeps windows that already have an object from using up the pending one,
        // since they too can get WM_NCCALCSIZE or WM_GETMINMAXINFO meanwhile.
        if (code == HC_ACTION && call != nullptr && !t_pending.objects.empty() &&
            (call->message == WM_NCCREATE || call->message == WM_GETMINMAXINFO || call->message == WM_NCCALCSIZE) &&
            CWnd::FromHandlePermanent(call->hwnd) == nullptr) {
            CWnd* window = t_pending.objects.back();
            // Taken off the list before SubclassWindow, because PreSubclassWindow runs in there
            // and may create windows of its own; the object must not be matched a second time.
            t_pending.objects.pop_back();
            window->SubclassWindow(call->hwnd);
        }
        return CallNextHookEx(t_pending.hook, code, wParam, lParam);
    }
};

namespace wren::mfc {

PendingCreation::PendingCreation(CWnd* window) : m_window(window)
{
    // One hook serves nested creations: a window that creates a child in OnCreate takes the count
    // from 1 to 2 and back, and the hook goes when it returns to 0.
    if (t_pending.guards++ == 0) {
        t_pending.hook = SetWindowsHookExW(WH_CALLWNDPROC, &CWndAccess::CreationHook, nullptr, GetCurrentThreadId());
    }
    t_pending.objects.push_back(window);
}

PendingCreation::~PendingCreation()
{
    auto& pending = t_pending.objects;
    // The hook has normally removed the object already. It is still listed when creation failed
    // before a first message arrived, and would then be bound to the next window created. The
    // pointer is compared but not followed, as the object may have been deleted by now.
    pending.erase(std::remove(pending.begin(), pending.end(), m_window), pending.end());
    if (--t_pending.guards == 0 && t_pending.hook != nullptr) {
        UnhookWindowsHookEx(t_pending.hook);
        t_pending.hook = nullptr;
    }
}

}  // namespace wren::mfc

// ---- CCmdTarget.

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    // The root of every map chain: one terminating entry with a null pfn ends the inner loop of
    // DispatchToMap, and the null base getter ends the outer one.
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr, nullptr}};
    static const AFX_MSGMAP map = {nullptr, entries};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

// Searches the object's own map first and then each base map, so an entry in a derived class hides
// one for the same message further up. The first match ends the search, and whatever its pfn
// returns is the answer, even FALSE.
BOOL CCmdTarget::DispatchToMap(UINT message, UINT code, UINT id, AfxMessageContext& context)
{
    for (const AFX_MSGMAP* map = GetMessageMap(); map != nullptr;
         map = map->pfnGetBaseMap != nullptr ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* entry = map->lpEntries; entry->pfn != nullptr; ++entry) {
            bool matches = false;
            if (entry->pRegistered != nullptr) {
                // Registered messages get their number at run time, so the entry points to the
                // variable holding it. A variable that is still 0 must not match, or the entry
                // would answer WM_NULL.
                matches = *entry->pRegistered != 0 && *entry->pRegistered == message;
            } else if (entry->nMessage == message) {
                if (message == WM_COMMAND || message == WM_NOTIFY) {
                    // The id range includes both ends: an entry for 100 to 105 with the right code
                    // takes 105 but not 106.
                    matches = entry->nCode == code && id >= entry->nID && id <= entry->nLastID;
                } else if (message == WM_REFLECT_BASE + WM_COMMAND || message == WM_REFLECT_BASE + WM_NOTIFY) {
                    // A reflected message is dispatched in the control's own map, so there is no
                    // id to compare; the notification code decides.
                    matches = entry->nCode == code;
                } else {
                    matches = true;
                }
            }
            if (matches) {
                return entry->pfn(this, context);
            }
        }
    }
    return FALSE;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* /*pExtra*/, AFX_CMDHANDLERINFO* /*pHandlerInfo*/)
{
    LRESULT result = 0;
    AfxMessageContext context{WM_COMMAND, MAKEWPARAM(nID, nCode), 0, &result};
    // The code is handed over separately at full width, because wParam has room for just its low
    // 16 bits. The handler's LRESULT is dropped; callers learn only whether the command was taken.
    return DispatchToMap(WM_COMMAND, static_cast<UINT>(nCode), nID, context);
}

// ---- CWnd: the map of the base class.

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
    ON_WM_NCDESTROY()
    ON_WM_CTLCOLOR()
    ON_WM_DRAWITEM()
    ON_WM_MEASUREITEM()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
END_MESSAGE_MAP()

CWnd::CWnd() = default;

// Wraps one of the HWND_* placement values, which name no window. The marker flag makes Attach
// refuse the object and keeps the destructor away from the handle.
CWnd::CWnd(HWND special) : m_hWnd(special), m_isMarker(true) {}

CWnd::~CWnd()
{
    if (m_isMarker || m_hWnd == nullptr) {
        return;
    }
    const HWND hwnd = m_hWnd;
    // The window is destroyed only if it is still mapped to this object and belongs to the calling
    // thread, since Win32 does not let a thread destroy another thread's window. The derived part
    // of the object is already gone here, so virtual calls made while the window goes down run
    // CWnd's versions; a class that needs its own handlers then must destroy the window earlier.
    if (wren::mfc::LookUpPermanent(m_mapThread, hwnd) == this && ::IsWindow(hwnd) &&
        ::GetWindowThreadProcessId(hwnd, nullptr) == GetCurrentThreadId()) {
        ::DestroyWindow(hwnd);
    }
    // Still set when WM_NCDESTROY did not come through AfxWndProc, as with a window that was
    // attached but not subclassed, or when the window was not destroyed above.
    if (m_hWnd != nullptr) {
        Detach();
    }
}

// ---- Handle maps.

CWnd* CWnd::FromHandle(HWND hWnd)
{
    if (hWnd == nullptr) {
        return nullptr;
    }
    // An object attached on this thread takes precedence; TemporaryWindow is asked just for
    // handles that have none.
    CWnd* permanent = FromHandlePermanent(hWnd);
    return permanent != nullptr ? permanent : wren::mfc::TemporaryWindow(hWnd);
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd)
{
    // The lookup is by the calling thread, so a window attached on another thread counts as having
    // no object here.
    return hWnd != nullptr ? wren::mfc::LookUpPermanent(GetCurrentThreadId(), hWnd) : nullptr;
}

void CWnd::DeleteTempMap() { wren::mfc::DeleteTemporaries(); }

BOOL CWnd::Attach(HWND hWndNew)
{
    // AddPermanent comes last in the condition, so a refusal for one of the other reasons leaves
    // the map untouched. An object holds one window at a time and must be detached before it can
    // take another.
    if (hWndNew == nullptr || m_hWnd != nullptr || m_isMarker || !wren::mfc::AddPermanent(hWndNew, this)) {
        return FALSE;
    }
    m_hWnd = hWndNew;
    // Remembered so that the entry can later be found under the thread that made it, whichever
    // thread asks.
    m_mapThread = GetCurrentThreadId();
    if (const auto object = wren::GetWindowObject(hWndNew)) {
        object->SetExtension(&kMapEntryKey, std::make_shared<MapEntryGuard>(m_mapThread, hWndNew, this));
    }
    wren::mfc::EnsurePreTranslateHook();
    return TRUE;
}

// Breaks the binding but leaves the window alive and its procedure as it is. If the window was
// subclassed, AfxWndProc stays installed and uses the stored property to reach the earlier
// procedure; UnsubclassWindow is the call that puts that procedure back. Returns null if nothing
// was attached.
HWND CWnd::Detach()
{
    const HWND hwnd = m_hWnd;
    if (hwnd != nullptr) {
        wren::mfc::RemovePermanent(m_mapThread, hwnd, this);
        if (const auto object = wren::GetWindowObject(hwnd)) {
            object->SetExtension(&kMapEntryKey, nullptr);
        }
    }
    m_hWnd = nullptr;
    m_mapThread = 0;
    return hwnd;
}

BOOL CWnd::SubclassWindow(HWND hWnd)
{
    if (!::IsWindow(hWnd) || !Attach(hWnd)) {
        return FALSE;
    }
    // Called with m_hWnd already valid but the old procedure still in place, so messages sent from
    // an override do not reach this object's handlers yet.
    PreSubclassWindow();
    const auto previous =
        reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
    // A null result is taken as failure, and the attachment is undone so that the object ends as
    // it began.
    if (previous == nullptr) {
        Detach();
        return FALSE;
    }
    // The window was subclassed before and its object detached without UnsubclassWindow. Taking
    // AfxWndProc as the earlier procedure would make DefWindowProc call back into it without end,
    // so the real one is read from the property. If that is missing, m_pfnSuper is null and
    // DefWindowProcW is used.
    if (previous == &AfxWndProc) {
        m_pfnSuper = reinterpret_cast<WNDPROC>(::GetPropW(hWnd, kSuperProcProperty));
    } else {
        m_pfnSuper = previous;
        ::SetPropW(hWnd, kSuperProcProperty, reinterpret_cast<HANDLE>(previous));
    }
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent)
{
    // The object may belong to no parent; that counts as "no such control" and gives FALSE.
    HWND control = pParent != nullptr ? ::GetDlgItem(pParent->m_hWnd, static_cast<int>(nID)) : nullptr;
    return control != nullptr && SubclassWindow(control);
}

HWND CWnd::UnsubclassWindow()
{
    if (m_hWnd == nullptr) {
        return nullptr;
    }
    const auto original = reinterpret_cast<WNDPROC>(::GetPropW(m_hWnd, kSuperProcProperty));
    // The object's own record is preferred and the property is the fallback. With neither, the
    // window keeps AfxWndProc, which then ends in DefWindowProcW.
    WNDPROC restore = m_pfnSuper != nullptr ? m_pfnSuper : original;
    if (restore != nullptr) {
        ::SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(restore));
        ::RemovePropW(m_hWnd, kSuperProcProperty);
    }
    m_pfnSuper = nullptr;
    // Detach must come last, because it clears the m_hWnd that the calls above use.
    return Detach();
}

// ---- Creation.

BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    // An override can change any field of cs before CreateEx uses it; one that sets its own class
    // name and then calls this version keeps that name.
    if (cs.lpszClass == nullptr) {
        RegisterDefaultClass();
        cs.lpszClass = kDefaultClass;
    }
    return TRUE;
}

BOOL CWnd::Create(LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                  UINT nID, CCreateContext* pContext)
{
    // Win32 takes position and size, so a rect of (10, 20, 110, 70) becomes x 10, y 20, width 100,
    // height 50. The control id travels in the menu parameter, which is where a WS_CHILD window
    // expects it.
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, pParentWnd != nullptr ? pParentWnd->m_hWnd : nullptr,
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)), pContext);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                    CWnd* pParentWnd, UINT nID, LPVOID lpParam)
{
    // Unlike Create, this adds no WS_CHILD. Without that style in dwStyle, Windows reads nID as a
    // menu handle.
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, pParentWnd != nullptr ? pParentWnd->m_hWnd : nullptr,
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)), lpParam);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam)
{
    if (m_hWnd != nullptr) {
        return FALSE;
    }
    // The initializer follows the field order of CREATESTRUCT, which has height before width and y
    // before x.
    CREATESTRUCT cs{lpParam, AfxGetInstanceHandle(),     nIDorHMenu,     hWndParent,    nHeight,  nWidth, y,
                    x,       static_cast<LONG>(dwStyle), lpszWindowName, lpszClassName, dwExStyle};
    if (!PreCreateWindow(cs)) {
        // No window will exist to send WM_NCDESTROY, so the final notification is given here. An
        // override may delete the object in it, so no member is used afterwards.
        PostNcDestroy();
        return FALSE;
    }
    HWND hwnd = nullptr;
    {
        // The inner block removes the object from the pending list, and the hook with the last
        // guard, as soon as CreateWindowExW returns.
        wren::mfc::PendingCreation pending(this);
        hwnd = ::CreateWindowExW(cs.dwExStyle, cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style), cs.x, cs.y,
                                 cs.cx, cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    }
    // No member is read on this path: if creation was refused after the window had come into
    // being, WM_NCDESTROY has already been handled and PostNcDestroy may have deleted the object.
    if (hwnd == nullptr) {
        return FALSE;
    }
    if (m_hWnd == nullptr) {
        // The window's first messages did not come through the hook: subclass it now.
        SubclassWindow(hwnd);
    }
    return m_hWnd == hwnd;
}

BOOL CWnd::DestroyWindow()
{
    const HWND hwnd = m_hWnd;
    if (hwnd == nullptr) {
        return FALSE;
    }
    // Must be worked out before the window goes, since afterwards a permanent object may no longer
    // exist. Everything below that touches a member is guarded by this flag.
    const bool permanent = FromHandlePermanent(hwnd) == this;
    const BOOL destroyed = ::DestroyWindow(hwnd);
    // A permanent object was detached (and may be gone) with WM_NCDESTROY.
    if (!permanent && destroyed) {
        // A wrapper that is not in the map has no entry to remove, so forgetting the handle is
        // enough.
        if (wren::mfc::LookUpPermanent(m_mapThread, hwnd) == this) {
            Detach();
        } else {
            m_hWnd = nullptr;
        }
    }
    return destroyed;
}

// ---- ActiveX controls.

namespace wren {

ActiveXSiteFactory SetCreateControlFactory(ActiveXSiteFactory factory)
{
    FactoryHolder& holder = ControlFactory();
    std::lock_guard<std::mutex> lock(holder.mutex);
    // The swap leaves the previous factory in the parameter, which is returned so that a caller
    // can put it back later. Passing an empty one uninstalls the container.
    std::swap(holder.factory, factory);
    return factory;
}

}  // namespace wren

BOOL CWnd::CreateControl(LPCWSTR pszProgId, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                         UINT nID, void* /*pPersist*/, BOOL /*bStorage*/, BSTR /*bstrLicKey*/)
{
    if (m_hWnd != nullptr || pszProgId == nullptr || pParentWnd == nullptr) {
        return FALSE;
    }
    wren::ActiveXSiteFactory factory;
    {
        FactoryHolder& holder = ControlFactory();
        std::lock_guard<std::mutex> lock(holder.mutex);
        // Copied so that the factory runs without the lock. The mutex is not recursive, so a
        // factory that created another control or replaced itself would otherwise block on it.
        factory = holder.factory;
    }
    if (!factory) {
        wren::mfc::Log(L"CreateControl: no ActiveX container is installed for " + std::wstring(pszProgId));
        return FALSE;
    }
    wren::ActiveXSiteRequest request;
    request.dialog = pParentWnd->m_hWnd;
    request.instance = AfxGetResourceHandle();
    request.id = static_cast<int>(nID);
    request.classText = pszProgId;
    request.text = lpszWindowName != nullptr ? lpszWindowName : L"";
    request.style = dwStyle | WS_CHILD;
    request.rect = rect;
    // The control's site is given the font of its parent; the handle is null when the parent uses
    // the system font.
    request.font = reinterpret_cast<HFONT>(::SendMessageW(pParentWnd->m_hWnd, WM_GETFONT, 0, 0));
    HWND site = factory(request);
    if (site == nullptr) {
        wren::mfc::Log(L"CreateControl: the container could not host " + std::wstring(pszProgId));
        return FALSE;
    }
    // Attached, not subclassed: the site keeps its own window procedure and its messages do not
    // pass through AfxWndProc. That is the case MapEntryGuard covers when the window goes away.
    if (!Attach(site)) {
        return FALSE;
    }
    // Kept so that later calls to GetControlUnknown need not ask the window again.
    m_control = GetControlUnknown();
    return TRUE;
}

BOOL CWnd::CreateControl(REFCLSID clsid, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                         UINT nID, void* pPersist, BOOL bStorage, BSTR bstrLicKey)
{
    LPOLESTR text = nullptr;
    if (FAILED(StringFromCLSID(clsid, &text))) {
        return FALSE;
    }
    // The text is copied because StringFromCLSID allocates it with the COM task allocator and it
    // has to be released with CoTaskMemFree.
    const std::wstring classText(text);
    CoTaskMemFree(text);
    return CreateControl(classText.c_str(), lpszWindowName, dwStyle, rect, pParentWnd, nID, pPersist, bStorage,
                         bstrLicKey);
}

IUnknown* CWnd::GetControlUnknown()
{
    if (m_control) {
        return m_control;
    }
    if (m_hWnd == nullptr) {
        return nullptr;
    }
    // Windows that host a control in the ATL manner answer this message with the control's
    // IUnknown. Others pass an unknown message to default processing, which gives 0 and so a null
    // pointer.
    static const UINT getControl = RegisterWindowMessageW(L"WM_ATLGETCONTROL");
    return reinterpret_cast<IUnknown*>(::SendMessageW(m_hWnd, getControl, 0, 0));
}

// ---- The window procedure and dispatch.

LRESULT CALLBACK CWnd::AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    CWnd* window = FromHandlePermanent(hWnd);
    // The window still has this procedure but no object on this thread, for instance after Detach.
    // Its messages go on to the procedure it had before subclassing.
    if (window == nullptr) {
        const auto original = reinterpret_cast<WNDPROC>(::GetPropW(hWnd, kSuperProcProperty));
        return original != nullptr ? ::CallWindowProcW(original, hWnd, nMsg, wParam, lParam)
                                   : ::DefWindowProcW(hWnd, nMsg, wParam, lParam);
    }
    // Messages nest: a handler that sends another message comes back through here. Restoring the
    // outer one afterwards lets the outer handler still call Default with its own parameters.
    const MSG saved = t_currentMessage;
    t_currentMessage = MSG{hWnd, nMsg, wParam, lParam, 0, {}};
    const LRESULT result = window->WindowProc(nMsg, wParam, lParam);
    // The map is asked instead of the object, because PostNcDestroy may have deleted it during
    // WindowProc. The pointer is followed only when the map shows that it is still attached.
    if (nMsg == WM_NCDESTROY && FromHandlePermanent(hWnd) == window) {
        // A handler of WM_NCDESTROY that did not end with CWnd::OnNcDestroy.
        window->m_pfnSuper = nullptr;
        // Detach comes before PostNcDestroy, since an override of the latter may delete the
        // object.
        window->Detach();
        window->PostNcDestroy();
    }
    t_currentMessage = saved;
    return result;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    // FALSE from OnWndMsg means that no handler took the message; the result it may have left is
    // then ignored in favour of the default processing.
    if (!OnWndMsg(message, wParam, lParam, &result)) {
        result = DefWindowProc(message, wParam, lParam);
    }
    return result;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    LRESULT result = 0;
    if (message == WM_COMMAND) {
        // Commands and notifications are routed apart from other messages because their map
        // entries also compare a code and an id, which OnCommand and OnNotify extract.
        if (OnCommand(wParam, lParam)) {
            *pResult = 1;
            return TRUE;
        }
        return FALSE;
    }
    if (message == WM_NOTIFY) {
        // OnNotify reads the header that lParam points to, so a null one is stopped here.
        if (lParam != 0 && OnNotify(wParam, lParam, &result)) {
            *pResult = result;
            return TRUE;
        }
        return FALSE;
    }
    AfxMessageContext context{message, wParam, lParam, &result};
    // All the WM_CTLCOLOR* messages are looked up under one number, so a single map entry serves
    // them. The context keeps the real message, for example WM_CTLCOLOREDIT.
    if (DispatchToMap(IsCtlColor(message) ? WREN_WM_CTLCOLOR : message, 0, 0, context)) {
        *pResult = result;
        return TRUE;
    }
    return FALSE;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Null when the window was never subclassed by this object, or once OnNcDestroy has run.
    if (m_pfnSuper != nullptr) {
        return ::CallWindowProcW(m_pfnSuper, m_hWnd, message, wParam, lParam);
    }
    return ::DefWindowProcW(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default()
{
    // Replays the message as it arrived, using the thread's record of it. It therefore makes sense
    // only inside the handling of a message, and on the thread that is handling it.
    return DefWindowProc(t_currentMessage.message, t_currentMessage.wParam, t_currentMessage.lParam);
}

// The pointer refers to the thread's live record, whose contents change when a nested message is
// handled; copy it to keep it.
const MSG* CWnd::GetCurrentMessage() { return &t_currentMessage; }

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const auto control = reinterpret_cast<HWND>(lParam);
    int code = HIWORD(wParam);
    if (control != nullptr) {
        // The control's own object gets the first chance, and this window's map is searched only
        // if it declines. The comparison with m_hWnd keeps a window from reflecting a command to
        // itself.
        if (control != m_hWnd && ReflectLastMsg(control)) {
            return TRUE;
        }
    } else {
        // The high word of wParam is 0 for a menu and 1 for an accelerator; replacing both with
        // one code lets the same map entry serve either.
        code = CN_COMMAND;  // a menu command or an accelerator
    }
    return OnCmdMsg(id, code, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (header->hwndFrom != nullptr && header->hwndFrom != m_hWnd && ReflectLastMsg(header->hwndFrom, pResult)) {
        return TRUE;
    }
    AfxMessageContext context{WM_NOTIFY, wParam, lParam, pResult};
    // Codes are compared as unsigned numbers, as NMHDR stores them: NM_CLICK, defined as -2, is
    // 0xFFFFFFFE here.
    return DispatchToMap(WM_NOTIFY, header->code, static_cast<UINT>(header->idFrom), context);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    return ReflectChildNotify(message, wParam, lParam, pResult);
}

BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    LRESULT local = 0;
    // Handlers write their result through the context, so a caller that wants none still needs a
    // place for it.
    LRESULT* result = pResult != nullptr ? pResult : &local;
    AfxMessageContext context{message, wParam, lParam, result};
    switch (message) {
    // The id is passed as 0 because reflected entries are matched without looking at it.
    case WM_COMMAND: return DispatchToMap(WM_REFLECT_BASE + WM_COMMAND, HIWORD(wParam), 0, context);
    case WM_NOTIFY:
        return DispatchToMap(WM_REFLECT_BASE + WM_NOTIFY, reinterpret_cast<NMHDR*>(lParam)->code, 0, context);
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_COMPAREITEM:
    case WM_DELETEITEM:
    case WM_HSCROLL:
    // Adding WM_REFLECT_BASE keeps the two roles apart: a control can handle its own WM_HSCROLL
    // and the reflected one through different entries.
    case WM_VSCROLL: return DispatchToMap(WM_REFLECT_BASE + message, 0, 0, context);
    default:
        if (IsCtlColor(message)) {
            return DispatchToMap(WM_REFLECT_BASE + WREN_WM_CTLCOLOR, 0, 0, context);
        }
        return FALSE;
    }
}

BOOL CWnd::ReflectLastMsg(HWND hWndChild, LRESULT* pResult)
{
    // Only an object attached on this thread can take a reflected message, so no temporary wrapper
    // is made for a plain control.
    CWnd* child = FromHandlePermanent(hWndChild);
    return child != nullptr && child->SendChildNotifyLastMsg(pResult);
}

BOOL CWnd::SendChildNotifyLastMsg(LRESULT* pResult)
{
    // This runs on the child, while the thread's current message is still the one the parent
    // received. That is how the child gets the parent's wParam and lParam, and it also means that
    // Default called from a reflected handler replays the parent's message.
    const MSG message = t_currentMessage;
    return OnChildNotify(message.message, message.wParam, message.lParam, pResult);
}

BOOL CWnd::PreTranslateMessage(MSG* /*pMsg*/) { return FALSE; }

BOOL CWnd::WalkPreTranslateTree(HWND hWndStop, MSG* pMsg)
{
    // Offers the message to the target window first and then to each parent in turn; the first
    // object that returns TRUE ends the walk.
    for (HWND hwnd = pMsg->hwnd; hwnd != nullptr; hwnd = ::GetParent(hwnd)) {
        CWnd* window = FromHandlePermanent(hwnd);
        if (window != nullptr && window->PreTranslateMessage(pMsg)) {
            return TRUE;
        }
        // hWndStop itself has been asked before the walk ends. The window is checked again because
        // PreTranslateMessage may have destroyed it, and the style test stops at a top-level
        // window, for which GetParent would go on to the owner.
        if (hwnd == hWndStop || !::IsWindow(hwnd) || (::GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD) == 0) {
            break;
        }
    }
    return FALSE;
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep)
{
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
        ::SendMessageW(child, message, wParam, lParam);
        // Each child gets the message before its own children do. FromHandle supplies an object
        // even for children that have none attached, so that the recursion can go through them.
        if (bDeep) {
            CWnd* wrapper = FromHandle(child);
            wrapper->SendMessageToDescendants(message, wParam, lParam, TRUE);
        }
    }
}

// ---- Default handlers.

int CWnd::OnCreate(LPCREATESTRUCT) { return static_cast<int>(Default()); }
// The handlers in this group ignore their arguments, since Default passes on the original wParam
// and lParam. Changing an argument value before calling the base version has no effect on what the
// window's earlier procedure receives.
void CWnd::OnDestroy() { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnWindowPosChanged(WINDOWPOS*) { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnEnable(BOOL) { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return static_cast<BOOL>(Default()); }
int CWnd::OnMouseActivate(CWnd*, UINT, UINT) { return static_cast<int>(Default()); }
LRESULT CWnd::OnNcHitTest(CPoint) { return Default(); }
UINT CWnd::OnGetDlgCode() { return static_cast<UINT>(Default()); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
void CWnd::OnContextMenu(CWnd*, CPoint) { Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDown(UINT, CPoint) { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return static_cast<BOOL>(Default()); }

void CWnd::OnNcDestroy()
{
    // Default comes first because it still needs m_hWnd and m_pfnSuper. Detach then takes the
    // object out of the map, which tells AfxWndProc that the cleanup is done, and PostNcDestroy is
    // last because an override may delete the object.
    Default();
    m_control = nullptr;
    m_pfnSuper = nullptr;
    Detach();
    PostNcDestroy();
}

// The colour, owner-draw and scroll messages of a control go to the control first (reflection);
// what it does not handle gets the default processing.
HBRUSH CWnd::OnCtlColor(CDC*, CWnd* pWnd, UINT)
{
    LRESULT result = 0;
    // The child's object is looked up again by handle, so a temporary wrapper passed as pWnd does
    // not matter.
    if (pWnd != nullptr && pWnd->m_hWnd != m_hWnd && ReflectLastMsg(pWnd->m_hWnd, &result)) {
        return reinterpret_cast<HBRUSH>(result);
    }
    return reinterpret_cast<HBRUSH>(Default());
}

void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    // For an owner-drawn menu hwndItem holds a menu handle, not a window, so there is nothing to
    // reflect to.
    if (lpDrawItemStruct->CtlType != ODT_MENU && ReflectLastMsg(lpDrawItemStruct->hwndItem)) {
        return;
    }
    Default();
}

void CWnd::OnMeasureItem(int, LPMEASUREITEMSTRUCT lpMeasureItemStruct)
{
    // MEASUREITEMSTRUCT carries no window handle, so the control is found by its id. Menu items
    // have no control id and go straight to Default.
    HWND control = lpMeasureItemStruct->CtlType != ODT_MENU
                       ? ::GetDlgItem(m_hWnd, static_cast<int>(lpMeasureItemStruct->CtlID))
                       : nullptr;
    if (control != nullptr && ReflectLastMsg(control)) {
        return;
    }
    Default();
}

void CWnd::OnHScroll(UINT, UINT, CScrollBar* pScrollBar)
{
    // A null pScrollBar means that the window's own scroll bar sent the message, and no control is
    // involved.
    if (pScrollBar != nullptr && ReflectLastMsg(pScrollBar->m_hWnd)) {
        return;
    }
    Default();
}

void CWnd::OnVScroll(UINT, UINT, CScrollBar* pScrollBar)
{
    if (pScrollBar != nullptr && ReflectLastMsg(pScrollBar->m_hWnd)) {
        return;
    }
    Default();
}

// ---- Tree, text, state.

CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
CWnd* CWnd::GetOwner() const { return FromHandle(::GetWindow(m_hWnd, GW_OWNER)); }
// On a top-level window GWLP_HWNDPARENT sets the owner, in spite of its name; the parent is
// changed with SetParent.
void CWnd::SetOwner(CWnd* pOwnerWnd)
{
    ::SetWindowLongPtrW(m_hWnd, GWLP_HWNDPARENT,
                        reinterpret_cast<LONG_PTR>(pOwnerWnd != nullptr ? pOwnerWnd->m_hWnd : nullptr));
}

CWnd* CWnd::GetTopLevelParent() const
{
    HWND hwnd = m_hWnd;
    // Stops at the first window without WS_CHILD, so a top-level window returns itself and the
    // climb does not go on to its owner.
    while (hwnd != nullptr && (::GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD) != 0) {
        hwnd = ::GetParent(hwnd);
    }
    return FromHandle(hwnd);
}

CWnd* CWnd::SetParent(CWnd* pWndNewParent)
{
    // Passing null makes the desktop the new parent. The result is the former parent, or null if
    // the call failed.
    return FromHandle(::SetParent(m_hWnd, pWndNewParent != nullptr ? pWndNewParent->m_hWnd : nullptr));
}

CWnd* CWnd::GetWindow(UINT nCmd) const { return FromHandle(::GetWindow(m_hWnd, nCmd)); }
CWnd* CWnd::GetDlgItem(int nID) const { return FromHandle(::GetDlgItem(m_hWnd, nID)); }
void CWnd::GetDlgItem(int nID, HWND* phWnd) const { *phWnd = ::GetDlgItem(m_hWnd, nID); }

int CWnd::SetDlgCtrlID(int nID) { return static_cast<int>(::SetWindowLongPtrW(m_hWnd, GWLP_ID, nID)); }

CWnd* CWnd::GetNextDlgTabItem(CWnd* pWndCtl, BOOL bPrevious) const
{
    return FromHandle(::GetNextDlgTabItem(m_hWnd, pWndCtl != nullptr ? pWndCtl->m_hWnd : nullptr, bPrevious));
}

CWnd* CWnd::GetNextDlgGroupItem(CWnd* pWndCtl, BOOL bPrevious) const
{
    return FromHandle(::GetNextDlgGroupItem(m_hWnd, pWndCtl != nullptr ? pWndCtl->m_hWnd : nullptr, bPrevious));
}

int CWnd::GetWindowText(LPWSTR lpszStringBuf, int nMaxCount) const
{
    return ::GetWindowTextW(m_hWnd, lpszStringBuf, nMaxCount);
}

void CWnd::GetWindowText(CString& rString) const
{
    // The length can be larger than the text really is. ReleaseBuffer measures up to the
    // terminator, so if 12 was reported and 10 characters were copied, the string ends with length
    // 10. The extra 1 passed as the count is for the terminator, for which CString keeps room.
    const int length = ::GetWindowTextLengthW(m_hWnd);
    ::GetWindowTextW(m_hWnd, rString.GetBufferSetLength(length), length + 1);
    rString.ReleaseBuffer();
}

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    return ModifyStyle(m_hWnd, dwRemove, dwAdd, nFlags);
}

BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    return ModifyStyleEx(m_hWnd, dwRemove, dwAdd, nFlags);
}

namespace {

BOOL ModifyLong(HWND hwnd, int index, DWORD remove, DWORD add, UINT flags)
{
    const auto style = static_cast<DWORD>(::GetWindowLongW(hwnd, index));
    // Bits are removed before others are added, so a bit named in both ends up set. For example,
    // 0x50000000 with 0x10000000 removed and 0x00800000 added gives 0x40800000.
    const DWORD changed = (style & ~remove) | add;
    // FALSE therefore also means that the style already was as requested; flags are not acted on
    // in that case.
    if (style == changed) {
        return FALSE;
    }
    ::SetWindowLongW(hwnd, index, static_cast<LONG>(changed));
    // Windows keeps cached frame data, so a change of border or caption styles shows only after
    // SetWindowPos with SWP_FRAMECHANGED, which the caller passes in flags. The fixed flags keep
    // size, position, order and activation as they are.
    if (flags != 0) {
        ::SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
    }
    return TRUE;
}

}  // namespace

BOOL CWnd::ModifyStyle(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    return ModifyLong(hWnd, GWL_STYLE, dwRemove, dwAdd, nFlags);
}

BOOL CWnd::ModifyStyleEx(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    return ModifyLong(hWnd, GWL_EXSTYLE, dwRemove, dwAdd, nFlags);
}

// A null pFont selects the system font. The window does not take ownership, so the font must live
// as long as the window uses it.
void CWnd::SetFont(CFont* pFont, BOOL bRedraw)
{
    ::SendMessageW(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(pFont != nullptr ? pFont->m_hObject : nullptr),
                   bRedraw);
}

CFont* CWnd::GetFont() const
{
    return CFont::FromHandle(reinterpret_cast<HFONT>(::SendMessageW(m_hWnd, WM_GETFONT, 0, 0)));
}

CMenu* CWnd::GetSystemMenu(BOOL bRevert) const { return wren::mfc::TemporaryMenu(::GetSystemMenu(m_hWnd, bRevert)); }

// The two setters return the window that had the focus or the capture before, or null if there was
// none.
CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
CWnd* CWnd::GetFocus() { return FromHandle(::GetFocus()); }
CWnd* CWnd::SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
CWnd* CWnd::GetCapture() { return FromHandle(::GetCapture()); }

// ---- Geometry and painting.

void CWnd::ScreenToClient(LPRECT lpRect) const
{
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<LPPOINT>(lpRect), 2);
}
// The rectangle is converted as two points in one call, which lets Windows keep left and right in
// order for mirrored windows.
void CWnd::ClientToScreen(LPRECT lpRect) const
{
    ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<LPPOINT>(lpRect), 2);
}

// A null pwndTo stands for the screen.
void CWnd::MapWindowPoints(CWnd* pwndTo, LPRECT lpRect) const
{
    ::MapWindowPoints(m_hWnd, pwndTo != nullptr ? pwndTo->m_hWnd : nullptr, reinterpret_cast<LPPOINT>(lpRect), 2);
}

void CWnd::MapWindowPoints(CWnd* pwndTo, LPPOINT lpPoint, UINT nCount) const
{
    ::MapWindowPoints(m_hWnd, pwndTo != nullptr ? pwndTo->m_hWnd : nullptr, lpPoint, nCount);
}

void CWnd::MoveWindow(LPCRECT lpRect, BOOL bRepaint)
{
    ::MoveWindow(m_hWnd, lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top,
                 bRepaint);
}

BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags)
{
    // Null has the same value as HWND_TOP. The markers wndTop, wndBottom, wndTopMost and
    // wndNoTopMost are passed here, which is why they hold those values as handles.
    return ::SetWindowPos(m_hWnd, pWndInsertAfter != nullptr ? pWndInsertAfter->m_hWnd : nullptr, x, y, cx, cy, nFlags);
}

void CWnd::CenterWindow(CWnd* pAlternateOwner)
{
    CRect window;
    GetWindowRect(&window);
    // Without an alternate, a child is centred on its parent and a top-level window on its owner;
    // with neither, the primary screen is used.
    HWND around = pAlternateOwner != nullptr
                      ? pAlternateOwner->m_hWnd
                      : ((GetStyle() & WS_CHILD) ? ::GetParent(m_hWnd) : ::GetWindow(m_hWnd, GW_OWNER));
    CRect area(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    if (around != nullptr) {
        ::GetWindowRect(around, &area);
    }
    // An area from 100 to 900 and a window 300 wide give 100 + (800 - 300) / 2 = 350. A window
    // larger than the area starts before its edge, as the result is not limited.
    POINT topLeft{area.left + (area.Width() - window.Width()) / 2, area.top + (area.Height() - window.Height()) / 2};
    // The position was worked out in screen coordinates, but a child is placed in its parent's
    // client coordinates.
    if (GetStyle() & WS_CHILD) {
        ::ScreenToClient(::GetParent(m_hWnd), &topLeft);
    }
    ::SetWindowPos(m_hWnd, nullptr, topLeft.x, topLeft.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CWnd::RedrawWindow(LPCRECT lpRectUpdate, CRgn* prgnUpdate, UINT flags)
{
    return ::RedrawWindow(m_hWnd, lpRectUpdate,
                          prgnUpdate != nullptr ? static_cast<HRGN>(prgnUpdate->m_hObject) : nullptr, flags);
}

// Each DC obtained here or from GetWindowDC has to be given back with ReleaseDC on the same
// window.
CDC* CWnd::GetDC() { return CDC::FromHandle(::GetDC(m_hWnd)); }
CDC* CWnd::GetWindowDC() { return CDC::FromHandle(::GetWindowDC(m_hWnd)); }
int CWnd::ReleaseDC(CDC* pDC) { return pDC != nullptr ? ::ReleaseDC(m_hWnd, pDC->m_hDC) : 0; }

BOOL CWnd::SetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, BOOL bRedraw)
{
    lpScrollInfo->cbSize = sizeof(SCROLLINFO);
    ::SetScrollInfo(m_hWnd, nBar, lpScrollInfo, bRedraw);
    // The Win32 function returns the thumb position, where 0 is an ordinary value, so it is not
    // passed on as success or failure.
    return TRUE;
}

BOOL CWnd::GetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, UINT nMask) const
{
    lpScrollInfo->cbSize = sizeof(SCROLLINFO);
    // The caller's own fMask is overwritten; nMask decides which fields are filled in.
    lpScrollInfo->fMask = nMask;
    return ::GetScrollInfo(m_hWnd, nBar, lpScrollInfo);
}

int CWnd::GetScrollLimit(int nBar) const
{
    SCROLLINFO info{};
    if (!GetScrollInfo(nBar, &info, SIF_RANGE | SIF_PAGE)) {
        return 0;
    }
    // The thumb covers a whole page, so the last position it can reach is nMax - (nPage - 1). A
    // range of 0 to 99 with a page of 10 gives 90, and with a page of 0 gives 99. If the page
    // exceeds the range, as with 0 to 5 and a page of 20, the difference is -14 and nMin, 0, is
    // returned.
    const int page = info.nPage > 0 ? static_cast<int>(info.nPage) - 1 : 0;
    return std::max(info.nMax - page, info.nMin);
}

// ---- Dialog items.

void CWnd::CheckDlgButton(int nIDButton, UINT nCheck) { ::CheckDlgButton(m_hWnd, nIDButton, nCheck); }
UINT CWnd::IsDlgButtonChecked(int nIDButton) const { return ::IsDlgButtonChecked(m_hWnd, nIDButton); }

void CWnd::CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton)
{
    ::CheckRadioButton(m_hWnd, nIDFirstButton, nIDLastButton, nIDCheckButton);
}

int CWnd::GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton) const
{
    // Both ends are included, and the lowest checked id wins. Since 0 stands for "none checked", a
    // button with id 0 cannot be told apart from that.
    for (int id = nIDFirstButton; id <= nIDLastButton; ++id) {
        if (::IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED) {
            return id;
        }
    }
    return 0;
}

int CWnd::GetDlgItemText(int nID, CString& rString) const
{
    HWND item = ::GetDlgItem(m_hWnd, nID);
    // Emptied first, so a missing item yields an empty string and a length of 0 instead of the
    // caller's old text.
    rString.Empty();
    if (item != nullptr) {
        FromHandle(item)->GetWindowText(rString);
    }
    return rString.GetLength();
}

int CWnd::GetDlgItemText(int nID, LPWSTR lpStr, int nMaxCount) const
{
    return static_cast<int>(::GetDlgItemTextW(m_hWnd, nID, lpStr, nMaxCount));
}

void CWnd::SetDlgItemInt(int nID, UINT nValue, BOOL bSigned) { ::SetDlgItemInt(m_hWnd, nID, nValue, bSigned); }

UINT CWnd::GetDlgItemInt(int nID, BOOL* lpTrans, BOOL bSigned) const
{
    // The value comes back as UINT even when bSigned is set: a text of -5 returns 0xFFFFFFFB and
    // must be cast to int. A failed conversion also returns 0, and only lpTrans tells it from a
    // real 0.
    return ::GetDlgItemInt(m_hWnd, nID, lpTrans, bSigned);
}
