#pragma once
// ATL windows: CWindow (a handle with the usual calls), message maps, CWindowImpl (a window class
// of one's own whose messages go to the map), subclassing, and CDialogImpl (a dialog from a
// template whose messages go to the map).
//
//   class Panel : public CWindowImpl<Panel> {
//   public:
//       DECLARE_WND_CLASS(L"WrenPanel")
//       BEGIN_MSG_MAP(Panel)
//           MESSAGE_HANDLER(WM_PAINT, OnPaint)
//           COMMAND_ID_HANDLER(IDOK, OnOk)
//           CHAIN_MSG_MAP(Base)          // the base's map next
//       ALT_MSG_MAP(1)                   // a second map, for a window subclassed with id 1
//           MESSAGE_HANDLER(WM_CHAR, OnChar)
//       END_MSG_MAP()
//   };
//
// A handler clears bHandled to let the message go on (to the next entries, then to the default
// procedure). Messages the map leaves go to DefWindowProc, or to the procedure a subclassed window
// had. After WM_NCDESTROY the object lets go of the window and OnFinalMessage runs.
//
// User-interface thread only: the window's thread.

#include "platform/dialogs/DialogTemplate.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/gdi/SystemLook.h"
#include "platform/gdi/WinGdi.h"
#include "platform/windows/WinUser.h"
#include "platform/windows/WindowMessages.h"

#include <string>

class CWindow {
public:
    CWindow(HWND hWnd = nullptr) : m_hWnd(hWnd) {}
    CWindow& operator=(HWND hWnd)
    {
        m_hWnd = hWnd;
        return *this;
    }
    operator HWND() const { return m_hWnd; }

    void Attach(HWND hWnd) { m_hWnd = hWnd; }
    HWND Detach()
    {
        HWND h = m_hWnd;
        m_hWnd = nullptr;
        return h;
    }
    BOOL IsWindow() const { return ::IsWindow(m_hWnd); }
    BOOL DestroyWindow()
    {
        if (!::DestroyWindow(m_hWnd)) return FALSE;
        m_hWnd = nullptr;
        return TRUE;
    }
    HWND GetParent() const { return ::GetParent(m_hWnd); }
    HWND GetDlgItem(int id) const { return ::GetDlgItem(m_hWnd, id); }
    int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
    LRESULT SendMessage(UINT msg, WPARAM w = 0, LPARAM l = 0) const { return ::SendMessageW(m_hWnd, msg, w, l); }
    BOOL PostMessage(UINT msg, WPARAM w = 0, LPARAM l = 0) const { return ::PostMessageW(m_hWnd, msg, w, l); }
    BOOL GetClientRect(LPRECT r) const { return ::GetClientRect(m_hWnd, r); }
    BOOL GetWindowRect(LPRECT r) const { return ::GetWindowRect(m_hWnd, r); }
    BOOL MoveWindow(int x, int y, int cx, int cy, BOOL repaint = TRUE)
    {
        return ::MoveWindow(m_hWnd, x, y, cx, cy, repaint);
    }
    BOOL MoveWindow(LPCRECT r, BOOL repaint = TRUE)
    {
        return ::MoveWindow(m_hWnd, r->left, r->top, r->right - r->left, r->bottom - r->top, repaint);
    }
    BOOL SetWindowPos(HWND after, int x, int y, int cx, int cy, UINT flags)
    {
        return ::SetWindowPos(m_hWnd, after, x, y, cx, cy, flags);
    }
    BOOL ShowWindow(int cmd) { return ::ShowWindow(m_hWnd, cmd); }
    BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
    BOOL EnableWindow(BOOL enable = TRUE) { return ::EnableWindow(m_hWnd, enable); }
    BOOL Invalidate(BOOL erase = TRUE) { return ::InvalidateRect(m_hWnd, nullptr, erase); }
    BOOL InvalidateRect(LPCRECT r, BOOL erase = TRUE) { return ::InvalidateRect(m_hWnd, r, erase); }
    BOOL UpdateWindow() { return ::UpdateWindow(m_hWnd); }
    BOOL RedrawWindow(LPCRECT r = nullptr, HRGN rgn = nullptr, UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE)
    {
        return ::RedrawWindow(m_hWnd, r, rgn, flags);
    }
    HWND SetFocus() { return ::SetFocus(m_hWnd); }
    BOOL SetWindowText(LPCWSTR text) { return ::SetWindowTextW(m_hWnd, text); }
    std::wstring GetWindowText() const
    {
        std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(m_hWnd)) + 1, L'\0');
        text.resize(static_cast<std::size_t>(::GetWindowTextW(m_hWnd, text.data(), static_cast<int>(text.size()))));
        return text;
    }
    LONG_PTR GetWindowLongPtr(int index) const { return ::GetWindowLongPtrW(m_hWnd, index); }
    LONG_PTR SetWindowLongPtr(int index, LONG_PTR value) { return ::SetWindowLongPtrW(m_hWnd, index, value); }
    DWORD GetStyle() const { return static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_STYLE)); }
    BOOL ScreenToClient(LPPOINT p) const { return ::ScreenToClient(m_hWnd, p); }
    BOOL ClientToScreen(LPPOINT p) const { return ::ClientToScreen(m_hWnd, p); }
    void SetFont(HFONT font, BOOL redraw = TRUE)
    {
        ::SendMessageW(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw);
    }
    HFONT GetFont() const { return reinterpret_cast<HFONT>(::SendMessageW(m_hWnd, WM_GETFONT, 0, 0)); }

    HWND m_hWnd = nullptr;
};

// The object behind a map: ProcessWindowMessage is what BEGIN_MSG_MAP defines.
class CMessageMap {
public:
    virtual BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                                      DWORD dwMsgMapID = 0) = 0;

protected:
    ~CMessageMap() = default;
};

#define BEGIN_MSG_MAP(Class)                                                                        \
public:                                                                                             \
    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult, \
                              DWORD dwMsgMapID = 0) override                                        \
    {                                                                                               \
        BOOL bHandled = TRUE;                                                                       \
        (void)hWnd;                                                                                 \
        (void)uMsg;                                                                                 \
        (void)wParam;                                                                               \
        (void)lParam;                                                                               \
        (void)lResult;                                                                              \
        (void)bHandled;                                                                             \
        switch (dwMsgMapID) {                                                                       \
        case 0:
#define ALT_MSG_MAP(id) \
    break;              \
    case id:
#define MESSAGE_HANDLER(msg, func)                      \
    if (uMsg == (msg)) {                                \
        bHandled = TRUE;                                \
        lResult = func(uMsg, wParam, lParam, bHandled); \
        if (bHandled) return TRUE;                      \
    }
#define MESSAGE_RANGE_HANDLER(first, last, func)        \
    if (uMsg >= (first) && uMsg <= (last)) {            \
        bHandled = TRUE;                                \
        lResult = func(uMsg, wParam, lParam, bHandled); \
        if (bHandled) return TRUE;                      \
    }
#define COMMAND_HANDLER(id, code, func)                                                           \
    if (uMsg == WM_COMMAND && LOWORD(wParam) == (id) && HIWORD(wParam) == (code)) {               \
        bHandled = TRUE;                                                                          \
        lResult = func(HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam), bHandled); \
        if (bHandled) return TRUE;                                                                \
    }
#define COMMAND_ID_HANDLER(id, func)                                                              \
    if (uMsg == WM_COMMAND && LOWORD(wParam) == (id)) {                                           \
        bHandled = TRUE;                                                                          \
        lResult = func(HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam), bHandled); \
        if (bHandled) return TRUE;                                                                \
    }
#define COMMAND_CODE_HANDLER(code, func)                                                          \
    if (uMsg == WM_COMMAND && HIWORD(wParam) == (code)) {                                         \
        bHandled = TRUE;                                                                          \
        lResult = func(HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam), bHandled); \
        if (bHandled) return TRUE;                                                                \
    }
#define NOTIFY_HANDLER(id, code, func)                                                                 \
    if (uMsg == WM_NOTIFY && reinterpret_cast<LPNMHDR>(lParam)->idFrom == static_cast<UINT_PTR>(id) && \
        reinterpret_cast<LPNMHDR>(lParam)->code == static_cast<UINT>(code)) {                          \
        bHandled = TRUE;                                                                               \
        lResult = func(static_cast<int>(wParam), reinterpret_cast<LPNMHDR>(lParam), bHandled);         \
        if (bHandled) return TRUE;                                                                     \
    }
#define CHAIN_MSG_MAP(Base) \
    if (Base::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult)) return TRUE;
#define CHAIN_MSG_MAP_ALT(Base, id) \
    if (Base::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, id)) return TRUE;
#define CHAIN_MSG_MAP_MEMBER(member) \
    if ((member).ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult)) return TRUE;
#define END_MSG_MAP() \
    break;            \
    default: break;   \
        }             \
        return FALSE; \
        }

// The window class of a CWindowImpl: a name, styles and a background.
struct CWndClassInfo {
    const wchar_t* name;
    UINT style;
    HBRUSH background;
};
#define DECLARE_WND_CLASS(name)                                                                      \
    static CWndClassInfo& GetWndClassInfo()                                                          \
    {                                                                                                \
        static CWndClassInfo info{name, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS,                        \
                                  reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1))}; \
        return info;                                                                                 \
    }
#define DECLARE_WND_CLASS_EX(name, style, background)                                                           \
    static CWndClassInfo& GetWndClassInfo()                                                                     \
    {                                                                                                           \
        static CWndClassInfo info{name, style, reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(background + 1))}; \
        return info;                                                                                            \
    }

namespace wren::atl {
// Registers a class whose procedure hands messages to the CWindowImplRoot of the window.
ATOM RegisterImplClass(const CWndClassInfo& info);
}  // namespace wren::atl

// The non-template part of CWindowImpl and CDialogImpl: the window, its map and its procedure.
class CWindowImplRoot : public CWindow, public CMessageMap {
public:
    // The map's object of a window made or subclassed by one of these, or null.
    static CWindowImplRoot* FromHandle(HWND hWnd);

    // Gives hWnd's messages to this object's map (dwMsgMapID selects the map); FALSE if the object has
    // a window already or hWnd is none.
    BOOL SubclassWindow(HWND hWnd, DWORD dwMsgMapID = 0);
    // Gives the window its old procedure back; null if it was not subclassed by this object.
    HWND UnsubclassWindow();
    // The procedure that gets what the map leaves.
    LRESULT DefWindowProc(UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT DefWindowProc();  // the current message

    const MSG* GetCurrentMessage() const { return m_currentMessage; }

    // Window procedures of made windows and of dialogs.
    static LRESULT CALLBACK WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
    static INT_PTR CALLBACK DialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

protected:
    CWindowImplRoot() = default;
    ~CWindowImplRoot();
    CWindowImplRoot(const CWindowImplRoot&) = delete;
    CWindowImplRoot& operator=(const CWindowImplRoot&) = delete;

    // After the window's last message (WM_NCDESTROY), when m_hWnd is null again.
    virtual void OnFinalMessage(HWND) {}

    // Makes the next window the calling thread creates this object's (CreateWindowEx, CreateDialog).
    void BindNextWindow();
    void Bind(HWND hWnd);
    LRESULT Route(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, bool* handled);

    WNDPROC m_pfnSuperWindowProc = nullptr;
    DWORD m_dwMsgMapID = 0;
    bool m_isDialog = false;
    const MSG* m_currentMessage = nullptr;
};

template <class T, class TBase = CWindow>
class CWindowImpl : public CWindowImplRoot {
public:
    DECLARE_WND_CLASS(nullptr)

    HWND Create(HWND hWndParent, const RECT& rect = RECT{}, LPCWSTR szWindowName = nullptr, DWORD dwStyle = 0,
                DWORD dwExStyle = 0, UINT nID = 0, LPVOID lpCreateParam = nullptr)
    {
        CWndClassInfo& info = T::GetWndClassInfo();
        std::wstring generated;
        if (info.name == nullptr) {
            generated = L"ATL:" + std::to_wstring(reinterpret_cast<std::uintptr_t>(&info));
        }
        CWndClassInfo named{info.name ? info.name : generated.c_str(), info.style, info.background};
        if (wren::atl::RegisterImplClass(named) == 0) {
            return nullptr;
        }
        BindNextWindow();
        HWND hWnd = CreateWindowExW(dwExStyle, named.name, szWindowName, dwStyle, rect.left, rect.top,
                                    rect.right - rect.left, rect.bottom - rect.top, hWndParent,
                                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)), nullptr, lpCreateParam);
        return hWnd;
    }
};

template <class T>
class CDialogImpl : public CWindowImplRoot {
public:
    // Modeless, from the template T::IDD of the module (null: the program).
    HWND Create(HWND hWndParent, LPARAM dwInitParam = 0, HINSTANCE instance = nullptr)
    {
        m_isDialog = true;
        BindNextWindow();
        return CreateDialogParamW(instance, MAKEINTRESOURCEW(T::IDD), hWndParent, &CWindowImplRoot::DialogProc,
                                  dwInitParam);
    }
    // From a template in memory, with the initialisation data of its ActiveX sites.
    HWND CreateIndirect(HWND hWndParent, LPCDLGTEMPLATEW dialogTemplate, std::span<const BYTE> dialogInit = {},
                        LPARAM dwInitParam = 0, HINSTANCE instance = nullptr)
    {
        m_isDialog = true;
        BindNextWindow();
        return wren::CreateDialogIndirectWithInit(instance, dialogTemplate, dialogInit, hWndParent,
                                                  &CWindowImplRoot::DialogProc, dwInitParam);
    }
    BOOL EndDialog(INT_PTR result) { return ::EndDialog(m_hWnd, result); }
};
