/*
 * Creates its folder with mkdtemp and deletes the whole tree again in the destructor.
 */
#include "testsupport/TempFolder.h"

#include <cstdlib>
#include <stdexcept>

namespace wren::test {

TempFolder::TempFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "dtmlib-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    m_path = pattern;
}

TempFolder::~TempFolder()
{
    // Taking an error_code keeps a failed removal from throwing.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

}  // namespace wren::test
