// Apartments of threads: CoInitialize(Ex), CoUninitialize, CoWaitForMultipleHandles.

#include "ApartmentTestObjects.h"
#include "testsupport/HResultChecks.h"

using namespace wren::test;
using wren::ApartmentKind;

namespace {

TEST(Apartment, InitialisationResultsAndCounts)
{
    struct Case {
        DWORD first;
        DWORD second;
        HRESULT secondResult;
        ApartmentKind kind;
    };
    // A second call for the same kind of apartment succeeds with S_FALSE; one for the other kind
    // fails and leaves the first kind in force.
    const Case cases[] = {
        {COINIT_APARTMENTTHREADED, COINIT_APARTMENTTHREADED, S_FALSE, ApartmentKind::SingleThreaded},
        {COINIT_MULTITHREADED, COINIT_MULTITHREADED, S_FALSE, ApartmentKind::MultiThreaded},
        {COINIT_APARTMENTTHREADED, COINIT_MULTITHREADED, RPC_E_CHANGED_MODE, ApartmentKind::SingleThreaded},
        {COINIT_MULTITHREADED, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE, RPC_E_CHANGED_MODE,
         ApartmentKind::MultiThreaded},
    };
    for (const Case& c : cases) {
        // The apartment belongs to the thread, so every case gets a new one.
        TestThread([&] {
            EXPECT_EQ(wren::GetCurrentApartmentKind(), ApartmentKind::None);
            EXPECT_HR(S_OK, CoInitializeEx(nullptr, c.first));
            EXPECT_HR(c.secondResult, CoInitializeEx(nullptr, c.second));
            EXPECT_EQ(wren::GetCurrentApartmentKind(), c.kind);
            // Only successful calls count. After S_FALSE two CoUninitialize calls are owed and the
            // first leaves the apartment standing; after RPC_E_CHANGED_MODE just one is owed.
            if (c.secondResult == S_FALSE) {
                CoUninitialize();
                EXPECT_EQ(wren::GetCurrentApartmentKind(), c.kind) << "one CoUninitialize per successful call";
            }
            CoUninitialize();
            EXPECT_EQ(wren::GetCurrentApartmentKind(), ApartmentKind::None);
            CoUninitialize();  // one too many: nothing happens
            EXPECT_HR(S_OK, CoInitialize(nullptr)) << "a thread may enter an apartment again";
            CoUninitialize();
        }).Join();
    }
}

TEST(Apartment, RejectsUnknownFlags)
{
    TestThread([] {
        EXPECT_HR(E_INVALIDARG, CoInitializeEx(nullptr, 0x100));
        EXPECT_EQ(wren::GetCurrentApartmentKind(), ApartmentKind::None);
    }).Join();
}

TEST(Apartment, CoWaitServesCallsIntoTheWaitingApartment)
{
    ScopedApartment apartment;
    ObjectTrace trace;
    const DWORD cookie = RegisterCalculator(trace);
    Event done;
    LONG sum = 0;
    TestThread worker([&] {
        ScopedApartment own(COINIT_MULTITHREADED);
        CComPtr<ITestCalculator> calculator;
        EXPECT_OK(Fetch(cookie, calculator));
        EXPECT_OK(calculator->Add(2, 3, &sum));
        // Released before done is set, so the worker has no release left to make while the main
        // thread blocks in Join.
        calculator = nullptr;
        done.Set();
    });
    DWORD index = 99;
    HANDLE handles[] = {done.Get()};
    // The worker's Add must run on this thread, which owns the calculator. The wait has to
    // dispatch that call meanwhile; a plain blocking wait would never end, because done is set
    // only after Add returns.
    EXPECT_OK(CoWaitForMultipleHandles(0, INFINITE, 1, handles, &index));
    EXPECT_EQ(index, 0u);
    EXPECT_EQ(sum, 5);
    EXPECT_EQ(trace.lastCallThread.load(), GetCurrentThreadId());
    worker.Join();
    EXPECT_OK(Table()->RevokeInterfaceFromGlobal(cookie));
    // The table held the last reference; pumping lets a release queued to this apartment run
    // before destroyed is checked.
    wren::PumpPendingMessages();
    EXPECT_TRUE(trace.destroyed.load());
}

TEST(Apartment, CoWaitTimesOutAndChecksItsArguments)
{
    Event never;
    HANDLE handles[] = {never.Get()};
    DWORD index = 0;
    // A timeout of 0 only polls: the event is not set, so the call reports pending at once. The
    // last check of the test repeats this inside a single-threaded apartment.
    EXPECT_HR(RPC_S_CALLPENDING, CoWaitForMultipleHandles(0, 0, 1, handles, &index));
    EXPECT_HR(E_INVALIDARG, CoWaitForMultipleHandles(0, 0, 0, handles, &index));
    EXPECT_HR(E_INVALIDARG, CoWaitForMultipleHandles(0, 0, 1, handles, nullptr));
    HANDLE bad[] = {reinterpret_cast<HANDLE>(UINT_PTR{0x66})};
    EXPECT_HR(HRESULT_FROM_WIN32(ERROR_INVALID_HANDLE), CoWaitForMultipleHandles(0, 0, 1, bad, &index));
    ScopedApartment apartment;
    EXPECT_HR(RPC_S_CALLPENDING, CoWaitForMultipleHandles(0, 0, 1, handles, &index));
}

}  // namespace
