#include "device/methods/datahistory/RefreshTrendValues.h"

#include "device/methods/datahistory/DataHistoryNames.h"

#include "DtmLib/logging/BlockEntryLog.h"

IMPLEMENT_DYNCREATE(RefreshTrendValues, CWrenRev1DtmMethodPage)

RefreshTrendValues::RefreshTrendValues() : CWrenRev1DtmMethodPage(kDialogId) {}

BOOL RefreshTrendValues::OnSetActive()
{
    DTM_SCOPE_TRACE("RefreshTrendValues::OnSetActive");
    UpdateButtons();
    StartPageTimer();
    (void)DtmLib::DtmPropertyPage::OnSetActive();
    ShowMessageText(GetMessage());
    (void)WriteDataToCache(Wren::DataHistory::kRefreshTrend, IntValue(1));
    // The method ends as any method does: its GUI object closes it (the method host, when it runs
    // in one); the process it runs in goes on.
    CloseMethod();
    return TRUE;
}
