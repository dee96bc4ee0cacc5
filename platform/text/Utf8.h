#pragma once
// Conversions between the platform's wide strings (UTF-32 in wchar_t) and UTF-8, used for file
// contents and file-system paths. Invalid input never fails: it becomes U+FFFD.

#include <string>
#include <string_view>

namespace wren::utf8 {

// A UTF-16 surrogate pair met in wide text is joined; other code points outside Unicode and
// lone surrogates are written as U+FFFD.
std::string FromWide(std::wstring_view text);

// Malformed sequences (bad lead or continuation bytes, overlong forms, surrogates, values above
// U+10FFFF, a sequence cut short at the end) each become one U+FFFD.
std::wstring ToWide(std::string_view text);

// Whether the bytes are UTF-8 throughout: ToWide and FromWide give them back unchanged.
bool IsValid(std::string_view text);

}  // namespace wren::utf8
