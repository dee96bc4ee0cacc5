/*
 * Registers the ATL host window class and installs the control site factory, once, through a
 * function-local static.
 */
#include "DtmLib/gui/ControlContainer.h"

#include "platform/atl/AtlHost.h"
#include "platform/mfc/Wnd.h"

namespace DtmLib {

void EnableControlContainer()
{
    static const bool enabled = [] {
        const BOOL registered = AtlAxWinInit();
        wren::ActiveXSiteFactory previous = wren::SetCreateControlFactory(&wren::CreateActiveXSite);
        // Setting a factory returns the one it replaced, so an earlier one is put back.
        if (previous) (void)wren::SetCreateControlFactory(std::move(previous));
        return registered != FALSE;
    }();
    (void)enabled;
}

}  // namespace DtmLib
