/*
 * Exercises an IRecordInfo built from a RecordDescription, using a struct that mixes a string, a
 * variant, numbers and bytes the description leaves out. The fixture creates the record type
 * before each test, and the tests fill records through it, then read, copy and clear them. Later
 * tests place the same records in SAFEARRAYs and VARIANTs, which rely on the record type to copy
 * and free their contents. Pointer comparisons tell deep copies from shared strings. Records on
 * the stack have no destructor for their strings, so a filled one has to end with RecordClear.
 */
#include "platform/automation/ComBstr.h"
#include "platform/automation/ComVariant.h"
#include "platform/automation/RecordType.h"
#include "platform/automation/SafeArray.h"
#include "testsupport/HResultChecks.h"
#include "testsupport/TestText.h"

#include <cstring>
#include <string>
#include <vector>

using wren::test::Text;

namespace {

// The shape of an item value result: strings, a variant, numbers and reserved bytes.
struct ValueRecord {
    BSTR name;
    VARIANT value;
    LONG status;
    SHORT deviceStatus;
    // Left out of the field list, so GetField and PutField can't reach it, yet a record copy must
    // still carry these bytes.
    BYTE reserved[10];
};

constexpr GUID kValueRecordGuid = GuidFromLiteral("{5D2C4E61-7A1B-4C3D-9E8F-0A1B2C3D4E5F}");

// Returns a fresh description on each call, so a test can alter its copy. The field order here is
// the order in which GetFieldNames reports the names.
RecordDescription ValueRecordDescription()
{
    return RecordDescription{
        L"ValueRecord",
        kValueRecordGuid,
        sizeof(ValueRecord),
        {RECORD_FIELD(ValueRecord, name, VT_BSTR), RECORD_FIELD(ValueRecord, value, VT_VARIANT),
         RECORD_FIELD(ValueRecord, status, VT_I4), RECORD_FIELD(ValueRecord, deviceStatus, VT_I2)}};
}

class RecordTypeTest : public ::testing::Test {
protected:
    // A failed assertion here makes googletest skip the test body, so the tests use info without
    // checking it.
    void SetUp() override { ASSERT_OK(CreateRecordInfo(ValueRecordDescription(), &info)); }

    // Fills a zeroed record through the record type.
    void Fill(ValueRecord* record, const wchar_t* name, const CComVariant& value, LONG status, SHORT device)
    {
        // The record gets its own copy of the string, and v frees its own at the end of the scope.
        // A failed assertion in this helper leaves the helper but not the test that called it.
        CComVariant v(name);
        ASSERT_OK(info->PutField(0, record, L"name", &v));
        CComVariant copy(value);
        ASSERT_OK(info->PutField(0, record, L"value", &copy));
        // Plain numbers own nothing, so they can be stored directly without going through
        // PutField.
        record->status = status;
        record->deviceStatus = device;
    }

    CComPtr<IRecordInfo> info;
};

TEST_F(RecordTypeTest, DescribesItsNameGuidSizeAndFields)
{
    CComBSTR name;
    ASSERT_OK(info->GetName(&name));
    EXPECT_EQ(name.str(), L"ValueRecord");
    GUID guid{};
    ASSERT_OK(info->GetGuid(&guid));
    EXPECT_EQ(guid, kValueRecordGuid);
    ULONG size = 0;
    ASSERT_OK(info->GetSize(&size));
    EXPECT_EQ(size, sizeof(ValueRecord));

    // Without a buffer the call reports how many fields there are. With one, count is the capacity
    // on entry and the number of names written on return.
    ULONG count = 0;
    ASSERT_OK(info->GetFieldNames(&count, nullptr));
    ASSERT_EQ(count, 4u);
    BSTR names[4] = {};
    count = 2;  // room for two
    ASSERT_OK(info->GetFieldNames(&count, names));
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(Text(names[0]), L"name");
    EXPECT_EQ(Text(names[1]), L"value");
    // With room for two, the third slot must stay untouched. The caller owns the two names
    // returned and frees them.
    EXPECT_EQ(names[2], nullptr);
    SysFreeString(names[0]);
    SysFreeString(names[1]);

    // Starts as a non-null pointer that is never dereferenced, so the null check below proves that
    // the failing call cleared it.
    ITypeInfo* typeInfo = reinterpret_cast<ITypeInfo*>(&count);
    EXPECT_HR(E_NOTIMPL, info->GetTypeInfo(&typeInfo));
    EXPECT_EQ(typeInfo, nullptr);
}

TEST_F(RecordTypeTest, RejectsDescriptionsThatDoNotFitTheStruct)
{
    struct Case {
        const char* what;
        RecordDescription description;
    };
    const GUID g = kValueRecordGuid;
    // Each case breaks one rule in particular. For example, an 8-byte VT_R8 at offset 4 ends at 12
    // in a record of 8, and a VT_I4 at 0 covers bytes 0 to 3, so a VT_I2 at 2 overlaps it. In the
    // last case, with 8-byte pointers, a size of 12 would put the BSTR of the second array element
    // at offset 12, which is not a multiple of 8.
    const Case cases[] = {
        {"zero size", {L"R", g, 0, {}}},
        {"empty field name", {L"R", g, 8, {{L"", VT_I4, 0}}}},
        {"duplicate field name", {L"R", g, 8, {{L"a", VT_I4, 0}, {L"a", VT_I4, 4}}}},
        {"unsupported type", {L"R", g, 16, {{L"a", VT_RECORD, 0}}}},
        {"field beyond the size", {L"R", g, 8, {{L"a", VT_R8, 4}}}},
        {"overlapping fields", {L"R", g, 8, {{L"a", VT_I4, 0}, {L"b", VT_I2, 2}}}},
        {"misaligned field", {L"R", g, 8, {{L"a", VT_I4, 2}}}},
        {"size breaks alignment in arrays", {L"R", g, 12, {{L"a", VT_BSTR, 0}}}},
    };
    for (const Case& c : cases) {
        // A raw pointer rather than a CComPtr, because the marker value 1 must not be released.
        // Creation has to replace it with null on failure.
        IRecordInfo* created = reinterpret_cast<IRecordInfo*>(1);
        EXPECT_HR(E_INVALIDARG, CreateRecordInfo(c.description, &created)) << c.what;
        EXPECT_EQ(created, nullptr) << c.what;
    }
}

TEST_F(RecordTypeTest, FieldsAreReadAndWrittenAsVariantCopies)
{
    ValueRecord record{};
    ASSERT_OK(info->RecordInit(&record));
    Fill(&record, L"tag", CComVariant(L"first"), 0, 0);
    Fill(&record, L"tag2", CComVariant(L"second"), 0, 0);  // replaced values are freed

    CComVariant name;
    ASSERT_OK(info->GetField(&record, L"name", &name));
    ASSERT_EQ(name.vt, VT_BSTR);
    EXPECT_EQ(Text(name.bstrVal), L"tag2");
    // A different pointer shows that the caller got its own string, so freeing it leaves the
    // record intact.
    EXPECT_NE(name.bstrVal, record.name);

    CComVariant value;
    ASSERT_OK(info->GetField(&record, L"value", &value));  // the held variant itself, not a VT_VARIANT
    ASSERT_EQ(value.vt, VT_BSTR);
    EXPECT_EQ(Text(value.bstrVal), L"second");

    // The reference points at this local, so a record that kept the reference would dangle once
    // the local is gone. Both fields must therefore end up holding the value -7 itself.
    LONG referenced = -7;
    VARIANT byReference;
    VariantInit(&byReference);
    byReference.vt = VT_BYREF | VT_I4;
    byReference.plVal = &referenced;
    ASSERT_OK(info->PutField(0, &record, L"status", &byReference));
    EXPECT_EQ(record.status, -7);
    ASSERT_OK(info->PutField(0, &record, L"value", &byReference));  // stored resolved, never as a reference
    EXPECT_EQ(record.value.vt, VT_I4);
    EXPECT_EQ(record.value.lVal, -7);

    CComVariant status;
    ASSERT_OK(info->GetField(&record, L"status", &status));
    EXPECT_EQ(status.vt, VT_I4);
    EXPECT_EQ(status.lVal, -7);

    CComVariant nothing;
    EXPECT_HR(TYPE_E_ELEMENTNOTFOUND, info->GetField(&record, L"Name", &nothing));  // names match exactly
    EXPECT_HR(TYPE_E_ELEMENTNOTFOUND, info->PutField(0, &record, L"missing", &status));
    EXPECT_HR(E_INVALIDARG, info->GetField(nullptr, L"name", &nothing));
    EXPECT_HR(E_INVALIDARG, info->PutField(0, &record, L"name", nullptr));
    EXPECT_OK(info->RecordClear(&record));
    // Clearing also resets the fields, so a second clear would find nothing left to free.
    EXPECT_EQ(record.name, nullptr);
    EXPECT_EQ(record.value.vt, VT_EMPTY);
}

TEST_F(RecordTypeTest, PutFieldNoCopyHandsTheValueOver)
{
    ValueRecord record{};
    VARIANT text;
    VariantInit(&text);
    text.vt = VT_BSTR;
    text.bstrVal = SysAllocString(L"owned");
    const BSTR original = text.bstrVal;
    ASSERT_OK(info->PutFieldNoCopy(0, &record, L"name", &text));
    // The same pointer means the string moved without being copied. The source variant becomes
    // VT_EMPTY, which leaves the record as the single owner.
    EXPECT_EQ(record.name, original);
    EXPECT_EQ(text.vt, VT_EMPTY);

    VARIANT field;
    VariantInit(&field);
    // A non-null marker, so the check below shows that the call sets this out-parameter to null.
    PVOID array = reinterpret_cast<PVOID>(1);
    ASSERT_OK(info->GetFieldNoCopy(&record, L"name", &field, &array));
    // The variant refers to the field inside the record and owns nothing, so it needs no clearing
    // and is valid only as long as the record.
    EXPECT_EQ(field.vt, VT_BYREF | VT_BSTR);
    EXPECT_EQ(field.pbstrVal, &record.name);
    EXPECT_EQ(array, nullptr);
    EXPECT_OK(info->RecordClear(&record));
}

TEST_F(RecordTypeTest, PutFieldConvertsToTheFieldType)
{
    CComVariant probe(L"12");
    CComVariant converted;
    // Tries the conversion first, since PutField with a differing type is tested here only where
    // VariantChangeType is implemented.
    if (VariantChangeType(&converted, &probe, 0, VT_I4) == E_NOTIMPL) {
        GTEST_SKIP() << "needs VariantChangeType";
    }
    ValueRecord record{};
    ASSERT_OK(info->PutField(0, &record, L"status", &probe));
    EXPECT_EQ(record.status, 12);
    CComVariant notANumber(L"twelve");
    EXPECT_TRUE(FAILED(info->PutField(0, &record, L"status", &notANumber)));
    // A failed conversion must leave the earlier value, 12, in place.
    EXPECT_EQ(record.status, 12);
}

TEST_F(RecordTypeTest, CopyIsDeepAndReleasesWhatTheTargetHeld)
{
    ValueRecord source{};
    Fill(&source, L"source", CComVariant(L"v1"), 5, -2);
    // Sets the last reserved byte, to show that the copy covers bytes no field describes.
    source.reserved[9] = 0xAB;
    ValueRecord target{};
    Fill(&target, L"old", CComVariant(L"old value"), 1, 1);

    ASSERT_OK(info->RecordCopy(&source, &target));
    EXPECT_EQ(Text(target.name), L"source");
    EXPECT_NE(target.name, source.name);
    ASSERT_EQ(target.value.vt, VT_BSTR);
    EXPECT_NE(target.value.bstrVal, source.value.bstrVal);
    EXPECT_EQ(target.status, 5);
    EXPECT_EQ(target.deviceStatus, -2);
    EXPECT_EQ(target.reserved[9], 0xAB);
    // Source and target are the same record here, a case where releasing the target first would
    // destroy the data to be copied.
    EXPECT_OK(info->RecordCopy(&target, &target));
    EXPECT_HR(E_INVALIDARG, info->RecordCopy(nullptr, &target));

    PVOID created = nullptr;
    ASSERT_OK(info->RecordCreateCopy(&source, &created));
    EXPECT_EQ(Text(static_cast<ValueRecord*>(created)->name), L"source");
    // RecordDestroy frees the contents and the memory that RecordCreateCopy allocated. The stack
    // records below get RecordClear instead, as their memory is not the record type's to free.
    EXPECT_OK(info->RecordDestroy(created));
    EXPECT_OK(info->RecordDestroy(nullptr));

    EXPECT_OK(info->RecordClear(&source));
    EXPECT_OK(info->RecordClear(&target));
}

TEST_F(RecordTypeTest, MatchesOnlyTheSameRecordType)
{
    CComPtr<IRecordInfo> same;
    ASSERT_OK(CreateRecordInfo(ValueRecordDescription(), &same));
    EXPECT_TRUE(info->IsMatchingType(same));
    EXPECT_TRUE(info->IsMatchingType(info));
    RecordDescription other = ValueRecordDescription();
    // Flips one bit of the GUID and keeps the name, size and fields, so the GUID alone must make
    // the types differ.
    other.guid.Data1 ^= 1;
    CComPtr<IRecordInfo> different;
    ASSERT_OK(CreateRecordInfo(other, &different));
    EXPECT_FALSE(info->IsMatchingType(different));
    EXPECT_FALSE(info->IsMatchingType(nullptr));
}

TEST_F(RecordTypeTest, SafeArrayOfRecordsRoundTrips)
{
    SAFEARRAY* psa = SafeArrayCreateVectorEx(VT_RECORD, 0, 3, info.p);
    ASSERT_NE(psa, nullptr);
    VARTYPE vt = VT_EMPTY;
    EXPECT_OK(SafeArrayGetVartype(psa, &vt));
    EXPECT_EQ(vt, VT_RECORD);
    EXPECT_EQ(SafeArrayGetElemsize(psa), sizeof(ValueRecord));
    CComPtr<IRecordInfo> held;
    ASSERT_OK(SafeArrayGetRecordInfo(psa, &held));
    EXPECT_EQ(held.p, info.p);

    const wchar_t* names[] = {L"A", L"B", L"A"};
    // Record i holds the value 10 * i and the device status -i, so the last one is expected below
    // with 20 and -2.
    for (LONG i = 0; i < 3; ++i) {
        ValueRecord temporary{};
        Fill(&temporary, names[i], CComVariant(static_cast<int>(10 * i)), i, static_cast<SHORT>(-i));
        ASSERT_OK(SafeArrayPutElement(psa, &i, &temporary));  // the array stores its own copy
        ASSERT_OK(info->RecordClear(&temporary));
    }
    LONG middle = 1;
    ValueRecord replacement{};
    Fill(&replacement, L"B2", CComVariant(L"text"), 7, 7);
    ASSERT_OK(SafeArrayPutElement(psa, &middle, &replacement));  // the old record's strings are freed
    ASSERT_OK(info->RecordClear(&replacement));

    // Readers walk the data: the k-th record lies k record sizes after the start.
    ValueRecord* data = nullptr;
    ASSERT_OK(SafeArrayAccessData(psa, reinterpret_cast<void**>(&data)));
    EXPECT_EQ(Text(data[0].name), L"A");
    EXPECT_EQ(Text(data[1].name), L"B2");
    EXPECT_EQ(Text(data[1].value.bstrVal), L"text");
    EXPECT_EQ(Text(data[2].name), L"A");
    EXPECT_EQ(data[2].value.lVal, 20);
    EXPECT_EQ(data[2].deviceStatus, -2);
    // Every access needs its matching unaccess, because a locked array can't be destroyed, and
    // clearing the variant below destroys this one.
    EXPECT_OK(SafeArrayUnaccessData(psa));

    ValueRecord out;
    LONG last = 2;
    ASSERT_OK(SafeArrayGetElement(psa, &last, &out));  // out need not be initialised
    EXPECT_EQ(Text(out.name), L"A");
    EXPECT_NE(out.name, data[2].name);
    EXPECT_OK(info->RecordClear(&out));

    // Held in a VARIANT and copied, the records are copied deep.
    VARIANT variant;
    VariantInit(&variant);
    variant.vt = VT_ARRAY | VT_RECORD;
    variant.parray = psa;  // the variant owns the array now
    CComVariant copy(variant);
    ASSERT_EQ(copy.vt, VT_ARRAY | VT_RECORD);
    ASSERT_NE(copy.parray, psa);
    // Destroys the original array and its strings, so data is dangling from here on. Reading the
    // copy afterwards shows that it doesn't depend on them.
    ASSERT_OK(VariantClear(&variant));
    ValueRecord* copied = nullptr;
    ASSERT_OK(SafeArrayAccessData(copy.parray, reinterpret_cast<void**>(&copied)));
    EXPECT_EQ(Text(copied[1].name), L"B2");
    EXPECT_EQ(copied[0].value.vt, VT_I4);
    EXPECT_OK(SafeArrayUnaccessData(copy.parray));
}

TEST_F(RecordTypeTest, GrownRecordArrayStartsNewRecordsEmpty)
{
    SAFEARRAY* psa = SafeArrayCreateVectorEx(VT_RECORD, 0, 1, info.p);
    ASSERT_NE(psa, nullptr);
    ValueRecord first{};
    Fill(&first, L"first", CComVariant(1), 0, 0);
    LONG zero = 0;
    ASSERT_OK(SafeArrayPutElement(psa, &zero, &first));
    ASSERT_OK(info->RecordClear(&first));
    // Three elements from lower bound 0: record 0 must survive the growth, and records 1 and 2 are
    // new.
    SAFEARRAYBOUND bigger{3, 0};
    ASSERT_OK(SafeArrayRedim(psa, &bigger));
    ValueRecord* data = nullptr;
    ASSERT_OK(SafeArrayAccessData(psa, reinterpret_cast<void**>(&data)));
    EXPECT_EQ(Text(data[0].name), L"first");
    // New records must start zeroed, since a later clear or put would otherwise free garbage
    // pointers.
    EXPECT_EQ(data[2].name, nullptr);
    EXPECT_EQ(data[2].value.vt, VT_EMPTY);
    EXPECT_OK(SafeArrayUnaccessData(psa));
    SAFEARRAYBOUND none{0, 0};
    ASSERT_OK(SafeArrayRedim(psa, &none));  // frees the first record's strings
    EXPECT_OK(SafeArrayDestroy(psa));
}

TEST_F(RecordTypeTest, VariantHoldsOneRecordByCopy)
{
    ValueRecord source{};
    Fill(&source, L"single", CComVariant(L"v"), 3, 0);
    VARIANT variant;
    VariantInit(&variant);
    variant.vt = VT_RECORD;
    ASSERT_OK(info->RecordCreateCopy(&source, &variant.brecVal.pvRecord));
    variant.brecVal.pRecInfo = info;
    // Assigning the raw pointer adds no reference, but VariantClear releases one. Without this
    // call it would take the reference the fixture holds.
    info.p->AddRef();
    ASSERT_OK(info->RecordClear(&source));

    CComVariant copy(variant);
    ASSERT_EQ(copy.vt, VT_RECORD);
    // The copy has a record of its own, so clearing the first variant leaves it usable, and its
    // destructor frees it separately.
    ASSERT_NE(copy.brecVal.pvRecord, variant.brecVal.pvRecord);
    EXPECT_EQ(Text(static_cast<ValueRecord*>(copy.brecVal.pvRecord)->name), L"single");
    EXPECT_OK(VariantClear(&variant));  // destroys the record and releases the record type
}

}  // namespace
