#include "device/methods/join/VerifyJoinMode.h"

#include "device/methods/join/JoinModeBranch.h"

#include "DtmLib/logging/BlockEntryLog.h"

using namespace Wren::Join;

IMPLEMENT_DYNCREATE(VerifyJoinMode, CWrenRev1DtmMethodPage)

VerifyJoinMode::VerifyJoinMode() : CWrenRev1DtmMethodPage(kDialogId) {}

BOOL VerifyJoinMode::OnSetActive()
{
    DTM_SCOPE_TRACE("VerifyJoinMode::OnSetActive");
    UpdateButtons();
    StartPageTimer();
    (void)DtmLib::DtmPropertyPage::OnSetActive();
    (void)SetDtmDataControlName(kMessageLabel, GetMessage());
    return TRUE;
}

int VerifyJoinMode::HandleOKBtnClick()
{
    DTM_SCOPE_TRACE("VerifyJoinMode::HandleOKBtnClick");
    DtmLib::ItemValueResult mode;
    (void)ReadItem(kJoinMode, mode);
    const JoinModeBranch branch = BranchOnJoinMode(mode, kShow771Status);
    if (branch.failed) {
        // After the abort page the method goes on as the first page's branch does.
        AbortOnErrorWithNextPage(mode.GetStatus(), IntegerOrZero(mode.GetValueRef()) == 0 ? kAttemptToJoin
                                                                                           : kShow769Status);
    } else {
        ActivatePage(branch.nextPage);
    }
    return 0;
}
