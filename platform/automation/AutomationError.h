#pragma once
// Run-time errors of automation objects by number, as a Basic program's Err object shows them, and
// how they travel between objects: a failing method returns the HRESULT of the number (facility
// FACILITY_CONTROL, the number in the low word: 457 is 0x800A01C9) and leaves the source and the
// description in the thread's error object (ErrorInfo.h).
//
// This is the seam on which the user-control runtime's Err object stands: Err.Raise is
// RaiseAutomationError, and what Err shows after a failed call is TakeAutomationError.
//
//   if (key.empty()) return RaiseAutomationError(1001, L"DTMControlsWrenR1.Dictionary", L"Invalid key");
//
// Any thread.

#include "platform/com/HResult.h"

#include <string>
#include <string_view>

#ifndef FACILITY_CONTROL
#define FACILITY_CONTROL 10
#endif

// The run-time error numbers the platform and the control library raise.
inline constexpr LONG kErrInvalidProcedureCall = 5;
inline constexpr LONG kErrOverflow = 6;
inline constexpr LONG kErrOutOfMemory = 7;
inline constexpr LONG kErrSubscriptOutOfRange = 9;
inline constexpr LONG kErrTypeMismatch = 13;
inline constexpr LONG kErrObjectVariableNotSet = 91;
inline constexpr LONG kErrInvalidUseOfNull = 94;
inline constexpr LONG kErrInvalidPropertyValue = 380;
inline constexpr LONG kErrKeyAlreadyAssociated = 457;

// 0x800A0000 plus the number, for numbers 1 to 65535.
constexpr HRESULT HResultFromErrorNumber(LONG number) { return MakeHResult(SEVERITY_ERROR, FACILITY_CONTROL, number); }

// The number a failure shows: the low word of a FACILITY_CONTROL failure, the HRESULT itself for
// any other failure, 0 for success.
LONG ErrorNumberFromHResult(HRESULT hr);

// The standard description of a number ("Invalid procedure call or argument" for 5); numbers
// without one give "Application-defined or object-defined error".
std::wstring StandardErrorDescription(LONG number);

// Leaves source and description (the standard one when description is empty) in the thread's
// error object and returns the HRESULT of the number, for a failing method to return.
[[nodiscard]] HRESULT RaiseAutomationError(LONG number, std::wstring_view source, std::wstring_view description = {});

struct AutomationError {
    LONG number = 0;
    std::wstring source;
    std::wstring description;
};

// What a failed call left: the number of hr, and the source and description of the thread's error
// object, which this takes out (clears). Without an error object, or with one that has no
// description, the description is the standard one of the number, or the system's text of hr
// when hr is not a FACILITY_CONTROL failure.
AutomationError TakeAutomationError(HRESULT hr);
