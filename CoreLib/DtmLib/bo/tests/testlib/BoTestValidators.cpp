// Validators that the business object's tests bind by name from their configuration, with a
// count of the calls each received.

#include "DtmLib/bo/DeviceDtmBase.h"

#include <atomic>
#include <type_traits>

namespace {

std::atomic<int> g_refuseNegativeCalls{0};
std::atomic<int> g_refuseAllCalls{0};
std::atomic<int> g_countCallsCalls{0};

VARIANT_BOOL Refuse(BSTR* message, const wchar_t* text)
{
    *message = SysAllocString(text);
    return VARIANT_FALSE;
}

}  // namespace

extern "C" {

// Refuses a value below 0 (or one that is no number) with a message naming the item.
WREN_EXPORT VARIANT_BOOL RefuseNegative(const wchar_t* itemName, IGenericDtm*, VARIANT value, BSTR* message,
                                        DtmLib::DtmConfigurationHelper*)
{
    ++g_refuseNegativeCalls;
    VARIANT number;
    VariantInit(&number);
    const HRESULT hr = VariantChangeType(&number, &value, 0, VT_R8);
    VariantClear(&value);
    if (FAILED(hr) || number.dblVal < 0)
        return Refuse(message, (std::wstring(itemName) + L" must not be negative").c_str());
    return VARIANT_TRUE;
}

WREN_EXPORT VARIANT_BOOL RefuseAll(const wchar_t*, IGenericDtm*, VARIANT value, BSTR* message,
                                   DtmLib::DtmConfigurationHelper*)
{
    ++g_refuseAllCalls;
    VariantClear(&value);
    return Refuse(message, L"refused by RefuseAll");
}

WREN_EXPORT VARIANT_BOOL CountCalls(const wchar_t*, IGenericDtm*, VARIANT value, BSTR*, DtmLib::DtmConfigurationHelper*)
{
    ++g_countCallsCalls;
    VariantClear(&value);
    return VARIANT_TRUE;
}

// The calls each validator received: RefuseNegative, RefuseAll, CountCalls.
WREN_EXPORT void BoTestValidatorCalls(int* refuseNegative, int* refuseAll, int* countCalls)
{
    *refuseNegative = g_refuseNegativeCalls;
    *refuseAll = g_refuseAllCalls;
    *countCalls = g_countCallsCalls;
}
}

static_assert(std::is_same_v<decltype(&RefuseNegative), DtmLib::ValidatorFunction>);
static_assert(std::is_same_v<decltype(&RefuseAll), DtmLib::ValidatorFunction>);
static_assert(std::is_same_v<decltype(&CountCalls), DtmLib::ValidatorFunction>);
