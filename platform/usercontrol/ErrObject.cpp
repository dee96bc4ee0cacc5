/*
 * Keeps one run-time error per thread and translates between it and HRESULTs. Raise stores an
 * error and publishes it as an automation error; Catch goes the other way, taking over what a
 * failed callee left. The stored error stays until Clear or the next Raise or Catch.
 */
#include "platform/usercontrol/ErrObject.h"

#include "platform/automation/ErrorInfo.h"
#include "platform/automation/Variant.h"

namespace wren {
namespace {

struct HResultNumber {
    HRESULT hr;
    LONG number;
};

const HResultNumber kHResultNumbers[] = {
    {DISP_E_TYPEMISMATCH, kErrTypeMismatch},    {DISP_E_OVERFLOW, kErrOverflow},
    {DISP_E_BADINDEX, kErrSubscriptOutOfRange}, {E_INVALIDARG, kErrInvalidProcedureCall},
    {E_OUTOFMEMORY, kErrOutOfMemory},           {E_POINTER, kErrObjectVariableNotSet},
};

}  // namespace

// The table is searched first, so E_POINTER gives kErrObjectVariableNotSet; a code without a row
// goes to ErrorNumberFromHResult.
LONG RuntimeErrorNumber(HRESULT hr)
{
    for (const HResultNumber& row : kHResultNumbers) {
        if (row.hr == hr) return row.number;
    }
    return ErrorNumberFromHResult(hr);
}

HRESULT ErrObject::Raise(LONG number, std::wstring_view source, std::wstring_view description)
{
    m_number = number;
    m_source.assign(source);
    m_description = description.empty() ? StandardErrorDescription(number) : std::wstring(description);
    m_hresult = RaiseAutomationError(number, m_source, m_description);
    return m_hresult;
}

LONG ErrObject::Catch(HRESULT hr)
{
    if (SUCCEEDED(hr)) {
        Clear();
        return 0;
    }
    AutomationError taken = TakeAutomationError(hr);
    m_number = RuntimeErrorNumber(hr);
    m_hresult = hr;
    m_source = std::move(taken.source);
    // DISP_E_TYPEMISMATCH, say, gets its number from the table; where that differs from the taken
    // number, the standard text replaces the callee's. A FACILITY_CONTROL failure keeps the text
    // it was raised with.
    if (m_number != taken.number && HRESULT_FACILITY(hr) != FACILITY_CONTROL) {
        // An automation failure with a run-time number of its own reads as that number's text.
        m_description = StandardErrorDescription(m_number);
    } else {
        m_description = std::move(taken.description);
    }
    return m_number;
}

void ErrObject::Clear()
{
    m_number = 0;
    m_hresult = S_OK;
    m_source.clear();
    m_description.clear();
}

ErrObject& Err()
{
    thread_local ErrObject err;
    return err;
}

}  // namespace wren
