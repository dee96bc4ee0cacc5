/*
 * Checks the base layer of the COM support: GUID text and creation, BSTRs, variants, safe arrays,
 * and the lifetime and identity of objects. Much of it concerns ownership, namely which calls
 * copy, which hand memory to the caller and which function frees it. The object tests share the
 * small class Tally, which offers two interfaces and counts its destructions in a global that a
 * test must reset before reading. One test forks and another starts threads, to cover state that
 * is shared or copied behind the callers' backs.
 */
#include "platform/automation/ComBstr.h"
#include "platform/automation/ComVariant.h"
#include "platform/automation/SafeArray.h"
#include "platform/com/ComObject.h"
#include "testsupport/HResultChecks.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

namespace {

TEST(Guid, FormatsBracedUpperCaseAndParsesBothCases)
{
    // Being constexpr, the literal is parsed at compile time, so malformed text here would stop
    // the build instead of failing the test.
    constexpr GUID g = GuidFromLiteral("{0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9}");
    EXPECT_EQ(GuidToString(g), L"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}");
    EXPECT_EQ(GuidToString(g, false), L"0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9");
    CLSID parsed{};
    ASSERT_OK(CLSIDFromString(L"{0a1b2c3d-4e5f-6071-8293-A4B5C6D7E8F9}", &parsed));
    EXPECT_EQ(parsed, g);

    // The text is allocated for the caller, who frees it with CoTaskMemFree.
    LPOLESTR text = nullptr;
    ASSERT_OK(StringFromCLSID(g, &text));
    EXPECT_STREQ(text, L"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}");
    CoTaskMemFree(text);
}

TEST(Guid, RejectsMalformedText)
{
    // In order: empty text, no braces, one digit short, a G that is no hex digit, and an
    // underscore in place of a hyphen.
    const wchar_t* bad[] = {L"", L"0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9", L"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F}",
                            L"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8FG}", L"{0A1B2C3D_4E5F-6071-8293-A4B5C6D7E8F9}"};
    for (const wchar_t* text : bad) {
        CLSID parsed{};
        EXPECT_HR(CO_E_CLASSSTRING, CLSIDFromString(text, &parsed)) << text;
        // After a failure the result must be the null GUID, with no fields left from the part that
        // did parse.
        EXPECT_EQ(parsed, CLSID_NULL);
    }
}

TEST(Guid, UuidTextHasNoBracesAndNewGuidsDiffer)
{
    UUID a{}, b{};
    ASSERT_EQ(UuidCreate(&a), RPC_S_OK);
    ASSERT_EQ(UuidCreate(&b), RPC_S_OK);
    EXPECT_NE(a, b);
    LPOLESTR text = nullptr;
    // This text belongs to the RPC functions, so RpcStringFree releases it.
    ASSERT_EQ(UuidToString(&a, &text), RPC_S_OK);
    // 32 hex digits and 4 hyphens.
    EXPECT_EQ(std::wcslen(text), 36u);
    EXPECT_NE(text[0], L'{');
    UUID back{};
    EXPECT_EQ(UuidFromString(text, &back), RPC_S_OK);
    EXPECT_EQ(back, a);
    RpcStringFree(&text);
}

// New GUIDs are random ones (version 4, variant 10xx), as an invoke id or a tag must not repeat.
TEST(Guid, NewGuidsAreRandomVersionFour)
{
    std::vector<GUID> made(64);
    for (GUID& guid : made) {
        ASSERT_OK(CoCreateGuid(&guid));
        // The version is in the top four bits of Data3, and the variant in the top two bits of
        // Data4[0], where binary 10 reads as 2.
        EXPECT_EQ(guid.Data3 >> 12, 4) << GuidToString(guid);
        EXPECT_EQ(guid.Data4[0] >> 6, 2) << GuidToString(guid);
    }
    // Sorting brings equal GUIDs next to each other, so adjacent_find sees a repeat among the 64
    // wherever it was made.
    std::sort(made.begin(), made.end(), [](const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof a) < 0; });
    EXPECT_EQ(std::adjacent_find(made.begin(), made.end()), made.end());
    EXPECT_HR(E_INVALIDARG, CoCreateGuid(nullptr));
}

// GUIDs are drawn from random bytes fetched ahead: a forked child must not draw its parent's.
TEST(Guid, ChildProcessDoesNotRepeatItsParentsGuids)
{
    GUID first{};
    ASSERT_OK(CoCreateGuid(&first));  // the bytes fetched ahead
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        GUID drawn{};
        (void)CoCreateGuid(&drawn);
        const bool written = write(pipeEnds[1], &drawn, sizeof drawn) == static_cast<ssize_t>(sizeof drawn);
        // _exit ends the child without running exit handlers or flushing stream buffers it
        // inherited, which would repeat the parent's test output.
        _exit(written ? 0 : 1);
    }
    // The parent has to close its own write end before reading. If the child ended without
    // writing, the read would otherwise wait forever instead of returning 0.
    close(pipeEnds[1]);
    GUID fromChild{};
    const ssize_t got = read(pipeEnds[0], &fromChild, sizeof fromChild);
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_EQ(got, static_cast<ssize_t>(sizeof fromChild));
    GUID next{};
    // Drawn right after the fork, this is the GUID the child would also get if it went on from its
    // copy of the fetched bytes.
    ASSERT_OK(CoCreateGuid(&next));
    EXPECT_NE(fromChild, next) << GuidToString(next);
}

TEST(Bstr, NullAndEmptyDifferAndEmbeddedZerosSurvive)
{
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    BSTR empty = SysAllocString(L"");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(SysStringLen(empty), 0u);
    SysFreeString(empty);

    const wchar_t raw[] = {L'a', 0, L'b'};
    CComBSTR withZero(3, raw);
    EXPECT_EQ(withZero.Length(), 3u);
    // Byte lengths count two bytes per character, 3 * 2 = 6, even where wchar_t is wider.
    EXPECT_EQ(withZero.ByteLength(), 6u);
    CComBSTR copy(withZero);
    EXPECT_EQ(copy.Length(), 3u);
    EXPECT_EQ(copy.m_str[2], L'b');
    EXPECT_EQ(SysStringByteLen(nullptr), 0u);
}

TEST(Variant, CopyIsDeepAndClearReleases)
{
    CComVariant text(L"Address1");
    CComVariant copy(text);
    ASSERT_EQ(copy.vt, VT_BSTR);
    // Different addresses show that the copy owns its own string, so clearing one leaves the other
    // valid.
    EXPECT_NE(copy.bstrVal, text.bstrVal);
    EXPECT_TRUE(copy == text);
    copy.Clear();
    EXPECT_EQ(copy.vt, VT_EMPTY);
}

TEST(SafeArray, BstrVectorRoundTripWithBounds)
{
    // With lower bound 1 and three elements, the valid indexes are 1 to 3; index 4 below is the
    // first one outside.
    SAFEARRAY* psa = SafeArrayCreateVector(VT_BSTR, 1, 3);
    ASSERT_NE(psa, nullptr);
    const wchar_t* values[] = {L"one", L"", L"three"};
    for (LONG i = 1; i <= 3; ++i) {
        CComBSTR s(values[i - 1]);
        // The array stores its own copy of the string, so s can free its text at the end of each
        // pass.
        ASSERT_OK(SafeArrayPutElement(psa, &i, s.m_str));
    }
    LONG lb = 0, ub = 0;
    ASSERT_OK(SafeArrayGetLBound(psa, 1, &lb));
    ASSERT_OK(SafeArrayGetUBound(psa, 1, &ub));
    EXPECT_EQ(lb, 1);
    EXPECT_EQ(ub, 3);
    LONG outside = 4;
    BSTR out = nullptr;
    EXPECT_HR(DISP_E_BADINDEX, SafeArrayGetElement(psa, &outside, &out));

    CComVariant holder(psa);  // deep copy
    ASSERT_OK(SafeArrayDestroy(psa));
    ASSERT_EQ(holder.vt, VT_ARRAY | VT_BSTR);
    LONG third = 3;
    // The original array is gone by now, so the value can come only from the variant's copy. The
    // element returned is again a copy, which the caller frees.
    ASSERT_OK(SafeArrayGetElement(holder.parray, &third, &out));
    EXPECT_STREQ(out, L"three");
    SysFreeString(out);
}

TEST(SafeArray, LockedArrayCannotBeDestroyed)
{
    SAFEARRAY* psa = SafeArrayCreateVector(VT_UI1, 0, 4);
    void* data = nullptr;
    ASSERT_OK(SafeArrayAccessData(psa, &data));
    // The refused destroy must leave the array intact, as the calls below still unlock it and then
    // destroy it.
    EXPECT_HR(DISP_E_ARRAYISLOCKED, SafeArrayDestroy(psa));
    ASSERT_OK(SafeArrayUnaccessData(psa));
    EXPECT_OK(SafeArrayDestroy(psa));
}

DECLARE_IID(ITally, "6F2B8B1E-0C55-4B7A-9C1B-3B0D6C3E1A01");
struct ITally : IUnknown {
    STDMETHOD(Next)(LONG* value) PURE;
};
DECLARE_IID(INamed, "6F2B8B1E-0C55-4B7A-9C1B-3B0D6C3E1A02");
struct INamed : IUnknown {
    STDMETHOD(get_Name)(BSTR* name) PURE;
};

int g_destroyed = 0;

// Both interfaces derive from IUnknown, so the object contains two IUnknown bases. The interface
// map has to pick one of them as the identity.
class Tally : public CComObjectRootEx<CComSingleThreadModel>, public ITally, public INamed {
public:
    BEGIN_COM_MAP(Tally)
        COM_INTERFACE_ENTRY(ITally)
        COM_INTERFACE_ENTRY(INamed)
    END_COM_MAP()

    STDMETHOD(Next)(LONG* value) override
    {
        *value = ++m_count;
        return S_OK;
    }
    STDMETHOD(get_Name)(BSTR* name) override { return CComBSTR(L"counter").CopyTo(name); }
    // Runs once the last reference is gone, whichever interface it was released through.
    void FinalRelease() { ++g_destroyed; }

private:
    LONG m_count = 0;
};

TEST(ComObject, InterfaceMapGivesOneIdentityAndReleasesOnce)
{
    g_destroyed = 0;
    {
        CComPtr<ITally> counter;
        ASSERT_OK(CreateComInstance<Tally>(IID_ITally, reinterpret_cast<void**>(&counter)));
        CComPtr<INamed> named;
        ASSERT_OK(counter.QueryInterface(&named));
        // Compares the IUnknown that each pointer returns when queried, since the two interface
        // pointers have different addresses.
        EXPECT_TRUE(counter.IsEqualObject(named));
        CComPtr<IClassFactory> none;
        EXPECT_HR(E_NOINTERFACE, counter.QueryInterface(&none));
        LONG v = 0;
        counter->Next(&v);
        counter->Next(&v);
        EXPECT_EQ(v, 2);
    }
    // The inner scope has released both pointers by now. Two interfaces on one object must still
    // count as a single destruction.
    EXPECT_EQ(g_destroyed, 1);
}

TEST(ComObject, ReferenceCountIsThreadSafe)
{
    auto obj = MakeComObject<Tally>();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The threads use a raw pointer and rely on obj to keep the object alive until they are
        // joined.
        threads.emplace_back([p = obj.p] {
            for (int i = 0; i < 10000; ++i) {
                p->AddRef();
                p->Release();
            }
        });
    }
    for (auto& t : threads) t.join();
    // One reference is held by obj and one is added here. A lost update in the 40000 pairs would
    // give another number, and the count must hold although Tally names the single-threaded model.
    EXPECT_EQ(obj->AddRef(), 2u);
    obj->Release();
}

}  // namespace
