#include "device/methods/lock/DisplayLockDeviceCode.h"

#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"

IMPLEMENT_DYNCREATE(DisplayLockDeviceCode, CWrenRev1DtmMethodPage)

namespace {

constexpr wchar_t kChoiceItem[] = L"lock_device_code_local";
constexpr unsigned char kLockCode = 3;
constexpr unsigned char kUnlockCode = 0;

}  // namespace

BOOL DisplayLockDeviceCode::OnSetActive()
{
    UpdateButtons();
    StartPageTimer();
    DtmLib::DtmPropertyPage::OnSetActive();
    SetButtonEnabled(DtmLib::kMethodCancelButton, false);
    SetButtonEnabled(DtmLib::kMethodOkButton, false);
    _ValueShown = 0;
    return TRUE;
}

void DisplayLockDeviceCode::ProcessReadResponse(DtmLib::ItemValueResultCollection& results)
{
    // The choice is the method's own value, computed when the method started: the page's reads of
    // it (the business object keeps none) neither replace it nor show as a failed read.
    results.Remove(kChoiceItem);
    DtmLib::DtmUIBase::ProcessReadResponse(results);
    if (_ValueShown == 0) {
        (void)SetDtmControlValue(kChoiceItem, IntValue(AsInteger(GetMethodValue(kChoiceItem).GetValueRef())));
        _ValueShown = 1;
    }
    SetButtonEnabled(DtmLib::kMethodCancelButton, true);
    SetButtonEnabled(DtmLib::kMethodOkButton, true);
}

void DisplayLockDeviceCode::OnBtnOk()
{
    (void)ClearHot(kLockChoiceControl);
    DtmLib::DtmMethodPage::OnBtnOk();
}

int DisplayLockDeviceCode::HandleOKBtnClick()
{
    DTM_SCOPE_TRACE("DisplayLockDeviceCode::HandleOKBtnClick");
    _variant_t choice = IntValue(0);
    if (GetDtmControlValue(kChoiceItem, choice) == 0) {
        DTM_LOG_ERROR("DisplayLockDeviceCode::HandleOKBtnClick GetDtmControlValue failed for lock_device_code_local");
        return 0;
    }
    _variant_t number;
    if (FAILED(VariantChangeType(&number, &choice, 0, VT_UI8))) return 0;
    const bool lock = number.ullVal != 0;
    _variant_t code;
    code.vt = VT_UI1;
    code.bVal = lock ? kLockCode : kUnlockCode;
    RunRetried(
        [this, code] {
            DtmLib::ItemResult result;
            return WriteItem(L"lock_device_code", code, result);
        },
        [this, lock](DtmLib::StatusCode status) { OnLockWritten(status, lock); });
    return 0;
}

void DisplayLockDeviceCode::OnLockWritten(DtmLib::StatusCode status, bool lock)
{
    if (status.IsSuccess()) {
        DtmLib::ItemValueResult result;
        if (ReadItemAndReportError(L"lock_device_status_code", result) != 0) ActivatePage(DtmLib::kMethodCompletePage);
        return;
    }
    if (status.GetCode() == kStatusCannotLockDevice) {
        ActivatePage(lock ? L"Unlock6" : L"Unlock3");
        return;
    }
    AbortOnError(status);
}
