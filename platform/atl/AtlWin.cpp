/*
 * Connects window handles to C++ objects and sends each window's messages through its object's
 * message map. The link is a window property: both procedures look the object up there, and a
 * window without one takes the object waiting in the thread's binding slot. That slot must be
 * filled just before the window is created, while subclassing links an existing window directly.
 * Messages the map leaves go on to the replaced procedure, the dialog manager or the system
 * default, and WM_NCDESTROY breaks the link.
 */
#include "platform/atl/AtlWin.h"

#include <string>
#include <utility>

namespace {

constexpr wchar_t kObjectProperty[] = L"WrenAtlWindowObject";

// The object that the next window created on this thread belongs to.
thread_local CWindowImplRoot* t_binding = nullptr;

}  // namespace

namespace wren::atl {

// Returns nonzero on success, but not always an atom: a name already known gives 1 and keeps the
// style and background it was first registered with. CWindowImpl::Create only compares the result
// with 0.
ATOM RegisterImplClass(const CWndClassInfo& info)
{
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof existing;
    if (GetClassInfoExW(nullptr, info.name, &existing)) {
        return 1;  // registered before (by this or another object of the class)
    }
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = info.style;
    wc.lpfnWndProc = &CWindowImplRoot::WindowProc;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = info.background;
    wc.lpszClassName = info.name;
    return RegisterClassExW(&wc);
}

}  // namespace wren::atl

CWindowImplRoot::~CWindowImplRoot()
{
    if (m_hWnd != nullptr && ::IsWindow(m_hWnd)) {
        // The object goes before its window: the window must not reach it any more.
        RemovePropW(m_hWnd, kObjectProperty);
        if (m_pfnSuperWindowProc != nullptr) {
            SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuperWindowProc));
        }
    }
    // A binding no window has claimed would otherwise hand the next window on this thread a dead
    // object.
    if (t_binding == this) {
        t_binding = nullptr;
    }
}

CWindowImplRoot* CWindowImplRoot::FromHandle(HWND hWnd)
{
    return static_cast<CWindowImplRoot*>(GetPropW(hWnd, kObjectProperty));
}

void CWindowImplRoot::BindNextWindow() { t_binding = this; }

void CWindowImplRoot::Bind(HWND hWnd)
{
    m_hWnd = hWnd;
    // Stored as a CWindowImplRoot pointer, the exact type FromHandle casts back to.
    SetPropW(hWnd, kObjectProperty, this);
}

BOOL CWindowImplRoot::SubclassWindow(HWND hWnd, DWORD dwMsgMapID)
{
    if (m_hWnd != nullptr || hWnd == nullptr || !::IsWindow(hWnd) || FromHandle(hWnd) != nullptr) {
        return FALSE;
    }
    // Linked before the procedure is swapped, so WindowProc finds the object from the first
    // message it gets.
    Bind(hWnd);
    m_dwMsgMapID = dwMsgMapID;
    m_pfnSuperWindowProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWindowImplRoot::WindowProc)));
    return TRUE;
}

HWND CWindowImplRoot::UnsubclassWindow()
{
    if (m_hWnd == nullptr || m_pfnSuperWindowProc == nullptr) {
        return nullptr;
    }
    HWND hWnd = m_hWnd;
    SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuperWindowProc));
    RemovePropW(hWnd, kObjectProperty);
    m_pfnSuperWindowProc = nullptr;
    m_hWnd = nullptr;
    return hWnd;
}

LRESULT CWindowImplRoot::DefWindowProc(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (m_pfnSuperWindowProc != nullptr) {
        return CallWindowProcW(m_pfnSuperWindowProc, m_hWnd, uMsg, wParam, lParam);
    }
    if (m_isDialog) {
        return 0;  // the dialog manager does the rest
    }
    return DefWindowProcW(m_hWnd, uMsg, wParam, lParam);
}

LRESULT CWindowImplRoot::DefWindowProc()
{
    return m_currentMessage
               ? DefWindowProc(m_currentMessage->message, m_currentMessage->wParam, m_currentMessage->lParam)
               : 0;
}

LRESULT CWindowImplRoot::Route(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, bool* handled)
{
    MSG msg{hWnd, uMsg, wParam, lParam, 0, {}};
    // Handlers can send messages that re-enter Route. If WM_SIZE's handler sends WM_COMMAND, the
    // current message is WM_COMMAND during the inner call and WM_SIZE again after it.
    const MSG* previous = m_currentMessage;
    m_currentMessage = &msg;
    LRESULT result = 0;
    *handled = ProcessWindowMessage(hWnd, uMsg, wParam, lParam, result, m_dwMsgMapID) != FALSE;
    m_currentMessage = previous;
    return result;
}

LRESULT CALLBACK CWindowImplRoot::WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    CWindowImplRoot* self = FromHandle(hWnd);
    if (self == nullptr && t_binding != nullptr) {
        // Emptied as it is claimed, so child windows created while this message is handled do not
        // bind to the same object.
        self = std::exchange(t_binding, nullptr);
        self->Bind(hWnd);
    }
    if (self == nullptr) {
        return DefWindowProcW(hWnd, uMsg, wParam, lParam);
    }
    bool handled = false;
    LRESULT result = self->Route(hWnd, uMsg, wParam, lParam, &handled);
    if (!handled) {
        result = self->DefWindowProc(uMsg, wParam, lParam);
    }
    // The link is checked again because a handler may have unsubclassed the window. Nothing
    // touches self after OnFinalMessage.
    if (uMsg == WM_NCDESTROY && FromHandle(hWnd) == self) {
        RemovePropW(hWnd, kObjectProperty);
        self->m_hWnd = nullptr;
        self->m_pfnSuperWindowProc = nullptr;
        self->OnFinalMessage(hWnd);
    }
    return result;
}

// FALSE leaves the message to the dialog manager's default handling, so the object's DefWindowProc
// is not called here.
INT_PTR CALLBACK CWindowImplRoot::DialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    CWindowImplRoot* self = FromHandle(hWnd);
    if (self == nullptr && t_binding != nullptr) {
        self = std::exchange(t_binding, nullptr);
        self->Bind(hWnd);
    }
    if (self == nullptr) {
        return FALSE;
    }
    bool handled = false;
    const LRESULT result = self->Route(hWnd, uMsg, wParam, lParam, &handled);
    if (uMsg == WM_NCDESTROY && FromHandle(hWnd) == self) {
        RemovePropW(hWnd, kObjectProperty);
        self->m_hWnd = nullptr;
        self->OnFinalMessage(hWnd);
        return FALSE;
    }
    if (!handled) {
        return FALSE;
    }
    switch (uMsg) {
    // These answer through the dialog procedure's own result.
    case WM_INITDIALOG:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSCROLLBAR:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_QUERYDRAGICON: return static_cast<INT_PTR>(result);
    // Other results travel in the window's result slot: a WM_NOTIFY handler returning 5 stores 5,
    // and TRUE makes the dialog manager return it to the sender.
    default: SetWindowLongPtrW(hWnd, DWLP_MSGRESULT, result); return TRUE;
    }
}
