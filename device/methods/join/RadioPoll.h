#pragma once
// The bound and the pause of the join pages' repeated reads of the radio state: a read that fails
// otherwise than busy or transmitter-specific is made again after kPauseMs, at most kAttempts
// times in all; then the radio counts as not responding.

#include "platform/windows/WinUser.h"

namespace Wren::Join::RadioPoll {

inline constexpr UINT kPauseMs = 2000;
inline constexpr int kAttempts = 5;

}  // namespace Wren::Join::RadioPoll
