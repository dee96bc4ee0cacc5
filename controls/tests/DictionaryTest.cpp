/*
 * Drives the Dictionary COM object, and the object property of DataConstants, through their COM
 * members and checks results, error numbers and error texts. The small builder functions each
 * return a Step: a label for failure messages plus a closure that makes its calls on a table and
 * checks the outcome. The main test is a list of cases, each a list of Steps run in order on a
 * table made for that case, so a Step relies on what the earlier ones left. Hash, SlotOf, BucketOf
 * and Slots check the inner layout, so a change of hashing or slot policy shows here even when the
 * COM results stay the same.
 */
#include "controls/DataConstants.h"
#include "controls/Dictionary.h"
#include "platform/automation/AutomationError.h"
#include "platform/automation/SafeArray.h"
#include "platform/text/Utf8.h"
#include "testsupport/CallRecorder.h"
#include "testsupport/HResultChecks.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using Table = CComObject<Dictionary>;

// One step of a case: what it does, for the failure message, and the checks it makes.
struct Step {
    std::string what;
    std::function<void(Table&)> run;
};

std::string Narrow(const std::wstring& text) { return wren::utf8::FromWide(text); }

// Checks hr against the automation error number (0: success) and, when given, its description.
void ExpectOutcome(HRESULT hr, LONG error, const wchar_t* description = nullptr)
{
    // Error 0 asks only for success; the description is not looked at then.
    if (error == 0) {
        EXPECT_OK(hr);
        return;
    }
    // The HRESULT alone does not tell the two uses of error 1001 apart, so the source and
    // description are compared too. Without a description the standard text of the number is
    // expected. The string behind c_str() is a temporary that lives until the comparison is done.
    EXPECT_HR(HResultFromErrorNumber(error), hr);
    const AutomationError raised = TakeAutomationError(hr);
    EXPECT_EQ(raised.source, L"DTMControlsWrenR1.Dictionary");
    EXPECT_EQ(raised.description, description != nullptr ? description : StandardErrorDescription(error).c_str());
}

// Gives an empty string for 0 and, for example, " fails with 457" for 457, so that the label of a
// Step shows the outcome it expects.
std::string Suffix(LONG error) { return error == 0 ? "" : " fails with " + std::to_string(error); }

// The closure captures copies, because it runs after this function has returned. Those copies are
// const inside the closure, so each run builds its own BSTR and VARIANT whose addresses can be
// passed to the table.
Step Add(std::wstring key, CComVariant value = CComVariant(1), LONG error = 0, const wchar_t* description = nullptr)
{
    return {"Add " + Narrow(key) + Suffix(error), [=](Table& table) {
                CComBSTR k(key);
                CComVariant v(value);
                ExpectOutcome(table.Add(&k.m_str, &v), error, description);
            }};
}

// Numbers the keys from 0 and stores the number as the value: prefix k and count 2048 give k0 to
// k2047 with values 0 to 2047. Using the same prefix twice on one table would repeat keys.
// ASSERT_OK leaves the closure at the first failure, so a broken Add is reported once and not
// thousands of times.
Step AddKeys(std::wstring prefix, int count)
{
    return {"Add " + std::to_string(count) + " keys " + Narrow(prefix) + "N", [=](Table& table) {
                for (int i = 0; i < count; ++i) {
                    CComBSTR k(prefix + std::to_wstring(i));
                    CComVariant v(i);
                    ASSERT_OK(table.Add(&k.m_str, &v));
                }
            }};
}

// Putting an absent key creates it and raises Count, but the cases expect it to stay out of Keys;
// only Add lists a key.
Step Put(std::wstring key, CComVariant value, LONG error = 0, const wchar_t* description = nullptr)
{
    return {"item put " + Narrow(key) + Suffix(error), [=](Table& table) {
                CComBSTR k(key);
                ExpectOutcome(table.put_item(&k.m_str, value), error, description);
            }};
}

Step PutRef(std::wstring key, CComPtr<IDispatch> object, LONG error = 0, const wchar_t* description = nullptr)
{
    return {"item putref " + Narrow(key) + Suffix(error), [=](Table& table) {
                CComBSTR k(key);
                ExpectOutcome(table.putref_item(&k.m_str, object), error, description);
            }};
}

// A call that fails or finds nothing is expected to leave the value VT_EMPTY, so such Steps pass
// an empty CComVariant. The type is compared besides the text, so the number 1 and the string "1"
// cannot pass for each other.
Step Get(std::wstring key, CComVariant expected, LONG error = 0, const wchar_t* description = nullptr)
{
    return {"item get " + Narrow(key) + Suffix(error), [=](Table& table) {
                CComBSTR k(key);
                CComVariant value;
                ExpectOutcome(table.get_item(&k.m_str, &value), error, description);
                EXPECT_EQ(value.vt, expected.vt);
                EXPECT_EQ(wren::test::ArgText(value), wren::test::ArgText(expected));
            }};
}

// Compares the interface pointers themselves, so a copy or a default value of the object would
// fail. The type is asserted first because pdispVal has a meaning only for VT_DISPATCH.
Step GetObject(std::wstring key, CComPtr<IDispatch> expected)
{
    return {"item get " + Narrow(key) + " is the object itself", [=](Table& table) {
                CComBSTR k(key);
                CComVariant value;
                ASSERT_OK(table.get_item(&k.m_str, &value));
                ASSERT_EQ(value.vt, VT_DISPATCH);
                EXPECT_EQ(value.pdispVal, expected.p);
            }};
}

// Steps for a failing call pass false, which checks that the result does not come back as true
// along with the error.
Step Exists(std::wstring key, bool expected, LONG error = 0, const wchar_t* description = nullptr)
{
    return {"Exists " + Narrow(key) + Suffix(error), [=](Table& table) {
                CComBSTR k(key);
                VARIANT_BOOL exists = VARIANT_FALSE;
                ExpectOutcome(table.Exists(&k.m_str, &exists), error, description);
                EXPECT_EQ(exists, expected ? VARIANT_TRUE : VARIANT_FALSE);
            }};
}

Step Remove(std::wstring key, LONG error = 0, const wchar_t* description = nullptr)
{
    return {"Remove " + Narrow(key) + Suffix(error), [=](Table& table) {
                CComBSTR k(key);
                ExpectOutcome(table.Remove(&k.m_str), error, description);
            }};
}

// Unlike SetSize, this is expected to clear the key list as well, and to bring a grown slot array
// back to its starting size.
Step RemoveAll()
{
    return {"RemoveAll", [](Table& table) { EXPECT_OK(table.RemoveAll()); }};
}

// hashSize is the number of buckets, listSize the number of slots to start with and chunkSize the
// number added when they run out. The last two keep their former value when 0 or negative; a
// hashSize that is not positive fails with 5 and leaves the table as it was.
Step SetSize(LONG hashSize, LONG listSize = 0, LONG chunkSize = 0, LONG error = 0)
{
    return {"SetSize " + std::to_string(hashSize) + ", " + std::to_string(listSize) + ", " + std::to_string(chunkSize) +
                Suffix(error),
            [=](Table& table) { ExpectOutcome(table.SetSize(hashSize, listSize, chunkSize), error); }};
}

Step IgnoreCase(bool ignoreCase, LONG error = 0, const wchar_t* description = nullptr)
{
    // The name in one piece: g++ 12 -O2 warns of bounds on a literal appended to a temporary string.
    const std::string name = (ignoreCase ? "IgnoreCase put True" : "IgnoreCase put False") + Suffix(error);
    return {name, [=](Table& table) {
                ExpectOutcome(table.put_IgnoreCase(ignoreCase ? VARIANT_TRUE : VARIANT_FALSE), error, description);
            }};
}

Step IgnoreCaseIs(bool expected)
{
    return {std::string("IgnoreCase is ") + (expected ? "True" : "False"), [=](Table& table) {
                // Starts as True, so a getter that succeeds without writing anything fails the
                // check for False.
                VARIANT_BOOL ignoreCase = VARIANT_TRUE;
                ASSERT_OK(table.get_IgnoreCase(&ignoreCase));
                EXPECT_EQ(ignoreCase, expected ? VARIANT_TRUE : VARIANT_FALSE);
            }};
}

Step Count(LONG expected)
{
    return {"Count is " + std::to_string(expected), [=](Table& table) {
                LONG count = -1;
                ASSERT_OK(table.get_Count(&count));
                EXPECT_EQ(count, expected);
            }};
}

// Expects the keys in the order they were added, with the case they were first given. A key added
// again after SetSize is listed twice, since SetSize leaves the list alone: a, b, SetSize, a gives
// a, b, a.
Step Keys(std::vector<std::wstring> expected)
{
    return {"Keys", [=](Table& table) {
                CComVariant keys;
                ASSERT_OK(table.get_Keys(&keys));
                ASSERT_EQ(keys.vt, VT_ARRAY | VT_VARIANT);
                LONG lower = -1;
                LONG upper = -1;
                ASSERT_OK(SafeArrayGetLBound(keys.parray, 1, &lower));
                ASSERT_OK(SafeArrayGetUBound(keys.parray, 1, &upper));
                // An empty table still has to give a real array: lower bound 0 and upper bound -1,
                // for which the loop below makes no turn.
                EXPECT_EQ(lower, 0);
                std::vector<std::wstring> listed;
                for (LONG i = lower; i <= upper; ++i) {
                    CComVariant key;
                    ASSERT_OK(SafeArrayGetElement(keys.parray, &i, &key));
                    ASSERT_EQ(key.vt, VT_BSTR);
                    // Takes the length from the BSTR, so a key with a zero character in it would
                    // be compared whole.
                    listed.emplace_back(key.bstrVal, SysStringLen(key.bstrVal));
                }
                EXPECT_EQ(listed, expected);
            }};
}

// Used for the limit of 32,767 keys: one key more and the call must overflow, leaving the result
// VT_EMPTY and not a partial array.
Step KeysFail(LONG error)
{
    return {"Keys" + Suffix(error), [=](Table& table) {
                CComVariant keys;
                ExpectOutcome(table.get_Keys(&keys), error);
                EXPECT_EQ(keys.vt, VT_EMPTY);
            }};
}

Step Hash(std::wstring key, LONG expected)
{
    return {"hash of " + Narrow(key), [=](Table&) { EXPECT_EQ(Dictionary::HashKey(key), expected); }};
}

// Slots count from 1. After a, b and c take 1, 2 and 3, removing b frees 2, so the next key gets 2
// and the one after it 4.
Step SlotOf(std::wstring key, LONG expected)
{
    return {"slot of " + Narrow(key), [=](Table& table) { EXPECT_EQ(table.SlotOfForTesting(key), expected); }};
}

// The bucket is the hash, taken as unsigned, modulo the bucket count: 6513249 % 1024 is 609. A
// signed remainder of the negative hash 0xBFC3BFC3 would be negative and so no valid index;
// unsigned it is 963. "abcdefgh" and "efghabcd" both hash to 0x0C040404 and meet in bucket 4.
Step BucketOf(std::wstring key, LONG expected)
{
    return {"bucket of " + Narrow(key), [=](Table& table) { EXPECT_EQ(table.BucketOfForTesting(key), expected); }};
}

// The array has one element more than there are slots, as element 0 is not handed out: 2049
// elements for 2048 slots. The 2049th key adds 1024, giving 3073 elements with 1023 free. After
// SetSize(16, 4, 2), five keys make 5 + 2 = 7 elements and leave 1 free.
Step Slots(std::size_t arraySize, std::size_t free)
{
    return {"slot array of " + std::to_string(arraySize) + ", " + std::to_string(free) + " free", [=](Table& table) {
                EXPECT_EQ(table.SlotArraySizeForTesting(), arraySize);
                EXPECT_EQ(table.FreeSlotsForTesting(), free);
            }};
}

// Any object with IDispatch would serve as a value; this one needs no set-up. EXPECT is used
// because ASSERT cannot return from a function that gives a value.
CComPtr<IDispatch> NewObject()
{
    CComPtr<IDispatch> object;
    EXPECT_OK(CreateComInstance<DataConstants>(IID_IDispatch, reinterpret_cast<void**>(&object)));
    return object;
}

// The same number is raised when IgnoreCase is put while keys are held, with a different
// description, which is why the builders accept one.
constexpr LONG kInvalidKey = 1001;
constexpr wchar_t kInvalidKeyText[] = L"Invalid key";

TEST(Dictionary, BehavesAsPublished)
{
    const CComPtr<IDispatch> object = NewObject();
    const struct {
        const char* what;
        std::vector<Step> steps;
    } cases[] = {
        {"a new table has 1024 buckets and 2048 free slots",
         {Count(0), Slots(2049, 2048), IgnoreCaseIs(false), Keys({})}},
        {"abc hashes to 6513249, in bucket 609, and takes the first slot",
         {Hash(L"abc", 6513249), Add(L"abc"), BucketOf(L"abc", 609), SlotOf(L"abc", 1), Count(1)}},
        {"a key hashes over as many bytes of its ANSI form as it has characters",
         {Hash(L"abcde", 0x64636261 ^ 0x65), Hash(L"\u00e9", 0xC3), Hash(L"\u00e9t\u00e9", 0x74A9C3)}},
        {"the 2049th key grows the slot array by 1024",
         {AddKeys(L"k", 2048), Slots(2049, 0), Count(2048), Add(L"last"), SlotOf(L"last", 2049), Slots(3073, 1023),
          Count(2049), Get(L"k0", CComVariant(0)), Get(L"k2047", CComVariant(2047))}},
        {"an empty key is invalid everywhere",
         {Exists(L"", false, kInvalidKey, kInvalidKeyText), Add(L"", CComVariant(1), kInvalidKey, kInvalidKeyText),
          Get(L"", CComVariant(), kInvalidKey, kInvalidKeyText), Put(L"", CComVariant(1), kInvalidKey, kInvalidKeyText),
          PutRef(L"", object, kInvalidKey, kInvalidKeyText), Remove(L"", kInvalidKey, kInvalidKeyText), Count(0),
          Slots(2049, 2048)}},
        {"Add of a key already there fails with 457 and changes nothing",
         {Add(L"a", CComVariant(1)), Add(L"a", CComVariant(2), kErrKeyAlreadyAssociated), Get(L"a", CComVariant(1)),
          Count(1), Keys({L"a"})}},
        {"Remove of an absent key fails with 5",
         {Add(L"a"), Remove(L"b", kErrInvalidProcedureCall), Count(1), Remove(L"a"), Remove(L"a", 5), Count(0)}},
        {"IgnoreCase makes keys that differ in case one key; Keys keeps the first one's case",
         {IgnoreCase(true), IgnoreCaseIs(true), Add(L"Key", CComVariant(1)),
          Add(L"KEY", CComVariant(2), kErrKeyAlreadyAssociated), Exists(L"kEy", true), Get(L"key", CComVariant(1)),
          Keys({L"Key"}), Remove(L"KEY"), Keys({}), Count(0)}},
        {"without IgnoreCase keys differ in case", {Add(L"Key"), Exists(L"KEY", false), Add(L"KEY"), Count(2)}},
        {"IgnoreCase put is refused while keys are held, and the flag stays",
         {Add(L"a"), IgnoreCase(true, kInvalidKey, L"The Hash Table isn't empty"), IgnoreCaseIs(false),
          Exists(L"A", false), Remove(L"a"), IgnoreCase(true), IgnoreCaseIs(true)}},
        {"a removed key's slot is the next one taken",
         {Add(L"a"), Add(L"b"), Add(L"c"), SlotOf(L"b", 2), Remove(L"b"), Add(L"d"), SlotOf(L"d", 2), Add(L"e"),
          SlotOf(L"e", 4), Keys({L"a", L"c", L"d", L"e"})}},
        {"item get of an absent key gives Empty and creates nothing",
         {Get(L"x", CComVariant()), Count(0), Exists(L"x", false)}},
        {"item put of an absent key creates it, unlisted",
         {Put(L"x", CComVariant(5)), Count(1), Exists(L"x", true), Get(L"x", CComVariant(5)), Keys({}),
          Put(L"x", CComVariant(L"six")), Get(L"x", CComVariant(L"six")), Count(1),
          Add(L"x", CComVariant(7), kErrKeyAlreadyAssociated)}},
        {"objects are held by reference",
         {Add(L"added", CComVariant(object.p)), GetObject(L"added", object), PutRef(L"set", object),
          GetObject(L"set", object), Count(2), Keys({L"added"})}},
        {"SetSize empties the table but keeps the key list; RemoveAll empties both",
         {Add(L"a"), Add(L"b"), SetSize(16), Count(0), Exists(L"a", false), Keys({L"a", L"b"}), Add(L"a"),
          Keys({L"a", L"b", L"a"}), RemoveAll(), Count(0), Keys({})}},
        {"SetSize with sizes left out or not positive keeps them",
         {SetSize(16, 4, 2), Slots(5, 4), SetSize(8, 0, -1), Slots(5, 4), AddKeys(L"k", 5), Slots(7, 1), RemoveAll(),
          Slots(5, 4)}},
        {"SetSize with no bucket fails with 5 and changes nothing",
         {Add(L"a"), SetSize(0, 0, 0, kErrInvalidProcedureCall), SetSize(-1, 0, 0, 5), Count(1), Exists(L"a", true)}},
        {"keys of one hash share a bucket; removing the chain's head keeps the other",
         {Hash(L"abcdefgh", 0x64636261 ^ 0x68676665), Hash(L"efghabcd", 0x64636261 ^ 0x68676665),
          Add(L"abcdefgh", CComVariant(1)), Add(L"efghabcd", CComVariant(2)),
          BucketOf(L"efghabcd", (0x64636261 ^ 0x68676665) % 1024),
          BucketOf(L"abcdefgh", (0x64636261 ^ 0x68676665) % 1024), Get(L"efghabcd", CComVariant(2)),
          Remove(L"abcdefgh"), Get(L"efghabcd", CComVariant(2)), Exists(L"abcdefgh", false), Remove(L"efghabcd"),
          Count(0)}},
        {"a key whose hash is negative has a bucket of the table",
         {Hash(L"\u00ff\u00ff\u00ff\u00ff", static_cast<LONG>(0xBFC3BFC3)), Add(L"\u00ff\u00ff\u00ff\u00ff"),
          BucketOf(L"\u00ff\u00ff\u00ff\u00ff", 0xBFC3BFC3u % 1024), Exists(L"\u00ff\u00ff\u00ff\u00ff", true)}},
        {"Keys lists at most 32,767 keys",
         {AddKeys(L"k", 32767), Count(32767), Add(L"one more"), KeysFail(kErrOverflow)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CComPtr<Table> table = MakeComObject<Dictionary>();
        ASSERT_TRUE(table);
        // An ASSERT inside a Step ends that Step's closure and not this loop, so later Steps still
        // run. In a failing case the first message is the one to read, as the others may follow
        // from it.
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.what);
            step.run(*table);
        }
    }
}

TEST(Dictionary, AddKeepsTheValueAReferencePointsTo)
{
    CComPtr<Table> table = MakeComObject<Dictionary>();
    LONG number = 7;
    CComVariant reference;
    reference.vt = VT_BYREF | VT_I4;
    reference.plVal = &number;
    CComBSTR key(L"n");
    ASSERT_OK(table->Add(&key.m_str, &reference));
    // Changing the caller's variable after Add shows whether the table kept the reference or the
    // value: it must give 7 as a plain VT_I4, with the VT_BYREF flag gone.
    number = 8;
    CComVariant value;
    ASSERT_OK(table->get_item(&key.m_str, &value));
    EXPECT_EQ(value.vt, VT_I4);
    EXPECT_EQ(value.lVal, 7);
    reference.vt = VT_EMPTY;  // it does not own number
}

TEST(DataConstants, HoldsOneDictionary)
{
    CComPtr<_DataConstants> constants;
    ASSERT_OK(CreateComInstance<DataConstants>(IID__DataConstants, reinterpret_cast<void**>(&constants)));
    CComPtr<_Dictionary> flowUnit;
    ASSERT_OK(constants->get_FlowUnit(&flowUnit));
    // Before an object is put, the getter succeeds and gives null. The same still empty pointer
    // then receives the second result.
    EXPECT_FALSE(flowUnit);

    CComPtr<Table> table = MakeComObject<Dictionary>();
    ASSERT_OK(constants->putref_FlowUnit(table));
    ASSERT_OK(constants->get_FlowUnit(&flowUnit));
    // The cast picks the _Dictionary interface of the table object, whose address need not equal
    // that of the object, so that like pointers are compared.
    EXPECT_EQ(flowUnit.p, static_cast<_Dictionary*>(table.p));
}

}  // namespace
