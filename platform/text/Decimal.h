#pragma once
// Decimal numbers in attribute and configuration text, read the way the C library's wide decimal
// conversion (_wtoi) reads them: leading white space, an optional sign, then the digits up to the
// first other character; 0 when there are none. No hexadecimal. A value beyond the 32-bit range
// saturates at INT_MIN / INT_MAX. Any thread.

#include <string_view>

namespace wren {

int ParseDecimalInt(std::wstring_view text) noexcept;

}  // namespace wren
