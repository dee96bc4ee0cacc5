/*
 * Starts the data history method and guards its end. The first page opens only when no protection
 * page was shown, and the release of the wizard puts back whatever the journal still holds.
 */
#include "device/methods/datahistory/ConfigureDataHistoryWizard.h"

#include "device/methods/common/WizardStart.h"
#include "device/methods/datahistory/DataHistoryNames.h"

#include "DtmLib/logging/BlockEntryLog.h"

IMPLEMENT_DYNCREATE(ConfigureDataHistoryWizard, DtmLib::DtmMethodWizard)

bool ConfigureDataHistoryWizard::PrepareToRelease()
{
    DTM_SCOPE_TRACE("ConfigureDataHistoryWizard::PrepareToRelease");
    // After Complete the journal has been told to forget, so a finished configuration stays in the
    // device.
    PutBackOnRelease(*this);
    return true;
}

BOOL ConfigureDataHistoryWizard::OnInitDialog()
{
    DTM_SCOPE_TRACE("ConfigureDataHistoryWizard::OnInitDialog");
    (void)DtmLib::DtmMethodWizard::OnInitDialog();
    if (!Wren::ShowProtectionPage(*this)) SetActivePageByName(Wren::DataHistory::kFirstPage);
    return FALSE;
}
