#pragma once
// HartDataSource: the online source of item values. A read first serves the items the value
// cache may answer, then groups the others by the HART command that reads them (per the HART
// configuration), creates one command object per command and lets each read its items; a
// write goes the same way with the writing commands and then expires the cached values that
// depend on what was written. Every item of a request gets a result, one per time it is asked;
// a read answers no item that was not asked (what a command decodes beside stays with it).
//
// It owns the converter tables of both directions and the registry of command classes, and
// gives every command its way to the device (ExecuteCommand through the transaction manager)
// and the communication reference.
//
// During a transfer (BeginTransfer to EndTransfer, a full upload) it keeps the reply of every
// read exchange: a later read of the same command and request bytes whose items have not yet
// been taken from that reply is answered from it, not sent again (a failed exchange is kept and
// answered the same way, so a command that failed is not sent again per item). An item read
// twice, a write, or the end of the transfer sends the command to the device again.
//
// Every field a read decodes is kept as the device gave it, with the value it was read as: a
// write that sends that value again sends the device's bytes (HeldField), so a field the DTM
// cannot write from its value (a date that cannot exist, a NaN of the device's own) goes back
// unchanged. A write the device carried out forgets the fields it sent.
//
// Threads: requests come on the transaction manager's worker, one at a time; the collection
// forms of Read and Write run the whole request on their caller's thread (a write command
// nests a read in its write that way). The transfer's replies and the held fields have a lock
// of their own; the value cache is the base's.

#include "hartlib/HartDeviceToHostConverter.h"
#include "hartlib/HartExchange.h"
#include "hartlib/HartHostToDeviceConverter.h"

#include "DtmLib/config/ParameterDefinition.h"
#include "DtmLib/data/DataSource.h"

#include "platform/automation/ComVariant.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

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

    // The exchange documents of the commands.
    HartDocuments& Documents() { return _Documents; }

    // The transfer's replies (see above); a transfer begun again starts empty.
    void BeginTransfer() override;
    void EndTransfer() override;
    // One read exchange as the transfer kept it: the exchange's status and, when that is 0, the
    // response.
    struct TransferReply {
        DtmLib::StatusCode exchanged;
        HartResponse response;
    };
    // The kept reply of the command and request bytes when a transfer runs and none of the items
    // has been taken from it; the items are then marked taken. Nothing otherwise.
    std::optional<TransferReply> TakeTransferReply(std::uint16_t command, const std::vector<unsigned char>& request,
                                                   const std::vector<std::wstring>& items);
    // Keeps the reply of an exchange sent for the items (taken from it) while a transfer runs.
    void KeepTransferReply(std::uint16_t command, const std::vector<unsigned char>& request, const TransferReply& reply,
                           const std::vector<std::wstring>& items);

    // Keeps the bytes of a field that a reply carried, of the parameter's type and length, with
    // the value they were read as.
    void KeepHeldField(const DtmLib::ParameterDefinition& parameter, const std::vector<unsigned char>& bytes,
                       const VARIANT& value);
    // The bytes the device gave for the parameter's item when value is the value they were read
    // as (a NaN is the same as any NaN; a value of another type is compared coerced to the type
    // read) and the field has the parameter's type and length; nothing otherwise.
    std::optional<std::vector<unsigned char>> HeldField(const DtmLib::ParameterDefinition& parameter,
                                                        const VARIANT& value) const;
    bool HasHeldField(const std::wstring& item) const;
    void ForgetHeldField(const std::wstring& item);

protected:
    void InitializeDeviceToHostConverters();
    void InitializeHostToDeviceConverters();

    HartConfiguration* ProtocolConfiguration = nullptr;
    std::map<std::uint32_t, DtmLib::StatusCode> StatusCodeTable;  // stays empty
    // Kept for derived sources; not used here.
    std::map<std::wstring, std::wstring> ChangeCounterItems;
    std::map<std::wstring, std::int32_t> ChangeCounterValues;

private:
    struct KeptReply {
        TransferReply reply;
        std::set<std::wstring> taken;
    };
    void ForgetTransferReplies();

    HartDocuments _Documents;
    DeviceToHostConverterTable _DeviceToHostTable;
    HostToDeviceConverterTable _HostToDeviceTable;
    mutable std::mutex _TransferLock;
    bool _InTransfer = false;
    std::map<std::pair<std::uint16_t, std::vector<unsigned char>>, KeptReply> _TransferReplies;
    struct Held {
        std::wstring type;
        std::vector<unsigned char> bytes;
        CComVariant value;
    };
    mutable std::mutex _HeldLock;
    std::map<std::wstring, Held> _HeldFields;
};

}  // namespace HartLib
