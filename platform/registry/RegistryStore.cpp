/*
 * Keeps the registry tree in memory in step with one text file shared between processes. Read and
 * Write both call Refresh, which reloads the file when its stamp (identity, size, times, mode) has
 * changed; Write does so under the exclusive file lock, then runs the callback and lets Save
 * replace the file by a rename. m_mutex guards all state within the process and is taken again by
 * the thread that holds it, so it has to be recursive. A batch keeps both the mutex and the file
 * lock from BeginBatch to EndBatch. m_generation rises with each change and tells Visible when its
 * copy with overrides is out of date.
 */
#include "platform/registry/RegistryStore.h"

#include "platform/text/Utf8.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace wren {

std::wstring RegistryFilePath() { return utf8::ToWide(RegistryFileName()); }

// The environment is looked at on each call, so a changed variable takes effect at the next
// Refresh. XDG_CONFIG_HOME counts only as an absolute path: "/x" gives /x/wren/registry, while "x"
// is passed over in favour of HOME, and then the password entry.
std::string RegistryFileName()
{
    if (const char* path = std::getenv("WREN_REGISTRY"); path != nullptr && *path != '\0') return path;
    std::string base;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || *home == '\0') {
            const passwd* entry = getpwuid(getuid());
            home = entry != nullptr ? entry->pw_dir : "/";
        }
        base = std::string(home) + "/.config";
    }
    return base + "/wren/registry";
}

}  // namespace wren

namespace wren::registry {

namespace {

// Integer twins of the HKEY_* macros, which are pointer casts and so cannot be constexpr. The
// numbers must stay equal to those in Registry.h, or Resolve no longer knows the predefined keys.
constexpr ULONG_PTR kClassesRoot = 0x80000000u;
constexpr ULONG_PTR kCurrentUser = 0x80000001u;
constexpr ULONG_PTR kLocalMachine = 0x80000002u;

void LogError(const std::string& text) { std::fprintf(stderr, "wren registry: %s\n", text.c_str()); }

std::string SystemError(int error) { return std::strerror(error); }

// Missing permission and a read-only file system become ERROR_ACCESS_DENIED; anything else, such
// as a full disk, becomes ERROR_CANTWRITE.
LONG WriteErrorOf(int error)
{
    return (error == EACCES || error == EPERM || error == EROFS) ? static_cast<LONG>(ERROR_ACCESS_DENIED)
                                                                 : static_cast<LONG>(ERROR_CANTWRITE);
}

// "/a/b" gives "/a", "/b" gives "/" and a bare "b" gives ".". The last two are where MakeFolders
// stops climbing.
std::string ParentFolder(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// mkdir -p for the folders of the registry file; new folders are private to the user.
bool MakeFolders(const std::string& folder)
{
    struct stat st;
    if (stat(folder.c_str(), &st) == 0) {
        return S_ISDIR(st.st_mode);
    }
    if (folder != "/" && folder != "." && !MakeFolders(ParentFolder(folder))) {
        return false;
    }
    // EEXIST counts as success because another process may create the same folder between the stat
    // and the mkdir.
    return mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

// Seconds and nanoseconds in one number, so two writes within the same second still give different
// stamps.
long long Nanoseconds(const timespec& t) { return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec; }

}  // namespace

// Waits until the lock is granted. The lock sits on a separate file because Save renames a new
// file over the registry: a lock on the registry itself would stay with the replaced file and no
// longer keep others out.
LONG LockFile::Acquire(const std::string& registryPath, int operation)
{
    Release();
    const std::string lockPath = registryPath + ".lock";
    // Only a writer makes folders; a read leaves the disk without them.
    if (operation == LOCK_EX && !MakeFolders(ParentFolder(registryPath))) {
        const int error = errno;
        LogError("cannot create the folder of " + registryPath + ": " + SystemError(error));
        return WriteErrorOf(error);
    }
    m_fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // flock needs no write access, so a reader that may not create or write the lock file can
    // still share it.
    if (m_fd < 0 && operation == LOCK_SH) {
        m_fd = open(lockPath.c_str(), O_RDONLY | O_CLOEXEC);
    }
    if (m_fd < 0) {
        const int error = errno;
        LogError("cannot open " + lockPath + ": " + SystemError(error));
        return operation == LOCK_EX ? WriteErrorOf(error) : static_cast<LONG>(ERROR_CANTREAD);
    }
    // A signal can interrupt the wait, which is then simply started again. errno is copied before
    // logging because the logging calls may change it.
    while (flock(m_fd, operation) != 0) {
        if (errno != EINTR) {
            const int error = errno;
            LogError("cannot lock " + lockPath + ": " + SystemError(error));
            Release();
            return operation == LOCK_EX ? static_cast<LONG>(ERROR_CANTWRITE) : static_cast<LONG>(ERROR_CANTREAD);
        }
    }
    return ERROR_SUCCESS;
}

// May be called at any time, also with nothing held, as Acquire does at its start.
void LockFile::Release()
{
    if (m_fd >= 0) {
        close(m_fd);  // drops the flock
        m_fd = -1;
    }
}

Store& Store::Instance()
{
    // Never destroyed: handles and reads stay valid while other modules' static destructors run.
    static Store* const instance = new Store();
    return *instance;
}

// Handle values only go up in steps of 4 and a closed one is not handed out again, so a stale
// handle fails in Resolve and does not reach some other key.
HKEY Store::OpenHandle(KeyRef ref)
{
    std::lock_guard lock(m_mutex);
    const ULONG_PTR value = m_nextHandle;
    m_nextHandle += 4;
    m_handles.emplace(value, std::move(ref));
    return reinterpret_cast<HKEY>(value);
}

// Copies the entry out, so the caller can go on without the mutex even if another thread closes
// the handle. Predefined keys skip the table and come with an empty path and full access.
bool Store::Resolve(HKEY key, KeyRef& ref)
{
    const auto value = reinterpret_cast<ULONG_PTR>(key);
    if (value == kClassesRoot || value == kCurrentUser || value == kLocalMachine) {
        ref.root = value == kClassesRoot   ? Root::ClassesRoot
                   : value == kCurrentUser ? Root::CurrentUser
                                           : Root::LocalMachine;
        ref.path.clear();
        ref.access = KEY_ALL_ACCESS;
        return true;
    }
    std::lock_guard lock(m_mutex);
    const auto it = m_handles.find(value);
    if (it == m_handles.end()) return false;
    ref = it->second;
    return true;
}

bool Store::CloseHandle(HKEY key)
{
    std::lock_guard lock(m_mutex);
    return m_handles.erase(reinterpret_cast<ULONG_PTR>(key)) == 1;
}

// The caller holds m_mutex. exclusiveHeld says that this process already has the exclusive file
// lock; a shared lock taken through another descriptor would then wait for that lock forever.
LONG Store::Refresh(bool exclusiveHeld)
{
    const std::wstring path = RegistryFilePath();
    if (path != m_path) {
        m_path = path;
        m_loaded = false;
    }
    const std::string file = utf8::FromWide(m_path);
    struct stat st;
    if (stat(file.c_str(), &st) != 0) {
        const int error = errno;
        if (error != ENOENT && error != ENOTDIR) {
            LogError("cannot read " + file + ": " + SystemError(error));
            return ERROR_CANTREAD;
        }
        // A missing file reads as an empty registry. The tree is cleared only on the change to
        // this state, so repeated reads do not raise m_generation and the copy in Visible stays
        // usable.
        if (!m_loaded || m_stamp.exists) {
            m_tree.Clear();
            ++m_generation;
            m_stamp = Stamp{};
            m_corrupt = false;
            m_legacy = false;
            m_loaded = true;
        }
        return ERROR_SUCCESS;
    }
    const Stamp seen{true,      st.st_dev, st.st_ino, st.st_size, Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim),
                     st.st_mode};
    // Nothing changed since the last load. The verdict on a corrupt file is remembered as well, so
    // it is not parsed and logged again at each call.
    if (m_loaded && seen == m_stamp) {
        return m_corrupt ? ERROR_REGISTRY_CORRUPT : ERROR_SUCCESS;
    }

    LockFile shared;
    if (!exclusiveHeld) {
        (void)shared.Acquire(file, LOCK_SH);  // a reader that cannot lock still reads a whole file: writers rename
    }
    // If opening or reading fails below, this stays false and the next call tries again without
    // trusting the old stamp.
    m_loaded = false;
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT) {
            return Refresh(exclusiveHeld);  // removed meanwhile
        }
        LogError("cannot open " + file + ": " + SystemError(error));
        return ERROR_CANTREAD;
    }
    std::string text;
    struct stat opened;
    bool ok = fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode);
    int error = ok ? 0 : (errno != 0 ? errno : EINVAL);
    if (ok) {
        char buffer[65536];
        while (true) {
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n > 0) {
                text.append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0) {
                break;
            } else if (errno != EINTR) {
                ok = false;
                error = errno;
                break;
            }
        }
    }
    if (!ok) {
        close(fd);
        LogError("cannot read " + file + ": " + SystemError(error));
        return ERROR_CANTREAD;
    }
    Hold(fd);
    // The stamp comes from the opened descriptor and not from the first stat, since the file may
    // have been replaced in between; it has to describe the bytes that were parsed.
    m_stamp = Stamp{true,
                    opened.st_dev,
                    opened.st_ino,
                    opened.st_size,
                    Nanoseconds(opened.st_mtim),
                    Nanoseconds(opened.st_ctim),
                    opened.st_mode};
    m_loaded = true;
    std::string problem;
    m_corrupt = !ParseRegistryText(text, m_tree, problem, &m_legacy);
    ++m_generation;
    // Returning an error here is also what protects the file: Write gives up before its callback
    // and before Save.
    if (m_corrupt) {
        LogError("the registry file " + file + " cannot be read, " + problem +
                 "; it is left untouched until it is mended or removed");
        return ERROR_REGISTRY_CORRUPT;
    }
    return ERROR_SUCCESS;
}

// Needs the exclusive lock, as all writers share the one temporary name. The new text is written
// and flushed beside the registry and then renamed over it, so readers and a crash meet either the
// whole old file or the whole new one.
LONG Store::Save()
{
    const std::string file = utf8::FromWide(m_path);
    const std::string temporary = file + ".tmp";
    const std::string text = FormatRegistryText(m_tree);
    // The mask drops the file type bits: 0100640 becomes 0640. A first file is open to the user
    // alone.
    const mode_t mode = m_stamp.exists ? (m_stamp.mode & 07777) : 0600;

    auto fail = [&](const std::string& what, int error) {
        LogError(what + " " + temporary + ": " + SystemError(error));
        unlink(temporary.c_str());
        m_loaded = false;  // memory is ahead of the file: read the file again next time
        return WriteErrorOf(error);
    };
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return fail("cannot create", errno);
    // Set explicitly because the mode given to open is cut by the umask and ignored for a
    // temporary file that is already there.
    if (fchmod(fd, mode) != 0) {
        const int error = errno;
        close(fd);
        return fail("cannot set the mode of", error);
    }
    std::size_t written = 0;
    // write may take only part of the data: with 100 bytes and a result of 60, the next round
    // writes the 40 bytes from offset 60.
    while (written < text.size()) {
        const ssize_t n = write(fd, text.data() + written, text.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            close(fd);
            return fail("cannot write", error);
        }
        written += static_cast<std::size_t>(n);
    }
    if (fsync(fd) != 0) {
        const int error = errno;
        close(fd);
        return fail("cannot flush", error);
    }
    if (close(fd) != 0) return fail("cannot close", errno);
    if (rename(temporary.c_str(), file.c_str()) != 0) return fail("cannot rename", errno);
    // Flushing the folder makes the rename itself last through a crash. A failure is ignored
    // because the new file is already in place.
    if (const int folder = open(ParentFolder(file).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); folder >= 0) {
        (void)fsync(folder);
        close(folder);
    }
    struct stat st;
    const int saved = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    // The data is saved by now, so failing to look at the file again is no error; it only forces a
    // reload next time. Otherwise the new stamp keeps the next Refresh from reading back what was
    // just written.
    if (saved < 0 || fstat(saved, &st) != 0) {
        if (saved >= 0) close(saved);
        m_loaded = false;
        return ERROR_SUCCESS;
    }
    Hold(saved);
    m_stamp =
        Stamp{true, st.st_dev, st.st_ino, st.st_size, Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim), st.st_mode};
    m_loaded = true;
    m_corrupt = false;
    m_legacy = false;
    return ERROR_SUCCESS;
}

void Store::Migrate()
{
    // A stamp equal to the one already tried means the rewrite failed before, so a read-only file
    // does not cost an attempt at each read.
    if (m_stamp == m_unmigratable) return;
    m_unmigratable = m_stamp;  // tried once for this file; a failure is logged once
    const std::string file = utf8::FromWide(m_path);
    LockFile exclusive;
    if (exclusive.Acquire(file, LOCK_EX) != ERROR_SUCCESS) return;
    // Checked again under the exclusive lock, as another process may have rewritten the file while
    // this one waited.
    if (Refresh(true) != ERROR_SUCCESS || !m_legacy) return;
    if (Save() == ERROR_SUCCESS) {
        LogError("the registry file " + file + " was written anew in the present format");
    }
}

// Keeps the loaded file open until the next one is. While it is open its inode number cannot be
// given to a new file, so a replacement is sure to show a different stamp.
void Store::Hold(int fd)
{
    if (m_heldFile >= 0) close(m_heldFile);
    m_heldFile = fd;
}

// The callback runs with the mutex held and must not keep pointers into the tree, which a later
// refresh replaces.
LONG Store::Read(const std::function<LONG(const Tree&)>& fn)
{
    std::lock_guard lock(m_mutex);
    // Inside a batch the tree may be ahead of the file and the file is locked, so it is used as it
    // is; reads then see the batch's own changes.
    if (m_batchDepth == 0) {
        if (const LONG result = Refresh(false); result != ERROR_SUCCESS) {
            return result;
        }
        if (m_legacy) {
            Migrate();  // a file that cannot be written anew is still read
            // Needed again because a failed rewrite marks the tree as not loaded.
            if (const LONG result = Refresh(false); result != ERROR_SUCCESS) {
                return result;
            }
        }
    }
    return fn(m_overrides.empty() ? m_tree : Visible());
}

// Builds a second tree with the overrides laid over it, so that m_tree, which Save writes, never
// contains them.
const Tree& Store::Visible()
{
    if (m_visibleGeneration == m_generation) return m_visible;
    CopyTree(m_tree, m_visible);
    for (const Override& override : m_overrides) {
        // Only a key the file holds shows the value: an override makes no key.
        Key* key = &m_visible.RootKey(override.root);
        for (std::size_t i = 0; i < override.path.size() && key != nullptr; ++i) {
            key = key->FindSubkey(override.path[i]);
        }
        if (key == nullptr) continue;
        if (Value* existing = key->FindValue(override.value.name)) {
            *existing = override.value;
        } else {
            key->values.push_back(override.value);
        }
    }
    // Set last: if copying throws, the old number remains and the next read builds the copy again.
    m_visibleGeneration = m_generation;
    return m_visible;
}

void Store::SetOverride(Root root, std::vector<std::wstring> path, Value value)
{
    std::lock_guard lock(m_mutex);
    // Paths are stored folded so that ClearOverride need fold only the path it is given.
    for (std::wstring& part : path) part = FoldCase(part);
    // Removing an earlier entry first leaves one override for each key and name.
    ClearOverride(root, path, value.name);
    m_overrides.push_back(Override{root, std::move(path), std::move(value)});
    ++m_generation;
}

void Store::ClearOverride(Root root, const std::vector<std::wstring>& path, std::wstring_view name)
{
    std::lock_guard lock(m_mutex);
    const std::wstring folded = FoldCase(name);
    std::erase_if(m_overrides, [&](const Override& override) {
        if (override.root != root || override.path.size() != path.size() || FoldCase(override.value.name) != folded) {
            return false;
        }
        for (std::size_t i = 0; i < path.size(); ++i) {
            if (override.path[i] != FoldCase(path[i])) return false;
        }
        return true;
    });
    // Raised even when nothing matched; the cost is one extra rebuild in Visible.
    ++m_generation;
}

// The callback must set changed when it alters the tree, or the change stays in memory and is lost
// at the next reload.
LONG Store::Write(const std::function<LONG(Tree&, bool& changed)>& fn)
{
    std::lock_guard lock(m_mutex);
    bool changed = false;
    // The batch already holds the file lock, so the change is only noted here and EndBatch saves
    // it.
    if (m_batchDepth > 0) {
        const LONG result = fn(m_tree, changed);
        m_dirty = m_dirty || changed;
        if (changed) ++m_generation;
        return result;
    }
    LockFile exclusive;
    const std::wstring path = RegistryFilePath();
    // The lock comes before the refresh. In the other order another process could write in
    // between, and Save would overwrite its change.
    if (const LONG result = exclusive.Acquire(utf8::FromWide(path), LOCK_EX); result != ERROR_SUCCESS) {
        return result;
    }
    if (const LONG result = Refresh(true); result != ERROR_SUCCESS) {
        return result;
    }
    const LONG result = fn(m_tree, changed);
    if (changed) ++m_generation;
    // A file in an earlier format is rewritten even when the callback changed nothing. A failed
    // save replaces the callback's result.
    if (changed || m_legacy) {
        if (const LONG saved = Save(); saved != ERROR_SUCCESS) {
            return saved;
        }
    }
    return result;
}

LONG Store::BeginBatch()
{
    // On success the mutex stays locked after the return and EndBatch unlocks it, once per nesting
    // level. On failure it is unlocked here and no EndBatch may follow.
    m_mutex.lock();
    if (m_batchDepth == 0) {
        LONG result = ERROR_SUCCESS;
        // An exception leaving this function would keep the mutex locked for good, so it becomes
        // an error code.
        try {
            result = m_batchLock.Acquire(utf8::FromWide(RegistryFilePath()), LOCK_EX);
            if (result == ERROR_SUCCESS) {
                result = Refresh(true);
            }
        } catch (...) {
            result = ERROR_NOT_ENOUGH_MEMORY;
        }
        if (result != ERROR_SUCCESS) {
            m_batchLock.Release();
            m_mutex.unlock();
            return result;
        }
        m_dirty = m_legacy;  // an earlier format is written anew with the batch
        m_abandoned = false;
    }
    ++m_batchDepth;
    return ERROR_SUCCESS;
}

LONG Store::EndBatch(bool save)
{
    LONG result = ERROR_SUCCESS;
    // One abandoned level spoils the whole batch: if the inner of two is abandoned, depth goes
    // from 2 to 1 and the flag stays, so the outer Commit drops everything too.
    m_abandoned = m_abandoned || !save;
    if (--m_batchDepth == 0) {
        if (m_abandoned) {
            // The tree still holds the dropped changes; the next Refresh replaces it with the
            // file's content.
            m_loaded = false;  // read the file again
        } else if (m_dirty) {
            try {
                result = Save();
            } catch (...) {
                m_loaded = false;
                result = ERROR_NOT_ENOUGH_MEMORY;
            }
        }
        m_dirty = false;
        m_abandoned = false;
        // Released only after the save, so no other process can write between the batch's refresh
        // and its save.
        m_batchLock.Release();
    }
    m_mutex.unlock();
    return result;
}

}  // namespace wren::registry

namespace wren {

// A failed open is only remembered here and returned by Commit. Writes made meanwhile are then
// saved one by one, as no batch is open.
RegistryWriteBatch::RegistryWriteBatch() : m_openResult(registry::Store::Instance().BeginBatch()) {}

RegistryWriteBatch::~RegistryWriteBatch()
{
    if (!m_done) {
        if (const LONG result = Commit(); result != ERROR_SUCCESS) {
            registry::LogError("a batch of registry writes was not saved, error " + std::to_string(result));
        }
    }
}

LONG RegistryWriteBatch::Commit()
{
    if (m_done) return m_openResult;
    // Set before EndBatch so that the destructor or a second Commit does not close the batch
    // twice. A repeated call returns the first result; for an inner batch, success means only that
    // the changes are collected.
    m_done = true;
    if (m_openResult != ERROR_SUCCESS) return m_openResult;
    m_openResult = registry::Store::Instance().EndBatch(true);
    return m_openResult;
}

void RegistryWriteBatch::Abandon()
{
    if (m_done) return;
    m_done = true;
    // A batch that failed to open holds no lock, so there is nothing to end.
    if (m_openResult == ERROR_SUCCESS) {
        (void)registry::Store::Instance().EndBatch(false);
    }
}

}  // namespace wren
