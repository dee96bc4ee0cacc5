// Validators and conditions that the business object's tests bind by name from their
// configuration, with a count of the calls each validator received.

#include "DtmLib/bo/DeviceDtmBase.h"

#include <atomic>
#include <type_traits>

namespace DtmLib {
class FeatureDefinition;
}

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

// Conditions: true only when called with the DTM and the feature definition.
WREN_EXPORT int AlwaysTrue(DtmLib::IReadWrite* dtm, DtmLib::FeatureDefinition* feature)
{
    return dtm != nullptr && feature != nullptr ? 1 : 0;
}

WREN_EXPORT int NeverTrue(DtmLib::IReadWrite*, DtmLib::FeatureDefinition*) { return 0; }

// The conditions of transfer lists, called with the handler that reads for them: true only with
// a reader and the feature definition.
WREN_EXPORT int ReaderGiven(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition* feature)
{
    return reader != nullptr && feature != nullptr ? 1 : 0;
}
}

static_assert(std::is_same_v<decltype(&RefuseNegative), DtmLib::ValidatorFunction>);
static_assert(std::is_same_v<decltype(&RefuseAll), DtmLib::ValidatorFunction>);
static_assert(std::is_same_v<decltype(&CountCalls), DtmLib::ValidatorFunction>);
