#pragma once
// Internal to the platform: the objects behind HANDLE values and the table of live handles.
//
// A HANDLE is a number that the table maps to a counted object; CloseHandle drops the table's
// reference. Handle values are never reused, so a closed or made-up handle is recognised as
// invalid instead of reaching another object.

#include "platform/com/WinTypes.h"
#include "platform/threading/SyncCore.h"

#include <memory>
#include <mutex>
#include <string>

namespace wren::rt {

enum class ObjectKind { Event, Mutex, Semaphore, Thread };

// The state methods are called with the object's own Lock() held; a state change that may satisfy
// a wait collects Waiters().WakeAll(wakes) under it and wakes them once the lock is let go.
class KernelObject {
public:
    explicit KernelObject(ObjectKind kind) : m_kind(kind) {}
    virtual ~KernelObject() = default;
    KernelObject(const KernelObject&) = delete;
    KernelObject& operator=(const KernelObject&) = delete;

    ObjectKind Kind() const { return m_kind; }
    std::mutex& Lock() const { return m_lock; }
    // The threads waiting for the object; under Lock().
    WaitList& Waiters() { return m_waiters; }

    // Whether the thread's wait on this object would be satisfied now. Must be followed by either
    // Acquire or CancelProbe before the lock is released.
    virtual bool CanAcquire(DWORD threadId) = 0;
    // Takes the signal (auto-reset events, semaphore counts, mutex ownership).
    // True when the object is a mutex whose previous owner ended without releasing it.
    virtual bool Acquire(DWORD /*threadId*/) { return false; }
    // Undoes what CanAcquire prepared without an Acquire.
    virtual void CancelProbe() {}
    // True for objects whose state other processes change: waits on them poll.
    virtual bool NeedsPolling() const { return false; }

private:
    const ObjectKind m_kind;
    mutable std::mutex m_lock;
    WaitList m_waiters;
};

using ObjectPtr = std::shared_ptr<KernelObject>;

// A new handle for the object.
HANDLE NewHandle(ObjectPtr object);
// The object of a live handle, or null.
ObjectPtr ObjectFromHandle(HANDLE handle);
template <class T>
std::shared_ptr<T> ObjectFromHandleAs(HANDLE handle, ObjectKind kind)
{
    ObjectPtr object = ObjectFromHandle(handle);
    if (!object || object->Kind() != kind) {
        return nullptr;
    }
    return std::static_pointer_cast<T>(object);
}

// Named objects of this process. Looks the name up and, when nothing lives under it, calls
// create and registers what it returns. Gives the new handle (null when create failed or the
// name belongs to an object of another kind) and whether the object already existed.
struct NamedOpenResult {
    HANDLE handle = nullptr;
    bool existed = false;
    DWORD error = 0;
};
template <class F>
NamedOpenResult OpenOrCreateNamed(const std::wstring& name, ObjectKind kind, F&& create);
// Looks a named object of this process up; null when none lives under that name.
ObjectPtr FindNamedObject(const std::wstring& name);

// Non-template core of OpenOrCreateNamed.
struct NamedCreator {
    virtual ObjectPtr Create(DWORD* error) = 0;

protected:
    ~NamedCreator() = default;
};
NamedOpenResult OpenOrCreateNamedObject(const std::wstring& name, ObjectKind kind, NamedCreator& creator);

template <class F>
NamedOpenResult OpenOrCreateNamed(const std::wstring& name, ObjectKind kind, F&& create)
{
    struct Creator final : NamedCreator {
        F& fn;
        explicit Creator(F& f) : fn(f) {}
        ObjectPtr Create(DWORD* error) override { return fn(error); }
    } creator(create);
    return OpenOrCreateNamedObject(name, kind, creator);
}

}  // namespace wren::rt
