#include "device/methods/datahistory/ConfigureDataHistory2.h"

#include "device/methods/datahistory/DataHistoryNames.h"

#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/method/DtmMethodWizard.h"

#include "platform/automation/ComVariant.h"

using namespace Wren::DataHistory;

IMPLEMENT_DYNCREATE(ConfigureDataHistory2, CWrenRev1DtmMethodPage)

ConfigureDataHistory2::ConfigureDataHistory2() : CWrenRev1DtmMethodPage(kDialogId) {}

BOOL ConfigureDataHistory2::OnInitDialog()
{
    DTM_SCOPE_TRACE("ConfigureDataHistory2::OnInitDialog");
    EnableButton(DtmLib::kMethodBackButton, true);
    EnableButton(DtmLib::kMethodOkButton, false);
    (void)DtmLib::DtmPropertyPage::OnInitDialog();
    return TRUE;
}

BOOL ConfigureDataHistory2::OnSetActive()
{
    DTM_SCOPE_TRACE("ConfigureDataHistory2::OnSetActive");
    UpdateButtons();
    StartPageTimer();
    (void)DtmLib::DtmPropertyPage::OnSetActive();
    EnableButton(DtmLib::kMethodBackButton, true);
    return TRUE;
}

void ConfigureDataHistory2::ProcessReadResponse(DtmLib::ItemValueResultCollection& results)
{
    CWrenRev1DtmMethodPage::ProcessReadResponse(results);
    EnableButton(DtmLib::kMethodOkButton, true);
}

void ConfigureDataHistory2::OnBtnBack()
{
    DTM_SCOPE_TRACE("ConfigureDataHistory2::OnBtnBack");
    ActivatePage(kFirstPage);
}

void ConfigureDataHistory2::OnBtnOk()
{
    DTM_SCOPE_TRACE("ConfigureDataHistory2::OnBtnOk");
    (void)ClearHot(kDeviceVariableBox);
    (void)ClearHot(kSampleIntervalBox);
    CWrenRev1DtmMethodPage::OnBtnOk();
}

long ConfigureDataHistory2::WriteHotItems(DtmLib::ItemResultCollection&) { return 0; }

int ConfigureDataHistory2::HandleOKBtnClick()
{
    DTM_SCOPE_TRACE("ConfigureDataHistory2::HandleOKBtnClick");
    EnableButton(DtmLib::kMethodBackButton, false);
    _variant_t variable;
    _variant_t interval;
    if (GetDtmControlValue(kDeviceVariable, variable) == 0 || GetDtmControlValue(kSampleInterval, interval) == 0)
        return 0;
    if (FAILED(VariantChangeType(&interval, &interval, 0, VT_UI4))) {
        ShowInvalidDataWarning(kSampleIntervalBox);
        PutPreviousValue(kSampleIntervalBox);
        EnableButton(DtmLib::kMethodBackButton, true);
        return 0;
    }
    DtmLib::ItemValueCollection values;
    values.Add(DtmLib::ItemValue(kTrendControl, GetMethodValue(kTrendControl).GetValueRef()));
    values.Add(DtmLib::ItemValue(kDeviceVariableCode, variable));
    values.Add(DtmLib::ItemValue(kSampleInterval, interval));
    DtmLib::ItemResultCollection results;
    (void)WriteItems(values, results);
    DtmLib::StatusCode status;
    (void)DtmLib::DtmMethodWizard::CheckWriteResults(results, &status);
    // A request that gave no result did not configure anything.
    if (results.empty()) status = DtmLib::kStatusFailure;
    if (ShowDeviceRefusal(*this, status)) return 0;
    if (status.IsSuccess()) {
        ActivatePage(kSuccessPage);
    } else {
        AbortOnError(status);
    }
    return 0;
}
