#pragma once
// Logging set-up: starting log4cxx from "log4cxx_config.xml", the environment variables the
// configuration file refers to, and the removal of old log files.
//
// The shipped configuration writes its files into ${LOGDIR} with names that begin with
// kLogFilePrefix and end with kLogFileSuffix ("WrenDtm-<process>-<pid>.log" and its rolled
// "WrenDtm-<process>-<pid>.<n>.log"); DeleteOldLogFiles removes only files named that way.

#include "platform/automation/Variant.h"

#include <ctime>
#include <string>

struct IGenericDtm;

namespace DtmLib {

inline constexpr char kLogPidVariable[] = "LOGPID";
inline constexpr char kLogDirVariable[] = "LOGDIR";
inline constexpr wchar_t kLogFilePrefix[] = L"WrenDtm-";
inline constexpr wchar_t kLogFileSuffix[] = L".log";
inline constexpr wchar_t kLogConfigurationFileName[] = L"log4cxx_config.xml";

// Sets LOGPID ("<process name>-<process id>") and LOGDIR (logDirectory), configures log4cxx
// from configurationFile and, when lifeDays > 0, deletes the DTM's log files older than
// lifeDays days from logDirectory. Not meant to run on two threads at once.
void InitializeLogging(const std::wstring& logDirectory, int lifeDays, const std::wstring& configurationFile);

// Deletes the regular files of logDirectory (not its sub-folders) whose names begin with
// kLogFilePrefix and end with kLogFileSuffix and whose last write lies more than lifeDays
// days before now. Files it cannot delete are left. lifeDays <= 0 deletes nothing.
void DeleteOldLogFiles(const std::wstring& logDirectory, int lifeDays) noexcept;
// The same with the current time given (seconds since 1970).
void DeleteOldLogFiles(const std::wstring& logDirectory, int lifeDays, std::time_t now) noexcept;

// True when fileName is one of the names the shipped configuration gives its log files.
bool IsDtmLogFileName(const std::wstring& fileName);

// The process name used in LOGPID: the executable's file name (after the last "/" or "\"),
// cut before its last ".", in lower case, trimmed of white space.
std::wstring ProcessNameFromExecutablePath(const std::wstring& executablePath);
// The LOGPID value of this process: ProcessNameFromExecutablePath of the executable, "-",
// the process id.
std::string LogPidValue();

// For a user-interface object: false while logging is switched on at the business object
// but has not been started in this process (the root logger has no appender). True when
// the business object does not answer "EnableLog". When "EnableLog" is present and not
// VARIANT_TRUE, the root logger's appenders are removed and the result is false.
bool IsLogEnabled(IGenericDtm* dtm);

// Without an appender at the root logger (log4cxx not configured), sets the root to WARN:
// log4cxx's own default is DEBUG, and every debug message would be built for no appender. The
// DTM's logger applies it when first fetched.
void ApplyDefaultLogLevel();
// Gives the root log4cxx's own default (DEBUG) again when ApplyDefaultLogLevel had set it;
// InitializeLogging calls it before loading a configuration, which then sets its own levels.
void ClearDefaultLogLevel();

// Starts logging in this process with the business object's settings
// ("DTM_LOG_DIRECTORY_PATH", "DTM_LOGFILE_PATH", "DTM_LOG_LIFE"); nothing happens unless
// both paths are known and non-empty.
void ConfigureLogging(IGenericDtm* dtm);

}  // namespace DtmLib
