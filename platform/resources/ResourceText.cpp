/*
 * Builds UTF-16 units byte by byte, then converts them; the caller must ensure that 2 * units
 * bytes are readable.
 */
#include "platform/resources/ResourceText.h"

#include "platform/text/Utf16.h"

namespace wren::rt {

std::wstring WideFromUtf16Le(const BYTE* data, std::size_t units)
{
    std::u16string read(units, u'\0');
    for (std::size_t i = 0; i < units; ++i) {
        read[i] = static_cast<char16_t>(ReadResourceWord(data, 2 * i));
    }
    return utf16::ToWide(read);
}

}  // namespace wren::rt
