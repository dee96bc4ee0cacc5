#pragma once
// A registry file of its own for one test: $WREN_REGISTRY points into a new temporary folder
// while the object lives; the folder is removed afterwards.

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

class TempRegistry {
public:
    TempRegistry()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/wren-registry-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        m_folder = pattern;
        if (const char* old = std::getenv("WREN_REGISTRY")) m_previous = old;
        setenv("WREN_REGISTRY", File().c_str(), 1);
    }
    ~TempRegistry()
    {
        if (m_previous) {
            setenv("WREN_REGISTRY", m_previous->c_str(), 1);
        } else {
            unsetenv("WREN_REGISTRY");
        }
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    TempRegistry(const TempRegistry&) = delete;
    TempRegistry& operator=(const TempRegistry&) = delete;

    const std::string& Folder() const { return m_folder; }
    std::string File() const { return m_folder + "/registry"; }

private:
    std::string m_folder;
    std::optional<std::string> m_previous;
};
