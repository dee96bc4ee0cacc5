#pragma once
// MemoryStream: a growable stream over memory, what CreateStreamOnHGlobal gives on Windows.

#include "platform/com/ComObject.h"
#include "platform/persist/Stream.h"

#include <memory>
#include <mutex>
#include <vector>

using HGLOBAL = HANDLE;

// Any thread. Clones share the bytes under one lock; each keeps its own seek position.
class MemoryStream : public CComObjectRootEx<CComMultiThreadModel>, public IStream {
public:
    BEGIN_COM_MAP(MemoryStream)
        COM_INTERFACE_ENTRY(IStream)
        COM_INTERFACE_ENTRY(ISequentialStream)
    END_COM_MAP()

    // The size no memory stream grows beyond: writes and SetSize past it are STG_E_MEDIUMFULL.
    static constexpr ULONGLONG kMaxSize = 0x7FFFFFFF;

    // A new stream holding bytes, positioned at its start.
    static CComPtr<CComObject<MemoryStream>> Create(std::vector<BYTE> bytes = {});

    // A copy of everything the stream holds.
    std::vector<BYTE> Bytes() const;

    // ISequentialStream
    STDMETHOD(Read)(void* pv, ULONG cb, ULONG* pcbRead) override;
    STDMETHOD(Write)(const void* pv, ULONG cb, ULONG* pcbWritten) override;
    // IStream
    STDMETHOD(Seek)(LARGE_INTEGER dlibMove, DWORD dwOrigin, ULARGE_INTEGER* plibNewPosition) override;
    STDMETHOD(SetSize)(ULARGE_INTEGER libNewSize) override;
    STDMETHOD(CopyTo)(IStream* pstm, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead, ULARGE_INTEGER* pcbWritten) override;
    STDMETHOD(Commit)(DWORD grfCommitFlags) override;
    STDMETHOD(Revert)() override;
    STDMETHOD(LockRegion)(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType) override;
    STDMETHOD(UnlockRegion)(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType) override;
    STDMETHOD(Stat)(STATSTG* pstatstg, DWORD grfStatFlag) override;
    STDMETHOD(Clone)(IStream** ppstm) override;

protected:
    struct Buffer {
        mutable std::mutex lock;
        std::vector<BYTE> bytes;
    };

    MemoryStream() : MemoryStream(std::make_shared<Buffer>(), 0) {}
    MemoryStream(std::shared_ptr<Buffer> buffer, ULONGLONG position) : m_buffer(std::move(buffer)), m_position(position)
    {}
    ~MemoryStream() = default;

private:
    std::shared_ptr<Buffer> m_buffer;
    ULONGLONG m_position;  // guarded by m_buffer->lock
};

// An empty growable memory stream. hGlobal must be null (there are no global memory handles);
// the memory always belongs to the stream, whatever fDeleteOnRelease says.
HRESULT CreateStreamOnHGlobal(HGLOBAL hGlobal, BOOL fDeleteOnRelease, LPSTREAM* ppstm);

// A memory stream holding a copy of bytes, positioned at its start.
HRESULT CreateStreamOnBytes(const std::vector<BYTE>& bytes, IStream** ppstm);

// Every byte of a seekable stream, from its start; the stream's position is left as it was.
HRESULT GetStreamBytes(IStream* stream, std::vector<BYTE>* bytes);
