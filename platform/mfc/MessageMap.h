#pragma once
// Message maps: the tables through which a CWnd (or any CCmdTarget) hands window messages,
// commands and notifications to its member functions, each class's table chained to its base's.
//
//   class CPanel : public CWnd {
//       DECLARE_MESSAGE_MAP()
//       afx_msg void OnPaint();
//       afx_msg void OnOk();
//   };
//   BEGIN_MESSAGE_MAP(CPanel, CWnd)
//       ON_WM_PAINT()
//       ON_BN_CLICKED(IDOK, &CPanel::OnOk)
//   END_MESSAGE_MAP()
//
// Each entry holds a small function that unpacks the message's parameters and calls the member
// named by the entry (through the virtual table when the member is virtual). The entries of a class
// are searched first, then those of its base; the first entry that matches handles the message.
// A window message handler (ON_WM_*) always handles its message: the member calls Default(), or the
// base's member, for the default processing. ON_*_REFLECT entries see the notifications that the
// parent reflects to the control that sent them (CWnd::OnChildNotify); ON_NOTIFY_REFLECT_EX and
// ON_CONTROL_REFLECT_EX return FALSE to let the parent handle the notification as well.
//
// The macros expand in the class's own source, which includes platform/mfc/Afxwin.h.

#include "platform/windows/WinUser.h"

class CCmdTarget;

#define afx_msg

// A message being dispatched: its parameters and where the handler leaves its result.
struct AfxMessageContext {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT* result;
};

// Calls the entry's member; TRUE when the message counts as handled.
using AfxMessageHandler = BOOL (*)(CCmdTarget* target, AfxMessageContext& context);

struct AFX_MSGMAP_ENTRY {
    UINT nMessage;            // window message, WM_COMMAND, WM_NOTIFY or a reflected form
    UINT nCode;               // control notification code (commands and notifications)
    UINT nID;                 // first control or command id
    UINT nLastID;             // last control or command id
    const UINT* pRegistered;  // ON_REGISTERED_MESSAGE: the variable holding the message number
    AfxMessageHandler pfn;    // null ends the table
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// Reflected messages: what a parent hands back to the control that sent them.
constexpr UINT WM_REFLECT_BASE = 0xBC00;
// The pseudo message of ON_WM_CTLCOLOR and ON_WM_CTLCOLOR_REFLECT, which take every WM_CTLCOLOR*.
constexpr UINT WREN_WM_CTLCOLOR = 0x0019;
// CN_COMMAND: the notification code of a menu command, an accelerator or a button click.
constexpr UINT CN_COMMAND = 0;

#define DECLARE_MESSAGE_MAP()                     \
protected:                                        \
    static const AFX_MSGMAP* GetThisMessageMap(); \
    const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                        \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
    const AFX_MSGMAP* theClass::GetThisMessageMap()                                   \
    {                                                                                 \
        using ThisClass [[maybe_unused]] = theClass;                                  \
        using TheBaseClass = baseClass;                                               \
        static const AFX_MSGMAP_ENTRY wrenMessageEntries[] = {
#define END_MESSAGE_MAP()                                                                            \
    {                                                                                                \
        0, 0, 0, 0, nullptr, nullptr                                                                 \
    }                                                                                                \
    }                                                                                                \
    ;                                                                                                \
    static const AFX_MSGMAP wrenMessageMap = {&TheBaseClass::GetThisMessageMap, wrenMessageEntries}; \
    return &wrenMessageMap;                                                                          \
    }

// One entry: the body sees `self` (the object as ThisClass) and `m` (the message) and returns BOOL.
#define WREN_MAP_ENTRY(message, code, first, last, registered, ...)                                     \
    {message, code, first, last, registered, [](CCmdTarget* wrenTarget, AfxMessageContext& m) -> BOOL { \
         [[maybe_unused]] auto* self = static_cast<ThisClass*>(wrenTarget);                             \
         [[maybe_unused]] AfxMessageContext& wrenContext = m;                                           \
         __VA_ARGS__                                                                                    \
     }},

#define WREN_WM_ENTRY(message, ...) WREN_MAP_ENTRY(message, 0, 0, 0, nullptr, __VA_ARGS__)
#define WREN_MSG_POINT CPoint(GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam))
#define WREN_MSG_WND(h) CWnd::FromHandle(reinterpret_cast<HWND>(h))

// ---- Window messages.
#define ON_WM_CREATE() \
    WREN_WM_ENTRY(WM_CREATE, *m.result = self->OnCreate(reinterpret_cast<LPCREATESTRUCT>(m.lParam)); return TRUE;)
#define ON_WM_DESTROY() WREN_WM_ENTRY(WM_DESTROY, self->OnDestroy(); return TRUE;)
#define ON_WM_NCDESTROY() WREN_WM_ENTRY(WM_NCDESTROY, self->OnNcDestroy(); return TRUE;)
#define ON_WM_CLOSE() WREN_WM_ENTRY(WM_CLOSE, self->OnClose(); return TRUE;)
#define ON_WM_PAINT() WREN_WM_ENTRY(WM_PAINT, self->OnPaint(); return TRUE;)
#define ON_WM_ERASEBKGND()                                                                                         \
    WREN_WM_ENTRY(WM_ERASEBKGND, *m.result = self->OnEraseBkgnd(CDC::FromHandle(reinterpret_cast<HDC>(m.wParam))); \
                  return TRUE;)
#define ON_WM_SIZE() \
    WREN_WM_ENTRY(WM_SIZE, self->OnSize(static_cast<UINT>(m.wParam), LOWORD(m.lParam), HIWORD(m.lParam)); return TRUE;)
#define ON_WM_MOVE() WREN_WM_ENTRY(WM_MOVE, self->OnMove(GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)); return TRUE;)
#define ON_WM_WINDOWPOSCHANGED() \
    WREN_WM_ENTRY(WM_WINDOWPOSCHANGED, self->OnWindowPosChanged(reinterpret_cast<WINDOWPOS*>(m.lParam)); return TRUE;)
#define ON_WM_SHOWWINDOW()                                                                                     \
    WREN_WM_ENTRY(WM_SHOWWINDOW, self->OnShowWindow(static_cast<BOOL>(m.wParam), static_cast<UINT>(m.lParam)); \
                  return TRUE;)
#define ON_WM_ENABLE() WREN_WM_ENTRY(WM_ENABLE, self->OnEnable(static_cast<BOOL>(m.wParam)); return TRUE;)
#define ON_WM_TIMER() WREN_WM_ENTRY(WM_TIMER, self->OnTimer(static_cast<UINT_PTR>(m.wParam)); return TRUE;)
#define ON_WM_SETFOCUS() WREN_WM_ENTRY(WM_SETFOCUS, self->OnSetFocus(WREN_MSG_WND(m.wParam)); return TRUE;)
#define ON_WM_KILLFOCUS() WREN_WM_ENTRY(WM_KILLFOCUS, self->OnKillFocus(WREN_MSG_WND(m.wParam)); return TRUE;)
#define ON_WM_SETCURSOR()                                                                                    \
    WREN_WM_ENTRY(WM_SETCURSOR,                                                                              \
                  *m.result = self->OnSetCursor(WREN_MSG_WND(m.wParam), LOWORD(m.lParam), HIWORD(m.lParam)); \
                  return TRUE;)
#define ON_WM_MOUSEACTIVATE()                                                                                    \
    WREN_WM_ENTRY(WM_MOUSEACTIVATE,                                                                              \
                  *m.result = self->OnMouseActivate(WREN_MSG_WND(m.wParam), LOWORD(m.lParam), HIWORD(m.lParam)); \
                  return TRUE;)
#define ON_WM_NCHITTEST() WREN_WM_ENTRY(WM_NCHITTEST, *m.result = self->OnNcHitTest(WREN_MSG_POINT); return TRUE;)
#define ON_WM_GETDLGCODE() WREN_WM_ENTRY(WM_GETDLGCODE, *m.result = self->OnGetDlgCode(); return TRUE;)
#define ON_WM_SYSCOMMAND() \
    WREN_WM_ENTRY(WM_SYSCOMMAND, self->OnSysCommand(static_cast<UINT>(m.wParam), m.lParam); return TRUE;)
#define ON_WM_CONTEXTMENU() \
    WREN_WM_ENTRY(WM_CONTEXTMENU, self->OnContextMenu(WREN_MSG_WND(m.wParam), WREN_MSG_POINT); return TRUE;)
#define ON_WM_CTLCOLOR()                                                                                          \
    WREN_WM_ENTRY(WREN_WM_CTLCOLOR, *m.result = reinterpret_cast<LRESULT>(                                        \
                                        self->OnCtlColor(CDC::FromHandle(reinterpret_cast<HDC>(m.wParam)),        \
                                                         WREN_MSG_WND(m.lParam), m.message - WM_CTLCOLORMSGBOX)); \
                  return TRUE;)
#define ON_WM_DRAWITEM()                                                                                      \
    WREN_WM_ENTRY(WM_DRAWITEM,                                                                                \
                  self->OnDrawItem(static_cast<int>(m.wParam), reinterpret_cast<LPDRAWITEMSTRUCT>(m.lParam)); \
                  *m.result = TRUE; return TRUE;)
#define ON_WM_MEASUREITEM()                                                                                         \
    WREN_WM_ENTRY(WM_MEASUREITEM,                                                                                   \
                  self->OnMeasureItem(static_cast<int>(m.wParam), reinterpret_cast<LPMEASUREITEMSTRUCT>(m.lParam)); \
                  *m.result = TRUE; return TRUE;)
#define WREN_KEY_ENTRY(message, member) \
    WREN_WM_ENTRY(message, self->member(static_cast<UINT>(m.wParam), LOWORD(m.lParam), HIWORD(m.lParam)); return TRUE;)
#define ON_WM_KEYDOWN() WREN_KEY_ENTRY(WM_KEYDOWN, OnKeyDown)
#define ON_WM_KEYUP() WREN_KEY_ENTRY(WM_KEYUP, OnKeyUp)
#define ON_WM_CHAR() WREN_KEY_ENTRY(WM_CHAR, OnChar)
#define ON_WM_SYSKEYDOWN() WREN_KEY_ENTRY(WM_SYSKEYDOWN, OnSysKeyDown)
#define ON_WM_SYSCHAR() WREN_KEY_ENTRY(WM_SYSCHAR, OnSysChar)
#define WREN_MOUSE_ENTRY(message, member) \
    WREN_WM_ENTRY(message, self->member(static_cast<UINT>(m.wParam), WREN_MSG_POINT); return TRUE;)
#define ON_WM_MOUSEMOVE() WREN_MOUSE_ENTRY(WM_MOUSEMOVE, OnMouseMove)
#define ON_WM_LBUTTONDOWN() WREN_MOUSE_ENTRY(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() WREN_MOUSE_ENTRY(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() WREN_MOUSE_ENTRY(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() WREN_MOUSE_ENTRY(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() WREN_MOUSE_ENTRY(WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_MBUTTONDOWN() WREN_MOUSE_ENTRY(WM_MBUTTONDOWN, OnMButtonDown)
#define ON_WM_MOUSEWHEEL()                                                                                            \
    WREN_WM_ENTRY(WM_MOUSEWHEEL,                                                                                      \
                  *m.result = self->OnMouseWheel(LOWORD(m.wParam), GET_WHEEL_DELTA_WPARAM(m.wParam), WREN_MSG_POINT); \
                  return TRUE;)
#define WREN_SCROLL_ENTRY(message, member)                                                      \
    WREN_WM_ENTRY(message, self->member(LOWORD(m.wParam), static_cast<short>(HIWORD(m.wParam)), \
                                        static_cast<CScrollBar*>(WREN_MSG_WND(m.lParam)));      \
                  return TRUE;)
#define ON_WM_HSCROLL() WREN_SCROLL_ENTRY(WM_HSCROLL, OnHScroll)
#define ON_WM_VSCROLL() WREN_SCROLL_ENTRY(WM_VSCROLL, OnVScroll)

// ---- Reflected window messages (a control's own handling of what its parent got).
#define ON_WM_CTLCOLOR_REFLECT()                                                                                       \
    WREN_WM_ENTRY(WM_REFLECT_BASE + WREN_WM_CTLCOLOR,                                                                  \
                  HBRUSH brush =                                                                                       \
                      self->CtlColor(CDC::FromHandle(reinterpret_cast<HDC>(m.wParam)), m.message - WM_CTLCOLORMSGBOX); \
                  *m.result = reinterpret_cast<LRESULT>(brush); return brush != nullptr;)
#define ON_WM_DRAWITEM_REFLECT()                                                                               \
    WREN_WM_ENTRY(WM_REFLECT_BASE + WM_DRAWITEM, self->DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(m.lParam)); \
                  *m.result = TRUE; return TRUE;)
#define ON_WM_MEASUREITEM_REFLECT()                                                   \
    WREN_WM_ENTRY(WM_REFLECT_BASE + WM_MEASUREITEM,                                   \
                  self->MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(m.lParam)); \
                  *m.result = TRUE; return TRUE;)

// ---- Any message by number: LRESULT member(WPARAM, LPARAM).
#define ON_MESSAGE(message, memberFxn) \
    WREN_WM_ENTRY(message, *m.result = (self->*(memberFxn))(m.wParam, m.lParam); return TRUE;)
// `variable` holds a number from RegisterWindowMessage; it is read at each dispatch.
#define ON_REGISTERED_MESSAGE(variable, memberFxn) \
    WREN_MAP_ENTRY(0, 0, 0, 0, &(variable), *m.result = (self->*(memberFxn))(m.wParam, m.lParam); return TRUE;)

// ---- Commands and control notifications (WM_COMMAND): void member().
#define ON_COMMAND(id, memberFxn) \
    WREN_MAP_ENTRY(WM_COMMAND, CN_COMMAND, id, id, nullptr, (self->*(memberFxn))(); *m.result = 0; return TRUE;)
#define ON_COMMAND_RANGE(first, last, memberFxn)                              \
    WREN_MAP_ENTRY(WM_COMMAND, CN_COMMAND, first, last, nullptr,              \
                   (self->*(memberFxn))(static_cast<UINT>(LOWORD(m.wParam))); \
                   *m.result = 0; return TRUE;)
#define ON_CONTROL(code, id, memberFxn) \
    WREN_MAP_ENTRY(WM_COMMAND, code, id, id, nullptr, (self->*(memberFxn))(); *m.result = 0; return TRUE;)
#define ON_CONTROL_RANGE(code, first, last, memberFxn)                                                                \
    WREN_MAP_ENTRY(WM_COMMAND, code, first, last, nullptr, (self->*(memberFxn))(static_cast<UINT>(LOWORD(m.wParam))); \
                   *m.result = 0; return TRUE;)
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
#define ON_BN_SETFOCUS(id, memberFxn) ON_CONTROL(BN_SETFOCUS, id, memberFxn)
#define ON_BN_KILLFOCUS(id, memberFxn) ON_CONTROL(BN_KILLFOCUS, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_UPDATE(id, memberFxn) ON_CONTROL(EN_UPDATE, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_CBN_DROPDOWN(id, memberFxn) ON_CONTROL(CBN_DROPDOWN, id, memberFxn)
#define ON_CBN_CLOSEUP(id, memberFxn) ON_CONTROL(CBN_CLOSEUP, id, memberFxn)
#define ON_CBN_EDITCHANGE(id, memberFxn) ON_CONTROL(CBN_EDITCHANGE, id, memberFxn)
#define ON_CBN_KILLFOCUS(id, memberFxn) ON_CONTROL(CBN_KILLFOCUS, id, memberFxn)
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(LBN_DBLCLK, id, memberFxn)
// Reflected to the control: void member(), or BOOL member() for _EX (FALSE: the parent also sees it).
#define ON_CONTROL_REFLECT(code, memberFxn) \
    WREN_MAP_ENTRY(WM_REFLECT_BASE + WM_COMMAND, code, 0, 0, nullptr, (self->*(memberFxn))(); return TRUE;)
#define ON_CONTROL_REFLECT_EX(code, memberFxn) \
    WREN_MAP_ENTRY(WM_REFLECT_BASE + WM_COMMAND, code, 0, 0, nullptr, return (self->*(memberFxn))();)

// ---- Notifications (WM_NOTIFY): void member(NMHDR*, LRESULT*).
#define ON_NOTIFY(code, id, memberFxn)                                                 \
    WREN_MAP_ENTRY(WM_NOTIFY, code, id, id, nullptr,                                   \
                   (self->*(memberFxn))(reinterpret_cast<NMHDR*>(m.lParam), m.result); \
                   return TRUE;)
#define ON_NOTIFY_RANGE(code, first, last, memberFxn)                                                  \
    WREN_MAP_ENTRY(WM_NOTIFY, code, first, last, nullptr,                                              \
                   (self->*(memberFxn))(static_cast<UINT>(reinterpret_cast<NMHDR*>(m.lParam)->idFrom), \
                                        reinterpret_cast<NMHDR*>(m.lParam), m.result);                 \
                   return TRUE;)
#define ON_NOTIFY_EX(code, id, memberFxn)            \
    WREN_MAP_ENTRY(WM_NOTIFY, code, id, id, nullptr, \
                   return (self->*(memberFxn))(static_cast<UINT>(id), reinterpret_cast<NMHDR*>(m.lParam), m.result);)
#define ON_NOTIFY_REFLECT(code, memberFxn)                                             \
    WREN_MAP_ENTRY(WM_REFLECT_BASE + WM_NOTIFY, code, 0, 0, nullptr,                   \
                   (self->*(memberFxn))(reinterpret_cast<NMHDR*>(m.lParam), m.result); \
                   return TRUE;)
// BOOL member(NMHDR*, LRESULT*): FALSE lets the parent handle the notification as well.
#define ON_NOTIFY_REFLECT_EX(code, memberFxn)                        \
    WREN_MAP_ENTRY(WM_REFLECT_BASE + WM_NOTIFY, code, 0, 0, nullptr, \
                   return (self->*(memberFxn))(reinterpret_cast<NMHDR*>(m.lParam), m.result);)
