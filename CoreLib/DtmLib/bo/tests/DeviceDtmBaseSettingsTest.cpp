// The device DTM base's registry settings and the logging set-up they ask for.
#include "DtmLib/bo/DeviceDtmBase.h"

#include "DeviceDtmTestSupport.h"
#include "testsupport/LogCapture.h"

#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/logging/Logging.h"

#include "platform/text/Utf8.h"

#include <log4cxx/logmanager.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <optional>

using namespace DtmLib;
using namespace wren::test;

namespace {

// Writes the settings of one row (nullopt: the value is missing) and reads them.
void ReadSettings(InstalledDtm& installed, TestDeviceDtm& dtm,
                  const std::vector<std::pair<const wchar_t*, std::optional<std::wstring>>>& settings)
{
    // The rows of a test share one registry, so a missing value has to be removed: otherwise the
    // text of the row before would still be there. An empty text is a different case and is
    // stored.
    for (const auto& [name, text] : settings) {
        if (text) {
            installed.SetSetting(name, *text);
        } else {
            installed.RemoveSetting(name);
        }
    }
    dtm.UpdateRegistryInfo(kRegistryKey);
}

TEST(CDeviceDtmBaseSettings, OnlyTheDecimalNumberOneSwitchesOn)
{
    InstalledDtm installed;
    const struct {
        std::optional<std::wstring> text;
        // Leading blanks and zeros do not matter, but the number must be 1: "2" and words such as
        // "true" leave the setting off.
        bool on;
    } rows[] = {
        {L"1", true},     {L"01", true},   {L" 1", true}, {L"0", false},         {L"", false},
        {L"true", false}, {L"yes", false}, {L"2", false}, {std::nullopt, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text ? "\"" + wren::utf8::FromWide(*row.text) + "\"" : std::string("missing"));
        // A new object for each row, so a setting cannot keep the value of an earlier one.
        TestDeviceDtm dtm;
        ReadSettings(installed, dtm,
                     {{L"EnableLog", row.text}, {L"IgnoreDeviceValidity", row.text}, {L"EnableFunctionLog", row.text}});
        EXPECT_EQ(dtm._EnableLog, row.on);
        EXPECT_EQ(dtm._IgnoreDeviceValidity, row.on);
        // This switch belongs to the process, not to the object.
        EXPECT_EQ(IsFunctionLogEnabled(), row.on);
    }
    // The last row, a missing value, leaves the function log off, so it is turned on again for the
    // tests that follow.
    SetFunctionLogEnabled(true);
}

TEST(CDeviceDtmBaseSettings, FoldersAreTrimmedAndEndInASeparator)
{
    InstalledDtm installed;
    // 301 characters, more than the 260 of MAX_PATH, so a read into a buffer of that size would
    // cut the folder short.
    const std::wstring longFolder = L"/" + std::wstring(300, L'x');
    const struct {
        std::optional<std::wstring> text;
        // A closing slash or backslash is kept and not doubled. An empty folder stays empty:
        // adding a separator would turn "not set" into the root folder.
        std::wstring folder;
    } rows[] = {
        {L"/opt/wren/data", L"/opt/wren/data/"},
        {L"/opt/wren/data/", L"/opt/wren/data/"},
        {L" \t/opt/wren/data\r\n", L"/opt/wren/data/"},
        {L"C:\\DTM\\Data\\", L"C:\\DTM\\Data\\"},
        {L"", L""},
        {std::nullopt, L""},
        {longFolder, longFolder + L"/"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text ? "\"" + wren::utf8::FromWide(*row.text) + "\"" : std::string("missing"));
        TestDeviceDtm dtm;
        ReadSettings(installed, dtm, {{L"AppData", row.text}, {L"AppPath", row.text}});
        EXPECT_EQ(dtm._AppDataFolder, row.folder);
        CComBSTR data;
        EXPECT_OK(dtm.GetAppDataPath(&data));
        EXPECT_EQ(data.str(), row.folder);
        EXPECT_EQ(dtm.m_appPath.str(), row.folder);
    }
}

TEST(CDeviceDtmBaseSettings, LogLifeAndLogDirectory)
{
    InstalledDtm installed;
    const struct {
        std::optional<std::wstring> life;
        // Missing and empty both give the default of 7 days, but a text that is no number gives 0,
        // just as "0" does.
        long days;
        std::optional<std::wstring> directory;
        // A missing or empty directory falls back to "Log" below AppPath. A given one is trimmed
        // and, unlike the folders, gets no separator at its end.
        std::wstring logDirectory;  // with AppPath "/opt/wren"
    } rows[] = {
        {std::nullopt, 7, std::nullopt, L"/opt/wren/Log"},
        {L"0", 0, L"", L"/opt/wren/Log"},
        {L" 30 ", 30, L" /var/log/wren ", L"/var/log/wren"},
        {L"soon", 0, L"/var/log/wren", L"/var/log/wren"},
        {L"", 7, std::nullopt, L"/opt/wren/Log"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.life ? "\"" + wren::utf8::FromWide(*row.life) + "\"" : std::string("missing"));
        TestDeviceDtm dtm;
        ReadSettings(installed, dtm,
                     {{L"AppPath", L"/opt/wren"}, {L"LogLife", row.life}, {L"LogDirectory", row.directory}});
        EXPECT_EQ(dtm._LogLife, row.days);
        EXPECT_EQ(dtm.GetLogDirectory(), row.logDirectory);
    }
}

TEST(CDeviceDtmBaseSettings, WithoutTheSettingsKeyEverySettingHasItsDefault)
{
    // A bare registry without the installed settings, so the key below does not exist.
    TempRegistry registry;
    TestDeviceDtm dtm;
    dtm.UpdateRegistryInfo(L"Pellimore\\NoSuchDtm");
    EXPECT_EQ(dtm.RegistryKey(), L"Pellimore\\NoSuchDtm");
    EXPECT_EQ(dtm._AppDataFolder, L"");
    EXPECT_EQ(dtm._LogLife, 7);
    EXPECT_FALSE(dtm._EnableLog);
    EXPECT_FALSE(dtm._IgnoreDeviceValidity);
    // With no AppPath known, the log directory is a relative path.
    EXPECT_EQ(dtm.GetLogDirectory(), L"Log");
    SetFunctionLogEnabled(true);
}

// Starts logging in this process; the configuration is reset afterwards.
class LoggingSetUp : public ::testing::Test {
protected:
    // The log4cxx configuration, the two environment variables and the function log outlast a test
    // in this process. The body of a destructor runs before the members go, so logging is reset
    // while the `logs` folder still exists.
    ~LoggingSetUp() override
    {
        log4cxx::LogManager::resetConfiguration();
        ::unsetenv(kLogDirVariable);
        ::unsetenv(kLogPidVariable);
        SetFunctionLogEnabled(true);
    }
    InstalledDtm installed;
    wren::test::TempFolder logs;
};

TEST_F(LoggingSetUp, EnabledLoggingIsConfiguredFromTheDataFolderAndDeletesOldLogFiles)
{
    const auto old = logs.Path() / "WrenDtm-old-1.log";
    std::ofstream(old) << "old";
    // Three days, 259200 seconds, against a log life of 2 days, so the file is due for deletion.
    const std::time_t threeDaysAgo = std::time(nullptr) - 3 * 86400;
    const utimbuf times{threeDaysAgo, threeDaysAgo};
    // The file has to be closed before its times are set back, as writing would renew them; the
    // temporary ofstream above closes at the end of its statement.
    ASSERT_EQ(::utime(old.c_str(), &times), 0);
    installed.SetSetting(L"EnableLog", L"1");
    installed.SetSetting(L"LogLife", L"2");
    installed.SetSetting(L"LogDirectory", logs.WidePath());

    TestDeviceDtm dtm;
    // Reads the settings and starts logging in the same call, so they must all be in the registry
    // by now.
    dtm.DtmFinalConstruct(kRegistryKey);
    EXPECT_EQ(dtm._LogConfigFile, installed.DataFolder() + L"log4cxx_config.xml");
    EXPECT_FALSE(std::filesystem::exists(old)) << "older than the log life";
    // Stops here if the variable is missing, since building a string from a null pointer is
    // undefined.
    ASSERT_NE(std::getenv(kLogDirVariable), nullptr);
    EXPECT_EQ(std::string(std::getenv(kLogDirVariable)), logs.Path().string());
    DTM_LOG_INFO("written through the configured file");
    const auto file = logs.Path() / ("WrenDtm-" + LogPidValue() + ".log");
    // Read while logging is still running, so the line must have reached the file without a
    // shutdown.
    EXPECT_NE(InstalledDtm::ReadFile(file).find("written through the configured file"), std::string::npos);
}

TEST_F(LoggingSetUp, DisabledLoggingLeavesLog4cxxAlone)
{
    // A word does not switch logging on, only the number 1 does, so the log directory set below
    // must stay unused.
    installed.SetSetting(L"EnableLog", L"true");
    installed.SetSetting(L"LogDirectory", logs.WidePath());
    TestDeviceDtm dtm;
    dtm.DtmFinalConstruct(kRegistryKey);
    EXPECT_EQ(dtm._LogConfigFile, L"");
    EXPECT_TRUE(std::filesystem::is_empty(logs.Path()));
}

}  // namespace
