/*
 * Opens a regular file for reading and presents it as an IStream. OpenFileStream examines the
 * opened descriptor, refuses what is no regular file or is too large, and hands the descriptor to
 * a shared OpenFile, which closes it when the last stream using it goes. Each stream has its own
 * position and lock and reads with pread, so clones share one descriptor without moving each
 * other. Calls that would change the file are refused.
 */
#include "platform/persist/FileStream.h"

#include "platform/com/ComObject.h"
#include "platform/text/Utf8.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace {

// CopyTo moves data in pieces of this size.
constexpr ULONG kFileCopyChunk = 64 * 1024;

// The open file, shared by a stream and its clones; closed with the last of them.
struct OpenFile {
    explicit OpenFile(int descriptor, ULONGLONG bytes) : fd(descriptor), size(bytes) {}
    // The one place that closes the descriptor once an OpenFile exists. Copying is deleted because
    // a second owner would close the same number twice.
    ~OpenFile() { close(fd); }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    const int fd;
    // Both members are const, so streams on different threads read them without a lock.
    const ULONGLONG size;  // at opening
};

// Any thread; each stream keeps its own position under its own lock.
class FileStream : public CComObjectRootEx<CComMultiThreadModel>, public IStream {
public:
    BEGIN_COM_MAP(FileStream)
        COM_INTERFACE_ENTRY(IStream)
        COM_INTERFACE_ENTRY(ISequentialStream)
    END_COM_MAP()

    STDMETHOD(Read)(void* pv, ULONG cb, ULONG* pcbRead) override
    {
        if (pcbRead != nullptr) *pcbRead = 0;
        if (pv == nullptr && cb != 0) return STG_E_INVALIDPOINTER;
        std::lock_guard<std::mutex> guard(m_lock);
        ULONG count = 0;
        // Limits the read to the size at opening. The comparison comes first because the position
        // may lie past the end, where the unsigned subtraction would wrap. With size 10, position
        // 8 and cb 5, wanted is 2.
        const ULONGLONG wanted = m_position < m_file->size ? std::min<ULONGLONG>(cb, m_file->size - m_position) : 0;
        while (count < wanted) {
            // pread takes the offset as an argument and leaves the descriptor's own offset alone,
            // which the clones share. It may return less than asked, hence the loop.
            const ssize_t n = pread(m_file->fd, static_cast<BYTE*>(pv) + count, wanted - count,
                                    static_cast<off_t>(m_position + count));
            // A signal interrupted the call before any data arrived; the same piece is asked for
            // again.
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                // The bytes delivered before the error still count: position and *pcbRead both
                // include them.
                m_position += count;
                if (pcbRead != nullptr) *pcbRead = count;
                return STG_E_READFAULT;
            }
            if (n == 0) break;  // the file shrank
            count += static_cast<ULONG>(n);
        }
        m_position += count;
        if (pcbRead != nullptr) *pcbRead = count;
        // Fewer bytes than asked is S_FALSE, a success code, so callers must look at *pcbRead to
        // notice the end.
        return count < cb ? S_FALSE : S_OK;
    }
    STDMETHOD(Write)(const void*, ULONG, ULONG* pcbWritten) override
    {
        if (pcbWritten != nullptr) *pcbWritten = 0;
        return STG_E_ACCESSDENIED;
    }
    STDMETHOD(Seek)(LARGE_INTEGER dlibMove, DWORD dwOrigin, ULARGE_INTEGER* plibNewPosition) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        const HRESULT hr = SeekTarget(m_position, m_file->size, dlibMove, dwOrigin, &m_position);
        if (SUCCEEDED(hr) && plibNewPosition != nullptr) plibNewPosition->QuadPart = m_position;
        return hr;
    }
    STDMETHOD(SetSize)(ULARGE_INTEGER) override { return STG_E_ACCESSDENIED; }
    STDMETHOD(CopyTo)(IStream* pstm, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead, ULARGE_INTEGER* pcbWritten) override
    {
        if (pcbRead != nullptr) pcbRead->QuadPart = 0;
        if (pcbWritten != nullptr) pcbWritten->QuadPart = 0;
        if (pstm == nullptr) return STG_E_INVALIDPOINTER;
        // The buffer is no larger than the request, and empty when cb is 0, in which case the loop
        // below does not run.
        std::vector<BYTE> chunk;
        try {
            chunk.resize(static_cast<std::size_t>(std::min<ULONGLONG>(kFileCopyChunk, cb.QuadPart)));
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        ULONGLONG totalRead = 0;
        ULONGLONG totalWritten = 0;
        HRESULT hr = S_OK;
        while (totalRead < cb.QuadPart) {
            ULONG read = 0;
            // A cb of 150000 is copied as 65536, 65536 and 18928 bytes. A cb beyond the end of the
            // file is fine: the loop stops when Read delivers nothing.
            const auto wanted = static_cast<ULONG>(std::min<ULONGLONG>(chunk.size(), cb.QuadPart - totalRead));
            // Read takes m_lock itself and std::mutex is not recursive, so CopyTo must not hold it
            // here. Another thread using this stream can therefore move the position between
            // pieces.
            hr = Read(chunk.data(), wanted, &read);
            totalRead += read;
            if (FAILED(hr) || read == 0) break;
            ULONG written = 0;
            hr = pstm->Write(chunk.data(), read, &written);
            totalWritten += written;
            if (FAILED(hr)) break;
            if (written < read) {
                hr = STG_E_MEDIUMFULL;
                break;
            }
        }
        // The two totals differ when the target fails or takes less than a piece; the source
        // position then stands after what was read, not after what was written.
        if (pcbRead != nullptr) pcbRead->QuadPart = totalRead;
        if (pcbWritten != nullptr) pcbWritten->QuadPart = totalWritten;
        // Turns the S_FALSE of a short last read into S_OK; reaching the end of the file is no
        // failure of the copy.
        return FAILED(hr) ? hr : S_OK;
    }
    // Write refuses everything, so there is nothing to commit or revert.
    STDMETHOD(Commit)(DWORD) override { return S_OK; }
    STDMETHOD(Revert)() override { return S_OK; }
    STDMETHOD(LockRegion)(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    STDMETHOD(UnlockRegion)(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    STDMETHOD(Stat)(STATSTG* pstatstg, DWORD) override
    {
        if (pstatstg == nullptr) return STG_E_INVALIDPOINTER;
        // Clearing the structure leaves the name pointer null, so the caller has no string to free
        // whatever flag it passed.
        std::memset(pstatstg, 0, sizeof *pstatstg);
        pstatstg->type = STGTY_STREAM;
        pstatstg->grfMode = STGM_READ;
        pstatstg->cbSize.QuadPart = m_file->size;
        return S_OK;
    }
    STDMETHOD(Clone)(IStream** ppstm) override
    {
        if (ppstm == nullptr) return STG_E_INVALIDPOINTER;
        *ppstm = nullptr;
        ULONGLONG position = 0;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            position = m_position;
        }
        // The clone starts at the position copied under the lock and shares m_file, so the file is
        // not opened again. Detach passes the reference on to the caller.
        CComPtr<CComObject<FileStream>> clone = MakeComObject<FileStream>(m_file, position);
        if (!clone) return E_OUTOFMEMORY;
        *ppstm = clone.Detach();
        return S_OK;
    }

protected:
    FileStream(std::shared_ptr<OpenFile> file, ULONGLONG position) : m_file(std::move(file)), m_position(position) {}
    ~FileStream() = default;

private:
    const std::shared_ptr<OpenFile> m_file;
    std::mutex m_lock;
    ULONGLONG m_position;  // guarded by m_lock
};

}  // namespace

// The texts are worded to follow "is " in the refusal built by OpenFileStream.
const wchar_t* FileKindName(unsigned mode)
{
    if (S_ISREG(mode)) return L"a regular file";
    if (S_ISDIR(mode)) return L"a directory";
    if (S_ISFIFO(mode)) return L"a FIFO";
    if (S_ISCHR(mode)) return L"a character device";
    if (S_ISBLK(mode)) return L"a block device";
    if (S_ISSOCK(mode)) return L"a socket";
    if (S_ISLNK(mode)) return L"a symbolic link";
    return L"no regular file";
}

HRESULT OpenFileStream(const std::string& path, ULONGLONG maxBytes, IStream** stream, std::wstring* reason)
{
    if (stream == nullptr) return E_INVALIDARG;
    *stream = nullptr;
    auto refuse = [&](HRESULT hr, std::wstring text) {
        if (reason != nullptr) *reason = std::move(text);
        return hr;
    };
    // Without O_NONBLOCK a FIFO would wait here for a writer; a regular file reads the same with it.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        // errno is saved at once, because later calls, such as close further down, may change it.
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR) return refuse(STG_E_FILENOTFOUND, L"does not exist");
        if (error == EACCES || error == EPERM) return refuse(STG_E_ACCESSDENIED, L"cannot be read: permission denied");
        return refuse(STG_E_READFAULT, L"cannot be opened: " + wren::utf8::ToWide(std::strerror(error)));
    }
    struct stat status {};
    // Examines the open descriptor rather than the path, so the answer is about the very file that
    // will be read, even if the path is replaced meanwhile. Up to the creation of OpenFile, each
    // early return has to close fd itself.
    if (fstat(fd, &status) != 0) {
        const int error = errno;
        close(fd);
        return refuse(STG_E_READFAULT, L"cannot be examined: " + wren::utf8::ToWide(std::strerror(error)));
    }
    if (S_ISDIR(status.st_mode)) {
        close(fd);
        return refuse(STG_E_INVALIDFUNCTION, L"is a directory, not a file");
    }
    if (!S_ISREG(status.st_mode)) {
        close(fd);
        return refuse(STG_E_INVALIDFUNCTION,
                      std::wstring(L"is ") + FileKindName(status.st_mode) + L", not a regular file");
    }
    const auto size = static_cast<ULONGLONG>(status.st_size);
    // A file of exactly maxBytes is accepted.
    if (size > maxBytes) {
        close(fd);
        return refuse(STG_E_DOCFILETOOLARGE, L"holds " + std::to_wstring(size) + L" bytes, more than the " +
                                                 std::to_wstring(maxBytes) + L" bytes allowed");
    }
    std::shared_ptr<OpenFile> file;
    try {
        file = std::make_shared<OpenFile>(fd, size);
    } catch (const std::bad_alloc&) {
        close(fd);
        return E_OUTOFMEMORY;
    }
    // OpenFile owns the descriptor from here on, so the failure return below needs no close.
    CComPtr<CComObject<FileStream>> opened = MakeComObject<FileStream>(std::move(file), ULONGLONG{0});
    if (!opened) return E_OUTOFMEMORY;
    *stream = opened.Detach();
    return S_OK;
}
