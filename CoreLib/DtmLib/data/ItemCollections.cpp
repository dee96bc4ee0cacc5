/*
 * Carries the four item collections into and out of SAFEARRAYs of records, and holds the appending
 * and subsetting built on their list and index. Outbound, ToRecordArray checks the record
 * description, creates a vector as long as the list and puts one temporary record per element into
 * it. Inbound, FromRecordArray checks the array's shape, walks its raw data and hands each named
 * record to a callback that adds an element. The public conversion methods supply only the record
 * type, the log texts and the field mapping. Small owner classes release the record, the array and
 * the data access on every path, because filling or adding can throw.
 */
#include "DtmLib/data/ItemCollections.h"

#include "DtmLib/logging/DtmLogger.h"

#include "platform/automation/ComSupport.h"
#include "platform/automation/RecordInfo.h"
#include "platform/gendtm/DataItemRecords.h"

#include <cstring>
#include <string>
#include <utility>

namespace DtmLib {

namespace {

// A new BSTR copy of a name; throws _com_error(E_OUTOFMEMORY) when it cannot be allocated.
BSTR NameToBstr(const std::wstring& name)
{
    BSTR text = SysAllocStringLen(name.data(), static_cast<UINT>(name.size()));
    if (text == nullptr) {
        _com_issue_error(E_OUTOFMEMORY);
    }
    return text;
}

// Frees what a temporary record holds, whatever happens to the conversion.
template <class Record>
class TemporaryRecord {
public:
    // The record must be valid to free from the start: if filling throws halfway, the destructor
    // still runs Free over the fields not yet set.
    TemporaryRecord() { Clear(); }
    ~TemporaryRecord() { static_cast<void>(Free()); }
    TemporaryRecord(const TemporaryRecord&) = delete;
    TemporaryRecord& operator=(const TemporaryRecord&) = delete;

    Record* operator->() { return &m_record; }
    Record* get() { return &m_record; }
    // Releases the record's strings and value and zeroes it; the result of clearing the value.
    HRESULT Free()
    {
        HRESULT hr = S_OK;
        SysFreeString(m_record.name);
        // The requires tests let one template serve record types with and without a value or
        // message; for a type without a value the result stays S_OK.
        if constexpr (requires { m_record.value; }) {
            hr = VariantClear(&m_record.value);
        }
        if constexpr (requires { m_record.message; }) {
            SysFreeString(m_record.message);
        }
        // Zeroing after the release makes a second Free harmless. ToRecordArray calls Free itself
        // and the destructor calls it again, then meeting null strings and an empty VARIANT.
        Clear();
        return hr;
    }

private:
    void Clear()
    {
        std::memset(static_cast<void*>(&m_record), 0, sizeof m_record);
        if constexpr (requires { m_record.value; }) {
            VariantInit(&m_record.value);
        }
    }

    Record m_record;
};

// Owns a SAFEARRAY until it is handed out.
class ArrayOwner {
public:
    explicit ArrayOwner(SAFEARRAY* array) : m_array(array) {}
    ~ArrayOwner()
    {
        if (m_array != nullptr) static_cast<void>(SafeArrayDestroy(m_array));
    }
    ArrayOwner(const ArrayOwner&) = delete;
    ArrayOwner& operator=(const ArrayOwner&) = delete;
    SAFEARRAY* get() const { return m_array; }
    // Gives up ownership: the member becomes null, so the destructor no longer destroys the array
    // the caller now holds.
    SAFEARRAY* Release() { return std::exchange(m_array, nullptr); }

private:
    SAFEARRAY* m_array;
};

// Keeps the array's data accessible while it is in scope.
class DataAccess {
public:
    // A successful access locks the array and must be paired with exactly one unaccess, so the
    // result is kept for the destructor to test.
    explicit DataAccess(SAFEARRAY* array) : m_array(array) { m_result = SafeArrayAccessData(array, &m_data); }
    ~DataAccess()
    {
        if (SUCCEEDED(m_result)) static_cast<void>(SafeArrayUnaccessData(m_array));
    }
    DataAccess(const DataAccess&) = delete;
    DataAccess& operator=(const DataAccess&) = delete;
    HRESULT Result() const { return m_result; }
    const unsigned char* Data() const { return static_cast<const unsigned char*>(m_data); }

private:
    SAFEARRAY* m_array;
    void* m_data = nullptr;
    HRESULT m_result;
};

// The array of records of one collection, or null. fill(element, record) fills a zeroed
// record from an element; clearFailed is logged when the temporary value cannot be cleared
// (null: not logged).
template <class Record, class Collection, class Fill>
SAFEARRAY* ToRecordArray(const Collection& collection, IRecordInfo* recordInfo, const char* className,
                         const char* clearFailed, Fill fill)
{
    if (recordInfo == nullptr) {
        DTM_LOG_ERROR(std::string(" ") + className + "::ToSafeArray RecordInfo Null ");
        return nullptr;
    }
    ULONG recordSize = 0;
    // SafeArrayPutElement copies as many bytes and fields as recordInfo describes. If that
    // differed from the size of Record, it would read past the temporary or misplace fields.
    if (FAILED(recordInfo->GetSize(&recordSize)) || recordSize != sizeof(Record)) {
        DTM_LOG_ERROR(std::string(" ") + className +
                      "::ToSafeArray RecordInfo does not describe the record, size = " + std::to_string(recordSize));
        return nullptr;
    }
    // The lower bound is 0, which is why the index below starts at 0. An empty collection asks for
    // a vector of zero elements, not for null.
    ArrayOwner array(
        SafeArrayCreateVectorEx(VT_RECORD, 0, static_cast<ULONG>(collection.GetList().size()), recordInfo));
    if (array.get() == nullptr) {
        return nullptr;
    }
    LONG index = 0;
    for (const auto& element : collection.GetList()) {
        TemporaryRecord<Record> record;
        // May throw when a string or value cannot be copied; the record and the unfinished array
        // are then released by their owners as the exception passes.
        fill(element, *record.get());
        // The array receives its own copy of the record, strings and value included, so the
        // temporary keeps ownership of what fill put in and has to free it.
        static_cast<void>(SafeArrayPutElement(array.get(), &index, record.get()));
        // Freed here and not left to the destructor, because only this call lets the result of
        // VariantClear be seen and logged.
        if (FAILED(record.Free()) && clearFailed != nullptr) {
            DTM_LOG_ERROR(clearFailed);
        }
        ++index;
    }
    return array.Release();
}

// Adds one element per named record of the array to collection. add(record) builds and adds
// the element; skipped(record) is called for a record without a name.
template <class Record, class Add, class Skipped>
HRESULT FromRecordArray(SAFEARRAY* array, const char* className, std::size_t collectionSize, Add add, Skipped skipped)
{
    if (array == nullptr) {
        return kNullArrayError;
    }
    // These starting bounds describe an empty array: if neither bound can be read, count becomes
    // -1 - 0 + 1 = 0 and no record is touched.
    LONG lower = 0;
    LONG upper = -1;
    static_cast<void>(SafeArrayGetLBound(array, 1, &lower));
    static_cast<void>(SafeArrayGetUBound(array, 1, &upper));
    const DataAccess access(array);
    // The pointer starts as null, so a failed access that never set it also ends here with
    // kNullArrayError.
    if (access.Data() == nullptr) {
        return kNullArrayError;
    }
    if (FAILED(access.Result())) {
        DTM_LOG_ERROR(std::string(" ") + className +
                      "::FromSafeArray SafeArrayAccessData Failed hr = " + std::to_string(access.Result()) + " " +
                      className + "::FromSafeArray : Item Collection size is " + std::to_string(collectionSize) + "\n");
        return access.Result();
    }
    VARTYPE type = VT_EMPTY;
    // The loop below steps through raw memory in units of sizeof(Record), which is valid only for
    // a one-dimensional array of records of exactly that size.
    if (SafeArrayGetDim(array) != 1 || FAILED(SafeArrayGetVartype(array, &type)) || type != VT_RECORD ||
        SafeArrayGetElemsize(array) != sizeof(Record)) {
        DTM_LOG_ERROR(std::string(" ") + className +
                      "::FromSafeArray array is not a vector of its records, hr = " + std::to_string(E_INVALIDARG));
        return E_INVALIDARG;
    }
    // Computed in 64 bits because the difference of two LONG bounds can overflow 32 bits. Bounds 5
    // and 7 give 3 records; bounds 0 and -1 give none.
    const std::int64_t count = static_cast<std::int64_t>(upper) - lower + 1;
    for (std::int64_t k = 0; k < count; ++k) {
        // The data pointer addresses the first element whatever the lower bound is, so k counts
        // from 0. The record still belongs to the array; add has to copy what it keeps.
        const auto& record = *reinterpret_cast<const Record*>(access.Data() + k * sizeof(Record));
        // Only a null name is skipped. A zero-length BSTR that is not null goes to add like any
        // other name.
        if (record.name == nullptr) {
            skipped(record);
            continue;
        }
        add(record);
    }
    return S_OK;
}

// Used by the collections that pass over nameless records silently.
constexpr auto kNothingLogged = [](const auto&) {};

}  // namespace

// ItemCollection

void ItemCollection::Append(const ItemCollection& other)
{
    // Adding to the list while iterating over it would invalidate the iterators, so appending to
    // itself goes through a copy: a, b becomes a, b, a, b. The nested call sees a different object
    // and does not come back here.
    if (&other == this) {
        const ItemCollection copy = other;
        Append(copy);
        return;
    }
    // Add keeps the index in step with the list, so for a name held by both collections the index
    // then gives the last element of other with that name.
    for (const Item& item : other.m_list) {
        Add(item);
    }
}

SAFEARRAY* ItemCollection::ToSafeArray(const ItemCollection& collection, IRecordInfo* recordInfo)
{
    return ToRecordArray<DataItem>(collection, recordInfo, "ItemCollection", nullptr,
                                   [](const Item& item, DataItem& record) { record.name = NameToBstr(item.name); });
}

// What the collection already holds stays, and its size is passed only for the log text. The error
// returns all come before the first Add, so they leave it unchanged.
HRESULT ItemCollection::FromSafeArray(SAFEARRAY* array, ItemCollection& collection)
{
    return FromRecordArray<DataItem>(
        array, "ItemCollection", collection.size(),
        [&](const DataItem& record) { collection.Add(Item(wren::BstrToWString(record.name))); }, kNothingLogged);
}

// ItemValueCollection

SAFEARRAY* ItemValueCollection::ToSafeArray(const ItemValueCollection& collection, IRecordInfo* recordInfo)
{
    return ToRecordArray<DataItemValue>(collection, recordInfo, "ItemValueCollection", nullptr,
                                        [](const ItemValue& value, DataItemValue& record) {
                                            record.name = NameToBstr(value.name);
                                            // VariantCopy clears its target first, so it relies on
                                            // the VARIANT having been initialised by
                                            // TemporaryRecord. If it fails, the name set above is
                                            // freed with the record.
                                            wren::ThrowIfFailed(VariantCopy(&record.value, &value.GetValueRef()));
                                        });
}

HRESULT ItemValueCollection::FromSafeArray(SAFEARRAY* array, ItemValueCollection& collection)
{
    return FromRecordArray<DataItemValue>(
        array, "ItemValueCollection", collection.size(),
        [&](const DataItemValue& record) { collection.Add(ItemValue(wren::BstrToWString(record.name), record.value)); },
        kNothingLogged);
}

// ItemResultCollection

SAFEARRAY* ItemResultCollection::ToSafeArray(const ItemResultCollection& collection, IRecordInfo* recordInfo)
{
    return ToRecordArray<DataItemResult>(collection, recordInfo, "ItemResultCollection", nullptr,
                                         [](const ItemResult& result, DataItemResult& record) {
                                             record.name = NameToBstr(result.name);
                                             // The status keeps its 32 bits through the signed
                                             // field: 0x80000000 travels as -2147483648, and
                                             // FromSafeArray casts it back to the same code.
                                             record.status = static_cast<LONG>(result.GetStatus().GetCode());
                                             // GetMessage returns a new copy that the record then
                                             // owns and frees. Using GetMessageRef here would free
                                             // the result's own message.
                                             record.message = result.GetMessage();
                                         });
}

HRESULT ItemResultCollection::FromSafeArray(SAFEARRAY* array, ItemResultCollection& collection)
{
    return FromRecordArray<DataItemResult>(
        array, "ItemResultCollection", collection.size(),
        [&](const DataItemResult& record) {
            collection.Add(ItemResult(wren::BstrToWString(record.name),
                                      StatusCode(static_cast<std::uint32_t>(record.status)), record.message));
        },
        kNothingLogged);
}

// ItemValueResultCollection

void ItemValueResultCollection::Append(const ItemValueResultCollection& other)
{
    // Goes through a copy for the same reason as ItemCollection::Append: the loop must not iterate
    // over the list it extends.
    if (&other == this) {
        const ItemValueResultCollection copy = other;
        Append(copy);
        return;
    }
    for (const ItemValueResult& result : other.m_list) {
        Add(result);
    }
}

ItemValueResultCollection ItemValueResultCollection::GetSubCollection(const ItemCollection& items) const
{
    ItemValueResultCollection subset;
    for (const Item& item : items) {
        // The index yields the element added last under a name, even if the list holds several.
        const auto found = m_index.find(item.name);
        // A missing name still takes a place, so the subset has as many elements as items. Asking
        // for a and x when only a is held gives a and then an empty result, indexed under the
        // empty name.
        subset.Add(found != m_index.end() ? found->second : ItemValueResult());
    }
    return subset;
}

SAFEARRAY* ItemValueResultCollection::ToSafeArray(const ItemValueResultCollection& collection, IRecordInfo* recordInfo)
{
    return ToRecordArray<DataItemValueResult>(
        collection, recordInfo, "ItemValueResultCollection",
        " ItemValueResultCollection::ToSafeArray VariantClear Failed",
        [](const ItemValueResult& result, DataItemValueResult& record) {
            record.name = NameToBstr(result.name);
            wren::ThrowIfFailed(VariantCopy(&record.value, &result.GetValueRef()));
            record.status = static_cast<LONG>(result.GetStatus().GetCode());
            // This is the element's own device status; the collection's deviceStatus is not
            // carried in the array.
            record.deviceStatus = result.deviceStatus;
        });
}

HRESULT ItemValueResultCollection::FromSafeArray(SAFEARRAY* array, ItemValueResultCollection& collection)
{
    return FromRecordArray<DataItemValueResult>(
        array, "ItemValueResultCollection", collection.size(),
        [&](const DataItemValueResult& record) {
            collection.Add(ItemValueResult(wren::BstrToWString(record.name), record.value,
                                           StatusCode(static_cast<std::uint32_t>(record.status)), record.deviceStatus));
        },
        [](const DataItemValueResult&) {
            // The record is logged and skipped, and the conversion still goes on and returns S_OK.
            DTM_LOG_ERROR("ItemValueResultCollection::FromSafeArray dataItemValueResult Null ");
        });
}

}  // namespace DtmLib
