/*
 * Chooses the items of an upload or a download, shows progress in the frame and serves the reads
 * of configured condition functions. The list comes from the user's selection or from a
 * configuration section, which CollectSection walks, asking IsIncluded about each entry that has a
 * condition. IsIncluded calls a function of a configured module and passes this object, so the
 * function's reads come back to the read methods here. The choice rests on _Context, so SetContext
 * has to be called before a list is asked for.
 */
#include "DtmLib/updown/UploadDownloadBase.h"

#include "DtmLib/bo/DeviceDtmBase.h"
#include "DtmLib/config/DataItemDefinition.h"
#include "DtmLib/config/FunctionDefinitions.h"
#include "DtmLib/config/ItemListDefinitions.h"
#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/util/util.h"
#include "DtmLib/worker/TransactionManager.h"

#include "platform/text/Utf8.h"

#include <algorithm>

namespace DtmLib {

// Compares whole status values and not just the failure bit, so a failure outside this list does
// not count as a lost connection.
bool IsConnectionLost(StatusCode status)
{
    static constexpr StatusCode kLost[] = {kStatusCommunicationStatusChanged, kStatusTransactionRefused,
                                           kStatusNoCommunicationChannel, kStatusTransactionTimedOut,
                                           kStatusNotConnected};
    return std::find(std::begin(kLost), std::end(kLost), status) != std::end(kLost);
}

// Busy is added only here, because a device that stays busy still has its connection;
// UploadHandler counts both cases towards giving up.
bool IsDeviceUnreachable(StatusCode status) { return IsConnectionLost(status) || status == kStatusDeviceBusy; }

namespace {

// A condition function exported by a module the configuration names: non-zero means true. It
// reads the values it needs through the IReadWrite it is given.
using TransferConditionFunction = int (*)(IReadWrite* readWrite, FeatureDefinition* feature);

constexpr wchar_t kDoneText[] = L"Done";
constexpr int kDonePercent = 100;

}  // namespace

UploadDownloadBase::UploadDownloadBase() : HandlerThread("UploadDownloadBase") {}

UploadDownloadBase::~UploadDownloadBase() = default;

void UploadDownloadBase::ClearDaItemResults()
{
    DTM_SCOPE_TRACE("UploadDownloadBase::ClearDaItemResults");
    // Only the results are reset; _DaItemValues keeps what it holds.
    _DaItemResults = ItemValueResultCollection();
}

void UploadDownloadBase::DisplayStatusBar(const std::wstring& text, int percent)
{
    DTM_SCOPE_TRACE("UploadDownloadBase::DisplayStatusBar");
    if (!_DtmEventsPtr) {
        DTM_LOG_ERROR("_DtmEventsPtr Null in UploadDownloadBase::DisplayStatusBar ");
        return;
    }
    (void)_DtmEventsPtr->OnProgress(_SystemTag, CComBSTR(text.c_str()), static_cast<SHORT>(percent), VARIANT_TRUE);
}

// UploadHandler calls this after a failed or cancelled run too, so the "Done" text says only that
// the transfer has ended.
void UploadDownloadBase::CloseStatusBar()
{
    DTM_SCOPE_TRACE("UploadDownloadBase::CloseStatusBar");
    if (!_DtmEventsPtr) {
        DTM_LOG_ERROR(" IDtmEvent null in UploadDownloadBase::CloseStatusBar ");
        return;
    }
    if (_SystemTag.Length() == 0) {
        DTM_LOG_ERROR(" systemTag null in UploadDownloadBase::CloseStatusBar ");
        return;
    }
    (void)_DtmEventsPtr->OnProgress(_SystemTag, CComBSTR(kDoneText), kDonePercent, VARIANT_FALSE);
}

void UploadDownloadBase::GetUploadItemCollection(TransferItemList& list)
{
    DTM_SCOPE_TRACE("UploadDownloadBase::GetUploadItemCollection");
    // The test frame uploads what it can download again.
    ConfigurationElementList* section =
        _Context.testFrame ? _DtmConfigurationHelper.GetDownloadSection() : _DtmConfigurationHelper.GetUploadSection();
    CollectSection(section, list, "GetUploadItemCollection");
}

void UploadDownloadBase::GetDownloadItemCollection(TransferItemList& list)
{
    DTM_SCOPE_TRACE("UploadDownloadBase::GetDownloadItemCollection");
    // With a selectable list, flag 1 and an empty selection, the list stays empty; with flag 0 and
    // an empty selection, the whole download section is used. Selected names are taken without
    // looking at their "includeIf" conditions.
    if (_Context.selectableDownloadList && (!_Context.downloadSelection.empty() || _Context.downloadListFlag == 1)) {
        for (const std::wstring& name : _Context.downloadSelection) {
            list.push_back({name, _DtmConfigurationHelper.GetDataItemDefinition(name)});
        }
        return;
    }
    CollectSection(_DtmConfigurationHelper.GetDownloadSection(), list, "GetDownloadItemCollection");
}

void UploadDownloadBase::CollectSection(ConfigurationElementList* section, TransferItemList& list,
                                        const char* operation)
{
    if (section == nullptr) return;
    // Lives for this one listing: entries that share a condition call its function once, and the
    // next listing evaluates it afresh.
    std::map<std::wstring, bool> conditions;
    for (ConfigurationElementDefinition* entry : *section) {
        // Gives null for a null entry as well as for one of another type, so both are passed over.
        auto* candidate = dynamic_cast<UploadDownloadItemDefinition*>(entry);
        if (candidate == nullptr) continue;
        const std::wstring condition = candidate->GetIncludeIf();
        // An entry without a condition never reaches IsIncluded and so stays in the list even when
        // the application path or a module cannot be found.
        if (condition.empty() || IsIncluded(condition, conditions, operation)) {
            list.push_back({candidate->GetName(), candidate});
        }
    }
}

bool UploadDownloadBase::IsIncluded(const std::wstring& condition, std::map<std::wstring, bool>& cache,
                                    const char* operation)
{
    const std::string prefix = std::string("UploadDownloadBase::") + operation;
    CComBSTR appPath;
    if (!_GenericDtmPtr || _GenericDtmPtr->GetAppPath(&appPath) != S_OK) {
        DTM_LOG_ERROR(prefix + " : Getting AppPath Failed ");
        return false;
    }
    // Only evaluated conditions are in the cache. The failures below return false without being
    // stored, so the next entry with the same condition tries, and logs, again.
    if (const auto known = cache.find(condition); known != cache.end()) return known->second;
    FeatureDefinition* feature = _DtmConfigurationHelper.GetFeatureDefinition(condition);
    if (feature == nullptr) {
        DTM_LOG_ERROR(wren::utf8::ToWide(prefix) + L" : featureDef is NULL for item = " + condition);
        return false;
    }
    const auto function =
        GetConfiguredFunction<TransferConditionFunction>(std::wstring(appPath, appPath.Length()), feature->GetModule());
    if (function == nullptr) {
        DTM_LOG_ERROR(wren::utf8::ToWide(prefix) + L" : postProcessor Function not found " + feature->GetModule());
        return false;
    }
    // Has to come before the call, so that the items the condition depends on have been read when
    // the function asks for its values.
    ReadFeatureItems(*feature);
    const bool included = function(this, feature) != 0;
    cache[condition] = included;
    return included;
}

std::wstring UploadDownloadBase::GetDataItemLabel(const std::wstring& name)
{
    DataItemDefinition* definition = _DtmConfigurationHelper.GetDataItemDefinition(name);
    if (definition == nullptr) {
        DTM_LOG_ERROR(L"UploadDownloadBase::GetDataItemLabel dataItemDef is NULL for item " + name);
        return {};
    }
    return definition->GetLabel();
}

void UploadDownloadBase::ReadFeatureItems(FeatureDefinition& feature)
{
    DTM_SCOPE_TRACE("UploadDownloadBase::ReadFeatureItems");
    const ConfigurationElementDefinition* relation = feature.GetChild(L"refreshRelation");
    if (relation == nullptr || relation->GetChildren() == nullptr) return;
    ItemCollection items;
    for (const ConfigurationElementDefinition* related : *relation->GetChildren()) {
        if (related != nullptr) items.Add(Item(related->GetName()));
    }
    if (items.empty()) return;
    // The values and the status are dropped: the function makes its own reads, and a failure here
    // does not keep the condition from being evaluated.
    ItemValueResultCollection ignored;
    (void)ReadItems(items, ignored);
}

StatusCode UploadDownloadBase::ReadItems(ItemCollection& items, ItemValueResultCollection& results)
{
    DTM_SCOPE_TRACE("UploadDownloadBase::ReadItems");
    return ReadThroughBusinessObject(items, results);
}

StatusCode UploadDownloadBase::ReadDataFromCache(ItemCollection& items, ItemValueResultCollection& results)
{
    const CComPtr<IRecordInfo> record = RecordInfo(L"DataItem");
    CComQIPtr<IGenericDtm1> cache(_GenericDtmPtr.p);
    // Returns before an array is made, so there is nothing to destroy yet.
    if (!record || !cache) return kStatusFailure;
    SAFEARRAY* input = ItemCollection::ToSafeArray(items, record);
    SAFEARRAY* output = nullptr;
    ULONG status = 0;
    const HRESULT hr = cache->ReadDataFromCache(input, &output, &status);
    StatusCode result(status);
    // A cache miss arrives as the HRESULT, which the caller does not see, so it is turned into a
    // failure status here.
    if (hr == kNotInCacheResult) result = kStatusFailure;
    // Both arrays are this method's to destroy, and the results have to be taken out of the output
    // before that.
    if (output != nullptr) (void)ItemValueResultCollection::FromSafeArray(output, results);
    if (input != nullptr) SafeArrayDestroy(input);
    if (output != nullptr) SafeArrayDestroy(output);
    return result;
}

long UploadDownloadBase::WriteDataToCache(ItemValueCollection)
{
    DTM_LOG_ERROR("UploadDownloadBase::WriteDataToCache a transfer does not write into the cache");
    return -1;
}

}  // namespace DtmLib
