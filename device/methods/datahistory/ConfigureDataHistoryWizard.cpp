#include "device/methods/datahistory/ConfigureDataHistoryWizard.h"

#include "device/methods/datahistory/DataHistoryNames.h"

#include "DtmLib/logging/BlockEntryLog.h"

IMPLEMENT_DYNCREATE(ConfigureDataHistoryWizard, DtmLib::DtmMethodWizard)

BOOL ConfigureDataHistoryWizard::OnInitDialog()
{
    DTM_SCOPE_TRACE("ConfigureDataHistoryWizard::OnInitDialog");
    (void)DtmLib::DtmMethodWizard::OnInitDialog();
    ReadItemList(L"IsWriteProtected,IsDeviceLockEnabled");
    if (IsFeatureEnabled(L"IsWriteProtected") == 1) {
        SetActivePageByName(L"DtmMethodMessage");
    } else if (IsFeatureEnabled(L"IsDeviceLockEnabled") == 1) {
        SetActivePageByName(L"HartLockMessage");
    } else {
        SetActivePageByName(Wren::DataHistory::kFirstPage);
    }
    return FALSE;
}
