/*
 * Creates the record information for the whole constant record table on the first lookup of a
 * known name, then answers lookups by table position.
 */
#include "platform/gendtm/DataItemRecords.h"

#include "platform/automation/RecordType.h"

#include <array>

namespace {

RecordDescription Describe(const ItemRecordType& type)
{
    RecordDescription description{type.name, type.guid, type.size, {}};
    for (const ItemRecordField& field : type.fields) {
        description.fields.push_back({field.name, field.vt, field.offset});
    }
    return description;
}

// Both arrays run parallel to kItemRecordTypes, so one index fits all three.
struct ItemRecordInfos {
    std::array<CComPtr<IRecordInfo>, std::size(kItemRecordTypes)> infos;
    std::array<HRESULT, std::size(kItemRecordTypes)> results{};
};

// One record type per item record for the life of the process; record types are immutable.
const ItemRecordInfos& Infos()
{
    // Concurrent first callers wait for this one initialisation; a failed creation stays in
    // results and is not retried.
    static const ItemRecordInfos infos = [] {
        ItemRecordInfos made;
        for (std::size_t i = 0; i < std::size(kItemRecordTypes); ++i) {
            made.results[i] = CreateRecordInfo(Describe(kItemRecordTypes[i]), &made.infos[i]);
        }
        return made;
    }();
    return infos;
}

}  // namespace

HRESULT GetItemRecordInfo(LPCOLESTR recordName, IRecordInfo** recordInfo)
{
    if (recordInfo == nullptr) {
        return E_POINTER;
    }
    *recordInfo = nullptr;
    const ItemRecordType* type = recordName ? FindItemRecordType(recordName) : nullptr;
    if (type == nullptr) {
        return E_FAIL;
    }
    // type points into the table itself, so the subtraction yields its index:
    // "DataItemValueResult", the third entry, gives 2.
    const std::size_t index = static_cast<std::size_t>(type - std::begin(kItemRecordTypes));
    const ItemRecordInfos& infos = Infos();
    if (FAILED(infos.results[index])) {
        return infos.results[index];
    }
    // CopyTo adds a reference for the caller, while the static array keeps its own.
    return infos.infos[index].CopyTo(recordInfo);
}
