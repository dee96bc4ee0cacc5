/*
 * Offers the choices of what to configure next and routes Next to the page for the one checked.
 * For a message it first reads the burst command from the device and leaves that number and the
 * message index as method values, which the view page and the later writes build on. TellOutcome
 * and ShowOutcome work through another method value: the pages of a change store their closing
 * words there, and the next activation shows them.
 */
#include "device/methods/burst/SelectConfigureMessage.h"

#include "device/methods/burst/BurstNames.h"
#include "device/methods/burst/BurstWrites.h"

#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"

IMPLEMENT_DYNCREATE(SelectConfigureMessage, CWrenRev1DtmMethodPage)

namespace {

constexpr wchar_t kLastChangeOutcome[] = L"_lastChangeOutcome";
constexpr wchar_t kLastChangeText[] = L"broadcasting_last_change_text";

}  // namespace

// Static, so that a page of the same wizard can report without access to this one. An empty text
// clears the outcome.
void SelectConfigureMessage::TellOutcome(CWrenRev1DtmMethodPage& page, const std::wstring& outcome)
{
    if (page.GetWizard() != nullptr)
        page.SetMethodValue(DtmLib::ItemValue(kLastChangeOutcome, _variant_t(outcome.c_str())));
}

void SelectConfigureMessage::ShowOutcome()
{
    if (m_hWnd == nullptr) return;
    std::wstring outcome;
    if (GetWizard() != nullptr) {
        // Whatever is thrown here, for instance over a value that cannot be fetched as text,
        // counts as no outcome and hides the label.
        try {
            outcome = GetMethodValue(kLastChangeOutcome).GetStringValue();
        } catch (...) {
        }
    }
    if (!outcome.empty())
        ShowLabelText(kOutcome, std::wstring(GetLocalizedString(kLastChangeText).GetString()) + L" " + outcome);
    // An empty outcome does not overwrite the label's old text, so hiding it is what removes the
    // earlier news.
    if (HWND label = ::GetDlgItem(m_hWnd, kOutcome)) ::ShowWindow(label, outcome.empty() ? SW_HIDE : SW_SHOW);
}

SelectConfigureMessage::SelectConfigureMessage() : CWrenRev1DtmMethodPage(kDialogId) {}

void SelectConfigureMessage::SelectFirstMessage()
{
    // The two outer ids span all six buttons, from 2118 to 4184, so checking one clears the other
    // five.
    if (m_hWnd != nullptr) ::CheckRadioButton(m_hWnd, kEventNotification, kMessage3, kMessage1);
}

BOOL SelectConfigureMessage::OnInitDialog()
{
    DtmLib::DtmPropertyPage::OnInitDialog();
    SelectFirstMessage();
    return TRUE;
}

BOOL SelectConfigureMessage::OnSetActive()
{
    DTM_SCOPE_TRACE("SelectConfigureMessage::OnSetActive");
    UpdateButtons();
    StartPageTimer();
    (void)DtmLib::DtmPropertyPage::OnSetActive();
    SelectFirstMessage();
    if (GetWizard() != nullptr) SetMethodValue(DtmLib::ItemValue(L"step4", IntValue(0)));
    ShowOutcome();
    return TRUE;
}

int SelectConfigureMessage::ReadBurstCommandNumber(const std::wstring& itemName)
{
    DtmLib::ItemValueResult result;
    const DtmLib::StatusCode status = ReadItem(itemName, result);
    // Either the call or the item itself can fail; the call's status takes precedence because its
    // result is then not usable.
    const DtmLib::StatusCode answer = status.IsSuccess() ? result.GetStatus() : status;
    if (!answer.IsSuccess()) {
        DTM_LOG_ERROR(L"SelectConfigureMessage::ReadBurstCommandNumber ReadItem failed for " + itemName);
        BurstWrites::AbortOnErrorBroadCast(*this, answer);
        // 0 tells the caller that the end page has already been chosen, so it must not activate
        // another.
        return 0;
    }
    // The writing page later uses this number to decide how many variable slots to send.
    SetMethodValue(DtmLib::ItemValue(BurstNames::kCommandNumber, IntValue(AsInteger(result.GetValueRef()))));
    return 1;
}

int SelectConfigureMessage::HandleOKBtnClick()
{
    DTM_SCOPE_TRACE("SelectConfigureMessage::HandleOKBtnClick");
    const int selected = m_hWnd != nullptr ? GetCheckedRadioButton(kEventNotification, kMessage3) : 0;
    // Another change starts: the last one's outcome is no longer the news.
    if (selected != 0 && selected != kExit) TellOutcome(*this, {});
    int message = -1;
    switch (selected) {
    case kMessage1: message = 0; break;
    case kMessage2: message = 1; break;
    case kMessage3: message = 2; break;
    case kEventNotification: ActivatePage(L"EventNotificationPage1"); return 0;
    case kDisable: ActivatePage(L"DisableAdvancedBroadcasting"); return 0;
    case kExit:
        ClearAbortMethods();
        ActivatePage(L"MethodCompletePageBroadCast");
        return 0;
    default: return 0;
    }
    if (ReadBurstCommandNumber(BurstNames::CommandItem(message)) == 0) return 0;
    if (GetWizard() != nullptr)
        SetMethodValue(DtmLib::ItemValue(BurstNames::kMessageNumber, _variant_t(static_cast<BYTE>(message))));
    // true selects the view page of the broadcasting method; ViewConfigureMessageWizard passes
    // false for its own.
    ActivatePage(BurstNames::ViewPage(message, true));
    return 0;
}
