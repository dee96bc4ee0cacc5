/*
 * Reads and writes device items for the DTM, answering each copy item through the device item it
 * stands for and watching the configuration change counter. Read and Write sort a request's items
 * with CopyOf, send a substituted request through ReadDevice or WriteDevice, and hand the results
 * back under the names the caller used. ReadDevice and WriteDevice wrap the HART calls and share
 * _Rebaseline: a write that did not fail sets it, and a counter value taken as reference clears
 * it.
 */
#include "device/model/WrenRev1DataSource.h"

#include "device/model/ItemValues.h"
#include "device/model/LockDeviceCodeLocalReadCommand.h"
#include "device/model/LockDeviceCodeLocalWriteCommand.h"
#include "device/model/RangeWriteCommand.h"
#include "device/model/UpdateRatLocalReadCommand.h"
#include "device/model/UpdateRateLocalTimeReadCommand.h"
#include "device/model/UpdateRateLocalTimeWriteCommand.h"
#include "device/model/UpdateRateLocalWriteCommand.h"
#include "device/model/UpdateRateMethodLocalReadCommand.h"
#include "device/model/UpdateRateMethodLocalWriteCommand.h"
#include "device/model/UpdateRateReadCommand.h"

#include "hartlib/HartExchange.h"

#include "DtmLib/config/DataItemDefinition.h"
#include "DtmLib/data/ItemCopy.h"
#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"

#include <map>
#include <utility>

IMPLEMENT_DYNAMIC(CWrenRev1DataSource, HartLib::HartDataSource)

CWrenRev1DataSource::CWrenRev1DataSource()
{
    ChangeCounterItems[kStaticItemsGroup] = kConfigChangeCounterItem;
    ChangeCounterValues[kStaticItemsGroup] = kNoCounterReference;
}

CWrenRev1DataSource::~CWrenRev1DataSource() = default;

namespace {

// The copy's answer from its device item's read result: the value, or the bit as 0 or 1; the
// device item's status (a failure without value). A device value that is no integer gives a bit
// copy a failure.
DtmLib::ItemValueResult CopyResult(const std::wstring& name, int bit, const DtmLib::ItemValueResult& device)
{
    if (HartLib::IsFailure(device.GetStatus())) {
        return DtmLib::ItemValueResult(name, device.GetStatus());
    }
    if (bit < 0) {
        return DtmLib::ItemValueResult(name, device.GetValueRef(), device.GetStatus(), device.deviceStatus);
    }
    const std::optional<std::int32_t> mask = IntegerValue(device, "CWrenRev1DataSource::Read");
    if (!mask) {
        return DtmLib::ItemValueResult(name, DtmLib::kStatusFailure);
    }
    // The shift is done unsigned, so bit 31 of a negative value also comes out as 1. With the mask
    // 10 (binary 1010), bit 3 gives 1 and bit 2 gives 0.
    const CComVariant value(static_cast<BYTE>((static_cast<std::uint32_t>(*mask) >> bit) & 1U));
    return DtmLib::ItemValueResult(name, value, device.GetStatus(), device.deviceStatus);
}

}  // namespace

// Reads the copy settings from the item's definition; an empty result sends the item down the
// ordinary device path in Read and Write.
std::optional<CWrenRev1DataSource::Copy> CWrenRev1DataSource::CopyOf(const std::wstring& name) const
{
    // A probe: the read or write that follows reports an unknown name.
    return DtmLib::ItemCopyOf(FindCachedItemDefinition(name));
}

// The first pass over the request builds the device request, the second walks the caller's items
// in their own order and picks each answer from the device results. Two bit copies requested
// together with their mask thus cost one device item and yield three results.
DtmLib::StatusCode CWrenRev1DataSource::Read(DtmLib::DtmReadRequest* request)
{
    DTM_SCOPE_TRACE("CWrenRev1DataSource::Read");
    if (request == nullptr) return ReadDevice(request);
    // The request's items with each copy in place of its device item, each device item once.
    DtmLib::DtmReadRequest device;
    std::map<std::wstring, Copy> copies;
    for (const DtmLib::Item& item : request->items) {
        std::optional<Copy> copy = CopyOf(item.GetName());
        const std::wstring& read = copy ? copy->item : item.GetName();
        if (!device.items.Contains(read)) device.items.Add(DtmLib::Item(read));
        // The name in read refers into copy, so the device item has to be added before this move
        // empties it.
        if (copy) copies.emplace(item.GetName(), std::move(*copy));
    }
    if (copies.empty()) return ReadDevice(request);
    const DtmLib::StatusCode status = ReadDevice(&device);
    for (const DtmLib::Item& item : request->items) {
        const std::wstring& name = item.GetName();
        const auto copy = copies.find(name);
        const std::wstring& read = copy != copies.end() ? copy->second.item : name;
        if (!device.results.Contains(read)) continue;
        const DtmLib::ItemValueResult& result = device.results[read];
        if (copy == copies.end()) {
            request->results.Add(result);
            continue;
        }
        const DtmLib::ItemValueResult answer = CopyResult(name, copy->second.bit, result);
        // ReadDevice may have just expired the cache, so the copy's value is stored after it; a
        // failed answer stores nothing.
        if (!HartLib::IsFailure(answer.GetStatus())) UpdateCacheValue(name, CurrentTime(), answer.GetValueRef());
        request->results.Add(answer);
    }
    request->results.deviceStatus = device.results.deviceStatus;
    request->SetStatusCode(status);
    return status;
}

// The HART read comes first, since the counter is checked in the results it brings; a request that
// did not ask for the counter passes unchecked. With reference 7 a counter of 7 changes nothing,
// while 8 expires the group and becomes the reference. With _Rebaseline set, 8 is only taken over.
DtmLib::StatusCode CWrenRev1DataSource::ReadDevice(DtmLib::DtmReadRequest* request)
{
    const DtmLib::StatusCode status = HartLib::HartDataSource::Read(request);
    if (request == nullptr) return status;
    bool referenceTaken = false;
    for (const auto& [group, counterItem] : ChangeCounterItems) {
        if (!request->results.Contains(counterItem)) continue;
        const DtmLib::ItemValueResult& counter = request->results[counterItem];
        if (HartLib::IsFailure(counter.GetStatus())) continue;
        const auto reference = ChangeCounterValues.find(group);
        if (reference == ChangeCounterValues.end()) continue;
        const std::optional<std::int32_t> value = IntegerValue(counter, "CWrenRev1DataSource::Read");
        if (!value) continue;
        if (_Rebaseline || reference->second == kNoCounterReference) {
            reference->second = *value;
            referenceTaken = true;
        } else if (*value != reference->second) {
            DTM_LOG_INFO(L"CWrenRev1DataSource::Read the configuration of " + group +
                         L" changed outside this DTM, the cache expires");
            OnApplicationDataChanged(group);
            // Without the new reference every later read would see the same difference and expire
            // the cache again.
            reference->second = *value;
        }
    }
    // Cleared after the loop, so that one read can renew the reference of every group it brings; a
    // read with no usable counter leaves the flag set for the next one.
    if (referenceTaken) _Rebaseline = false;
    return status;
}

// Sorts the values into ordinary items, whole copies and bit copies, merges the bits into their
// masks, sends one device write and gives each copy the result of its device item. A copy that
// cannot be written does not hold back the others.
DtmLib::StatusCode CWrenRev1DataSource::Write(DtmLib::DtmWriteRequest* request)
{
    DTM_SCOPE_TRACE("CWrenRev1DataSource::Write");
    if (request == nullptr) return WriteDevice(request);
    // Whole copies write their device item; bit copies are gathered per mask.
    DtmLib::DtmWriteRequest device;
    std::map<std::wstring, std::wstring> writes;        // copy -> device item
    std::map<std::wstring, std::map<int, bool>> bits;   // mask -> bit -> set
    std::map<std::wstring, DtmLib::StatusCode> failed;  // copy -> why it is not written
    for (const DtmLib::ItemValue& value : request->values) {
        const std::wstring& name = value.GetName();
        const std::optional<Copy> copy = CopyOf(name);
        if (!copy) {
            device.values.Add(value);
            continue;
        }
        // Noted before any of the exits below, as the last loop tells copies from ordinary items
        // by this map.
        writes[name] = copy->item;
        // The device item's own value in the request wins over its copies.
        if (request->values.Contains(copy->item)) continue;
        if (copy->bit < 0) {
            // When two whole copies name the same device item, the first value in the request is
            // the one sent.
            if (!device.values.Contains(copy->item)) {
                device.values.Add(DtmLib::ItemValue(copy->item, value.GetValueRef()));
            }
            continue;
        }
        const std::optional<std::int32_t> set = IntegerValue(value, "CWrenRev1DataSource::Write");
        if (!set) {
            failed[name] = DtmLib::kStatusFailure;
            continue;
        }
        bits[copy->item][copy->bit] = *set != 0;
    }
    if (writes.empty()) return WriteDevice(request);
    // One read of every mask whose bits change, then the masks with the bits set.
    std::map<std::wstring, DtmLib::StatusCode> maskFailures;
    if (!bits.empty()) {
        DtmLib::DtmReadRequest masks;
        // Writing a mask replaces all its bits, including those that no copy in this request
        // mentions, so the current value is needed. The overall status of this read is dropped
        // because each mask's own result is checked below.
        for (const auto& [mask, changes] : bits) masks.items.Add(DtmLib::Item(mask));
        (void)ReadDevice(&masks);
        for (const auto& [mask, changes] : bits) {
            const DtmLib::ItemValueResult current = masks.results.Contains(mask)
                                                        ? masks.results[mask]
                                                        : DtmLib::ItemValueResult(mask, DtmLib::kStatusFailure);
            const std::optional<std::int32_t> old = HartLib::IsFailure(current.GetStatus())
                                                        ? std::nullopt
                                                        : IntegerValue(current, "CWrenRev1DataSource::Write");
            if (!old) {
                DTM_LOG_ERROR(L"CWrenRev1DataSource::Write the bits of " + mask + L" are not written: its read failed");
                maskFailures[mask] =
                    HartLib::IsFailure(current.GetStatus()) ? current.GetStatus() : DtmLib::kStatusFailure;
                continue;
            }
            auto merged = static_cast<std::uint32_t>(*old);
            for (const auto& [bit, set] : changes) {
                // Example: the mask 5 (binary 0101) with bit 1 set and bit 2 cleared becomes 7,
                // then 3; the other bits stay.
                merged = set ? merged | (1U << bit) : merged & ~(1U << bit);
            }
            CComVariant value(static_cast<int>(merged));
            // The merged value goes back in the type the read gave, for instance a byte for a
            // byte; an empty type is no target for a conversion.
            if (current.GetValueRef().vt != VT_EMPTY) (void)value.ChangeType(current.GetValueRef().vt);
            device.values.Add(DtmLib::ItemValue(mask, value));
        }
    }
    // Nothing is left to send when every copy was rejected above. The success is then only a start
    // value, which the loop below worsens with each copy's failure.
    const DtmLib::StatusCode status = device.values.empty() ? DtmLib::kStatusSuccess : WriteDevice(&device);
    DtmLib::StatusCode worst = status;
    for (const DtmLib::ItemValue& value : request->values) {
        const std::wstring& name = value.GetName();
        const auto copy = writes.find(name);
        if (copy == writes.end()) {
            if (device.results.Contains(name)) request->results.Add(device.results[name]);
            continue;
        }
        // The device item's result (with the device's refusal text) under the copy's name.
        DtmLib::ItemResult result(name, DtmLib::kStatusFailure);
        // The copy's own bad value is looked at first, then its mask's failed read, then the
        // device item's result; if none applies, the failure set above stands.
        if (const auto why = failed.find(name); why != failed.end()) {
            result.SetStatus(why->second);
        } else if (const auto mask = maskFailures.find(copy->second); mask != maskFailures.end()) {
            result.SetStatus(mask->second);
        } else if (device.results.Contains(copy->second)) {
            result = device.results[copy->second];
            result.name = name;
        }
        worst = HartLib::WorseStatus(worst, result.GetStatus());
        if (!HartLib::IsFailure(result.GetStatus())) UpdateCacheValue(name, CurrentTime(), value.GetValueRef());
        request->results.Add(result);
    }
    request->SetStatusCode(worst);
    return worst;
}

// A write by this DTM makes the device count a change too; the flag lets the next counter value
// pass as the new reference instead of expiring the cache. A failed write leaves the flag as it
// was.
DtmLib::StatusCode CWrenRev1DataSource::WriteDevice(DtmLib::DtmWriteRequest* request)
{
    const DtmLib::StatusCode status = HartLib::HartDataSource::Write(request);
    if (!HartLib::IsFailure(status)) _Rebaseline = true;
    return status;
}

// Ties each command name to the MFC runtime class from which its object can be created, after the
// HART layer has registered its own classes.
void CWrenRev1DataSource::RegisterCommandClasses()
{
    HartLib::HartDataSource::RegisterCommandClasses();
    RegisterCommandClass(L"UpdateRateReadCommand", RUNTIME_CLASS(HartLib::UpdateRateReadCommand));
    RegisterCommandClass(L"UpdateRateMethodLocalReadCommand", RUNTIME_CLASS(UpdateRateMethodLocalReadCommand));
    RegisterCommandClass(L"UpdateRateMethodLocalWriteCommand", RUNTIME_CLASS(UpdateRateMethodLocalWriteCommand));
    RegisterCommandClass(L"UpdateRatLocalReadCommand", RUNTIME_CLASS(UpdateRatLocalReadCommand));
    RegisterCommandClass(L"UpdateRateLocalWriteCommand", RUNTIME_CLASS(UpdateRateLocalWriteCommand));
    RegisterCommandClass(L"UpdateRateLocalTimeReadCommand", RUNTIME_CLASS(UpdateRateLocalTimeReadCommand));
    RegisterCommandClass(L"UpdateRateLocalTimeWriteCommand", RUNTIME_CLASS(UpdateRateLocalTimeWriteCommand));
    RegisterCommandClass(L"LockDeviceCodeLocalReadCommand", RUNTIME_CLASS(LockDeviceCodeLocalReadCommand));
    RegisterCommandClass(L"LockDeviceCodeLocalWriteCommand", RUNTIME_CLASS(LockDeviceCodeLocalWriteCommand));
    RegisterCommandClass(L"RangeWriteCommand", RUNTIME_CLASS(RangeWriteCommand));
}

std::int32_t CWrenRev1DataSource::CounterReference(const std::wstring& group) const
{
    const auto found = ChangeCounterValues.find(group);
    return found != ChangeCounterValues.end() ? found->second : kNoCounterReference;
}
