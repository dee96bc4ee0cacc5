#pragma once
// CWrenRev1DtmMethodPage: base of the pages of the device's method wizards. On top of the method
// page it reports failures: a status that fails (bit 31 error or bit 26 warning, both treated as a
// failure here) ends the method on the wizard's abort page ("AbortOnError", or
// "AbortOnErrorBroadCast" in the broadcast-style methods) showing the description of the status;
// it writes or reads and aborts on failure, and works on single data controls of the page (clear
// the user-changed mark, restore the previous value, warn about invalid input).
//
// Busy and delayed answers are repeated through the page's MethodRetry (RunRetried), whose
// timers the page's OnTimer hands over first. While a repetition is pending the page waits for the
// device: Next and Back are disabled (Cancel stays as it was) and the message says so, so that no
// second request is sent meanwhile.
//
// A write whose request fails, or that gives no result for a value written, counts as failed
// (status 0x80000000), never as a success.
//
// User-interface thread only.

#include "device/methods/MethodRetry.h"

#include "DtmLib/method/DtmMethodPage.h"

#include "platform/automation/ComSupport.h"

#include <string>

// The wizard pages that show the description of a failure.
inline constexpr wchar_t kAbortOnErrorPage[] = L"AbortOnError";
inline constexpr wchar_t kAbortOnErrorBroadCastPage[] = L"AbortOnErrorBroadCast";
// The message control of the message and abort pages.
inline constexpr int kMethodMessageControl = 8082;
// The label of a page without a message text that tells while the page waits for a busy device.
inline constexpr int kMethodWaitControl = 8199;
// Device answers the method pages test.
inline constexpr std::uint32_t kStatusBusy = 0x800000BAu;
inline constexpr std::uint32_t kStatusDelayedResponse = 0x800000BDu;
inline constexpr std::uint32_t kStatusAccessRestricted = 0x800000B7u;
inline constexpr std::uint32_t kStatusWriteProtected = 0x800000BEu;
// The device's answers that it has taken the request and not finished it yet.
inline constexpr std::uint32_t kStatusDelayedInitiated = 0x800000C3u;
inline constexpr std::uint32_t kStatusDelayedRunning = 0x800000C4u;

class CWrenRev1DtmMethodPage : public DtmLib::DtmMethodPage {
    DECLARE_DYNCREATE(CWrenRev1DtmMethodPage)

public:
    CWrenRev1DtmMethodPage() { TrackRetry(_Retry); }
    explicit CWrenRev1DtmMethodPage(UINT dialogTemplateId) : DtmLib::DtmMethodPage(dialogTemplateId)
    {
        TrackRetry(_Retry);
    }
    ~CWrenRev1DtmMethodPage() override = default;

    BOOL OnInitDialog() override;
    void OnTimer(UINT_PTR timerId) override;
    BOOL OnKillActive() override;

    // Stores the text an abort page shows; a page that is no abort page is left alone.
    static void SetAbortMessage(CWrenRev1DtmMethodPage* abortPage, std::wstring text);

    // Shows the description of the status on the abort page and activates it; nothing happens
    // when the wizard has no such page.
    void AbortOnError(DtmLib::StatusCode status);
    void AbortOnErrorBroadCast(DtmLib::StatusCode status);
    // As AbortOnError; the abort page's Next then leads to nextPage.
    void AbortOnErrorWithNextPage(DtmLib::StatusCode status, std::wstring nextPage);
    // As AbortOnError, the abort page naming what the device refused: the text of the key, then the
    // description of the status.
    void AbortOnRefusal(const std::wstring& refusedKey, DtmLib::StatusCode status);
    // The same with the text (already translated) in place of the key's.
    void AbortOnRefusalText(const std::wstring& refusedText, DtmLib::StatusCode status);
    // As AbortOnRefusal and AbortOnRefusalText, on the broadcast-style methods' abort page.
    void AbortOnRefusalBroadCast(const std::wstring& refusedKey, DtmLib::StatusCode status);
    void AbortOnRefusalTextBroadCast(const std::wstring& refusedText, DtmLib::StatusCode status);
    // The text of the key followed by the description of the status.
    std::wstring RefusalText(const std::wstring& refusedKey, DtmLib::StatusCode status);
    // Whether the status says that the device gave no answer (a time-out, a lost connection), or no
    // final one (it was still working on the request when the waiting for it ended), rather than an
    // answer that refused the request: whether the device carried it out is then unknown.
    static bool NoAnswer(DtmLib::StatusCode status);
    // Whether the device's last answer was that it had not finished the request (delayed response).
    static bool NotFinished(DtmLib::StatusCode status);
    // The device's description of the status; for a request it had not finished, that whether it
    // took it is not known.
    std::wstring GetStatusDescription(DtmLib::StatusCode status) override;

    // A note the page shows after its message (or abort message) until it is left: what a failed
    // step left on the device. Set on the page shown, it shows at once.
    void SetNote(std::wstring note);
    const std::wstring& GetNote() const { return _Note; }
    std::wstring WhatStays() const override { return _Note; }
    // Sets the note on the wizard's active page (the end page just activated).
    void NoteOnActivePage(const std::wstring& note);
    // The same, and on the cancel page that an abort page's Next leads to: what stays in the device
    // is named to the end.
    void NoteOnEndPages(const std::wstring& note);
    // Sets the note on the method's cancel page.
    void NoteOnCancelPage(const std::wstring& note);
    // An item and its value in words: its label, then the value (an enumeration's label, an update
    // period in seconds, a number in the item's display format).
    std::wstring ItemValueText(const DtmLib::ItemValue& value);
    // The item's label (translated); its name when it has none.
    std::wstring ItemLabel(const std::wstring& itemName);

    // 1 when the write (read) succeeded, else 0 after the abort page was shown.
    int WriteItemsAndReportError(DtmLib::ItemValueCollection values, DtmLib::ItemResultCollection& results,
                                 DtmLib::StatusCode& status);
    int WriteItemAndReportError(std::wstring itemName, _variant_t value, DtmLib::ItemResult& result);
    int ReadItemAndReportError(std::wstring itemName, DtmLib::ItemValueResult& result);

    // The typed text as a number: an optional "-", digits and at most one user's decimal separator
    // with digits after it (none for a whole number). Empty, with *number set, when it is one;
    // otherwise the text key of the rule it breaks (a letter, a thousands separator, an exponent, a
    // fraction for a whole number...). Nothing is dropped or rounded. A number that may have a
    // fraction goes to the device as a 4-byte float: one that a float cannot hold is refused
    // (FloatFault). "-0" is 0. An exponent is taken only as a large value shows (1e15 or more in
    // size, "3.4028235e+38"), so that an entry left as shown gives the value back.
    static std::wstring TypedNumberFault(const std::wstring& text, bool wholeNumber, double* number);
    // Empty when a 4-byte float holds the number (rounded to its precision), else the text key of the
    // refusal: "entry_fault_range" for a magnitude that rounds to infinity, "entry_fault_tiny" for one
    // that is not 0 but below the smallest normal float (kept with fewer digits, or as 0).
    static std::wstring FloatFault(double number);
    // The number in the entry of the item: true with *number set; false when there is no entry, or
    // after the user was told why its text is refused (TypedNumberFault; the page stays).
    bool TypedNumber(const std::wstring& itemName, bool wholeNumber, double* number);
    // The fault of a value an entry shows: TypedNumberFault of typed text; a value the page put
    // itself is taken as the number it is. Empty with *number set, else the text key of the rule.
    static std::wstring EntryFault(const VARIANT& value, bool wholeNumber, double* number);
    // The numbers an entry takes, in words ("Enter a whole number from 61 to 3600.").
    std::wstring RangeText(bool wholeNumber, double low, double high);
    // The words of a refused entry: the reason of its fault (an EntryFault key), then the range; the
    // range alone for a number outside it (no fault).
    std::wstring EntryRefusal(const std::wstring& fault, const std::wstring& range);
    // As TypedNumber for an entry that takes numbers from low to high only: a number outside is
    // refused as well, and every refusal names the range (`rangeText`, already translated; RangeText
    // when empty).
    bool TypedNumberWithin(const std::wstring& itemName, bool wholeNumber, double low, double high, double* number,
                           const std::wstring& rangeText = {});
    // Tells the user that the typed value is refused: the item's label, then the reason (translated);
    // the page stays.
    void ShowRefusedEntry(const std::wstring& itemName, const std::wstring& reason);

    void ClearControlHot(std::uint32_t controlId);
    void PutPreviousValue(std::uint32_t controlId);
    void ShowInvalidDataWarning(std::uint32_t controlId);
    // The same naming the field by the label the page shows beside it (a text key), where that is not
    // the item's own label.
    void ShowInvalidDataWarningFor(const std::wstring& labelKey);

    // The status of a write: the first error of the results, else the last result's status; a
    // failed request, or a value without its result, gives 0x80000000.
    static DtmLib::StatusCode WriteStatus(long requestResult, DtmLib::ItemValueCollection& values,
                                          DtmLib::ItemResultCollection& results);
    // The status of a read the same way: the first error of the results, else a failed request's
    // status, else 0x80000000 for an item without its result, else the last result's status.
    static DtmLib::StatusCode ReadStatus(DtmLib::StatusCode request, DtmLib::ItemCollection& items,
                                         DtmLib::ItemValueResultCollection& results);

    // An integer method value as the pages write it (VT_INT).
    static _variant_t IntValue(int value);
    // A value as an integer: empty counts as 0, an unconvertible value as well.
    static int AsInteger(const VARIANT& value);

protected:
    // The activation of the message pages: buttons, page timer, the property page's activation,
    // then the page message in the message control.
    BOOL ActivateMessagePage();
    // The activation of a page that waits for its page timer: as ActivateMessagePage, then Next and
    // Cancel disabled until the page's timer has done its work.
    BOOL ActivateWaitingPage();
    // Activates the page's next page name (an empty or unknown name activates nothing); 0.
    int GoToNextPage();
    // Runs the request through the page's retry helper: busy and delayed answers are repeated
    // on page timers; the answer, first or repeated, goes to `answer`; an answer still busy or
    // delayed after the bound ends the method on "AbortOnError" (busy saying that the device stayed
    // busy and did not carry the request out).
    void RunRetried(MethodRetry::Request request, MethodRetry::Handler answer);
    // The page waits for the device while the helper repeats a request (see above); every retry
    // helper of a page is tracked (the page's own from its construction).
    void TrackRetry(MethodRetry& retry);
    // True while a tracked helper waits to repeat a request.
    bool WaitsForDevice() const override { return _RetriesWaiting > 0; }
    // The retry timer first; true when the timer was the retry helper's.
    bool HandleRetryTimer(UINT_PTR timerId) { return _Retry.OnTimer(timerId); }
    // For a page that acts on its page timer: true, the timer killed, when `timerId` is one of the
    // page's timers; a retry timer goes to the retry helper and any other to the property page.
    bool TakePageTimer(UINT_PTR timerId);

    // Puts the text, and the page's note after it, into the page's message control.
    void ShowMessageText(const std::wstring& text);
    // A translated text into a label control (which translates its name once more and keeps a
    // text that is no key).
    void ShowLabelText(int controlId, const std::wstring& text);
    // Enables or disables a button of the page (a missing button is skipped).
    void SetButtonEnabled(int id, bool enable) { EnableButton(id, enable); }

    MethodRetry _Retry{MethodRetry::StandardRules()};

private:
    void OnRetryWaiting(bool waiting);

    int _RetriesWaiting = 0;
    bool _NextWasEnabled = false;
    bool _BackWasEnabled = false;
    std::wstring _Note;
    // The text last put into the message control, without the note.
    std::wstring _ShownText;

    void AbortOn(const wchar_t* pageName, const std::wstring& text, const std::wstring* nextPage);
    std::wstring Description(DtmLib::StatusCode status);
};

namespace Wren {

// The device's description of the status through the wizard's business object (empty without one);
// for a request the device had not finished, that whether it took it is not known.
std::wstring StatusDescription(DtmLib::DtmMethodWizard& wizard, DtmLib::StatusCode status);
// The two texts as sentences one after the other: the first gets a full stop when it ends without one.
std::wstring JoinSentences(const std::wstring& first, const std::wstring& second);

// The method's window is going and no page is left to run a write: the values are written at once
// through the wizard's data access (a failure without it); the write's status.
DtmLib::StatusCode WriteWhileReleasing(DtmLib::DtmMethodWizard& wizard, DtmLib::ItemValueCollection& values);
// Tells the user before the window goes: the text, then the device's description of the status
// when it has one.
void WarnWhileReleasing(DtmLib::DtmMethodWizard& wizard, const std::wstring& text);
void WarnWhileReleasing(DtmLib::DtmMethodWizard& wizard, const wchar_t* textKey, DtmLib::StatusCode status);
// The words of that warning: the text of the key, then the device's description of the status.
std::wstring ReleasingRefusalText(DtmLib::DtmMethodWizard& wizard, const wchar_t* textKey, DtmLib::StatusCode status);

// What the method has changed in the device and a Cancel leaves there (translated text, naming each
// item by its label): the cancel page shows it; an empty text says nothing stays.
void SetChangesThatStay(CWrenRev1DtmMethodPage& page, const std::wstring& text);
// The text SetChangesThatStay holds; empty when nothing stays.
std::wstring ChangesThatStay(CWrenRev1DtmMethodPage& page);
// As the window goes on a page other than the cancel or the complete page: the user is told what
// SetChangesThatStay named.
void WarnChangesThatStayOnRelease(DtmLib::DtmMethodWizard& wizard);

}  // namespace Wren
