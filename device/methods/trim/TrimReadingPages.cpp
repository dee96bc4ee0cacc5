/*
 * Takes a trim from the live reading to the written trim point. The first page polls the device on
 * its own timer until Next or Cancel. The entry page then checks the typed number against the
 * sensor limits, writes it and chooses the page that follows from the trim type. The pages pass
 * their state on through method values: kTrimTimerStatus lets a timer tick read or not, and
 * kTrimUnits must hold the chosen unit before the entry page opens. A refused write either ends
 * the method or goes to the answer page, depending on whether another value could help.
 */
#include "device/methods/trim/TrimReadingPages.h"

#include "device/methods/trim/TrimGraph.h"

#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/method/DtmMethodWizard.h"

#include "platform/automation/WideFormat.h"

#include <cmath>

namespace {

// The units the sensor limits are given in.
constexpr wchar_t kLimitsUnits[] = L"sensor1_limits_units";
constexpr wchar_t kReadingNotReadText[] = L"trim_reading_not_read_text";

}  // namespace

// MFC creates these pages from their runtime class, so each one has to keep a constructor without
// arguments.
IMPLEMENT_DYNCREATE(ApplyInputBetweenPrevious, Wren::Trim::TrimMethodPage)
IMPLEMENT_DYNCREATE(EnterAppliedCalibration, Wren::Trim::TrimMethodPage)
IMPLEMENT_DYNCREATE(DisplayResponse82Command, Wren::Trim::TrimMethodPage)

// ---- ApplyInputBetweenPrevious

ApplyInputBetweenPrevious::ApplyInputBetweenPrevious() : TrimMethodPage(kDialogId) {}

BOOL ApplyInputBetweenPrevious::OnInitDialog()
{
    ShowMessageText(_Message);
    DtmLib::DtmPropertyPage::OnInitDialog();
    return TRUE;
}

BOOL ApplyInputBetweenPrevious::OnSetActive()
{
    UpdateButtons();
    StartPageTimer();
    DtmLib::DtmPropertyPage::OnSetActive();
    // Refresh replaces this text with the live reading, so a page entered again starts from its
    // plain message until the next good read.
    ShowMessageText(_Message);
    // OnTimer reads this flag before it refreshes. KillTimer does not take back a tick that is
    // already in the queue, so Next and Cancel set the flag to 0 to make such a late tick do
    // nothing.
    SetMethodValue(DtmLib::ItemValue(Wren::Trim::kTrimTimerStatus, IntValue(1)));
    StartRefresh(kFirstRefreshMs);
    return TRUE;
}

void ApplyInputBetweenPrevious::StartRefresh(UINT intervalMs)
{
    // The old timer goes first: _RefreshTimerId holds one id, and a second SetTimer would leave
    // the earlier timer running with nobody able to kill it.
    StopRefresh();
    if (m_hWnd == nullptr) return;
    _RefreshTimerId = DtmLib::NextWindowTimerId(m_hWnd);
    ::SetTimer(m_hWnd, _RefreshTimerId, intervalMs, nullptr);
}

void ApplyInputBetweenPrevious::StopRefresh()
{
    if (_RefreshTimerId != 0 && m_hWnd != nullptr) ::KillTimer(m_hWnd, _RefreshTimerId);
    // The id is cleared even when the window is gone, so a repeated call, such as OnKillActive
    // after Next, finds 0 and does nothing.
    _RefreshTimerId = 0;
}

BOOL ApplyInputBetweenPrevious::OnKillActive()
{
    StopRefresh();
    return TrimMethodPage::OnKillActive();
}

// Ticks of the retry helper are taken out first. Any other tick, the page timer's included, is
// treated as one-shot: its timer is killed and one refresh follows, which arms the next one
// itself.
void ApplyInputBetweenPrevious::OnTimer(UINT_PTR timerId)
{
    if (HandleRetryTimer(timerId)) return;
    ::KillTimer(m_hWnd, timerId);
    if (timerId == _PageTimerId) ::KillTimer(m_hWnd, _PageTimerId);
    StopRefresh();
    if (AsInteger(GetMethodValue(Wren::Trim::kTrimTimerStatus).GetValueRef()) == 0) return;
    Refresh();
}

void ApplyInputBetweenPrevious::Refresh()
{
    DtmLib::ItemCollection items = ApplyInputItems();
    DtmLib::ItemValueResultCollection results;
    const DtmLib::StatusCode status = ReadStatus(CancellableReadItems(items, results), items, results);
    if (!status.IsSuccess()) {
        // A failed read ends the method, and the return skips StartRefresh, so no further tick
        // reads behind the abort page.
        DTM_LOG_ERROR("ApplyInputBetweenPrevious::OnTimer Read falied sensor1Drilled_value,sensor1Drilled_units");
        AbortOnError(status);
        return;
    }
    ShowMessageText(ApplyInputMessage(results));
    // The wait starts when the read is done, so refreshes do not pile up on a slow device: a read
    // of 2 s puts about 7 s between the starts of two reads.
    StartRefresh(kRefreshMs);
}

void ApplyInputBetweenPrevious::OnBtnCancel()
{
    // Both buttons go off before the base class handles the cancel, so that a second click cannot
    // start Next or another Cancel meanwhile.
    SetButtonEnabled(DtmLib::kMethodOkButton, false);
    SetButtonEnabled(DtmLib::kMethodCancelButton, false);
    // The refresh ends with the page: Cancel leaves it for the cancel or the abort pages.
    StopRefresh();
    SetMethodValue(DtmLib::ItemValue(Wren::Trim::kTrimTimerStatus, IntValue(0)));
    DtmLib::DtmMethodPage::OnBtnCancel();
}

int ApplyInputBetweenPrevious::HandleOKBtnClick()
{
    StopRefresh();
    SetMethodValue(DtmLib::ItemValue(Wren::Trim::kTrimTimerStatus, IntValue(0)));
    ShowCalibrationUnitPage();
    return 0;
}

// ---- EnterAppliedCalibration

EnterAppliedCalibration::EnterAppliedCalibration() : TrimMethodPage(kDialogId) {}

void EnterAppliedCalibration::KeepTrimUnits()
{
    const _variant_t units = IntValue(AsInteger(GetMethodValue(Wren::Trim::kTrimUnits).GetValueRef()));
    DtmLib::ItemResult result;
    // The unit is a DTM-side item: when the write does not take it, the value cache does.
    if (!WriteItem(Wren::Trim::kTrimUnitsLocal, units, result).IsSuccess())
        (void)DtmLib::IReadWrite::WriteDataToCache(Wren::Trim::kTrimUnitsLocal, units);
}

BOOL EnterAppliedCalibration::OnInitDialog()
{
    KeepTrimUnits();
    DtmLib::DtmPropertyPage::OnInitDialog();
    return TRUE;
}

BOOL EnterAppliedCalibration::OnSetActive()
{
    UpdateButtons();
    StartPageTimer();
    // A unit chosen again (a trim repeated) shows beside the entry too.
    KeepTrimUnits();
    // The units of the reading the entry starts with (0: not read).
    DtmLib::ItemValueResult readingUnits;
    const DtmLib::StatusCode request = ReadItem(Wren::Trim::kDigitalUnits, readingUnits);
    // Two things can fail here, the request and the item itself. The status of whichever failed is
    // kept, because ProcessReadResponse shows it to the user later.
    _ReadingUnitsStatus = request.IsSuccess() ? readingUnits.GetStatus() : request;
    _ReadingUnits = _ReadingUnitsStatus.IsSuccess() ? AsInteger(readingUnits.GetValueRef()) : 0;
    ShowLabelText(kNotReadLabel, L"");
    // ProcessReadResponse depends on _ReadingUnits and its status, so both are settled before the
    // base class activates the page.
    return DtmLib::DtmPropertyPage::OnSetActive();
}

// A refused write marks the box as hot in HandleOKBtnClick. The mark is dropped at the start of
// each Next, so it does not outlast the attempt it belongs to.
void EnterAppliedCalibration::OnBtnOk()
{
    (void)ClearHot(kEntry);
    DtmLib::DtmMethodPage::OnBtnOk();
}

// Every path returns 0, and the page changes only through ActivatePage or AbortOnError. A number
// that is refused before the write therefore leaves the user on the entry page.
int EnterAppliedCalibration::HandleOKBtnClick()
{
    DTM_SCOPE_TRACE("EnterAppliedCalibration::HandleOKBtnClick");
    const int units = AsInteger(GetMethodValue(Wren::Trim::kTrimUnits).GetValueRef());
    double typed = 0.0;
    if (!TypedNumber(Wren::Trim::kDigitalValue, false, &typed)) {
        DTM_LOG_DEBUG("EnterAppliedCalibration::Entered sensor value is no number");
        // As every entry page does: the refused text goes, the value shown before comes back.
        PutPreviousValue(kEntry);
        return 0;
    }
    if (!WithinSensorRange(typed, units)) return 0;
    _variant_t number;
    number.vt = VT_R4;
    // The range check above used the double; the device gets single precision. A typed 25.1 goes
    // out as about 25.1000004, so compare a value read back with a tolerance.
    number.fltVal = static_cast<float>(typed);
    const int trimType = TrimType();
    const std::wstring methodType = MethodType();
    const int code = Wren::Trim::TrimPointCode(methodType, trimType);
    DtmLib::ItemValueCollection values;
    // The point and its unit go out in one write, because the number means nothing alone: 77 is 25
    // degC when the unit is degF. Code 0 leaves the collection empty, which the status below turns
    // into a failure.
    if (code != 0) {
        values.Add(DtmLib::ItemValue(Wren::Trim::kTrimPointSupported, IntValue(code)));
        values.Add(DtmLib::ItemValue(Wren::Trim::kTrimPoint, number));
        values.Add(DtmLib::ItemValue(Wren::Trim::kTrimUnits, IntValue(units)));
    }
    DtmLib::ItemResultCollection results;
    // An empty write (no method type) is no trim: nothing was written, so it counts as failed.
    const DtmLib::StatusCode status =
        values.empty() ? DtmLib::kStatusFailure : WriteStatus(WriteItems(values, results), values, results);
    if (!status.IsSuccess()) {
        if (!Wren::Trim::EntryCanCureRefusal(status)) {
            // No other value gets this trim written: the method ends, its abort page's Next switching
            // off what the trim switched on.
            AbortOnError(status);
            return 0;
        }
        if (const CComPtr<IDTMDataControl> entry = GetDtmDataControlFromID(kEntry)) (void)entry->put_Hot(VARIANT_TRUE);
        // The answer page shows the text it is given here, so the message has to be set before the
        // page is activated.
        if (DtmLib::DtmMethodPage* page = GetPageByName(Wren::Trim::kDisplayResponse82Command))
            page->SetLocalizedMessage(GetStatusDescription(status));
        ActivatePage(Wren::Trim::kDisplayResponse82Command);
        return 0;
    }
    // From here the device holds the new trim. It is recorded before the read-back, so that a
    // failed read-back or a later cancel still names it.
    KeepTrimWritten(typed, units);
    if (methodType == Wren::Trim::kCalibration) {
        DtmLib::ItemCollection items;
        for (const wchar_t* name :
             {Wren::Trim::kTrimUnits80, Wren::Trim::kUpperTrimPoint80, Wren::Trim::kLowerTrimPoint80})
            items.Add(DtmLib::Item(name));
        DtmLib::ItemValueResultCollection readBack;
        (void)ReadItems(items, readBack);
        DtmLib::StatusCode readStatus;
        (void)DtmLib::DtmMethodWizard::CheckReadResults(readBack, &readStatus);
        // A failed read-back does not undo the trim. The user sees the reason, and Next on the
        // message page goes on to the performing page. This branch returns early, so it sets the
        // point and the unit itself, as the normal exit below does.
        if (!readStatus.IsSuccess()) {
            const std::wstring description = GetStatusDescription(readStatus);
            if (DtmLib::DtmMethodPage* message = GetPageByName(Wren::Trim::kDtmMethodMessage)) {
                message->SetMessage(description);
                const int again = TrimType();
                SetMethodValue(DtmLib::ItemValue(Wren::Trim::kTrimPoint, number));
                SetMethodValue(DtmLib::ItemValue(Wren::Trim::kTrimUnits, IntValue(units)));
                if (again == 1 || again == 2) {
                    RemoveAbortMethod(Wren::Trim::kRevertSensorUnits);
                    message->SetNextPage(Wren::Trim::PerformingPageFor(again));
                }
            }
            ActivatePage(Wren::Trim::kDtmMethodMessage);
            return 0;
        }
    }
    SetMethodValue(DtmLib::ItemValue(Wren::Trim::kTrimPoint, number));
    SetMethodValue(DtmLib::ItemValue(Wren::Trim::kTrimUnits, IntValue(units)));
    // The device has taken the trim in these units, so the abort step registered under
    // kRevertSensorUnits is removed and a later abort does not run it.
    RemoveAbortMethod(Wren::Trim::kRevertSensorUnits);
    ActivatePage(Wren::Trim::PerformingPageFor(trimType));
    return 0;
}

void EnterAppliedCalibration::KeepTrimWritten(double value, int units)
{
    // No write puts the earlier trim back: the pages a cancel ends on name the trim that stays.
    const wchar_t* point = TrimType() == 2 ? Wren::Trim::kUpperTrimPoint80 : Wren::Trim::kLowerTrimPoint80;
    // Type 2 is named as the upper point, any other type as the lower one. A lower trim of 25 in
    // degC is reported as "Lower Trim Point: 25.000 degC".
    const std::wstring written = ItemValueText(DtmLib::ItemValue(point, _variant_t(value)));
    const std::wstring unitsText = UnitsText(IntValue(units));
    // Every item the trim write carried, by its label.
    const std::wstring sent = ItemLabel(Wren::Trim::kTrimPointSupported) + L", " + ItemLabel(Wren::Trim::kTrimPoint) +
                              L", " + ItemLabel(Wren::Trim::kTrimUnits);
    KeepWhatStays(Wren::Trim::kTrimStays, FormatWide(GetLocalizedString(Wren::Trim::kTrimPointStaysText).GetString(),
                                                     written.c_str(), unitsText.c_str(), sent.c_str()));
}

bool EnterAppliedCalibration::WithinSensorRange(double typed, int units)
{
    DtmLib::ItemCollection items;
    for (const wchar_t* name : {Wren::Trim::kLowerSensorLimit, Wren::Trim::kUpperSensorLimit, kLimitsUnits})
        items.Add(DtmLib::Item(name));
    DtmLib::ItemValueResultCollection limits;
    const DtmLib::StatusCode request = ReadItems(items, limits);
    DtmLib::StatusCode status;
    (void)DtmLib::DtmMethodWizard::CheckReadResults(limits, &status);
    if (status.IsSuccess() && !request.IsSuccess()) status = request;
    // The lookups below need all three items, so a name absent from the results counts as a
    // failure even when nothing else reported one.
    for (const DtmLib::Item& item : items) {
        if (status.IsSuccess() && !limits.Contains(item.GetName())) status = DtmLib::kStatusFailure;
    }
    if (!status.IsSuccess()) {
        // The range the page states was not read: no value is checked against a guess.
        ShowRefusedEntry(Wren::Trim::kDigitalValue,
                         FormatWide(GetLocalizedString(Wren::Trim::kRangeNotReadText).GetString(),
                                    GetStatusDescription(status).c_str()));
        return false;
    }
    // The limits are converted to the entry's units, so the refusal names the range in the unit
    // the user typed in. Limits of -200 and 850 degC become -328 and 1562 for an entry in degF.
    const int limitUnits = AsInteger(limits[kLimitsUnits].GetValueRef());
    double lower = Wren::Trim::ValueNumber(limits[Wren::Trim::kLowerSensorLimit].GetValueRef());
    double upper = Wren::Trim::ValueNumber(limits[Wren::Trim::kUpperSensorLimit].GetValueRef());
    // The limits in the entry's units; an entry in ohm or mV has no temperature range to meet here.
    if (units != limitUnits && (!Wren::Trim::ConvertTemperature(lower, limitUnits, units, &lower) ||
                                !Wren::Trim::ConvertTemperature(upper, limitUnits, units, &upper)))
        return true;
    // Both ends of the range are allowed. A limit that is NaN refuses nothing; without this test
    // each comparison with it would be false and every entry would be turned away.
    if (std::isnan(lower) || std::isnan(upper) || (typed >= lower && typed <= upper)) return true;
    const std::wstring unitsText = UnitsText(IntValue(units));
    ShowRefusedEntry(
        Wren::Trim::kDigitalValue,
        FormatWide(GetLocalizedString(Wren::Trim::kValueOutOfRangeText).GetString(), FormatWide(L"%.2f", lower).c_str(),
                   FormatWide(L"%.2f", upper).c_str(), unitsText.c_str()));
    PutPreviousValue(kEntry);
    return false;
}

void EnterAppliedCalibration::ProcessReadResponse(DtmLib::ItemValueResultCollection& results)
{
    TrimMethodPage::ProcessReadResponse(results);
    const auto& index = results.GetIndex();
    const auto reading = index.find(Wren::Trim::kDigitalValue);
    // A response that does not carry the reading leaves the box and the label as they are.
    if (reading == index.end()) return;
    if (!reading->second.GetStatus().IsSuccess()) {
        ShowReadingNotRead(reading->second.GetStatus());
        return;
    }
    // The reading comes in its own units; the entry is in the units chosen for the trim.
    const int units = AsInteger(GetMethodValue(Wren::Trim::kTrimUnits).GetValueRef());
    const int from = _ReadingUnits;
    if (from == 0) {
        // Units of 0 come from a failed read, whose status is shown, or from a good read that
        // returned 0, which is reported as a general failure.
        ShowReadingNotRead(_ReadingUnitsStatus.IsSuccess() ? DtmLib::kStatusFailure : _ReadingUnitsStatus);
        return;
    }
    ShowLabelText(kNotReadLabel, L"");
    if (from == units) return;
    double converted = 0.0;
    // A reading of 21.5 degC is shown as 70.7 when the trim is in degF. Without the conversion,
    // 21.5 would stand beside the wrong unit and could be written as the applied value.
    if (!Wren::Trim::ConvertTemperature(Wren::Trim::ValueNumber(reading->second.GetValueRef()), from, units,
                                        &converted)) {
        // No reading in the trim's units (ohm, mV): the engineer types the applied value.
        (void)SetDtmControlValue(Wren::Trim::kDigitalValue, _variant_t(L""));
        return;
    }
    _variant_t shown;
    shown.vt = VT_R4;
    shown.fltVal = static_cast<float>(converted);
    (void)SetDtmControlValue(Wren::Trim::kDigitalValue, shown);
}

// The emptied box also guards the write: HandleOKBtnClick finds no number in it and stops before
// anything is sent.
void EnterAppliedCalibration::ShowReadingNotRead(DtmLib::StatusCode status)
{
    // No value the page could not read is offered as the applied one.
    (void)SetDtmControlValue(Wren::Trim::kDigitalValue, _variant_t(L""));
    ShowLabelText(kNotReadLabel, RefusalText(kReadingNotReadText, status));
}

// ---- DisplayResponse82Command

DisplayResponse82Command::DisplayResponse82Command() : TrimMethodPage(kDialogId) {}

BOOL DisplayResponse82Command::OnSetActive() { return ActivateMessagePage(); }

int DisplayResponse82Command::HandleOKBtnClick()
{
    // The page that follows comes from the trim graph, not from this class. If the graph has no
    // Next edge for this page, no page is activated.
    if (const Wren::Trim::TrimEdge* edge = Wren::Trim::FindTrimEdge(
            Wren::Trim::kDisplayResponse82Command, Wren::Trim::kEventNext, Wren::Trim::TrimBranch::Any))
        ActivatePage(edge->page);
    return 0;
}
