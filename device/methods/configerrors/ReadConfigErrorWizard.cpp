/*
 * Reads two configuration error bytes and lets the user step through one text for each bit set.
 * The wizard stores the bytes as method values, from which the page builds a queue of reasons; the
 * first is shown at once and each Next takes another until the queue is empty. The values must
 * therefore be stored before the page builds its queue. A failed or incomplete read goes to the
 * abort page instead.
 */
#include "device/methods/configerrors/ReadConfigErrorWizard.h"

#include "device/methods/common/WizardStart.h"

#include "DtmLib/gui/DtmGui.h"
#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"

#include "platform/automation/WideFormat.h"

IMPLEMENT_DYNCREATE(ReadConfigErrorWizard, DtmLib::DtmMethodWizard)
IMPLEMENT_DYNCREATE(DisplayInvalidConfig1, CWrenRev1DtmMethodPage)

namespace {

constexpr wchar_t kConfig1[] = L"detailed_invalid_config1";
constexpr wchar_t kConfig2[] = L"detailed_invalid_config2";
constexpr wchar_t kReasonPage[] = L"DisplayInvalidConfig1";

}  // namespace

BOOL ReadConfigErrorWizard::OnInitDialog()
{
    DTM_SCOPE_TRACE("ReadConfigErrorWizard::OnInitDialog");
    (void)DtmLib::DtmMethodWizard::OnInitDialog();
    DtmLib::ItemCollection items;
    items.Add(DtmLib::Item(kConfig2));
    items.Add(DtmLib::Item(kConfig1));
    DtmLib::ItemValueResultCollection results;
    // The request's own result is dropped because the checks below judge the collected items. With
    // no readWrite the collection stays empty, which ends in the abort.
    if (readWrite != nullptr) (void)readWrite->ReadItems(items, results);
    DtmLib::StatusCode status;
    (void)CheckReadResults(results, &status);
    // A byte without its result was not read; a warning of either byte counts (the reduction
    // keeps only the last status when none is an error).
    if (status.IsSuccess() && (!results.Contains(kConfig1) || !results.Contains(kConfig2)))
        status = DtmLib::kStatusFailure;
    // The first item status that is not a success is kept; an error found earlier is not
    // overwritten.
    for (const DtmLib::ItemValueResult& result : results) {
        if (status.IsSuccess() && !result.GetStatus().IsSuccess()) status = result.GetStatus();
    }
    if (!status.IsSuccess()) {
        DTM_LOG_ERROR(L"ReadConfigErrorWizard::OnInitDialog read failed " + FormatWide(L"0x%08X", status.GetCode()));
        AbortOnError(status);
        return 1;
    }
    // Stored before the page is touched, since AddReasons reads these method values and not the
    // results.
    for (const wchar_t* name : {kConfig2, kConfig1}) {
        const int value = CWrenRev1DtmMethodPage::AsInteger(results[name].GetValueRef());
        SetMethodValue(DtmLib::ItemValue(name, CWrenRev1DtmMethodPage::IntValue(value)));
    }
    auto* page = dynamic_cast<DisplayInvalidConfig1*>(GetPageByName(kReasonPage));
    // A page whose window exists will not run its OnInitDialog again, so its queue is rebuilt
    // here; a page not yet created builds it in its own OnInitDialog.
    if (page != nullptr && page->m_hWnd != nullptr) page->ShowReasons();
    SetActivePageByName(kReasonPage);
    return 1;
}

void ReadConfigErrorWizard::AbortOnError(DtmLib::StatusCode status) { (void)Wren::ShowWizardAbortPage(*this, status); }

DisplayInvalidConfig1::DisplayInvalidConfig1() : CWrenRev1DtmMethodPage(kDialogId) {}

// Queues one label per set bit, lowest first: a value of 5 adds the labels of "1" and "4". Bits
// above 128 are ignored and 0 adds nothing.
void DisplayInvalidConfig1::AddReasons(const wchar_t* item)
{
    const int value = AsInteger(GetMethodValue(item).GetValueRef());
    for (int bit = 1; bit <= 128; bit <<= 1) {
        if ((value & bit) != 0) m_reasons.push_back(GetEnumLabel(item, FormatWide(L"%d", bit)));
    }
}

BOOL DisplayInvalidConfig1::OnInitDialog()
{
    DTM_SCOPE_TRACE("DisplayInvalidConfig1::OnInitDialog");
    (void)DtmLib::DtmPropertyPage::OnInitDialog();
    ShowReasons();
    return TRUE;
}

void DisplayInvalidConfig1::ShowReasons()
{
    // Cleared first because this can run more than once, and old reasons would otherwise be listed
    // again.
    m_reasons.clear();
    AddReasons(kConfig2);
    AddReasons(kConfig1);
    if (!m_reasons.empty()) {
        ShowMessageText(m_reasons.front());
        // The reason on display leaves the queue, so m_reasons holds only those still to be shown.
        m_reasons.pop_front();
    } else {
        // With no bit set in either byte the page shows its own message, and the next Next
        // completes the method.
        ShowMessageText(_Message);
    }
}

BOOL DisplayInvalidConfig1::OnSetActive()
{
    DTM_SCOPE_TRACE("DisplayInvalidConfig1::OnSetActive");
    UpdateButtons();
    StartPageTimer();
    (void)DtmLib::DtmPropertyPage::OnSetActive();
    // Set after UpdateButtons and the base activation, so that OK ends up enabled whatever they
    // chose.
    SetButtonEnabled(DtmLib::kMethodOkButton, true);
    return TRUE;
}

// With three reasons the first is already on display and two are queued: two clicks show those,
// and the third goes to the complete page. It returns 0 because each branch activates its page
// itself.
int DisplayInvalidConfig1::HandleOKBtnClick()
{
    DTM_SCOPE_TRACE("DisplayInvalidConfig1::HandleOKBtnClick");
    if (!m_reasons.empty()) {
        ShowMessageText(m_reasons.front());
        m_reasons.pop_front();
        ActivatePage(kReasonPage);
    } else {
        ActivatePage(DtmLib::kMethodCompletePage);
    }
    return 0;
}
