#pragma once
// The fixture of the tests that run the reference frame as a program of its own (WREN_FRAME,
// set with the golden folder WREN_GOLDEN_DIR by the CMake function wren_frame_run_test): each
// test has a folder of its own with a registry in it, where the frame is registered first and
// where a script's images go. A test runs the frame, looks for lines in what it printed and
// compares the images with the goldens. The test includes platform/tests/GoldenImage.h (the
// golden comparison of its program) before this header.
//
//   using LockFrameRunTest = wren::test::FrameRunTest;
//   TEST_F(LockFrameRunTest, LockLocksTheDevice)
//   {
//       ASSERT_EQ(Open("139", WREN_SCRIPT_DIR "/lock.script"), 0) << output;
//       EXPECT_TRUE(Has("page: Lock/Unlock Device\n")) << output;
//       ExpectGoldens({"lock-choice", "lock-complete"});
//   }

#include "platform/gdi/Surface.h"
#include "testsupport/FrameProgram.h"
#include "testsupport/FrameRunRows.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

#ifndef WREN_FRAME
#error "WREN_FRAME names the wren-frame program"
#endif

namespace wren::test {

class FrameRunTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(Frame("register"), 0) << output; }

    // Runs wren-frame with the arguments (shell words) in the test's folder; its exit code, what
    // it printed in `output`.
    int Frame(const std::string& arguments) { return RunFrameProgram(WREN_FRAME, folder.Path(), arguments, output); }
    // "open FUNCTION [options] --input SCRIPT".
    int Open(const std::string& function, const std::string& script, const std::string& options = {})
    {
        return Frame("open " + function + (options.empty() ? "" : " " + options) + " --input '" + script + "'");
    }
    // The same with the script's steps (one a line) written into a script of the test's folder.
    int OpenSteps(const std::string& function, const std::string& steps, const std::string& options = {})
    {
        const std::filesystem::path script = folder.Path() / "steps.script";
        std::ofstream(script) << steps;
        return Open(function, script.string(), options);
    }
    bool Has(const std::string& text) const { return output.find(text) != std::string::npos; }
    // What a script's "describe NAME" step wrote into the test's folder, empty when there is none.
    std::string Described(const std::string& name) const { return ReadRunFile(folder.Path() / name); }
    // The images of the names, written by the run into the test's folder, against their goldens.
    void ExpectGoldens(std::initializer_list<const char*> names) const
    {
        for (const char* name : names) {
            SCOPED_TRACE(name);
            const auto image = gdi::Surface::ReadPng((folder.Path() / (std::string(name) + ".png")).string());
            ASSERT_NE(image, nullptr);
            EXPECT_TRUE(MatchesGolden(*image, name, 8, 40));
        }
    }

    TempFolder folder;
    std::string output;
};

// The same in strict mode: a run that looks up a name the DTM does not find exits with 3.
class StrictFrameRunTest : public FrameRunTest {
protected:
    void SetUp() override
    {
        FrameRunTest::SetUp();
        ::setenv("WREN_STRICT", "1", 1);
    }
    void TearDown() override { ::unsetenv("WREN_STRICT"); }
};

}  // namespace wren::test
