#pragma once
// Helpers of the DevSim tests: bytes as hexadecimal text, the shipped data files, the parameters
// of a command's request or reply.

#include "devsim/FieldCodec.h"

#include "hartlib/HartDefinitions.h"
#include "testsupport/CallRecorder.h"

#include <string>
#include <vector>

namespace wren::test {

using wren::test::ToUtf8;

// "0A1B...": two upper-case digits a byte.
inline std::string Hex(const DevSim::Bytes& bytes)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (std::uint8_t byte : bytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0F];
    }
    return text;
}

inline DevSim::Bytes FromHex(const std::string& text)
{
    DevSim::Bytes bytes;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

// A file of the device's data folder in the source tree.
inline std::wstring DataPath(const wchar_t* name) { return std::wstring(WREN_DEVICE_DATA_DIR) + L"/" + name; }

// The "param" elements of a request, reply or parameter group, in document order.
inline std::vector<HartLib::HartParameterDefinition*> Parameters(DtmLib::ConfigurationElementList* list)
{
    std::vector<HartLib::HartParameterDefinition*> parameters;
    if (list != nullptr) {
        for (DtmLib::ConfigurationElementDefinition* element : *list) {
            if (auto* parameter = DtmLib::DefinitionCast<HartLib::HartParameterDefinition>(element)) {
                parameters.push_back(parameter);
            }
        }
    }
    return parameters;
}

}  // namespace wren::test
