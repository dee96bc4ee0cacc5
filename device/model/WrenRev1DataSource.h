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
// Threads: Read and Write run on the transaction manager's worker, one request at a time; the
// reference and the flag are touched only there.

#include "hartlib/HartDataSource.h"

#include <cstdint>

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
    // The next counter value read becomes the reference without expiring the cache.
    bool _Rebaseline = true;
};
