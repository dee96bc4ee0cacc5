#pragma once
// Compares an image with a golden PNG of the test program's golden folder (WREN_GOLDEN_DIR, set by
// the program's CMake). On a mismatch the actual image and a difference image (red where they
// differ) are written to golden-failures/ in the working directory and named in the failure.
// With WREN_UPDATE_GOLDENS=1 in the environment the golden is (re)written instead: look at every
// golden you write before committing it.

#include "platform/gdi/Surface.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#ifndef WREN_GOLDEN_DIR
#error "WREN_GOLDEN_DIR names the folder of the golden images"
#endif

namespace wren::test {

// tolerance: the largest channel difference that counts as equal (antialiasing may differ by a few
// steps between library versions); allowedPixels: how many pixels may differ beyond it.
inline ::testing::AssertionResult MatchesGolden(const gdi::Surface& image, const std::string& name, int tolerance = 0,
                                                int allowedPixels = 0)
{
    namespace fs = std::filesystem;
    const fs::path golden = fs::path(WREN_GOLDEN_DIR) / (name + ".png");
    const char* update = std::getenv("WREN_UPDATE_GOLDENS");
    if (update != nullptr && std::string(update) == "1") {
        fs::create_directories(golden.parent_path());
        if (!image.WritePng(golden.string())) {
            return ::testing::AssertionFailure() << "cannot write " << golden;
        }
        return ::testing::AssertionSuccess() << "rewrote " << golden;
    }
    const fs::path failures = fs::absolute("golden-failures");
    const fs::path actualPath = failures / (name + ".actual.png");
    fs::create_directories(actualPath.parent_path());  // a name may hold a folder ("panels/...")
    const auto expected = gdi::Surface::ReadPng(golden.string());
    if (!expected) {
        image.WritePng(actualPath.string());
        return ::testing::AssertionFailure() << "no golden image " << golden << "; the image is in " << actualPath
                                             << " (WREN_UPDATE_GOLDENS=1 writes it, look at it first)";
    }
    const gdi::ImageDifference difference = gdi::CompareImages(*expected, image, tolerance);
    if (difference.sameSize && difference.differingPixels <= allowedPixels) {
        return ::testing::AssertionSuccess();
    }
    const fs::path differencePath = failures / (name + ".difference.png");
    image.WritePng(actualPath.string());
    difference.picture->WritePng(differencePath.string());
    return ::testing::AssertionFailure() << name << ": " << difference.differingPixels << " pixels differ (largest "
                                         << difference.largestChannelDifference << ")"
                                         << (difference.sameSize ? "" : ", sizes differ") << "; actual " << actualPath
                                         << ", difference " << differencePath;
}

}  // namespace wren::test
