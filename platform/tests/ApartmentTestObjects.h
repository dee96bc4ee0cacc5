#pragma once
// Test interfaces, objects and proxies of the apartment and Global Interface Table tests.

#include "RuntimeTestSupport.h"

#include "platform/apartment/Apartment.h"
#include "platform/apartment/GlobalInterfaceTable.h"
#include "platform/apartment/Proxy.h"
#include "platform/com/BuiltinClasses.h"
#include "platform/com/ComObject.h"

#include <atomic>
#include <stdexcept>

namespace wren::test {

DECLARE_IID(ITestSink, "3C0E5B0E-6A44-4D5D-8E51-7B0C1D2E3F41");
struct ITestSink : IUnknown {
    STDMETHOD(Notify)(LONG value) PURE;

protected:
    ~ITestSink() = default;
};

DECLARE_IID(ITestCalculator, "3C0E5B0E-6A44-4D5D-8E51-7B0C1D2E3F42");
struct ITestCalculator : IUnknown {
    STDMETHOD(Add)(LONG a, LONG b, LONG* sum) PURE;
    // The thread the call runs on.
    STDMETHOD(ThreadOfCall)(DWORD* thread) PURE;
    // Takes the sink registered under the cookie from the Global Interface Table and notifies it.
    STDMETHOD(CallBack)(DWORD sinkCookie, LONG value) PURE;
    // Throws a C++ exception.
    STDMETHOD(Fail)() PURE;

protected:
    ~ITestCalculator() = default;
};

// An interface no proxy is registered for.
DECLARE_IID(ITestUnproxied, "3C0E5B0E-6A44-4D5D-8E51-7B0C1D2E3F43");
struct ITestUnproxied : IUnknown {
    STDMETHOD(Ping)(DWORD* thread) PURE;

protected:
    ~ITestUnproxied() = default;
};

class CalculatorProxy : public InterfaceProxy<ITestCalculator> {
public:
    using InterfaceProxy::InterfaceProxy;
    WREN_PROXY_METHOD(Add, (LONG a, LONG b, LONG* sum), (a, b, sum))
    WREN_PROXY_METHOD(ThreadOfCall, (DWORD * thread), (thread))
    WREN_PROXY_METHOD(CallBack, (DWORD sinkCookie, LONG value), (sinkCookie, value))
    STDMETHOD(Fail)() override
    {
        return Marshal([&] { return Target()->Fail(); });
    }
};
WREN_REGISTER_PROXY(ITestCalculator, CalculatorProxy);

class SinkProxy : public InterfaceProxy<ITestSink> {
public:
    using InterfaceProxy::InterfaceProxy;
    WREN_PROXY_METHOD(Notify, (LONG value), (value))
};
WREN_REGISTER_PROXY(ITestSink, SinkProxy);

// What a test object saw: the threads of its calls and of its destruction.
struct ObjectTrace {
    std::atomic<DWORD> lastCallThread{0};
    std::atomic<LONG> lastValue{0};
    std::atomic<DWORD> destroyedOn{0};
    std::atomic<bool> destroyed{false};
};

// Single-threaded test object: calculator and sink.
class Calculator : public CComObjectRootEx<CComSingleThreadModel>,
                   public ITestCalculator,
                   public ITestSink,
                   public ITestUnproxied {
public:
    explicit Calculator(ObjectTrace& trace) : m_trace(trace) {}
    ~Calculator()
    {
        m_trace.destroyedOn = GetCurrentThreadId();
        m_trace.destroyed = true;
    }

    BEGIN_COM_MAP(Calculator)
        COM_INTERFACE_ENTRY(ITestCalculator)
        COM_INTERFACE_ENTRY(ITestSink)
        COM_INTERFACE_ENTRY(ITestUnproxied)
    END_COM_MAP()

    STDMETHOD(Add)(LONG a, LONG b, LONG* sum) override
    {
        m_trace.lastCallThread = GetCurrentThreadId();
        *sum = a + b;
        return S_OK;
    }
    STDMETHOD(ThreadOfCall)(DWORD* thread) override
    {
        *thread = GetCurrentThreadId();
        return S_OK;
    }
    STDMETHOD(CallBack)(DWORD sinkCookie, LONG value) override
    {
        m_trace.lastCallThread = GetCurrentThreadId();
        CComPtr<IGlobalInterfaceTable> table;
        GetGlobalInterfaceTable(&table);
        CComPtr<ITestSink> sink;
        const HRESULT hr = table->GetInterfaceFromGlobal(sinkCookie, IID_ITestSink, reinterpret_cast<void**>(&sink));
        return FAILED(hr) ? hr : sink->Notify(value);
    }
    STDMETHOD(Fail)() override { throw std::runtime_error("calculator failure"); }
    STDMETHOD(Notify)(LONG value) override
    {
        m_trace.lastCallThread = GetCurrentThreadId();
        m_trace.lastValue = value;
        return S_OK;
    }
    STDMETHOD(Ping)(DWORD* thread) override
    {
        *thread = GetCurrentThreadId();
        return S_OK;
    }

private:
    ObjectTrace& m_trace;
};

inline CComPtr<IGlobalInterfaceTable> Table()
{
    CComPtr<IGlobalInterfaceTable> table;
    EXPECT_EQ(GetGlobalInterfaceTable(&table), S_OK);
    return table;
}

// Creates a calculator and registers it; the table's reference is the only one.
inline DWORD RegisterCalculator(ObjectTrace& trace, REFIID iid = IID_ITestCalculator)
{
    auto object = MakeComObject<Calculator>(trace);
    DWORD cookie = 0;
    EXPECT_EQ(Table()->RegisterInterfaceInGlobal(object->GetUnknown(), iid, &cookie), S_OK);
    return cookie;
}

template <class I>
HRESULT Fetch(DWORD cookie, CComPtr<I>& out)
{
    return Table()->GetInterfaceFromGlobal(cookie, __uuidof(I), reinterpret_cast<void**>(&out));
}

// Keeps the calling thread in a single-threaded apartment for the life of the object.
class ScopedApartment {
public:
    explicit ScopedApartment(DWORD mode = COINIT_APARTMENTTHREADED) { EXPECT_EQ(CoInitializeEx(nullptr, mode), S_OK); }
    ~ScopedApartment() { CoUninitialize(); }
    ScopedApartment(const ScopedApartment&) = delete;
    ScopedApartment& operator=(const ScopedApartment&) = delete;
};

}  // namespace wren::test
