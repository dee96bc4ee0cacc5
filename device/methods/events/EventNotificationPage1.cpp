/*
 * Turns the device's status masks into check boxes and the boxes back into masks. Reading fills
 * the mask method values when the dialog is created; each activation derives three category values
 * from them, and the boxes show single bits of those. Next runs the other way, from boxes to
 * masks, and hands the result to EventNotificationPage2, which does the writing. The method values
 * are the shared state, so the masks must be stored there before the categories are derived. A
 * failed read is only remembered at first and ends the method after the activation.
 */
#include "device/methods/events/EventNotificationPage1.h"

#include "device/methods/events/EventNames.h"
#include "device/methods/events/EventNotificationPage2.h"
#include "device/methods/events/StatusMaskTable.h"

#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/method/DtmMethodWizard.h"
#include "DtmLib/page/DtmPropertyPage.h"

IMPLEMENT_DYNCREATE(EventNotificationPage1, CWrenRev1DtmMethodPage)

namespace {

// The order must be that of CategoriesOfMasks's result and of the indexes from CategoryValueIndex.
constexpr const wchar_t* kCategoryValues[] = {L"failed_event_notification", L"maintenance_event_notification",
                                              L"advisory_event_notification"};
// The read order of the masks.
constexpr EventMasks::Mask kMaskReadOrder[] = {EventMasks::DS0, EventMasks::SS0, EventMasks::DS1, EventMasks::DS2,
                                               EventMasks::DS3, EventMasks::DS5, EventMasks::EXT};

// Any letter other than F or M falls to index 2, the advisory value.
int CategoryValueIndex(char category) { return category == 'F' ? 0 : category == 'M' ? 1 : 2; }

}  // namespace

EventNotificationPage1::EventNotificationPage1() : CWrenRev1DtmMethodPage(kDialogId) {}

BOOL EventNotificationPage1::OnInitDialog()
{
    DTM_SCOPE_TRACE("EventNotificationPage1::OnInitDialog");
    // The read's result can be dropped here because a failure stays in _ReadFailure, which
    // OnSetActive looks at.
    DtmLib::DtmPropertyPage::OnInitDialog();
    (void)ReadStatusMasks();
    return TRUE;
}

bool EventNotificationPage1::ReadStatusMasks()
{
    DtmLib::ItemCollection items;
    for (EventMasks::Mask mask : kMaskReadOrder) items.Add(DtmLib::Item(EventMasks::kMasks[mask]));
    DtmLib::ItemValueResultCollection results;
    const DtmLib::StatusCode request = ReadItems(items, results);
    DtmLib::StatusCode status;
    (void)DtmLib::DtmMethodWizard::CheckReadResults(results, &status);
    _ReadFailure = DtmLib::StatusCode(0);
    // The status of the single items goes first; that of the request counts only when the items
    // show no failure.
    if (!request.IsSuccess() && status.IsSuccess()) status = request;
    for (EventMasks::Mask mask : kMaskReadOrder) {
        // An answer that leaves out a mask is a failure too, even if all it does contain was read
        // well.
        if (!results.Contains(EventMasks::kMasks[mask])) status = DtmLib::kStatusFailure;
    }
    if (!status.IsSuccess()) {
        DTM_LOG_ERROR(L"EventNotificationPage1::ReadStatusMasks read failed");
        _ReadFailure = status;
        return false;
    }
    if (GetWizard() == nullptr) return true;
    // Reached only when every mask was read, so a failed read leaves the earlier method values
    // whole.
    for (const wchar_t* name : EventMasks::kMasks)
        SetMethodValue(DtmLib::ItemValue(name, IntValue(AsInteger(results[name].GetValueRef()))));
    return true;
}

BOOL EventNotificationPage1::OnSetActive()
{
    DTM_SCOPE_TRACE("EventNotificationPage1::OnSetActive");
    UpdateButtons();
    StartPageTimer();
    (void)DtmLib::DtmPropertyPage::OnSetActive();
    DeriveNotificationCategories();
    if (GetWizard() != nullptr && AsInteger(GetMethodValue(EventNames::kMasksWritten).GetValueRef()) == 1)
        (void)ReadStatusMasks();
    if (!_ReadFailure.IsSuccess()) {
        const DtmLib::StatusCode failure = _ReadFailure;
        // Cleared so that a later activation does not abort again on the same failure.
        _ReadFailure = DtmLib::StatusCode(0);
        _PendingAbort = failure;
        if (m_hWnd != nullptr) {
            _AbortTimerId = DtmLib::NextWindowTimerId(m_hWnd);
            ::SetTimer(m_hWnd, _AbortTimerId, 1, nullptr);
        }
        return TRUE;
    }
    ShowNotificationCategories();
    return TRUE;
}

BOOL EventNotificationPage1::OnKillActive()
{
    // A timer still running would otherwise bring up the abort page over whichever page comes
    // next.
    if (_AbortTimerId != 0 && m_hWnd != nullptr) ::KillTimer(m_hWnd, _AbortTimerId);
    _AbortTimerId = 0;
    return CWrenRev1DtmMethodPage::OnKillActive();
}

void EventNotificationPage1::OnTimer(UINT_PTR timerId)
{
    // _AbortTimerId is 0 while no abort is waiting, so a timer id of 0 must never count as a
    // match.
    if (timerId == 0 || timerId != _AbortTimerId) {
        CWrenRev1DtmMethodPage::OnTimer(timerId);
        return;
    }
    ::KillTimer(m_hWnd, _AbortTimerId);
    // Cleared before the abort page is shown, so that an OnKillActive caused by the page change
    // finds no timer to kill.
    _AbortTimerId = 0;
    AbortOnError(_PendingAbort);
}

void EventNotificationPage1::DeriveNotificationCategories()
{
    if (GetWizard() == nullptr) return;
    EventMasks::MaskValues masks{};
    for (std::size_t m = 0; m < masks.size(); ++m)
        masks[m] = AsInteger(GetMethodValue(EventMasks::kMasks[m]).GetValueRef());
    const std::array<int, 3> categories = EventMasks::CategoriesOfMasks(masks);
    for (std::size_t c = 0; c < categories.size(); ++c)
        SetMethodValue(DtmLib::ItemValue(kCategoryValues[c], IntValue(categories[c])));
}

void EventNotificationPage1::ShowNotificationCategories()
{
    if (GetWizard() == nullptr) return;
    for (const EventMasks::Box& box : EventMasks::kBoxes) {
        // Each category value is a set of bits, one per box. With a value of 5 (binary 101), the
        // boxes with categoryBit 0 and 2 are ticked and the one with bit 1 is not.
        const int category = AsInteger(GetMethodValue(kCategoryValues[CategoryValueIndex(box.category)]).GetValueRef());
        (void)SetDtmControlValue(box.item, IntValue((category >> box.categoryBit) & 1));
    }
}

DtmLib::ItemValueCollection EventNotificationPage1::BuildStatusMasks()
{
    // Supplies the bits that no box stands for; without a wizard they are all 0.
    EventMasks::MaskValues previous{};
    if (GetWizard() != nullptr) {
        for (std::size_t m = 0; m < previous.size(); ++m)
            previous[m] = AsInteger(GetMethodValue(EventMasks::kMasks[m]).GetValueRef());
    }
    EventMasks::BoxStates boxes{};
    for (std::size_t i = 0; i < EventMasks::kBoxes.size(); ++i) {
        _variant_t value = IntValue(0);
        // A box whose value cannot be read counts as not ticked.
        if (GetDtmControlValue(EventMasks::kBoxes[i].item, value) == 0) value = IntValue(0);
        boxes[i] = AsInteger(value) != 0;
    }
    const EventMasks::MaskValues masks = EventMasks::MasksOfBoxes(boxes, previous);
    DtmLib::ItemValueCollection values;
    for (std::size_t m = 0; m < masks.size(); ++m) {
        const DtmLib::ItemValue value(EventMasks::kMasks[m], IntValue(masks[m]));
        // Stored before the device has them: the next activation derives the boxes from these
        // values, so Back from EventNotificationPage2 shows the ticks as they were left.
        if (GetWizard() != nullptr) SetMethodValue(value);
        values.Add(value);
    }
    return values;
}

int EventNotificationPage1::HandleOKBtnClick()
{
    DTM_SCOPE_TRACE("EventNotificationPage1::HandleOKBtnClick");
    if (GetWizard() == nullptr) return 0;
    SetMethodValue(
        DtmLib::ItemValue(EventNames::kStep, IntValue(AsInteger(GetMethodValue(EventNames::kStep).GetValueRef()) + 1)));
    DtmLib::ItemValueCollection masks = BuildStatusMasks();
    // The masks must be handed over before the page change, since EventNotificationPage2 writes
    // the set it holds and skips command 116 when that is empty.
    if (auto* page2 = dynamic_cast<EventNotificationPage2*>(GetPageByName(EventNames::kPage2)))
        page2->SetMaskItems(masks);
    ActivatePage(EventNames::kPage2);
    // ActivatePage has already chosen the next page, so 0 keeps the configured move from
    // following.
    return 0;
}

void EventNotificationPage1::OnBtnCancel() { ActivatePage(EventNames::kCancelPage); }

void EventNotificationPage1::ProcessReadResponse(DtmLib::ItemValueResultCollection& results)
{
    EnableButton(DtmLib::kMethodOkButton, true);
    CWrenRev1DtmMethodPage::ProcessReadResponse(results);
    // The boxes' own items hold nothing of the device: show the masks again.
    ShowNotificationCategories();
}

// Leaves the results untouched: the ticks reach the device only as masks, through command 116.
long EventNotificationPage1::WriteHotItems(DtmLib::ItemResultCollection&) { return 0; }
