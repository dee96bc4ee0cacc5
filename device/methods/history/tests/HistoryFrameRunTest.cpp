// The measurement history opened with "wren-frame open 146" against the simulated device and its
// record store, with the device's own data folder: the oldest record, the next two (one with its
// status conditions listed), the end of the store leading back, and the end of the method; the
// time stamp search with a refused year.

#include "platform/gdi/Surface.h"
#include "platform/tests/GoldenImage.h"
#include "testsupport/FrameProgram.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class HistoryFrameRunTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(Frame("register"), 0) << output; }

    int Frame(const std::string& arguments)
    {
        return wren::test::RunFrameProgram(WREN_FRAME, folder.Path(), arguments, output);
    }
    bool Has(const std::string& text) const { return output.find(text) != std::string::npos; }

    wren::test::TempFolder folder;
    std::string output;
};

TEST_F(HistoryFrameRunTest, OldestNextNextAndTheEndOfTheStore)
{
    ASSERT_EQ(Frame("open 146 --input '" WREN_HISTORY_SCRIPT "'"), 0) << output;
    EXPECT_TRUE(Has("device search_type = 3")) << "the walk asked for the next records: " << output;
    for (const char* name : {"history-search", "history-oldest", "history-next", "history-status", "history-third",
                             "history-end", "history-complete"}) {
        SCOPED_TRACE(name);
        const auto image = wren::gdi::Surface::ReadPng((folder.Path() / (std::string(name) + ".png")).string());
        ASSERT_NE(image, nullptr);
        EXPECT_TRUE(wren::test::MatchesGolden(*image, name, 8, 40));
    }
}

TEST_F(HistoryFrameRunTest, TimeStampSearchRefusesYearsBeyond2038AndFindsTheRecord)
{
    ASSERT_EQ(Frame("open 146 --input '" WREN_HISTORY_DATE_SCRIPT "'"), 0) << output;
    // 2026-03-01 11:00 UTC.
    EXPECT_TRUE(Has("device search_timestamp = 1772362800")) << output;
    for (const char* name : {"history-year", "history-year-refused", "history-minute", "history-found"}) {
        SCOPED_TRACE(name);
        const auto image = wren::gdi::Surface::ReadPng((folder.Path() / (std::string(name) + ".png")).string());
        ASSERT_NE(image, nullptr);
        EXPECT_TRUE(wren::test::MatchesGolden(*image, name, 8, 40));
    }
}

}  // namespace
