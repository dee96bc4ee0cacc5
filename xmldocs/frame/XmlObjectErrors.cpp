/*
 * Turns failure codes into the numbers and texts that logs show, and maps failed variant
 * conversions onto the automation run-time errors, keeping no state.
 */
#include "xmldocs/frame/XmlObjectErrors.h"

#include "platform/automation/ComSupport.h"

namespace {

// Must match the facility that AutomationError uses, or XmlErrorNumber would no longer reduce
// those errors to their low word.
constexpr unsigned kFacilityControl = 10;

struct RuntimeErrorText {
    HRESULT hr;
    const wchar_t* text;
};

constexpr RuntimeErrorText kRuntimeErrorTexts[] = {
    {XMLOBJ_E_OVERFLOW, L"Overflow"},
    {XMLOBJ_E_SUBSCRIPTOUTOFRANGE, L"Subscript out of range"},
    {XMLOBJ_E_TYPEMISMATCH, L"Type mismatch"},
    {XMLOBJ_E_OBJECTNOTSET, L"Object variable or With block variable not set"},
};

bool IsRuntimeError(HRESULT hr)
{
    return FAILED(hr) && static_cast<unsigned>(HRESULT_FACILITY(hr)) == kFacilityControl;
}

}  // namespace

LONG XmlErrorNumber(HRESULT hr)
{
    // 0x800A005B has facility 10 and gives 0x5B, which is 91; E_POINTER has another facility and
    // stays -2147467261.
    return IsRuntimeError(hr) ? static_cast<LONG>(HRESULT_CODE(hr)) : static_cast<LONG>(hr);
}

std::wstring XmlErrorDescription(HRESULT hr)
{
    for (const RuntimeErrorText& entry : kRuntimeErrorTexts) {
        if (entry.hr == hr) {
            return entry.text;
        }
    }
    // Run-time errors that are not in the table, such as number 5, also end here.
    return _com_error(hr).ErrorMessage();
}

HRESULT XmlChangeType(VARIANT* result, const VARIANT& value, VARTYPE type)
{
    if (result == nullptr) {
        return E_POINTER;
    }
    const HRESULT hr = VariantChangeType(result, &value, 0, type);
    if (hr == DISP_E_TYPEMISMATCH) {
        return XMLOBJ_E_TYPEMISMATCH;
    }
    if (hr == DISP_E_OVERFLOW) {
        return XMLOBJ_E_OVERFLOW;
    }
    return hr;
}
