#pragma once
// Conversions between the platform's wide strings (UTF-32 in wchar_t) and UTF-16 code units, the
// form text takes in streams and files that leave the process. Invalid input never fails: it
// becomes U+FFFD, so that whatever is written can be read back.

#include <string>
#include <string_view>

namespace wren::utf16 {

constexpr bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
constexpr bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
constexpr bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// Characters beyond U+FFFF become surrogate pairs; lone surrogates and values above U+10FFFF
// become U+FFFD.
std::u16string FromWide(std::wstring_view text);

// Surrogate pairs are joined; a lone surrogate becomes U+FFFD.
std::wstring ToWide(std::u16string_view units);

// The number of code units FromWide gives for text.
std::size_t CodeUnits(std::wstring_view text);

}  // namespace wren::utf16
