#pragma once
// Internal to the platform: the UTF-16LE text of resource data (string blocks, dialog templates).
// Resource data may be unaligned for 16-bit reads; these read it byte by byte.

#include "platform/com/WinTypes.h"

#include <cstddef>
#include <string>

namespace wren::rt {

// The 16-bit little-endian unit at byte offset `at`.
inline WORD ReadResourceWord(const BYTE* data, std::size_t at)
{
    return static_cast<WORD>(data[at] | (data[at + 1] << 8));
}

inline DWORD ReadResourceDword(const BYTE* data, std::size_t at)
{
    return static_cast<DWORD>(ReadResourceWord(data, at)) | (static_cast<DWORD>(ReadResourceWord(data, at + 2)) << 16);
}

// `units` UTF-16LE code units from data as wide text: surrogate pairs are joined, lone surrogates
// become U+FFFD.
std::wstring WideFromUtf16Le(const BYTE* data, std::size_t units);

}  // namespace wren::rt
