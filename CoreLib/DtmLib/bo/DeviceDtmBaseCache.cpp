// CDeviceDtmBase: values known without the device: the value cache of the current data source
// (COM and collection forms), writes into it, items of the offline data set for C++ callers,
// conditions ("features") evaluated by functions the configuration binds by name, the DTM's own
// background read of feature items, and the re-read of the items related to an item.
#include "DtmLib/bo/DeviceDtmBase.h"

#include "DtmLib/config/FunctionDefinitions.h"
#include "DtmLib/data/DataSource.h"
#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/util/util.h"
#include "DtmLib/worker/TransactionManager.h"

namespace DtmLib {

namespace {

// EvaluateExpression answers these two names itself, before it looks for a feature definition, so
// no configuration entry is needed for them.
constexpr wchar_t kTrueExpression[] = L"$__TRUE__$";
constexpr wchar_t kFalseExpression[] = L"$__FALSE__$";
// WriteDataToCache puts this before the item name and HandleSetApplicationData cuts it off again.
constexpr wchar_t kCacheKeyPrefix[] = L"CACHE::";

// A condition function exported by a module the configuration names: non-zero means true.
// Conditions take the reader as IReadWrite (the type every exported condition declares).
using ConditionFunction = int (*)(IReadWrite* reader, FeatureDefinition* feature);

// The first result of a one-item read, if any, into the caller's result.
void CopyFirst(const ItemValueResultCollection& results, ItemValueResult& result)
{
    // An empty read leaves the caller's result untouched, so the caller has to go by the status.
    if (!results.empty()) result = results.GetList().front();
}

}  // namespace

// --- The value cache ----------------------------------------------------------------------------

ItemValueResult CDeviceDtmBase::GetCachedItem(const std::wstring& name)
{
    CComVariant value;
    // The data source status picks the source. If the source it names does not exist, the value
    // stays empty and the item is reported as not in the cache.
    if (m_dataSourceStatus == kSwitchToOnline && _DataSource) {
        if (_DataSource->IsInCache(name)) {
            // An expired entry is still served: the read is started and the old value is returned
            // at once. FeaturesReadCallback stores the fresh value for a later call. An item that
            // is not in the online cache starts no read here.
            if (_DataSource->IsItemCacheExpired(name)) ReadFeature(name);  // refreshed in the background
            value = _DataSource->GetCachedValue(name);
        }
    } else if (m_dataSourceStatus == kSwitchToOffline && _OffLineDataStore) {
        value = _OffLineDataStore->GetCachedValue(name);
    }
    // An empty variant is the sign for a miss, so an entry whose cached value is empty also counts
    // as not in the cache.
    return ItemValueResult(name, value, value.vt != VT_EMPTY ? kStatusSuccess : kStatusNotInCache);
}

// The answer is all or nothing: the first item that is missing ends the call with
// kNotInCacheResult, and the output array stays unset. Background reads already started for
// expired items before it go on.
HRESULT CDeviceDtmBase::ReadDataFromCache(SAFEARRAY* items, SAFEARRAY** results, ULONG* status)
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::ReadDataFromCache");
    if (results == nullptr || status == nullptr) return E_POINTER;
    ItemCollection collection;
    (void)ItemCollection::FromSafeArray(items, collection);
    ItemValueResultCollection cached;
    for (const Item& item : collection) {
        ItemValueResult result = GetCachedItem(item.name);
        if (result.GetStatus() == kStatusNotInCache) return kNotInCacheResult;
        cached.Add(result);
    }
    // The array of results needs the record description of its elements. Without it the reason is
    // put into the status, the call returns S_FALSE and no array is made.
    CComPtr<IRecordInfo> record;
    if (FAILED(GetRecordInfo(CComBSTR(L"DataItemValueResult"), &record)) || !record) {
        DTM_LOG_ERROR("CDeviceDtmBase::ReadDataFromCache pRecInfo null");
        *status = kStatusRecordInfoMissing.GetCode();
        return S_FALSE;
    }
    *results = ItemValueResultCollection::ToSafeArray(cached, record);
    return S_OK;
}

// The collection form packs the items into an array, calls the COM form above and unpacks its
// answer, so both forms follow the same rules for misses and expired entries.
StatusCode CDeviceDtmBase::ReadDataFromCache(ItemCollection& items, ItemValueResultCollection& results)
{
    const CComPtr<IRecordInfo> record = RecordInfoFromProvider(L"DataItem");
    if (!record) {
        DTM_LOG_ERROR("CDeviceDtmBase::ReadDataFromCache typeInfoProvider null");
        return kStatusFailure;
    }
    SAFEARRAY* input = ItemCollection::ToSafeArray(items, record);
    SAFEARRAY* output = nullptr;
    // The COM form writes the status just when the record description is missing, so the variable
    // has to start as success.
    ULONG status = kStatusSuccess.GetCode();
    const HRESULT hr = ReadDataFromCache(input, &output, &status);
    if (output != nullptr) {
        (void)ItemValueResultCollection::FromSafeArray(output, results);
        SafeArrayDestroy(output);
    }
    // Both arrays belong to this method: the input made here and the output handed over by the COM
    // form.
    if (input != nullptr) SafeArrayDestroy(input);
    // A miss gives the caller an empty collection and a failure, not a partial set.
    if (hr == kNotInCacheResult) {
        results.Clear();
        return kStatusFailure;
    }
    return StatusCode(status);
}

long CDeviceDtmBase::WriteDataToCache(ItemValueCollection values)
{
    // The values travel through the SetApplicationData interface of the DTM object, as a
    // user-interface object would send them, and not straight to a data source. The return value
    // is 0 in each case, so it says nothing about success.
    if (!m_genericDtm) {
        DTM_LOG_ERROR("CDeviceDtmBase::WriteDataToCache m_genericDtm null");
        return 0;
    }
    for (const ItemValue& value : values) {
        VARIANT_BOOL found = VARIANT_FALSE;
        // The call takes a variant, so it gets a copy that is freed at the end of each round.
        CComVariant copy(value.GetValue());
        (void)m_genericDtm->SetApplicationData(CComBSTR((kCacheKeyPrefix + value.name).c_str()), copy, &found);
    }
    return 0;
}

// --- Offline items --------------------------------------------------------------------------------

StatusCode CDeviceDtmBase::ReadOffLineItems(ItemCollection& items, ItemValueResultCollection& results)
{
    const CComPtr<IRecordInfo> record = RecordInfoFromProvider(L"DataItem");
    if (!record) {
        DTM_LOG_ERROR("CDeviceDtmBase::ReadOffLineItems typeInfoProvider null");
        return kStatusFailure;
    }
    // A request for no items is a failure here, not an empty success.
    if (items.empty()) {
        DTM_LOG_ERROR("CDeviceDtmBase::ReadOffLineItems itemsToRead null");
        return kStatusFailure;
    }
    StatusCode status = kStatusSuccess;
    SAFEARRAY* input = ItemCollection::ToSafeArray(items, record);
    SAFEARRAY* output = nullptr;
    // Just S_OK counts as success; a successful code such as S_FALSE gives a failure and leaves
    // the results as they were.
    if (m_genericDtm->ReadOffLineItems(input, &output) == S_OK) {
        (void)ItemValueResultCollection::FromSafeArray(output, results);
    } else {
        status = kStatusFailure;
    }
    // The output array is freed outside the branch above, because a call that reports a failure
    // may still have handed one back.
    if (output != nullptr) SafeArrayDestroy(output);
    if (input != nullptr) SafeArrayDestroy(input);
    return status;
}

// The single item is wrapped into a collection for the method above. The status is that of the
// collection read, and the result changes if at least one value came back.
StatusCode CDeviceDtmBase::ReadOffLineItem(const Item& item, ItemValueResult& result)
{
    ItemCollection items;
    items.Add(item);
    ItemValueResultCollection results;
    const StatusCode status = ReadOffLineItems(items, results);
    CopyFirst(results, result);
    return status;
}

// --- Conditions -----------------------------------------------------------------------------------

HRESULT CDeviceDtmBase::EvaluateExpression(BSTR expression, VARIANT_BOOL* result)
{
    if (result == nullptr) return E_POINTER;
    const std::wstring name = Trim(BstrText(expression));
    // An empty or blank expression is true, so an element configured without a condition counts as
    // fulfilled.
    if (name.empty() || name == kTrueExpression) {
        *result = VARIANT_TRUE;
        return S_OK;
    }
    *result = VARIANT_FALSE;
    if (name == kFalseExpression) return S_OK;
    // From here on the answer is false unless the function says otherwise. A missing definition or
    // function is logged and still returns S_OK, so the caller sees an unfulfilled condition and
    // not an error.
    FeatureDefinition* feature = _DtmConfigurationHelper.GetFeatureDefinition(name);
    if (feature == nullptr) {
        DTM_LOG_ERROR(L"CDeviceDtmBase::EvaluateExpression : featureDef is NULL for item = " + name);
        return S_OK;
    }
    const auto condition = GetConfiguredFunction<ConditionFunction>(m_appPath.str(), feature->GetModule());
    if (condition == nullptr) {
        DTM_LOG_ERROR(L"CDeviceDtmBase::EvaluateExpression: postProcessor Function not found " + feature->GetModule());
        return S_OK;
    }
    // The function gets this object as its reader, so it can read items while it decides. It can
    // therefore call back into this class before it returns.
    if (condition(this, feature) != 0) *result = VARIANT_TRUE;
    return S_OK;
}

// --- Feature items --------------------------------------------------------------------------------

void CDeviceDtmBase::ReadDeviceFeatures()
{
    ItemCollection items;
    // The value 0 from GetFeatureItems means success here; any other result skips the read without
    // a message. DeviceValidityCallBack calls this method once the device is verified.
    if (GetFeatureItems(items) == 0) ReadFeatures(items);
}

// The read is started and not waited for. Its answer arrives in HandleOwnReadResults under the id
// used below and goes on to FeaturesReadCallback; the caller gets no result.
void CDeviceDtmBase::ReadFeatures(ItemCollection items)
{
    if (items.empty()) {
        DTM_LOG_INFO(" CDeviceDtmBase::ReadFeatures : item count 0");
        return;
    }
    const CComPtr<IRecordInfo> record = RecordInfoFromProvider(L"DataItem");
    if (!record) {
        DTM_LOG_ERROR(" CDeviceDtmBase::ReadFeatures : typeInfoProvider is Null");
        return;
    }
    SAFEARRAY* array = ItemCollection::ToSafeArray(items, record);
    const CComBSTR id(kFeaturesReadRequestId);
    (void)ReadAsync(array, id, id);
    // The array is destroyed as soon as the call returns, so ReadAsync has to take what it needs
    // from it before then.
    if (array != nullptr) SafeArrayDestroy(array);
}

// GetCachedItem uses this for an expired entry. The single item takes the same way as the whole
// set of features, down to the request id.
void CDeviceDtmBase::ReadFeature(const std::wstring& name)
{
    ItemCollection items;
    items.Add(Item(name));
    ReadFeatures(items);
}

long CDeviceDtmBase::FeaturesReadCallback(SAFEARRAY* results)
{
    // The online source takes the values whenever it exists; the offline store gets them just when
    // there is none.
    DataSource* source = _DataSource ? _DataSource.get() : _OffLineDataStore.get();
    if (source == nullptr) return 0;
    ItemValueResultCollection values;
    (void)ItemValueResultCollection::FromSafeArray(results, values);
    // One time is taken for the whole answer, so the values of one read carry the same stamp.
    const std::int64_t now = source->CurrentTime();
    for (const ItemValueResult& value : values) {
        // A read that failed carries no value: the entry keeps the last good one.
        if ((value.GetStatus().GetCode() & StatusCode::kFailureBit) != 0) continue;
        CComVariant stored(value.GetValue());
        source->UpdateCacheValue(value.name, now, stored);
    }
    return 0;
}

void CDeviceDtmBase::RefreshRelationItems(ConfigurationElementDefinition& itemDefinition)
{
    // The children of the "refreshRelation" element name the related items. An item without that
    // element, or with one that has no children, needs no read.
    const ConfigurationElementDefinition* relation = itemDefinition.GetChild(L"refreshRelation");
    if (relation == nullptr || relation->GetChildren() == nullptr) return;
    ItemCollection items;
    for (const ConfigurationElementDefinition* related : *relation->GetChildren()) {
        if (related != nullptr) items.Add(Item(related->GetName()));
    }
    if (items.empty()) return;
    // The values end with this method: the collection is needed for the call, and neither it nor
    // the status is looked at.
    ItemValueResultCollection results;
    (void)ReadItems(items, results);
}

}  // namespace DtmLib
