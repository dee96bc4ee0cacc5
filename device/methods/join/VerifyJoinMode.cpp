/*
 * Shows the page message and, on Next, reads the join mode and lets the shared branch choose the
 * following page; nothing is written here.
 */
#include "device/methods/join/VerifyJoinMode.h"

#include "device/methods/join/JoinModeBranch.h"

#include "DtmLib/logging/BlockEntryLog.h"

namespace Join = Wren::Join;

IMPLEMENT_DYNCREATE(VerifyJoinMode, CWrenRev1DtmMethodPage)

VerifyJoinMode::VerifyJoinMode() : CWrenRev1DtmMethodPage(kDialogId) {}

BOOL VerifyJoinMode::OnSetActive()
{
    DTM_SCOPE_TRACE("VerifyJoinMode::OnSetActive");
    return ActivateMessagePage();
}

int VerifyJoinMode::HandleOKBtnClick()
{
    DTM_SCOPE_TRACE("VerifyJoinMode::HandleOKBtnClick");
    DtmLib::ItemValueResult mode;
    (void)ReadItem(Join::kJoinMode, mode);
    // Mode 0 gives AttemptToJoin, mode 1 Show771Status; a failed read gives the cancel page,
    // reached through the abort page.
    const Join::JoinModeBranch branch = Join::BranchOnJoinMode(mode, Join::kShow771Status);
    if (branch.failed) {
        AbortOnErrorWithNextPage(mode.GetStatus(), branch.nextPage);
    } else {
        ActivatePage(branch.nextPage);
    }
    return 0;
}
