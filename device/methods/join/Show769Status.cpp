/*
 * Reads the radio state as soon as the page is shown and lets the answer decide where Next leads.
 * The read runs through the retry object, which is started on activation, fed by the page's timer
 * ticks and stopped when the page is left. A final answer sets the text and the flag that Next
 * later checks; exhausted repetitions lead to another page without Next.
 */
#include "device/methods/join/Show769Status.h"

#include "device/methods/join/JoinModeBranch.h"

#include "DtmLib/logging/BlockEntryLog.h"

namespace Join = Wren::Join;

IMPLEMENT_DYNCREATE(Show769Status, CWrenRev1DtmMethodPage)

namespace {

constexpr wchar_t kRadioStateNotReadText[] = L"join_radio_state_not_read_text";

}  // namespace

Show769Status::Show769Status()
    : CWrenRev1DtmMethodPage(kDialogId), _RadioRead(Join::RadioReadRules(), Join::kRadioReadPauseMs)
{}

BOOL Show769Status::OnSetActive()
{
    DTM_SCOPE_TRACE("Show769Status::OnSetActive");
    UpdateButtons();
    StartPageTimer();
    (void)DtmLib::DtmPropertyPage::OnSetActive();
    // Next waits for the radio's answer; the page tells what it waits for meanwhile.
    SetButtonEnabled(DtmLib::kMethodOkButton, false);
    ShowMessageText(GetLocalizedString(L"join_radio_reading_text").GetString());
    _RadioRead.Start(
        m_hWnd,
        [this] {
            DtmLib::ItemValueResult result;
            (void)ReadItem(Join::kWirelessMode, result);
            // Kept before the folding below: an answer such as 0x800000B7 (access restricted) is
            // returned as 0x80000000, and the end page could no longer name it.
            _LastRead = result.GetStatus();
            return Join::RadioReadStatus(_LastRead);
        },
        [this](DtmLib::StatusCode status) { OnRadioAnswer(status); },
        [this](DtmLib::StatusCode) {
            // The device answered, just not with the radio state: its answer is named, not a radio
            // that does not respond.
            if (DtmLib::DtmMethodPage* end = GetPageByName(Join::kRadioNotResponding))
                end->SetMessage(RefusalText(kRadioStateNotReadText, _LastRead));
            ActivatePage(Join::kRadioNotResponding);
        });
    return TRUE;
}

void Show769Status::OnRadioAnswer(DtmLib::StatusCode status)
{
    if (Join::RadioDoesNotAnswer(status)) {
        ShowMessageText(GetMessage());
        _RadioReadFailed = 1;
    } else {
        ShowMessageText(GetLocalizedString(L"network_id_join_key_been_label").GetString());
    }
    SetButtonEnabled(DtmLib::kMethodOkButton, true);
}

void Show769Status::OnTimer(UINT_PTR timerId)
{
    // Ticks the retry does not claim still belong to the base page.
    if (_RadioRead.OnTimer(timerId)) return;
    CWrenRev1DtmMethodPage::OnTimer(timerId);
}

BOOL Show769Status::OnKillActive()
{
    // The callbacks capture this page and can activate another one, so no repetition may stay due
    // once the page is left.
    _RadioRead.Stop();
    return CWrenRev1DtmMethodPage::OnKillActive();
}

int Show769Status::HandleOKBtnClick()
{
    DTM_SCOPE_TRACE("Show769Status::HandleOKBtnClick");
    ActivatePage(_RadioReadFailed == 1 ? DtmLib::kMethodCancelPage : DtmLib::kMethodCompletePage);
    return 0;
}
