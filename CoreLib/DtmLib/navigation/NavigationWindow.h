#pragma once
// CNavigationWindow: subclasses the window that hosts the navigation menu control in the
// navigation container and chooses the cursor over it: the wait cursor while the container's
// DtmGui has updateInProgress set (a screen changes, or the screen sheet applies or redraws),
// else the arrow. The hosted control never chooses its own cursor.
//
// User-interface thread only.

#include "platform/mfc/Afxwin.h"

namespace DtmLib {

class DtmGui;

class CNavigationWindow : public CWnd {
    DECLARE_DYNAMIC(CNavigationWindow)

public:
    DtmGui* gui = nullptr;

protected:
    afx_msg BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);

    DECLARE_MESSAGE_MAP()
};

}  // namespace DtmLib
