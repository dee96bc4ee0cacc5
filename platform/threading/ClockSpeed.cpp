#include "platform/threading/Clock.h"

#include <cmath>
#include <cstdlib>

namespace wren {

namespace {

constexpr std::size_t kShownLength = 40;

// The value as it may be shown in one line of a message: bytes outside printable ASCII as '?',
// at most kShownLength of them.
std::string Shown(const std::string& value)
{
    std::string shown;
    for (const char c : value.substr(0, kShownLength)) shown += c >= 0x20 && c < 0x7F ? c : '?';
    if (value.size() > kShownLength) shown += "...";
    return shown;
}

}  // namespace

ClockSpeedRequest ClockSpeedFromEnvironment()
{
    const char* text = std::getenv(kClockSpeedVariable);
    if (text == nullptr) return {};
    const std::string value(text);
    // Digits with an optional decimal point only: no sign, blanks, exponent, hexadecimal or "inf".
    const bool plain = !value.empty() && value.find_first_not_of("0123456789.") == std::string::npos &&
                       value.find_first_of("0123456789") != std::string::npos;
    char* end = nullptr;
    const double speed = plain ? std::strtod(value.c_str(), &end) : 0.0;
    if (plain && end == value.c_str() + value.size() && std::isfinite(speed) && speed > 1.0 &&
        speed <= kMaxClockSpeed) {
        return {speed, {}};
    }
    std::string error = kClockSpeedVariable;
    error += " must be a number above 1 and at most ";
    error += std::to_string(static_cast<int>(kMaxClockSpeed));
    error += " (how many times as fast as real time the clock runs), not \"";
    error += Shown(value);
    error += '"';
    return {1.0, error};
}

}  // namespace wren
