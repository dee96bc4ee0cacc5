/*
 * Builds the stamp with the error_code overloads, so a failed lookup does not throw but gives the
 * fixed pair file_time_type::min() and 0, which compares equal the next time.
 */
#include "DtmLib/util/FileShelf.h"

#include "platform/text/FilePath.h"

#include <system_error>

namespace DtmLib {

FileStamp StampOfFile(const std::wstring& path)
{
    std::error_code error;
    const std::filesystem::path file = wren::FileSystemPath(path);
    FileStamp stamp;
    stamp.written = std::filesystem::last_write_time(file, error);
    if (error) stamp.written = std::filesystem::file_time_type::min();
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    // On failure file_size returns the largest uintmax_t, which must not be stored as a size.
    stamp.size = error ? 0 : size;
    return stamp;
}

}  // namespace DtmLib
