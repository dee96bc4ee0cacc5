// Logging started by a user-interface object from the business object's settings.
#include "DtmLib/logging/Logging.h"

#include "DtmLib/logging/DtmLogger.h"

#include "testsupport/LogCapture.h"
#include "testsupport/TempFolder.h"

#include "testsupport/FakeGenericDtm.h"

#include <log4cxx/logmanager.h>

#include <gtest/gtest.h>

#include <utime.h>
#include <cstdlib>
#include <fstream>

namespace fs = std::filesystem;
using wren::test::FakeGenericDtm;
using wren::test::TempFolder;

namespace {

// The narrow directory literal joins with the wide one next to it, so the whole path becomes wide.
const std::wstring kShippedConfiguration = std::wstring(WREN_DATA_SOURCE_DIR L"/") + DtmLib::kLogConfigurationFileName;

// A fake business object, and log4cxx reset after each test.
class LoggingSettings : public ::testing::Test {
protected:
    // The log4cxx setup and the environment belong to the whole process. What one test leaves
    // there would change the result of the next, since several tests expect no appender or no
    // LOGDIR at the start.
    ~LoggingSettings() override
    {
        log4cxx::LogManager::resetConfiguration();
        ::unsetenv(DtmLib::kLogDirVariable);
        ::unsetenv(DtmLib::kLogPidVariable);
    }

    void RootHasAppender()
    {
        // An appender on the root logger is what these tests take as the sign that logging is
        // running.
        log4cxx::Logger::getRootLogger()->addAppender(std::make_shared<wren::test::CaptureAppender>());
    }
    bool RootAppenders() const { return !log4cxx::Logger::getRootLogger()->getAllAppenders().empty(); }

    CComPtr<FakeGenericDtm> dtm = FakeGenericDtm::Create();
};

}  // namespace

TEST_F(LoggingSettings, IsLogEnabledWithoutBusinessObjectIsFalse) { EXPECT_FALSE(DtmLib::IsLogEnabled(nullptr)); }

TEST_F(LoggingSettings, IsLogEnabledIsTrueWhenEnableLogIsNotAnswered)
{
    // With no answer for EnableLog, logging counts as enabled. The second half shows the same for
    // a failing call: the stored false is not used, because reading it returns E_FAIL.
    EXPECT_TRUE(DtmLib::IsLogEnabled(dtm));
    dtm->PutApplicationData(L"EnableLog", CComVariant(false));
    dtm->Recorder().SetResult(L"IGenericDtm::GetApplicationData", E_FAIL);
    EXPECT_TRUE(DtmLib::IsLogEnabled(dtm));
}

TEST_F(LoggingSettings, IsLogEnabledWhileSwitchedOnTellsWhetherLoggingRunsHere)
{
    dtm->PutApplicationData(L"EnableLog", CComVariant(true));
    // The setting alone is not enough: without an appender the answer is still false.
    EXPECT_FALSE(DtmLib::IsLogEnabled(dtm));
    RootHasAppender();
    EXPECT_TRUE(DtmLib::IsLogEnabled(dtm));
    EXPECT_TRUE(RootAppenders());
}

TEST_F(LoggingSettings, IsLogEnabledWhileSwitchedOffRemovesTheAppenders)
{
    RootHasAppender();
    dtm->PutApplicationData(L"EnableLog", CComVariant(false));
    // The question has a side effect: when the setting is off, asking also takes the appenders off
    // the root logger.
    EXPECT_FALSE(DtmLib::IsLogEnabled(dtm));
    EXPECT_FALSE(RootAppenders());
}

TEST_F(LoggingSettings, ConfigureLoggingStartsLogWithTheBusinessObjectSettings)
{
    TempFolder folder;
    const fs::path old = folder.Path() / "WrenDtm-old-1.log";
    std::ofstream(old) << "old";
    // Ten days of 86400 seconds, well beyond the life of 3 set below, so the old file has to go.
    const std::time_t longAgo = std::time(nullptr) - 10 * 86400;
    // Sets both the access and the modification time.
    const utimbuf times{longAgo, longAgo};
    ASSERT_EQ(::utime(old.c_str(), &times), 0);

    dtm->PutApplicationData(L"DTM_LOG_DIRECTORY_PATH", CComVariant(folder.WidePath().c_str()));
    dtm->PutApplicationData(L"DTM_LOGFILE_PATH", CComVariant(kShippedConfiguration.c_str()));
    CComVariant life(3, VT_INT);
    dtm->PutApplicationData(L"DTM_LOG_LIFE", life);
    // Reads the settings at the time of the call, so all three must be stored before it.
    DtmLib::ConfigureLogging(dtm);

    EXPECT_TRUE(RootAppenders());
    EXPECT_EQ(std::getenv("LOGDIR"), folder.Path().string());
    EXPECT_FALSE(fs::exists(old));
    // A line is written first, so that the check for this process's log file does not depend on
    // when the appender creates it.
    DTM_LOG_ERROR("LoggingSettings::Test configured");
    EXPECT_TRUE(fs::exists(folder.Path() / ("WrenDtm-" + DtmLib::LogPidValue() + ".log")));
}

TEST_F(LoggingSettings, ConfigureLoggingWithoutBothPathsDoesNothing)
{
    TempFolder folder;
    DtmLib::ConfigureLogging(nullptr);
    dtm->PutApplicationData(L"DTM_LOG_DIRECTORY_PATH", CComVariant(folder.WidePath().c_str()));
    // Only the directory is known at this point, so neither an appender nor LOGDIR may be set.
    DtmLib::ConfigureLogging(dtm);
    EXPECT_FALSE(RootAppenders());
    EXPECT_EQ(std::getenv("LOGDIR"), nullptr);

    // An empty configuration path is treated like a missing one.
    dtm->PutApplicationData(L"DTM_LOGFILE_PATH", CComVariant(L""));
    DtmLib::ConfigureLogging(dtm);
    EXPECT_FALSE(RootAppenders());
}
