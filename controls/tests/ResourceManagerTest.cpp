/*
 * Checks that GetLocalizedString asks the provider that InitResourceManager set on the calling
 * thread, and hands back the key when that thread has none. The tests prepare fake business
 * objects on the test thread, then initialise and look up inside OnNewThread. Because OnNewThread
 * joins before it returns, the bodies can capture locals by reference, and counts read afterwards
 * are final.
 */
#include "controls/ResourceManager.h"
#include "testsupport/FakeGenericDtm.h"
#include "testsupport/HResultChecks.h"

#include <functional>
#include <optional>
#include <string>
#include <thread>

namespace {

using wren::test::FakeGenericDtm;

constexpr wchar_t kGetString[] = L"IGenericDtm::GetString";

// The provider is module data of the thread: every case runs on a thread of its own, which
// starts without one.
void OnNewThread(const std::function<void()>& body) { std::thread(body).join(); }

std::wstring Translated(const std::wstring& key)
{
    // A marker that differs from the expected texts: a lookup that succeeds without writing would
    // otherwise pass the cases that expect an empty string.
    std::wstring text = L"(unchanged)";
    EXPECT_OK(GetLocalizedString(key, &text));
    return text;
}

// The current number of references to the object.
template <class T>
ULONG References(T* object)
{
    // AddRef comes first so that Release gives back only this extra reference; the count it
    // returns is the one before the call, 1 for an object held by a single CComPtr.
    object->AddRef();
    return object->Release();
}

TEST(ResourceManager, TranslatesThroughTheThreadsProvider)
{
    const struct {
        const char* what;
        bool provider;
        std::wstring key;
        std::optional<std::wstring> translation;  // what the business object's string file holds
        std::wstring expected;
        bool asked;
    } cases[] = {
        {"translated key", true, L"STR_UNITS", L"Units", L"Units", true},
        {"key the string file lacks comes back from the business object", true, L"STR_NONE", std::nullopt, L"STR_NONE",
         true},
        {"empty answer stays empty", true, L"STR_EMPTY", L"", L"", true},
        {"empty key is not asked", true, L"", std::nullopt, L"", false},
        {"without provider the key comes back", false, L"STR_UNITS", L"Units", L"STR_UNITS", false},
        {"without provider an empty key comes back", false, L"", std::nullopt, L"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CComPtr<FakeGenericDtm> dtm = FakeGenericDtm::Create();
        // An empty translation is still set; only nullopt leaves the key out of the fake.
        if (c.translation) dtm->SetTranslation(c.key, *c.translation);
        OnNewThread([&] {
            if (c.provider) InitResourceManager(dtm);
            EXPECT_EQ(Translated(c.key), c.expected);
        });
        EXPECT_EQ(dtm->Recorder().Count(kGetString), c.asked ? 1u : 0u);
    }
}

TEST(ResourceManager, FailureOfTheProviderReachesTheCaller)
{
    CComPtr<FakeGenericDtm> dtm = FakeGenericDtm::Create();
    dtm->Recorder().SetResult(kGetString, E_OUTOFMEMORY);
    OnNewThread([&] {
        InitResourceManager(dtm);
        std::wstring text = L"kept";
        EXPECT_HR(E_OUTOFMEMORY, GetLocalizedString(L"STR_UNITS", &text));
        // A failed lookup must leave the caller's text as it was.
        EXPECT_EQ(text, L"kept");
    });
}

TEST(ResourceManager, LastInitOnTheThreadWins)
{
    CComPtr<FakeGenericDtm> first = FakeGenericDtm::Create();
    CComPtr<FakeGenericDtm> second = FakeGenericDtm::Create();
    first->SetTranslation(L"STR_A", L"from the first");
    second->SetTranslation(L"STR_A", L"from the second");
    OnNewThread([&] {
        // Two controls initialised with two business objects, one after the other.
        InitResourceManager(first);
        InitResourceManager(second);
        EXPECT_EQ(Translated(L"STR_A"), L"from the second");
        // The 1 is the local smart pointer; the lambda captures it by reference and so adds none.
        EXPECT_EQ(References(first.p), 1u);  // the replaced provider is released

        InitResourceManager(nullptr);
        EXPECT_EQ(Translated(L"STR_A"), L"STR_A");
    });
    EXPECT_EQ(first->Recorder().Count(kGetString), 0u);
    // Asked once, before the null provider was set; the second lookup did not reach it.
    EXPECT_EQ(second->Recorder().Count(kGetString), 1u);
}

TEST(ResourceManager, EveryThreadHasItsOwnProvider)
{
    CComPtr<FakeGenericDtm> dtm = FakeGenericDtm::Create();
    dtm->SetTranslation(L"STR_A", L"translated");
    OnNewThread([&] {
        InitResourceManager(dtm);
        // Runs while the outer thread's provider is set; the lookup after it shows that provider
        // outlives the inner thread.
        OnNewThread([] { EXPECT_EQ(Translated(L"STR_A"), L"STR_A"); });
        EXPECT_EQ(Translated(L"STR_A"), L"translated");
    });
    // The thread's provider goes with the thread.
    EXPECT_EQ(References(dtm.p), 1u);
}

}  // namespace
