#pragma once
// CWrenRev1DataSource: the online data source of the Wren device DTM. It is the HART data
// source with the device's own command classes (the update-rate commands) and with detection of
// configuration changes made outside this DTM: the device counts its configuration changes in
// "config_change_counter", which the device screens read with their items. When a read brings a
// counter value other than the one last taken as reference, and this DTM has not written to the
// device since, someone else changed the device and the whole value cache is expired, so that
// later reads ask the device again. The read that noticed keeps its results.
//
// The first counter read, and the first one after a write that did not fail (a warning counts as
// success), only takes the value as the new reference. A counter read that failed, or a value
// that is no integer (logged), changes nothing.
//
// Offline copies: an item whose definition says copyOf="device_item" (and copyBit="n" for a bit
// of a mask) is a DTM-side copy that the offline data set holds for a download. While connected
// it stands for its device item: a read of copies reads their device items through their HART
// commands (each device item once per request, so all bit copies of one mask take one read) and
// answers each copy with the device item's value, or bit n of it as 0 or 1; a device item whose
// read failed gives its copies its status and no value. A write of copies writes their device
// items (a download writes the chosen copies from the offline data set to the device): the bits
// of one mask are set into the mask's current value, read first, and written as one value; a
// device item written in the same request keeps its own value. Like a device item's, the value a
// copy last read or wrote is kept in the value cache (an upload's end stores the cache in the
// offline data set), but a read never answers a copy from the cache: it shows what the device
// holds.
//
// Threads: Read and Write run on the transaction manager's worker, one request at a time; the
// reference and the flag are touched only there.

#include "hartlib/HartDataSource.h"

#include "DtmLib/data/ItemCopy.h"

#include <cstdint>
#include <optional>
#include <string>

// The group of items that the configuration change counter watches, and its counter.
inline constexpr wchar_t kStaticItemsGroup[] = L"HART_STATIC";
inline constexpr wchar_t kConfigChangeCounterItem[] = L"config_change_counter";
// No reference taken yet.
inline constexpr std::int32_t kNoCounterReference = -1;

class CWrenRev1DataSource : public HartLib::HartDataSource {
    DECLARE_DYNAMIC(CWrenRev1DataSource)

public:
    CWrenRev1DataSource();
    ~CWrenRev1DataSource() override;

    // The HART read, then the counter check; returns the read's status unchanged.
    [[nodiscard]] DtmLib::StatusCode Read(DtmLib::DtmReadRequest* request) override;
    using HartLib::HartDataSource::Read;
    // The HART write; one that did not fail makes the next counter value the reference. Returns
    // the write's status unchanged.
    [[nodiscard]] DtmLib::StatusCode Write(DtmLib::DtmWriteRequest* request) override;
    using HartLib::HartDataSource::Write;
    // The HART layer's classes, then the seven update-rate commands.
    void RegisterCommandClasses() override;

    // The reference counter value of a group; kNoCounterReference when none is held.
    std::int32_t CounterReference(const std::wstring& group) const;

private:
    // What an item copies: its device item, and the bit of it (-1: the whole value).
    using Copy = DtmLib::ItemCopy;
    std::optional<Copy> CopyOf(const std::wstring& name) const;
    // The HART read and the counter check, for requests without copies.
    DtmLib::StatusCode ReadDevice(DtmLib::DtmReadRequest* request);
    // The HART write and the new reference, for requests without copies.
    DtmLib::StatusCode WriteDevice(DtmLib::DtmWriteRequest* request);

    // The next counter value read becomes the reference without expiring the cache.
    bool _Rebaseline = true;
};
