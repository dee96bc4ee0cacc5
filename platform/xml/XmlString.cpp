/*
 * Carries text between wide strings and UTF-8 and checks it against XML's character rules.
 * StoredUtf8 is the way in: it views the BSTR, lets CheckText judge it for the given kind, and
 * converts it only if that succeeds. NewBstr and NewBstrFromUtf8 are the way out, and the caller
 * owns the BSTR they return.
 */
#include "platform/xml/internal/XmlString.h"

#include "platform/text/Utf16.h"
#include "platform/text/Utf8.h"
#include "platform/xml/XmlDom.h"

namespace wren::xml {

std::string ToUtf8(std::wstring_view text) { return utf8::FromWide(text); }

std::wstring FromUtf8(std::string_view text) { return utf8::ToWide(text); }

namespace {

using utf16::IsHighSurrogate;
using utf16::IsLowSurrogate;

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
        // A surrogate without its partner ends up here and fails, since IsXmlCharacter leaves out
        // 0xD800 to 0xDFFF.
        if (!IsXmlCharacter(c)) return XML_E_INVALID_CHARACTER;
    }
    switch (kind) {
    case TextKind::Text: break;
    case TextKind::Comment:
        // The closing delimiter begins with a hyphen, so text such as "a-" would form a double
        // hyphen with it.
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
    // On failure *utf8 keeps its previous value.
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
