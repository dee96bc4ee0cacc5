#pragma once
// DataSource: the abstract source of item values. The transaction manager hands every queued
// request to the current source (Process); the offline source answers from the offline data
// set, the protocol layer's source from the device. The base dispatches requests, wraps
// single-item reads and writes, creates command objects by class name, keeps the converter
// tables and the value cache, and holds the connections to its owner.
//
// The value cache: item name -> last known value and the time it was stored (seconds since
// 1970, 0 marking an expired entry). An entry, once made, stays; expiring it keeps the value.
// Freshness is judged by the "cacheExpiry" of the item's definition.
//
// Threads: Process, reads and writes run on the transaction manager's worker thread. The
// cache and the communication reference may also be used from the user-interface thread at
// the same time (each guarded by its own lock, never held while calling out). The other
// connections (configuration helper, transaction manager, converters, command classes,
// delayed-response settings) are set up by the owner before the source is shared.

#include "DtmLib/data/DtmCommand.h"
#include "DtmLib/data/ItemCollections.h"
#include "DtmLib/data/Items.h"
#include "DtmLib/worker/Request.h"

#include "platform/automation/ComVariant.h"
#include "platform/com/ComPtr.h"
#include "platform/runtime/RuntimeClass.h"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

struct IDtmEvents;
struct IGenericDtm;

namespace DtmLib {

class CommandDefinition;
class DataItemDefinition;
class DeviceToHostConverter;
class DtmConfiguration;
class DtmConfigurationHelper;
class HostToDeviceConverter;
class TransactionManager;

// One entry of the value cache.
struct CacheInfo {
    CComVariant value;
    std::int64_t timeStamp = 0;  // seconds since 1970-01-01 00:00 UTC; 0: expired
};

// The delayed-response settings of a new source.
inline constexpr std::uint16_t kDefaultDelayedResponseWaitMs = 1000;
inline constexpr std::uint16_t kDefaultDelayedResponseTries = 50;

class DataSource : public CObject {
    DECLARE_DYNAMIC(DataSource)

public:
    // The current time in seconds since 1970.
    using Clock = std::function<std::int64_t()>;

    DataSource();
    ~DataSource() override;

    DataSource(const DataSource&) = delete;
    DataSource& operator=(const DataSource&) = delete;

    // Prepares the source once after construction.
    virtual void Initialize() = 0;
    // One item through Read (collections): when the code has bit 31 clear and a result came
    // back, the first result is assigned to result; otherwise result stays as it was.
    virtual StatusCode ReadItem(Item item, ItemValueResult& result);
    virtual StatusCode Read(DtmReadRequest* request) = 0;
    virtual StatusCode Read(ItemCollection& items, ItemValueResultCollection& results) = 0;
    // One value through Write (collections): when the code is a success (bits 31 and 26
    // clear) and a result came back, the first result is assigned to result; otherwise
    // result's status becomes 0x80000000 (name and message stay).
    virtual StatusCode WriteItem(const ItemValue& value, ItemResult& result);
    virtual StatusCode Write(DtmWriteRequest* request) = 0;
    virtual StatusCode Write(ItemValueCollection& values, ItemResultCollection& results) = 0;
    // Read for request type 0, Write for 1; 0x80000001 for a null request (logged) and for
    // any other type.
    virtual StatusCode Process(Request* request);
    // A new command of the class the definition's "type" names, with the definition's name,
    // the definition, this source's business object and configuration helper; the caller
    // owns it. Null for a null definition, an unregistered or abstract class, or a class that
    // is no DtmCommand.
    virtual DtmCommand* CreateCommand(CommandDefinition* definition);
    // The command class registered under className, or null.
    virtual CRuntimeClass* GetCommandClass(const std::wstring& className);
    // The status code of a protocol response code; 0 here.
    virtual long LookupStatusCode(int code);
    // A copy of the cached value: VT_EMPTY when the name has no entry (logged); the stale
    // value when the entry has expired (logged).
    virtual CComVariant GetCachedValue(std::wstring name);
    // Application data changed; nothing here.
    virtual void OnApplicationDataChanged(std::wstring key);
    // The protocol configuration; not kept here.
    virtual void SetProtocolConfiguration(DtmConfiguration* configuration);
    // A transfer (a full upload) begins or ends. Between the two a protocol source may answer a
    // read from a reply the device gave earlier in the transfer; nothing here.
    virtual void BeginTransfer();
    virtual void EndTransfer();

    // Connections to the owner.
    // One reference held, the previous one released.
    void SetGenericDtm(IGenericDtm* genericDtm);
    IGenericDtm* GetGenericDtm() const { return _GenericDtmPtr; }
    void SetFrameEvents(IDtmEvents* events);
    IDtmEvents* GetFrameEvents() const { return _FrameEvents; }
    // Not owned.
    void SetConfigurationHelper(DtmConfigurationHelper* helper) { _ConfigurationHelper = helper; }
    DtmConfigurationHelper* GetConfigurationHelper() const { return _ConfigurationHelper; }
    // Not owned.
    void SetTransactionManager(TransactionManager* manager) { _TransactionManager = manager; }
    TransactionManager* GetTransactionManager() const { return _TransactionManager; }
    void SetCommunicationReference(const std::wstring& reference);
    std::wstring GetCommunicationReference() const;
    void SetDelayedResponseWaitTime(std::uint16_t milliseconds) { _DelayedResponseWaitTime = milliseconds; }
    std::uint16_t GetDelayedResponseWaitTime() const { return _DelayedResponseWaitTime; }
    void SetDelayedResponseTries(std::uint16_t tries) { _DelayedResponseTries = tries; }
    std::uint16_t GetDelayedResponseTries() const { return _DelayedResponseTries; }

    // Converter tables (filled and owned by the protocol source): null for a type name
    // without a converter.
    DeviceToHostConverter* GetDeviceToHostConverter(std::wstring typeName) const;
    HostToDeviceConverter* GetHostToDeviceConverter(std::wstring typeName) const;

    // The value cache.
    bool IsInCache(std::wstring name) const;
    // True when there is no entry or seconds or more have passed since its time stamp.
    bool IsCacheExpired(std::wstring name, int seconds) const;
    // IsCacheExpired by the item's cacheExpiry; false for an item without definition.
    bool IsItemCacheExpired(std::wstring name) const;
    // Stores a copy of info under the name (a "Dynamic" item is stored too, with a log line).
    void UpdateCache(std::wstring name, CacheInfo info);
    void UpdateCacheValue(std::wstring name, std::int64_t timeStamp, const VARIANT& value);
    // Marks the entry expired; nothing for a name without entry.
    void ExpireCache(std::wstring name);
    void ExpireAllCache();
    // A copy of the whole cache, in name order.
    std::map<std::wstring, CacheInfo> GetCacheSnapshot() const;
    // Expires the entries of the definition's "refreshRelation" items; nothing for null.
    void ExpireRefreshItems(DataItemDefinition* definition);

    // The time cache entries are judged by; UpdateCacheValue's callers pass it too.
    std::int64_t CurrentTime() const;
    // Replaces the system clock (set before the source is shared).
    void SetClockForTesting(Clock clock);

protected:
    // The definition of the item, through the configuration helper; null without one.
    DataItemDefinition* FindItemDefinition(const std::wstring& name) const;
    // The same for a cache entry, which need not be a data item (a page's mark, for one).
    DataItemDefinition* FindCachedItemDefinition(const std::wstring& name) const;
    // The same from the loaded configuration on its own thread (for many items at once: no
    // definition of the helper's own per item); as FindCachedItemDefinition elsewhere.
    const DataItemDefinition* FindLoadedItemDefinition(const std::wstring& name) const;

    CComPtr<IDtmEvents> _FrameEvents;
    CComPtr<IGenericDtm> _GenericDtmPtr;
    DtmConfigurationHelper* _ConfigurationHelper = nullptr;
    // Filled by the derived source.
    std::map<std::wstring, CRuntimeClass*> _CommandClasses;
    std::map<std::wstring, DeviceToHostConverter*> _DeviceToHostConverters;
    std::map<std::wstring, HostToDeviceConverter*> _HostToDeviceConverters;
    TransactionManager* _TransactionManager = nullptr;
    std::uint16_t _DelayedResponseWaitTime = kDefaultDelayedResponseWaitMs;
    std::uint16_t _DelayedResponseTries = kDefaultDelayedResponseTries;

private:
    mutable std::mutex m_cacheLock;
    std::map<std::wstring, CacheInfo> m_cache;
    mutable std::mutex m_referenceLock;
    std::wstring m_communicationReference;
    Clock m_clock;
};

}  // namespace DtmLib
