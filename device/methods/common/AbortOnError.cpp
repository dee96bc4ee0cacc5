#include "device/methods/common/AbortOnError.h"

#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/method/DtmMethodWizard.h"

IMPLEMENT_DYNAMIC(AbortMessagePage, CWrenRev1DtmMethodPage)
IMPLEMENT_DYNCREATE(AbortOnError, AbortMessagePage)
IMPLEMENT_DYNCREATE(AbortOnErrorBroadCast, AbortMessagePage)
IMPLEMENT_DYNCREATE(AbortOnErrorBroadCastMsg, AbortMessagePage)

BOOL AbortMessagePage::OnSetActive()
{
    // Reached only through an abort that names its reason; a page flow that lands here otherwise
    // is a fault of the flow.
    if (_AbortMessage.empty()) DTM_LOG_ERROR(L"AbortMessagePage::OnSetActive no reason for " + GetPageText());
    ShowMessageText(_AbortMessage);
    UpdateButtons();
    StartPageTimer();
    DtmLib::DtmPropertyPage::OnSetActive();
    return TRUE;
}

int AbortMessagePage::HandleOKBtnClick()
{
    DtmLib::DtmMethodWizard* wizard = GetWizard();
    if (wizard == nullptr || wizard->AbortMethodCount() == 0) return CWrenRev1DtmMethodPage::HandleOKBtnClick();
    wizard->SetCancelled(1);
    (void)wizard->ProcessAbort();
    return 0;
}
