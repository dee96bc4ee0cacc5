#pragma once
// Dialogs with the Win32 functions: created from templates (RT_DIALOG resources of a module, or
// templates in memory in the classic or the extended layout), modeless (CreateDialog*) or modal
// (DialogBox*: the owner is disabled and a message loop of its own runs until EndDialog), with the
// dialog manager's keyboard (IsDialogMessage: Tab and Shift+Tab, arrows within a group, Enter for
// the default button, Escape for IDCANCEL, mnemonics) and the item helpers.
//
// The dialog window class is "#32770" (WC_DIALOG); a template may name a class of its own whose
// window procedure calls DefDlgProc (and whose windows have DLGWINDOWEXTRA extra bytes). A template
// with DS_SETFONT (or DS_SHELLFONT) gives the dialog and its controls the font it names, whose
// average character width and height are the dialog's base units (MapDialogRect); without it the
// system font's. Controls with WS_BORDER get WS_EX_CLIENTEDGE instead (the 3-D look), and
// WS_EX_NOPARENTNOTIFY. Controls whose class is a CLSID ("{...}") or a ProgID are ActiveX sites,
// created through the hook of ActiveXSite.h. Windows of a child with WS_EX_CONTROLPARENT take part
// in the dialog's tab order and groups as if they were the dialog's own.
//
// A dialog that cannot be created (missing template, a control whose class does not exist unless
// DS_NOFAILCREATE) is null (-1 from DialogBox*) with the thread's last error set, and a line in the
// log that says which template and control.
//
// Window's thread only, as every window.

#include "platform/resources/Resources.h"
#include "platform/windows/WinUser.h"

using DLGPROC = INT_PTR(CALLBACK*)(HWND, UINT, WPARAM, LPARAM);

// Templates in memory. Text in templates is UTF-16 (16-bit units), as in resources: a name or
// ordinal is 0x0000 (none), 0xFFFF and an ordinal, or terminated units.
#pragma pack(push, 2)
struct DLGTEMPLATE {
    DWORD style;
    DWORD dwExtendedStyle;
    WORD cdit;
    short x;
    short y;
    short cx;
    short cy;
};
struct DLGITEMTEMPLATE {
    DWORD style;
    DWORD dwExtendedStyle;
    short x;
    short y;
    short cx;
    short cy;
    WORD id;
};
// The fixed head of an extended template (dlgVer 1, signature 0xFFFF); its items are
// DLGITEMTEMPLATEEX, each DWORD-aligned.
struct DLGTEMPLATEEX {
    WORD dlgVer;
    WORD signature;
    DWORD helpID;
    DWORD exStyle;
    DWORD style;
    WORD cDlgItems;
    short x;
    short y;
    short cx;
    short cy;
};
struct DLGITEMTEMPLATEEX {
    DWORD helpID;
    DWORD exStyle;
    DWORD style;
    short x;
    short y;
    short cx;
    short cy;
    DWORD id;
};
#pragma pack(pop)
using LPCDLGTEMPLATEW = const DLGTEMPLATE*;
using LPCDLGTEMPLATE = const DLGTEMPLATE*;

HWND CreateDialogParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                        LPARAM dwInitParam);
HWND CreateDialogIndirectParamW(HINSTANCE hInstance, LPCDLGTEMPLATEW lpTemplate, HWND hWndParent, DLGPROC lpDialogFunc,
                                LPARAM dwInitParam);
INT_PTR DialogBoxParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                        LPARAM dwInitParam);
INT_PTR DialogBoxIndirectParamW(HINSTANCE hInstance, LPCDLGTEMPLATEW hDialogTemplate, HWND hWndParent,
                                DLGPROC lpDialogFunc, LPARAM dwInitParam);
// Ends a modal dialog's loop with nResult (the owner is enabled again, the dialog hidden; it is
// destroyed when the loop returns). On a modeless dialog it only hides it.
BOOL EndDialog(HWND hDlg, INT_PTR nResult);
LRESULT DefDlgProcW(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam);
// Handles a message meant for the dialog or one of its controls as the dialog manager does, and
// dispatches it otherwise; FALSE when the message is not the dialog's.
BOOL IsDialogMessageW(HWND hDlg, LPMSG lpMsg);
// Dialog units to pixels with the dialog's base units: x and width by the average character
// width / 4, y and height by the character height / 8.
BOOL MapDialogRect(HWND hDlg, LPRECT lpRect);
// The system font's base units: width in the low word, height in the high word.
LONG GetDialogBaseUnits();
HWND GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious);
HWND GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious);
BOOL CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck);
UINT IsDlgButtonChecked(HWND hDlg, int nIDButton);
BOOL CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton, int nIDCheckButton);
BOOL SetDlgItemInt(HWND hDlg, int nIDDlgItem, UINT uValue, BOOL bSigned);
UINT GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL* lpTranslated, BOOL bSigned);

inline HWND CreateDialogParam(HINSTANCE instance, LPCWSTR name, HWND parent, DLGPROC proc, LPARAM param)
{
    return CreateDialogParamW(instance, name, parent, proc, param);
}
inline HWND CreateDialogIndirectParam(HINSTANCE instance, LPCDLGTEMPLATEW t, HWND parent, DLGPROC proc, LPARAM param)
{
    return CreateDialogIndirectParamW(instance, t, parent, proc, param);
}
inline HWND CreateDialogW(HINSTANCE instance, LPCWSTR name, HWND parent, DLGPROC proc)
{
    return CreateDialogParamW(instance, name, parent, proc, 0);
}
inline HWND CreateDialog(HINSTANCE instance, LPCWSTR name, HWND parent, DLGPROC proc)
{
    return CreateDialogParamW(instance, name, parent, proc, 0);
}
inline INT_PTR DialogBoxParam(HINSTANCE instance, LPCWSTR name, HWND parent, DLGPROC proc, LPARAM param)
{
    return DialogBoxParamW(instance, name, parent, proc, param);
}
inline INT_PTR DialogBoxIndirectParam(HINSTANCE instance, LPCDLGTEMPLATEW t, HWND parent, DLGPROC proc, LPARAM param)
{
    return DialogBoxIndirectParamW(instance, t, parent, proc, param);
}
inline INT_PTR DialogBox(HINSTANCE instance, LPCWSTR name, HWND parent, DLGPROC proc)
{
    return DialogBoxParamW(instance, name, parent, proc, 0);
}
inline LRESULT DefDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return DefDlgProcW(dlg, msg, wParam, lParam);
}
inline BOOL IsDialogMessage(HWND dlg, LPMSG msg) { return IsDialogMessageW(dlg, msg); }
