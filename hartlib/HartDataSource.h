#pragma once
// HartDataSource: the online source of item values. A read first serves the items the value
// cache may answer, then groups the others by the HART command that reads them (per the HART
// configuration), creates one command object per command and lets each read its items; a
// write goes the same way with the writing commands and then expires the cached values that
// depend on what was written. Every item of a request gets a result.
//
// It owns the converter tables of both directions and the registry of command classes, and
// gives every command its way to the device (ExecuteCommand through the transaction manager)
// and the communication reference.
//
// Threads: requests come on the transaction manager's worker, one at a time; the collection
// forms of Read and Write run the whole request on their caller's thread (a write command
// nests a read in its write that way). No lock of its own; the cache is the base's.

#include "hartlib/HartDeviceToHostConverter.h"
#include "hartlib/HartHostToDeviceConverter.h"

#include "DtmLib/data/DataSource.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace HartLib {

class HartCommand;
class HartCommandDefinition;
class HartConfiguration;

// The application-data flag the collection form of Write sets on the business object.
inline constexpr wchar_t kWriteFromDtmKey[] = L"DTM_WRITE_FROM_DTM";

class HartDataSource : public DtmLib::DataSource {
    DECLARE_DYNAMIC(HartDataSource)

public:
    HartDataSource();
    ~HartDataSource() override;

    // Fills the converter tables and the command classes; needs neither the configuration nor
    // the helper. Logs a missing business object.
    void Initialize() override;
    [[nodiscard]] DtmLib::StatusCode Read(DtmLib::DtmReadRequest* request) override;
    [[nodiscard]] DtmLib::StatusCode Read(DtmLib::ItemCollection& items,
                                          DtmLib::ItemValueResultCollection& results) override;
    [[nodiscard]] DtmLib::StatusCode Write(DtmLib::DtmWriteRequest* request) override;
    // Sets the business object's "DTM_WRITE_FROM_DTM" first.
    [[nodiscard]] DtmLib::StatusCode Write(DtmLib::ItemValueCollection& values,
                                           DtmLib::ItemResultCollection& results) override;
    // The status the (empty) status-code table holds for the code: 0x80000000.
    long LookupStatusCode(int code) override;
    // Any change of application data expires the whole cache.
    void OnApplicationDataChanged(std::wstring key) override;
    // Keeps the configuration when it is a HartConfiguration (not owned).
    void SetProtocolConfiguration(DtmLib::DtmConfiguration* configuration) override;
    HartConfiguration* GetProtocolConfiguration() const { return ProtocolConfiguration; }

    // Registers the command classes of the HART layer; a derived source adds its own after
    // calling this one.
    virtual void RegisterCommandClasses();
    void RegisterCommandClass(const std::wstring& className, CRuntimeClass* runtimeClass);
    // A prepared command object of the class the definition's "type" names (its definition,
    // name, business object, helper, data source and status map set), owned by the caller;
    // null when there is no definition or the class is not registered.
    HartCommand* CreateCommand(HartCommandDefinition* definition);

    // Runs one transaction through the transaction manager; *response receives the response
    // text, nothing when none came back. kStatusFailure without a transaction manager.
    [[nodiscard]] DtmLib::StatusCode ExecuteCommand(const std::wstring& invokeId, const std::wstring& request,
                                                    std::optional<std::wstring>* response);

    // 1 when a result for the item was appended from the cache (or the item's default, for an
    // item the application supplies), 0 when the device must be asked.
    int UpdateResultFromCache(const std::wstring& itemName, DtmLib::ItemValueResultCollection& results);
    // Expires the refresh relations of every item written without failure.
    void RefreshRelationsWriteResult(const DtmLib::ItemResultCollection& results);

protected:
    void InitializeDeviceToHostConverters();
    void InitializeHostToDeviceConverters();

    HartConfiguration* ProtocolConfiguration = nullptr;
    std::map<std::uint32_t, DtmLib::StatusCode> StatusCodeTable;  // stays empty
    // Kept for derived sources; not used here.
    std::map<std::wstring, std::wstring> ChangeCounterItems;
    std::map<std::wstring, std::int32_t> ChangeCounterValues;

private:
    DeviceToHostConverterTable _DeviceToHostTable;
    HostToDeviceConverterTable _HostToDeviceTable;
};

}  // namespace HartLib
