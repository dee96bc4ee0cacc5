#include "device/methods/fastupdate/EnterFastUpdateWizard.h"

#include "device/methods/CWrenRev1DtmMethodPage.h"
#include "device/methods/common/WizardStart.h"

#include "DtmLib/gui/DtmGui.h"
#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"

IMPLEMENT_DYNCREATE(EnterFastUpdateWizard, DtmLib::DtmMethodWizard)

namespace {

constexpr int kFastUpdateInterval = 600;

}  // namespace

BOOL EnterFastUpdateWizard::OnInitDialog()
{
    DTM_SCOPE_TRACE("EnterFastUpdateWizard::OnInitDialog");
    DtmLib::DtmMethodWizard::OnInitDialog();
    DtmLib::ItemValueCollection values;
    values.Add(DtmLib::ItemValue(L"time_interval_setup", CWrenRev1DtmMethodPage::IntValue(kFastUpdateInterval)));
    DtmLib::ItemResultCollection results;
    const long requestResult = readWrite != nullptr ? readWrite->WriteItems(values, results) : -1;
    const DtmLib::StatusCode status = CWrenRev1DtmMethodPage::WriteStatus(requestResult, values, results);
    if (status.IsSuccess()) return FALSE;

    DTM_LOG_ERROR("EnterFastUpdateWizard::OnInitDialog Write is failed for time_interval_setup");
    (void)Wren::ShowWizardAbortPage(*this, status);
    return FALSE;
}
