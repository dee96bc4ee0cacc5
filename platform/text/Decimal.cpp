/*
 * Reads the number in one pass over the text, gathering the digits in a 64-bit magnitude and
 * applying sign and limits only at the end.
 */
#include "platform/text/Decimal.h"

#include <climits>
#include <cstdint>

namespace {

bool IsDecimalSpace(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\v' || c == L'\f' || c == L'\r';
}

}  // namespace

int wren::ParseDecimalInt(std::wstring_view text) noexcept
{
    std::size_t pos = 0;
    while (pos < text.size() && IsDecimalSpace(text[pos])) {
        ++pos;
    }
    bool negative = false;
    if (pos < text.size() && (text[pos] == L'+' || text[pos] == L'-')) {
        negative = text[pos] == L'-';
        ++pos;
    }
    std::int64_t magnitude = 0;
    constexpr std::int64_t kLimit = static_cast<std::int64_t>(INT_MAX) + 1;
    for (; pos < text.size() && text[pos] >= L'0' && text[pos] <= L'9'; ++pos) {
        // Stops growing once past 2147483648, so the magnitude stays below 2147483648 * 10 + 10
        // and cannot overflow, however many digits follow.
        if (magnitude <= kLimit) {
            magnitude = magnitude * 10 + (text[pos] - L'0');
        }
    }
    if (negative) {
        // 2147483648 is INT_MIN exactly, so equality belongs here too.
        return magnitude >= kLimit ? INT_MIN : static_cast<int>(-magnitude);
    }
    return magnitude > INT_MAX ? INT_MAX : static_cast<int>(magnitude);
}
