/*
 * Checks the scope trace, which writes an "Entering" line when the object is built and a "Leaving"
 * line when it is destroyed. Each test attaches a LogCapture first and puts the traced object in
 * an inner block, so that the block's end produces the second line before the messages are
 * compared. The function-trace switch is shared by the whole program, and the fixture turns it
 * back on after each test.
 */
#include "DtmLib/logging/BlockEntryLog.h"

#include "testsupport/LogCapture.h"

#include <gtest/gtest.h>

using wren::test::LogCapture;

namespace {

// Restores the function-trace switch after each test.
class BlockEntryLogTest : public ::testing::Test {
protected:
    ~BlockEntryLogTest() override { DtmLib::SetFunctionLogEnabled(true); }
};

}  // namespace

TEST_F(BlockEntryLogTest, LogsEnteringAndLeavingAtDebug)
{
    LogCapture capture;
    {
        DtmLib::BlockEntryLog trace("A::B");
        // Read inside the block: the entry line is already written while the scope is still open.
        EXPECT_EQ(capture.Messages(), std::vector<std::string>{"A::B Entering "});
    }
    EXPECT_EQ(capture.Messages(log4cxx::Level::getDebug()),
              (std::vector<std::string>{"A::B Entering ", "A::B Leaving "}));
}

TEST_F(BlockEntryLogTest, ScopeTraceMacroMarksTheEnclosingScope)
{
    LogCapture capture;
    {
        DTM_SCOPE_TRACE(" DtmConfiguration::GetMenuItem ");
        DTM_SCOPE_TRACE("Inner");
    }
    // Two traces in one scope close in reverse order of declaration, as C++ destroys locals, so
    // the inner pair is nested in the outer one.
    EXPECT_EQ(capture.Messages(),
              (std::vector<std::string>{" DtmConfiguration::GetMenuItem  Entering ", "Inner Entering ",
                                        "Inner Leaving ", " DtmConfiguration::GetMenuItem  Leaving "}));
}

TEST_F(BlockEntryLogTest, WritesNothingWhileSwitchIsOff)
{
    LogCapture capture;
    DtmLib::SetFunctionLogEnabled(false);
    {
        DtmLib::BlockEntryLog trace("A::B");
    }
    EXPECT_TRUE(capture.Messages().empty());
}

// A scope wrote " Leaving " although the switch had been turned off after it began.
TEST_F(BlockEntryLogTest, EachLineNeedsTheSwitchOnWhenItIsWritten)
{
    // The third row shows that a leaving line also needs its entering line: a scope entered with
    // the switch off stays silent even if it ends with the switch on.
    const struct {
        const char* name;
        bool onAtEntry;
        bool onAtExit;
        std::vector<std::string> lines;
    } cases[] = {
        {"on throughout", true, true, {"A::B Entering ", "A::B Leaving "}},
        {"turned off inside", true, false, {"A::B Entering "}},
        {"turned on inside", false, true, {}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        LogCapture capture;
        DtmLib::SetFunctionLogEnabled(row.onAtEntry);
        {
            DtmLib::BlockEntryLog trace("A::B");
            DtmLib::SetFunctionLogEnabled(row.onAtExit);
        }
        EXPECT_EQ(capture.Messages(), row.lines);
    }
}

TEST_F(BlockEntryLogTest, WritesNothingWhenDebugIsDisabled)
{
    // The switch stays on here. The logger's INFO level alone suppresses the DEBUG trace lines.
    LogCapture capture(log4cxx::Level::getInfo());
    {
        DtmLib::BlockEntryLog trace("A::B");
    }
    EXPECT_TRUE(capture.Messages().empty());
}

TEST_F(BlockEntryLogTest, SwitchIsOnAtStart) { EXPECT_TRUE(DtmLib::IsFunctionLogEnabled()); }
