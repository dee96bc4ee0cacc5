// The Global Interface Table and the calls it carries between apartments.

#include "ApartmentTestObjects.h"
#include "testsupport/HResultChecks.h"

#include "platform/automation/Dispatch.h"

using namespace wren::test;
using wren::MessageWaitResult;

namespace {

// A dual interface, as the system's own interfaces are.
DECLARE_IID(ITestDual, "3C0E5B0E-6A44-4D5D-8E51-7B0C1D2E3F44");
// Declares its own method after the four of IDispatch, so a proxy for it must carry both sets. The
// protected, non-virtual destructor keeps callers from deleting through an interface pointer; an
// object's life ends through Release alone.
struct ITestDual : IDispatch {
    STDMETHOD(Where)(DWORD* thread) PURE;

protected:
    ~ITestDual() = default;
};

// Where is forwarded by its own line, the IDispatch methods by the macro above it. Without that
// macro the class would leave IDispatch's pure methods open and could not be instantiated. The
// registration below ties the class to ITestDual.
class DualProxy : public wren::InterfaceProxy<ITestDual> {
public:
    using InterfaceProxy::InterfaceProxy;
    WREN_PROXY_IDISPATCH_METHODS()
    WREN_PROXY_METHOD(Where, (DWORD * thread), (thread))
};
WREN_REGISTER_PROXY(ITestDual, DualProxy);

// Lives on the owner thread and records where its methods run. Where hands the thread id back to
// the caller; GetTypeInfoCount has no output for it, so it stores the id in m_dispatchThread. The
// other IDispatch methods are left to IDispatchImpl.
class DualObject : public CComObjectRootEx<CComSingleThreadModel>, public IDispatchImpl<ITestDual> {
public:
    BEGIN_COM_MAP(DualObject)
        COM_INTERFACE_ENTRY(ITestDual)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()
    STDMETHOD(GetTypeInfoCount)(UINT* count) override
    {
        *count = 1;
        m_dispatchThread = GetCurrentThreadId();
        return S_OK;
    }
    STDMETHOD(Where)(DWORD* thread) override
    {
        *thread = GetCurrentThreadId();
        return S_OK;
    }
    // Zero until GetTypeInfoCount has run. A plain DWORD is enough because the test reads it
    // inside owner.Run, on the thread that wrote it.
    DWORD m_dispatchThread = 0;
};

TEST(GlobalInterfaceTable, DualInterfaceProxyCarriesTheDispatchMethodsToo)
{
    // The client is multithreaded while CoInitialize makes the owner single-threaded. The two are
    // different apartments, so the fetched pointer has to be a proxy.
    ScopedApartment client(COINIT_MULTITHREADED);
    PumpingThread owner([] { CoInitialize(nullptr); }, [] { CoUninitialize(); });
    DWORD cookie = 0;
    // Declared out here so that both owner.Run blocks can reach it, but filled and cleared only on
    // the owner thread: CComSingleThreadModel counts references without interlocking, so AddRef
    // and Release must not come from two threads.
    CComPtr<CComObject<DualObject>> object;
    owner.Run([&] {
        object = MakeComObject<DualObject>();
        EXPECT_OK(Table()->RegisterInterfaceInGlobal(object->GetUnknown(), IID_ITestDual, &cookie));
    });
    CComPtr<ITestDual> dual;
    ASSERT_OK(Fetch(cookie, dual));
    UINT count = 0;
    EXPECT_OK(dual->GetTypeInfoCount(&count));
    EXPECT_EQ(count, 1u);
    DWORD thread = 0;
    EXPECT_OK(dual->Where(&thread));
    EXPECT_EQ(thread, owner.Id());
    // DualObject has no Invoke of its own, so this code is the answer of IDispatchImpl. It shows
    // that the object's own failure code comes back through the proxy unchanged.
    EXPECT_HR(DISP_E_MEMBERNOTFOUND, dual->Invoke(0, IID_NULL, 0, DISPATCH_METHOD, nullptr, nullptr, nullptr, nullptr));
    // The client's proxy goes first; then the owner thread drops its own pointer and the table's
    // reference.
    dual = nullptr;
    owner.Run([&] {
        EXPECT_EQ(object->m_dispatchThread, owner.Id());
        object = nullptr;
        Table()->RevokeInterfaceFromGlobal(cookie);
    });
}

TEST(GlobalInterfaceTable, BuiltinClassObjectCreatesTheOneTable)
{
    CComPtr<IClassFactory> factory;
    ASSERT_OK(
        CreateBuiltinClassObject(CLSID_StdGlobalInterfaceTable, IID_IClassFactory, reinterpret_cast<void**>(&factory)));
    CComPtr<IGlobalInterfaceTable> created;
    ASSERT_OK(factory->CreateInstance(nullptr, IID_IGlobalInterfaceTable, reinterpret_cast<void**>(&created)));
    // The factory hands out the table that is already in use. A second table would not know the
    // cookies given out by the first.
    EXPECT_EQ(created.p, Table().p);
    CComPtr<IUnknown> aggregated;
    // The table pointer serves only as some non-null outer object; any outer object asks for
    // aggregation, which the factory refuses.
    EXPECT_HR(CLASS_E_NOAGGREGATION,
              factory->CreateInstance(created, IID_IUnknown, reinterpret_cast<void**>(&aggregated)));
    // Starts as a non-null value, so the null check below proves that the failing call cleared its
    // output. An interface id stands in for a class id that no builtin class has.
    void* none = reinterpret_cast<void*>(1);
    EXPECT_HR(REGDB_E_CLASSNOTREG, CreateBuiltinClassObject(IID_ITestCalculator, IID_IClassFactory, &none));
    EXPECT_EQ(none, nullptr);
}

TEST(GlobalInterfaceTable, CookiesAreCheckedAndRevokedOnce)
{
    ScopedApartment client(COINIT_MULTITHREADED);
    ObjectTrace trace;
    auto object = MakeComObject<Calculator>(trace);
    DWORD cookie = 0;
    EXPECT_HR(E_INVALIDARG, Table()->RegisterInterfaceInGlobal(nullptr, IID_ITestCalculator, &cookie));
    // The interface is checked at registration, so a wrong id fails here and not later in some
    // other thread's fetch.
    EXPECT_HR(E_NOINTERFACE, Table()->RegisterInterfaceInGlobal(object->GetUnknown(), IID_IClassFactory, &cookie));
    ASSERT_OK(Table()->RegisterInterfaceInGlobal(object->GetUnknown(), IID_ITestCalculator, &cookie));
    EXPECT_NE(cookie, 0u);
    // Registering the same interface of the same object again gives a new cookie with a life of
    // its own: revoking the first leaves the second valid.
    DWORD second = 0;
    ASSERT_OK(Table()->RegisterInterfaceInGlobal(object->GetUnknown(), IID_ITestCalculator, &second));
    EXPECT_NE(second, cookie);
    EXPECT_OK(Table()->RevokeInterfaceFromGlobal(cookie));
    EXPECT_HR(E_INVALIDARG, Table()->RevokeInterfaceFromGlobal(cookie));
    CComPtr<ITestCalculator> none;
    EXPECT_HR(E_INVALIDARG, Fetch(cookie, none));
    // The second cookie is still registered at this point, so E_INVALIDARG can only be due to the
    // null output pointer.
    EXPECT_HR(E_INVALIDARG, Table()->GetInterfaceFromGlobal(second, IID_ITestCalculator, nullptr));
    EXPECT_OK(Table()->RevokeInterfaceFromGlobal(second));
    // With both cookies revoked this is the last reference. The object is destroyed only if the
    // two refused registrations above kept no reference either.
    object = nullptr;
    EXPECT_TRUE(trace.destroyed.load());
}

TEST(GlobalInterfaceTable, OwnerThreadGetsTheObjectItself)
{
    ScopedApartment apartment;
    ObjectTrace trace;
    auto object = MakeComObject<Calculator>(trace);
    DWORD cookie = 0;
    ASSERT_OK(Table()->RegisterInterfaceInGlobal(object->GetUnknown(), IID_ITestCalculator, &cookie));
    CComPtr<ITestSink> sink;
    // The cookie was registered for ITestCalculator, yet the fetch asks for ITestSink: the
    // registered interface does not limit what can be fetched.
    ASSERT_OK(Fetch(cookie, sink)) << "any interface of the object may be asked for";
    // The cast picks the object's ITestSink base, whose address may differ from that of its other
    // bases. Equal pointers mean that no proxy stands between, since the fetch came from the
    // object's own apartment.
    EXPECT_EQ(sink.p, static_cast<ITestSink*>(object.p));
    EXPECT_OK(Table()->RevokeInterfaceFromGlobal(cookie));
}

TEST(GlobalInterfaceTable, CallFromAWorkerRunsOnTheOwnerThreadWhileTheOwnerPumps)
{
    ScopedApartment apartment;
    ObjectTrace trace;
    const DWORD cookie = RegisterCalculator(trace);
    Event done;
    const DWORD owner = GetCurrentThreadId();
    struct Seen {
        // Starts with failure codes, so a call that was never made cannot pass for a success in
        // the checks below.
        HRESULT fetch = E_FAIL, add = E_FAIL, thread = E_FAIL;
        LONG sum = 0;
        DWORD callThread = 0;
    };
    Seen inApartment, inMultiThreaded, withoutApartment;
    // Runs the same fetch and calls in whatever apartment the worker is in at that moment. When
    // the fetch fails the calls are skipped, and only seen.fetch is written.
    auto work = [&](Seen& seen) {
        CComPtr<ITestCalculator> calculator;
        seen.fetch = Fetch(cookie, calculator);
        if (calculator) {
            seen.add = calculator->Add(40, 2, &seen.sum);
            seen.thread = calculator->ThreadOfCall(&seen.callThread);
        }
    };
    // Each block ends its apartment before the next one begins, because a thread cannot change its
    // concurrency model while it is initialized. The third run comes after both blocks, when the
    // worker has no apartment left.
    TestThread worker([&] {
        {
            ScopedApartment own;
            work(inApartment);
        }
        {
            ScopedApartment own(COINIT_MULTITHREADED);
            work(inMultiThreaded);
        }
        work(withoutApartment);
        done.Set();
    });
    // The worker's calls are carried out on this thread, so it has to pump until the worker is
    // done. Joining straight away would leave both threads waiting for each other.
    EXPECT_EQ(wren::WaitWithMessageLoop(done, INFINITE), MessageWaitResult::Signalled);
    worker.Join();
    EXPECT_HR(CO_E_NOTINITIALIZED, withoutApartment.fetch);
    for (const Seen* seen : {&inApartment, &inMultiThreaded}) {
        EXPECT_OK(seen->fetch);
        EXPECT_OK(seen->add);
        EXPECT_EQ(seen->sum, 42);
        EXPECT_OK(seen->thread);
        EXPECT_EQ(seen->callThread, owner);
    }
    EXPECT_EQ(trace.lastCallThread.load(), owner);
    EXPECT_OK(Table()->RevokeInterfaceFromGlobal(cookie));
    // The worker's proxies were released on another thread, and such releases wait for this
    // thread. Pumping lets them run, after which nothing holds the object.
    wren::PumpPendingMessages();
    EXPECT_TRUE(trace.destroyed.load());
    EXPECT_EQ(trace.destroyedOn.load(), owner);
}

// Before: each fetch made a new proxy, so one object had many identities in one apartment.
TEST(GlobalInterfaceTable, OneApartmentSeesOneIdentityOfAnObject)
{
    PumpingThread owner([] { CoInitialize(nullptr); }, [] { CoUninitialize(); });
    ObjectTrace trace;
    DWORD calculatorCookie = 0, sinkCookie = 0;
    // The object's local pointer ends with this block, so from here on the two table entries keep
    // it alive.
    owner.Run([&] {
        auto object = MakeComObject<Calculator>(trace);
        EXPECT_OK(Table()->RegisterInterfaceInGlobal(object->GetUnknown(), IID_ITestCalculator, &calculatorCookie));
        EXPECT_OK(Table()->RegisterInterfaceInGlobal(object->GetUnknown(), IID_ITestSink, &sinkCookie));
    });
    // Fetches through both cookies, one of them twice, and checks that all the pointers lead to
    // one IUnknown. By COM's identity rule that pointer decides whether two interfaces belong to
    // the same object; the interface pointers themselves may differ. Returns the IUnknown for
    // comparison between apartments.
    auto identities = [&] {
        CComPtr<ITestCalculator> first, second;
        CComPtr<ITestSink> sink;
        CComPtr<IUnknown> unknown;
        EXPECT_OK(Fetch(calculatorCookie, first));
        EXPECT_OK(Fetch(calculatorCookie, second));
        EXPECT_OK(Fetch(sinkCookie, sink));
        EXPECT_OK(Fetch(sinkCookie, unknown));
        EXPECT_EQ(first.p, second.p);
        for (IUnknown* object : {static_cast<IUnknown*>(first.p), static_cast<IUnknown*>(sink.p)}) {
            CComPtr<IUnknown> identity;
            EXPECT_OK(object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)));
            EXPECT_EQ(identity.p, unknown.p);
        }
        return unknown;
    };
    {
        ScopedApartment apartment;
        // Held while the other thread fetches, so its address cannot be reused by the other
        // apartment's proxy and make the two look equal.
        CComPtr<IUnknown> here = identities();
        TestThread other([&] {
            ScopedApartment own(COINIT_MULTITHREADED);
            CComPtr<IUnknown> elsewhere = identities();
            EXPECT_NE(elsewhere.p, here.p);  // another apartment has an identity of its own
        });
        other.Join();
    }
    owner.Run([&] {
        EXPECT_OK(Table()->RevokeInterfaceFromGlobal(calculatorCookie));
        EXPECT_OK(Table()->RevokeInterfaceFromGlobal(sinkCookie));
    });
    // Releases from the client apartments may still be queued to the owner. Waiting for its thread
    // to end settles them before the trace is read.
    owner.Quit();
    owner.Join();
    EXPECT_TRUE(trace.destroyed.load());
    EXPECT_EQ(trace.destroyedOn.load(), owner.Id());
}

// The call goes worker, owner, worker: CallBack runs on this thread, which uses the sink cookie to
// call Notify with 7 on the worker's sink. That works only if the worker, while it waits for
// CallBack to return, still serves calls into its own apartment.
TEST(GlobalInterfaceTable, CallBackIntoTheWaitingCallersApartmentDoesNotDeadlock)
{
    ScopedApartment apartment;
    ObjectTrace calculatorTrace, sinkTrace;
    const DWORD calculatorCookie = RegisterCalculator(calculatorTrace);
    Event done;
    HRESULT result = E_FAIL;
    DWORD workerId = 0;
    TestThread worker([&] {
        // Must come before the sink is registered, since the sink belongs to the apartment in
        // which it is created. This makes the worker its owner and the target of the call back.
        ScopedApartment own;
        workerId = GetCurrentThreadId();
        const DWORD sinkCookie = RegisterCalculator(sinkTrace, IID_ITestSink);
        CComPtr<ITestCalculator> calculator;
        if (SUCCEEDED(Fetch(calculatorCookie, calculator))) {
            // Runs on the owner thread, which calls the worker's sink while the worker waits here.
            result = calculator->CallBack(sinkCookie, 7);
        }
        // Both references go before done is set, while this worker's apartment still exists and
        // the other thread is still pumping.
        calculator = nullptr;
        Table()->RevokeInterfaceFromGlobal(sinkCookie);
        done.Set();
    });
    EXPECT_EQ(wren::WaitWithMessageLoop(done, INFINITE), MessageWaitResult::Signalled);
    worker.Join();
    EXPECT_OK(result);
    EXPECT_EQ(calculatorTrace.lastCallThread.load(), GetCurrentThreadId());
    EXPECT_EQ(sinkTrace.lastCallThread.load(), workerId);
    EXPECT_EQ(sinkTrace.lastValue.load(), 7);
    EXPECT_TRUE(sinkTrace.destroyed.load());
    EXPECT_EQ(sinkTrace.destroyedOn.load(), workerId);
    Table()->RevokeInterfaceFromGlobal(calculatorCookie);
}

TEST(GlobalInterfaceTable, ExceptionInACallBecomesServerFault)
{
    ScopedApartment client(COINIT_MULTITHREADED);
    PumpingThread owner([] { CoInitialize(nullptr); }, [] { CoUninitialize(); });
    ObjectTrace trace;
    DWORD cookie = 0;
    owner.Run([&] { cookie = RegisterCalculator(trace); });
    CComPtr<ITestCalculator> calculator;
    ASSERT_OK(Fetch(cookie, calculator));
    // The exception stays on the owner's side and reaches the client as an HRESULT. The Add that
    // follows shows that the owner thread survived and still serves calls.
    EXPECT_HR(RPC_E_SERVERFAULT, calculator->Fail());
    LONG sum = 0;
    EXPECT_OK(calculator->Add(1, 1, &sum)) << "the apartment keeps working";
    calculator = nullptr;
    Table()->RevokeInterfaceFromGlobal(cookie);
}

TEST(GlobalInterfaceTable, InterfaceWithoutProxyIsRefusedAcrossSingleThreadedApartments)
{
    ScopedApartment apartment;
    ObjectTrace trace;
    const DWORD cookie = RegisterCalculator(trace, IID_ITestUnproxied);
    // Starts as success, so the check below passes only if the fetch really wrote its refusal.
    HRESULT across = S_OK;
    // This thread does not pump during Join, so the refusal has to come without any help from the
    // owner thread.
    TestThread([&] {
        ScopedApartment own(COINIT_MULTITHREADED);
        CComPtr<ITestUnproxied> unproxied;
        across = Fetch(cookie, unproxied);
    }).Join();
    EXPECT_HR(E_NOINTERFACE, across);
    Table()->RevokeInterfaceFromGlobal(cookie);
}

TEST(GlobalInterfaceTable, ObjectOfTheMultiThreadedApartmentIsCalledDirectly)
{
    // Keeps the process's multithreaded apartment alive. The thread below enters the same
    // apartment and leaves it again; without this one, the apartment would end with that thread
    // and take the object's connection with it.
    ScopedApartment client(COINIT_MULTITHREADED);
    ObjectTrace trace;
    DWORD cookie = 0;
    // Holds no reference and is used only to compare addresses; the table keeps the object alive.
    ITestUnproxied* registered = nullptr;
    TestThread([&] {
        ScopedApartment mta(COINIT_MULTITHREADED);
        auto object = MakeComObject<Calculator>(trace);
        registered = object;
        EXPECT_OK(Table()->RegisterInterfaceInGlobal(object->GetUnknown(), IID_ITestUnproxied, &cookie));
    }).Join();
    CComPtr<ITestUnproxied> direct;
    ASSERT_OK(Fetch(cookie, direct)) << "an MTA object needs no proxy";
    EXPECT_EQ(direct.p, registered);
    DWORD thread = 0;
    EXPECT_OK(direct->Ping(&thread));
    // The call ran on the calling thread, not on the one that created the object, which has
    // already ended.
    EXPECT_EQ(thread, GetCurrentThreadId());
    direct = nullptr;
    Table()->RevokeInterfaceFromGlobal(cookie);
    // True without any pumping: the revoke dropped the last reference directly on this thread.
    EXPECT_TRUE(trace.destroyed.load());
}

TEST(GlobalInterfaceTable, ProxyReleaseReleasesTheObjectOnItsOwnThread)
{
    ScopedApartment apartment;
    ObjectTrace trace;
    const DWORD cookie = RegisterCalculator(trace);
    // Outlives the thread that fetches it, so the proxy's release can be watched apart from the
    // revoke.
    CComPtr<ITestCalculator> held;
    // Fetches while this thread serves messages. The release further down uses the plain Join
    // instead, because there the test has to see the release still waiting.
    TestThread([&] {
        ScopedApartment own(COINIT_MULTITHREADED);
        EXPECT_OK(Fetch(cookie, held));
    }).JoinPumping();
    EXPECT_OK(Table()->RevokeInterfaceFromGlobal(cookie));
    EXPECT_FALSE(trace.destroyed.load()) << "the proxy still holds the object";
    TestThread([&] { held = nullptr; }).Join();
    EXPECT_FALSE(trace.destroyed.load()) << "the release waits for the owner thread";
    wren::PumpPendingMessages();
    EXPECT_TRUE(trace.destroyed.load());
    EXPECT_EQ(trace.destroyedOn.load(), GetCurrentThreadId());
}

TEST(GlobalInterfaceTable, RevokeFromAnotherThreadReleasesOnTheOwnerThread)
{
    ScopedApartment apartment;
    ObjectTrace trace;
    const DWORD cookie = RegisterCalculator(trace);
    // The revoke succeeds although this thread is blocked in Join and serves nothing, so it does
    // not wait for the release. The object lives on until the messages are pumped below.
    TestThread([&] {
        ScopedApartment own(COINIT_MULTITHREADED);
        EXPECT_OK(Table()->RevokeInterfaceFromGlobal(cookie));
    }).Join();
    EXPECT_FALSE(trace.destroyed.load());
    wren::PumpPendingMessages();
    EXPECT_EQ(trace.destroyedOn.load(), GetCurrentThreadId());
}

TEST(GlobalInterfaceTable, ProxyAsksTheObjectForOtherInterfacesAndKeepsOneIdentity)
{
    ScopedApartment client(COINIT_MULTITHREADED);
    PumpingThread owner([] { CoInitialize(nullptr); }, [] { CoUninitialize(); });
    ObjectTrace trace;
    DWORD cookie = 0;
    owner.Run([&] { cookie = RegisterCalculator(trace); });
    CComPtr<ITestCalculator> calculator;
    ASSERT_OK(Fetch(cookie, calculator));
    CComPtr<ITestSink> sink;
    // The question goes through the proxy to the object, and the answer is a proxy for ITestSink:
    // Notify runs on the owner thread. Asking again gives the same pointer, not a second proxy.
    ASSERT_OK(calculator.QueryInterface(&sink));
    EXPECT_OK(sink->Notify(3));
    EXPECT_EQ(trace.lastCallThread.load(), owner.Id());
    CComPtr<ITestSink> again;
    ASSERT_OK(calculator.QueryInterface(&again));
    EXPECT_EQ(again.p, sink.p);
    CComPtr<IUnknown> a, b;
    calculator.QueryInterface(&a);
    sink.QueryInterface(&b);
    EXPECT_EQ(a.p, b.p);
    EXPECT_TRUE(calculator.IsEqualObject(sink));
    CComPtr<ITestUnproxied> unproxied;
    // Refused for another reason than the IClassFactory below: the object does implement
    // ITestUnproxied, but no proxy can carry it. IClassFactory is missing from the object itself.
    EXPECT_HR(E_NOINTERFACE, calculator.QueryInterface(&unproxied));
    CComPtr<IClassFactory> missing;
    EXPECT_HR(E_NOINTERFACE, calculator.QueryInterface(&missing));
    // All five pointers share one proxy identity, so each has to go before the proxy lets go of
    // the object.
    calculator = nullptr;
    sink = nullptr;
    again = nullptr;
    a = nullptr;
    b = nullptr;
    Table()->RevokeInterfaceFromGlobal(cookie);
    owner.Run([] {});  // the releases were queued before this
    EXPECT_TRUE(trace.destroyed.load());
    EXPECT_EQ(trace.destroyedOn.load(), owner.Id());
}

TEST(GlobalInterfaceTable, RegisteringAProxyRegistersTheObjectBehindIt)
{
    ScopedApartment client(COINIT_MULTITHREADED);
    PumpingThread owner([] { CoInitialize(nullptr); }, [] { CoUninitialize(); });
    ObjectTrace trace;
    DWORD cookie = 0;
    owner.Run([&] { cookie = RegisterCalculator(trace); });
    DWORD secondCookie = 0;
    // Registers from an apartment that ends with this thread. If the table kept the proxy instead
    // of the object behind it, the second cookie would depend on an apartment that no longer
    // exists.
    TestThread([&] {
        ScopedApartment own;
        CComPtr<ITestCalculator> proxy;
        ASSERT_OK(Fetch(cookie, proxy));
        EXPECT_OK(Table()->RegisterInterfaceInGlobal(proxy, IID_ITestCalculator, &secondCookie));
    }).Join();  // the registering apartment is gone now
    CComPtr<ITestCalculator> calculator;
    ASSERT_OK(Fetch(secondCookie, calculator));
    DWORD thread = 0;
    EXPECT_OK(calculator->ThreadOfCall(&thread));
    // The call through the second cookie still lands on the first owner, not on the thread that
    // registered the proxy.
    EXPECT_EQ(thread, owner.Id());
    calculator = nullptr;
    Table()->RevokeInterfaceFromGlobal(cookie);
    Table()->RevokeInterfaceFromGlobal(secondCookie);
}

TEST(GlobalInterfaceTable, EndOfTheOwnerApartmentDisconnectsAndReleasesThere)
{
    ScopedApartment client(COINIT_MULTITHREADED);
    ObjectTrace trace;
    DWORD cookie = 0;
    // Declared outside the block below, so the proxy outlives the owner's apartment and can be
    // tried afterwards.
    CComPtr<ITestCalculator> calculator;
    DWORD ownerId = 0;
    {
        PumpingThread owner([] { CoInitialize(nullptr); }, [] { CoUninitialize(); });
        ownerId = owner.Id();
        owner.Run([&] { cookie = RegisterCalculator(trace); });
        ASSERT_OK(Fetch(cookie, calculator));
        LONG sum = 0;
        EXPECT_OK(calculator->Add(1, 2, &sum));
    }
    EXPECT_TRUE(trace.destroyed.load()) << "the apartment's end released the table's and the proxy's references";
    EXPECT_EQ(trace.destroyedOn.load(), ownerId);
    LONG sum = 0;
    // A proxy made before the end stays a valid pointer, but its calls and queries report
    // RPC_E_DISCONNECTED. A new fetch has no object to connect to and reports CO_E_OBJNOTCONNECTED
    // instead.
    EXPECT_HR(RPC_E_DISCONNECTED, calculator->Add(1, 2, &sum));
    CComPtr<ITestSink> sink;
    EXPECT_HR(RPC_E_DISCONNECTED, calculator.QueryInterface(&sink));
    CComPtr<ITestCalculator> again;
    EXPECT_HR(CO_E_OBJNOTCONNECTED, Fetch(cookie, again));
    calculator = nullptr;  // nothing left to release
    // The entry stays in the table after its object is gone, so the cookie can still be revoked,
    // and should be.
    EXPECT_OK(Table()->RevokeInterfaceFromGlobal(cookie));
}

TEST(GlobalInterfaceTable, PendingCallFailsWhenTheOwnerEndsWithoutServingIt)
{
    ScopedApartment client(COINIT_MULTITHREADED);
    ObjectTrace trace;
    DWORD cookie = 0;
    // These fix the order: the owner registers, the client fetches while the owner still pumps,
    // the owner leaves its message loop, and only then does the client call Add.
    Event registered, stopServing, stoppedServing;
    HRESULT result = S_OK;
    TestThread owner([&] {
        ScopedApartment apartment;
        cookie = RegisterCalculator(trace);
        registered.Set();
        wren::WaitWithMessageLoop(stopServing, INFINITE);
        // Set once the message loop has been left, so a call made after this point can no longer
        // be served by it.
        stoppedServing.Set();
        // Serves no more: ends as soon as the next call is queued.
        while (!(GetQueueStatus(QS_SENDMESSAGE) & QS_SENDMESSAGE)) {
            // GetQueueStatus only looks at the queue and Sleep dispatches nothing, so the call
            // stays pending. Once it is seen, the lambda returns and its apartment ends with the
            // call unanswered.
            Sleep(1);
        }
    });
    ASSERT_EQ(WaitForSingleObject(registered, INFINITE), WAIT_OBJECT_0);
    CComPtr<ITestCalculator> calculator;
    ASSERT_OK(Fetch(cookie, calculator));
    stopServing.Set();
    ASSERT_EQ(WaitForSingleObject(stoppedServing, INFINITE), WAIT_OBJECT_0);
    LONG sum = 0;
    // Blocks until the owner's apartment ends. That end has to answer the queued call with a
    // failure, or this thread would wait for ever.
    result = calculator->Add(1, 2, &sum);
    EXPECT_HR(RPC_E_DISCONNECTED, result);
    owner.Join();
    EXPECT_EQ(trace.destroyedOn.load(), owner.Id());
    calculator = nullptr;
    Table()->RevokeInterfaceFromGlobal(cookie);
}

TEST(GlobalInterfaceTable, CoUninitializeEndsTheApartmentOfAThreadThatGoesOn)
{
    ScopedApartment client(COINIT_MULTITHREADED);
    ObjectTrace trace;
    DWORD cookie = 0;
    TestThread([&] {
        // Plain calls instead of a ScopedApartment, because the apartment has to end in the middle
        // of the thread's work.
        CoInitialize(nullptr);
        cookie = RegisterCalculator(trace);
        CoUninitialize();
        // The cookie is still registered, so it was CoUninitialize that released the table's
        // reference, and it did so before returning.
        EXPECT_TRUE(trace.destroyed.load());
        // The same thread enters another apartment. The object stays unreachable, because it
        // belonged to the apartment that ended and not to the thread.
        ScopedApartment again(COINIT_MULTITHREADED);
        CComPtr<ITestCalculator> calculator;
        EXPECT_HR(CO_E_OBJNOTCONNECTED, Fetch(cookie, calculator));
    }).Join();
    Table()->RevokeInterfaceFromGlobal(cookie);
}

}  // namespace
