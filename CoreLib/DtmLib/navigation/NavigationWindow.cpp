/*
 * Looks at the busy flag afresh on each WM_SETCURSOR, so a change shows at the next such message;
 * a null gui counts as idle.
 */
#include "DtmLib/navigation/NavigationWindow.h"

#include "DtmLib/gui/DtmGui.h"

namespace DtmLib {

IMPLEMENT_DYNAMIC(CNavigationWindow, CWnd)

BEGIN_MESSAGE_MAP(CNavigationWindow, CWnd)
    ON_WM_SETCURSOR()
END_MESSAGE_MAP()

BOOL CNavigationWindow::OnSetCursor(CWnd* /*window*/, UINT /*hitTest*/, UINT /*message*/)
{
    const bool busy = gui != nullptr && gui->updateInProgress;
    ::SetCursor(::LoadCursorW(nullptr, busy ? IDC_WAIT : IDC_ARROW));
    // TRUE ends the handling, so the class cursor is not put back.
    return TRUE;
}

}  // namespace DtmLib
