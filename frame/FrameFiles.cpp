#include "frame/FrameFiles.h"

#include "frame/FrameText.h"

#include "platform/com/ComPtr.h"
#include "platform/com/HResult.h"
#include "platform/persist/FileStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>

namespace wren::frame {

namespace {

// Symbolic links a path may pass through before it counts as a loop (the kernel's own limit).
constexpr int kMaxLinks = 40;

std::string SystemError(int error) { return std::strerror(error); }

// The path with its symbolic links followed to the file they name, which need not exist (a save
// through a link to a new file makes that file); none and the reason for a loop or a link that
// cannot be read.
std::optional<std::string> FollowLinks(const std::string& path, std::string& error)
{
    std::filesystem::path at = path;
    for (int hops = 0; hops <= kMaxLinks; ++hops) {
        struct stat status {};
        if (lstat(at.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return at.string();
        std::vector<char> target(static_cast<std::size_t>(status.st_size > 0 ? status.st_size : 255) + 1);
        const ssize_t length = readlink(at.c_str(), target.data(), target.size());
        if (length < 0 || static_cast<std::size_t>(length) >= target.size()) {
            error = path + ": its symbolic link cannot be read";
            return std::nullopt;
        }
        const std::filesystem::path named(std::string(target.data(), static_cast<std::size_t>(length)));
        at = named.is_absolute() ? named : at.parent_path() / named;
    }
    error = path + ": too many symbolic links";
    return std::nullopt;
}

// The folder a file is made in.
std::filesystem::path FolderOf(const std::filesystem::path& file)
{
    return file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
}

// A new file of its own beside the target (".NAME.XXXXXX", the name shortened to stay within the
// folder's limit), open for writing; -1 with errno set otherwise.
int CreateFileBeside(const std::filesystem::path& target, std::string& temporary)
{
    constexpr std::string_view kSuffix = ".XXXXXX";
    const std::filesystem::path folder = FolderOf(target);
    const long limit = pathconf(folder.c_str(), _PC_NAME_MAX);
    std::string name = "." + target.filename().string();
    const std::size_t room = static_cast<std::size_t>(limit > 0 ? limit : NAME_MAX) - kSuffix.size();
    if (name.size() > room) name.resize(room);
    temporary = (folder / (name + std::string(kSuffix))).string();
    return mkostemp(temporary.data(), O_CLOEXEC);
}

// Writes all bytes; false with errno set otherwise.
bool WriteAll(int fd, const std::vector<BYTE>& bytes)
{
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        written += static_cast<std::size_t>(n);
    }
    return true;
}

// The mode a new file gets: read and write for all, less the process's umask.
mode_t NewFileMode()
{
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

}  // namespace

std::optional<std::string> OptionFileRefusal(const std::string& option, const std::string& path, ULONGLONG maxBytes)
{
    CComPtr<IStream> stream;
    std::string refusal;
    const HRESULT hr = OpenOptionFile(option, path, maxBytes, &stream, refusal);
    if (SUCCEEDED(hr) || hr == STG_E_FILENOTFOUND) return std::nullopt;
    return refusal;
}

HRESULT OpenOptionFile(const std::string& option, const std::string& path, ULONGLONG maxBytes, IStream** stream,
                       std::string& refusal)
{
    std::wstring reason;
    const HRESULT hr = OpenFileStream(path, maxBytes, stream, &reason);
    if (FAILED(hr)) refusal = option + ": " + path + " " + Narrow(reason);
    return hr;
}

std::optional<std::string> ReadOptionFile(const std::string& option, const std::string& path, ULONGLONG maxBytes,
                                          std::string& error)
{
    CComPtr<IStream> stream;
    if (FAILED(OpenOptionFile(option, path, maxBytes, &stream, error))) return std::nullopt;
    STATSTG status{};
    HRESULT hr = stream->Stat(&status, STATFLAG_NONAME);
    std::string text;
    if (SUCCEEDED(hr)) {
        text.resize(static_cast<std::size_t>(status.cbSize.QuadPart));
        ULONG read = 0;
        hr = text.empty() ? S_OK : stream->Read(text.data(), static_cast<ULONG>(text.size()), &read);
        text.resize(read);
    }
    if (FAILED(hr)) {
        error = option + ": " + path + " cannot be read: " + HResultName(hr);
        return std::nullopt;
    }
    return text;
}

std::optional<std::string> SaveTargetRefusal(const std::string& option, const std::string& path)
{
    std::string error;
    const std::optional<std::string> target = FollowLinks(path, error);
    if (!target) return option + ": " + error;
    struct stat status {};
    if (stat(target->c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
        return option + ": " + path + " is " + Narrow(FileKindName(status.st_mode)) + ", not a regular file";
    }
    // The folder must take a new file of the name (the file written beside the target, then the
    // target itself by the rename), or the command's work is lost at its end.
    const std::filesystem::path where(*target);
    const std::filesystem::path folder = FolderOf(where);
    // Through a link, the folder is the target's.
    const std::string named = *target == path ? path : *target + " (named by the link " + path + ")";
    if (stat(folder.c_str(), &status) != 0) {
        return option + ": the folder " + folder.string() + " of " + named + ": " + SystemError(errno);
    }
    if (!S_ISDIR(status.st_mode))
        return option + ": the folder " + folder.string() + " of " + named + " is no directory";
    const std::string name = where.filename().string();
    if (const long limit = pathconf(folder.c_str(), _PC_NAME_MAX); limit > 0 && name.size() > std::size_t(limit)) {
        return option + ": " + named + ": the name is " + std::to_string(name.size()) + " bytes, more than the " +
               std::to_string(limit) + " a file name may have there";
    }
    std::string probe;
    const int fd = CreateFileBeside(where, probe);
    if (fd < 0) return option + ": " + named + " cannot be written: " + SystemError(errno);
    close(fd);
    unlink(probe.c_str());
    return std::nullopt;
}

bool ReplaceFile(const std::string& path, const std::vector<BYTE>& bytes, std::string& error)
{
    const std::optional<std::string> target = FollowLinks(path, error);
    if (!target) return false;
    struct stat status {};
    const bool exists = stat(target->c_str(), &status) == 0;
    if (exists && !S_ISREG(status.st_mode)) {
        error = path + " is " + Narrow(FileKindName(status.st_mode)) + ", not a regular file: it was not replaced";
        return false;
    }
    // A file of its own beside the target, renamed over it once whole: a failure at any point
    // leaves the target as it was.
    const std::filesystem::path where(*target);
    const std::filesystem::path folder = FolderOf(where);
    std::string temporary;
    const int fd = CreateFileBeside(where, temporary);
    if (fd < 0) {
        error = "cannot write " + path + ": " + SystemError(errno);
        return false;
    }
    const mode_t mode = exists ? (status.st_mode & 07777) : NewFileMode();
    bool written = fchmod(fd, mode) == 0 && WriteAll(fd, bytes) && fsync(fd) == 0;
    int failure = written ? 0 : errno;
    if (close(fd) != 0 && written) {
        written = false;
        failure = errno;
    }
    if (written && rename(temporary.c_str(), target->c_str()) != 0) {
        written = false;
        failure = errno;
    }
    if (!written) {
        unlink(temporary.c_str());
        error = "cannot write " + path + ": " + SystemError(failure);
        return false;
    }
    if (const int directory = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); directory >= 0) {
        (void)fsync(directory);
        close(directory);
    }
    return true;
}

}  // namespace wren::frame
