#include "DtmLib/updown/UploadHandler.h"

#include "DtmLib/bo/DeviceDtmBase.h"
#include "DtmLib/config/DataItemDefinition.h"
#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/worker/TransactionManager.h"

#include <string>
#include <vector>

namespace DtmLib {

namespace {

constexpr wchar_t kNoItemsToUpload[] = L"No items to upload, data exchange impossible!!!";
constexpr wchar_t kSaveProjectText[] =
    L"Please save the FDT project if you would like to save the information that was uploaded from the device.";
// The items a failed upload's message names at most; the error message to the frame names each.
constexpr std::size_t kNamedNotRead = 10;

// What a failed upload tells the user instead of asking to save it: that it failed, what was not
// read (of how many) and what became of what was read.
std::wstring UploadFailedText(const std::vector<std::wstring>& notRead, std::size_t listed, std::size_t read)
{
    if (listed == 0) return L"The upload failed: the DTM has no item to upload. Nothing was read from the device.";
    std::wstring names;
    for (std::size_t i = 0; i < notRead.size() && i < kNamedNotRead; ++i) names += (i == 0 ? L"" : L", ") + notRead[i];
    if (notRead.size() > kNamedNotRead) names += L" and " + std::to_wstring(notRead.size() - kNamedNotRead) + L" more";
    std::wstring text = L"The upload failed: " + std::to_wstring(notRead.size()) + L" of " + std::to_wstring(listed) +
                        L" values were not read from the device (" + names + L").";
    if (read == 0) return text + L" No value was read.";
    return text + L" The " + std::to_wstring(read) +
           L" values that were read are in the offline data set: please save the FDT project if you would like to "
           L"keep them.";
}

}  // namespace

UploadHandler::UploadHandler() { DTM_SCOPE_TRACE("UploadHandler::UploadHandler"); }

UploadHandler::~UploadHandler() { DTM_SCOPE_TRACE("UploadHandler::~UploadHandler"); }

std::wstring UploadHandler::DisplayText(const std::wstring& name)
{
    DataItemDefinition* definition = _DtmConfigurationHelper.GetDataItemDefinition(name);
    if (definition == nullptr) return {};
    std::wstring text = Translate(definition->GetPrintLabel());
    if (text.empty()) text = Translate(definition->GetLabel());
    return text;
}

std::wstring UploadHandler::WarningText(StatusCode warning)
{
    CComBSTR description;
    if (_GenericDtmPtr->GetProtocolErrorDescription(static_cast<LONG>(warning.GetCode()), &description) != S_OK ||
        description.Length() == 0) {
        return {};
    }
    return L": " + std::wstring(description.m_str, description.Length());
}

void UploadHandler::Run()
{
    DTM_SCOPE_TRACE("UploadHandler::Run");
    if (!_GenericDtmPtr) {
        DTM_LOG_ERROR("UploadHandler::Run _GenericDtmPtr variable is null!");
        return;
    }
    if (!_DtmEventsPtr) {
        DTM_LOG_ERROR("UploadHandler::Run _DtmEventsPtr variable is null!");
        return;
    }
    ClearDaItemResults();
    TransferItemList list;
    GetUploadItemCollection(list);
    const auto count = static_cast<float>(list.size());
    const bool showProgress = !(_Context.testFrame && _Context.frameRelease == 0);

    float handled = 0.0f;
    int unreachable = 0;
    int unreachableInARow = 0;
    StatusCode lastFailure = kStatusSuccess;
    std::wstring messages;              // the failures and warnings, a line each
    std::vector<std::wstring> notRead;  // what the user is told was not read
    std::size_t listed = 0;
    bool readFailed = false;
    bool cancelled = false;
    bool stopped = false;  // the device could not be reached: the rest of the list was not read
    // Items that one command carries are then read from its one reply.
    _Dtm->BeginTransfer();
    for (const TransferItem& entry : list) {
        if (entry.definition == nullptr) {
            DTM_LOG_ERROR("UploadHandler::Run uploadDownloadItemDef Null");
            continue;
        }
        ++listed;
        const std::wstring text = DisplayText(entry.name);
        if (stopped) {
            notRead.push_back(text.empty() ? entry.name : text);
            continue;
        }
        if (IsCancelled()) {
            cancelled = true;
            DTM_LOG_DEBUG("UploadHandler::Run : Upload operation cancelled by user");
            break;
        }
        if (showProgress) DisplayStatusBar(L"Uploading " + text, static_cast<int>(handled / count * 100.0f));
        ItemValueResult result;
        const StatusCode status = _Dtm->ReadItemWithoutMessageQueue(Item(entry.name), result);
        if (!HasFailureBit(status) && !HasFailureBit(result.GetStatus())) {
            unreachableInARow = 0;
            _DaItemResults.Add(result);
            _DaItemValues.Add(ItemValue(result.name, result.GetValue()));
            // A warning keeps the value and is told beside the failures.
            const StatusCode warning = result.GetStatus().IsSuccess() ? status : result.GetStatus();
            if (!warning.IsSuccess()) {
                messages += (messages.empty() ? L"" : L"\n") + std::wstring(L"Read with a warning for ") + text +
                            WarningText(warning);
                DTM_LOG_WARN(L"UploadHandler::Run Read with a warning for item " + entry.name + L" StatusCode = " +
                             std::to_wstring(warning.GetCode()));
            }
        } else {
            // Named and counted whichever status failed: a failed read whose item result looks
            // good stored nothing either.
            messages += (messages.empty() ? L"" : L"\n") + std::wstring(L"Read failed for ") +
                        (text.empty() ? entry.name : text);
            notRead.push_back(text.empty() ? entry.name : text);
            DTM_LOG_ERROR(L"UploadHandler::Run Read Failed for item " + text + L"StatusCode =  " +
                          std::to_wstring(status.GetCode()));
            readFailed = true;
            // A read that went through with a failed item still failed.
            lastFailure = HasFailureBit(status) ? status : result.GetStatus();
            // A device that cannot be reached is not asked for every item of the list.
            if (IsDeviceUnreachable(status) || IsDeviceUnreachable(result.GetStatus())) {
                ++unreachable;
                ++unreachableInARow;
            } else {
                unreachableInARow = 0;
            }
            if (unreachable >= kUploadAbortedReadLimit || unreachableInARow >= kUploadUnreachableInARowLimit) {
                DTM_LOG_ERROR("UploadHandler::Run : Upload connectionAborted count reached to " + Decimal(unreachable) +
                              ", " + Decimal(unreachableInARow) + " in a row, breaking loop");
                stopped = true;
                continue;
            }
        }
        handled += 1.0f;
    }
    _Dtm->EndTransfer();
    if (!messages.empty()) (void)_DtmEventsPtr->OnErrorMessage(_SystemTag, CComBSTR(messages.c_str()));
    CloseStatusBar();
    _Dtm->ClearUpDownloadRunning();

    bool success = !readFailed;
    if (cancelled) {
        // Ends as a failure: the business object gives the data-set lock back and the frame
        // learns that the upload is over.
        lastFailure = kStatusCancelledByUser;
        success = false;
    } else if (handled == 0.0f) {
        (void)_DtmEventsPtr->OnErrorMessage(_SystemTag, CComBSTR(kNoItemsToUpload));
        success = false;
    }
    (void)_GenericDtmPtr->UploadFinished(_InvokeId, static_cast<LONG>(lastFailure.GetCode()));
    const HRESULT hr = _DtmEventsPtr->OnUploadFinished(_InvokeId, success ? VARIANT_TRUE : VARIANT_FALSE);
    if (FAILED(hr)) DTM_LOG_ERROR("UploadHandler::Run IDtmEvent OnUploadFinished call failed hr = " + Decimal(hr));
    if (!cancelled && success) {
        (void)PostUserMessage({L"messageInformation", L"buttonsOk", L"buttonOk", L"Information", kSaveProjectText});
    } else if (!cancelled) {
        (void)PostUserMessage({L"messageStop", L"buttonsOk", L"buttonOk", L"Upload Failed",
                               UploadFailedText(notRead, listed, _DaItemValues.size())});
    }
    StoreValuesOffline();
}

void UploadHandler::StoreValuesOffline()
{
    const CComPtr<IRecordInfo> record = RecordInfo(L"DataItemValue");
    if (!record) return;
    SAFEARRAY* values = ItemValueCollection::ToSafeArray(_DaItemValues, record);
    SAFEARRAY* results = nullptr;
    if (_GenericDtmPtr->WriteOffLineItems(values, &results) != S_OK) {
        DTM_LOG_ERROR(" UploadHandler::Run WriteOffLineItems failed");
    }
    if (results != nullptr) SafeArrayDestroy(results);
    if (values != nullptr) SafeArrayDestroy(values);
}

}  // namespace DtmLib
