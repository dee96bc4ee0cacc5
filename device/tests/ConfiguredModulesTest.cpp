// Every function that the shipped configuration names ("module" attributes of the device data
// sources) binds by name from the built DTMWrenRev1 library, as the framework binds it.
#include "DtmLib/util/util.h"

#include "platform/text/Utf8.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

TEST(ConfiguredModules, EveryModuleOfTheDeviceDataBindsFromTheLibrary)
{
    std::set<std::string> modules;
    const std::string attribute = " module=\"";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(DEVICE_DATASRC)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".xml") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const std::string content = text.str();
        for (std::size_t at = content.find(attribute); at != std::string::npos; at = content.find(attribute, at + 1)) {
            const std::size_t start = at + attribute.size();
            modules.insert(content.substr(start, content.find('"', start) - start));
        }
    }
    ASSERT_FALSE(modules.empty());
    const std::wstring folder = std::filesystem::path(WREN_DTM_LIBRARY).parent_path().wstring() + L"/";
    for (const std::string& module : modules) {
        EXPECT_EQ(module.rfind("DTMWrenRev1.", 0), 0u) << module;
        EXPECT_NE(DtmLib::GetFunctionByQualifiedName(folder, wren::utf8::ToWide(module)), nullptr) << module;
    }
}

}  // namespace
