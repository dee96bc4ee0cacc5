#pragma once
// Internal to platform/xml: text conversions between the wide strings of the interfaces
// and the UTF-8 of the parser.

#include "platform/automation/Bstr.h"
#include "platform/automation/Variant.h"

#include <string>
#include <string_view>

namespace wren::xml {

// UTF-8 of a wide text. Surrogate pairs are combined; lone surrogates and values beyond
// U+10FFFF become U+FFFD.
std::string ToUtf8(std::wstring_view text);
// The wide text of UTF-8; malformed sequences become U+FFFD.
std::wstring FromUtf8(std::string_view text);
inline std::wstring FromUtf8(const unsigned char* text)
{
    return text ? FromUtf8(std::string_view(reinterpret_cast<const char*>(text))) : std::wstring();
}

// A BSTR argument read up to its first zero character (null reads as empty).
inline std::wstring_view ArgView(const OLECHAR* s) { return s ? std::wstring_view(s) : std::wstring_view(); }

// A VARIANT argument, followed through one VT_BYREF | VT_VARIANT.
inline const VARIANT& Deref(const VARIANT& v)
{
    return v.vt == (VT_BYREF | VT_VARIANT) && v.pvarVal != nullptr ? *v.pvarVal : v;
}

// A new BSTR holding text; E_OUTOFMEMORY when it cannot be allocated.
[[nodiscard]] HRESULT NewBstr(std::wstring_view text, BSTR* out);
[[nodiscard]] HRESULT NewBstrFromUtf8(std::string_view text, BSTR* out);

}  // namespace wren::xml
