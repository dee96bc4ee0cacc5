/*
 * Checks the wrappers that turn COM's error codes and manual ownership into C++ exceptions and
 * values: the smart pointers, _com_error, _bstr_t and _variant_t. Small animal classes act as the
 * COM objects, each answering an interface query differently: Cat has both interfaces, Snake lacks
 * one, and BrokenAnimal fails with an unexpected code. Lifetime is checked by counting live cats
 * in g_alive, which must be back at 0 once a test's inner scope has closed. The string and variant
 * tests turn mainly on when data is shared, copied or handed over.
 */
#include "platform/automation/ComSupport.h"

#include "platform/automation/Locale.h"
#include "platform/com/ComObject.h"
#include "testsupport/HResultChecks.h"

#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

// Checks that a statement throws _com_error with the given HRESULT.
#define EXPECT_COM_ERROR(expected, statement)             \
    do {                                                  \
        try {                                             \
            statement;                                    \
            ADD_FAILURE() << #statement " did not throw"; \
        } catch (const _com_error& e) {                   \
            EXPECT_HR(expected, e.Error());               \
        }                                                 \
    } while (false)

DECLARE_IID(IAnimal, "3D1C5E7A-2B4F-4C6D-8E9F-0A1B2C3D4E01");
struct IAnimal : IUnknown {
    STDMETHOD(get_Legs)(LONG* legs) PURE;
};
DECLARE_IID(ICat, "3D1C5E7A-2B4F-4C6D-8E9F-0A1B2C3D4E02");
struct ICat : IUnknown {
    STDMETHOD(Meow)(BSTR* sound) PURE;
};
// Defines IAnimalPtr and ICatPtr, the smart pointer types used below. The IID given here is what
// they query for when built from another interface.
_COM_SMARTPTR_TYPEDEF(IAnimal, __uuidof(IAnimal));
_COM_SMARTPTR_TYPEDEF(ICat, __uuidof(ICat));

// Changed by Cat's constructor and destructor alone. A reference leaked by one test would also
// upset the counts in later ones.
int g_alive = 0;

class Cat : public CComObjectRootEx<CComSingleThreadModel>, public IAnimal, public ICat {
public:
    Cat() { ++g_alive; }
    ~Cat() { --g_alive; }
    BEGIN_COM_MAP(Cat)
        COM_INTERFACE_ENTRY(IAnimal)
        COM_INTERFACE_ENTRY(ICat)
    END_COM_MAP()
    STDMETHOD(get_Legs)(LONG* legs) override
    {
        *legs = 4;
        return S_OK;
    }
    STDMETHOD(Meow)(BSTR* sound) override
    {
        *sound = SysAllocString(L"meow");
        return S_OK;
    }
};

// Has no map entry for ICat, so asking for it gives E_NOINTERFACE, the one query failure that the
// smart pointers turn into null.
class Snake : public CComObjectRootEx<CComSingleThreadModel>, public IAnimal {
public:
    BEGIN_COM_MAP(Snake)
        COM_INTERFACE_ENTRY(IAnimal)
    END_COM_MAP()
    STDMETHOD(get_Legs)(LONG* legs) override
    {
        *legs = 0;
        return S_OK;
    }
};

// An animal whose queries for anything but IAnimal fail with E_UNEXPECTED.
class BrokenAnimal : public IAnimal {
public:
    STDMETHOD(QueryInterface)(REFIID iid, void** ppv) override
    {
        *ppv = nullptr;
        if (iid == IID_IUnknown || iid == IID_IAnimal) {
            *ppv = static_cast<IAnimal*>(this);
            AddRef();
            return S_OK;
        }
        // Any code other than E_NOINTERFACE would do; it stands for a query that failed, as
        // opposed to an interface that is absent.
        return E_UNEXPECTED;
    }
    STDMETHOD_(ULONG, AddRef)() override { return ++refs; }
    // Counts down without deleting, because the object lives on the test's stack. The initial
    // count of 1 stands for that owner.
    STDMETHOD_(ULONG, Release)() override { return --refs; }
    STDMETHOD(get_Legs)(LONG* legs) override
    {
        *legs = 3;
        return S_OK;
    }
    ULONG refs = 1;
};

// The returned pointer adds its own reference before the local one is released, so the caller ends
// up with the sole reference.
IAnimalPtr NewCat()
{
    auto cat = MakeComObject<Cat>();
    return IAnimalPtr(static_cast<IAnimal*>(cat.p));
}

TEST(ComPtrT, QueriesForItsInterfaceWhenGivenAnother)
{
    {
        IAnimalPtr animal = NewCat();
        // The source has a different interface type, so this queries for ICat instead of copying
        // the pointer.
        ICatPtr cat = animal;
        ASSERT_TRUE(cat);
        BSTR sound = nullptr;
        ASSERT_OK(cat->Meow(&sound));
        EXPECT_STREQ(sound, L"meow");
        SysFreeString(sound);
        // The two addresses may differ, as they belong to different bases of Cat; equality is
        // decided by object identity.
        EXPECT_TRUE(cat == animal);  // one object
        EXPECT_TRUE(animal == cat.GetInterfacePtr());

        ICatPtr assigned;
        assigned = animal;
        EXPECT_TRUE(assigned == cat);
        IUnknownPtr unknown = cat;
        EXPECT_TRUE(unknown == animal);

        CComPtr<ICat> atl;
        ASSERT_OK(animal->QueryInterface(&atl));
        ICatPtr fromAtl = atl;
        // For a pointer that already has the right interface the address stays the same.
        EXPECT_EQ(fromAtl.GetInterfacePtr(), atl.p);
        IAnimalPtr queried = atl;
        EXPECT_TRUE(queried == animal);
    }
    EXPECT_EQ(g_alive, 0);
}

TEST(ComPtrT, NoInterfaceGivesNullWithoutThrowing)
{
    auto snake = MakeComObject<Snake>();
    IAnimalPtr animal(static_cast<IAnimal*>(snake.p));
    ICatPtr cat(animal);
    EXPECT_FALSE(cat);
    EXPECT_TRUE(!cat);
    EXPECT_TRUE(cat == nullptr);
    ICatPtr fromRaw(static_cast<IAnimal*>(snake.p));
    EXPECT_FALSE(fromRaw);
    IAnimalPtr none;
    // A null source has nothing to query and gives a null pointer, not an error.
    ICatPtr fromNull(none);
    EXPECT_FALSE(fromNull);
}

TEST(ComPtrT, OtherQueryFailuresThrow)
{
    BrokenAnimal broken;
    // The same failure is tried through a raw pointer, a smart pointer and an assignment, as each
    // goes through a separate constructor or operator.
    EXPECT_COM_ERROR(E_UNEXPECTED, ICatPtr cat(static_cast<IAnimal*>(&broken)));
    IAnimalPtr animal(static_cast<IAnimal*>(&broken));
    EXPECT_COM_ERROR(E_UNEXPECTED, ICatPtr cat(animal));
    ICatPtr target = NewCat();
    EXPECT_COM_ERROR(E_UNEXPECTED, target = animal);
    EXPECT_TRUE(target);  // a failed assignment keeps the old pointer
    animal = nullptr;
    // Back at the stack owner's single reference: the failed conversions above left none behind.
    EXPECT_EQ(broken.refs, 1u);
}

TEST(ComPtrT, NullPointerUseThrowsEPointer)
{
    ICatPtr cat;
    BSTR sound = nullptr;
    // The throw comes from the arrow operator, before Meow is called, so sound is still null at
    // the end.
    EXPECT_COM_ERROR(E_POINTER, cat->Meow(&sound));
    EXPECT_COM_ERROR(E_POINTER, (void)*cat);
    EXPECT_COM_ERROR(E_POINTER, cat.AddRef());
    EXPECT_COM_ERROR(E_POINTER, cat.Release());
    EXPECT_EQ(sound, nullptr);
}

TEST(ComPtrT, AttachDetachAndOutParameterKeepCountsBalanced)
{
    {
        IAnimalPtr cat = NewCat();
        // Gives up the pointer without a Release, so the cat's one reference now belongs to raw.
        IAnimal* raw = cat.Detach();
        EXPECT_FALSE(cat);
        EXPECT_EQ(g_alive, 1);  // the detached reference keeps it alive
        IAnimalPtr again;
        again.Attach(raw);  // takes that reference over
        IAnimalPtr shared;
        // The count goes from 1 to 2 here and back to 1 when again is cleared below, which keeps
        // the cat alive through shared.
        shared.Attach(raw, true);  // adds one of its own
        again = nullptr;
        EXPECT_EQ(g_alive, 1);
        // operator& releases what it held before handing out the address.
        IAnimal** address = &shared;
        // An out parameter is overwritten without a release. Emptying the pointer first is what
        // keeps the old object from leaking.
        EXPECT_EQ(*address, nullptr);
        EXPECT_EQ(g_alive, 0);
        *address = NewCat().Detach();
        EXPECT_EQ(g_alive, 1);
    }
    EXPECT_EQ(g_alive, 0);
}

TEST(ComPtrT, ConvertsFromVariants)
{
    {
        IAnimalPtr animal = NewCat();
        // The variant holds its own reference to the cat, and the smart pointer built from it
        // queries that object for ICat.
        const _variant_t holder(static_cast<IUnknown*>(animal.GetInterfacePtr()));
        ICatPtr cat(holder);
        EXPECT_TRUE(cat);
        EXPECT_TRUE(cat == animal);

        const _variant_t empty;
        // An empty variant counts as no object and gives null, while text, which cannot be an
        // object, throws.
        ICatPtr none(empty);
        EXPECT_FALSE(none);
        const _variant_t text(L"no object");
        EXPECT_COM_ERROR(DISP_E_TYPEMISMATCH, ICatPtr bad(text));
    }
    EXPECT_EQ(g_alive, 0);
}

TEST(ComError, CarriesCodeMessageAndDescription)
{
    try {
        _com_issue_error(DISP_E_TYPEMISMATCH);
    } catch (const _com_error& e) {
        EXPECT_HR(DISP_E_TYPEMISMATCH, e.Error());
        EXPECT_STREQ(e.ErrorMessage(), L"Type mismatch.");
        EXPECT_EQ(e.Description().length(), 0u);
    }
    try {
        // The description travels beside the standard message for the code and does not replace
        // it.
        _com_issue_error(E_FAIL, L"The sensor did not answer");
    } catch (const _com_error& e) {
        EXPECT_STREQ(e.ErrorMessage(), L"Unspecified error");
        EXPECT_TRUE(e.Description() == L"The sensor did not answer");
    }
    // A code without a known text still gives a message, with the value in hex.
    EXPECT_STREQ(_com_error(HResultOf(0x80001234)).ErrorMessage(), L"Unknown error 0x80001234");
    const _com_error dispatchCode(_com_error::WCodeToHRESULT(42));
    // The 16-bit code must survive the trip into an HRESULT and back. E_FAIL below lies outside
    // the range used for such codes and gives 0.
    EXPECT_EQ(dispatchCode.WCode(), 42);
    EXPECT_STREQ(dispatchCode.ErrorMessage(), L"IDispatch error #42");
    EXPECT_EQ(_com_error(E_FAIL).WCode(), 0);
    const _com_error copy = _com_error(E_NOINTERFACE, std::wstring(L"detail"));
    EXPECT_TRUE(copy.Description() == L"detail");
}

TEST(BstrT, NarrowFormIsUtf8)
{
    // The literal is split before the e because e is a hex digit: written together, the escape for
    // the byte 9F would run on into it.
    const _bstr_t text(
        "Gr\xC3\xBC\xC3\x9F"
        "e \xE2\x82\xAC\xF0\x9D\x84\x9E");
    EXPECT_EQ(text.length(), 8u);  // one wide character per code point
    EXPECT_STREQ(static_cast<const wchar_t*>(text), L"Gr\u00FC\u00DFe \u20AC\U0001D11E");
    EXPECT_STREQ(static_cast<const char*>(text),
                 "Gr\xC3\xBC\xC3\x9F"
                 "e \xE2\x82\xAC\xF0\x9D\x84\x9E");
    // The narrow form is kept with the shared string.
    EXPECT_EQ(static_cast<const char*>(text), static_cast<const char*>(_bstr_t(text)));

    const _bstr_t null;
    EXPECT_EQ(static_cast<const char*>(null), nullptr);
    EXPECT_EQ(static_cast<const wchar_t*>(null), nullptr);
    EXPECT_TRUE(!null);
    // A null string and an empty one differ under the not operator, though the next line finds
    // them equal.
    EXPECT_FALSE(!_bstr_t(L""));
    EXPECT_TRUE(null == _bstr_t(L""));  // null and empty compare equal
}

TEST(BstrT, CopiesShareAndChangesDoNot)
{
    _bstr_t a(L"shared");
    _bstr_t b = a;
    EXPECT_EQ(static_cast<const wchar_t*>(a), static_cast<const wchar_t*>(b));
    // Appending gives b a string of its own, so a, which shared the buffer until now, keeps its
    // text.
    b += L" text";
    EXPECT_TRUE(a == L"shared");
    EXPECT_TRUE(b == L"shared text");
    EXPECT_TRUE(b == "shared text");
    EXPECT_NE(static_cast<const wchar_t*>(a), static_cast<const wchar_t*>(b));

    const _bstr_t joined = L"<" + a + ">" + _bstr_t("!");
    EXPECT_TRUE(joined == L"<shared>!");
    // One text is the start of the other, and the shorter sorts first.
    EXPECT_TRUE(a < b);
    EXPECT_TRUE(b > a);
    EXPECT_TRUE(a != b);
    std::map<_bstr_t, int> byName{{_bstr_t(L"b"), 2}, {_bstr_t(L"a"), 1}};
    EXPECT_EQ(byName.begin()->second, 1);

    // The length passed to std::wstring carries the embedded zero into the string. The comparison
    // below must look past that zero, or it would find the text equal to "a".
    _bstr_t withNul(std::wstring(L"a\0b", 3));
    EXPECT_EQ(withNul.length(), 3u);
    EXPECT_FALSE(withNul == L"a");
}

// Behaves like a COM method with an out parameter: it overwrites the pointer without freeing what
// was there.
HRESULT FillName(BSTR* out)
{
    *out = SysAllocString(L"filled");
    return S_OK;
}

TEST(BstrT, OwnershipTransfers)
{
    _bstr_t name(L"old");
    // GetAddress has to free "old" first, since FillName writes over the pointer.
    ASSERT_OK(FillName(name.GetAddress()));
    EXPECT_TRUE(name == L"filled");

    // copy() returns a new string that the caller frees. copy(false) below returns the held
    // pointer itself, which stays the wrapper's and must not be freed.
    BSTR copy = name.copy();
    EXPECT_NE(copy, static_cast<const wchar_t*>(name));
    EXPECT_STREQ(copy, L"filled");
    SysFreeString(copy);
    EXPECT_EQ(name.copy(false), static_cast<const wchar_t*>(name));

    _bstr_t owner;
    // Attach takes over the allocated string without copying it, so there is no separate free for
    // it here.
    owner.Attach(SysAllocString(L"attached"));
    BSTR detached = owner.Detach();
    EXPECT_STREQ(detached, L"attached");
    EXPECT_TRUE(!owner);
    SysFreeString(detached);

    // Detaching a shared string hands out a copy and leaves the other holder intact.
    _bstr_t first(L"shared");
    _bstr_t second = first;
    BSTR mine = second.Detach();
    EXPECT_STREQ(mine, L"shared");
    EXPECT_NE(mine, static_cast<const wchar_t*>(first));
    EXPECT_TRUE(first == L"shared");
    SysFreeString(mine);

    _bstr_t assigned;
    BSTR source = SysAllocString(L"assigned");
    // Assign copies, in contrast to Attach, so the source is still the caller's to free.
    assigned.Assign(source);
    SysFreeString(source);
    EXPECT_TRUE(assigned == L"assigned");

    _bstr_t replaced(L"x");
    const char* narrow = replaced;
    EXPECT_STREQ(narrow, "x");
    BSTR& inner = replaced.GetBSTR();
    // Through this reference the caller replaces the string by hand and so has to free the old
    // one.
    SysFreeString(inner);
    inner = SysAllocString(L"y");
    // The narrow form "x" was already made above. It must be built again from the new text and not
    // returned stale.
    EXPECT_STREQ(static_cast<const char*>(replaced), "y");
}

TEST(BstrT, SharedCopiesGiveOneNarrowFormAcrossThreads)
{
    const _bstr_t text(L"across threads \u00E9");
    std::vector<const char*> seen(4, nullptr);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        threads.emplace_back([&, i] {
            const _bstr_t copy = text;
            // The pointer outlives the local copy because text shares the same string and keeps it
            // alive. Each thread writes its own element, so the vector needs no lock.
            seen[i] = copy;
        });
    }
    for (auto& t : threads) t.join();
    for (const char* s : seen) {
        // Compares addresses, not text: four threads asking at once must end up with one shared
        // narrow form.
        EXPECT_EQ(s, seen[0]);
    }
    EXPECT_STREQ(seen[0], "across threads \xC3\xA9");
}

TEST(BstrT, FormatsAsWideText)
{
    // The wrapper object itself is passed for %s, without a cast. A null one prints as "(null)".
    EXPECT_EQ(FormatWide(L"[%s]", _bstr_t(L"bstr_t")), L"[bstr_t]");
    EXPECT_EQ(FormatWide(L"[%s]", _bstr_t()), L"[(null)]");
}

TEST(VariantT, IntegerWidthsPickTheirTypes)
{
    // The type follows the width of the C++ argument. LONG has 32 bits and gives VT_I4, while 5L
    // is a 64-bit long here and gives VT_I8. A second argument picks another type of fitting size,
    // such as VT_BOOL for a short.
    struct Case {
        _variant_t value;
        VARTYPE vt;
    } cases[] = {
        {_variant_t(5), VT_I4},
        {_variant_t(LONG(5)), VT_I4},
        {_variant_t(5L), VT_I8},
        {_variant_t(LONGLONG(5)), VT_I8},
        {_variant_t(5u), VT_UI4},
        {_variant_t(ULONG(5)), VT_UI4},
        {_variant_t(ULONGLONG(5)), VT_UI8},
        {_variant_t(short(5)), VT_I2},
        {_variant_t(short(5), VT_BOOL), VT_BOOL},
        {_variant_t(5, VT_INT), VT_INT},
        {_variant_t(DISP_E_PARAMNOTFOUND, VT_ERROR), VT_ERROR},
        {_variant_t(BYTE(5)), VT_UI1},
        {_variant_t('c'), VT_I1},
        {_variant_t(USHORT(5)), VT_UI2},
        {_variant_t(1.5f), VT_R4},
        {_variant_t(1.5), VT_R8},
        {_variant_t(36526.0, VT_DATE), VT_DATE},
        {_variant_t(true), VT_BOOL},
        {_variant_t(L"wide"), VT_BSTR},
        {_variant_t("narrow"), VT_BSTR},
        {_variant_t(_bstr_t(L"b")), VT_BSTR},
        {_variant_t(std::wstring(L"s")), VT_BSTR},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.value.vt, c.vt);
    }
    // A 7 given as VT_BOOL is stored as VARIANT_TRUE, which is -1, so comparing with that constant
    // works.
    EXPECT_EQ(_variant_t(short(7), VT_BOOL).boolVal, VARIANT_TRUE);
    // A number cannot be labelled as a string, nor a double as an integer: the constructor refuses
    // instead of converting.
    EXPECT_COM_ERROR(E_INVALIDARG, _variant_t(5, VT_BSTR));
    EXPECT_COM_ERROR(E_INVALIDARG, _variant_t(1.0, VT_I4));
}

TEST(VariantT, ExtractionConvertsOrThrows)
{
    // Number and text conversions depend on locale settings, such as the decimal point expected in
    // "2.5" below.
    ResetLocaleInfoForTesting();
    // The blanks around the number must be accepted by the conversions.
    const _variant_t number(L" 42 ");
    EXPECT_EQ(static_cast<int>(number), 42);
    EXPECT_EQ(static_cast<long>(number), 42);
    EXPECT_EQ(static_cast<double>(number), 42.0);
    EXPECT_EQ(static_cast<BYTE>(number), 42);
    EXPECT_TRUE(static_cast<bool>(number));
    EXPECT_TRUE(static_cast<_bstr_t>(_variant_t(2.5)) == L"2.5");
    // A true variant holds -1, and its text form shows that number.
    EXPECT_TRUE(static_cast<_bstr_t>(_variant_t(true)) == L"-1");
    EXPECT_FALSE(static_cast<bool>(_variant_t(L"False")));

    EXPECT_COM_ERROR(DISP_E_TYPEMISMATCH, (void)static_cast<int>(_variant_t(L"forty-two")));
    // 300 is more than the 255 a BYTE can hold. This is reported as an overflow, apart from the
    // mismatch for text that is no number.
    EXPECT_COM_ERROR(DISP_E_OVERFLOW, (void)static_cast<BYTE>(_variant_t(300)));
    _variant_t null;
    null.vt = VT_NULL;
    EXPECT_COM_ERROR(DISP_E_TYPEMISMATCH, (void)static_cast<double>(null));

    IAnimalPtr animal = NewCat();
    const _variant_t object(static_cast<IUnknown*>(animal.GetInterfacePtr()));
    IUnknown* unknown = object;  // AddRef'd for the caller
    EXPECT_TRUE(unknown != nullptr);
    // Gives back the reference added by the conversion above; otherwise the cat would never be
    // destroyed.
    unknown->Release();
    EXPECT_COM_ERROR(DISP_E_TYPEMISMATCH, (void)static_cast<long>(object));
}

TEST(VariantT, ChangeTypeThrowsAndKeepsTheValueOnFailure)
{
    _variant_t v(L"12");
    v.ChangeType(VT_UI2);
    EXPECT_EQ(v.vt, VT_UI2);
    EXPECT_EQ(v.uiVal, 12);

    _variant_t text(L"twelve");
    // The conversion must not clear the variant before it has succeeded, as the old text is read
    // again below.
    EXPECT_COM_ERROR(DISP_E_TYPEMISMATCH, text.ChangeType(VT_I4));
    ASSERT_EQ(text.vt, VT_BSTR);
    EXPECT_STREQ(text.bstrVal, L"twelve");

    _variant_t into;
    const _variant_t source(2.5);
    // With a source given, the result goes into this variant and the source stays as it is. 2.5
    // lies halfway, and variant conversion rounds such ties to the even number, here 2.
    into.ChangeType(VT_I4, &source);
    EXPECT_EQ(into.lVal, 2);
}

TEST(VariantT, OwnershipAndComparison)
{
    VARIANT raw;
    VariantInit(&raw);
    raw.vt = VT_BSTR;
    raw.bstrVal = SysAllocString(L"taken");
    _variant_t owner;
    owner.Attach(raw);
    // Attach empties the source, so that the string has one owner and is freed once.
    EXPECT_EQ(raw.vt, VT_EMPTY);
    EXPECT_TRUE(owner == _variant_t(L"taken"));
    VARIANT back = owner.Detach();
    EXPECT_EQ(owner.vt, VT_EMPTY);
    // Passing false takes the contents over instead of copying them, which again leaves the source
    // empty.
    _variant_t again(back, false);
    EXPECT_EQ(back.vt, VT_EMPTY);
    EXPECT_TRUE(again == _variant_t(L"taken"));
    EXPECT_TRUE(again != _variant_t(L"other"));
    EXPECT_TRUE(_variant_t(1) != _variant_t(1L));  // VT_I4 and VT_I8 differ

    again.SetString("narrow \xC3\xA9");
    EXPECT_STREQ(again.bstrVal, L"narrow \u00E9");
    // The new value replaces a string, which the variant has to free before it changes type.
    again = 7;
    EXPECT_EQ(again.vt, VT_I4);
    again = L"wide";
    EXPECT_EQ(again.vt, VT_BSTR);
    again.Clear();
    EXPECT_EQ(again.vt, VT_EMPTY);

    // Runs from the right: again takes 3.5 first, then copy is built from it.
    _variant_t copy = again = _variant_t(3.5);
    EXPECT_TRUE(copy == again);
    VARIANT* out = copy.GetAddress();
    // The address is meant for an out parameter, so the old value is cleared before it is handed
    // out.
    EXPECT_EQ(out->vt, VT_EMPTY);
}

}  // namespace
