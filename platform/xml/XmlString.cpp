#include "platform/xml/internal/XmlString.h"

#include "platform/xml/XmlDom.h"

namespace wren::xml {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Writes c at p (room for four bytes) and returns the position after it.
char* PutUtf8(char* p, char32_t c)
{
    if (c < 0x80) {
        *p++ = static_cast<char>(c);
    } else if (c < 0x800) {
        *p++ = static_cast<char>(0xC0 | (c >> 6));
        *p++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *p++ = static_cast<char>(0xE0 | (c >> 12));
        *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *p++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        *p++ = static_cast<char>(0xF0 | (c >> 18));
        *p++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *p++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    return p;
}

bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

std::string ToUtf8(std::wstring_view text)
{
    std::string out(text.size() * 4, '\0');
    char* p = out.data();
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = static_cast<char32_t>(text[i]);
        if (c < 0x80) {
            *p++ = static_cast<char>(c);
            continue;
        }
        if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(static_cast<char32_t>(text[i + 1]))) {
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char32_t>(text[i + 1]) - 0xDC00);
            ++i;
        } else if (IsHighSurrogate(c) || IsLowSurrogate(c) || c > 0x10FFFF) {
            c = kReplacement;
        }
        p = PutUtf8(p, c);
    }
    out.resize(static_cast<std::size_t>(p - out.data()));
    return out;
}

std::wstring FromUtf8(std::string_view text)
{
    std::wstring out(text.size(), L'\0');
    wchar_t* q = out.data();
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b0 = static_cast<unsigned char>(text[i]);
        if (b0 < 0x80) {
            *q++ = static_cast<wchar_t>(b0);
            ++i;
            continue;
        }
        int extra = 0;
        char32_t c = 0;
        char32_t min = 0;
        if ((b0 & 0xE0) == 0xC0) {
            extra = 1, c = b0 & 0x1F, min = 0x80;
        } else if ((b0 & 0xF0) == 0xE0) {
            extra = 2, c = b0 & 0x0F, min = 0x800;
        } else if ((b0 & 0xF8) == 0xF0) {
            extra = 3, c = b0 & 0x07, min = 0x10000;
        } else {
            *q++ = static_cast<wchar_t>(kReplacement);
            ++i;
            continue;
        }
        std::size_t j = 1;
        for (; j <= static_cast<std::size_t>(extra); ++j) {
            if (i + j >= text.size() || (static_cast<unsigned char>(text[i + j]) & 0xC0) != 0x80) {
                break;
            }
            c = (c << 6) | (static_cast<unsigned char>(text[i + j]) & 0x3F);
        }
        i += j;
        if (j <= static_cast<std::size_t>(extra) || c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            *q++ = static_cast<wchar_t>(kReplacement);
            continue;
        }
        if constexpr (sizeof(wchar_t) == 2) {
            if (c >= 0x10000) {
                // A four-byte sequence gives two units: there is room, four bytes were read.
                c -= 0x10000;
                *q++ = static_cast<wchar_t>(0xD800 + (c >> 10));
                *q++ = static_cast<wchar_t>(0xDC00 + (c & 0x3FF));
                continue;
            }
        }
        *q++ = static_cast<wchar_t>(c);
    }
    out.resize(static_cast<std::size_t>(q - out.data()));
    return out;
}

namespace {

bool IsXmlCharacter(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

}  // namespace

HRESULT CheckText(std::wstring_view text, TextKind kind)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<char32_t>(text[i]);
        // A UTF-16 surrogate pair stands for the character it encodes (ToUtf8 joins it).
        if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(static_cast<char32_t>(text[i + 1]))) {
            ++i;
            continue;
        }
        if (!IsXmlCharacter(c)) return XML_E_INVALID_CHARACTER;
    }
    switch (kind) {
    case TextKind::Text: break;
    case TextKind::Comment:
        if (text.find(L"--") != std::wstring_view::npos || text.ends_with(L'-')) return XML_E_INVALID_CHARACTER;
        break;
    case TextKind::CData:
        if (text.find(L"]]>") != std::wstring_view::npos) return XML_E_INVALID_CHARACTER;
        break;
    case TextKind::ProcessingInstruction:
        if (text.find(L"?>") != std::wstring_view::npos) return XML_E_INVALID_CHARACTER;
        break;
    }
    return S_OK;
}

HRESULT StoredUtf8(const OLECHAR* bstr, std::string* utf8, TextKind kind)
{
    const std::wstring_view text = CountedView(bstr);
    const HRESULT hr = CheckText(text, kind);
    if (FAILED(hr)) return hr;
    *utf8 = ToUtf8(text);
    return S_OK;
}

HRESULT NewBstr(std::wstring_view text, BSTR* out)
{
    if (out == nullptr) {
        return E_POINTER;
    }
    *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT NewBstrFromUtf8(std::string_view text, BSTR* out) { return NewBstr(FromUtf8(text), out); }

}  // namespace wren::xml
