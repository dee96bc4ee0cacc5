#pragma once
// The MFC layer in one include: CObject and run-time classes, CString and the arrays, CWnd with
// its message maps, the GDI wrappers, the control wrappers, CDialog with data exchange,
// CDialogTemplate, CPropertySheet and CPropertyPage, CFrameWnd, and the module state.
//
// The layer is written for the code above it, from what that code expects of MFC; each header
// says what its classes do here.

#include "platform/mfc/CDialogTemplate.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/Collections.h"
#include "platform/mfc/Controls.h"
#include "platform/mfc/Dialog.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfc/FrameWnd.h"
#include "platform/mfc/Gdi.h"
#include "platform/mfc/ModuleState.h"
#include "platform/mfc/PropertySheet.h"
#include "platform/mfc/Wnd.h"

// The kind test of the run-time classes: the object as `cls`, or null when it is not one.
#define DYNAMIC_DOWNCAST(cls, object) \
    ((object) != nullptr && (object)->IsKindOf(RUNTIME_CLASS(cls)) ? static_cast<cls*>(object) : nullptr)
#define STATIC_DOWNCAST(cls, object) (static_cast<cls*>(object))

inline int AfxMessageBox(LPCWSTR lpszText, UINT nType = MB_OK, UINT = 0)
{
    return ::MessageBoxW(::GetActiveWindow(), lpszText, L"", nType);
}
