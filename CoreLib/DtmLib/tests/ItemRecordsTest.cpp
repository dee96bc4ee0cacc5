// Item collections to and from SAFEARRAYs of their records.
#include "DtmLib/data/ItemCollections.h"

#include "testsupport/LogCapture.h"

#include "platform/automation/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/gendtm/DataItemRecords.h"
#include "testsupport/HResultChecks.h"
#include "testsupport/TestText.h"

#include <gtest/gtest.h>

using namespace DtmLib;
using wren::test::Text;

namespace {

// A failed lookup is recorded as a test failure but does not stop the caller. The null info then
// makes ToSafeArray return a null array, which a following null check catches.
CComPtr<IRecordInfo> RecordInfoFor(const wchar_t* name)
{
    CComPtr<IRecordInfo> info;
    EXPECT_OK(GetItemRecordInfo(name, &info));
    return info;
}

// Owns a SAFEARRAY for the length of a test.
class Array {
public:
    // Takes ownership of the array, so the result of ToSafeArray or of a SafeArrayCreate call can
    // be passed in directly. Null is allowed and leaves nothing to free.
    explicit Array(SAFEARRAY* array = nullptr) : m_array(array) {}
    ~Array()
    {
        // For an array of records this also clears each record, which frees the names, messages
        // and values it holds.
        if (m_array) SafeArrayDestroy(m_array);
    }
    // A copy would destroy the same array a second time.
    Array(const Array&) = delete;
    Array& operator=(const Array&) = delete;
    SAFEARRAY* get() const { return m_array; }
    LONG Count() const
    {
        LONG lower = 0, upper = 0;
        SafeArrayGetLBound(m_array, 1, &lower);
        SafeArrayGetUBound(m_array, 1, &upper);
        // Both bounds are inclusive: bounds 0 and 2 give 3, and an empty vector has the upper
        // bound -1 and gives 0. The array must not be null, as the bounds would then keep their
        // start values.
        return upper - lower + 1;
    }
    template <class Record>
    const Record& At(LONG index) const
    {
        // The reference leads straight into the array's storage, so it is valid only as long as
        // the array. Record must be the type the array was made of, because the cast does not
        // check it; the index counts from the array's own lower bound.
        void* element = nullptr;
        EXPECT_OK(SafeArrayPtrOfIndex(m_array, &index, &element));
        return *static_cast<const Record*>(element);
    }

private:
    SAFEARRAY* m_array;
};

template <class Collection>
std::vector<std::wstring> RecordNames(const Collection& collection)
{
    std::vector<std::wstring> names;
    for (const auto& element : collection) names.push_back(element.name);
    return names;
}

}  // namespace

TEST(ItemRecords, EmptyCollectionGivesArrayOfNoRecords)
{
    const Array array(ItemCollection::ToSafeArray(ItemCollection(), RecordInfoFor(L"DataItem")));
    // An empty collection gives a real array of length 0. Null is kept for failure.
    ASSERT_NE(array.get(), nullptr);
    EXPECT_EQ(array.Count(), 0);
    ItemCollection back;
    EXPECT_OK(ItemCollection::FromSafeArray(array.get(), back));
    EXPECT_TRUE(back.empty());
}

TEST(ItemRecords, ItemsWithRepeatedNameRoundTripInOrder)
{
    ItemCollection items;
    for (const wchar_t* name : {L"A", L"B", L"A"}) items.Add(Item(name));
    const Array array(ItemCollection::ToSafeArray(items, RecordInfoFor(L"DataItem")));
    ASSERT_EQ(array.Count(), 3);
    EXPECT_EQ(Text(array.At<DataItem>(0).name), L"A");
    EXPECT_EQ(Text(array.At<DataItem>(1).name), L"B");
    EXPECT_EQ(Text(array.At<DataItem>(2).name), L"A");

    ItemCollection back;
    back.Add(Item(L"Before"));
    // Reading adds to the target and does not replace its content, so Before stays in front of the
    // three items read.
    ASSERT_OK(ItemCollection::FromSafeArray(array.get(), back));
    EXPECT_EQ(RecordNames(back), (std::vector<std::wstring>{L"Before", L"A", L"B", L"A"}));
    // Four list entries share three names: Before, A and B.
    EXPECT_EQ(back.GetIndex().size(), 3u);

    // The index is rebuilt along with the list on reading, so removal by name works and takes both
    // A entries.
    back.Remove(Item(L"A"));
    EXPECT_EQ(RecordNames(back), (std::vector<std::wstring>{L"Before", L"B"}));
}

TEST(ItemRecords, ValuesRoundTripAsDeepCopies)
{
    ItemValueCollection values;
    values.Add(ItemValue(L"A", CComVariant(L"first")));
    values.Add(ItemValue(L"B", CComVariant(12)));
    values.Add(ItemValue(L"A", CComVariant(L"third")));
    values.Add(ItemValue(L"Empty"));
    const Array array(ItemValueCollection::ToSafeArray(values, RecordInfoFor(L"DataItemValue")));
    ASSERT_EQ(array.Count(), 4);
    EXPECT_EQ(array.At<DataItemValue>(1).value.lVal, 12);
    // Different pointers show that the array has its own copy of the text. With a shared BSTR, the
    // array and the collection would both free it.
    EXPECT_NE(array.At<DataItemValue>(0).value.bstrVal, values.GetList()[0].GetValueRef().bstrVal);

    ItemValueCollection back;
    ASSERT_OK(ItemValueCollection::FromSafeArray(array.get(), back));
    EXPECT_EQ(RecordNames(back), (std::vector<std::wstring>{L"A", L"B", L"A", L"Empty"}));
    EXPECT_EQ(back.GetIndex().size(), 3u);
    // The records are added in order, so the index ends with the last A, as it does after direct
    // calls of Add.
    EXPECT_EQ(Text(back.GetItem(L"A").GetValueRef().bstrVal), L"third");
    EXPECT_EQ(back.GetItem(L"Empty").GetValueRef().vt, VT_EMPTY);
    // Record 2 is the source of the text third; the value read back must be a copy of it, since
    // the array is destroyed on its own.
    EXPECT_NE(back.GetItem(L"A").GetValueRef().bstrVal, array.At<DataItemValue>(2).value.bstrVal);
}

TEST(ItemRecords, ResultsKeepStatusAndNullMessage)
{
    ItemResultCollection results;
    // The zero in the middle shows that the length of the BSTR is used. Code that stopped at the
    // first zero would keep one character instead of three.
    const wchar_t raw[] = {L'W', 0, L'F'};
    CComBSTR message(3, raw);
    results.Add(ItemResult(L"A", StatusCode(0x8000001B), message));
    results.Add(ItemResult(L"B", kStatusSuccess));
    const Array array(ItemResultCollection::ToSafeArray(results, RecordInfoFor(L"DataItemResult")));
    ASSERT_EQ(array.Count(), 2);
    // The code has its top bit set and does not fit a positive LONG. It is carried over bit for
    // bit and appears in the record as the negative number -2147483621.
    EXPECT_EQ(array.At<DataItemResult>(0).status, static_cast<LONG>(0x8000001B));
    EXPECT_EQ(SysStringLen(array.At<DataItemResult>(0).message), 3u);
    // A missing message stays null in the record and does not become an empty BSTR.
    EXPECT_EQ(array.At<DataItemResult>(1).message, nullptr);

    ItemResultCollection back;
    ASSERT_OK(ItemResultCollection::FromSafeArray(array.get(), back));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[L"A"].GetStatus(), StatusCode(0x8000001B));
    EXPECT_EQ(std::wstring_view(back[L"A"].GetMessageRef(), 3), std::wstring_view(raw, 3));
    EXPECT_EQ(back[L"B"].GetStatus(), kStatusSuccess);
    EXPECT_EQ(back[L"B"].GetMessageRef(), nullptr);
}

TEST(ItemRecords, ValueResultsKeepStatusAndDeviceStatus)
{
    ItemValueResultCollection results;
    // This status belongs to the collection and has no place in the records, so it reads back as 0
    // below, while each entry's own device status survives.
    results.deviceStatus = 0x1234;
    // A negative device status checks that the sign is kept on the way through the record.
    results.Add(ItemValueResult(L"A", CComVariant(1.5f), kStatusSuccess, -2));
    results.Add(ItemValueResult(L"B", CComVariant(), StatusCode(0x8000002D), 0x40));
    const Array array(ItemValueResultCollection::ToSafeArray(results, RecordInfoFor(L"DataItemValueResult")));
    ASSERT_EQ(array.Count(), 2);
    EXPECT_EQ(array.At<DataItemValueResult>(0).deviceStatus, -2);
    EXPECT_EQ(array.At<DataItemValueResult>(1).status, static_cast<LONG>(0x8000002D));

    ItemValueResultCollection back;
    ASSERT_OK(ItemValueResultCollection::FromSafeArray(array.get(), back));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back.deviceStatus, 0);
    EXPECT_EQ(back[L"A"].GetValueRef().vt, VT_R4);
    EXPECT_EQ(back[L"A"].GetValueRef().fltVal, 1.5f);
    EXPECT_EQ(back[L"A"].deviceStatus, -2);
    EXPECT_EQ(back[L"B"].GetStatus(), StatusCode(0x8000002D));
    EXPECT_EQ(back[L"B"].deviceStatus, 0x40);
}

TEST(ItemRecords, ValueResultRecordWithoutNameIsSkippedWithOneErrorLine)
{
    CComPtr<IRecordInfo> info = RecordInfoFor(L"DataItemValueResult");
    // The array is built by hand because the test needs a record whose name is null. For VT_RECORD
    // the last argument must be the record info.
    const Array array(SafeArrayCreateVectorEx(VT_RECORD, 0, 3, info));
    ASSERT_NE(array.get(), nullptr);
    const wchar_t* names[] = {L"First", nullptr, L"Third"};
    for (LONG i = 0; i < 3; ++i) {
        DataItemValueResult record{};
        VariantInit(&record.value);
        record.name = names[i] ? SysAllocString(names[i]) : nullptr;
        record.value.vt = VT_I4;
        record.value.lVal = i;
        record.status = 0;
        // The array stores a copy of the record, so the name allocated above still belongs to this
        // loop and is freed right after. The value is a plain integer and needs no clearing.
        ASSERT_OK(SafeArrayPutElement(array.get(), &i, &record));
        SysFreeString(record.name);
    }
    // The capture must exist before the call under test, as it supplies the messages checked at
    // the end.
    wren::test::LogCapture capture;
    ItemValueResultCollection back;
    // A record without a name does not make the whole call fail: it is left out and the records
    // after it are still read.
    ASSERT_OK(ItemValueResultCollection::FromSafeArray(array.get(), back));
    EXPECT_EQ(RecordNames(back), (std::vector<std::wstring>{L"First", L"Third"}));
    // The value 2 was written with index 2, so the skipped record did not shift the values of the
    // one behind it.
    EXPECT_EQ(back[L"Third"].GetValueRef().lVal, 2);
    EXPECT_EQ(capture.Messages(log4cxx::Level::getError()),
              std::vector<std::string>{"ItemValueResultCollection::FromSafeArray dataItemValueResult Null "});
}

TEST(ItemRecords, NullRecordInfoGivesNullArrayAndErrorLine)
{
    wren::test::LogCapture capture;
    // The collections are empty here, so the missing record info alone leads to null; an empty
    // collection with a record info gives an array.
    EXPECT_EQ(ItemCollection::ToSafeArray(ItemCollection(), nullptr), nullptr);
    EXPECT_EQ(ItemValueCollection::ToSafeArray(ItemValueCollection(), nullptr), nullptr);
    EXPECT_EQ(ItemResultCollection::ToSafeArray(ItemResultCollection(), nullptr), nullptr);
    EXPECT_EQ(ItemValueResultCollection::ToSafeArray(ItemValueResultCollection(), nullptr), nullptr);
    EXPECT_EQ(capture.Messages(log4cxx::Level::getError()),
              (std::vector<std::string>{" ItemCollection::ToSafeArray RecordInfo Null ",
                                        " ItemValueCollection::ToSafeArray RecordInfo Null ",
                                        " ItemResultCollection::ToSafeArray RecordInfo Null ",
                                        " ItemValueResultCollection::ToSafeArray RecordInfo Null "}));
}

TEST(ItemRecords, RecordInfoOfAnotherTypeGivesNullArray)
{
    ItemValueResultCollection results;
    results.Add(ItemValueResult(L"A", CComVariant(1)));
    // DataItem records have another layout than the value results to be written, so the call has
    // to refuse before it fills any record.
    EXPECT_EQ(ItemValueResultCollection::ToSafeArray(results, RecordInfoFor(L"DataItem")), nullptr);
}

TEST(ItemRecords, NullArrayIsRejectedAndTargetUnchanged)
{
    ItemCollection items;
    items.Add(Item(L"Kept"));
    ItemValueCollection values;
    ItemResultCollection results;
    ItemValueResultCollection valueResults;
    EXPECT_HR(kNullArrayError, ItemCollection::FromSafeArray(nullptr, items));
    EXPECT_HR(kNullArrayError, ItemValueCollection::FromSafeArray(nullptr, values));
    EXPECT_HR(kNullArrayError, ItemResultCollection::FromSafeArray(nullptr, results));
    EXPECT_HR(kNullArrayError, ItemValueResultCollection::FromSafeArray(nullptr, valueResults));
    // The call is refused without clearing the target first.
    EXPECT_EQ(RecordNames(items), std::vector<std::wstring>{L"Kept"});
    // HRESULT is signed, so the value is cast before it is compared with the unsigned constant.
    EXPECT_EQ(static_cast<std::uint32_t>(kNullArrayError), 0x8032001Cu);
}

TEST(ItemRecords, ArrayOfOtherRecordsOrBytesIsRejectedWithoutReadingPastIt)
{
    ItemCollection items;
    for (const wchar_t* name : {L"A", L"B"}) items.Add(Item(name));
    const Array itemArray(ItemCollection::ToSafeArray(items, RecordInfoFor(L"DataItem")));
    // A plain byte array has no record info at all, which is a different case from an array with
    // the wrong record type.
    const Array bytes(SafeArrayCreateVector(VT_UI1, 0, 64));

    // Both arrays must be refused by their type. A DataItem holds only a name, so reading it as
    // one of the larger records would run past the end of the array's data.
    for (SAFEARRAY* array : {itemArray.get(), bytes.get()}) {
        ItemValueResultCollection valueResults;
        EXPECT_HR(E_INVALIDARG, ItemValueResultCollection::FromSafeArray(array, valueResults));
        EXPECT_TRUE(valueResults.empty());
        ItemResultCollection results;
        EXPECT_HR(E_INVALIDARG, ItemResultCollection::FromSafeArray(array, results));
    }
    ItemCollection fromBytes;
    // Only the byte array is tried here, because the other array holds the very records that
    // ItemCollection reads.
    EXPECT_HR(E_INVALIDARG, ItemCollection::FromSafeArray(bytes.get(), fromBytes));
}

TEST(ItemRecords, ArrayWithOtherLowerBoundIsReadFromItsFirstElement)
{
    CComPtr<IRecordInfo> info = RecordInfoFor(L"DataItem");
    // The vector starts at 5 and has two elements, so its valid indexes are 5 and 6. A reader that
    // counted from 0 would ask for elements that do not exist.
    const Array array(SafeArrayCreateVectorEx(VT_RECORD, 5, 2, info));
    for (LONG i = 5; i < 7; ++i) {
        DataItem record{SysAllocString(i == 5 ? L"Five" : L"Six")};
        ASSERT_OK(SafeArrayPutElement(array.get(), &i, &record));
        SysFreeString(record.name);
    }
    ItemCollection back;
    ASSERT_OK(ItemCollection::FromSafeArray(array.get(), back));
    EXPECT_EQ(RecordNames(back), (std::vector<std::wstring>{L"Five", L"Six"}));
}
