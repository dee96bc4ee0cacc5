#pragma once
// The errors of the document objects and their texts.
//
// The document objects report a missing node, attribute or document, a value that does not
// convert and a number out of range as the automation run-time errors below (the error number
// in the low word of an HRESULT of the control facility, as automation clients expect them).
// Every other failure keeps the HRESULT of the call that failed.

#include "platform/automation/Variant.h"

#include <string>

constexpr HRESULT AutomationError(unsigned number) { return MakeHResult(SEVERITY_ERROR, 10, number); }

// Error 6: a number outside the range of its type.
constexpr HRESULT XMLOBJ_E_OVERFLOW = AutomationError(6);
// Error 9: an array index outside the array.
constexpr HRESULT XMLOBJ_E_SUBSCRIPTOUTOFRANGE = AutomationError(9);
// Error 13: a value that does not convert to the type asked for.
constexpr HRESULT XMLOBJ_E_TYPEMISMATCH = AutomationError(13);
// Error 91: a node, attribute or document that is not there (0x800A005B).
constexpr HRESULT XMLOBJ_E_OBJECTNOTSET = AutomationError(91);

// The error number that the logs of the FDT document library show for a failure: its result
// code as a signed number (-2146828197 for XMLOBJ_E_OBJECTNOTSET).
constexpr LONG XmlResultNumber(HRESULT hr) { return static_cast<LONG>(hr); }
// The error number that the logs of the HART document library show: the run-time error number
// for the automation errors above (91), the HRESULT as a signed number for every other failure.
LONG XmlErrorNumber(HRESULT hr);

// The description of a failure: the run-time error's text, else the system's text for the
// HRESULT.
std::wstring XmlErrorDescription(HRESULT hr);

// Converts a value as VariantChangeType does, reporting a value that does not convert as
// XMLOBJ_E_TYPEMISMATCH and one out of range as XMLOBJ_E_OVERFLOW.
[[nodiscard]] HRESULT XmlChangeType(VARIANT* result, const VARIANT& value, VARTYPE type);
