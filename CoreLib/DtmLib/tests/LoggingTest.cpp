/*
 * Checks the logging set-up in three layers: plain name functions, the deletion of log files by
 * age inside temporary folders, and InitializeLogging run against the shipped log4cxx
 * configuration. The deletion tests give files a chosen modification time, run the clean-up and
 * look at what remains on disk. Tests that start logging change state of the whole process, the
 * log4cxx root logger and two environment variables, so they run in a fixture that resets both
 * when a test ends.
 */
#include "DtmLib/logging/Logging.h"

#include "DtmLib/logging/DtmLogger.h"

#include "testsupport/LogCapture.h"
#include "testsupport/TempFolder.h"

#include <log4cxx/logmanager.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using wren::test::TempFolder;

namespace {

constexpr std::time_t kDay = 86400;

// The assertion inside ends just this helper when utime fails; the calling test goes on and
// reports its own mismatches as well.
void CreateFileWithAge(const fs::path& file, std::time_t now, std::time_t ageSeconds)
{
    // The temporary stream closes at the end of this statement, so the content is written before
    // the times are set. A write after utime would bring the modification time back to the
    // present.
    std::ofstream(file) << "x";
    const utimbuf times{now - ageSeconds, now - ageSeconds};
    ASSERT_EQ(::utime(file.c_str(), &times), 0) << file;
}

// A file that cannot be opened gives an empty string, so a caller's search for a message fails
// instead of throwing.
std::string ReadAll(const fs::path& file)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The directory macro is joined to the slash by literal concatenation, so it has to expand to a
// string literal.
const std::wstring kShippedLogConfiguration =
    std::wstring(WREN_DATA_SOURCE_DIR L"/") + DtmLib::kLogConfigurationFileName;

// Resets log4cxx and the environment variables after tests that start logging.
class LoggingSetUpTest : public ::testing::Test {
protected:
    // Runs even when a fatal assertion has ended the test body, and after the body's local
    // TempFolder has been destroyed. Without the reset the next test would start with appenders
    // that still point into that folder.
    ~LoggingSetUpTest() override
    {
        log4cxx::LogManager::resetConfiguration();
        ::unsetenv(DtmLib::kLogDirVariable);
        ::unsetenv(DtmLib::kLogPidVariable);
    }
};

}  // namespace

TEST(Logging, ProcessNameIsLowerCaseFileNameWithoutExtension)
{
    // Both kinds of separator count as folder ends, and just the last extension goes:
    // Frame.App.EXE keeps its inner dot and becomes frame.app. Blanks at the ends are trimmed
    // after the extension is cut, or the blank before .exe would stay.
    const struct {
        std::wstring path;
        std::wstring name;
    } cases[] = {
        {L"C:\\Program Files\\Vendor\\Frame.App.EXE", L"frame.app"},
        {L"/usr/lib/wren/bin/wren-frame", L"wren-frame"},
        {L"/opt/Tool.bin", L"tool"},
        {L"C:\\Tools\\ Spaced Name .exe", L"spaced name"},
        {L"NoFolder.Exe", L"nofolder"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DtmLib::ProcessNameFromExecutablePath(c.path), c.name) << std::string(c.path.begin(), c.path.end());
    }
}

TEST(Logging, LogPidIsProcessNameDashProcessId)
{
    // The prefix is the lower-case name of the running test executable, so renaming that binary
    // means changing this text.
    EXPECT_EQ(DtmLib::LogPidValue(), "dtmlibtests-" + std::to_string(::getpid()));
}

TEST(Logging, RecognisesOnlyTheDtmLogFileNames)
{
    // Prefix and extension are both matched with their case, and the dash belongs to the prefix:
    // WrenDtm-.log passes with nothing in between, while WrenDtm.log does not.
    const struct {
        std::wstring name;
        bool own;
    } cases[] = {
        {L"WrenDtm-frame-12.log", true}, {L"WrenDtm-frame-12.3.log", true}, {L"WrenDtm-.log", true},
        {L"WrenDtm-.Log", false},        {L"wrendtm-frame-12.log", false},  {L"WrenDtm-frame-12.log.bak", false},
        {L"Project.log", false},         {L"WrenDtm-notes.txt", false},     {L"WrenDtm.log", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DtmLib::IsDtmLogFileName(c.name), c.own) << std::string(c.name.begin(), c.name.end());
    }
}

TEST(Logging, DeleteOldLogFilesRemovesOnlyOldDtmLogFiles)
{
    TempFolder folder;
    const std::time_t now = std::time(nullptr);
    const struct {
        const char* name;
        std::time_t age;
        bool deleted;
    } cases[] = {
        {"WrenDtm-frame-1.log", 10 * kDay, true},
        {"WrenDtm-frame-1.4.log", 6 * kDay, true},
        {"WrenDtm-frame-2.log", 4 * kDay, false},
        {"WrenDtm-frame-3.log", 0, false},
        // Files of others in the same folder stay, however old.
        {"Project.xml", 30 * kDay, false},
        {"frame-1.log", 30 * kDay, false},
        {"WrenDtm-frame-1.log.keep", 30 * kDay, false},
        {".WrenDtm-hidden.log", 30 * kDay, false},
    };
    for (const auto& c : cases) {
        CreateFileWithAge(folder.Path() / c.name, now, c.age);
    }
    fs::create_directory(folder.Path() / "WrenDtm-folder.log");

    // With a life of 5 days the rolled file of 6 days goes and the file of 4 days stays. An age of
    // exactly 5 days is not covered.
    DtmLib::DeleteOldLogFiles(folder.WidePath(), 5);

    for (const auto& c : cases) {
        EXPECT_EQ(fs::exists(folder.Path() / c.name), !c.deleted) << c.name;
    }
    EXPECT_TRUE(fs::is_directory(folder.Path() / "WrenDtm-folder.log"));
}

TEST(Logging, DeleteOldLogFilesKeepsEverythingForLifeOfZeroOrLess)
{
    TempFolder folder;
    const std::time_t now = std::time(nullptr);
    CreateFileWithAge(folder.Path() / "WrenDtm-frame-1.log", now, 400 * kDay);
    // Zero and negative lives switch the clean-up off, so even a file of 400 days survives.
    for (const int lifeDays : {0, -1}) {
        DtmLib::DeleteOldLogFiles(folder.WidePath(), lifeDays);
        EXPECT_TRUE(fs::exists(folder.Path() / "WrenDtm-frame-1.log")) << lifeDays;
    }
}

TEST(Logging, DeleteOldLogFilesDoesNotFollowSymbolicLinks)
{
    TempFolder folder;
    TempFolder elsewhere;
    const std::time_t now = std::time(nullptr);
    CreateFileWithAge(elsewhere.Path() / "target.txt", now, 30 * kDay);
    // The age was set on the target, so the link itself is new while the file behind it is 30 days
    // old. The check below is on the target; what becomes of the link is left open.
    fs::create_symlink(elsewhere.Path() / "target.txt", folder.Path() / "WrenDtm-link.log");

    DtmLib::DeleteOldLogFiles(folder.WidePath(), 1);

    EXPECT_TRUE(fs::exists(elsewhere.Path() / "target.txt"));
}

TEST(Logging, DeleteOldLogFilesUsesTheGivenTime)
{
    TempFolder folder;
    const std::time_t now = std::time(nullptr);
    CreateFileWithAge(folder.Path() / "WrenDtm-a.log", now, 2 * kDay);
    DtmLib::DeleteOldLogFiles(folder.WidePath(), 3, now);
    EXPECT_TRUE(fs::exists(folder.Path() / "WrenDtm-a.log"));
    // The third argument stands in for the present time. The file is 2 days old at now and 4 days
    // old at now + 2 days, so a life of 3 days keeps it first and deletes it here.
    DtmLib::DeleteOldLogFiles(folder.WidePath(), 3, now + 2 * kDay);
    EXPECT_FALSE(fs::exists(folder.Path() / "WrenDtm-a.log"));
}

TEST(Logging, DeleteOldLogFilesIgnoresMissingFolder)
{
    // There is nothing to assert: an exception that escaped either call would fail the test.
    DtmLib::DeleteOldLogFiles(L"/nonexistent/wren/logs", 1);
    DtmLib::DeleteOldLogFiles(L"", 1);
}

TEST_F(LoggingSetUpTest, ShippedConfigurationWritesProcessLogIntoLogDirectory)
{
    TempFolder folder;
    DtmLib::InitializeLogging(folder.WidePath(), 0, kShippedLogConfiguration);

    EXPECT_EQ(std::getenv("LOGDIR"), folder.Path().string());
    EXPECT_EQ(std::getenv("LOGPID"), DtmLib::LogPidValue());
    EXPECT_FALSE(log4cxx::Logger::getRootLogger()->getAllAppenders().empty());

    DTM_LOG_ERROR("Logging::Test written = " + std::to_string(-2147467259));
    const fs::path logFile = folder.Path() / ("WrenDtm-" + DtmLib::LogPidValue() + ".log");
    ASSERT_TRUE(fs::exists(logFile));
    // The file is read while logging is still running, so the message must have reached it by the
    // time the macro returns.
    EXPECT_NE(ReadAll(logFile).find("Logging::Test written = -2147467259"), std::string::npos);
    // Ties the configured file name to the clean-up: a name this function rejects would not be
    // taken for a log file of this library.
    EXPECT_TRUE(DtmLib::IsDtmLogFileName(logFile.filename().wstring()));
}

TEST_F(LoggingSetUpTest, LogDirectoryLongerThan260CharactersIsNotTruncated)
{
    TempFolder folder;
    fs::path deep = folder.Path();
    // Each round adds 61 characters, a slash and 60 letters. The whole path passes 300 while a
    // single folder name stays well below the usual limit of 255.
    while (deep.string().size() <= 300) {
        deep /= std::string(60, 'd');
    }
    fs::create_directories(deep);

    DtmLib::InitializeLogging(deep.wstring(), 0, kShippedLogConfiguration);

    EXPECT_EQ(std::getenv("LOGDIR"), deep.string());
    DTM_LOG_ERROR("Logging::Test deep");
    EXPECT_TRUE(fs::exists(deep / ("WrenDtm-" + DtmLib::LogPidValue() + ".log")));
}

TEST_F(LoggingSetUpTest, InitializeLoggingDeletesOldLogFilesOnlyForPositiveLife)
{
    TempFolder folder;
    const std::time_t now = std::time(nullptr);
    CreateFileWithAge(folder.Path() / "WrenDtm-old-1.log", now, 10 * kDay);

    DtmLib::InitializeLogging(folder.WidePath(), 0, kShippedLogConfiguration);
    EXPECT_TRUE(fs::exists(folder.Path() / "WrenDtm-old-1.log"));

    // A second call in the same process has to work as well; now the 10-day-old file is past its
    // life of 5 days.
    DtmLib::InitializeLogging(folder.WidePath(), 5, kShippedLogConfiguration);
    EXPECT_FALSE(fs::exists(folder.Path() / "WrenDtm-old-1.log"));
}

TEST_F(LoggingSetUpTest, MissingConfigurationFileLeavesNoAppender)
{
    TempFolder folder;
    DtmLib::InitializeLogging(folder.WidePath(), 0, folder.WidePath() + L"/missing.xml");
    EXPECT_TRUE(log4cxx::Logger::getRootLogger()->getAllAppenders().empty());
}
