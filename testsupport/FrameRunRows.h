#pragma once
// The rows of a frame-run table checked a few at a time, each in a folder of its own (its own
// registry, its own described files), for the tests that open screens in many device states.

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <sstream>
#include <string>
#include <vector>

namespace wren::test {

// check(row, folder) for every row below count, `workers` at a time, in the folder "<name>-<row>"
// below root; the faults each row found, in row order.
inline std::vector<std::vector<std::string>> CheckFrameRows(
    std::size_t count, const std::filesystem::path& root, const std::string& name,
    const std::function<std::vector<std::string>(std::size_t row, const std::filesystem::path& folder)>& check,
    std::size_t workers = 3)
{
    std::vector<std::vector<std::string>> faults(count);
    for (std::size_t first = 0; first < count; first += workers) {
        std::vector<std::future<std::vector<std::string>>> running;
        for (std::size_t row = first; row < std::min(first + workers, count); ++row) {
            const std::filesystem::path folder = root / (name + "-" + std::to_string(row));
            std::filesystem::create_directories(folder);
            running.push_back(std::async(std::launch::async, check, row, folder));
        }
        for (std::size_t i = 0; i < running.size(); ++i) faults[first + i] = running[i].get();
    }
    return faults;
}

// The whole text of a file a run wrote ("" when there is none).
inline std::string ReadRunFile(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace wren::test
