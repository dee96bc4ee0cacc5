#pragma once
// The Err object of a user control's code: the last run-time error of the calling thread, by
// number, source and description, as a handler sees it after a failed call.
//
//   if (FAILED(hr = rt::CInt(value, &index))) {
//       Err().Catch(hr);                            // Number 13, "Type mismatch"
//       m_logger.Error(L"Error on SetIndex" + std::to_wstring(Err().Number()) + L" ,Description = " + ...);
//       Err().Clear();
//   }
//   return Err().Raise(kErrInvalidPropertyValue, L"DTMControlsWrenR1.DTMDataTextBox");   // fails the method
//
// Raise leaves the source and description in the thread's error object too (ErrorInfo.h), so a
// caller across COM sees them; Catch takes them out of it. Numbers without a text of their own
// (1001 and the other application numbers) describe themselves as "Application-defined or
// object-defined error".
//
// One object per thread: each thread sees only its own errors.

#include "platform/automation/AutomationError.h"

#include <string>
#include <string_view>

namespace wren {

inline constexpr LONG kErrApplicationDefined = 1001;

class ErrObject {
public:
    LONG Number() const { return m_number; }
    const std::wstring& Description() const { return m_description; }
    const std::wstring& Source() const { return m_source; }
    // The HRESULT a method returns for the current error (S_OK when there is none).
    HRESULT HResult() const { return m_number == 0 ? S_OK : m_hresult; }

    // Sets the error (the standard text when description is empty) and returns its HRESULT.
    [[nodiscard]] HRESULT Raise(LONG number, std::wstring_view source = {}, std::wstring_view description = {});
    // Takes the error of a failed call: the number of hr (automation failures such as
    // DISP_E_TYPEMISMATCH give their run-time number, 13), the source and the description that
    // the callee left. A success clears the error. Returns the number.
    LONG Catch(HRESULT hr);
    void Clear();

private:
    LONG m_number = 0;
    HRESULT m_hresult = S_OK;
    std::wstring m_source;
    std::wstring m_description;
};

// The calling thread's Err object.
ErrObject& Err();

// The run-time number of a failure: FACILITY_CONTROL failures their low word; the automation and
// COM failures that have one their number (DISP_E_TYPEMISMATCH 13, DISP_E_OVERFLOW 6,
// DISP_E_BADINDEX 9, E_INVALIDARG 5, E_OUTOFMEMORY 7, E_POINTER 91); others the HRESULT itself.
LONG RuntimeErrorNumber(HRESULT hr);

}  // namespace wren
