#pragma once
// Texts of values for test expectations.

#include "platform/automation/Bstr.h"

#include <string>

namespace wren::test {

// The text of a BSTR, embedded zeros included; "<null>" for null, so that null and empty differ.
inline std::wstring Text(BSTR s) { return s != nullptr ? BstrToWString(s) : std::wstring(L"<null>"); }

}  // namespace wren::test
