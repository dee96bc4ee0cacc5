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

// A BSTR argument read up to its first zero character (null reads as empty): for names looked
// up and queries.
inline std::wstring_view ArgView(const OLECHAR* s) { return s ? std::wstring_view(s) : std::wstring_view(); }
// A BSTR argument with its whole length, zeros included (null reads as empty): for the texts
// and names the DOM stores, so that a zero inside them is seen and refused.
inline std::wstring_view CountedView(const OLECHAR* s)
{
    return s ? std::wstring_view(s, SysStringLen(const_cast<BSTR>(s))) : std::wstring_view();
}

// What a stored text is: element or attribute text, or the content of a comment, a CDATA
// section or a processing instruction, each of which must not hold its own end marker.
enum class TextKind { Text, Comment, CData, ProcessingInstruction };
// S_OK when text can be written as that kind and read back as it is; XML_E_INVALID_CHARACTER
// when it holds a character XML 1.0 cannot hold (a control character other than tab, line
// feed and carriage return, a zero, a lone surrogate, U+FFFE, U+FFFF, anything beyond
// U+10FFFF; a surrogate pair counts as the character it encodes) or
// the end marker of its kind ("--" or a final "-" in a comment, "]]>" in a CDATA section,
// "?>" in a processing instruction).
[[nodiscard]] HRESULT CheckText(std::wstring_view text, TextKind kind = TextKind::Text);
// The UTF-8 of a counted BSTR the DOM is to store, after CheckText.
[[nodiscard]] HRESULT StoredUtf8(const OLECHAR* bstr, std::string* utf8, TextKind kind = TextKind::Text);

// A VARIANT argument, followed through one VT_BYREF | VT_VARIANT.
inline const VARIANT& Deref(const VARIANT& v)
{
    return v.vt == (VT_BYREF | VT_VARIANT) && v.pvarVal != nullptr ? *v.pvarVal : v;
}

// A new BSTR holding text; E_OUTOFMEMORY when it cannot be allocated.
[[nodiscard]] HRESULT NewBstr(std::wstring_view text, BSTR* out);
[[nodiscard]] HRESULT NewBstrFromUtf8(std::string_view text, BSTR* out);

}  // namespace wren::xml
