#include "DtmLib/config/SharedConfiguration.h"

#include <map>
#include <mutex>
#include <thread>
#include <tuple>

namespace DtmLib {

namespace {

using Key = std::tuple<std::wstring, std::string, std::thread::id>;

struct Shelf {
    std::mutex lock;
    std::map<Key, std::shared_ptr<DtmConfiguration>> trees;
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
    Shelf& shelf = TheShelf();
    {
        const std::lock_guard<std::mutex> guard(shelf.lock);
        if (const auto found = shelf.trees.find(key); found != shelf.trees.end()) {
            if (result != nullptr) *result = S_OK;
            return found->second;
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
    shelf.trees.emplace(std::move(key), tree);
    return tree;
}

std::size_t SharedConfigurationCount()
{
    Shelf& shelf = TheShelf();
    const std::lock_guard<std::mutex> guard(shelf.lock);
    return shelf.trees.size();
}

}  // namespace DtmLib
