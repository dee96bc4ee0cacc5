#pragma once
// What the frame's tests share: C files closed when they go (the consoles the frame writes to),
// and a fixture with the DTM's libraries registered.

#include "frame/FrameCommands.h"

#include "platform/tests/TempRegistry.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace wren::test {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Everything written to the file so far.
inline std::string Contents(std::FILE* file)
{
    std::fflush(file);
    std::rewind(file);
    std::string text;
    char buffer[4096];
    std::size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, read);
    return text;
}

// The DTM's libraries of the build registered in a registry of the test's own, a folder of the
// test's own and a console file the frame's commands write to.
class RegisteredFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(frame::RunCommand({"register", WREN_LIBRARY_DIR}, sink.get(), sink.get()), frame::kExitOk)
            << Output();
    }

    // What the frame wrote, for the failure message.
    std::string Output() { return Contents(sink.get()); }

    TempRegistry registry;
    TempFolder folder;
    File sink{std::tmpfile()};
};

}  // namespace wren::test
