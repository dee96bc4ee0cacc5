// The table of the platform's own classes: registration, look-up by CLSID and ProgID.

#include "platform/com/BuiltinClasses.h"
#include "platform/com/ComPtr.h"
#include "testsupport/HResultChecks.h"

#include <gtest/gtest.h>

using namespace wren::test;

namespace {

// The first id is registered for good, the second is refused in each attempt and must stay
// unknown, and the third belongs to the other test alone. Nothing here takes an entry out again,
// so a new test needs ids and ProgIDs of its own.
constexpr CLSID kFirstClass = GuidFromLiteral("5D0C1E01-7A2B-4C11-9E20-0A1B2C3D4E01");
constexpr CLSID kSecondClass = GuidFromLiteral("5D0C1E01-7A2B-4C11-9E20-0A1B2C3D4E02");
constexpr CLSID kThirdClass = GuidFromLiteral("5D0C1E01-7A2B-4C11-9E20-0A1B2C3D4E03");

// A class object that is never made: the table hands out what its getter answers.
HRESULT GetNoClassObject(REFIID, void** ppv)
{
    *ppv = nullptr;
    // CreateBuiltinClassObject passes this code on, which shows that the getter itself was called.
    return E_NOTIMPL;
}

TEST(BuiltinClasses, FirstRegistrationOfAClassOrProgIdStays)
{
    ASSERT_OK(wren::RegisterBuiltinClass({&kFirstClass, &GetNoClassObject, L"Wren.Test.First", L"Apartment"}));
    // A clash in either key refuses the whole entry: neither the new ProgID here nor the second
    // class on the next line can be found afterwards.
    EXPECT_HR(S_FALSE, wren::RegisterBuiltinClass({&kFirstClass, &GetNoClassObject, L"Wren.Test.Other"}));
    EXPECT_HR(S_FALSE, wren::RegisterBuiltinClass({&kSecondClass, &GetNoClassObject, L"Wren.Test.First"}));
    EXPECT_HR(E_INVALIDARG, wren::RegisterBuiltinClass({&kSecondClass, nullptr}));
    EXPECT_HR(E_INVALIDARG, wren::RegisterBuiltinClass({nullptr, &GetNoClassObject}));

    wren::BuiltinClass found;
    ASSERT_TRUE(wren::FindBuiltinClass(L"Wren.Test.First", found));
    EXPECT_EQ(*found.clsid, kFirstClass);
    EXPECT_STREQ(found.threadingModel, L"Apartment");
    EXPECT_FALSE(wren::FindBuiltinClass(L"Wren.Test.Other", found));
    EXPECT_FALSE(wren::FindBuiltinClass(kSecondClass, found));
    EXPECT_FALSE(wren::FindBuiltinClass(static_cast<LPCOLESTR>(nullptr), found));

    CLSID clsid = CLSID_NULL;
    EXPECT_OK(CLSIDFromProgID(L"Wren.Test.First", &clsid));
    EXPECT_EQ(clsid, kFirstClass);
    // Starts as a non-null value, so the null check below proves that the getter wrote to it.
    void* object = reinterpret_cast<void*>(1);
    EXPECT_HR(E_NOTIMPL, CreateBuiltinClassObject(kFirstClass, IID_IClassFactory, &object));
    EXPECT_EQ(object, nullptr);
}

TEST(BuiltinClasses, ClassRegisteredWithATemporaryIdIsFoundLater)
{
    {
        // This id dies with the block, so reading found.clsid afterwards shows that the table does
        // not point at the caller's variable.
        const CLSID temporary = kThirdClass;
        ASSERT_OK(wren::RegisterBuiltinClassObject(temporary, &GetNoClassObject));
    }
    wren::BuiltinClass found;
    ASSERT_TRUE(wren::FindBuiltinClass(kThirdClass, found));
    EXPECT_EQ(*found.clsid, kThirdClass);
    EXPECT_EQ(found.progId, nullptr);
    EXPECT_EQ(found.threadingModel, nullptr);
}

}  // namespace
