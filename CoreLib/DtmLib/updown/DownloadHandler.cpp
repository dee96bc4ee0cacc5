#include "DtmLib/updown/DownloadHandler.h"

#include "DtmLib/bo/DeviceDtmBase.h"
#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/worker/TransactionManager.h"

#include <algorithm>

namespace DtmLib {

namespace {

constexpr wchar_t kProgressText[] = L"Downloading..";
constexpr wchar_t kNoItemsToDownload[] = L"No items to download, data exchange impossible!!!";
constexpr wchar_t kPrepareToReleaseKey[] = L"PARAM_PREPARE_TO_RELEASE_CALLED";
constexpr float kReadShare = 50.0f;
constexpr int kWriteStart = 60;
constexpr int kWriteShare = 40;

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
    items.Add(Item(name));
    SAFEARRAY* input = ItemCollection::ToSafeArray(items, record);
    SAFEARRAY* output = nullptr;
    ItemValueResultCollection results;
    if (_GenericDtmPtr->ReadOffLineItems(input, &output) == S_OK) {
        (void)ItemValueResultCollection::FromSafeArray(output, results);
    }
    if (input != nullptr) SafeArrayDestroy(input);
    if (output != nullptr) SafeArrayDestroy(output);
    if (results.empty() || !results.GetList().front().GetStatus().IsSuccess()) return false;
    value = ItemValue(name, results.GetList().front().GetValue());
    return true;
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
    const float readStep = count == 0 ? kReadShare : kReadShare / static_cast<float>(count);
    float progress = 0.0f;
    DTM_LOG_INFO("DownloadHandler::Run : Number of items to download " + Decimal(static_cast<long long>(count)));

    ItemValueCollection values;
    std::vector<std::wstring> toCheck;
    bool cancelled = false;
    for (const TransferItem& entry : _DownloadItems) {
        if (entry.definition == nullptr) {
            DTM_LOG_ERROR("DownloadHandler::Run  uploadDownloadItemDef Null ");
            continue;
        }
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
            DTM_LOG_DEBUG(L"DownloadHandler::Run Reading from offlice configuration failed for item = " + entry.name);
        }
        progress += readStep;
        DisplayStatusBar(kProgressText, static_cast<int>(progress));
    }
    // From here on the values go to the device: a cancel that comes later is refused.
    if (cancelled || IsCancelled() || !_Dtm->BeginTransferWrite()) {
        // Nothing has been written; the download ends as a failure.
        DTM_LOG_INFO("DownloadHandler::Run : Download operation cancelled by user");
        DownloadFinished(false);
        return;
    }

    ItemResultCollection results;
    const StatusCode writeStatus = values.empty() ? kStatusSuccess : WriteThroughBusinessObject(values, results);
    bool connectionLost = IsConnectionLost(writeStatus);
    DisplayStatusBar(kProgressText, kWriteStart);
    progress = static_cast<float>(kWriteStart);
    const int writeStep = toCheck.empty() ? 1 : kWriteShare / static_cast<int>(toCheck.size());

    std::vector<std::wstring> failures;
    std::size_t processed = 0;
    for (const std::wstring& name : toCheck) {
        const ItemResult* result = FindResult(results, name);
        if (result == nullptr) continue;
        const StatusCode status = result->GetStatus();
        if (HasFailureBit(status)) {
            CComVariant releasing;
            if (GetApplicationData(kPrepareToReleaseKey, releasing) && releasing.vt == VT_BOOL &&
                releasing.boolVal == VARIANT_TRUE) {
                // The frame is letting the communication go: the download ends here, unfinished.
                DownloadFinished(false);
                return;
            }
            failures.push_back(L"Write Item Failed for : " + Translate(GetDataItemLabel(name)));
            DTM_LOG_ERROR(L"DownloadHandler::Run : Write failed for item " + name + L" " +
                          std::to_wstring(status.GetCode()));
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
    if (!failures.empty()) {
        std::wstring text;
        for (const std::wstring& failure : failures) text += failure + L"\n";
        (void)_DtmEventsPtr->OnErrorMessage(_SystemTag, CComBSTR(text.c_str()));
    }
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
