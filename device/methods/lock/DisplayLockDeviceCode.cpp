/*
 * Offers the choice to lock or unlock and sends it to the device as a one-byte command. Control
 * starts in OnSetActive, which clears the page's flags, and passes to ProcessReadResponse, whose
 * first call either offers the state the method already holds or has ReadLockState fetch it. Both
 * paths meet in OfferChoice, which enables Next. HandleOKBtnClick then turns the choice into the
 * command, and OnLockWritten picks the page to show from the answer. The method value kChoiceItem
 * links these steps: while it is empty, no choice is offered.
 */
#include "device/methods/lock/DisplayLockDeviceCode.h"

#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"

IMPLEMENT_DYNCREATE(DisplayLockDeviceCode, CWrenRev1DtmMethodPage)

namespace {

constexpr wchar_t kChoiceItem[] = L"lock_device_code_local";
constexpr wchar_t kStateItem[] = L"lock_device_status_code";
constexpr wchar_t kStateNotReadText[] = L"lock_state_not_read_text";
constexpr wchar_t kStateNotReadBackText[] = L"lock_state_not_read_back_text";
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
    // Both flags are cleared on each activation, so a page entered again waits for fresh values
    // and fills the choice box once more.
    _ValueShown = 0;
    _ValuesArrived = false;
    return TRUE;
}

// Empty is the mark for a state not read; a stored 0 is a known state and is offered like any
// other.
bool DisplayLockDeviceCode::StateKnown() { return GetMethodValue(kChoiceItem).GetValueRef().vt != VT_EMPTY; }

void DisplayLockDeviceCode::ReadLockState()
{
    // A state still busy after the bound is no state either: both end on the page naming the read.
    const auto answer = [this](DtmLib::StatusCode status) {
        if (!status.IsSuccess()) {
            AbortOnRefusal(kStateNotReadText, status);
            return;
        }
        OfferChoice();
    };
    _Retry.Start(
        m_hWnd,
        [this] {
            DtmLib::ItemValueResult result;
            (void)ReadItem(kStateItem, result);
            // Only bit 0 of the status code becomes the choice: 5 gives 1, 4 gives 0. On a failed
            // read the method value stays empty, so StateKnown remains false.
            if (result.GetStatus().IsSuccess())
                SetMethodValue(DtmLib::ItemValue(kChoiceItem, IntValue(AsInteger(result.GetValueRef()) & 1)));
            return result.GetStatus();
        },
        answer, answer);
}

void DisplayLockDeviceCode::ProcessReadResponse(DtmLib::ItemValueResultCollection& results)
{
    // The choice is the method's own value, computed when the method started: the page's reads of
    // it (the business object keeps none) neither replace it nor show as a failed read.
    results.Remove(kChoiceItem);
    DtmLib::DtmUIBase::ProcessReadResponse(results);
    // Cancel is released here even if the state must still be read; Next waits for OfferChoice.
    SetButtonEnabled(DtmLib::kMethodCancelButton, true);
    // Responses can arrive repeatedly; only the first may start the offer or the extra read.
    if (_ValuesArrived) return;
    _ValuesArrived = true;
    if (StateKnown()) {
        OfferChoice();
    } else {
        ReadLockState();
    }
}

void DisplayLockDeviceCode::OfferChoice()
{
    if (!_ValuesArrived || !StateKnown()) return;
    // The box is filled once per activation, so a later call cannot overwrite what the user has
    // selected since.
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
    // A choice that cannot be converted to an unsigned number ends the click with nothing written.
    if (FAILED(VariantChangeType(&number, &choice, 0, VT_UI8))) return 0;
    const bool lock = number.ullVal != 0;
    _variant_t code;
    code.vt = VT_UI1;
    code.bVal = lock ? kLockCode : kUnlockCode;
    // The code and the lock flag are captured by value because a repeated write can run after this
    // function has returned.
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
        (void)ReadItem(kStateItem, result);
        // The page changes before the note is added, because NoteOnActivePage writes on whichever
        // page is active.
        ActivatePage(DtmLib::kMethodCompletePage);
        // The device carried the command out: the method is complete, but it says what it could
        // not confirm.
        if (!result.GetStatus().IsSuccess()) {
            DTM_LOG_ERROR("DisplayLockDeviceCode::OnLockWritten lock_device_status_code not read back");
            NoteOnActivePage(RefusalText(kStateNotReadBackText, result.GetStatus()));
        }
        return;
    }
    if (status.GetCode() == kStatusCannotLockDevice) {
        ActivatePage(lock ? L"Unlock6" : L"Unlock3");
        return;
    }
    AbortOnError(status);
}
