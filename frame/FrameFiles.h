#pragma once
// The files a user names to the frame. Those it reads (--load, --answers, --input) are regular
// files within a bound, checked before a byte is read: /dev/zero, a FIFO without a writer or a
// file of gigabytes is refused at once with what it is. A save (--save) replaces its file whole or
// leaves it as it was: it writes a file of its own beside the target and renames it over the
// target, follows a symbolic link to the file it names (the link stays a link) and refuses a
// target that is no regular file (a device, a FIFO, a directory).

#include "platform/persist/Stream.h"
#include "platform/persist/VariantStream.h"

#include <optional>
#include <string>
#include <vector>

namespace wren::frame {

// The largest session file: the DTM's state holds two texts (the offline data set and the
// channels) of at most kMaxStringRecordBytes each, and a few small values.
inline constexpr ULONGLONG kMaxSessionFileBytes = 2ull * kMaxStringRecordBytes + (1ull << 20);
// The largest answers file and input script: lines of button names and steps.
inline constexpr ULONGLONG kMaxAnswersFileBytes = 1ull << 20;
inline constexpr ULONGLONG kMaxScriptFileBytes = 1ull << 20;

// The refusal of the file an option names when it exists and cannot be read as one ("--load: x
// is a FIFO, not a regular file"); nothing when it can, or when it does not exist (which its
// reader tells).
std::optional<std::string> OptionFileRefusal(const std::string& option, const std::string& path, ULONGLONG maxBytes);
// Opens the file an option names for reading as it is asked for; the refusal in words otherwise.
[[nodiscard]] HRESULT OpenOptionFile(const std::string& option, const std::string& path, ULONGLONG maxBytes,
                                     IStream** stream, std::string& refusal);
// The whole text of the file an option names; none, and the refusal or the failed read, otherwise.
std::optional<std::string> ReadOptionFile(const std::string& option, const std::string& path, ULONGLONG maxBytes,
                                          std::string& error);

// The refusal of a save's target that exists and is no regular file, its symbolic links followed
// ("--save: /dev/full is a character device, not a regular file"), or whose folder does not take
// a new file of its name (missing, read-only, a name too long); nothing otherwise. A file made to
// try the folder is removed at once.
std::optional<std::string> SaveTargetRefusal(const std::string& option, const std::string& path);
// Gives the file at path (or the file its symbolic links name) the bytes as its whole content, with
// the mode it had; false and the reason when it could not, the file then as it was.
bool ReplaceFile(const std::string& path, const std::vector<BYTE>& bytes, std::string& error);

}  // namespace wren::frame
