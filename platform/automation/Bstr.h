#pragma once
// BSTR: a counted wide string. The count sits in the 4 bytes before the characters and holds
// the UTF-16 byte length (2 per character); null and empty are different values, and embedded
// zeros survive copies.

#include "platform/com/HResult.h"

#include <string>
#include <string_view>

using BSTR = OLECHAR*;
using LPBSTR = BSTR*;

BSTR SysAllocString(const OLECHAR* psz);
BSTR SysAllocStringLen(const OLECHAR* strIn, UINT ui);  // strIn may be null: ui characters left zeroed
BSTR SysAllocStringByteLen(const char* psz, UINT len);  // len bytes, rounded up to whole characters
INT SysReAllocString(BSTR* pbstr, const OLECHAR* psz);
INT SysReAllocStringLen(BSTR* pbstr, const OLECHAR* psz, UINT len);
void SysFreeString(BSTR bstrString);
UINT SysStringLen(BSTR pbstr);     // characters; 0 for null
UINT SysStringByteLen(BSTR bstr);  // 2 * characters; 0 for null

namespace wren {

// The text of a BSTR, all SysStringLen characters (embedded zeros included); empty for null.
std::wstring BstrToWString(BSTR text);
// A zero-terminated wide text; empty for null. (Not for BSTRs, whose length is their own.)
std::wstring WStringOrEmpty(const wchar_t* text);
// A BSTR out-parameter holding a copy of text: E_POINTER for a null out, E_OUTOFMEMORY.
[[nodiscard]] HRESULT TextToBstr(std::wstring_view text, BSTR* out);

}  // namespace wren
