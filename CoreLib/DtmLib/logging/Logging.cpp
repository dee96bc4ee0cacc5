#include "DtmLib/logging/Logging.h"

#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/util/util.h"

#include "platform/text/Utf8.h"

#include <log4cxx/xml/domconfigurator.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cwctype>
#include <memory>

namespace DtmLib {

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;

std::wstring ExecutablePath()
{
    std::string buffer(256, '\0');
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) {
            return std::wstring();
        }
        if (static_cast<std::size_t>(n) < buffer.size()) {
            buffer.resize(static_cast<std::size_t>(n));
            return wren::utf8::ToWide(buffer);
        }
        buffer.resize(buffer.size() * 2);
    }
}

bool EndsWith(const std::wstring& text, std::wstring_view suffix)
{
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Deletes the DTM's log files of the folder last written before now - lifeDays days.
void DeleteOldLogFilesIn(const std::wstring& logDirectory, int lifeDays, std::time_t now)
{
    const std::int64_t limit = static_cast<std::int64_t>(now) - static_cast<std::int64_t>(lifeDays) * kSecondsPerDay;
    const std::string directory = wren::utf8::FromWide(logDirectory);

    const std::unique_ptr<DIR, int (*)(DIR*)> folder(::opendir(directory.c_str()), ::closedir);
    if (!folder) {
        return;
    }
    while (const dirent* entry = ::readdir(folder.get())) {
        const std::string name = entry->d_name;
        if (name.empty() || name.front() == '.' || !IsDtmLogFileName(wren::utf8::ToWide(name))) {
            continue;
        }
        // Relative to the open folder: a file renamed under us is not followed elsewhere.
        struct stat status {};
        if (::fstatat(::dirfd(folder.get()), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(status.st_mode)) {
            continue;
        }
        if (static_cast<std::int64_t>(status.st_mtime) < limit) {
            static_cast<void>(::unlinkat(::dirfd(folder.get()), name.c_str(), 0));
        }
    }
}

}  // namespace

std::wstring ProcessNameFromExecutablePath(const std::wstring& executablePath)
{
    std::wstring name = executablePath;
    const std::size_t separator = name.find_last_of(L"/\\");
    if (separator != std::wstring::npos) {
        name.erase(0, separator + 1);
    }
    const std::size_t dot = name.rfind(L'.');
    if (dot != std::wstring::npos) {
        name.erase(dot);
    }
    for (wchar_t& c : name) {
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    }
    return Trim(name);
}

std::string LogPidValue()
{
    return wren::utf8::FromWide(ProcessNameFromExecutablePath(ExecutablePath())) + "-" + std::to_string(::getpid());
}

bool IsDtmLogFileName(const std::wstring& fileName)
{
    return fileName.size() >= std::wstring_view(kLogFilePrefix).size() + std::wstring_view(kLogFileSuffix).size() &&
           fileName.starts_with(kLogFilePrefix) && EndsWith(fileName, kLogFileSuffix);
}

void InitializeLogging(const std::wstring& logDirectory, int lifeDays, const std::wstring& configurationFile)
{
    try {
        // Whole strings: neither value is cut to a fixed length.
        ::setenv(kLogPidVariable, LogPidValue().c_str(), 1);
        ::setenv(kLogDirVariable, wren::utf8::FromWide(logDirectory).c_str(), 1);
        // A missing or invalid configuration leaves the DTM without a usable log.
        ClearDefaultLogLevel();
        log4cxx::xml::DOMConfigurator::configure(configurationFile);
    } catch (...) {
        // Logging never fails its caller.
    }
    if (lifeDays > 0) {
        DeleteOldLogFiles(logDirectory, lifeDays);
    }
}

void DeleteOldLogFiles(const std::wstring& logDirectory, int lifeDays) noexcept
{
    DeleteOldLogFiles(logDirectory, lifeDays, std::time(nullptr));
}

void DeleteOldLogFiles(const std::wstring& logDirectory, int lifeDays, std::time_t now) noexcept
{
    if (lifeDays <= 0 || logDirectory.empty()) {
        return;
    }
    try {
        DeleteOldLogFilesIn(logDirectory, lifeDays, now);
    } catch (...) {
        // Files that cannot be looked at are left.
    }
}

}  // namespace DtmLib
