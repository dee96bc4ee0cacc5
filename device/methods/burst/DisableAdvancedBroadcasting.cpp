/*
 * Asks whether the device's broadcasting optimizations stay or change, but only once the burst
 * set-up has been read. Activation hides the choices and arms a one-shot timer; its tick starts
 * the read, which ends either in Ask, where the fitting question appears, or on an abort page.
 * HandleOKBtnClick then combines the set-up read with the checked button and leaves "notOptimized"
 * for the page that follows. _SetUpRead ties these steps together: until it is true, Next does
 * nothing.
 */
#include "device/methods/burst/DisableAdvancedBroadcasting.h"

#include "device/methods/burst/BurstNames.h"
#include "device/methods/updaterate/UpdateRateChoicePages.h"

#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/page/DtmPropertyPage.h"

#include "platform/automation/WideFormat.h"

IMPLEMENT_DYNCREATE(DisableAdvancedBroadcasting, CWrenRev1DtmMethodPage)

namespace disable_broadcasting_detail {

constexpr wchar_t kNotOptimized[] = L"notOptimized";
constexpr wchar_t kSetUpNotReadText[] = L"burst_setup_not_read_text";
constexpr wchar_t kUnchangedText[] = L"burst_setup_unchanged_text";
constexpr wchar_t kReadingText[] = L"broadcast_setup_reading_text";

// The question and the two choices (keep, change) for each set-up.
struct Question {
    // These are text keys, not display text: Ask passes each one through GetLocalizedString.
    const wchar_t* text;
    const wchar_t* keep;
    const wchar_t* change;
};
constexpr Question kOptimizedQuestion{L"method_configure_advanced_broadcasting_22_help",
                                      L"broadcast_keep_optimized_label", L"broadcast_disable_optimized_label"};
constexpr Question kGenericQuestion{L"broadcast_enable_optimizations_help", L"broadcast_keep_generic_label",
                                    L"broadcast_enable_optimized_label"};

}  // namespace disable_broadcasting_detail

namespace DBD = disable_broadcasting_detail;

DisableAdvancedBroadcasting::DisableAdvancedBroadcasting() : CWrenRev1DtmMethodPage(kDialogId) {}

BOOL DisableAdvancedBroadcasting::OnInitDialog()
{
    DtmLib::DtmPropertyPage::OnInitDialog();
    if (m_hWnd != nullptr) ::CheckRadioButton(m_hWnd, kKeep, kDisable, kKeep);
    return TRUE;
}

BOOL DisableAdvancedBroadcasting::OnSetActive()
{
    DTM_SCOPE_TRACE("DisableAdvancedBroadcasting::OnSetActive");
    UpdateButtons();
    StartPageTimer();
    (void)DtmLib::DtmPropertyPage::OnSetActive();
    // No answer is taken, and no question asked, before the set-up it answers is known.
    _SetUpRead = false;
    SetButtonEnabled(DtmLib::kMethodOkButton, false);
    // Without a window no read is scheduled, so _SetUpRead stays false and HandleOKBtnClick
    // refuses.
    if (m_hWnd == nullptr) return TRUE;
    ShowLabelText(kQuestion, GetLocalizedString(DBD::kReadingText).GetString());
    ShowChoices(false);
    // The read goes once the page is shown: a page it fails on is activated after this one.
    if (_ReadTimerId == 0) _ReadTimerId = DtmLib::NextWindowTimerId(m_hWnd);
    ::SetTimer(m_hWnd, _ReadTimerId, USER_TIMER_MINIMUM, nullptr);
    return TRUE;
}

void DisableAdvancedBroadcasting::OnTimer(UINT_PTR timerId)
{
    // The test for 0 matters because _ReadTimerId is 0 until the first activation with a window.
    // Ticks with another id belong to the base class.
    if (timerId == 0 || timerId != _ReadTimerId) {
        CWrenRev1DtmMethodPage::OnTimer(timerId);
        return;
    }
    ::KillTimer(m_hWnd, timerId);
    // The result arrives through one of the two callbacks, not as a return value, because a busy
    // device can make the read take several tries.
    UpdateRate::ReadBurstSetUp(
        *this, _Retry, [this](bool optimized) { Ask(optimized); },
        [this](DtmLib::StatusCode status) {
            DTM_LOG_ERROR(FormatWide(L"DisableAdvancedBroadcasting::OnTimer set-up not read 0x%08X", status.GetCode()));
            AbortOnRefusalBroadCast(DBD::kSetUpNotReadText, status);
        });
}

BOOL DisableAdvancedBroadcasting::OnKillActive()
{
    // A tick still pending would otherwise start the read after the page has been left.
    if (_ReadTimerId != 0 && m_hWnd != nullptr) ::KillTimer(m_hWnd, _ReadTimerId);
    return CWrenRev1DtmMethodPage::OnKillActive();
}

void DisableAdvancedBroadcasting::Ask(bool optimized)
{
    // Set before Next is enabled below; _Optimized means something only while this flag is true.
    _SetUpRead = true;
    _Optimized = optimized;
    const DBD::Question& question = optimized ? DBD::kOptimizedQuestion : DBD::kGenericQuestion;
    ShowLabelText(kQuestion, GetLocalizedString(question.text).GetString());
    ::SetDlgItemTextW(m_hWnd, kKeep, GetLocalizedString(question.keep).GetString());
    ::SetDlgItemTextW(m_hWnd, kDisable, GetLocalizedString(question.change).GetString());
    ::CheckRadioButton(m_hWnd, kKeep, kDisable, kKeep);
    ShowChoices(true);
    SetButtonEnabled(DtmLib::kMethodOkButton, true);
}

void DisableAdvancedBroadcasting::ShowChoices(bool shown)
{
    for (const int id : {kKeep, kDisable}) {
        if (const HWND choice = ::GetDlgItem(m_hWnd, id)) ::ShowWindow(choice, shown ? SW_SHOW : SW_HIDE);
    }
}

int DisableAdvancedBroadcasting::HandleOKBtnClick()
{
    DTM_SCOPE_TRACE("DisableAdvancedBroadcasting::HandleOKBtnClick");
    if (!_SetUpRead) return 0;
    // The result is 0 when no button is checked, which the next test turns away like a missing
    // window.
    const int selected = m_hWnd != nullptr ? GetCheckedRadioButton(kKeep, kDisable) : 0;
    if (selected != kKeep && selected != kDisable) return 0;
    const bool change = selected == kDisable;
    if (!_Optimized && !change) {
        // The generic set-up stays as the device holds it: nothing to write.
        if (DtmLib::DtmMethodPage* page = GetPageByName(BurstNames::kDisplayErrorPage)) {
            page->SetLocalizedMessage(DBD::kUnchangedText);
            page->SetNextPage(BurstNames::kSelectConfigureMessage);
        }
        ActivatePage(BurstNames::kDisplayErrorPage);
        return 0;
    }
    // The optimized set-up is written for a device that keeps or takes the optimizations.
    const bool optimizedAfter = _Optimized != change;
    SetMethodValue(DtmLib::ItemValue(DBD::kNotOptimized, IntValue(optimizedAfter ? 0 : 1)));
    return GoToNextPage();
}
