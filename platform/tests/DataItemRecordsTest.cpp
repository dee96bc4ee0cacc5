/*
 * Checks the table of item record types and the IRecordInfo objects that let COM copy, clear and
 * inspect such records. The first tests compare the table with the expected GUIDs and with the
 * layout of the C++ structs, since record code reaches the fields through these offsets. The later
 * ones fetch record infos by name and pass records through a SAFEARRAY and RecordCopy, watching
 * who owns the strings.
 */
#include "platform/gendtm/DataItemRecords.h"

#include "platform/automation/ComBstr.h"
#include "platform/automation/ComVariant.h"
#include "platform/automation/SafeArray.h"
#include "platform/com/ComPtr.h"
#include "testsupport/HResultChecks.h"

#include <set>
#include <string>

namespace {

TEST(DataItemRecords, TypesCarryTheirGuidsInLoadOrder)
{
    struct Expected {
        const wchar_t* name;
        const wchar_t* guid;
    };
    const Expected expected[] = {
        {L"DataItem", L"{88C89C9C-1072-46EB-9287-10F406EDAB4C}"},
        {L"DataItemValue", L"{476A8403-EFFF-43B5-ABA6-C55CFD819C98}"},
        {L"DataItemValueResult", L"{742EE4CF-8396-405D-B8A5-328F798517EE}"},
        {L"DataItemResult", L"{2F1FDE26-8ACA-4A5E-B0F3-1E07799BD60C}"},
    };
    // Equal counts are required before the loop, which indexes both tables with the same i.
    ASSERT_EQ(std::size(kItemRecordTypes), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_STREQ(kItemRecordTypes[i].name, expected[i].name);
        EXPECT_EQ(GuidToString(kItemRecordTypes[i].guid), expected[i].guid) << expected[i].name;
    }
}

// Returns 0 for a type it doesn't know. The layout test treats that as a failure, so a field of a
// new type needs a case here.
std::size_t FieldSize(VARTYPE vt)
{
    switch (vt) {
    case VT_BSTR: return sizeof(BSTR);
    case VT_VARIANT: return sizeof(VARIANT);
    case VT_I4: return sizeof(LONG);
    case VT_I2: return sizeof(SHORT);
    default: return 0;
    }
}

TEST(DataItemRecords, FieldsLieInsideTheirRecordWithoutOverlap)
{
    for (const ItemRecordType& type : kItemRecordTypes) {
        ASSERT_FALSE(type.fields.empty()) << type.name;
        EXPECT_STREQ(type.fields[0].name, L"name") << type.name;
        EXPECT_EQ(type.fields[0].vt, VT_BSTR) << type.name;
        // end is where the previous field stops. A field may start there or later, so alignment
        // gaps pass, but the table must list fields by rising offset. The last end may stay below
        // type.size because of padding at the end of the struct.
        std::size_t end = 0;
        std::set<std::wstring> names;
        for (const ItemRecordField& field : type.fields) {
            const std::size_t size = FieldSize(field.vt);
            ASSERT_NE(size, 0u) << type.name << " " << field.name;
            EXPECT_GE(field.offset, end) << type.name << " " << field.name;
            end = field.offset + size;
            EXPECT_LE(end, type.size) << type.name << " " << field.name;
            // insert reports false in second when the name is already in the set, so a repeated
            // field name fails here.
            EXPECT_TRUE(names.insert(field.name).second) << type.name << " " << field.name;
        }
    }
}

TEST(DataItemRecords, LookUpByExactName)
{
    const ItemRecordType* type = FindItemRecordType(L"DataItemValueResult");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->size, sizeof(DataItemValueResult));
    ASSERT_EQ(type->fields.size(), 4u);
    EXPECT_STREQ(type->fields[3].name, L"deviceStatus");
    EXPECT_EQ(type->fields[3].offset, offsetof(DataItemValueResult, deviceStatus));

    // Near misses must be refused too: other case, a trailing space and a longer name all return
    // null.
    for (const wchar_t* unknown : {L"", L"dataitem", L"DataItem ", L"DataItems", L"EnumData"}) {
        EXPECT_EQ(FindItemRecordType(unknown), nullptr) << unknown;
    }
}

TEST(DataItemRecords, RecordInfoIsSharedPerNameAndRefusesOtherNames)
{
    for (const ItemRecordType& type : kItemRecordTypes) {
        CComPtr<IRecordInfo> first, second;
        ASSERT_OK(GetItemRecordInfo(type.name, &first)) << type.name;
        ASSERT_OK(GetItemRecordInfo(type.name, &second));
        // Two requests for one name must give the same object, not two equal ones.
        EXPECT_EQ(first.p, second.p);
        GUID guid{};
        ULONG size = 0;
        CComBSTR name;
        EXPECT_OK(first->GetGuid(&guid));
        EXPECT_OK(first->GetSize(&size));
        EXPECT_OK(first->GetName(&name));
        EXPECT_EQ(guid, type.guid);
        EXPECT_EQ(size, type.size);
        EXPECT_EQ(name, type.name);
    }
    // The pointer starts out as a non-null dummy that is never followed, so the null check shows
    // that a failed call resets the output.
    IRecordInfo* info = reinterpret_cast<IRecordInfo*>(1);
    EXPECT_HR(E_FAIL, GetItemRecordInfo(L"dataitem", &info));
    EXPECT_EQ(info, nullptr);
    EXPECT_HR(E_FAIL, GetItemRecordInfo(nullptr, &info));
    EXPECT_HR(E_POINTER, GetItemRecordInfo(L"DataItem", nullptr));
}

TEST(DataItemRecords, ValueResultArrayRoundTripsEveryField)
{
    CComPtr<IRecordInfo> info;
    ASSERT_OK(GetItemRecordInfo(kDataItemValueResultRecordName, &info));
    // Creates a one-dimensional array of two records with lower bound 0. The test fills index 1
    // and leaves index 0 as created.
    SAFEARRAY* array = SafeArrayCreateVectorEx(VT_RECORD, 0, 2, info);
    ASSERT_NE(array, nullptr);

    DataItemValueResult record{};
    record.name = SysAllocString(L"pv_value");
    VariantInit(&record.value);
    record.value.vt = VT_BSTR;
    record.value.bstrVal = SysAllocString(L"21.5");
    record.status = static_cast<LONG>(0x80000016);
    record.deviceStatus = -32768;
    LONG index = 1;
    // SafeArrayPutElement stores a copy of the record with its own strings. The originals are
    // therefore freed right after, and what is read back can't depend on them.
    ASSERT_OK(SafeArrayPutElement(array, &index, &record));
    SysFreeString(record.name);
    VariantClear(&record.value);

    DataItemValueResult back{};
    ASSERT_OK(SafeArrayGetElement(array, &index, &back));
    EXPECT_STREQ(back.name, L"pv_value");
    ASSERT_EQ(back.value.vt, VT_BSTR);
    EXPECT_STREQ(back.value.bstrVal, L"21.5");
    EXPECT_EQ(back.status, static_cast<LONG>(0x80000016));
    EXPECT_EQ(back.deviceStatus, -32768);
    CComVariant field;
    EXPECT_OK(info->GetField(&back, L"deviceStatus", &field));
    EXPECT_EQ(field.vt, VT_I2);
    EXPECT_EQ(field.iVal, -32768);
    // Frees the name and the value that SafeArrayGetElement copied into back; the struct itself is
    // a local.
    EXPECT_OK(info->RecordClear(&back));

    // The untouched first record carries no item: a null name.
    index = 0;
    DataItemValueResult empty{};
    ASSERT_OK(SafeArrayGetElement(array, &index, &empty));
    EXPECT_EQ(empty.name, nullptr);
    EXPECT_OK(info->RecordClear(&empty));
    // Destroying the array also clears the records it still holds, including the strings stored at
    // index 1.
    EXPECT_OK(SafeArrayDestroy(array));
}

TEST(DataItemRecords, ResultWithoutMessageKeepsANullMessage)
{
    CComPtr<IRecordInfo> info;
    ASSERT_OK(GetItemRecordInfo(kDataItemResultRecordName, &info));
    DataItemResult record{SysAllocString(L"tag"), 0, nullptr};
    DataItemResult copy{};
    // RecordCopy duplicates the name, so record and copy each own a string and both are cleared
    // below. The null message must stay null and not become an allocated empty string.
    ASSERT_OK(info->RecordCopy(&record, &copy));
    EXPECT_STREQ(copy.name, L"tag");
    EXPECT_EQ(copy.message, nullptr);
    EXPECT_OK(info->RecordClear(&copy));
    EXPECT_OK(info->RecordClear(&record));
}

}  // namespace
