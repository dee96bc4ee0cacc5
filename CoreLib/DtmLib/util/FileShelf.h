#pragma once
// What the DTM reads from its data files once per process and file, for every instance: a file is
// known by its path, its last write time and its size, so that a file written anew is read anew
// while those who hold what was read from it before keep that. Any thread.
//
//   FileShelf<Table>& shelf = ...;  // one per kind of value, kept for the process
//   std::shared_ptr<const Table> table = shelf.Get(path, [](const std::wstring& path) { return Read(path); });

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace DtmLib {

// A file's last write time and size; the least of each for a file that cannot be looked at.
struct FileStamp {
    std::filesystem::file_time_type written;
    std::uintmax_t size = 0;

    bool operator==(const FileStamp&) const = default;
};

FileStamp StampOfFile(const std::wstring& path);

// Values made from files, one per path; a value is never changed once made, so every thread shares it.
template <class T>
class FileShelf {
public:
    using Reader = std::function<std::shared_ptr<const T>(const std::wstring& path)>;

    // The value made from the file at path as it stands, made by read when the file is new or was
    // written anew since; a null value is handed out but not kept (read is asked again next time).
    // read runs outside the shelf's lock: two threads may read the same file at once, and the
    // last one's value stays.
    std::shared_ptr<const T> Get(const std::wstring& path, const Reader& read)
    {
        const FileStamp stamp = StampOfFile(path);
        {
            const std::lock_guard<std::mutex> guard(m_lock);
            if (const auto found = m_values.find(path); found != m_values.end() && found->second.first == stamp) {
                return found->second.second;
            }
        }
        std::shared_ptr<const T> value = read(path);
        if (!value) return value;
        const std::lock_guard<std::mutex> guard(m_lock);
        m_values[path] = {stamp, value};  // holders of a replaced value keep it
        return value;
    }

private:
    std::mutex m_lock;
    std::map<std::wstring, std::pair<FileStamp, std::shared_ptr<const T>>> m_values;
};

}  // namespace DtmLib
