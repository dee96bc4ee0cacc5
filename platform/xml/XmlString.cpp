#include "platform/xml/internal/XmlString.h"

#include "platform/text/Utf8.h"

namespace wren::xml {

std::string ToUtf8(std::wstring_view text) { return utf8::FromWide(text); }

std::wstring FromUtf8(std::string_view text) { return utf8::ToWide(text); }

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
