/*
 * Runs one download in passes over the item list: it reads each offline value, has the business
 * object validate all of them, sends them in a single write and then matches the results to the
 * items by name. Run drives the order, and the other methods serve its steps through the business
 * object's proxy. Names go into toCheck, readable values into values, and failure texts from both
 * reads and writes into one list that decides the outcome. Once the two proxies are known to
 * exist, every path through Run ends in exactly one call of DownloadFinished.
 */
#include "DtmLib/updown/DownloadHandler.h"

#include "DtmLib/bo/DeviceDtmBase.h"
#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/worker/TransactionManager.h"

#include <algorithm>
#include <cwchar>
#include <iterator>

namespace DtmLib {

namespace {

constexpr wchar_t kProgressText[] = L"Downloading..";
constexpr wchar_t kNoItemsToDownload[] = L"No items to download, data exchange impossible!!!";
constexpr wchar_t kRefusedValuesText[] =
    L"Nothing was downloaded: the offline data set holds values that the device items do not take:";
constexpr wchar_t kValueNotValidText[] = L"the value is not valid";
constexpr wchar_t kPrepareToReleaseKey[] = L"PARAM_PREPARE_TO_RELEASE_CALLED";
// The bar is in percent: the offline reads share 0 to 50, and the writes start at 60 and share the
// remaining 40.
constexpr float kReadShare = 50.0f;
constexpr int kWriteStart = 60;
constexpr int kWriteShare = 40;

// The value as it is shown in a refusal: its text in quotes, the zeros that end a decimal
// fraction left out (the data set keeps "50.00000000000000000000").
std::wstring ValueText(const VARIANT& value)
{
    // A value that has no text form gives an empty string without quotes, so the refusal line
    // still names the item and the reason.
    CComVariant text;
    if (FAILED(VariantChangeType(&text, &value, 0, VT_BSTR))) return std::wstring();
    std::wstring shown = BstrText(text.bstrVal);
    const std::size_t point = shown.find(L'.');
    // Zeros are cut only when nothing but digits follows the first point. "100" has no point and
    // keeps its zeros, and "1.5e+20" is left alone because of its exponent.
    const bool decimal = point != std::wstring::npos && point > 0 &&
                         shown.find_first_not_of(L"0123456789", point + 1) == std::wstring::npos;
    if (decimal) {
        // "12.50" becomes "12.5". "50.000" is first cut to "50.", since the point is the last
        // character that is not a zero, and then loses the point as well.
        shown.erase(shown.find_last_not_of(L'0') + 1);
        if (shown.back() == L'.') shown.pop_back();
    }
    return L"'" + shown + L"'";
}

// The first result of that name wins. The pointer points into the collection, so it holds only
// while the collection lives unchanged; null means the write gave no result for the item.
const ItemResult* FindResult(const ItemResultCollection& results, const std::wstring& name)
{
    for (const ItemResult& result : results) {
        if (result.name == name) return &result;
    }
    return nullptr;
}

}  // namespace

DownloadHandler::DownloadHandler() { DTM_SCOPE_TRACE("DownloadHandler::DownloadHandler"); }

DownloadHandler::~DownloadHandler() { DTM_SCOPE_TRACE("DownloadHandler::~DownloadHandler"); }

// Needs both proxies, which Run tests before anything can lead here. The business object gets the
// flag before the frame does, on failure as well as on success. A failing frame call is only
// logged, so that the status bar is still closed and the running mark still taken back.
void DownloadHandler::DownloadFinished(bool success)
{
    const VARIANT_BOOL flag = success ? VARIANT_TRUE : VARIANT_FALSE;
    (void)_GenericDtmPtr->SetAllDataLoaded(_InvokeId, flag);
    const HRESULT hr = _DtmEventsPtr->OnDownloadFinished(_InvokeId, flag);
    if (FAILED(hr)) DTM_LOG_ERROR("DownloadHandler::Run IDtmEvent OnDownloadFinished call failed hr = " + Decimal(hr));
    CloseStatusBar();
    _Dtm->ClearUpDownloadRunning();
}

bool DownloadHandler::ReadOffLineValue(const std::wstring& name, ItemValue& value)
{
    const CComPtr<IRecordInfo> record = RecordInfo(L"DataItem");
    if (!record) return false;
    ItemCollection items;
    // The call takes arrays, so a single item travels as a collection of one and its answer is the
    // front of the results.
    items.Add(Item(name));
    SAFEARRAY* input = ItemCollection::ToSafeArray(items, record);
    SAFEARRAY* output = nullptr;
    ItemValueResultCollection results;
    if (_GenericDtmPtr->ReadOffLineItems(input, &output) == S_OK) {
        (void)ItemValueResultCollection::FromSafeArray(output, results);
    }
    // Both arrays belong to this side, the output too once the call has returned it, and are
    // destroyed whether or not the read succeeded.
    if (input != nullptr) SafeArrayDestroy(input);
    if (output != nullptr) SafeArrayDestroy(output);
    // The call can succeed while the item fails, so the item's own status is tested too. On false,
    // value is left as the caller passed it.
    if (results.empty() || !results.GetList().front().GetStatus().IsSuccess()) return false;
    value = ItemValue(name, results.GetList().front().GetValue());
    return true;
}

// The code is eight hex digits, so a status of 0x80000000 without a description reads "status
// 0x80000000". With one, the same code follows the description in brackets. The result is
// therefore never empty.
std::wstring DownloadHandler::StatusDescription(StatusCode status)
{
    wchar_t code[16] = {};
    std::swprintf(code, std::size(code), L"0x%08X", static_cast<unsigned>(status.GetCode()));
    CComBSTR description;
    if (_GenericDtmPtr->GetProtocolErrorDescription(static_cast<LONG>(status.GetCode()), &description) != S_OK ||
        description.Length() == 0) {
        return std::wstring(L"status ") + code;
    }
    return BstrText(description) + L" (status " + code + L")";
}

std::vector<std::wstring> DownloadHandler::RefusedValues(const ItemValueCollection& values)
{
    std::vector<std::wstring> refused;
    for (const ItemValue& value : values) {
        CComBSTR message;
        // Starts as accepted, so a validator that leaves the flag untouched does not refuse the
        // value.
        VARIANT_BOOL accepted = VARIANT_TRUE;
        const HRESULT hr =
            _GenericDtmPtr->Validate(CComBSTR(value.GetName().c_str()), value.GetValueRef(), &message, &accepted);
        if (FAILED(hr) || accepted != VARIANT_FALSE) continue;  // a rule that cannot be checked leaves it to the device
        std::wstring line = Translate(GetDataItemLabel(value.GetName())) + L" (" + value.GetName() + L") " +
                            ValueText(value.GetValueRef()) + L": ";
        // The validator's own message is the reason; the general text stands in when it gives
        // none, so that no line ends without one.
        line += message.Length() != 0 ? BstrText(message) : std::wstring(kValueNotValidText);
        refused.push_back(line);
    }
    return refused;
}

void DownloadHandler::Run()
{
    DTM_SCOPE_TRACE("DownloadHandler::Run");
    if (!_GenericDtmPtr) {
        DTM_LOG_ERROR("DownloadHandler::Run _GenericDtmPtr variable is null!");
        return;
    }
    if (!_DtmEventsPtr) {
        DTM_LOG_ERROR("DownloadHandler::Run _DtmEventsPtr variable is null!");
        return;
    }
    GetDownloadItemCollection(_DownloadItems);
    const std::size_t count = _DownloadItems.size();
    DisplayStatusBar(kProgressText, 0);
    // With 4 items each read adds 12.5, shown as 12, 25, 37 and 50. The sum is kept as a float so
    // that the fractions are not lost between steps.
    const float readStep = count == 0 ? kReadShare : kReadShare / static_cast<float>(count);
    float progress = 0.0f;
    DTM_LOG_INFO("DownloadHandler::Run : Number of items to download " + Decimal(static_cast<long long>(count)));

    ItemValueCollection values;
    // Names of the items whose read was tried, in list order, including those that failed. The
    // write pass goes through this list, not through values.
    std::vector<std::wstring> toCheck;
    std::vector<std::wstring> unread;  // failure texts of the items whose offline value could not be read
    bool cancelled = false;
    for (const TransferItem& entry : _DownloadItems) {
        // An entry without a definition or a name is logged and passed over: it does not enter
        // toCheck and does not move the bar.
        if (entry.definition == nullptr) {
            DTM_LOG_ERROR("DownloadHandler::Run  uploadDownloadItemDef Null ");
            continue;
        }
        // Tested before each read, so a cancel takes effect after the current item at the latest.
        // The flag keeps what was seen here for the test before the write.
        if (IsCancelled()) {
            cancelled = true;
            break;
        }
        if (entry.name.empty()) {
            DTM_LOG_ERROR("DownloadHandler::Run ItemName empty!");
            continue;
        }
        toCheck.push_back(entry.name);
        ItemValue value;
        if (ReadOffLineValue(entry.name, value)) {
            values.Add(value);
        } else {
            // Not written: named beside the failed writes, and the download does not succeed.
            unread.push_back(L"Write Item Failed for : " + Translate(GetDataItemLabel(entry.name)) + L" (" +
                             entry.name + L"): its offline value cannot be read");
            DTM_LOG_ERROR(L"DownloadHandler::Run Reading from offlice configuration failed for item = " + entry.name);
        }
        progress += readStep;
        DisplayStatusBar(kProgressText, static_cast<int>(progress));
    }
    // Values the DTM's own rules refuse are not sent: nothing is, so that the device is not left
    // with part of the data set.
    if (!cancelled && !IsCancelled()) {
        // All values are checked before the frame is told, so one message lists every refusal and
        // the user can correct them together.
        const std::vector<std::wstring> refused = RefusedValues(values);
        if (!refused.empty()) {
            std::wstring text = kRefusedValuesText;
            for (const std::wstring& refusal : refused) text += L"\n" + refusal;
            (void)_DtmEventsPtr->OnErrorMessage(_SystemTag, CComBSTR(text.c_str()));
            DTM_LOG_ERROR(L"DownloadHandler::Run " + text);
            DownloadFinished(false);
            return;
        }
    }
    // From here on the values go to the device: a cancel that comes later is refused.
    if (cancelled || IsCancelled() || !_Dtm->BeginTransferWrite()) {
        // Nothing has been written; the download ends as a failure.
        DTM_LOG_INFO("DownloadHandler::Run : Download operation cancelled by user");
        DownloadFinished(false);
        return;
    }

    ItemResultCollection results;
    // With no values the write is left out and counts as successful, so that an empty download is
    // not taken for a lost connection. If the call itself fails, results stays empty and the
    // outcome is decided below by processed being 0.
    const StatusCode writeStatus = values.empty() ? kStatusSuccess : WriteThroughBusinessObject(values, results);
    bool connectionLost = IsConnectionLost(writeStatus);
    DisplayStatusBar(kProgressText, kWriteStart);
    progress = static_cast<float>(kWriteStart);
    // Whole percents per item: 3 items give 13 each, shown as 73, 86 and 99. The fixed 100 after
    // the loop makes up the remainder.
    const int writeStep = toCheck.empty() ? 1 : kWriteShare / static_cast<int>(toCheck.size());

    std::vector<std::wstring> failures = unread;
    std::size_t processed = 0;
    for (const std::wstring& name : toCheck) {
        const ItemResult* result = FindResult(results, name);
        // An item whose offline read failed was not sent, so it is passed over here; its failure
        // is already in the list through unread.
        if (result == nullptr) continue;
        const StatusCode status = result->GetStatus();
        // Only bit 31 makes a failure. 0x80000030 has it, while a status with just a warning goes
        // to the other branch and counts as written.
        if (HasFailureBit(status)) {
            // Looked up only after a failed write, since a release in progress can be the cause.
            // The type is tested before boolVal is read, because the variant may hold something
            // else. Failures gathered so far are not sent to the frame on this path.
            CComVariant releasing;
            if (GetApplicationData(kPrepareToReleaseKey, releasing) && releasing.vt == VT_BOOL &&
                releasing.boolVal == VARIANT_TRUE) {
                // The frame is letting the communication go: the download ends here, unfinished.
                DownloadFinished(false);
                return;
            }
            std::wstring failure = L"Write Item Failed for : " + Translate(GetDataItemLabel(name));
            std::wstring reason = BstrText(result->GetMessageRef());
            if (reason.empty()) reason = StatusDescription(status);  // a time-out carries no text of its own
            if (!reason.empty()) failure += L" (" + name + L"): " + reason;
            failures.push_back(failure);
            DTM_LOG_ERROR(L"DownloadHandler::Run : Write failed for item " + name + L" " +
                          std::to_wstring(status.GetCode()));
            // Either the status of the whole write or that of one item can set this; once set it
            // stays.
            if (IsConnectionLost(status)) connectionLost = true;
        } else {
            DTM_LOG_DEBUG(L"DownloadHandler::Run Write Operation Status = " + std::to_wstring(status.GetCode()) + L" " +
                          name);
        }
        ++processed;
        progress += static_cast<float>(writeStep);
        DisplayStatusBar(kProgressText, static_cast<int>(progress));
    }
    DisplayStatusBar(kProgressText, 100);
    // One message carries all failures, a line each, reads first and then writes in list order.
    if (!failures.empty()) {
        std::wstring text;
        for (const std::wstring& failure : failures) text += failure + L"\n";
        (void)_DtmEventsPtr->OnErrorMessage(_SystemTag, CComBSTR(text.c_str()));
    }
    // The order of the cases matters. Nothing to send and no result gives the extra "no items"
    // message, also when every offline read failed. Values that were sent but brought no result
    // fall into the next case. Success is left only when a result came back, the connection held
    // and no failure was listed.
    if (processed == 0 && values.empty()) {
        (void)_DtmEventsPtr->OnErrorMessage(_SystemTag, CComBSTR(kNoItemsToDownload));
        DTM_LOG_ERROR("DownloadHandler::Run No items to download, data exchange impossible!!!");
        DownloadFinished(false);
    } else if (processed == 0 || connectionLost || !failures.empty()) {
        DTM_LOG_ERROR("DownloadHandler::Run download operation failed");
        DownloadFinished(false);
    } else {
        DownloadFinished(true);
    }
}

}  // namespace DtmLib
