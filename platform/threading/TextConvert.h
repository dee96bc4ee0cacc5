#pragma once
// Internal to the platform: wide text (UTF-32 wchar_t) to and from UTF-8 for system calls.

#include <string>
#include <string_view>

namespace wren::rt {

// Invalid code points become U+FFFD.
std::string WideToUtf8(std::wstring_view text);
// Malformed sequences become U+FFFD.
std::wstring Utf8ToWide(std::string_view text);

}  // namespace wren::rt
