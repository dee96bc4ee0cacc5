/*
 * Carries the shared work of a method wizard's pages: it writes and reads device items, retries
 * requests while the device is busy, checks typed numbers and builds the texts the user sees. The
 * outcome of a request is first reduced to one status; a failing one is turned into text, handed
 * to an abort page, and that page is activated, after which the calling step must stop. Message
 * text, note and busy line are kept apart and joined whenever they are shown. The free functions
 * in Wren include counterparts that need just the wizard, for use while it is being released.
 */
#include "device/methods/CWrenRev1DtmMethodPage.h"

#include "device/methods/common/AbortOnError.h"
#include "device/model/UpdatePeriods.h"

#include "DtmLib/config/DataItemDefinition.h"
#include "DtmLib/config/DtmConfigurationHelper.h"
#include "DtmLib/data/ValueFormat.h"
#include "DtmLib/gui/DtmGui.h"
#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/method/DtmMethodWizard.h"
#include "DtmLib/page/PageOwner.h"
#include "DtmLib/updown/UploadDownloadBase.h"
#include "DtmLib/util/util.h"

#include "platform/automation/Bstr.h"
#include "platform/automation/ComBstr.h"
#include "platform/automation/WideFormat.h"
#include "platform/runtime/MissingNames.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

IMPLEMENT_DYNCREATE(CWrenRev1DtmMethodPage, DtmLib::DtmMethodPage)

namespace {

bool Fails(DtmLib::StatusCode status) { return !status.IsSuccess(); }

constexpr wchar_t kNotFinishedText[] = L"method_request_not_finished_text";

// What a secret item holds after a write, in place of its value.
constexpr wchar_t kNewSecretText[] = L"method_secret_written_text";
// The abort text of a request the device answered busy until the retry helper gave up.
constexpr wchar_t kStayedBusyText[] = L"method_device_stayed_busy_text";

std::wstring StatusText(DtmLib::StatusCode status) { return FormatWide(L"0x%08X", status.GetCode()); }

// The unit beside a period in seconds.
constexpr wchar_t kSecondsUnit[] = L"SECOND_OVERVIEW_LABEL";

// Seconds with the fractions a period of 1/32 ms has, without trailing zeros ("32", "0.5").
std::wstring SecondsText(double seconds)
{
    std::wstring text = FormatWide(L"%.5f", seconds);
    while (!text.empty() && text.back() == L'0') text.pop_back();
    // The zero loop stops at the point, so zeros of the whole part survive: 100 becomes
    // "100.00000", then "100.", then "100".
    if (!text.empty() && text.back() == L'.') text.pop_back();
    return text;
}

}  // namespace

BOOL CWrenRev1DtmMethodPage::OnInitDialog()
{
    // Calls DtmPropertyPage directly and so passes over any handling DtmMethodPage has of its own.
    // Returning TRUE lets Windows set the initial focus.
    DtmLib::DtmPropertyPage::OnInitDialog();
    return TRUE;
}

void CWrenRev1DtmMethodPage::OnTimer(UINT_PTR timerId)
{
    // Retry timers are claimed first; the base class does not see them.
    if (HandleRetryTimer(timerId)) return;
    DtmLib::DtmMethodPage::OnTimer(timerId);
}

// Leaving the page ends its retrying and drops its note, so neither carries over to the next time
// the page is shown.
BOOL CWrenRev1DtmMethodPage::OnKillActive()
{
    _Retry.Stop();
    _Note.clear();
    return DtmLib::DtmMethodPage::OnKillActive();
}

// Yields a VT_INT variant. Setting the fields directly is possible because a new _variant_t is
// VT_EMPTY and owns nothing that would have to be cleared.
_variant_t CWrenRev1DtmMethodPage::IntValue(int value)
{
    _variant_t variant;
    variant.vt = VT_INT;
    variant.intVal = value;
    return variant;
}

// Text "12" gives 12. An empty value and one that cannot be converted, such as "abc", both give 0,
// so a caller cannot tell them from a real 0.
int CWrenRev1DtmMethodPage::AsInteger(const VARIANT& value)
{
    CComVariant converted;
    if (value.vt == VT_EMPTY || FAILED(VariantChangeType(&converted, &value, 0, VT_I4))) return 0;
    return converted.lVal;
}

BOOL CWrenRev1DtmMethodPage::ActivateMessagePage()
{
    UpdateButtons();
    StartPageTimer();
    DtmLib::DtmPropertyPage::OnSetActive();
    // Also records the message in _ShownText, from which OnRetryWaiting and SetNote build the
    // label again later.
    ShowMessageText(_Message);
    return TRUE;
}

// True means one of the page's own timers fired and the caller should act on it. That timer is
// killed first, so it acts once per start. Retry timers and unknown timers are dealt with here and
// give false.
bool CWrenRev1DtmMethodPage::TakePageTimer(UINT_PTR timerId)
{
    if (HandleRetryTimer(timerId)) return false;
    if (std::find(_PageTimerIds.begin(), _PageTimerIds.end(), timerId) == _PageTimerIds.end()) {
        DtmLib::DtmPropertyPage::OnTimer(timerId);
        return false;
    }
    ::KillTimer(m_hWnd, timerId);
    return true;
}

BOOL CWrenRev1DtmMethodPage::ActivateWaitingPage()
{
    ActivateMessagePage();
    // Must follow ActivateMessagePage, whose UpdateButtons call could otherwise set the buttons
    // again.
    SetButtonEnabled(DtmLib::kMethodOkButton, false);
    SetButtonEnabled(DtmLib::kMethodCancelButton, false);
    return TRUE;
}

// Without a next page set, the wizard stays where it is.
int CWrenRev1DtmMethodPage::GoToNextPage()
{
    if (!_NextPage.empty()) ActivatePage(_NextPage);
    return 0;
}

// Starts a request whose answer goes to the given handler. A final failure ends on the abort page:
// a device that stayed busy gets its own sentence, and other statuses get their plain description.
// The handler captures this page, so the retry must not outlive it.
void CWrenRev1DtmMethodPage::RunRetried(MethodRetry::Request request, MethodRetry::Handler answer)
{
    _Retry.Start(m_hWnd, std::move(request), std::move(answer), [this](DtmLib::StatusCode status) {
        if (status.GetCode() == kStatusBusy) {
            AbortOnRefusal(kStayedBusyText, status);
        } else {
            AbortOnError(status);
        }
    });
}

// Lets a further MethodRetry share the page's wait count, so that the buttons stay disabled until
// the last waiting retry is through. The handler captures this page.
void CWrenRev1DtmMethodPage::TrackRetry(MethodRetry& retry)
{
    retry.SetWaitHandler([this](bool waiting) { OnRetryWaiting(waiting); });
}

// Counts waiting retries, so that the first one saves and disables the buttons and the last one
// restores them. With two retries the count runs 0, 1, 2, 1, 0: the buttons are saved and disabled
// at the first step and restored at the last, while the steps between return early. Saving again
// at the second step would record the buttons as disabled and leave them so.
void CWrenRev1DtmMethodPage::OnRetryWaiting(bool waiting)
{
    if (waiting) {
        if (_RetriesWaiting++ != 0) return;
        // A step of Next that starts the wait gives Next back when it returns: the wait keeps it.
        _NextWasEnabled = _OKInProgress != 0 || ButtonEnabled(DtmLib::kMethodOkButton);
        _BackWasEnabled = ButtonEnabled(DtmLib::kMethodBackButton);
        SetButtonEnabled(DtmLib::kMethodOkButton, false);
        SetButtonEnabled(DtmLib::kMethodBackButton, false);
    } else {
        // An end without a matching start is ignored, so the count cannot drop below zero.
        if (_RetriesWaiting == 0 || --_RetriesWaiting != 0) return;
        SetButtonEnabled(DtmLib::kMethodOkButton, _NextWasEnabled);
        SetButtonEnabled(DtmLib::kMethodBackButton, _BackWasEnabled);
    }
    // The count and button states are kept even without a window; just the text needs one.
    if (m_hWnd == nullptr) return;
    // A page with a message redraws it, and ShowMessageText adds the busy line if needed. Another
    // page uses its wait label, if it has one, and clears it when the wait is over.
    if (!_ShownText.empty()) {
        ShowMessageText(_ShownText);
    } else if (GetDtmControlFromID(kMethodWaitControl)) {
        ShowLabelText(kMethodWaitControl, _RetriesWaiting > 0
                                              ? std::wstring(GetLocalizedString(L"method_device_busy_text").GetString())
                                              : std::wstring());
    }
}

// Takes effect just on a page that is also an AbortMessagePage. Another kind of page is logged and
// left as it is, and a null page is ignored.
void CWrenRev1DtmMethodPage::SetAbortMessage(CWrenRev1DtmMethodPage* abortPage, std::wstring text)
{
    if (auto* page = dynamic_cast<AbortMessagePage*>(abortPage)) {
        page->SetAbortText(std::move(text));
    } else if (abortPage != nullptr) {
        DTM_LOG_ERROR(L"CWrenRev1DtmMethodPage::SetAbortMessage no abort page: " + abortPage->GetPageText());
    }
}

std::wstring CWrenRev1DtmMethodPage::Description(DtmLib::StatusCode status)
{
    // Tested before the pointer check, so a pending request can be described without
    // _GenericDtmPtr. For other statuses a missing pointer raises a COM error.
    if (NotFinished(status)) return GetStatusDescription(status);
    if (!_GenericDtmPtr) _com_issue_error(E_POINTER);
    CComBSTR description;
    (void)_GenericDtmPtr->GetProtocolErrorDescription(static_cast<LONG>(status.GetCode()), &description);
    return wren::BstrToWString(description);
}

// Common end of the abort methods. A page that is missing or of another class is logged and the
// wizard stays on the current page. With a null nextPage the abort page keeps whatever next page
// it already has.
void CWrenRev1DtmMethodPage::AbortOn(const wchar_t* pageName, const std::wstring& text, const std::wstring* nextPage)
{
    auto* abortPage = dynamic_cast<CWrenRev1DtmMethodPage*>(GetPageByName(pageName));
    if (abortPage == nullptr) {
        DTM_LOG_ERROR(std::wstring(L"CWrenRev1DtmMethodPage::AbortOnError no page ") + pageName);
        return;
    }
    // Text and next page are set before activation, so that they are in place when the page comes
    // up.
    SetAbortMessage(abortPage, text);
    if (nextPage != nullptr) abortPage->SetNextPage(*nextPage);
    ActivatePage(pageName);
}

void CWrenRev1DtmMethodPage::AbortOnError(DtmLib::StatusCode status)
{
    AbortOn(kAbortOnErrorPage, Description(status), nullptr);
}

void CWrenRev1DtmMethodPage::AbortOnErrorBroadCast(DtmLib::StatusCode status)
{
    AbortOn(kAbortOnErrorBroadCastPage, Description(status), nullptr);
}

void CWrenRev1DtmMethodPage::AbortOnErrorWithNextPage(DtmLib::StatusCode status, std::wstring nextPage)
{
    AbortOn(kAbortOnErrorPage, Description(status), &nextPage);
}

std::wstring CWrenRev1DtmMethodPage::RefusalText(const std::wstring& refusedKey, DtmLib::StatusCode status)
{
    return std::wstring(GetLocalizedString(refusedKey).GetString()) + L" " + Description(status);
}

// Covers a lost connection and a delayed response still pending; in neither case is the status a
// final answer from the device.
bool CWrenRev1DtmMethodPage::NoAnswer(DtmLib::StatusCode status)
{
    return DtmLib::IsConnectionLost(status) || NotFinished(status);
}

// Static, so that StatusDescription can ask it without a page.
bool CWrenRev1DtmMethodPage::NotFinished(DtmLib::StatusCode status)
{
    return status.GetCode() == kStatusDelayedInitiated || status.GetCode() == kStatusDelayedRunning;
}

std::wstring CWrenRev1DtmMethodPage::GetStatusDescription(DtmLib::StatusCode status)
{
    // The device's own words ("Delayed response running") do not say what the user must know.
    if (NotFinished(status)) return GetLocalizedString(kNotFinishedText).GetString();
    return DtmLib::DtmMethodPage::GetStatusDescription(status);
}

// Takes the key of a sentence to translate and logs it with the raw status code.
void CWrenRev1DtmMethodPage::AbortOnRefusal(const std::wstring& refusedKey, DtmLib::StatusCode status)
{
    DTM_LOG_ERROR(L"CWrenRev1DtmMethodPage::AbortOnRefusal " + refusedKey + L" " + StatusText(status));
    AbortOn(kAbortOnErrorPage, RefusalText(refusedKey, status), nullptr);
}

// For a sentence that is already translated, for example one with values filled in; unlike
// AbortOnRefusal it writes no log entry.
void CWrenRev1DtmMethodPage::AbortOnRefusalText(const std::wstring& refusedText, DtmLib::StatusCode status)
{
    AbortOn(kAbortOnErrorPage, refusedText + L" " + Description(status), nullptr);
}

void CWrenRev1DtmMethodPage::AbortOnRefusalBroadCast(const std::wstring& refusedKey, DtmLib::StatusCode status)
{
    DTM_LOG_ERROR(L"CWrenRev1DtmMethodPage::AbortOnRefusalBroadCast " + refusedKey + L" " + StatusText(status));
    AbortOn(kAbortOnErrorBroadCastPage, RefusalText(refusedKey, status), nullptr);
}

void CWrenRev1DtmMethodPage::AbortOnRefusalTextBroadCast(const std::wstring& refusedText, DtmLib::StatusCode status)
{
    AbortOn(kAbortOnErrorBroadCastPage, refusedText + L" " + Description(status), nullptr);
}

// Reduces a write to one status. A negative request result fails at once, and the results are
// judged only when each written value has one.
DtmLib::StatusCode CWrenRev1DtmMethodPage::WriteStatus(long requestResult, DtmLib::ItemValueCollection& values,
                                                       DtmLib::ItemResultCollection& results)
{
    if (requestResult < 0) return DtmLib::kStatusFailure;
    for (const DtmLib::ItemValue& value : values) {
        // CheckWriteResults is given the results alone and cannot notice a gap. With three values
        // written and two good results, this check is what makes the write fail.
        if (!results.Contains(value.GetName())) return DtmLib::kStatusFailure;
    }
    DtmLib::StatusCode status;
    (void)DtmLib::DtmMethodWizard::CheckWriteResults(results, &status);
    return status;
}

// Reduces a read to one status, the most specific cause first: a bad item result, then a failed
// request, then an item without a result. An item's own error thus wins over the general failure
// of the request.
DtmLib::StatusCode CWrenRev1DtmMethodPage::ReadStatus(DtmLib::StatusCode request, DtmLib::ItemCollection& items,
                                                      DtmLib::ItemValueResultCollection& results)
{
    DtmLib::StatusCode status;
    if (DtmLib::DtmMethodWizard::CheckReadResults(results, &status) == 0) return status;
    // Just the failure bit counts here; a request status without it does not fail the read.
    if ((request.GetCode() & DtmLib::StatusCode::kFailureBit) != 0) return request;
    for (const DtmLib::Item& item : items) {
        if (!results.Contains(item.GetName())) return DtmLib::kStatusFailure;
    }
    return status;
}

// Returns 1 on success. On 0 the abort page has already been requested, so the caller must end its
// step without reporting again. The status is filled in both cases.
int CWrenRev1DtmMethodPage::WriteItemsAndReportError(DtmLib::ItemValueCollection values,
                                                     DtmLib::ItemResultCollection& results, DtmLib::StatusCode& status)
{
    DTM_SCOPE_TRACE("CWrenRev1DtmMethodPage::WriteItemsAndReportError");
    const long requestResult = WriteItems(values, results);
    status = WriteStatus(requestResult, values, results);
    if (!Fails(status)) return 1;
    DTM_LOG_ERROR(L"CWrenRev1DtmMethodPage::WriteItemsAndReportError failed " + StatusText(status));
    AbortOnError(status);
    return 0;
}

int CWrenRev1DtmMethodPage::WriteItemAndReportError(std::wstring itemName, _variant_t value, DtmLib::ItemResult& result)
{
    DTM_SCOPE_TRACE("CWrenRev1DtmMethodPage::WriteItemAndReportError");
    // The status WriteItem returns, not the result's: a failed request leaves the result untouched.
    const DtmLib::StatusCode status = WriteItem(itemName, value, result);
    if (!Fails(status)) return 1;
    // Copies the failure into the result, so a caller that looks there sees the same outcome as
    // the return value.
    result.SetStatus(status);
    DTM_LOG_ERROR(L"CWrenRev1DtmMethodPage::WriteItemAndReportError falied " + StatusText(status));
    AbortOnError(status);
    return 0;
}

// Follows the same 1 or 0 convention as the write methods, judged by the status held in the
// result.
int CWrenRev1DtmMethodPage::ReadItemAndReportError(std::wstring itemName, DtmLib::ItemValueResult& result)
{
    DTM_SCOPE_TRACE("CWrenRev1DtmMethodPage::ReadItemAndReportError");
    (void)ReadItem(itemName, result);
    const DtmLib::StatusCode status = result.GetStatus();
    if (!Fails(status)) return 1;
    DTM_LOG_ERROR(L"CWrenRev1DtmMethodPage::ReadItemAndReportError  Failed " + StatusText(status));
    AbortOnError(status);
    return 0;
}

void CWrenRev1DtmMethodPage::ClearControlHot(std::uint32_t controlId) { (void)ClearHot(static_cast<int>(controlId)); }

// Puts a control back to its previous value. A failing step is logged and the next one still runs,
// so clearing the hot mark is tried in any case.
void CWrenRev1DtmMethodPage::PutPreviousValue(std::uint32_t controlId)
{
    const CComPtr<IDTMDataControl> control = GetDtmDataControlFromID(static_cast<int>(controlId));
    if (!control) {
        DTM_LOG_ERROR(L"CWrenRev1DtmMethodPage::Get Control ID failed for " + std::to_wstring(controlId));
        return;
    }
    CComVariant previous;
    HRESULT hr = control->get_PreviousValue(&previous);
    if (FAILED(hr))
        DTM_LOG_ERROR(L"CWrenRev1DtmMethodPage::PutPreviousValue  get_PreviousValue Failed hr = " +
                      std::to_wstring(hr));
    hr = control->put_Value(previous);
    if (FAILED(hr))
        DTM_LOG_ERROR(L"CWrenRev1DtmMethodPage::PutPreviousValue  SetDeviceValue Failed hr = " + std::to_wstring(hr));
    // Comes last, so that a mark set while putting the value does not remain.
    hr = control->put_Hot(VARIANT_FALSE);
    if (FAILED(hr))
        DTM_LOG_ERROR(L"CWrenRev1DtmMethodPage::PutPreviousValue  Put hot Failed hr = " + std::to_wstring(hr));
}

// Finds the label by going from control id to data control, to the control's name, to the item
// definition of that name. If the name or definition is not found, the warning still appears,
// without a label. A missing _GenericDtmPtr or a control lacking IDtmControl raises a COM error.
void CWrenRev1DtmMethodPage::ShowInvalidDataWarning(std::uint32_t controlId)
{
    DTM_SCOPE_TRACE("CWrenRev1DtmMethodPage::ShowInvalidDataWarning");
    if (!_GenericDtmPtr) _com_issue_error(E_POINTER);
    std::wstring itemName;
    if (const CComPtr<IDTMDataControl> data = GetDtmDataControlFromID(static_cast<int>(controlId))) {
        CComPtr<IDtmControl> control;
        if (FAILED(data->QueryInterface(__uuidof(IDtmControl), reinterpret_cast<void**>(&control))) || !control)
            _com_issue_error(E_POINTER);
        CComBSTR name;
        if (SUCCEEDED(control->get_Name(&name))) itemName = wren::BstrToWString(name);
    }
    DtmLib::DataItemDefinition* definition = _ConfigurationHelper != nullptr && !itemName.empty()
                                                 ? _ConfigurationHelper->GetDataItemDefinition(itemName)
                                                 : nullptr;
    ShowInvalidDataWarningFor(definition != nullptr ? definition->GetLabel() : std::wstring());
}

void CWrenRev1DtmMethodPage::ShowInvalidDataWarningFor(const std::wstring& labelKey)
{
    if (!_GenericDtmPtr) _com_issue_error(E_POINTER);
    std::wstring text = L"Please enter valid data for ";
    if (!labelKey.empty()) {
        CComBSTR label;
        (void)_GenericDtmPtr->GetString(CComBSTR(labelKey.c_str()), &label);
        text += wren::BstrToWString(label);
    }
    // Without a GUI object nothing is shown. The answer is not looked at, since OK is the sole
    // button.
    if (_DtmGui != nullptr) {
        std::wstring answer;
        (void)_DtmGui->ShowUserMessage(L"messageExclamation", L"buttonsOk", L"buttonOk", L"Warning", text, answer);
    }
}

// Checks typed text and returns the text key of the fault, or an empty string when the number is
// good; number is written just in that case. The scan builds a copy in plain with '.' as decimal
// point for std::stod. With "," as the user's separator, "-1,5" becomes "-1.5", while "1.000,5" is
// refused at the point as a thousands sign.
std::wstring CWrenRev1DtmMethodPage::TypedNumberFault(const std::wstring& text, bool wholeNumber, double* number)
{
    const std::wstring separator = DtmLib::GetUserDecimalSeparator();
    std::size_t at = 0;
    if (text.empty()) return L"entry_fault_empty";
    // A leading minus is the one sign accepted here; "+5" ends as a character fault.
    if (text[0] == L'-') ++at;
    std::wstring plain = text.substr(0, at);
    bool digits = false, fraction = false, fractionDigits = false, exponent = false;
    while (at < text.size()) {
        const wchar_t c = text[at];
        if (c >= L'0' && c <= L'9') {
            digits = true;
            fractionDigits = fractionDigits || fraction;
            plain += c;
            ++at;
        } else if (!separator.empty() && text.compare(at, separator.size(), separator) == 0) {
            // The separator is compared before the thousands signs below, so a user whose
            // separator is "," can type it. A second one in the same number is refused.
            if (fraction) return L"entry_fault_separator";
            if (wholeNumber) return L"entry_fault_fraction";
            fraction = true;
            plain += L'.';
            at += separator.size();
        } else if (c == L'e' || c == L'E') {
            // Only as a large value shows ("3.4028235e+38"): the exponent ends the text.
            if (wholeNumber || !digits || (fraction && !fractionDigits)) return L"entry_fault_exponent";
            // Requires an optional sign, at least one digit and then the end of the text: "1e" and
            // "1e5x" are both refused.
            std::size_t end = at + 1;
            if (end < text.size() && (text[end] == L'+' || text[end] == L'-')) ++end;
            const std::size_t first = end;
            while (end < text.size() && text[end] >= L'0' && text[end] <= L'9') ++end;
            if (end == first || end != text.size()) return L"entry_fault_exponent";
            plain += L'e';
            plain += text.substr(at + 1);
            exponent = true;
            at = end;
        } else if (c == L',' || c == L'.' || c == L'\'' || c == L' ' || c == 0xA0) {
            // Grouping signs are refused rather than skipped: where "." is the separator, "1,5"
            // would otherwise be read as 15. 0xA0 is the no-break space.
            return L"entry_fault_thousands";
        } else {
            return L"entry_fault_character";
        }
    }
    // ".5" passes, but "-" and "5." do not: there must be a digit, and one after the separator if
    // there is one.
    if (!digits || (fraction && !fractionDigits)) return L"entry_fault_character";
    double parsed = 0.0;
    try {
        std::size_t used = 0;
        parsed = std::stod(plain, &used);
        // Makes sure that std::stod read the whole copy and did not stop at a part it could not
        // use.
        if (used != plain.size()) return L"entry_fault_character";
    } catch (const std::exception&) {
        // Beyond a double: too large, or with a negative exponent too small to be shown so.
        return exponent && plain.find(L"e-") != std::wstring::npos ? L"entry_fault_exponent" : L"entry_fault_range";
    }
    // A number written with an exponent must be one that shows so (LargeValueFormat): "1e9" is typed
    // in full.
    if (exponent && !(std::fabs(parsed) >= DtmLib::kLargeValueShownShortest)) return L"entry_fault_exponent";
    // The limits of a 4-byte float apply to decimal entries; a whole number skips them.
    if (!wholeNumber) {
        if (std::wstring fault = FloatFault(parsed); !fault.empty()) return fault;
    }
    if (number != nullptr) *number = parsed == 0.0 ? 0.0 : parsed;  // "-0" is 0
    return {};
}

// Tells whether a number fits a 4-byte float. 3.4028235e38 lies just above FLT_MAX but rounds back
// to it and passes, 3.5e38 is out of range, 1e-40 is too small, and 0 is accepted. NaN would slip
// through both comparisons, so EntryFault turns it away beforehand.
std::wstring CWrenRev1DtmMethodPage::FloatFault(double number)
{
    // The smallest magnitude that rounds to infinity as a 4-byte float (FLT_MAX and half its last
    // place): everything below it rounds to at most FLT_MAX.
    constexpr double kFloatOverflow = 0x1.ffffffp+127;
    if (std::fabs(number) >= kFloatOverflow) return L"entry_fault_range";
    // Below the smallest normal float a value keeps fewer digits, or none (it becomes 0).
    if (number != 0.0 && std::fabs(number) < static_cast<double>(std::numeric_limits<float>::min()))
        return L"entry_fault_tiny";
    return {};
}

// Checks a control's value whichever way it got there: text follows the typing rules, an empty
// value is a fault, and the rest is converted to a double. As in TypedNumberFault, number is
// written only when the result is empty.
std::wstring CWrenRev1DtmMethodPage::EntryFault(const VARIANT& value, bool wholeNumber, double* number)
{
    if (value.vt == VT_BSTR) return TypedNumberFault(wren::BstrToWString(value.bstrVal), wholeNumber, number);
    if (value.vt == VT_EMPTY) return L"entry_fault_empty";
    // A value the page put itself.
    _variant_t real;
    if (FAILED(VariantChangeType(&real, const_cast<VARIANT*>(&value), 0, VT_R8)) || !std::isfinite(real.dblVal))
        return L"entry_fault_character";
    // 2.0 passes as a whole number, 2.5 does not.
    if (wholeNumber && real.dblVal != std::trunc(real.dblVal)) return L"entry_fault_fraction";
    if (!wholeNumber) {
        if (std::wstring fault = FloatFault(real.dblVal); !fault.empty()) return fault;
    }
    if (number != nullptr) *number = real.dblVal == 0.0 ? 0.0 : real.dblVal;
    return {};
}

// Returns false both when the item has no value to read, which is silent, and when the entry is
// refused, which the user is told. In either case number is left as it was and the caller must not
// go on.
bool CWrenRev1DtmMethodPage::TypedNumber(const std::wstring& itemName, bool wholeNumber, double* number)
{
    _variant_t value;
    if (GetDtmControlValue(itemName, value) == 0) return false;
    const std::wstring fault = EntryFault(value, wholeNumber, number);
    if (fault.empty()) return true;
    DTM_LOG_ERROR(L"CWrenRev1DtmMethodPage::TypedNumber refused the entry for " + itemName);
    ShowRefusedEntry(itemName, std::wstring(GetLocalizedString(fault).GetString()));
    return false;
}

std::wstring CWrenRev1DtmMethodPage::RangeText(bool wholeNumber, double low, double high)
{
    const wchar_t* format = wholeNumber ? L"%.0f" : L"%g";
    // The translated text is itself a format string: it must hold places for two strings, the low
    // limit first. With whole numbers 0 and 65535 they are "0" and "65535"; other limits are shown
    // with up to six significant digits.
    return FormatWide(GetLocalizedString(wholeNumber ? L"entry_range_whole" : L"entry_range_number").GetString(),
                      FormatWide(format, low).c_str(), FormatWide(format, high).c_str());
}

// A well-formed number outside the limits has no fault, and then the range alone is the reason.
std::wstring CWrenRev1DtmMethodPage::EntryRefusal(const std::wstring& fault, const std::wstring& range)
{
    return fault.empty() ? range : std::wstring(GetLocalizedString(fault).GetString()) + L" " + range;
}

// Like TypedNumber, but with limits that are themselves allowed. A given rangeText replaces the
// standard sentence about the limits.
bool CWrenRev1DtmMethodPage::TypedNumberWithin(const std::wstring& itemName, bool wholeNumber, double low, double high,
                                               double* number, const std::wstring& rangeText)
{
    _variant_t value;
    if (GetDtmControlValue(itemName, value) == 0) return false;
    const std::wstring range = rangeText.empty() ? RangeText(wholeNumber, low, high) : rangeText;
    double typed = 0.0;
    const std::wstring fault = EntryFault(value, wholeNumber, &typed);
    // The fault has to be tested first. After a bad entry such as "abc" typed is still 0, which a
    // range of 0 to 100 would accept.
    if (fault.empty() && typed >= low && typed <= high) {
        if (number != nullptr) *number = typed;
        return true;
    }
    DTM_LOG_ERROR(L"CWrenRev1DtmMethodPage::TypedNumberWithin refused the entry for " + itemName);
    ShowRefusedEntry(itemName, EntryRefusal(fault, range));
    return false;
}

// Shows the reason as "label: reason" when the item has a definition with a label, and the reason
// alone otherwise.
void CWrenRev1DtmMethodPage::ShowRefusedEntry(const std::wstring& itemName, const std::wstring& reason)
{
    std::wstring text = reason;
    if (_ConfigurationHelper != nullptr && _GenericDtmPtr) {
        if (DtmLib::DataItemDefinition* definition = _ConfigurationHelper->GetDataItemDefinition(itemName)) {
            CComBSTR label;
            (void)_GenericDtmPtr->GetString(CComBSTR(definition->GetLabel().c_str()), &label);
            if (label.Length() > 0) text = wren::BstrToWString(label) + L": " + text;
        }
    }
    if (_DtmGui != nullptr) {
        std::wstring answer;
        (void)_DtmGui->ShowUserMessage(L"messageExclamation", L"buttonsOk", L"buttonOk", L"Warning", text, answer);
    }
}

void CWrenRev1DtmMethodPage::ShowMessageText(const std::wstring& text)
{
    // Keeps the bare text, without note or busy line. Each redraw starts from it, so those
    // additions are not appended twice.
    _ShownText = text;
    std::wstring shown = _Note.empty() ? text : text + L"\n\n" + _Note;
    if (WaitsForDevice()) shown += L"\n\n" + std::wstring(GetLocalizedString(L"method_device_busy_text").GetString());
    ShowLabelText(kMethodMessageControl, shown);
}

// On a visible page the label is redrawn at once. On a hidden one the note waits for the next
// ShowMessageText, and OnKillActive removes it.
void CWrenRev1DtmMethodPage::SetNote(std::wstring note)
{
    _Note = std::move(note);
    if (m_hWnd != nullptr && ::IsWindowVisible(m_hWnd)) ShowMessageText(_ShownText);
}

// Does nothing without a wizard or when the active page is of another class.
void CWrenRev1DtmMethodPage::NoteOnActivePage(const std::wstring& note)
{
    DtmLib::DtmMethodWizard* wizard = GetWizard();
    if (auto* page = wizard != nullptr ? dynamic_cast<CWrenRev1DtmMethodPage*>(wizard->GetActivePage()) : nullptr)
        page->SetNote(note);
}

// Covers both ways on from here: the page now active and the cancel page the user may reach later.
// If they are the same page, it just gets the same note twice.
void CWrenRev1DtmMethodPage::NoteOnEndPages(const std::wstring& note)
{
    NoteOnActivePage(note);
    NoteOnCancelPage(note);
}

void CWrenRev1DtmMethodPage::NoteOnCancelPage(const std::wstring& note)
{
    if (auto* cancelPage = dynamic_cast<CWrenRev1DtmMethodPage*>(GetPageByName(DtmLib::kMethodCancelPage)))
        cancelPage->SetNote(note);
}

// Falls back to the item name, so the result names the item even without a definition or label.
std::wstring CWrenRev1DtmMethodPage::ItemLabel(const std::wstring& itemName)
{
    DtmLib::DataItemDefinition* definition =
        _ConfigurationHelper != nullptr ? _ConfigurationHelper->GetDataItemDefinition(itemName) : nullptr;
    if (definition == nullptr || definition->GetLabel().empty()) return itemName;
    return GetLocalizedString(definition->GetLabel()).GetString();
}

// Builds "label: value" and takes the first form that fits: raw value without a definition, fixed
// text for a secret, seconds for an update period, enumeration label, then the item's display
// format. The secret test must stay ahead of the branches that read the value.
std::wstring CWrenRev1DtmMethodPage::ItemValueText(const DtmLib::ItemValue& value)
{
    const std::wstring& name = value.GetName();
    DtmLib::DataItemDefinition* definition =
        _ConfigurationHelper != nullptr ? _ConfigurationHelper->GetDataItemDefinition(name) : nullptr;
    if (definition == nullptr)
        return name + L": " + DtmLib::FormatItemValue(value.GetValueRef(), DtmLib::DataItemType::Unknown, {});
    const std::wstring label =
        definition->GetLabel().empty() ? name : std::wstring(GetLocalizedString(definition->GetLabel()).GetString());
    // A secret's value is never shown.
    if (definition->IsSecret()) return label + L": " + std::wstring(GetLocalizedString(kNewSecretText).GetString());
    // An update period is held in 1/32 ms and shown in seconds, as on every page that shows one.
    const auto periods = Wren::UpdatePeriodItems();
    if (std::find(periods.begin(), periods.end(), name) != periods.end()) {
        // If no seconds can be worked out, the value goes on to the general forms below.
        if (const std::optional<double> seconds = Wren::PeriodSeconds(value.GetValueRef()))
            return label + L": " + SecondsText(*seconds) + L" " + GetLocalizedString(kSecondsUnit).GetString();
    }
    std::wstring shown;
    // Enumeration labels are looked up by the decimal text of the code, so a value of 3 is looked
    // up as "3".
    if (!definition->GetEnumeration().empty()) {
        CComVariant code;
        if (SUCCEEDED(VariantChangeType(&code, &value.GetValueRef(), 0, VT_I4)))
            shown = GetEnumLabel(definition->GetEnumeration(), std::to_wstring(code.lVal));
    }
    // Reached without an enumeration, and also when the code could not be converted or has no
    // label, so such a value is still shown as a number.
    if (shown.empty()) {
        const std::wstring format = DtmLib::DisplayFormat(
            definition->GetFormatString(),
            [this](const std::wstring& key) { return std::wstring(GetLocalizedString(key).GetString()); });
        shown = DtmLib::FormatItemValue(value.GetValueRef(), definition->GetDataType(), format);
    }
    return label + L": " + shown;
}

void CWrenRev1DtmMethodPage::ShowLabelText(int controlId, const std::wstring& text)
{
    // The text is translated already; the label looks it up once more and keeps it.
    wren::NoteProbedName(L"text", text);
    (void)SetDtmDataControlName(controlId, text);
}

namespace Wren {

// Judges the write by the same rules as the page does, but returns the status instead of
// activating an abort page; reporting is left to the caller. Without a readWrite object the write
// counts as failed.
DtmLib::StatusCode WriteWhileReleasing(DtmLib::DtmMethodWizard& wizard, DtmLib::ItemValueCollection& values)
{
    if (wizard.readWrite == nullptr) return DtmLib::StatusCode(DtmLib::kStatusFailure);
    DtmLib::ItemResultCollection results;
    const long request = wizard.readWrite->WriteItems(values, results);
    return CWrenRev1DtmMethodPage::WriteStatus(request, values, results);
}

// Counterpart of the page's Description, with one difference: a missing genericDtm gives an empty
// text instead of raising an error, so a release can go on.
std::wstring StatusDescription(DtmLib::DtmMethodWizard& wizard, DtmLib::StatusCode status)
{
    if (!wizard.genericDtm) return {};
    CComBSTR description;
    if (CWrenRev1DtmMethodPage::NotFinished(status)) {
        (void)wizard.genericDtm->GetString(CComBSTR(kNotFinishedText), &description);
    } else {
        (void)wizard.genericDtm->GetProtocolErrorDescription(static_cast<LONG>(status.GetCode()), &description);
    }
    return wren::BstrToWString(description);
}

// Puts a full stop between the two texts unless the first already ends in a closing mark: "Value
// kept" and "Check it." give "Value kept. Check it.", while "Done!" is followed by just a space.
// If one text is empty, the other is returned unchanged.
std::wstring JoinSentences(const std::wstring& first, const std::wstring& second)
{
    if (first.empty()) return second;
    if (second.empty()) return first;
    const wchar_t last = first.back();
    const bool ended = last == L'.' || last == L'!' || last == L'?' || last == L':';
    return first + (ended ? L" " : L". ") + second;
}

// Without a GUI object the warning is dropped silently and the release continues.
void WarnWhileReleasing(DtmLib::DtmMethodWizard& wizard, const std::wstring& text)
{
    if (wizard.pageGui == nullptr) return;
    std::wstring answer;
    (void)wizard.pageGui->ShowUserMessage(L"messageExclamation", L"buttonsOk", L"buttonOk", L"Warning", text, answer);
}

std::wstring ReleasingRefusalText(DtmLib::DtmMethodWizard& wizard, const wchar_t* textKey, DtmLib::StatusCode status)
{
    if (!wizard.genericDtm) return {};
    CComBSTR text;
    (void)wizard.genericDtm->GetString(CComBSTR(textKey), &text);
    return wren::BstrToWString(text) + L" " + StatusDescription(wizard, status);
}

void WarnWhileReleasing(DtmLib::DtmMethodWizard& wizard, const wchar_t* textKey, DtmLib::StatusCode status)
{
    // ReleasingRefusalText would return an empty text here, and this keeps an empty message box
    // from appearing.
    if (!wizard.genericDtm) return;
    WarnWhileReleasing(wizard, ReleasingRefusalText(wizard, textKey, status));
}

namespace {

// The method value that holds the text of SetChangesThatStay.
constexpr wchar_t kChangesThatStay[] = L"method_changes_that_stay";

// A value that is not a string, such as one that was never set, reads as no text.
std::wstring ChangesThatStayText(const DtmLib::ItemValue& value)
{
    const CComVariant text = value.GetValue();
    return text.vt == VT_BSTR && text.bstrVal != nullptr ? wren::BstrToWString(text.bstrVal) : std::wstring();
}

}  // namespace

// Keeps the text in two places: as a method value, which WarnChangesThatStayOnRelease reads
// through the wizard, and as a note on the cancel page. A later call replaces both.
void SetChangesThatStay(CWrenRev1DtmMethodPage& page, const std::wstring& text)
{
    page.SetMethodValue(DtmLib::ItemValue(kChangesThatStay, _variant_t(text.c_str())));
    page.NoteOnCancelPage(text);
}

std::wstring ChangesThatStay(CWrenRev1DtmMethodPage& page)
{
    return ChangesThatStayText(page.GetMethodValue(kChangesThatStay));
}

// Warns about lasting changes when the wizard goes away without its cancel or complete page on
// screen. If one of them is visible, no box appears and the stored text is left in place.
void WarnChangesThatStayOnRelease(DtmLib::DtmMethodWizard& wizard)
{
    const std::wstring text = ChangesThatStayText(wizard.GetMethodValue(kChangesThatStay));
    if (text.empty()) return;
    for (const wchar_t* name : {DtmLib::kMethodCancelPage, DtmLib::kMethodCompletePage}) {
        const DtmLib::DtmMethodPage* end = wizard.GetPageByName(name);
        // A page object can exist before its window does, so the handle is checked before
        // visibility.
        if (end != nullptr && end->m_hWnd != nullptr && ::IsWindowVisible(end->m_hWnd)) return;
    }
    // Told once, however often the window is asked to go.
    wizard.SetMethodValue(DtmLib::ItemValue(kChangesThatStay, _variant_t(L"")));
    // Comes after the stored text is replaced, so a second request to close that arrives while the
    // box is open does not find the same text again.
    WarnWhileReleasing(wizard, text);
}

}  // namespace Wren
