/*
 * Converts between wide text and UTF-16 units, one character or unit at a time. FromWide and
 * CodeUnits both pass each character through Valid, which keeps the count equal to the length
 * written. Surrogates in wide text are replaced one by one, even when two would form a pair; only
 * ToWide joins pairs.
 */
#include "platform/text/Utf16.h"

namespace wren::utf16 {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

char32_t Valid(wchar_t c)
{
    const auto code = static_cast<char32_t>(c);
    return IsSurrogate(code) || code > 0x10FFFF ? kReplacement : code;
}

}  // namespace

std::u16string FromWide(std::wstring_view text)
{
    std::u16string units;
    units.reserve(text.size());
    for (const wchar_t wide : text) {
        char32_t c = Valid(wide);
        if (c >= 0x10000) {
            // For example U+1F600 leaves 0xF600: the upper ten bits, 0x3D, give D83D and the lower
            // ten, 0x200, give DE00.
            c -= 0x10000;
            units.push_back(static_cast<char16_t>(0xD800 | (c >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 | (c & 0x3FF)));
        } else {
            units.push_back(static_cast<char16_t>(c));
        }
    }
    return units;
}

std::wstring ToWide(std::u16string_view units)
{
    std::wstring text;
    text.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char32_t unit = units[i];
        // The bound is checked first, so a high surrogate at the end counts as alone.
        if (IsHighSurrogate(unit) && i + 1 < units.size() && IsLowSurrogate(units[i + 1])) {
            text.push_back(static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00)));
            ++i;
            continue;
        }
        text.push_back(static_cast<wchar_t>(IsSurrogate(unit) ? kReplacement : unit));
    }
    return text;
}

std::size_t CodeUnits(std::wstring_view text)
{
    std::size_t count = 0;
    for (const wchar_t wide : text) count += Valid(wide) >= 0x10000 ? 2 : 1;
    return count;
}

}  // namespace wren::utf16
