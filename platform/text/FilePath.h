#pragma once
// A path held as wide text, for std::filesystem. The file system names are bytes, and the
// platform's wide paths are their UTF-8 decoding: std::filesystem's own conversion of wide text
// follows the C++ locale, which is "C" in a program that does not set one, and throws on any
// character outside ASCII. Any thread.

#include "platform/text/Utf8.h"

#include <filesystem>
#include <string_view>

namespace wren {

inline std::filesystem::path FileSystemPath(std::wstring_view path)
{
    return std::filesystem::path(utf8::FromWide(path));
}

inline std::wstring WidePath(const std::filesystem::path& path) { return utf8::ToWide(path.native()); }

}  // namespace wren
