/*
 * Checks the SAFEARRAY functions through their own calls: creation, bounds, element access,
 * locking, resizing, copying and the error codes for bad input. Most tests build a one-dimensional
 * array with MakeVector and hold it in a SafeArrayPtr, which destroys it at the end of the scope
 * and reports a destroy that fails. Elements go in and come out as copies, so a string or variant
 * that was read belongs to the test and has to be freed there. Where a test looks at the raw
 * memory it pairs SafeArrayAccessData with SafeArrayUnaccessData, because the access holds a lock
 * and a locked array cannot be destroyed.
 */
#include "platform/automation/ComBstr.h"
#include "platform/automation/ComVariant.h"
#include "platform/automation/SafeArray.h"
#include "testsupport/HResultChecks.h"
#include "testsupport/TestText.h"

#include <climits>
#include <cstring>
#include <memory>
#include <vector>

using wren::test::Text;

namespace {

struct SafeArrayDeleter {
    // A lock left behind makes the destroy fail with DISP_E_ARRAYISLOCKED, so this check also
    // proves that a test balanced its locks. unique_ptr does not call the deleter for a null
    // pointer, so a failed creation adds no second error.
    void operator()(SAFEARRAY* psa) const { EXPECT_OK(SafeArrayDestroy(psa)); }
};
using SafeArrayPtr = std::unique_ptr<SAFEARRAY, SafeArrayDeleter>;

// Gives a null pointer when the creation fails, which callers assert before use. The upper bound
// is lower + count - 1: a lower bound of -2 with 5 elements ends at 2, and a count of 0 ends one
// below the lower bound.
SafeArrayPtr MakeVector(VARTYPE vt, LONG lower, ULONG count)
{
    return SafeArrayPtr(SafeArrayCreateVector(vt, lower, count));
}

// One element type that owns no memory, with the size in bytes that the array must report for it.
struct FixedCase {
    VARTYPE vt;
    UINT elementSize;
};

class SafeArrayFixed : public ::testing::TestWithParam<FixedCase> {};

TEST_P(SafeArrayFixed, KeepsBoundsAndValuesOfEachElement)
{
    const FixedCase c = GetParam();
    SafeArrayPtr psa = MakeVector(c.vt, -2, 5);
    ASSERT_NE(psa, nullptr);
    EXPECT_EQ(SafeArrayGetDim(psa.get()), 1u);
    EXPECT_EQ(SafeArrayGetElemsize(psa.get()), c.elementSize);
    VARTYPE vt = VT_EMPTY;
    EXPECT_OK(SafeArrayGetVartype(psa.get(), &vt));
    EXPECT_EQ(vt, c.vt);
    LONG lower = 0, upper = 0;
    EXPECT_OK(SafeArrayGetLBound(psa.get(), 1, &lower));
    EXPECT_OK(SafeArrayGetUBound(psa.get(), 1, &upper));
    EXPECT_EQ(lower, -2);
    EXPECT_EQ(upper, 2);

    for (LONG i = lower; i <= upper; ++i) {
        // The indexes -2 to 2 give 0x62 to 0x66, so the value sits in the lowest byte and the rest
        // are zero. On a little-endian machine one 64-bit variable can therefore stand in for an
        // element of 1, 2, 4 or 8 bytes; for VT_R8 the bits are only carried, not read as a
        // number.
        std::uint64_t value = 0x5A + static_cast<std::uint64_t>(i + 10);  // fits every width
        EXPECT_OK(SafeArrayPutElement(psa.get(), &i, &value)) << i;
    }
    for (LONG i = lower; i <= upper; ++i) {
        // Zeroed on each turn because the call fills only as many bytes as the element has; stale
        // upper bytes would spoil the comparison.
        std::uint64_t value = 0;
        EXPECT_OK(SafeArrayGetElement(psa.get(), &i, &value));
        EXPECT_EQ(value, 0x5Au + static_cast<std::uint64_t>(i + 10)) << i;
    }
    // Elements lie one element size apart, the lower bound first.
    void* data = nullptr;
    ASSERT_OK(SafeArrayAccessData(psa.get(), &data));
    // Three elements after the lower bound is index -2 + 3 = 1, which was stored as 0x5A + 11. Its
    // low byte comes first in memory.
    EXPECT_EQ(static_cast<unsigned char*>(data)[c.elementSize * 3], 0x5A + 11);
    EXPECT_OK(SafeArrayUnaccessData(psa.get()));
}

// The suffix is built from the type number because test names must be unique and may hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Vectors, SafeArrayFixed,
                         ::testing::Values(FixedCase{VT_UI1, 1}, FixedCase{VT_I2, 2}, FixedCase{VT_I4, 4},
                                           FixedCase{VT_R8, 8}),
                         [](const auto& info) { return "Vt" + std::to_string(info.param.vt); });

TEST(SafeArray, BstrElementsAreCopiedInAndOut)
{
    SafeArrayPtr psa = MakeVector(VT_BSTR, 0, 3);
    ASSERT_NE(psa, nullptr);
    LONG i = 0;
    CComBSTR first(L"first");
    ASSERT_OK(SafeArrayPutElement(psa.get(), &i, first.m_str));
    first = L"changed";  // the array holds its own copy
    CComBSTR replaced(L"second");
    ASSERT_OK(SafeArrayPutElement(psa.get(), &i, replaced.m_str));  // frees the first copy

    i = 2;
    // For VT_BSTR the call takes the string pointer itself, not its address, so null is the
    // element's value here. For VT_I4 a null pointer is an invalid argument, as
    // NullArgumentsAreInvalid shows.
    ASSERT_OK(SafeArrayPutElement(psa.get(), &i, nullptr));  // a null BSTR is a value

    i = 0;
    BSTR out = nullptr;
    ASSERT_OK(SafeArrayGetElement(psa.get(), &i, &out));
    EXPECT_EQ(Text(out), L"second");
    // A different pointer proves that the caller received a copy of its own, which is why it is
    // freed on the next line.
    EXPECT_NE(out, replaced.m_str);
    SysFreeString(out);
    // Index 1 was never written. New elements start out null, and the call has to overwrite the
    // freed pointer still held in out.
    i = 1;
    ASSERT_OK(SafeArrayGetElement(psa.get(), &i, &out));
    EXPECT_EQ(out, nullptr);
}

TEST(SafeArray, VariantElementsAreDeepCopies)
{
    SafeArrayPtr psa = MakeVector(VT_VARIANT, 1, 2);
    ASSERT_NE(psa, nullptr);
    LONG i = 1;
    CComVariant text(L"value");
    ASSERT_OK(SafeArrayPutElement(psa.get(), &i, &text));
    CComVariant number(42);
    ASSERT_OK(SafeArrayPutElement(psa.get(), &i, &number));  // replaces and clears the text
    i = 2;
    ASSERT_OK(SafeArrayPutElement(psa.get(), &i, &text));

    CComVariant out;
    i = 1;
    ASSERT_OK(SafeArrayGetElement(psa.get(), &i, &out));
    EXPECT_EQ(out.vt, VT_I4);
    EXPECT_EQ(out.lVal, 42);
    // A plain VARIANT is left unset on purpose: the call must write over it without first clearing
    // whatever it seems to contain.
    VARIANT second;
    i = 2;
    ASSERT_OK(SafeArrayGetElement(psa.get(), &i, &second));  // the out-variant need not be initialised
    ASSERT_EQ(second.vt, VT_BSTR);
    EXPECT_EQ(Text(second.bstrVal), L"value");
    EXPECT_NE(second.bstrVal, text.bstrVal);
    // A plain VARIANT has no destructor, so the string copy it received is released by hand.
    VariantClear(&second);
}

TEST(SafeArray, CopyIsIndependentOfTheOriginal)
{
    SafeArrayPtr psa = MakeVector(VT_BSTR, 5, 2);
    ASSERT_NE(psa, nullptr);
    LONG i = 5;
    CComBSTR a(L"a");
    ASSERT_OK(SafeArrayPutElement(psa.get(), &i, a.m_str));

    SAFEARRAY* raw = nullptr;
    ASSERT_OK(SafeArrayCopy(psa.get(), &raw));
    // The copy gets its owner at once, so that an assertion that leaves the test early does not
    // leak it.
    SafeArrayPtr copy(raw);
    LONG lower = 0;
    EXPECT_OK(SafeArrayGetLBound(copy.get(), 1, &lower));
    EXPECT_EQ(lower, 5);

    CComBSTR b(L"b");
    // This frees the original's "a". If the copy shared its strings, the read below would meet
    // freed memory or "b".
    ASSERT_OK(SafeArrayPutElement(psa.get(), &i, b.m_str));
    BSTR out = nullptr;
    ASSERT_OK(SafeArrayGetElement(copy.get(), &i, &out));
    EXPECT_EQ(Text(out), L"a");
    SysFreeString(out);

    // Copying a null array succeeds and yields null. The array raw pointed to already belongs to
    // copy, so overwriting raw loses nothing.
    EXPECT_OK(SafeArrayCopy(nullptr, &raw));
    EXPECT_EQ(raw, nullptr);
}

TEST(SafeArray, VariantHoldsItsOwnCopyOfAnArray)
{
    SafeArrayPtr psa = MakeVector(VT_I4, 0, 2);
    ASSERT_NE(psa, nullptr);
    LONG i = 1;
    LONG value = 7;
    ASSERT_OK(SafeArrayPutElement(psa.get(), &i, &value));
    CComVariant held(psa.get());
    ASSERT_EQ(held.vt, VT_ARRAY | VT_I4);
    // psa and held each destroy their array when they go out of scope, so they must not share one.
    ASSERT_NE(held.parray, psa.get());
    CComVariant copy(held);
    ASSERT_EQ(copy.vt, VT_ARRAY | VT_I4);
    ASSERT_NE(copy.parray, held.parray);
    LONG out = 0;
    EXPECT_OK(SafeArrayGetElement(copy.parray, &i, &out));
    EXPECT_EQ(out, 7);
}

TEST(SafeArray, RejectsIndexesOutsideTheBounds)
{
    SafeArrayPtr psa = MakeVector(VT_I4, -1, 3);
    ASSERT_NE(psa, nullptr);
    // The bounds are -1 to 1. The first two indexes lie just outside them; the extreme ones catch
    // a range check that overflows, as INT_MAX - (-1) does in 32 bits.
    for (LONG i : {LONG(-2), LONG(2), LONG(INT_MIN), LONG(INT_MAX)}) {
        LONG value = 1;
        void* p = nullptr;
        EXPECT_HR(DISP_E_BADINDEX, SafeArrayPutElement(psa.get(), &i, &value)) << i;
        EXPECT_HR(DISP_E_BADINDEX, SafeArrayGetElement(psa.get(), &i, &value)) << i;
        EXPECT_HR(DISP_E_BADINDEX, SafeArrayPtrOfIndex(psa.get(), &i, &p)) << i;
    }
    LONG bound = 0;
    // Dimensions count from 1, so 0 and 2 are both outside an array of one dimension.
    EXPECT_HR(DISP_E_BADINDEX, SafeArrayGetLBound(psa.get(), 0, &bound));
    EXPECT_HR(DISP_E_BADINDEX, SafeArrayGetUBound(psa.get(), 2, &bound));
}

TEST(SafeArray, NullArgumentsAreInvalid)
{
    SafeArrayPtr psa = MakeVector(VT_I4, 0, 1);
    ASSERT_NE(psa, nullptr);
    LONG index = 0;
    LONG value = 0;
    void* p = nullptr;
    VARTYPE vt = VT_EMPTY;
    IRecordInfo* info = nullptr;
    SAFEARRAY* out = nullptr;
    EXPECT_HR(E_INVALIDARG, SafeArrayGetElement(nullptr, &index, &value));
    EXPECT_HR(E_INVALIDARG, SafeArrayGetElement(psa.get(), nullptr, &value));
    EXPECT_HR(E_INVALIDARG, SafeArrayGetElement(psa.get(), &index, nullptr));
    EXPECT_HR(E_INVALIDARG, SafeArrayPutElement(nullptr, &index, &value));
    EXPECT_HR(E_INVALIDARG, SafeArrayPutElement(psa.get(), nullptr, &value));
    EXPECT_HR(E_INVALIDARG, SafeArrayPutElement(psa.get(), &index, nullptr));
    EXPECT_HR(E_INVALIDARG, SafeArrayPtrOfIndex(psa.get(), &index, nullptr));
    EXPECT_HR(E_INVALIDARG, SafeArrayAccessData(nullptr, &p));
    EXPECT_HR(E_INVALIDARG, SafeArrayAccessData(psa.get(), nullptr));
    EXPECT_HR(E_INVALIDARG, SafeArrayUnaccessData(nullptr));
    EXPECT_HR(E_INVALIDARG, SafeArrayLock(nullptr));
    EXPECT_HR(E_INVALIDARG, SafeArrayUnlock(nullptr));
    EXPECT_HR(E_INVALIDARG, SafeArrayGetLBound(nullptr, 1, &value));
    EXPECT_HR(E_INVALIDARG, SafeArrayGetUBound(psa.get(), 1, nullptr));
    EXPECT_HR(E_INVALIDARG, SafeArrayGetVartype(nullptr, &vt));
    EXPECT_HR(E_INVALIDARG, SafeArrayGetRecordInfo(psa.get(), &info));  // not an array of records
    EXPECT_HR(E_INVALIDARG, SafeArrayCopy(psa.get(), nullptr));
    EXPECT_HR(E_INVALIDARG, SafeArrayDestroyData(nullptr));
    EXPECT_HR(E_INVALIDARG, SafeArrayRedim(psa.get(), nullptr));
    // Destroying null succeeds and the two queries answer 0, so cleanup code needs no check for
    // null.
    EXPECT_OK(SafeArrayDestroy(nullptr));
    EXPECT_EQ(SafeArrayGetDim(nullptr), 0u);
    EXPECT_EQ(SafeArrayGetElemsize(nullptr), 0u);
    (void)out;
}

TEST(SafeArray, RefusesToCreateWhatItCannotHold)
{
    SAFEARRAYBOUND bound{1, 0};
    EXPECT_EQ(SafeArrayCreate(VT_I4, 0, &bound), nullptr);
    EXPECT_EQ(SafeArrayCreate(VT_I4, 1, nullptr), nullptr);
    EXPECT_EQ(SafeArrayCreateVector(VT_EMPTY, 0, 1), nullptr);
    EXPECT_EQ(SafeArrayCreateVector(VT_RECORD, 0, 1), nullptr);  // needs its record information
    EXPECT_EQ(SafeArrayCreateVectorEx(VT_RECORD, 0, 1, nullptr), nullptr);
    // 0x40000000 elements of 4 bytes make 2^32 bytes, which would wrap to 0 in a 32-bit size.
    EXPECT_EQ(SafeArrayCreateVector(VT_I4, 0, 0x40000000u), nullptr);  // 4 GiB of data
    // Dimensions whose product overflows 64 bits.
    SAFEARRAYBOUND huge[3] = {{0xFFFFFFFFu, 0}, {0xFFFFFFFFu, 0}, {0xFFFFFFFFu, 0}};
    // Multiplied without a check, the three counts would wrap to 3 * 2^32 - 1 elements in 64 bits
    // and hide the real size of about 2^96.
    EXPECT_EQ(SafeArrayCreate(VT_VARIANT, 3, huge), nullptr);
}

TEST(SafeArray, LockingBlocksDestroyAndRedimUntilUnlocked)
{
    // Held as a raw pointer because the results of destroying it, refused and then accepted, are
    // what the test checks.
    SAFEARRAY* psa = SafeArrayCreateVector(VT_BSTR, 0, 2);
    ASSERT_NE(psa, nullptr);
    ASSERT_OK(SafeArrayLock(psa));
    SAFEARRAYBOUND bound{4, 0};
    EXPECT_HR(DISP_E_ARRAYISLOCKED, SafeArrayDestroy(psa));
    EXPECT_HR(DISP_E_ARRAYISLOCKED, SafeArrayDestroyData(psa));
    EXPECT_HR(DISP_E_ARRAYISLOCKED, SafeArrayRedim(psa, &bound));
    EXPECT_OK(SafeArrayUnlock(psa));
    // One unlock too many is reported and must not take the count below zero.
    EXPECT_HR(E_UNEXPECTED, SafeArrayUnlock(psa));

    void* data = nullptr;
    ASSERT_OK(SafeArrayAccessData(psa, &data));
    EXPECT_EQ(data, psa->pvData);
    // Access counts as exactly one lock, so the destroy below is refused until the access ends.
    EXPECT_EQ(psa->cLocks, 1u);
    EXPECT_HR(DISP_E_ARRAYISLOCKED, SafeArrayDestroy(psa));
    EXPECT_OK(SafeArrayUnaccessData(psa));
    EXPECT_HR(E_UNEXPECTED, SafeArrayUnaccessData(psa));
    EXPECT_OK(SafeArrayDestroy(psa));
}

TEST(SafeArray, EmptyVectorStillGivesADataPointer)
{
    // Callers tell "no data" (a failure) from "no elements" by the data pointer.
    SafeArrayPtr psa = MakeVector(VT_BSTR, 0, 0);
    ASSERT_NE(psa, nullptr);
    LONG upper = 0;
    EXPECT_OK(SafeArrayGetUBound(psa.get(), 1, &upper));
    // Zero elements from 0 put the upper bound at -1, so a loop that runs while i <= upper does
    // nothing.
    EXPECT_EQ(upper, -1);
    void* data = nullptr;
    ASSERT_OK(SafeArrayAccessData(psa.get(), &data));
    EXPECT_NE(data, nullptr);
    EXPECT_OK(SafeArrayUnaccessData(psa.get()));

    SAFEARRAY* raw = nullptr;
    ASSERT_OK(SafeArrayCopy(psa.get(), &raw));
    SafeArrayPtr copy(raw);
    // The copy must keep the difference too: it has no elements, yet its data pointer is not null.
    ASSERT_OK(SafeArrayAccessData(copy.get(), &data));
    EXPECT_NE(data, nullptr);
    EXPECT_OK(SafeArrayUnaccessData(copy.get()));
}

TEST(SafeArray, FirstDimensionVariesFastest)
{
    SAFEARRAYBOUND bounds[2] = {{2, 1}, {3, 10}};  // [1..2][10..12]
    SafeArrayPtr psa(SafeArrayCreate(VT_I4, 2, bounds));
    ASSERT_NE(psa, nullptr);
    LONG lower = 0, upper = 0;
    EXPECT_OK(SafeArrayGetLBound(psa.get(), 2, &lower));
    EXPECT_OK(SafeArrayGetUBound(psa.get(), 2, &upper));
    EXPECT_EQ(lower, 10);
    EXPECT_EQ(upper, 12);
    for (LONG j = 10; j <= 12; ++j) {
        for (LONG i = 1; i <= 2; ++i) {
            LONG index[2] = {i, j};
            // The value spells out both indexes: {2, 11} is stored as 211.
            LONG value = 100 * i + j;
            ASSERT_OK(SafeArrayPutElement(psa.get(), index, &value));
        }
    }
    LONG* data = nullptr;
    ASSERT_OK(SafeArrayAccessData(psa.get(), reinterpret_cast<void**>(&data)));
    // The offset is (i - 1) + 2 * (j - 10), so {2, 11} lies at position 3, where 211 stands.
    EXPECT_EQ(std::vector<LONG>(data, data + 6), (std::vector<LONG>{110, 210, 111, 211, 112, 212}));
    EXPECT_OK(SafeArrayUnaccessData(psa.get()));
}

TEST(SafeArray, RedimKeepsValuesAndReleasesWhatIsCutOff)
{
    SafeArrayPtr psa = MakeVector(VT_BSTR, 0, 3);
    ASSERT_NE(psa, nullptr);
    for (LONG i = 0; i < 3; ++i) {
        CComBSTR s(std::to_wstring(i));
        ASSERT_OK(SafeArrayPutElement(psa.get(), &i, s.m_str));
    }
    SAFEARRAYBOUND shorter{1, 0};
    ASSERT_OK(SafeArrayRedim(psa.get(), &shorter));  // the sanitizer catches leaked strings
    // Growing again must give null elements; the strings "1" and "2" that were cut off may not
    // come back.
    SAFEARRAYBOUND longer{4, 0};
    ASSERT_OK(SafeArrayRedim(psa.get(), &longer));
    LONG upper = 0;
    EXPECT_OK(SafeArrayGetUBound(psa.get(), 1, &upper));
    EXPECT_EQ(upper, 3);
    std::vector<std::wstring> values;
    for (LONG i = 0; i <= upper; ++i) {
        BSTR s = nullptr;
        ASSERT_OK(SafeArrayGetElement(psa.get(), &i, &s));
        values.push_back(Text(s));
        SysFreeString(s);
    }
    EXPECT_EQ(values, (std::vector<std::wstring>{L"0", L"<null>", L"<null>", L"<null>"}));
}

TEST(SafeArray, RedimOfAnEmptyLastDimensionKeepsTheOtherDimensions)
{
    // Redim changes the last dimension only. With 0 elements there the old total is 0 as well, so
    // the 3 of the first dimension has to come from its bound and not from that total.
    SAFEARRAYBOUND bounds[2] = {{3, 0}, {0, 0}};  // three rows of nothing yet
    SafeArrayPtr psa(SafeArrayCreate(VT_VARIANT, 2, bounds));
    ASSERT_NE(psa, nullptr);
    SAFEARRAYBOUND last{2, 0};
    ASSERT_OK(SafeArrayRedim(psa.get(), &last));
    // The offset is 2 + 3 * 1 = 5, the last of six elements, so the write fails or goes astray if
    // the first dimension was lost.
    LONG index[2] = {2, 1};  // the last element of a 3 x 2 array
    CComVariant value(L"corner");
    ASSERT_OK(SafeArrayPutElement(psa.get(), index, &value));
    CComVariant out;
    ASSERT_OK(SafeArrayGetElement(psa.get(), index, &out));
    EXPECT_TRUE(out == value);
}

TEST(SafeArray, ArrayWithoutDataRefusesElementAccessButCopies)
{
    SafeArrayPtr psa = MakeVector(VT_BSTR, 0, 2);
    ASSERT_NE(psa, nullptr);
    LONG i = 1;
    CComBSTR s(L"x");
    ASSERT_OK(SafeArrayPutElement(psa.get(), &i, s.m_str));
    // Frees the elements but keeps the descriptor, so type and bounds stay known while there is no
    // memory to index. The owner still destroys the descriptor at the end.
    ASSERT_OK(SafeArrayDestroyData(psa.get()));
    BSTR out = nullptr;
    void* p = nullptr;
    EXPECT_HR(E_UNEXPECTED, SafeArrayGetElement(psa.get(), &i, &out));
    EXPECT_HR(E_UNEXPECTED, SafeArrayPutElement(psa.get(), &i, s.m_str));
    EXPECT_HR(E_UNEXPECTED, SafeArrayPtrOfIndex(psa.get(), &i, &p));
    SAFEARRAY* raw = nullptr;
    ASSERT_OK(SafeArrayCopy(psa.get(), &raw));
    SafeArrayPtr copy(raw);
    // The copy repeats the shape, two elements, and has no data either.
    EXPECT_EQ(copy->pvData, nullptr);
    EXPECT_EQ(copy->rgsabound[0].cElements, 2u);
}

}  // namespace
