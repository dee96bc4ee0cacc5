#include "platform/threading/KernelObject.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <unordered_map>

#include "platform/threading/SystemErrors.h"

namespace wren::rt {
namespace {

// Handles are spread over shards of their own lock, so that threads using different handles (every
// wait looks its handles up) do not queue behind one lock.
constexpr std::size_t kHandleShards = 64;
constexpr std::uintptr_t kHandleStep = 4;

struct HandleShard {
    std::mutex mutex;
    std::unordered_map<std::uintptr_t, ObjectPtr> objects;
};

struct HandleTable {
    std::atomic<std::uintptr_t> next{0x1000};
    HandleShard shards[kHandleShards];
    std::mutex mutex;  // the named objects; taken before a shard's lock
    std::map<std::wstring, std::weak_ptr<KernelObject>> named;

    HandleShard& ShardOf(std::uintptr_t value) { return shards[(value / kHandleStep) % kHandleShards]; }
};

HandleTable& Table()
{
    static HandleTable* table = new HandleTable;
    return *table;
}

HANDLE Add(HandleTable& t, ObjectPtr object)
{
    const std::uintptr_t value = t.next.fetch_add(kHandleStep, std::memory_order_relaxed);
    HandleShard& shard = t.ShardOf(value);
    std::lock_guard<std::mutex> lock(shard.mutex);
    shard.objects.emplace(value, std::move(object));
    return reinterpret_cast<HANDLE>(value);
}

}  // namespace

HANDLE NewHandle(ObjectPtr object) { return Add(Table(), std::move(object)); }

ObjectPtr ObjectFromHandle(HANDLE handle)
{
    const auto value = reinterpret_cast<std::uintptr_t>(handle);
    HandleShard& shard = Table().ShardOf(value);
    std::lock_guard<std::mutex> lock(shard.mutex);
    const auto found = shard.objects.find(value);
    return found == shard.objects.end() ? nullptr : found->second;
}

ObjectPtr FindNamedObject(const std::wstring& name)
{
    HandleTable& t = Table();
    std::lock_guard<std::mutex> lock(t.mutex);
    const auto found = t.named.find(name);
    return found == t.named.end() ? nullptr : found->second.lock();
}

NamedOpenResult OpenOrCreateNamedObject(const std::wstring& name, ObjectKind kind, NamedCreator& creator)
{
    NamedOpenResult result;
    HandleTable& t = Table();
    std::lock_guard<std::mutex> lock(t.mutex);
    if (const auto found = t.named.find(name); found != t.named.end()) {
        if (ObjectPtr existing = found->second.lock()) {
            if (existing->Kind() != kind) {
                result.error = ERROR_INVALID_HANDLE;
                return result;
            }
            result.existed = true;
            result.handle = Add(t, std::move(existing));
            return result;
        }
    }
    DWORD error = 0;
    ObjectPtr created = creator.Create(&error);
    if (!created) {
        result.error = error;
        return result;
    }
    // The creator may have found the object in another process.
    result.existed = error == ERROR_ALREADY_EXISTS;
    t.named[name] = created;
    result.handle = Add(t, std::move(created));
    return result;
}

}  // namespace wren::rt

BOOL CloseHandle(HANDLE hObject)
{
    using namespace wren::rt;
    ObjectPtr dropped;  // released after the table's lock: the last release may do file work
    HandleTable& t = Table();
    {
        const auto value = reinterpret_cast<std::uintptr_t>(hObject);
        HandleShard& shard = t.ShardOf(value);
        std::lock_guard<std::mutex> lock(shard.mutex);
        const auto found = shard.objects.find(value);
        if (found == shard.objects.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        dropped = std::move(found->second);
        shard.objects.erase(found);
    }
    dropped.reset();  // outside every lock: the last release may do file work
    // Names whose object is gone.
    std::lock_guard<std::mutex> lock(t.mutex);
    for (auto it = t.named.begin(); it != t.named.end();) {
        it = it->second.expired() ? t.named.erase(it) : std::next(it);
    }
    return TRUE;
}
