#pragma once
// Helpers of the interface proxy tests: calling any method with sample arguments, and comparing
// what a proxy forwards with what a direct call does.
//
// CallWithSamples(object, &IFoo::Method) calls the method with one sample per parameter, chosen by
// type and position: a text "argN" for a BSTR, N + 1 for a number, a VT_I4 variant 100 + N, an
// array of N + 1 elements, null for an interface in-parameter, empty storage for an
// out-parameter. The result is the HRESULT and the out-values as texts.

#include "RuntimeTestSupport.h"
#include "testsupport/HResultChecks.h"

#include "platform/automation/Bstr.h"
#include "platform/automation/SafeArray.h"
#include "platform/automation/Variant.h"
#include "platform/com/ComPtr.h"

#include <concepts>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace wren::test {

template <class P>
concept ComInterface = std::is_base_of_v<IUnknown, P>;

inline std::wstring BstrText(BSTR text)
{
    return text == nullptr ? std::wstring(L"(null)") : std::wstring(text, SysStringLen(text));
}

inline std::wstring ArrayText(SAFEARRAY* array)
{
    if (array == nullptr) {
        return L"(null)";
    }
    LONG lower = 0, upper = -1;
    if (SafeArrayGetDim(array) != 1 || FAILED(SafeArrayGetLBound(array, 1, &lower)) ||
        FAILED(SafeArrayGetUBound(array, 1, &upper))) {
        return L"(array)";
    }
    return L"(" + std::to_wstring(upper - lower + 1) + L" elements)";
}

inline std::wstring VariantText(const VARIANT& value)
{
    VARIANT text;
    VariantInit(&text);
    std::wstring result = L"vt " + std::to_wstring(value.vt);
    if (SUCCEEDED(VariantChangeType(&text, &value, 0, VT_BSTR))) {
        result += L" " + BstrText(text.bstrVal);
    }
    VariantClear(&text);
    return result;
}

// A vector of VT_I4 0, 1, ... count - 1.
inline SAFEARRAY* NumberArray(LONG count)
{
    SAFEARRAY* array = SafeArrayCreateVector(VT_I4, 0, static_cast<ULONG>(count));
    for (LONG i = 0; array != nullptr && i < count; ++i) {
        LONG value = i;
        SafeArrayPutElement(array, &i, &value);
    }
    return array;
}

// Storage of an out-parameter of type P*: empty before the call, freed afterwards.
template <class P>
class OutSample {
public:
    OutSample()
    {
        if constexpr (std::is_same_v<P, VARIANT>) {
            VariantInit(&m_value);
        }
    }
    ~OutSample()
    {
        if constexpr (std::is_same_v<P, BSTR>) {
            SysFreeString(m_value);
        } else if constexpr (std::is_same_v<P, VARIANT>) {
            VariantClear(&m_value);
        } else if constexpr (std::is_same_v<P, SAFEARRAY*>) {
            if (m_value != nullptr) {
                SafeArrayDestroy(m_value);
            }
        } else if constexpr (std::is_pointer_v<P>) {
            if (m_value != nullptr) {
                m_value->Release();
            }
        }
    }
    OutSample(const OutSample&) = delete;
    OutSample& operator=(const OutSample&) = delete;

    P* Get() { return &m_value; }
    std::wstring Text() const
    {
        if constexpr (std::is_same_v<P, BSTR>) {
            return BstrText(m_value);
        } else if constexpr (std::is_same_v<P, VARIANT>) {
            return VariantText(m_value);
        } else if constexpr (std::is_same_v<P, SAFEARRAY*>) {
            return ArrayText(m_value);
        } else if constexpr (std::is_pointer_v<P>) {
            return m_value == nullptr ? L"(null)" : L"(object)";
        } else {
            return std::to_wstring(m_value);
        }
    }

private:
    P m_value{};
};

// One sample argument of type T at a position.
template <class T>
class Sample;

template <std::integral T>
class Sample<T> {
public:
    explicit Sample(int position) : m_value(static_cast<T>(position + 1)) {}
    T Get() const { return m_value; }
    std::optional<std::wstring> Out() const { return std::nullopt; }

private:
    T m_value;
};

template <>
class Sample<wchar_t*> {
public:
    explicit Sample(int position) : m_text(SysAllocString((L"arg" + std::to_wstring(position)).c_str())) {}
    ~Sample() { SysFreeString(m_text); }
    Sample(const Sample&) = delete;
    Sample& operator=(const Sample&) = delete;
    wchar_t* Get() const { return m_text; }
    std::optional<std::wstring> Out() const { return std::nullopt; }

private:
    BSTR m_text;
};

template <>
class Sample<VARIANT> {
public:
    explicit Sample(int position)
    {
        VariantInit(&m_value);
        m_value.vt = VT_I4;
        m_value.lVal = 100 + position;
    }
    VARIANT Get() const { return m_value; }
    std::optional<std::wstring> Out() const { return std::nullopt; }

private:
    VARIANT m_value;
};

template <>
class Sample<SAFEARRAY*> {
public:
    explicit Sample(int position) : m_array(NumberArray(position + 1)) {}
    ~Sample() { SafeArrayDestroy(m_array); }
    Sample(const Sample&) = delete;
    Sample& operator=(const Sample&) = delete;
    SAFEARRAY* Get() const { return m_array; }
    std::optional<std::wstring> Out() const { return std::nullopt; }

private:
    SAFEARRAY* m_array;
};

// An interface in-parameter: null (proxies pass interface in-parameters as they are).
template <ComInterface P>
class Sample<P*> {
public:
    explicit Sample(int) {}
    P* Get() const { return nullptr; }
    std::optional<std::wstring> Out() const { return std::nullopt; }
};

template <class P>
requires(!ComInterface<P> && !std::is_same_v<P, wchar_t> && !std::is_same_v<P, SAFEARRAY>) class Sample<P*> {
public:
    explicit Sample(int) {}
    P* Get() { return m_out.Get(); }
    std::optional<std::wstring> Out() const { return m_out.Text(); }

private:
    OutSample<P> m_out;
};

struct SampleCall {
    HRESULT hr = E_FAIL;
    std::vector<std::wstring> outs;
    bool operator==(const SampleCall&) const = default;
};

template <class I, class... A, std::size_t... K>
SampleCall CallWithSamplesAt(I* object, HRESULT (I::*method)(A...), std::index_sequence<K...>)
{
    [[maybe_unused]] std::tuple<Sample<A>...> args(static_cast<int>(K)...);
    SampleCall call;
    call.hr = (object->*method)(std::get<K>(args).Get()...);
    (
        [&](const auto& arg) {
            if (auto text = arg.Out()) {
                call.outs.push_back(std::move(*text));
            }
        }(std::get<K>(args)),
        ...);
    return call;
}

template <class I, class... A>
SampleCall CallWithSamples(I* object, HRESULT (I::*method)(A...))
{
    return CallWithSamplesAt(object, method, std::index_sequence_for<A...>{});
}

// The methods of one interface, by name, each called with its samples.
template <class I>
struct SampledMethod {
    std::string name;
    std::function<SampleCall(I*)> call;
};

template <class I, class... A>
SampledMethod<I> Sampled(std::string name, HRESULT (I::*method)(A...))
{
    return {std::move(name), [method](I* object) { return CallWithSamples(object, method); }};
}

// Calls every method through `proxy` on this thread and directly on `twin` on the owner thread
// (where twin lives); the results must agree.
template <class I>
void ExpectSameResults(I* proxy, IUnknown* twin, const std::vector<SampledMethod<I>>& methods, PumpingThread& owner)
{
    ASSERT_NE(proxy, nullptr);
    std::vector<SampleCall> viaProxy, direct;
    for (const SampledMethod<I>& method : methods) {
        viaProxy.push_back(method.call(proxy));
    }
    owner.Run([&] {
        CComPtr<I> object;
        ASSERT_OK(twin->QueryInterface(__uuidof(I), reinterpret_cast<void**>(&object)));
        for (const SampledMethod<I>& method : methods) {
            direct.push_back(method.call(object));
        }
    });
    ASSERT_EQ(viaProxy.size(), direct.size());
    for (std::size_t i = 0; i < methods.size(); ++i) {
        EXPECT_HR(direct[i].hr, viaProxy[i].hr) << methods[i].name;
        EXPECT_EQ(viaProxy[i].outs, direct[i].outs) << methods[i].name;
    }
}

// Compares two call records (one text per call) entry by entry.
inline void ExpectSameCallTexts(const std::vector<std::wstring>& viaProxy, const std::vector<std::wstring>& direct,
                                std::size_t expectedCount)
{
    ASSERT_EQ(viaProxy.size(), expectedCount);
    ASSERT_EQ(direct.size(), expectedCount);
    for (std::size_t i = 0; i < expectedCount; ++i) {
        EXPECT_EQ(viaProxy[i], direct[i]) << "call " << i;
    }
}

#define WREN_SAMPLED(Interface, Method) ::wren::test::Sampled(#Interface "::" #Method, &Interface::Method)

}  // namespace wren::test
