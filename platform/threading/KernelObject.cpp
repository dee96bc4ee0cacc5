#include "platform/threading/KernelObject.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <unordered_map>

#include "platform/threading/SystemErrors.h"

namespace wren::rt {
namespace {

struct HandleTable {
    std::mutex mutex;
    std::unordered_map<std::uintptr_t, ObjectPtr> objects;
    std::uintptr_t next = 0x1000;
    std::map<std::wstring, std::weak_ptr<KernelObject>> named;
};

HandleTable& Table()
{
    static HandleTable* table = new HandleTable;
    return *table;
}

HANDLE AddLocked(HandleTable& t, ObjectPtr object)
{
    const std::uintptr_t value = t.next;
    t.next += 4;
    t.objects.emplace(value, std::move(object));
    return reinterpret_cast<HANDLE>(value);
}

}  // namespace

HANDLE NewHandle(ObjectPtr object)
{
    HandleTable& t = Table();
    std::lock_guard<std::mutex> lock(t.mutex);
    return AddLocked(t, std::move(object));
}

ObjectPtr ObjectFromHandle(HANDLE handle)
{
    HandleTable& t = Table();
    std::lock_guard<std::mutex> lock(t.mutex);
    const auto found = t.objects.find(reinterpret_cast<std::uintptr_t>(handle));
    return found == t.objects.end() ? nullptr : found->second;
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
            result.handle = AddLocked(t, std::move(existing));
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
    result.handle = AddLocked(t, std::move(created));
    return result;
}

}  // namespace wren::rt

BOOL CloseHandle(HANDLE hObject)
{
    using namespace wren::rt;
    ObjectPtr dropped;  // released after the table's lock: the last release may do file work
    {
        HandleTable& t = Table();
        std::lock_guard<std::mutex> lock(t.mutex);
        const auto found = t.objects.find(reinterpret_cast<std::uintptr_t>(hObject));
        if (found == t.objects.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        dropped = std::move(found->second);
        t.objects.erase(found);
        for (auto it = t.named.begin(); it != t.named.end();) {
            it = it->second.expired() ? t.named.erase(it) : std::next(it);
        }
    }
    return TRUE;
}
