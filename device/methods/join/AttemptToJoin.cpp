#include "device/methods/join/AttemptToJoin.h"

#include "device/methods/join/JoinModeBranch.h"

#include "DtmLib/logging/BlockEntryLog.h"

namespace Join = Wren::Join;

IMPLEMENT_DYNCREATE(AttemptToJoin, CWrenRev1DtmMethodPage)

namespace {

constexpr wchar_t kJoinRefusedText[] = L"join_start_refused_text";
constexpr wchar_t kJoinNoAnswerText[] = L"join_start_no_answer_text";
constexpr wchar_t kJoinStartedStaysText[] = L"join_started_stays_text";

}  // namespace

AttemptToJoin::AttemptToJoin() : CWrenRev1DtmMethodPage(kDialogId) {}

BOOL AttemptToJoin::OnInitDialog()
{
    DTM_SCOPE_TRACE("AttemptToJoin::OnInitDialog");
    (void)DtmLib::DtmPropertyPage::OnInitDialog();
    if (m_hWnd != nullptr) ::CheckRadioButton(m_hWnd, kJoinNow, kDoNotJoin, kJoinNow);
    return TRUE;
}

BOOL AttemptToJoin::OnSetActive()
{
    DTM_SCOPE_TRACE("AttemptToJoin::OnSetActive");
    UpdateButtons();
    StartPageTimer();
    (void)DtmLib::DtmPropertyPage::OnSetActive();
    return TRUE;
}

int AttemptToJoin::HandleOKBtnClick()
{
    DTM_SCOPE_TRACE("AttemptToJoin::HandleOKBtnClick");
    if (m_hWnd == nullptr || ::IsDlgButtonChecked(m_hWnd, kJoinNow) != BST_CHECKED) {
        ActivatePage(DtmLib::kMethodCompletePage);
        return 0;
    }
    DtmLib::ItemValueCollection values;
    values.Add(DtmLib::ItemValue(Join::kJoinMode, IntValue(kJoinModeNow)));
    values.Add(DtmLib::ItemValue(Join::kJoinShedTime, IntValue(kJoinShedTimeSeconds)));
    DtmLib::ItemResultCollection results;
    const long request = WriteItems(values, results);
    const DtmLib::StatusCode status = WriteStatus(request, values, results);
    if (!status.IsSuccess()) {
        // The join was not started: neither the wait for the radio nor the page that tells the
        // device joins may follow. The abort page says so and names what stays written; its Next
        // ends the method cancelled.
        if (DtmLib::DtmMethodPage* abortPage = GetPageByName(kAbortOnErrorPage))
            abortPage->SetNextPage(DtmLib::kMethodCancelPage);
        AbortOnRefusal(NoAnswer(status) ? kJoinNoAnswerText : kJoinRefusedText, status);
        return 0;
    }
    // Until the radio tells the device joins, the join set up stays to be told as well.
    const std::wstring written = Wren::ChangesThatStay(*this);
    Wren::SetChangesThatStay(*this, written + (written.empty() ? L"" : L" ") +
                                        GetLocalizedString(kJoinStartedStaysText).GetString() + L" " +
                                        ItemLabel(Join::kJoinMode) + L", " + ItemLabel(Join::kJoinShedTime) + L".");
    ActivatePage(Join::kShow771Status);
    return 0;
}
