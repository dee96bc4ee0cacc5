/*
 * Shows a record found in the measurement history and carries out the user's choice of what to do
 * next. An OK click reads the checked button, disables the choices, then searches for the next
 * record, opens the list of status conditions or goes to the completion page. Status bytes kept as
 * method values in the wizard become labels through one table, and the labels are handed to the
 * list page before it is activated. The list page then builds its text and moves its buttons to
 * fit.
 */
#include "device/methods/history/RecordResultPages.h"

#include "device/methods/history/HistoryNames.h"
#include "device/methods/history/MeasurementHistoryWizard.h"

#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"

namespace MH = Wren::History;

// The base has no default constructor, so it gets run-time type information only. The pages below
// can also be created by MFC from their class.
IMPLEMENT_DYNAMIC(RecordResultPage, CWrenRev1DtmMethodPage)
IMPLEMENT_DYNCREATE(MHFoundRecordPage, RecordResultPage)
IMPLEMENT_DYNCREATE(MHFoundRecordAdditionalSignalPage, RecordResultPage)
IMPLEMENT_DYNCREATE(MHShowingAdditionalRecordPage, RecordResultPage)

namespace {

// One row ties a single bit to a text. Several bits of the same byte may be set together, so each
// row is tested with its own mask and may add its own label.
struct StatusCondition {
    // The name of the method value that holds the byte, not the byte itself.
    const wchar_t* byte;
    int bit;
    // A key for GetLocalizedString, not the text shown.
    const wchar_t* key;
};

// The status conditions of a record, in the order they are listed.
constexpr StatusCondition kConditions[] = {
    {MH::kSpecificStatus0, 0x01, L"rom_failure_label"},
    {MH::kSpecificStatus0, 0x02, L"ram_failure_label"},
    {MH::kSpecificStatus0, 0x04, L"database_storage_failure_label"},
    {MH::kSpecificStatus0, 0x08, L"nv_write_failure_label3"},
    {MH::kSpecificStatus0, 0x10, L"nv_correctable_warning_label5"},
    {MH::kSpecificStatus0, 0x20, L"nv_non_correctable_warning_label2"},
    {MH::kSpecificStatus0, 0x40, L"nv_correctable_failure_label"},
    {MH::kSpecificStatus0, 0x80, L"nv_non_corr_failure_label"},
    {MH::kSpecificStatus1, 0x02, L"radio_malfunction_label1"},
    {MH::kSpecificStatus1, 0x04, L"board_temp_warning_label"},
    {MH::kSpecificStatus1, 0x08, L"board_temp_failure_label"},
    {MH::kSpecificStatus1, 0x10, L"supply_voltage_failure_label1"},
    {MH::kSpecificStatus1, 0x20, L"stuck_button_label2"},
    {MH::kSpecificStatus1, 0x40, L"supply_voltage_low_label2"},
    {MH::kSpecificStatus1, 0x80, L"radio_internal_communication_label2"},
    {MH::kSpecificStatus2, 0x01, L"publish_failed_label"},
    {MH::kSpecificStatus2, 0x40, L"configuration_alert_label"},
    {MH::kSpecificStatus2, 0x80, L"high_power_active_label1"},
    {MH::kSpecificStatus3, 0x01, L"sensor2_saturated_label"},
    {MH::kSpecificStatus3, 0x02, L"sensor2_out_limits_label"},
    {MH::kSpecificStatus3, 0x04, L"sensor2_communication_failure_label"},
    {MH::kSpecificStatus3, 0x08, L"sensor2_malfunction_label"},
    {MH::kSpecificStatus3, 0x10, L"sensor1_saturated_label"},
    {MH::kSpecificStatus3, 0x20, L"sensor1_out_limits_label"},
    {MH::kSpecificStatus3, 0x40, L"sensor1_communication_failure_label"},
    {MH::kSpecificStatus3, 0x80, L"sensor1_malfunction_label"},
    {MH::kSpecificStatus5, 0x10, L"hi_hi_lim_label1"},
    {MH::kSpecificStatus5, 0x20, L"hi_lim_label1"},
    {MH::kSpecificStatus5, 0x40, L"lo_lim_label1"},
    {MH::kSpecificStatus5, 0x80, L"lo_lo_lim_label2"},
    {MH::kStandardizedStatus3, 0x01, L"bandwidth_denied_label"},
    {MH::kStandardizedStatus3, 0x04, L"bandwidth_allocation_pending_label"},
};

}  // namespace

// The ids in choices decide which buttons are enabled, disabled and asked for the user's choice. A
// button left out of the list would never be reported by CheckedChoice.
RecordResultPage::RecordResultPage(UINT dialogId, std::vector<int> choices)
    : CWrenRev1DtmMethodPage(dialogId), m_choices(std::move(choices))
{}

// Gives null when the page has no wizard or one of another type, so callers must check the result.
MeasurementHistoryWizard* RecordResultPage::HistoryWizard() const
{
    return dynamic_cast<MeasurementHistoryWizard*>(GetWizard());
}

BOOL RecordResultPage::OnInitDialog()
{
    DTM_SCOPE_TRACE("RecordResultPage::OnInitDialog");
    (void)DtmLib::DtmPropertyPage::OnInitDialog();
    // The id range 1384 to 1386 also takes in kShowStatus, so the page that has this button gets
    // it cleared by the same call.
    if (m_hWnd != nullptr) ::CheckRadioButton(m_hWnd, kReadNext, kExit, kReadNext);
    return TRUE;
}

// An id without a control in the dialog is skipped. Only the enabled state changes; the check mark
// stays as it is.
void RecordResultPage::EnableChoices(bool enable)
{
    if (m_hWnd == nullptr) return;
    for (int id : m_choices) {
        if (HWND button = ::GetDlgItem(m_hWnd, id)) ::EnableWindow(button, enable ? TRUE : FALSE);
    }
}

// Returns the first checked id in the order given to the constructor. 0 cannot be mistaken for a
// choice, as the ids start at 1384.
int RecordResultPage::CheckedChoice() const
{
    if (m_hWnd == nullptr) return 0;
    for (int id : m_choices) {
        if (::IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED) return id;
    }
    return 0;
}

void RecordResultPage::FetchNextRecord(int previousPage)
{
    DTM_SCOPE_TRACE("RecordResultPage::FetchNextRecord");
    MeasurementHistoryWizard* wizard = HistoryWizard();
    // Leaves before the write, so the device gets no search whose record nobody would fetch.
    if (wizard == nullptr) return;
    wizard->SetMethodValue(DtmLib::ItemValue(MH::kPreviousPage, IntValue(previousPage)));
    DtmLib::ItemResult result;
    // Only a result of 1 counts as written. Fetching after a failed write would present the record
    // of an earlier search as the next one.
    if (WriteItemAndReportError(MH::kSearchType, IntValue(MH::kSearchNext), result) != 1) return;
    wizard->FetchRecord();
}

MHFoundRecordPage::MHFoundRecordPage() : RecordResultPage(kDialogId, {kReadNext, kExit}) {}

BOOL MHFoundRecordPage::OnSetActive()
{
    DTM_SCOPE_TRACE("MHFoundRecordPage::OnSetActive");
    EnableChoices(true);
    UpdateButtons();
    StartPageTimer();
    (void)DtmLib::DtmPropertyPage::OnSetActive();
    ShowMessageText(_Message);
    // Puts the choice back to "read next", as the page may be entered again after another button
    // was checked.
    if (m_hWnd != nullptr) ::CheckRadioButton(m_hWnd, kReadNext, kExit, kReadNext);
    return TRUE;
}

int MHFoundRecordPage::HandleOKBtnClick()
{
    DTM_SCOPE_TRACE("MHFoundRecordPage::HandleOKBtnClick");
    const int choice = CheckedChoice();
    // The matching EnableChoices(true) is in OnSetActive, so the buttons come back when a page is
    // activated, also when it is this same page again.
    EnableChoices(false);
    if (choice == kReadNext) {
        FetchNextRecord(MH::kFromFoundPage);
    } else if (choice == kExit) {
        ActivatePage(MH::kCompletePage);
    }
    return 0;
}

MHFoundRecordAdditionalSignalPage::MHFoundRecordAdditionalSignalPage()
    : RecordResultPage(kDialogId, {kReadNext, kShowStatus, kExit})
{}

BOOL MHFoundRecordAdditionalSignalPage::OnSetActive()
{
    DTM_SCOPE_TRACE("MHFoundRecordAdditionalSignalPage::OnSetActive");
    EnableChoices(true);
    UpdateButtons();
    StartPageTimer();
    (void)DtmLib::DtmPropertyPage::OnSetActive();
    ShowMessageText(_Message);
    if (m_hWnd != nullptr) ::CheckRadioButton(m_hWnd, kReadNext, kExit, kReadNext);
    return TRUE;
}

int MHFoundRecordAdditionalSignalPage::HandleOKBtnClick()
{
    DTM_SCOPE_TRACE("MHFoundRecordAdditionalSignalPage::HandleOKBtnClick");
    const int choice = CheckedChoice();
    EnableChoices(false);
    if (choice == kReadNext) {
        // The number passed differs from page to page. Passing another page's number would send
        // the end-of-store message back to the wrong page.
        FetchNextRecord(MH::kFromStatusPage);
    } else if (choice == kShowStatus) {
        ShowAdditionalStatus();
    } else if (choice == kExit) {
        ActivatePage(MH::kCompletePage);
    }
    return 0;
}

// The result is never empty: without a set bit, or without a wizard, it holds just the blank text.
std::vector<std::wstring> MHFoundRecordAdditionalSignalPage::StatusLabels()
{
    std::vector<std::wstring> labels;
    MeasurementHistoryWizard* wizard = HistoryWizard();
    for (const StatusCondition& condition : kConditions) {
        const int byte = wizard != nullptr ? AsInteger(wizard->GetMethodValue(condition.byte).GetValueRef()) : 0;
        // A byte of 0x05 in kSpecificStatus0 matches the masks 0x01 and 0x04 and so gives two
        // labels, rom_failure_label and database_storage_failure_label.
        if ((byte & condition.bit) != 0) labels.emplace_back(GetLocalizedString(condition.key).GetString());
    }
    if (labels.empty()) labels.emplace_back(GetLocalizedString(L"blank_text_label1").GetString());
    return labels;
}

void MHFoundRecordAdditionalSignalPage::ShowAdditionalStatus()
{
    DTM_SCOPE_TRACE("MHFoundRecordAdditionalSignalPage::ShowAdditionalStatus");
    std::vector<std::wstring> labels = StatusLabels();
    auto* page = dynamic_cast<MHShowingAdditionalRecordPage*>(GetPageByName(MH::kStatusListPage));
    if (page == nullptr) return;
    // Must come before ActivatePage: the list page builds its text from these labels in
    // OnSetActive.
    page->SetStatusLabels(std::move(labels));
    ActivatePage(MH::kStatusListPage);
}

MHShowingAdditionalRecordPage::MHShowingAdditionalRecordPage() : RecordResultPage(kDialogId, {kReadNext, kExit}) {}

MHShowingAdditionalRecordPage::~MHShowingAdditionalRecordPage() = default;

// Replaces the earlier list as a whole. The text on screen changes only with the next
// ShowStatusText.
void MHShowingAdditionalRecordPage::SetStatusLabels(std::vector<std::wstring> labels) { m_labels = std::move(labels); }

BOOL MHShowingAdditionalRecordPage::OnSetActive()
{
    DTM_SCOPE_TRACE("MHShowingAdditionalRecordPage::OnSetActive");
    EnableChoices(true);
    UpdateButtons();
    StartPageTimer();
    (void)DtmLib::DtmPropertyPage::OnSetActive();
    if (m_hWnd != nullptr) ::CheckRadioButton(m_hWnd, kReadNext, kExit, kReadNext);
    ShowStatusText();
    return TRUE;
}

// Rebuilds everything from m_labels, which is kept, so the page can be activated repeatedly with
// the same list.
void MHShowingAdditionalRecordPage::ShowStatusText()
{
    MeasurementHistoryWizard* wizard = HistoryWizard();
    const std::wstring header =
        wizard != nullptr ? wizard->GetDateTimeText(L"found_record_network_time_date_label_1") : std::wstring();
    std::wstring text;
    for (const std::wstring& label : m_labels) {
        text += label;
        ++m_labelCount;
    }
    // The division is an integer one, so the buttons move 50 down for every four labels: 3 labels
    // give (0 - 1) * 50 + 170 = 120, 4 give 170 and all 32 conditions give 520.
    const int y = ChoiceTop(m_labelCount);
    if (m_hWnd != nullptr) {
        // With these flags the zero sizes and the null window passed below are ignored; just the
        // position changes.
        constexpr UINT kKeepSizeAndOrder = SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;
        if (HWND readNext = ::GetDlgItem(m_hWnd, kReadNext))
            ::SetWindowPos(readNext, nullptr, kChoiceX, y, 0, 0, kKeepSizeAndOrder);
        if (HWND exitChoice = ::GetDlgItem(m_hWnd, kExit))
            ::SetWindowPos(exitChoice, nullptr, kChoiceX, y + 30, 0, 0, kKeepSizeAndOrder);
        FitListAbove(y);
    }
    ShowLabelText(kHeaderLabel, header);
    ShowLabelText(kListLabel, text);
    // The count is a member and is only added to above. Without this reset the next activation
    // would add to the old count and push the buttons too far down.
    m_labelCount = 0;
}

// Needs a valid m_hWnd, which the caller has checked.
void MHShowingAdditionalRecordPage::FitListAbove(int choiceTop)
{
    // The list ends above the choices, which move down as it grows: it covers neither them nor
    // the room they leave for its lines.
    const HWND list = ::GetDlgItem(m_hWnd, kListLabel);
    if (list == nullptr) return;
    // GetWindowRect gives screen coordinates while choiceTop is a client one, so both corners of
    // the rectangle are mapped to the client area before they are compared.
    RECT rect{};
    ::GetWindowRect(list, &rect);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&rect), 2);
    // With choices at 170 and a list starting at 60, the height is 170 - 6 - 60 = 104.
    const int height = choiceTop - kListGap - rect.top;
    // When no room is left above the choices, the list keeps the size it has.
    if (height > 0) {
        ::SetWindowPos(list, nullptr, 0, 0, rect.right - rect.left, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

int MHShowingAdditionalRecordPage::HandleOKBtnClick()
{
    DTM_SCOPE_TRACE("MHShowingAdditionalRecordPage::HandleOKBtnClick");
    const int choice = CheckedChoice();
    EnableChoices(false);
    if (choice == kReadNext) {
        FetchNextRecord(MH::kFromStatusListPage);
    } else if (choice == kExit) {
        ActivatePage(MH::kCompletePage);
    }
    return 0;
}
