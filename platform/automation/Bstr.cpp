/*
 * Allocates, measures and frees counted wide strings, where a BSTR points past the 4-byte count at
 * the first character. New strings come from Allocate, and SysFreeString and SysStringByteLen step
 * back over the same header, so they take only null or a pointer these functions returned, not one
 * into the middle of a string. A returned BSTR belongs to the caller.
 */
#include "platform/automation/Bstr.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace {

// Layout: [uint32 byte length][characters][terminator]; the BSTR points at the characters.
constexpr std::size_t kHeader = sizeof(OLECHAR) >= 4 ? sizeof(OLECHAR) : 4;
// Doubled this is 0x7FFFFFFE, so the byte count fits its 32 bits.
constexpr UINT kMaxChars = 0x3FFFFFFF;

// Writes only the count and the terminator; callers fill the characters. The count is 2 per
// character whatever sizeof(OLECHAR) is: "abc" stores 6 even where its characters take 12 bytes.
BSTR Allocate(UINT chars)
{
    if (chars > kMaxChars) {
        return nullptr;
    }
    auto* block = static_cast<unsigned char*>(std::malloc(kHeader + (std::size_t(chars) + 1) * sizeof(OLECHAR)));
    if (block == nullptr) {
        return nullptr;
    }
    const std::uint32_t bytes = chars * 2u;
    std::memcpy(block + kHeader - 4, &bytes, 4);
    auto* s = reinterpret_cast<BSTR>(block + kHeader);
    s[chars] = 0;
    return s;
}

unsigned char* Block(BSTR s) { return reinterpret_cast<unsigned char*>(s) - kHeader; }

}  // namespace

BSTR SysAllocString(const OLECHAR* psz)
{
    if (psz == nullptr) {
        return nullptr;
    }
    return SysAllocStringLen(psz, static_cast<UINT>(std::wcslen(psz)));
}

BSTR SysAllocStringLen(const OLECHAR* strIn, UINT ui)
{
    BSTR s = Allocate(ui);
    if (s == nullptr) {
        return nullptr;
    }
    if (strIn != nullptr) {
        std::wmemcpy(s, strIn, ui);
    } else {
        std::wmemset(s, 0, ui);
    }
    return s;
}

BSTR SysAllocStringByteLen(const char* psz, UINT len)
{
    // 5 bytes give (5 + 1) / 2 = 3 characters; zeroing them first defines the bytes psz does not
    // fill.
    const UINT chars = (len + 1) / 2;
    BSTR s = Allocate(chars);
    if (s == nullptr) {
        return nullptr;
    }
    std::memset(s, 0, std::size_t(chars) * sizeof(OLECHAR));
    if (psz != nullptr) {
        std::memcpy(s, psz, len);
    }
    return s;
}

INT SysReAllocString(BSTR* pbstr, const OLECHAR* psz)
{
    if (pbstr == nullptr) {
        return FALSE;
    }
    BSTR fresh = SysAllocString(psz);
    // A null psz rightly gives null. The old string is freed only after this test, so a failure
    // leaves it in place.
    if (fresh == nullptr && psz != nullptr) {
        return FALSE;
    }
    SysFreeString(*pbstr);
    *pbstr = fresh;
    return TRUE;
}

INT SysReAllocStringLen(BSTR* pbstr, const OLECHAR* psz, UINT len)
{
    if (pbstr == nullptr) {
        return FALSE;
    }
    BSTR fresh = SysAllocStringLen(psz, len);
    if (fresh == nullptr) {
        return FALSE;
    }
    SysFreeString(*pbstr);
    *pbstr = fresh;
    return TRUE;
}

void SysFreeString(BSTR s)
{
    if (s != nullptr) {
        std::free(Block(s));
    }
}

UINT SysStringByteLen(BSTR s)
{
    if (s == nullptr) {
        return 0;
    }
    std::uint32_t bytes;
    std::memcpy(&bytes, Block(s) + kHeader - 4, 4);
    return bytes;
}

UINT SysStringLen(BSTR s) { return SysStringByteLen(s) / 2; }

std::wstring wren::BstrToWString(BSTR text)
{
    return text != nullptr ? std::wstring(text, SysStringLen(text)) : std::wstring();
}

std::wstring wren::WStringOrEmpty(const wchar_t* text) { return text != nullptr ? std::wstring(text) : std::wstring(); }

HRESULT wren::TextToBstr(std::wstring_view text, BSTR* out)
{
    if (out == nullptr) return E_POINTER;
    *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}
