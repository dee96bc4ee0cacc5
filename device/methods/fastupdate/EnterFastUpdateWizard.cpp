/*
 * Switches fast update on as the wizard opens and off again when the user backs out. The method
 * value kSwitchedOn is the state that wizard and page share: it becomes 1 after a successful
 * switch-on, and both read it before they write the interval back to 0. Cancel on the page does
 * that through a MethodRetry, and PrepareToRelease does it when the window goes down without the
 * end page showing. A successful switch-off resets the value, so the other path then finds nothing
 * to undo.
 */
#include "device/methods/fastupdate/EnterFastUpdateWizard.h"

#include "device/methods/common/WizardStart.h"

#include "DtmLib/gui/DtmGui.h"
#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"

#include "platform/automation/WideFormat.h"

IMPLEMENT_DYNCREATE(EnterFastUpdateWizard, DtmLib::DtmMethodWizard)
IMPLEMENT_DYNCREATE(FastUpdateStarted, CWrenRev1DtmMethodPage)

namespace FastUpdate = Wren::FastUpdate;

BOOL EnterFastUpdateWizard::OnInitDialog()
{
    DTM_SCOPE_TRACE("EnterFastUpdateWizard::OnInitDialog");
    DtmLib::DtmMethodWizard::OnInitDialog();
    DtmLib::ItemValueCollection values;
    values.Add(DtmLib::ItemValue(FastUpdate::kIntervalItem, CWrenRev1DtmMethodPage::IntValue(FastUpdate::kOnInterval)));
    DtmLib::ItemResultCollection results;
    // Without a readWrite object no request is sent; -1 then stands in for its result, so the one
    // status check below covers this case too.
    const long requestResult = readWrite != nullptr ? readWrite->WriteItems(values, results) : -1;
    const DtmLib::StatusCode status = CWrenRev1DtmMethodPage::WriteStatus(requestResult, values, results);
    if (status.IsSuccess()) {
        // Set only after a successful write: while the value is not 1, neither Cancel nor
        // PrepareToRelease sends a switch-off.
        SetMethodValue(DtmLib::ItemValue(FastUpdate::kSwitchedOn, CWrenRev1DtmMethodPage::IntValue(1)));
        return FALSE;
    }
    DTM_LOG_ERROR("EnterFastUpdateWizard::OnInitDialog Write is failed for time_interval_setup");
    (void)Wren::ShowWizardRefusalPage(
        *this, CWrenRev1DtmMethodPage::NoAnswer(status) ? L"fast_update_no_answer_text" : L"fast_update_refused_text",
        status);
    return FALSE;
}

bool EnterFastUpdateWizard::PrepareToRelease()
{
    DTM_SCOPE_TRACE("EnterFastUpdateWizard::PrepareToRelease");
    // The GUI object may ask again while it takes the window down: one attempt, one message.
    if (_SwitchOffTried || readWrite == nullptr) return true;
    if (CWrenRev1DtmMethodPage::AsInteger(GetMethodValue(FastUpdate::kSwitchedOn).GetValueRef()) != 1) return true;
    const DtmLib::DtmMethodPage* complete = GetPageByName(DtmLib::kMethodCompletePage);
    // A visible end page means the method completed and fast update is to stay on. The page may
    // exist without a window, so the handle is tested before IsWindowVisible.
    if (complete != nullptr && complete->m_hWnd != nullptr && ::IsWindowVisible(complete->m_hWnd)) return true;
    // Set before the write, so a repeated call stops at the first check even when this attempt
    // fails.
    _SwitchOffTried = true;
    DtmLib::ItemValueCollection values;
    values.Add(DtmLib::ItemValue(FastUpdate::kIntervalItem, CWrenRev1DtmMethodPage::IntValue(FastUpdate::kOff)));
    const DtmLib::StatusCode status = Wren::WriteWhileReleasing(*this, values);
    if (!status.IsSuccess()) {
        DTM_LOG_ERROR("EnterFastUpdateWizard::PrepareToRelease the device kept fast update");
        // No page is left to show it on: the user is told before the window goes.
        Wren::WarnWhileReleasing(
            *this,
            CWrenRev1DtmMethodPage::NoAnswer(status) ? L"fast_update_off_no_answer_text" : L"fast_update_left_on_text",
            status);
        return true;
    }
    SetMethodValue(DtmLib::ItemValue(FastUpdate::kSwitchedOn, CWrenRev1DtmMethodPage::IntValue(0)));
    return true;
}

// ---- FastUpdateStarted

FastUpdateStarted::FastUpdateStarted() : CWrenRev1DtmMethodPage(kDialogId) { TrackRetry(_SwitchOff); }

void FastUpdateStarted::OnTimer(UINT_PTR timerId)
{
    // The retry sees each timer first; only a timer it does not claim goes on to the base class.
    if (_SwitchOff.OnTimer(timerId)) return;
    CWrenRev1DtmMethodPage::OnTimer(timerId);
}

BOOL FastUpdateStarted::OnKillActive()
{
    // The retry's callbacks capture this page and change the active page, so none may stay pending
    // once the page is left.
    _SwitchOff.Stop();
    return CWrenRev1DtmMethodPage::OnKillActive();
}

int FastUpdateStarted::HandleOKBtnClick()
{
    DTM_SCOPE_TRACE("FastUpdateStarted::HandleOKBtnClick");
    // The method has done what it is for: the end page says what stays on, and for how long.
    ActivatePage(DtmLib::kMethodCompletePage);
    if (AsInteger(GetMethodValue(FastUpdate::kSwitchedOn).GetValueRef()) == 1)
        NoteOnActivePage(GetLocalizedString(L"fast_update_stays_on_text").GetString());
    return 0;
}

void FastUpdateStarted::OnBtnCancel()
{
    DTM_SCOPE_TRACE("FastUpdateStarted::OnBtnCancel");
    // A second Cancel during the wait between attempts is ignored, so only one switch-off sequence
    // runs.
    if (_SwitchOff.IsWaiting()) return;
    if (AsInteger(GetMethodValue(FastUpdate::kSwitchedOn).GetValueRef()) != 1) {
        CWrenRev1DtmMethodPage::OnBtnCancel();
        return;
    }
    // The user does not want what the method did: fast update goes off again.
    SetButtonEnabled(DtmLib::kMethodOkButton, false);
    // With Next left enabled, the user could complete the method while the switch-off is still
    // being repeated.
    SetButtonEnabled(DtmLib::kMethodCancelButton, false);
    // The first function makes one attempt and returns its status. Both outcome callbacks lead to
    // Cancelled, which tells success from failure by the status itself.
    _SwitchOff.Start(
        m_hWnd,
        [this] {
            DtmLib::ItemResult result;
            return WriteItem(FastUpdate::kIntervalItem, IntValue(FastUpdate::kOff), result);
        },
        [this](DtmLib::StatusCode status) { Cancelled(status); },
        [this](DtmLib::StatusCode status) { Cancelled(status); });
}

// After a failure kSwitchedOn stays 1, so closing the window from the cancel page lets
// PrepareToRelease try the switch-off once more.
void FastUpdateStarted::Cancelled(DtmLib::StatusCode switchOff)
{
    std::wstring note;
    if (switchOff.IsSuccess()) {
        SetMethodValue(DtmLib::ItemValue(FastUpdate::kSwitchedOn, IntValue(0)));
        note = GetLocalizedString(L"fast_update_switched_off_text").GetString();
    } else {
        DTM_LOG_ERROR(
            FormatWide(L"FastUpdateStarted::OnBtnCancel fast update not switched off 0x%08X", switchOff.GetCode()));
        note = RefusalText(NoAnswer(switchOff) ? L"fast_update_off_no_answer_text" : L"fast_update_left_on_text",
                           switchOff);
    }
    // Called on the base class by name: this class's own OnBtnCancel would start the switch-off
    // again after a failure, as the value is still 1. The note comes afterwards because it belongs
    // on the page this call brings up.
    CWrenRev1DtmMethodPage::OnBtnCancel();
    NoteOnCancelPage(note);
}
