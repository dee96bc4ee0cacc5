#pragma once
// The fixture files of the device tests (data/).

#include "platform/text/Utf8.h"

#include <fstream>
#include <sstream>
#include <string>

namespace wren::test {

inline std::wstring DeviceTestFile(const char* name) { return wren::utf8::ToWide(std::string(DEVICE_TESTDATA) + name); }

// The file's text (UTF-8).
inline std::wstring ReadDeviceTestFile(const char* name)
{
    std::ifstream in(std::string(DEVICE_TESTDATA) + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return wren::utf8::ToWide(text.str());
}

}  // namespace wren::test
