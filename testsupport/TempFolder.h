#pragma once
// Test support: a fresh folder under the system's temporary folder, removed with its contents.

#include <filesystem>
#include <string>

namespace wren::test {

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::wstring WidePath() const { return m_path.wstring(); }
    // The folder's path with a trailing separator.
    std::wstring WidePathWithSeparator() const { return m_path.wstring() + L"/"; }

private:
    std::filesystem::path m_path;
};

}  // namespace wren::test
