#include "platform/resources/ResourceText.h"

namespace wren::rt {

std::wstring WideFromUtf16Le(const BYTE* data, std::size_t units)
{
    std::wstring text;
    text.reserve(units);
    for (std::size_t i = 0; i < units; ++i) {
        const WORD unit = ReadResourceWord(data, 2 * i);
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units) {
            const WORD low = ReadResourceWord(data, 2 * (i + 1));
            if (low >= 0xDC00 && low <= 0xDFFF) {
                text.push_back(static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00)));
                ++i;
                continue;
            }
        }
        text.push_back(unit >= 0xD800 && unit <= 0xDFFF ? L'\xFFFD' : static_cast<wchar_t>(unit));
    }
    return text;
}

}  // namespace wren::rt
