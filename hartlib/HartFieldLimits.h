#pragma once
// Sizes of HART data fields, shared by both converter directions.

#include <cstddef>

namespace HartLib {

// The data of a HART frame, and so any one field of it, holds at most 255 bytes.
inline constexpr std::size_t kMaxFieldBytes = 255;
// Packed ASCII puts four 6-bit characters in every three bytes; a field holds at most 336
// characters, 252 bytes (it also fits a reply, whose data shares the frame with two status
// bytes).
inline constexpr std::size_t kMaxPackedAsciiBytes = 252;
inline constexpr std::size_t kPackedAsciiCharactersPerGroup = 4;
inline constexpr std::size_t kPackedAsciiBytesPerGroup = 3;

}  // namespace HartLib
