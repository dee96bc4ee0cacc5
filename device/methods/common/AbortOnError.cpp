#include "device/methods/common/AbortOnError.h"

IMPLEMENT_DYNAMIC(AbortMessagePage, CWrenRev1DtmMethodPage)
IMPLEMENT_DYNCREATE(AbortOnError, AbortMessagePage)
IMPLEMENT_DYNCREATE(AbortOnErrorBroadCast, AbortMessagePage)
IMPLEMENT_DYNCREATE(AbortOnErrorBroadCastMsg, AbortMessagePage)

BOOL AbortMessagePage::OnSetActive()
{
    ShowMessageText(_AbortMessage);
    UpdateButtons();
    StartPageTimer();
    DtmLib::DtmPropertyPage::OnSetActive();
    return TRUE;
}
