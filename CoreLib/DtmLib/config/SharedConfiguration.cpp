#include "DtmLib/config/SharedConfiguration.h"

#include "DtmLib/util/FileShelf.h"

#include <map>
#include <mutex>
#include <thread>
#include <tuple>

namespace DtmLib {

namespace {

using Key = std::tuple<std::wstring, std::string, std::thread::id>;

struct Entry {
    FileStamp stamp;  // a file written anew is loaded anew
    std::shared_ptr<DtmConfiguration> tree;
};

struct Shelf {
    std::mutex lock;
    std::map<Key, Entry> trees;
};

Shelf& TheShelf()
{
    static Shelf* const shelf = new Shelf;  // kept to the end of the process, never torn down at exit
    return *shelf;
}

}  // namespace

std::shared_ptr<DtmConfiguration> LoadSharedConfiguration(const std::wstring& path, const std::type_info& kind,
                                                          const ConfigurationMaker& make, HRESULT* result)
{
    Key key{path, kind.name(), std::this_thread::get_id()};
    const FileStamp stamp = StampOfFile(path);
    Shelf& shelf = TheShelf();
    {
        const std::lock_guard<std::mutex> guard(shelf.lock);
        if (const auto found = shelf.trees.find(key); found != shelf.trees.end() && found->second.stamp == stamp) {
            if (result != nullptr) *result = S_OK;
            return found->second.tree;
        }
    }
    // Loaded outside the lock: only this thread asks for this key.
    std::shared_ptr<DtmConfiguration> tree = make();
    tree->RegisterElementClasses();
    const HRESULT loaded = tree->LoadConfiguration(path);
    if (result != nullptr) *result = loaded;
    if (loaded != S_OK) return tree;
    tree->Initialize();
    const std::lock_guard<std::mutex> guard(shelf.lock);
    shelf.trees[std::move(key)] = Entry{stamp, tree};  // holders of a replaced tree keep it
    return tree;
}

std::size_t SharedConfigurationCount()
{
    Shelf& shelf = TheShelf();
    const std::lock_guard<std::mutex> guard(shelf.lock);
    return shelf.trees.size();
}

}  // namespace DtmLib
