// Mutexes; named ones are shared with the other processes of the user through lock files
// (the scheme is described in Synchronization.h).

#include "platform/threading/Synchronization.h"

#include "platform/text/Utf8.h"
#include "platform/threading/KernelObject.h"
#include "platform/threading/SyncCore.h"
#include "platform/threading/ThreadState.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace wren::rt {
namespace {

int FlockRetry(int fd, int operation)
{
    int r;
    do {
        r = ::flock(fd, operation);
    } while (r != 0 && errno == EINTR);
    return r;
}

// A folder that exists, is ours and is closed to everybody else.
bool IsPrivateFolder(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

bool MakePrivateFolder(const std::string& path)
{
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        return false;
    }
    return IsPrivateFolder(path);
}

// The folder of the lock files; empty when no safe folder can be had.
const std::string& MutexFolder()
{
    static const std::string folder = [] {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (runtime != nullptr && runtime[0] == '/' && IsPrivateFolder(runtime)) {
            std::string path = std::string(runtime) + "/wren-mutexes";
            if (MakePrivateFolder(path)) {
                return path;
            }
        }
        const std::string base = "/tmp/wren-" + std::to_string(::getuid());
        if (!MakePrivateFolder(base)) {
            std::fprintf(stderr, "wren: no private folder for named mutexes at %s\n", base.c_str());
            return std::string();
        }
        std::string path = base + "/mutexes";
        return MakePrivateFolder(path) ? path : std::string();
    }();
    return folder;
}

// Names come from configuration: every byte outside [A-Za-z0-9_-] is written as %XX, so that a
// name can neither leave the folder nor collide with the ".guard" file; long names end in a hash.
std::string FileNameForMutex(const std::wstring& name)
{
    const std::string utf8 = wren::utf8::FromWide(name);
    std::string out;
    for (unsigned char c : utf8) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-') {
            out += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    constexpr std::size_t kMaxLength = 200;
    if (out.size() > kMaxLength) {
        std::uint64_t hash = 1469598103934665603ull;  // FNV-1a
        for (unsigned char c : utf8) {
            hash = (hash ^ c) * 1099511628211ull;
        }
        char tail[24];
        std::snprintf(tail, sizeof tail, "~%016llx", static_cast<unsigned long long>(hash));
        out = out.substr(0, kMaxLength - 20) + tail;
    }
    return out;
}

// Holds the folder's guard lock for the life of the object.
class FolderGuard {
public:
    explicit FolderGuard(const std::string& folder)
    {
        const std::string path = folder + "/.guard";
        m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (m_fd >= 0 && FlockRetry(m_fd, LOCK_EX) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~FolderGuard()
    {
        if (m_fd >= 0) {
            FlockRetry(m_fd, LOCK_UN);
            ::close(m_fd);
        }
    }
    FolderGuard(const FolderGuard&) = delete;
    FolderGuard& operator=(const FolderGuard&) = delete;
    bool Held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// The files that make one named mutex visible to the user's other processes.
class SharedMutexFiles {
public:
    // Opens (and with create, creates) the files. *existedElsewhere tells whether another
    // process has the mutex open. Null with *error set on failure.
    static std::unique_ptr<SharedMutexFiles> Open(const std::wstring& name, bool create, bool* existedElsewhere,
                                                  DWORD* error)
    {
        *existedElsewhere = false;
        const std::string& folder = MutexFolder();
        if (folder.empty()) {
            *error = ERROR_ACCESS_DENIED;
            return nullptr;
        }
        FolderGuard guard(folder);
        if (!guard.Held()) {
            *error = ERROR_ACCESS_DENIED;
            return nullptr;
        }
        const std::string base = folder + "/" + FileNameForMutex(name);
        const std::string existsPath = base + ".mutex";
        const std::string ownerPath = base + ".owner";
        // Closes what was opened when a step fails (the guard is still held, so no final-close work).
        struct Fds {
            int exists = -1;
            int owner = -1;
            ~Fds()
            {
                if (owner >= 0) ::close(owner);
                if (exists >= 0) ::close(exists);
            }
        } fds;
        fds.exists = ::open(existsPath.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | (create ? O_CREAT : 0), 0600);
        if (fds.exists < 0) {
            *error = (!create && errno == ENOENT) ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED;
            return nullptr;
        }
        bool existed = false;
        if (FlockRetry(fds.exists, LOCK_EX | LOCK_NB) == 0) {
            if (!create) {
                // Left behind by a process that ended: nobody has the mutex open.
                ::unlink(existsPath.c_str());
                ::unlink(ownerPath.c_str());
                *error = ERROR_FILE_NOT_FOUND;
                return nullptr;
            }
        } else if (errno == EWOULDBLOCK) {
            existed = true;
        } else {
            *error = ERROR_ACCESS_DENIED;
            return nullptr;
        }
        // Under the guard nobody else can be between the exclusive and the shared lock.
        if (FlockRetry(fds.exists, LOCK_SH) != 0) {
            *error = ERROR_ACCESS_DENIED;
            return nullptr;
        }
        fds.owner = ::open(ownerPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fds.owner < 0) {
            *error = ERROR_ACCESS_DENIED;
            return nullptr;
        }
        std::unique_ptr<SharedMutexFiles> files(new (std::nothrow) SharedMutexFiles);
        if (!files) {
            *error = ERROR_NOT_ENOUGH_MEMORY;
            return nullptr;
        }
        files->m_existsPath = existsPath;
        files->m_ownerPath = ownerPath;
        files->m_existsFd = std::exchange(fds.exists, -1);
        files->m_ownerFd = std::exchange(fds.owner, -1);
        if (!existed) {
            files->WriteState('0');  // a new mutex is not abandoned, whatever an old file said
        }
        *existedElsewhere = existed;
        return files;
    }

    ~SharedMutexFiles()
    {
        FolderGuard guard(MutexFolder());
        if (m_ownerLocked) {
            FlockRetry(m_ownerFd, LOCK_UN);
        }
        if (guard.Held() && m_existsFd >= 0 && FlockRetry(m_existsFd, LOCK_EX | LOCK_NB) == 0) {
            ::unlink(m_existsPath.c_str());
            ::unlink(m_ownerPath.c_str());
        }
        if (m_ownerFd >= 0) ::close(m_ownerFd);
        if (m_existsFd >= 0) ::close(m_existsFd);
    }

    bool OwnerLocked() const { return m_ownerLocked; }

    // Takes the ownership lock without waiting; remembers whether the last owner abandoned it.
    bool TryLockOwner()
    {
        if (m_ownerLocked) {
            return true;
        }
        if (FlockRetry(m_ownerFd, LOCK_EX | LOCK_NB) != 0) {
            return false;
        }
        char state = '0';
        m_abandonedOnLock = ::pread(m_ownerFd, &state, 1, 0) == 1 && state == '1';
        m_ownerLocked = true;
        return true;
    }

    // Ownership taken: returns whether the previous owner abandoned the mutex.
    bool CommitOwner()
    {
        WriteState('1');
        return m_abandonedOnLock;
    }

    // Gives the lock up; a proper release clears the owned mark, an abandonment leaves it.
    void UnlockOwner(bool properRelease)
    {
        if (!m_ownerLocked) {
            return;
        }
        if (properRelease) {
            WriteState('0');
        }
        FlockRetry(m_ownerFd, LOCK_UN);
        m_ownerLocked = false;
    }

private:
    SharedMutexFiles() = default;

    void WriteState(char state)
    {
        if (::pwrite(m_ownerFd, &state, 1, 0) != 1) {
            std::fprintf(stderr, "wren: cannot write mutex state %s (errno %d)\n", m_ownerPath.c_str(), errno);
        }
    }

    std::string m_existsPath;
    std::string m_ownerPath;
    int m_existsFd = -1;
    int m_ownerFd = -1;
    bool m_ownerLocked = false;
    bool m_abandonedOnLock = false;
};

class MutexObject final : public KernelObject, public std::enable_shared_from_this<MutexObject> {
public:
    explicit MutexObject(std::unique_ptr<SharedMutexFiles> shared = nullptr)
        : KernelObject(ObjectKind::Mutex), m_shared(std::move(shared))
    {}

    bool CanAcquire(DWORD threadId) override
    {
        if (m_owner == threadId) {
            return true;
        }
        if (m_owner != 0) {
            return false;
        }
        return !m_shared || m_shared->TryLockOwner();
    }

    bool Acquire(DWORD threadId) override
    {
        if (m_owner == threadId) {
            ++m_count;
            return false;
        }
        m_owner = threadId;
        m_count = 1;
        bool abandoned = std::exchange(m_abandoned, false);
        if (m_shared) {
            abandoned = m_shared->CommitOwner() || abandoned;
        }
        RememberOwnership();
        return abandoned;
    }

    void CancelProbe() override
    {
        if (m_owner == 0 && m_shared) {
            m_shared->UnlockOwner(false);
        }
    }

    bool NeedsPolling() const override { return m_shared != nullptr; }

    bool Release(DWORD threadId)
    {
        if (m_owner != threadId || m_count == 0) {
            return false;
        }
        if (--m_count == 0) {
            m_owner = 0;
            if (m_shared) {
                m_shared->UnlockOwner(true);
            }
            ForgetOwnership();
        }
        return true;
    }

    void AbandonBy(DWORD threadId)
    {
        if (m_owner != threadId) {
            return;
        }
        m_owner = 0;
        m_count = 0;
        m_abandoned = true;
        if (m_shared) {
            m_shared->UnlockOwner(false);
        }
    }

private:
    using OwnedList = std::vector<std::weak_ptr<MutexObject>>;

    // Adds the mutex to the calling thread's list, which its end abandons. Under Lock(); the list
    // is the calling thread's own.
    void RememberOwnership()
    {
        auto list = std::static_pointer_cast<OwnedList>(GetThreadSlot(ThreadSlot::OwnedMutexes));
        if (!list) {
            list = std::make_shared<OwnedList>();
            if (!SetThreadSlot(ThreadSlot::OwnedMutexes, list)) {
                return;
            }
            const DWORD self = CurrentThreadId();
            AtCurrentThreadExit(kExitOrderMutexes, [list, self] { AbandonAll(*list, self); });
        }
        std::erase_if(*list, [&](const std::weak_ptr<MutexObject>& w) { return w.expired(); });
        list->push_back(weak_from_this());
    }
    // Takes the mutex out of the calling thread's list once it no longer owns it. Under Lock().
    void ForgetOwnership()
    {
        auto list = std::static_pointer_cast<OwnedList>(GetThreadSlot(ThreadSlot::OwnedMutexes));
        if (!list) return;
        std::erase_if(*list, [&](const std::weak_ptr<MutexObject>& w) {
            const auto m = w.lock();
            return !m || m.get() == this;
        });
    }

    static void AbandonAll(OwnedList& list, DWORD self)
    {
        std::vector<std::shared_ptr<MutexObject>> held;  // released after the locks
        WakeList wakes;
        for (const auto& w : list) {
            if (auto m = w.lock()) {
                std::lock_guard<std::mutex> lock(m->Lock());
                m->AbandonBy(self);
                m->Waiters().WakeAll(wakes);
                held.push_back(std::move(m));
            }
        }
        list.clear();
    }

    DWORD m_owner = 0;
    unsigned m_count = 0;
    bool m_abandoned = false;
    std::unique_ptr<SharedMutexFiles> m_shared;
};

// Named objects: the mutex found in this process or another one, or a new one.
HANDLE OpenNamedMutex(const std::wstring& name, bool create, bool initialOwner)
{
    if (name.size() > MAX_PATH) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return nullptr;
    }
    auto make = [&](DWORD* error) -> ObjectPtr {
        bool elsewhere = false;
        auto files = SharedMutexFiles::Open(name, create, &elsewhere, error);
        if (!files) {
            return nullptr;
        }
        *error = elsewhere ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS;
        return std::make_shared<MutexObject>(std::move(files));
    };
    const NamedOpenResult r = OpenOrCreateNamed(name, ObjectKind::Mutex, make);
    if (r.handle == nullptr) {
        SetLastError(r.error);
        return nullptr;
    }
    if (create && initialOwner && !r.existed) {
        auto mutex = ObjectFromHandleAs<MutexObject>(r.handle, ObjectKind::Mutex);
        std::lock_guard<std::mutex> lock(mutex->Lock());
        if (mutex->CanAcquire(CurrentThreadId())) {
            mutex->Acquire(CurrentThreadId());
        }
    }
    SetLastError(r.existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return r.handle;
}

}  // namespace
}  // namespace wren::rt

using namespace wren::rt;

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL bInitialOwner, LPCWSTR lpName)
{
    if (lpName != nullptr && *lpName != L'\0') {
        return OpenNamedMutex(lpName, true, bInitialOwner != FALSE);
    }
    auto mutex = std::make_shared<MutexObject>();
    if (bInitialOwner) {
        std::lock_guard<std::mutex> lock(mutex->Lock());
        mutex->Acquire(CurrentThreadId());
    }
    SetLastError(ERROR_SUCCESS);
    return NewHandle(std::move(mutex));
}

HANDLE OpenMutexW(DWORD, BOOL, LPCWSTR lpName)
{
    if (lpName == nullptr || *lpName == L'\0') {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HANDLE handle = OpenNamedMutex(lpName, false, false);
    if (handle != nullptr) {
        SetLastError(ERROR_SUCCESS);
    }
    return handle;
}

BOOL ReleaseMutex(HANDLE hMutex)
{
    auto mutex = ObjectFromHandleAs<MutexObject>(hMutex, ObjectKind::Mutex);
    if (!mutex) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    WakeList wakes;
    std::lock_guard<std::mutex> lock(mutex->Lock());
    if (!mutex->Release(CurrentThreadId())) {
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    }
    mutex->Waiters().WakeAll(wakes);
    return TRUE;
}
