/*
 * Implements what the concrete sources share: requests go through Process to the Read or Write
 * overload for their class, and the single-item forms wrap one item in a collection and unpack the
 * first result. Cached values and their time stamps live in one map under m_cacheLock, which is
 * not recursive, so methods that call one another release it first and definition lookups stay
 * outside it. Writers go through UpdateCache; readers ask for the expiry separately, since an
 * expired entry still gives its value.
 */
#include "DtmLib/data/DataSource.h"

#include "DtmLib/config/CommandDefinition.h"
#include "DtmLib/config/DataItemDefinition.h"
#include "DtmLib/config/DtmConfigurationHelper.h"
#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"

#include "platform/automation/ComSupport.h"
#include "platform/fdt/FdtFrame.h"
#include "platform/gendtm/GenericDtm.h"

#include <ctime>
#include <vector>

namespace DtmLib {

IMPLEMENT_DYNAMIC(DataSource, CObject)

namespace {

std::int64_t SystemTime() { return static_cast<std::int64_t>(std::time(nullptr)); }

// A copy of value; a value that cannot be copied throws _com_error with the failure.
CComVariant CopiedValue(const VARIANT& value)
{
    CComVariant copy;
    // VariantCopy duplicates strings and adds a reference to interface pointers, so the copy stays
    // valid when the source variant is cleared or replaced.
    wren::ThrowIfFailed(VariantCopy(&copy, &value));
    return copy;
}

// A null definition counts as not dynamic, so cache names that are not data items raise no log
// line.
bool IsDynamic(const DataItemDefinition* definition)
{
    return definition != nullptr && definition->GetStorageType() == DataItemStorageType::Dynamic;
}

}  // namespace

DataSource::DataSource() : m_clock(&SystemTime) {}

DataSource::~DataSource() = default;

StatusCode DataSource::ReadItem(Item item, ItemValueResult& result)
{
    ItemCollection items;
    items.Add(item);
    ItemValueResultCollection results;
    const StatusCode status = Read(items, results);
    // Only bit 31 blocks the copy: a code of 0x04000000 still delivers its result here, though
    // WriteItem would not count it as a success.
    if ((status.GetCode() & StatusCode::kFailureBit) == 0 && !results.empty()) {
        result = results.GetList().front();
    }
    return status;
}

StatusCode DataSource::WriteItem(const ItemValue& value, ItemResult& result)
{
    ItemValueCollection values;
    values.Add(value);
    ItemResultCollection results;
    const StatusCode status = Write(values, results);
    if (status.IsSuccess() && !results.empty()) {
        result = results.GetList().front();
    } else {
        // Also reached when Write succeeds without giving a result; the item is then marked failed
        // while the returned code is still the success.
        result.SetStatus(kStatusFailure);
    }
    return status;
}

StatusCode DataSource::Process(Request* request)
{
    DTM_SCOPE_TRACE("DataSource::Process");
    if (request == nullptr) {
        DTM_LOG_ERROR("DataSource::Process request null ");
        return kStatusBadRequest;
    }
    // The type must match the class, or the request would be read as what it is not.
    switch (request->GetRequestType()) {
    case kReadRequest:
        if (auto* read = dynamic_cast<DtmReadRequest*>(request)) {
            return Read(read);
        }
        break;
    case kWriteRequest:
        if (auto* write = dynamic_cast<DtmWriteRequest*>(request)) {
            return Write(write);
        }
        break;
    default: return kStatusBadRequest;
    }
    // Reached only when the type value was known but the cast failed; an unknown type has already
    // returned without a log line.
    DTM_LOG_ERROR("DataSource::Process request type does not match its class = " +
                  std::to_string(request->GetRequestType()));
    return kStatusBadRequest;
}

DtmCommand* DataSource::CreateCommand(CommandDefinition* definition)
{
    DTM_SCOPE_TRACE("DataSource::CreateCommand");
    if (definition == nullptr) {
        return nullptr;
    }
    CRuntimeClass* commandClass = GetCommandClass(definition->GetType());
    if (commandClass == nullptr) {
        return nullptr;
    }
    CObject* created = commandClass->CreateObject();
    if (created == nullptr) {
        return nullptr;
    }
    // The class table can name any run-time class, so the kind is checked before the static_cast
    // relies on it. An object of another kind is deleted here because the caller only sees null.
    if (!created->IsKindOf(RUNTIME_CLASS(DtmCommand))) {
        delete created;
        return nullptr;
    }
    auto* command = static_cast<DtmCommand*>(created);
    command->SetName(definition->GetName());
    // The command keeps bare pointers to the definition and the configuration helper, so both must
    // outlive it; the business object is held by reference.
    command->SetDefinition(definition);
    command->SetGenericDtm(_GenericDtmPtr);
    command->SetConfigurationHelper(_ConfigurationHelper);
    return command;
}

CRuntimeClass* DataSource::GetCommandClass(const std::wstring& className)
{
    const auto found = _CommandClasses.find(className);
    // Looked up with find, because operator[] would add a null entry for an unknown name.
    return found != _CommandClasses.end() ? found->second : nullptr;
}

long DataSource::LookupStatusCode(int /*code*/) { return 0; }

void DataSource::OnApplicationDataChanged(std::wstring /*key*/) {}

void DataSource::SetProtocolConfiguration(DtmConfiguration* /*configuration*/) {}

void DataSource::BeginTransfer() {}

void DataSource::EndTransfer() {}

void DataSource::SetGenericDtm(IGenericDtm* genericDtm) { _GenericDtmPtr = genericDtm; }

void DataSource::SetFrameEvents(IDtmEvents* events) { _FrameEvents = events; }

void DataSource::SetCommunicationReference(const std::wstring& reference)
{
    const std::lock_guard<std::mutex> guard(m_referenceLock);
    m_communicationReference = reference;
}

std::wstring DataSource::GetCommunicationReference() const
{
    // The returned copy is made before the guard is released, so a concurrent
    // SetCommunicationReference cannot change the string halfway.
    const std::lock_guard<std::mutex> guard(m_referenceLock);
    return m_communicationReference;
}

DeviceToHostConverter* DataSource::GetDeviceToHostConverter(std::wstring typeName) const
{
    const auto found = _DeviceToHostConverters.find(typeName);
    return found != _DeviceToHostConverters.end() ? found->second : nullptr;
}

HostToDeviceConverter* DataSource::GetHostToDeviceConverter(std::wstring typeName) const
{
    const auto found = _HostToDeviceConverters.find(typeName);
    return found != _HostToDeviceConverters.end() ? found->second : nullptr;
}

DataItemDefinition* DataSource::FindItemDefinition(const std::wstring& name) const
{
    // Without a helper each item looks undefined, and IsItemCacheExpired then answers false.
    return _ConfigurationHelper != nullptr ? _ConfigurationHelper->GetDataItemDefinition(name) : nullptr;
}

DataItemDefinition* DataSource::FindCachedItemDefinition(const std::wstring& name) const
{
    return _ConfigurationHelper != nullptr ? _ConfigurationHelper->FindDataItemDefinition(name) : nullptr;
}

const DataItemDefinition* DataSource::FindLoadedItemDefinition(const std::wstring& name) const
{
    return _ConfigurationHelper != nullptr ? _ConfigurationHelper->FindLoadedDataItemDefinition(name) : nullptr;
}

std::int64_t DataSource::CurrentTime() const { return m_clock(); }

// An empty function falls back to the system clock, since calling an empty std::function in
// CurrentTime would throw.
void DataSource::SetClockForTesting(Clock clock) { m_clock = clock ? std::move(clock) : Clock(&SystemTime); }

bool DataSource::IsInCache(std::wstring name) const
{
    const std::lock_guard<std::mutex> guard(m_cacheLock);
    return m_cache.find(name) != m_cache.end();
}

bool DataSource::IsCacheExpired(std::wstring name, int seconds) const
{
    std::int64_t timeStamp = 0;
    {
        // Only the time stamp is taken under the lock; the clock and the logger run after it is
        // released.
        const std::lock_guard<std::mutex> guard(m_cacheLock);
        const auto found = m_cache.find(name);
        if (found == m_cache.end()) {
            return true;
        }
        timeStamp = found->second.timeStamp;
    }
    // With a stamp of 1000 and 60 seconds allowed, the entry is fresh at 1059 and expired at 1060.
    // With 0 seconds it is expired at once. A stamp of 0 makes the elapsed time the whole clock
    // reading, far beyond an expiry of 3600. A clock set back gives a negative elapsed time, which
    // counts as fresh for a non-negative limit.
    const double elapsed = static_cast<double>(CurrentTime() - timeStamp);
    if (elapsed >= static_cast<double>(seconds)) {
        DTM_LOG_DEBUG("DataSource::IsCacheExpired : Expired");
        return true;
    }
    return false;
}

bool DataSource::IsItemCacheExpired(std::wstring name) const
{
    const DataItemDefinition* definition = FindItemDefinition(name);
    if (definition == nullptr) {
        // No definition means no expiry to judge by, so such an entry is not reported expired here
        // even after ExpireCache; IsCacheExpired with the caller's own limit does report it.
        return false;
    }
    return IsCacheExpired(std::move(name), definition->GetCacheExpiry());
}

CComVariant DataSource::GetCachedValue(std::wstring name)
{
    if (!IsInCache(name)) {
        DTM_LOG_ERROR("DataSource::GetCachedValue Data Not available in cache");
        return CComVariant();
    }
    // Must run outside the guard below, because the check takes m_cacheLock itself and would
    // deadlock.
    const bool expired = IsItemCacheExpired(name);
    CComVariant value;
    {
        const std::lock_guard<std::mutex> guard(m_cacheLock);
        const auto found = m_cache.find(name);
        if (found != m_cache.end()) {
            value = CopiedValue(found->second.value);
        }
    }
    if (expired) {
        DTM_LOG_ERROR("DataSource::GetCachedValue CRITICAL ERROR Trying to read expired cache data");
    }
    return value;
}

void DataSource::UpdateCache(std::wstring name, CacheInfo info)
{
    // Only logs; the dynamic value is stored all the same.
    if (IsDynamic(FindCachedItemDefinition(name))) {
        DTM_LOG_ERROR(
            "DataSource::UpdateCache Updating dynamic value in cache;Dynamic items should not be added into cache");
    }
    const std::lock_guard<std::mutex> guard(m_cacheLock);
    // Value and time stamp are replaced together under the lock, so a reader never pairs a new
    // value with an old stamp.
    m_cache[name] = std::move(info);
}

std::map<std::wstring, CacheInfo> DataSource::GetCacheSnapshot() const
{
    // Held for the whole copy, so the snapshot shows one moment; other cache users wait meanwhile.
    std::lock_guard lock(m_cacheLock);
    return m_cache;
}

void DataSource::UpdateCacheValue(std::wstring name, std::int64_t timeStamp, const VARIANT& value)
{
    CacheInfo info;
    // Copied before UpdateCache is entered, so a value that cannot be copied throws with the old
    // entry untouched.
    info.value = CopiedValue(value);
    info.timeStamp = timeStamp;
    UpdateCache(std::move(name), std::move(info));
}

void DataSource::ExpireCache(std::wstring name)
{
    if (IsDynamic(FindCachedItemDefinition(name))) {
        DTM_LOG_ERROR("DataSource::ExpireCache of dynamic value");
    }
    const std::lock_guard<std::mutex> guard(m_cacheLock);
    const auto found = m_cache.find(name);
    if (found != m_cache.end()) {
        // Only an existing entry is marked, and its value stays readable through GetCachedValue.
        found->second.timeStamp = 0;
    }
}

void DataSource::ExpireAllCache()
{
    // The names are gathered first because ExpireCache locks the same mutex. An entry added after
    // the gathering is not expired by this call.
    std::vector<std::wstring> names;
    {
        const std::lock_guard<std::mutex> guard(m_cacheLock);
        names.reserve(m_cache.size());
        for (const auto& entry : m_cache) {
            names.push_back(entry.first);
        }
    }
    for (std::wstring& name : names) {
        ExpireCache(std::move(name));
    }
}

void DataSource::ExpireRefreshItems(DataItemDefinition* definition)
{
    if (definition == nullptr) {
        return;
    }
    const ConfigurationElementList* refreshItems = definition->GetRefreshItems();
    if (refreshItems == nullptr) {
        return;
    }
    // Goes one level deep: if A lists B and B lists C, expiring for A sets B's stamp to 0 and
    // leaves C alone.
    for (const ConfigurationElementDefinition* refreshItem : *refreshItems) {
        if (refreshItem != nullptr) {
            ExpireCache(refreshItem->GetName());
        }
    }
}

}  // namespace DtmLib
