#pragma once
// The process's copy of the registry file and the open key handles (internal to the registry).
// Any thread: one recursive mutex guards everything; the file is shared with other processes
// through a lock file (shared for reading, exclusive for read-modify-write).

#include "platform/registry/Registry.h"
#include "platform/registry/RegistryTree.h"

#include <sys/types.h>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace wren::registry {

// What an open handle names: a key path below a root, and the rights it was opened with.
struct KeyRef {
    Root root = Root::LocalMachine;
    std::vector<std::wstring> path;
    REGSAM access = 0;
};

// A held flock on "<registry>.lock"; released when destroyed.
class LockFile {
public:
    LockFile() = default;
    ~LockFile() { Release(); }
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

    // LOCK_SH or LOCK_EX. For an exclusive lock the folders of the registry are created first.
    [[nodiscard]] LONG Acquire(const std::string& registryPath, int operation);
    void Release();

private:
    int m_fd = -1;
};

class Store {
public:
    static Store& Instance();

    HKEY OpenHandle(KeyRef ref);
    bool Resolve(HKEY key, KeyRef& ref);
    bool CloseHandle(HKEY key);

    // Runs fn on the current contents of the file.
    LONG Read(const std::function<LONG(const Tree&)>& fn);
    // Runs fn on the current contents under the exclusive lock and writes the file when fn sets
    // changed; inside a batch of this thread only the memory copy changes.
    LONG Write(const std::function<LONG(Tree&, bool& changed)>& fn);

    LONG BeginBatch();
    // save: write what changed; otherwise forget it (an inner batch only forgets with the outer one).
    LONG EndBatch(bool save);

    // Values this process reads in place of the file's (see SetProcessRegistryString); a value of
    // the same key and name replaces the one set before.
    void SetOverride(Root root, std::vector<std::wstring> path, Value value);
    void ClearOverride(Root root, const std::vector<std::wstring>& path, std::wstring_view name);

private:
    struct Stamp {
        bool exists = false;
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        long long mtimeNs = 0;
        long long ctimeNs = 0;
        mode_t mode = 0;
        bool operator==(const Stamp&) const = default;
    };

    Store() = default;
    [[nodiscard]] LONG Refresh(bool exclusiveHeld);
    [[nodiscard]] LONG Save();
    // Writes a file of an earlier format anew in the present one, once per file.
    void Migrate();
    void Hold(int fd);
    // The tree as this process reads it: the file's with the overrides.
    const Tree& Visible();

    struct Override {
        Root root = Root::LocalMachine;
        std::vector<std::wstring> path;  // folded
        Value value;
    };

    std::recursive_mutex m_mutex;
    std::wstring m_path;
    Tree m_tree;
    Stamp m_stamp;
    // The file last read or written, held open so that its inode cannot be reused by a later
    // file: a replaced file then always shows a new inode, whatever its size and times.
    int m_heldFile = -1;
    bool m_loaded = false;
    bool m_corrupt = false;
    bool m_legacy = false;  // the file read is of an earlier format
    Stamp m_unmigratable;   // the file a migration was last tried on
    int m_batchDepth = 0;
    bool m_dirty = false;
    bool m_abandoned = false;
    LockFile m_batchLock;
    std::map<ULONG_PTR, KeyRef> m_handles;
    ULONG_PTR m_nextHandle = 0x10000;
    std::vector<Override> m_overrides;
    // m_tree's changes are counted, so that the visible copy is made again only after one.
    unsigned long long m_generation = 1;
    unsigned long long m_visibleGeneration = 0;
    Tree m_visible;
};

}  // namespace wren::registry
