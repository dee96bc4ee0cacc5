/*
 * Answers read and write requests for device items by turning them into HART commands. Both
 * directions sort the items into one batch per command, keyed by command name, run the batches one
 * after the other and merge their results and statuses into the request. Reads try the value cache
 * first; writes check every value before anything is sent, and afterwards expire the cached items
 * that depend on what was written. Two further stores serve the command objects: replies kept for
 * the length of a transfer, and the raw bytes of fields as the device gave them, each behind its
 * own mutex. Initialize has to run before commands are created, because it registers their
 * classes.
 */
#include "hartlib/HartDataSource.h"

#include "hartlib/DeviceStatusReadCommand.h"
#include "hartlib/ExtendedCommands.h"
#include "hartlib/HartConfiguration.h"
#include "hartlib/HartExchange.h"
#include "hartlib/OperationReadCommand.h"
#include "hartlib/ProcessVariableHartCommand.h"
#include "hartlib/ReadCommand.h"
#include "hartlib/StaticValueCommands.h"
#include "hartlib/WriteCommand.h"

#include "DtmLib/config/DataItemDefinition.h"
#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/worker/TransactionManager.h"

#include "platform/automation/ComBstr.h"
#include "platform/gendtm/GenericDtm.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace HartLib {

IMPLEMENT_DYNAMIC(HartDataSource, DtmLib::DataSource)

namespace {

// Why an item is not written, for the user.
constexpr wchar_t kUnknownItemText[] = L"unknown item: the device has no item of this name";
constexpr wchar_t kReadOnlyText[] = L"the item is read-only";
constexpr wchar_t kNoWriteCommandText[] = L"no command writes this item";
constexpr wchar_t kEarlierCommandFailedText[] = L"not written: an earlier command of the write failed";

// The command objects of one request, one per HART command, by command name.
template <class Items>
struct Batch {
    // A batch enters the map only together with its command, so the loops in Read and Write use
    // this pointer without a null check.
    std::unique_ptr<HartCommand> command;
    Items items;
};

// The batch of the command, made on first use; null (logged) when the command cannot be made.
template <class Items>
Batch<Items>* FindOrCreateBatch(std::map<std::wstring, Batch<Items>>& batches, HartDataSource& source,
                                HartCommandDefinition* definition, const char* failure)
{
    // Items that share a command share its batch. If items A and B are both read by one command, A
    // creates the batch and B finds it, so that command's Read is called once with both.
    auto found = batches.find(definition->GetName());
    if (found != batches.end()) {
        return &found->second;
    }
    std::unique_ptr<HartCommand> command(source.CreateCommand(definition));
    if (!command) {
        DTM_LOG_ERROR(failure);
        return nullptr;
    }
    // The map entry is made only after the command exists; indexing the map earlier would leave a
    // batch without a command when creation fails. The returned pointer stays valid while other
    // batches are added, since std::map does not move its elements.
    Batch<Items>& batch = batches[definition->GetName()];
    batch.command = std::move(command);
    return &batch;
}

// Lists the owned converters in the base's look-up table.
template <class Owned, class Converter>
void Publish(const Owned& owned, std::map<std::wstring, Converter*>* table)
{
    // The look-up table holds raw pointers. It is emptied first so that no name from an earlier
    // fill keeps pointing to a converter that has been replaced.
    table->clear();
    for (const auto& [name, converter] : owned) {
        (*table)[name] = converter.get();
    }
}

}  // namespace

HartDataSource::HartDataSource() = default;

HartDataSource::~HartDataSource()
{
    // The base's tables point to converters owned by this class, and these members are destroyed
    // before the base destructor runs. Clearing the tables here keeps dangling pointers out of the
    // base.
    _DeviceToHostConverters.clear();
    _HostToDeviceConverters.clear();
}

void HartDataSource::Initialize()
{
    DTM_SCOPE_TRACE("HartDataSource::Initialize");
    InitializeDeviceToHostConverters();
    InitializeHostToDeviceConverters();
    RegisterCommandClasses();
    // A missing business object does not stop the initialization. The collection form of Write
    // tests for it again and then refuses to write.
    if (!_GenericDtmPtr) {
        DTM_LOG_ERROR("HartDataSource::Initialize _GenericDtmPtr is NULL");
    }
}

void HartDataSource::InitializeDeviceToHostConverters()
{
    DTM_SCOPE_TRACE("HartDataSource::InitializeDeviceToHostConverters");
    // The owning table is filled first, because Publish copies out pointers to the converters it
    // holds. Calling this again destroys the earlier converters and publishes the new ones.
    _DeviceToHostTable = CreateDeviceToHostConverters();
    Publish(_DeviceToHostTable, &_DeviceToHostConverters);
}

void HartDataSource::InitializeHostToDeviceConverters()
{
    DTM_SCOPE_TRACE("HartDataSource::InitializeHostToDeviceConverters");
    _HostToDeviceTable = CreateHostToDeviceConverters();
    Publish(_HostToDeviceTable, &_HostToDeviceConverters);
}

void HartDataSource::RegisterCommandClasses()
{
    // The strings are the class names that command definitions refer to, so a changed name here
    // must be changed in the configuration as well.
    RegisterCommandClass(L"ReadCommand", RUNTIME_CLASS(ReadCommand));
    RegisterCommandClass(L"OperationReadCommand", RUNTIME_CLASS(OperationReadCommand));
    RegisterCommandClass(L"ProcessVariableHartCommand", RUNTIME_CLASS(ProcessVariableHartCommand));
    RegisterCommandClass(L"StaticValueReadCommand", RUNTIME_CLASS(StaticValueReadCommand));
    RegisterCommandClass(L"TwoByteReadCommand", RUNTIME_CLASS(TwoByteReadCommand));
    RegisterCommandClass(L"WriteCommand", RUNTIME_CLASS(WriteCommand));
    RegisterCommandClass(L"TwoByteWriteCommand", RUNTIME_CLASS(TwoByteWriteCommand));
    RegisterCommandClass(L"StaticValueWriteCommand", RUNTIME_CLASS(StaticValueWriteCommand));
    RegisterCommandClass(L"DeviceStatusReadCommand", RUNTIME_CLASS(DeviceStatusReadCommand));
}

void HartDataSource::RegisterCommandClass(const std::wstring& className, CRuntimeClass* runtimeClass)
{
    // A name registered again replaces the earlier class, so a derived source can put its own
    // class behind an existing name.
    _CommandClasses[className] = runtimeClass;
}

HartCommand* HartDataSource::CreateCommand(HartCommandDefinition* definition)
{
    DtmLib::DtmCommand* created = DtmLib::DataSource::CreateCommand(definition);
    if (created == nullptr) {
        return nullptr;
    }
    // The registry accepts any runtime class, so the kind is tested before the cast below. An
    // object of another kind is deleted here, since the caller only gets null and could not free
    // it.
    if (!created->IsKindOf(RUNTIME_CLASS(HartCommand))) {
        delete created;
        return nullptr;
    }
    auto* command = static_cast<HartCommand*>(created);
    command->SetDataSource(this);  // response names come from the shared table
    return command;
}

void HartDataSource::SetProtocolConfiguration(DtmLib::DtmConfiguration* configuration)
{
    // A null pointer or a configuration of another class clears the member. Read and Write then
    // find no command, and the items that need one get kStatusNoDefinition.
    ProtocolConfiguration = configuration != nullptr && configuration->IsKindOf(RUNTIME_CLASS(HartConfiguration))
                                ? static_cast<HartConfiguration*>(configuration)
                                : nullptr;
}

long HartDataSource::LookupStatusCode(int code)
{
    // The table is keyed by unsigned codes, so a negative code is looked up by its 32-bit pattern:
    // -1 becomes 4294967295.
    const auto found = StatusCodeTable.find(static_cast<std::uint32_t>(code));
    return static_cast<long>(found != StatusCodeTable.end() ? found->second.GetCode()
                                                            : DtmLib::kStatusFailure.GetCode());
}

// The key is ignored because the whole cache expires, whichever entry changed.
void HartDataSource::OnApplicationDataChanged(std::wstring) { ExpireAllCache(); }

DtmLib::StatusCode HartDataSource::ExecuteCommand(const std::wstring& invokeId, const std::wstring& request,
                                                  std::optional<std::wstring>* response)
{
    if (_TransactionManager == nullptr) {
        DTM_LOG_ERROR("HartDataSource::ExecuteCommand no transaction manager");
        return DtmLib::kStatusFailure;
    }
    // The manager takes pointers to writable text, so it is given local copies and the caller's
    // strings stay unchanged.
    std::wstring id = invokeId;
    std::wstring text = request;
    BSTR answer = nullptr;
    const DtmLib::StatusCode status = _TransactionManager->ExecuteCommand(id.data(), text.data(), &answer);
    if (answer != nullptr) {
        if (response != nullptr) {
            *response = wren::BstrToWString(answer);
        }
        // The answer string belongs to this method once the call returns; it is freed even when
        // the caller did not ask for the response.
        SysFreeString(answer);
    }
    return status;
}

int HartDataSource::UpdateResultFromCache(const std::wstring& itemName, DtmLib::ItemValueResultCollection& results)
{
    DTM_SCOPE_TRACE("HartDataSource::UpdateResultFromCache");
    const DtmLib::DataItemDefinition* definition = FindItemDefinition(itemName);
    if (definition == nullptr) {
        DTM_LOG_ERROR(L"HartDataSource::Read : dataItemDefinition null for item " << itemName);
        return 0;
    }
    // Such an item comes from the application and is never requested from the device, so its
    // cached value is used whatever its age.
    if (definition->GetStorageType() == DtmLib::DataItemStorageType::ApplicationRequest) {
        if (IsInCache(itemName)) {
            results.Add(DtmLib::ItemValueResult(itemName, GetCachedValue(itemName), DtmLib::kStatusSuccess));
        } else {
            const CComVariant value(definition->GetDefaultValue().c_str());
            results.Add(DtmLib::ItemValueResult(itemName, value, DtmLib::kStatusSuccess));
            // The default is stored as well, so the next read finds it in the cache. It is held as
            // text, because the variant is built from a string.
            UpdateCacheValue(itemName, CurrentTime(), value);
        }
        return 1;
    }
    // All three conditions are needed: the definition allows caching, a value is present, and it
    // is younger than the item's own expiry time. Otherwise 0 sends the caller on to the device.
    if (definition->IsCachable() && IsInCache(itemName) && !IsCacheExpired(itemName, definition->GetCacheExpiry())) {
        results.Add(DtmLib::ItemValueResult(itemName, GetCachedValue(itemName), DtmLib::kStatusSuccess));
        return 1;
    }
    return 0;
}

DtmLib::StatusCode HartDataSource::Read(DtmLib::DtmReadRequest* request)
{
    DTM_SCOPE_TRACE("HartDataSource::Read");
    if (request == nullptr) {
        return DtmLib::kStatusBadRequest;
    }
    DtmLib::StatusCode status = DtmLib::kStatusSuccess;
    const DtmLib::ItemCollection items = request->GetItems();
    if (items.empty()) {
        DTM_LOG_ERROR("HartDataSource::Read : Items to read is 0");
    }
    // Items the cache could not answer are collected here first; nothing is sent until the whole
    // request has been sorted.
    std::map<std::wstring, Batch<DtmLib::ItemCollection>> batches;
    for (const DtmLib::Item& item : items) {
        const std::wstring& name = item.GetName();
        if (UpdateResultFromCache(name, request->results) == 1) {
            continue;
        }
        HartCommandDefinition* command =
            ProtocolConfiguration != nullptr ? ProtocolConfiguration->GetReadCommandDefinition(name) : nullptr;
        if (command == nullptr) {
            DTM_LOG_ERROR(L"HartDataSource::Read : Read Command Not found for Item " << name);
            request->results.Add(DtmLib::ItemValueResult(name, kStatusNoDefinition));
            continue;
        }
        auto* batch = FindOrCreateBatch(batches, *this, command, "HartDataSource::Read failed to create HartCommand");
        if (batch == nullptr) {
            request->results.Add(DtmLib::ItemValueResult(name, DtmLib::kStatusFailure));
            continue;
        }
        batch->items.Add(item);
    }
    for (auto& [name, batch] : batches) {
        // A command may answer more than it was given (the other items of its reply, the items
        // a status is computed from): the request takes the asked items, each once.
        DtmLib::ItemValueResultCollection answered;
        // The device status is passed through the batches in turn: each command starts with what
        // the previous one left, and the request takes it back after the batch.
        answered.deviceStatus = request->results.deviceStatus;
        const DtmLib::StatusCode read = batch.command->Read(batch.items, answered);
        status = WorseStatus(status, read);
        for (const DtmLib::Item& item : batch.items) {
            const auto found = answered.GetIndex().find(item.GetName());
            if (found != answered.GetIndex().end()) {
                request->results.Add(found->second);
                continue;
            }
            DTM_LOG_ERROR(L"HartDataSource::Read : no result for the item " << item.GetName());
            // An item without a result takes the status of the failed command. If the command
            // reported no failure but left the item out, the item gets kStatusFailure and the
            // request's status is worsened accordingly.
            const DtmLib::StatusCode missing = IsFailure(read) ? read : DtmLib::kStatusFailure;
            request->results.Add(DtmLib::ItemValueResult(item.GetName(), missing));
            status = WorseStatus(status, missing);
        }
        request->results.deviceStatus = answered.deviceStatus;
    }
    request->SetStatusCode(status);
    return status;
}

DtmLib::StatusCode HartDataSource::Read(DtmLib::ItemCollection& items, DtmLib::ItemValueResultCollection& results)
{
    DTM_SCOPE_TRACE("HartDataSource::Read");
    DtmLib::DtmReadRequest request;
    request.items = items;
    // The caller's results are copied in before the read and copied back after it, so new results
    // are added to those already there and the device status carries over.
    request.results = results;
    const DtmLib::StatusCode status = Read(&request);
    results = request.results;
    return status;
}

DtmLib::StatusCode HartDataSource::Write(DtmLib::DtmWriteRequest* request)
{
    DTM_SCOPE_TRACE("HartDataSource::Write");
    if (request == nullptr) {
        return DtmLib::kStatusBadRequest;
    }
    DtmLib::StatusCode status = DtmLib::kStatusSuccess;
    const DtmLib::ItemValueCollection values = request->GetValues();
    DtmLib::ItemResultCollection results;
    if (values.empty()) {
        DTM_LOG_ERROR("HartDataSource::Write : Items to read is 0");
    }
    // The write runs in stages: sort the values into batches, ask each command whether it refuses
    // a value, and only then send. The early return between the last two stages guarantees that no
    // write command has run when a value is refused.
    std::map<std::wstring, Batch<DtmLib::ItemValueCollection>> batches;
    for (const DtmLib::ItemValue& value : values) {
        const std::wstring& name = value.GetName();
        const DtmLib::DataItemDefinition* definition = FindItemDefinition(name);
        if (definition == nullptr) {
            DTM_LOG_ERROR(L"HartDataSource::Write : dataItemDefinition null for item " << name);
            results.Add(DtmLib::ItemResult(name, kStatusNoDefinition, CComBSTR(kUnknownItemText)));
            continue;
        }
        // The cache is where such an item lives, as UpdateResultFromCache serves it from there, so
        // storing the value completes the write and no command is looked up.
        if (definition->GetStorageType() == DtmLib::DataItemStorageType::ApplicationRequest) {
            UpdateCacheValue(name, CurrentTime(), value.GetValueRef());
            results.Add(DtmLib::ItemResult(name, DtmLib::kStatusSuccess));
            continue;
        }
        HartCommandDefinition* command =
            ProtocolConfiguration != nullptr ? ProtocolConfiguration->GetWriteCommandDefinition(name) : nullptr;
        if (command == nullptr) {
            DTM_LOG_ERROR(L"HartDataSource::Write : Write Command Not found for Item " << name);
            // The access attribute only selects the text shown to the user; the status is the same
            // in both cases.
            const bool readOnly = definition->GetAttribute(L"access") == L"Read";
            results.Add(DtmLib::ItemResult(name, kStatusNoDefinition,
                                           CComBSTR(readOnly ? kReadOnlyText : kNoWriteCommandText)));
            continue;
        }
        auto* batch = FindOrCreateBatch(batches, *this, command, "HartDataSource::Write failed to create HartCommand");
        if (batch == nullptr) {
            results.Add(DtmLib::ItemResult(name, DtmLib::kStatusFailure));
            continue;
        }
        batch->items.Add(value);
    }
    // Every value is checked before the first command goes out: a write that would stop at a
    // refused value does not leave the values before it written.
    std::vector<std::wstring> refused;
    for (auto& [name, batch] : batches) {
        for (const DtmLib::ItemValue& value : batch.items) {
            // An empty text means the value is accepted. The loop goes on after a refusal, so the
            // user learns of all refused values at once and not just the first.
            const std::wstring refusal = batch.command->WriteValueRefusal(value);
            if (refusal.empty()) continue;
            DTM_LOG_ERROR(L"HartDataSource::Write : " << value.GetName() << L" refused: " << refusal);
            refused.push_back(value.GetName());
            results.Add(DtmLib::ItemResult(value.GetName(), kStatusConversionFailed, CComBSTR(refusal.c_str())));
        }
    }
    if (!refused.empty()) {
        std::wstring names;
        // Joins the names with commas: if A and B are refused, every other item in the batches
        // gets "not written: the value of A, B was refused".
        for (const std::wstring& name : refused) names += (names.empty() ? L"" : L", ") + name;
        const CComBSTR message((L"not written: the value of " + names + L" was refused").c_str());
        for (auto& [name, batch] : batches) {
            for (const DtmLib::ItemValue& value : batch.items) {
                // Refused items already have a result with their own reason, so only the remaining
                // ones get the shared message.
                if (std::find(refused.begin(), refused.end(), value.GetName()) == refused.end()) {
                    results.Add(DtmLib::ItemResult(value.GetName(), DtmLib::kStatusFailure, message));
                }
            }
        }
        batches.clear();
        request->results = results;
        request->SetStatusCode(kStatusConversionFailed);
        return kStatusConversionFailed;
    }
    bool stopped = false;
    // The batches run in the sort order of their command names, not in the order of the request.
    // Names sort as text, so "10" would run before "9". This order also decides which items stay
    // unwritten after a failure.
    for (auto& [name, batch] : batches) {
        if (stopped) {
            // An earlier command failed: these items are not written.
            const CComBSTR message(kEarlierCommandFailedText);
            for (const DtmLib::ItemValue& value : batch.items) {
                results.Add(DtmLib::ItemResult(value.GetName(), DtmLib::kStatusFailure, message));
            }
            continue;
        }
        const DtmLib::StatusCode written = batch.command->Write(batch.items, results);
        // What the transfer read before may have changed.
        ForgetTransferReplies();
        status = WorseStatus(status, written);
        // Only a failure stops the remaining batches; any other status is merged into the total
        // and the next command still runs.
        stopped = IsFailure(written);
    }
    batches.clear();
    // Runs once all batches are done, because it needs each item's own result to tell written
    // items from failed ones.
    RefreshRelationsWriteResult(results);
    request->results = results;
    request->SetStatusCode(status);
    return status;
}

DtmLib::StatusCode HartDataSource::Write(DtmLib::ItemValueCollection& values, DtmLib::ItemResultCollection& results)
{
    DTM_SCOPE_TRACE("HartDataSource::Write");
    if (!_GenericDtmPtr) {
        DTM_LOG_ERROR("HartDataSource::Write _GenericDtmPtr is NULL");
        return DtmLib::kStatusFailure;
    }
    // The flag is the integer 1. The outcome of setting it is discarded, so the write goes ahead
    // even if the business object does not take it.
    VARIANT flag;
    VariantInit(&flag);
    flag.vt = VT_I4;
    flag.lVal = 1;
    VARIANT_BOOL found = VARIANT_FALSE;
    (void)_GenericDtmPtr->SetApplicationData(CComBSTR(kWriteFromDtmKey), flag, &found);
    DtmLib::DtmWriteRequest request;
    request.values = values;
    request.results = results;
    const DtmLib::StatusCode status = Write(&request);
    results = request.results;
    return status;
}

void HartDataSource::BeginTransfer()
{
    // The flag and the replies change under one lock, so a reply cannot be kept between setting
    // the flag and clearing the map.
    const std::lock_guard lock(_TransferLock);
    _InTransfer = true;
    _TransferReplies.clear();
}

void HartDataSource::EndTransfer()
{
    const std::lock_guard lock(_TransferLock);
    _InTransfer = false;
    _TransferReplies.clear();
}

void HartDataSource::ForgetTransferReplies()
{
    const std::lock_guard lock(_TransferLock);
    // The transfer itself stays active: replies read after this point are kept again.
    _TransferReplies.clear();
}

std::optional<HartDataSource::TransferReply> HartDataSource::TakeTransferReply(
    std::uint16_t command, const std::vector<unsigned char>& request, const std::vector<std::wstring>& items)
{
    const std::lock_guard lock(_TransferLock);
    if (!_InTransfer) {
        return std::nullopt;
    }
    // The request bytes are part of the key, so the same command sent with different request data
    // has a reply of its own.
    const auto found = _TransferReplies.find({command, request});
    if (found == _TransferReplies.end()) {
        return std::nullopt;
    }
    // Example: a read for A is sent and its reply kept with A taken. A read for B with the same
    // bytes is answered from it, and B is then taken too. A second read for A finds it taken and
    // goes to the device. One taken item is enough to refuse the whole list, and a refused list
    // marks nothing.
    for (const std::wstring& item : items) {
        if (found->second.taken.count(item) != 0) {
            return std::nullopt;
        }
    }
    found->second.taken.insert(items.begin(), items.end());
    return found->second.reply;
}

void HartDataSource::KeepTransferReply(std::uint16_t command, const std::vector<unsigned char>& request,
                                       const TransferReply& reply, const std::vector<std::wstring>& items)
{
    const std::lock_guard lock(_TransferLock);
    if (!_InTransfer) {
        return;
    }
    // An entry under the same key is replaced as a whole, so a fresh reply starts with only the
    // items it was sent for as taken.
    _TransferReplies[{command, request}] = KeptReply{reply, std::set<std::wstring>(items.begin(), items.end())};
}

namespace {

// Only the two floating-point types can hold a NaN; a variant of any other type gives false.
bool IsNaN(const VARIANT& value)
{
    return (value.vt == VT_R4 && std::isnan(value.fltVal)) || (value.vt == VT_R8 && std::isnan(value.dblVal));
}

// Whether value is the value held, compared in the held value's type.
bool SameAsHeld(const VARIANT& value, const CComVariant& held)
{
    // Objects and empty variants have no plain value to compare, so they never match and the field
    // is encoded from its value.
    if (value.vt == VT_UNKNOWN || value.vt == VT_DISPATCH || value.vt == VT_EMPTY) return false;
    CComVariant given(value);
    // A value of another type is converted first: the integer 5 matches a held float 5.0. A text
    // that cannot be converted to the held type does not match.
    if (given.vt != held.vt && FAILED(VariantChangeType(&given, &given, 0, held.vt))) return false;
    // A NaN compares unequal to itself, so it needs its own test. Two NaNs match whatever their
    // bits; a NaN and a number do not.
    if (IsNaN(held) || IsNaN(given)) return IsNaN(held) && IsNaN(given);
    return given == held;
}

}  // namespace

void HartDataSource::KeepHeldField(const DtmLib::ParameterDefinition& parameter,
                                   const std::vector<unsigned char>& bytes, const VARIANT& value)
{
    // A field that carries part of its bytes (a bit, a masked part) is no field a request sends.
    if (parameter.GetBitmask() != 0 || parameter.GetShiftRight() != 0 || parameter.GetBitPosition() > 0 ||
        parameter.GetType() == L"Bit" || !parameter.GetProcessItemName().empty() || value.vt == VT_EMPTY) {
        return;
    }
    const std::lock_guard lock(_HeldLock);
    // The newest reply replaces what was held under the name. The type is stored with the bytes so
    // that HeldField can turn down a parameter of the same name that is encoded differently.
    _HeldFields[parameter.GetName()] = Held{parameter.GetType(), bytes, CComVariant(value)};
}

std::optional<std::vector<unsigned char>> HartDataSource::HeldField(const DtmLib::ParameterDefinition& parameter,
                                                                    const VARIANT& value) const
{
    const std::lock_guard lock(_HeldLock);
    const auto found = _HeldFields.find(parameter.GetName());
    // The held bytes must fit the field being sent. Four bytes held for a parameter of length 3
    // give nothing, even if the value matches.
    if (found == _HeldFields.end() || found->second.type != parameter.GetType() ||
        found->second.bytes.size() != static_cast<std::size_t>(parameter.GetLength()) ||
        !SameAsHeld(value, found->second.value)) {
        return std::nullopt;
    }
    return found->second.bytes;
}

bool HartDataSource::HasHeldField(const std::wstring& item) const
{
    const std::lock_guard lock(_HeldLock);
    // Tells only that something is held under the name; HeldField may still return nothing because
    // of the type, the length or the value.
    return _HeldFields.count(item) != 0;
}

void HartDataSource::ForgetHeldField(const std::wstring& item)
{
    const std::lock_guard lock(_HeldLock);
    // Erasing a name that is not held does nothing, so callers need not ask HasHeldField first.
    _HeldFields.erase(item);
}

void HartDataSource::RefreshRelationsWriteResult(const DtmLib::ItemResultCollection& results)
{
    for (const DtmLib::ItemResult& result : results) {
        // An item whose write failed leaves the cached values related to it as they are.
        if (IsFailure(result.GetStatus())) {
            continue;
        }
        DtmLib::DataItemDefinition* definition = FindItemDefinition(result.GetName());
        if (definition == nullptr) {
            DTM_LOG_ERROR(L"HartDataSource::Read : dataItemDefinition null for item " << result.GetName());
            continue;
        }
        // The expired items are then no longer answered by the expiry check in
        // UpdateResultFromCache, so their next read goes to the device.
        ExpireRefreshItems(definition);
    }
}

}  // namespace HartLib
