// Threads, kernel objects, waits and the platform clock.

#include "RuntimeTestSupport.h"
#include "testsupport/HResultChecks.h"

#include "platform/threading/Clock.h"
#include "platform/threading/SyncCore.h"

#include <unistd.h>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>

using wren::test::Event;
using wren::test::TestThread;

namespace {

// Hands the parameter back as the exit code, so one value shows both that the argument arrived and
// that the code came back.
DWORD WINAPI ReturnParameter(LPVOID parameter) { return static_cast<DWORD>(reinterpret_cast<UINT_PTR>(parameter)); }

TEST(Thread, RunsWithParameterAndSignalsHandleWithExitCode)
{
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, &ReturnParameter, reinterpret_cast<LPVOID>(UINT_PTR{42}), 0, &id);
    ASSERT_NE(thread, nullptr);
    EXPECT_NE(id, 0u);
    EXPECT_NE(id, GetCurrentThreadId());
    EXPECT_EQ(GetThreadId(thread), id);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 42u);
    // A thread handle stays signalled.
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(CloseHandle(thread));
}

TEST(Thread, SuspendedThreadRunsOnlyAfterResume)
{
    std::atomic<bool> ran{false};
    // A lambda can become a plain function pointer only if it captures nothing, so the flag
    // travels through the thread's parameter.
    auto body = [](LPVOID p) -> DWORD {
        static_cast<std::atomic<bool>*>(p)->store(true);
        return 7;
    };
    HANDLE thread = CreateThread(nullptr, 0, body, &ran, CREATE_SUSPENDED, nullptr);
    ASSERT_NE(thread, nullptr);
    // The short wait gives a thread that was wrongly started the time to set the flag; a check
    // made at once could pass by luck.
    EXPECT_EQ(WaitForSingleObject(thread, 20), WAIT_TIMEOUT);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_FALSE(ran.load());
    // ResumeThread returns the suspend count from before the call. 1 means this call brought it to
    // 0 and set the thread going.
    EXPECT_EQ(ResumeThread(thread), 1u);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    EXPECT_TRUE(ran.load());
    CloseHandle(thread);
}

TEST(Thread, IdsAreDistinctAndSeenByTheThreadItself)
{
    // The ids of threads that have already ended stay in the set, so reusing one of them counts as
    // a duplicate too.
    std::set<DWORD> ids{GetCurrentThreadId()};
    for (int i = 0; i < 4; ++i) {
        DWORD inside = 0;
        TestThread t([&] { inside = GetCurrentThreadId(); });
        t.Join();
        EXPECT_EQ(inside, t.Id());
        EXPECT_TRUE(ids.insert(inside).second) << "thread id handed out twice";
    }
}

TEST(Thread, ExceptionEscapingTheStartRoutineEndsOnlyThatThread)
{
    auto body = [](LPVOID) -> DWORD { throw std::runtime_error("worker failed"); };
    HANDLE thread = CreateThread(nullptr, 0, body, nullptr, 0, nullptr);
    ASSERT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeThread(thread, &code);
    // The exception ends up as this exit code instead of ending the process, and the handle is
    // signalled as for a normal end.
    EXPECT_EQ(code, WREN_THREAD_EXCEPTION_EXIT_CODE);
    CloseHandle(thread);
}

TEST(Handle, ClosedOrMadeUpHandlesFailWithInvalidHandle)
{
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_TRUE(CloseHandle(event));
    // A handle that was valid until just now, null, the invalid value, and a number that was never
    // handed out.
    const HANDLE bad[] = {event, nullptr, INVALID_HANDLE_VALUE, reinterpret_cast<HANDLE>(UINT_PTR{0x12345})};
    for (HANDLE h : bad) {
        // Cleared first, so that the error read below comes from the wait and not from an earlier
        // call.
        SetLastError(0);
        EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_FAILED) << h;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        EXPECT_FALSE(SetEvent(h));
        EXPECT_FALSE(ReleaseMutex(h));
        SetLastError(0);
        EXPECT_FALSE(CloseHandle(h));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    }
}

TEST(Handle, DuplicateKeepsTheObjectAliveAfterTheOriginalCloses)
{
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE copy = nullptr;
    ASSERT_TRUE(
        DuplicateHandle(GetCurrentProcess(), event, GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS));
    ASSERT_NE(copy, event);
    CloseHandle(event);
    // The object must still work through the copy alone, with the first handle closed.
    EXPECT_TRUE(SetEvent(copy));
    EXPECT_EQ(WaitForSingleObject(copy, 0), WAIT_OBJECT_0);
    CloseHandle(copy);
}

TEST(Wait, RejectsBadCountsAndTheSameObjectTwiceInWaitAll)
{
    Event a;
    HANDLE twice[] = {a.Get(), a.Get()};
    SetLastError(0);
    EXPECT_EQ(WaitForMultipleObjects(2, twice, TRUE, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(WaitForMultipleObjects(0, twice, FALSE, 0), WAIT_FAILED);
    // One more handle than a wait can take. All are the same event, which a wait for any allows,
    // so the number is the only reason to refuse.
    std::vector<HANDLE> many(MAXIMUM_WAIT_OBJECTS + 1, a.Get());
    EXPECT_EQ(WaitForMultipleObjects(static_cast<DWORD>(many.size()), many.data(), FALSE, 0), WAIT_FAILED);
    // Waiting for any of the same object twice is allowed.
    a.Set();
    // Both entries are signalled, and the lower index, 0, is reported.
    EXPECT_EQ(WaitForMultipleObjects(2, twice, FALSE, 0), WAIT_OBJECT_0);
}

TEST(Event, ManualResetStaysSignalledUntilReset)
{
    Event e(true, true);
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_OBJECT_0);
    ResetEvent(e);
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT);
}

TEST(Event, AutoResetReleasesExactlyOneWaiterPerSet)
{
    // With the clock in the test's hands, the 1000 ms waits end only when it is advanced, however
    // slow the machine is.
    wren::ManualClockForTesting clock;
    Event e(false, false);
    std::atomic<int> woken{0};
    std::atomic<int> timedOut{0};
    std::vector<std::unique_ptr<TestThread>> waiters;
    for (int i = 0; i < 3; ++i) {
        // The conditional picks one of the two counters itself, not its value, and the ++ then
        // applies to that counter.
        waiters.push_back(std::make_unique<TestThread>(
            [&] { (WaitForSingleObject(e, 1000) == WAIT_OBJECT_0 ? woken : timedOut)++; }));
    }
    // All three must be asleep before the signal is given. Otherwise a late thread could still be
    // on its way to its wait when the clock is advanced, and would then have a later deadline that
    // never comes.
    ASSERT_TRUE(clock.WaitForTimedWaiters(3));
    e.Set();
    // Exactly one waiter leaves; the others still wait until their time-out.
    ASSERT_TRUE(clock.WaitForTimedWaiters(2));
    // Time moves only once the count of waiters has dropped to two, so the one that left did so
    // because of the signal and not because of its time-out.
    clock.Advance(1000);
    waiters.clear();
    EXPECT_EQ(woken.load(), 1);
    EXPECT_EQ(timedOut.load(), 2);
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT) << "the signal was consumed";
}

TEST(Event, NamedEventOpensTheSameObjectAndReportsThatItExisted)
{
    HANDLE first = CreateEventW(nullptr, TRUE, FALSE, L"wren-test-event");
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    HANDLE second = CreateEventW(nullptr, TRUE, FALSE, L"wren-test-event");
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    HANDLE opened = OpenEventW(SYNCHRONIZE, FALSE, L"wren-test-event");
    ASSERT_NE(opened, nullptr);
    SetEvent(first);
    // The event was set through the first handle and is seen through the others, so all three
    // stand for one object. It is a manual-reset event, so the first wait does not use up the
    // signal the next one needs.
    EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(opened, 0), WAIT_OBJECT_0);
    CloseHandle(first);
    CloseHandle(second);
    CloseHandle(opened);
    // Closing the last handle removes the name, so the same open that worked above must now fail.
    EXPECT_EQ(OpenEventW(SYNCHRONIZE, FALSE, L"wren-test-event"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST(WaitForMultipleObjects, AnyGivesTheLowestSignalledIndex)
{
    Event a, b, c;
    HANDLE handles[] = {a, b, c};
    EXPECT_EQ(WaitForMultipleObjects(3, handles, FALSE, 0), WAIT_TIMEOUT);
    c.Set();
    b.Set();
    // The event at index 2 was set first, but the lowest signalled index wins, whatever the order
    // of setting. Hence 1.
    EXPECT_EQ(WaitForMultipleObjects(3, handles, FALSE, 0), WAIT_OBJECT_0 + 1);
}

TEST(WaitForMultipleObjects, AllTakesNothingUntilEverythingIsSignalled)
{
    Event autoReset(false, true);
    Event manual(true, false);
    HANDLE handles[] = {autoReset, manual};
    EXPECT_EQ(WaitForMultipleObjects(2, handles, TRUE, 0), WAIT_TIMEOUT);
    // If the failed wait for all had taken the auto-reset event, this wait would time out.
    EXPECT_EQ(WaitForSingleObject(autoReset, 0), WAIT_OBJECT_0) << "a failed wait for all must not consume";
    autoReset.Set();
    manual.Set();
    EXPECT_EQ(WaitForMultipleObjects(2, handles, TRUE, 0), WAIT_OBJECT_0);
    // The wait for all took the auto-reset event, so its signal is gone; it counts as one step for
    // all the objects or for none.
    EXPECT_EQ(WaitForSingleObject(autoReset, 0), WAIT_TIMEOUT) << "a satisfied wait for all consumes";
}

TEST(WaitForMultipleObjects, WakesWhenAnotherThreadSignals)
{
    Event a, b;
    HANDLE handles[] = {a, b};
    // The thread may set the event before or after the wait below begins. Both orders must end
    // with index 1, since the signal stays until it is taken.
    TestThread setter([&] { b.Set(); });
    EXPECT_EQ(WaitForMultipleObjects(2, handles, FALSE, INFINITE), WAIT_OBJECT_0 + 1);
}

// Waits that hand a signal back and forth many times: a wake-up lost between a waiter's look at
// its objects and its sleep hangs the round (kLongWait fails it instead).
TEST(WaitForMultipleObjects, NoSignalIsLostBetweenThreadsWaitingForTheirOwnObjects)
{
    constexpr int kRounds = 2000;
    // Waiting for any of the signal and an event never set, or for all of the signal and an event
    // always set: either wait ends with the signal alone.
    for (const bool waitAll : {false, true}) {
        SCOPED_TRACE(waitAll ? "all" : "any");
        // The third event is manual-reset and starts signalled only in the round for all. There it
        // never holds a wait up and is not used up by one; in the round for any it is never
        // signalled, so index 0 is the only way out.
        Event ping(false, false), pong(false, false), other(true, waitAll);
        std::atomic<int> missed{0};
        TestThread partner([&] {
            const HANDLE handles[] = {ping, other};
            for (int i = 0; i < kRounds; ++i) {
                // Both kinds of wait report WAIT_OBJECT_0 here: for any, it is the index of the
                // signal; for all, the value for success.
                if (WaitForMultipleObjects(2, handles, waitAll, wren::test::kLongWait) != WAIT_OBJECT_0) {
                    ++missed;
                    return;
                }
                pong.Set();
            }
        });
        const HANDLE handles[] = {pong, other};
        // Stops as soon as the partner has given up, since no further pong would come and each
        // remaining round would wait for nothing.
        for (int i = 0; i < kRounds && missed == 0; ++i) {
            ping.Set();
            ASSERT_EQ(WaitForMultipleObjects(2, handles, waitAll, wren::test::kLongWait), WAIT_OBJECT_0)
                << "round " << i;
        }
        partner.Join();
        EXPECT_EQ(missed.load(), 0);
    }
}

// A wake-up handed on after a lock is let go keeps its waiter alive: the waiter's thread may
// have ended meanwhile (under AddressSanitizer a freed waiter fails here).
TEST(WakeList, KeepsTheWaiterOfAThreadThatHasEnded)
{
    auto wakes = std::make_unique<wren::rt::WakeList>();
    // Puts the ended thread's own waiter in the list. Joining before the list is destroyed makes
    // sure the thread is gone while the list still refers to its waiter.
    std::thread ended([&] { wakes->Add(wren::rt::ObjectWaiter::OfThisThread()); });
    ended.join();
    wakes.reset();
}

// Two threads waiting for all of the same two semaphores, named in opposite orders, take them in
// turns without a deadlock; every count released is taken exactly once.
TEST(WaitForMultipleObjects, WaitsForAllInOppositeOrdersTakeEachCountOnce)
{
    constexpr int kTakes = 500;
    // Each semaphore is released 2 * 500 = 1000 times in all. With that as its maximum, no release
    // can fail, even if neither taker has run yet.
    HANDLE a = CreateSemaphoreW(nullptr, 0, 2 * kTakes, nullptr);
    HANDLE b = CreateSemaphoreW(nullptr, 0, 2 * kTakes, nullptr);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    std::atomic<int> taken{0};
    auto taker = [&](HANDLE first, HANDLE second) {
        const HANDLE handles[] = {first, second};
        for (int i = 0; i < kTakes; ++i) {
            // A wait that times out ends the taker early, and the total below then falls short of
            // 1000.
            if (WaitForMultipleObjects(2, handles, TRUE, wren::test::kLongWait) != WAIT_OBJECT_0) return;
            ++taken;
        }
    };
    {
        TestThread one([&] { taker(a, b); });
        TestThread two([&] { taker(b, a); });
        for (int i = 0; i < 2 * kTakes; ++i) {
            // Which semaphore is released first changes from one turn to the next, so takers meet
            // both cases of only one being available. A wait that held on to that one while
            // waiting for the other could leave each taker with half of what it needs.
            ASSERT_TRUE(ReleaseSemaphore(i % 2 == 0 ? a : b, 1, nullptr));
            ASSERT_TRUE(ReleaseSemaphore(i % 2 == 0 ? b : a, 1, nullptr));
        }
    }
    EXPECT_EQ(taken.load(), 2 * kTakes);
    // Nothing may be left over: 1000 counts went into each semaphore, and two takers took 500
    // each.
    EXPECT_EQ(WaitForSingleObject(a, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(b, 0), WAIT_TIMEOUT);
    CloseHandle(a);
    CloseHandle(b);
}

TEST(WaitForSingleObject, WaitsForAThreadToEnd)
{
    Event release;
    TestThread worker([&] { WaitForSingleObject(release, INFINITE); });
    // The worker cannot end before the event is set, so this time-out does not depend on how far
    // it has got.
    EXPECT_EQ(WaitForSingleObject(worker.Handle(), 0), WAIT_TIMEOUT);
    release.Set();
    EXPECT_EQ(WaitForSingleObject(worker.Handle(), INFINITE), WAIT_OBJECT_0);
}

TEST(Mutex, IsRecursiveAndReleasedOnlyByItsOwner)
{
    HANDLE mutex = CreateMutexW(nullptr, TRUE, nullptr);
    // The mutex was created owned, so this makes two acquisitions. The owner has to release it
    // twice below, and the third release fails.
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
    DWORD otherResult = 0;
    BOOL otherRelease = TRUE;
    DWORD otherError = 0;
    TestThread([&] {
        otherResult = WaitForSingleObject(mutex, 0);
        otherRelease = ReleaseMutex(mutex);
        // The last error belongs to the thread that made the failing call, so it has to be read
        // there and carried out in a variable.
        otherError = GetLastError();
    }).Join();
    EXPECT_EQ(otherResult, WAIT_TIMEOUT);
    EXPECT_FALSE(otherRelease);
    EXPECT_EQ(otherError, ERROR_NOT_OWNER);
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_FALSE(ReleaseMutex(mutex)) << "released once more than taken";
    // This thread takes the free mutex and ends without releasing it, which sets up the abandoned
    // result below.
    TestThread([&] { otherResult = WaitForSingleObject(mutex, 0); }).Join();
    EXPECT_EQ(otherResult, WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_ABANDONED_0) << "the other thread ended owning it";
    ReleaseMutex(mutex);
    CloseHandle(mutex);
}

TEST(Mutex, OwnerThreadEndingAbandonsItToTheNextWaiterOnce)
{
    HANDLE mutex = CreateMutexW(nullptr, FALSE, nullptr);
    Event other;
    HANDLE handles[] = {other, mutex};
    TestThread([&] { EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0); }).Join();
    // For an abandoned mutex the index is added to WAIT_ABANDONED_0. The mutex is at index 1 and
    // the event before it is not set.
    EXPECT_EQ(WaitForMultipleObjects(2, handles, FALSE, 0), WAIT_ABANDONED_0 + 1);
    // An abandoned mutex still goes to the waiter that is told so, and has to be released like any
    // other.
    ReleaseMutex(mutex);
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0) << "abandonment is reported once";
    ReleaseMutex(mutex);
    CloseHandle(mutex);
}

TEST(Mutex, NamedMutexInThisProcessReportsThatItExisted)
{
    // Unique per process: named mutexes are seen by the user's other processes.
    const std::wstring unique = L"wren-test-" + std::to_wstring(GetCurrentProcessId()) + L"::METHOD";
    const wchar_t* name = unique.c_str();
    HANDLE first = CreateMutexW(nullptr, TRUE, name);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    HANDLE second = CreateMutexW(nullptr, TRUE, name);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    HANDLE opened = OpenMutexW(SYNCHRONIZE, FALSE, name);
    ASSERT_NE(opened, nullptr);
    DWORD otherResult = 0;
    TestThread([&] { otherResult = WaitForSingleObject(opened, 0); }).Join();
    EXPECT_EQ(otherResult, WAIT_TIMEOUT) << "the first CreateMutex owns it; the second did not take it";
    EXPECT_TRUE(ReleaseMutex(first));
    // The second CreateMutexW also asked for ownership, on a thread that already had it. If that
    // had counted as another acquisition, this release would succeed.
    EXPECT_FALSE(ReleaseMutex(first));
    CloseHandle(first);
    CloseHandle(second);
    CloseHandle(opened);
    EXPECT_EQ(OpenMutexW(SYNCHRONIZE, FALSE, name), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST(Mutex, NameOfAnotherKindIsRefused)
{
    // Events and mutexes share one set of names while a handle is open. The mutex is refused
    // rather than given the event, and the error differs from that of a name that is simply taken.
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, L"wren-test-kind");
    EXPECT_EQ(CreateMutexW(nullptr, FALSE, L"wren-test-kind"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    CloseHandle(event);
}

TEST(Semaphore, CountsAndRefusesReleasesBeyondItsMaximum)
{
    HANDLE semaphore = CreateSemaphoreW(nullptr, 1, 2, nullptr);
    EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_TIMEOUT);
    LONG previous = -1;
    // The count goes from 0 to 2, the maximum, and the call reports the count before it. One more
    // release is then refused.
    EXPECT_TRUE(ReleaseSemaphore(semaphore, 2, &previous));
    EXPECT_EQ(previous, 0);
    EXPECT_FALSE(ReleaseSemaphore(semaphore, 1, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_TOO_MANY_POSTS);
    // A starting count of 3 above a maximum of 2 is refused at creation.
    EXPECT_EQ(CreateSemaphoreW(nullptr, 3, 2, nullptr), nullptr);
    CloseHandle(semaphore);
}

TEST(CriticalSection, IsReentrantAndExcludesOtherThreads)
{
    CComAutoCriticalSection section;
    // A plain long, neither atomic nor volatile: 2 threads times 2000 additions give 4000 only if
    // the section keeps the threads apart.
    long counter = 0;
    auto work = [&] {
        for (int i = 0; i < 2000; ++i) {
            CComCritSecLock<CComAutoCriticalSection> outer(section);
            // The same thread enters a second time while it holds the section. A lock that could
            // not be re-entered would hang here.
            CComCritSecLock<CComAutoCriticalSection> inner(section);
            ++counter;
        }
    };
    {
        TestThread a(work), b(work);
    }
    EXPECT_EQ(counter, 4000);
    EnterCriticalSection(&section.m_sec);
    BOOL taken = TRUE;
    // The attempt has to come from another thread, because the one holding the section would
    // simply be let in again.
    TestThread([&] { taken = TryEnterCriticalSection(&section.m_sec); }).Join();
    EXPECT_FALSE(taken);
    LeaveCriticalSection(&section.m_sec);
}

TEST(Interlocked, OperationsReturnTheDocumentedValues)
{
    // The value runs 5, 6, 5, 9, 11, 11, 1. Increment and decrement return the new value, while
    // the exchanging calls return the one from before, which is why adding 2 to 9 gives 9.
    LONG value = 5;
    EXPECT_EQ(InterlockedIncrement(&value), 6);
    EXPECT_EQ(InterlockedDecrement(&value), 5);
    EXPECT_EQ(InterlockedExchange(&value, 9), 5);
    EXPECT_EQ(InterlockedExchangeAdd(&value, 2), 9);
    EXPECT_EQ(InterlockedCompareExchange(&value, 1, 0), 11) << "no exchange when the comparand differs";
    EXPECT_EQ(InterlockedCompareExchange(&value, 1, 11), 11);
    EXPECT_EQ(value, 1);
}

TEST(Clock, ManualClockDrivesSleepTimeOutsTicksAndCounter)
{
    // Made before the first readings, so that both ends of every difference come from the same
    // clock.
    wren::ManualClockForTesting clock;
    const DWORD ticks = GetTickCount();
    const ULONGLONG ticks64 = GetTickCount64();
    LARGE_INTEGER frequency{}, start{}, end{};
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    std::atomic<bool> slept{false};
    Event never;
    DWORD waitResult = 0;
    TestThread sleeper([&] {
        Sleep(9000);
        slept = true;
    });
    TestThread waiter([&] { waitResult = WaitForSingleObject(never, 15000); });
    // Deadlines count from the moment a thread starts to wait. Both must be waiting before the
    // clock moves, or a late one would get a later deadline than the sums below assume.
    ASSERT_TRUE(clock.WaitForTimedWaiters(2));
    // One millisecond short of the sleep's 9000, so both threads must still be waiting. The next
    // step of 1 reaches it exactly.
    clock.Advance(8999);
    ASSERT_TRUE(clock.WaitForTimedWaiters(2));
    EXPECT_FALSE(slept.load());
    clock.Advance(1);
    sleeper.Join();
    EXPECT_TRUE(slept.load());
    ASSERT_TRUE(clock.WaitForTimedWaiters(1));
    // Only the wait of 15000 is left and 9000 have passed, so this jumps the remaining 6000. The
    // three differences below therefore come to exactly 15000.
    EXPECT_TRUE(clock.AdvanceToNextDeadline());
    waiter.Join();
    EXPECT_EQ(waitResult, WAIT_TIMEOUT);
    QueryPerformanceCounter(&end);
    EXPECT_EQ(GetTickCount() - ticks, 15000u);
    EXPECT_EQ(GetTickCount64() - ticks64, 15000u);
    // The frequency is in counts per second; a thousandth of it is counts per millisecond, which
    // brings the counter to the unit of the ticks.
    EXPECT_EQ((end.QuadPart - start.QuadPart) / (frequency.QuadPart / 1000), 15000);
}

TEST(Clock, FastClockShortensLongWaits)
{
    const auto realStart = std::chrono::steady_clock::now();
    const ULONGLONG start = GetTickCount64();
    {
        // At 1000 times real speed the sleep of 9000 ms takes about 9 ms of real time.
        wren::FastClockForTesting fast(1000.0);
        Sleep(9000);
    }
    // Read after the fast clock has gone: the time gained has to stay, so the ticks do not fall
    // back to real time.
    EXPECT_GE(GetTickCount64() - start, 9000u);
    EXPECT_LT(std::chrono::steady_clock::now() - realStart, std::chrono::seconds(5));
}

TEST(Clock, SpeedFromEnvironmentTakesOnlyANumberAboveOneWithinBounds)
{
    const char* const kept = std::getenv(wren::kClockSpeedVariable);
    // Copied into a string, because the pointer from getenv may no longer be valid once the
    // variable is changed below.
    const std::optional<std::string> previous = kept ? std::optional<std::string>(kept) : std::nullopt;
    struct Case {
        const char* value;  // null: not set
        double speed;       // 0: refused
    };
    // 100 is still accepted and 100.5 is not, while 1 itself is too low. Spaces, signs, exponents,
    // hexadecimal and trailing letters are refused even where the number would fit, as with "1e2",
    // which is 100. A variable that is not set is no error and means normal speed.
    const Case cases[] = {
        {nullptr, 1.0}, {"10", 10.0},  {"2.5", 2.5},   {"100", 100.0}, {"1", 0.0},  {"0.5", 0.0}, {"0", 0.0},
        {"-5", 0.0},    {"", 0.0},     {"abc", 0.0},   {"5x", 0.0},    {" 5", 0.0}, {"1e2", 0.0}, {"inf", 0.0},
        {"nan", 0.0},   {"0x10", 0.0}, {"100.5", 0.0}, {"1.2.3", 0.0}, {".", 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(not set)");
        if (c.value != nullptr) {
            ::setenv(wren::kClockSpeedVariable, c.value, 1);
        } else {
            ::unsetenv(wren::kClockSpeedVariable);
        }
        const wren::ClockSpeedRequest request = wren::ClockSpeedFromEnvironment();
        // In the table 0 stands for refused; it is not a speed the function returns. The row
        // without a value expects 1.0, so the branch below never uses a null pointer.
        if (c.speed != 0.0) {
            EXPECT_EQ(request.error, "");
            EXPECT_DOUBLE_EQ(request.speed, c.speed);
        } else {
            EXPECT_EQ(request.speed, 1.0) << "a refused value leaves the clock as it is";
            EXPECT_EQ(request.error, std::string("WREN_CLOCK_SPEED must be a number above 1 and at most 100 (how many "
                                                 "times as fast as real time the clock runs), not \"") +
                                         c.value + "\"");
        }
    }
    // A long value or one with control characters is shown shortened, on one line.
    ::setenv(wren::kClockSpeedVariable, (std::string("9\n\x1b") + std::string(100, '7')).c_str(), 1);
    // The newline and the escape character each become a question mark. Forty characters are shown
    // before the dots: 1 + 2 + 37.
    EXPECT_NE(wren::ClockSpeedFromEnvironment().error.find("not \"9??" + std::string(37, '7') + "...\""),
              std::string::npos);
    if (previous) {
        ::setenv(wren::kClockSpeedVariable, previous->c_str(), 1);
    } else {
        ::unsetenv(wren::kClockSpeedVariable);
    }
}

TEST(Clock, TicksAndCounterAreMonotonic)
{
    LARGE_INTEGER frequency{}, a{}, b{};
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    // A count is one nanosecond, so the 2 ms sleep below must add at least 2000000.
    EXPECT_EQ(frequency.QuadPart, 1000000000);
    QueryPerformanceCounter(&a);
    Sleep(2);
    QueryPerformanceCounter(&b);
    EXPECT_GE(b.QuadPart - a.QuadPart, 2000000);
    EXPECT_FALSE(QueryPerformanceCounter(nullptr));
}

TEST(Environment, SetGetAndRemoveWithWindowsLengthRules)
{
    ASSERT_TRUE(SetEnvironmentVariableW(L"WREN_TEST_VAR", L"caf\u00e9"));
    wchar_t small[3];
    // The two results are counted differently. When the buffer is too small, the return value is
    // the size needed, 4 characters plus the terminator; when the text fits, it is the length
    // without the terminator.
    EXPECT_EQ(GetEnvironmentVariableW(L"WREN_TEST_VAR", small, 3), 5u) << "size needed with the terminator";
    wchar_t buffer[16];
    EXPECT_EQ(GetEnvironmentVariableW(L"WREN_TEST_VAR", buffer, 16), 4u);
    EXPECT_STREQ(buffer, L"caf\u00e9");
    EXPECT_EQ(wren::GetEnvironmentText(L"WREN_TEST_VAR"), std::wstring(L"caf\u00e9"));
    // A null value removes the variable, which the next call tells by returning 0 and setting the
    // error.
    ASSERT_TRUE(SetEnvironmentVariableW(L"WREN_TEST_VAR", nullptr));
    EXPECT_EQ(GetEnvironmentVariableW(L"WREN_TEST_VAR", buffer, 16), 0u);
    EXPECT_EQ(GetLastError(), ERROR_ENVVAR_NOT_FOUND);
    // An equals sign would end the name early in the form NAME=value, so such a name is refused,
    // as is an empty one.
    EXPECT_FALSE(SetEnvironmentVariableW(L"A=B", L"x"));
    EXPECT_FALSE(SetEnvironmentVariableW(L"", L"x"));
}

TEST(Environment, ExpandsKnownNamesAndKeepsUnknownOnes)
{
    SetEnvironmentVariableW(L"WREN_TEST_DIR", L"/var/log");
    wchar_t out[64];
    // The known name is replaced, while the unknown one keeps its percent signs and a single
    // percent sign without a partner is copied as it is. The result counts the terminator.
    const DWORD needed = ExpandEnvironmentStringsW(L"%WREN_TEST_DIR%/%NO_SUCH_WREN_VAR%/%", out, 64);
    EXPECT_STREQ(out, L"/var/log/%NO_SUCH_WREN_VAR%/%");
    EXPECT_EQ(needed, std::wcslen(out) + 1);
    // With no buffer the call only tells the size: 8 characters of "/var/log" and the terminator
    // make 9.
    EXPECT_EQ(ExpandEnvironmentStringsW(L"%WREN_TEST_DIR%", nullptr, 0), 9u);
    SetEnvironmentVariableW(L"WREN_TEST_DIR", nullptr);
}

TEST(Process, IdAndExecutableName)
{
    EXPECT_EQ(GetCurrentProcessId(), static_cast<DWORD>(::getpid()));
    // Tied to the name of the test program, so renaming that program means changing this line.
    EXPECT_EQ(wren::GetExecutableName(), L"PlatformTests");
    EXPECT_EQ(wren::GetExecutablePath().front(), L'/');
    // A made-up handle must be refused and must not be taken for this process, which would end the
    // test run.
    EXPECT_FALSE(TerminateProcess(reinterpret_cast<HANDLE>(UINT_PTR{0x4444}), 0));
}

}  // namespace
