/*
 * Implements IStream over a byte vector held in a shared Buffer. A stream and its clones point to
 * the same Buffer, so a write through one is seen by the others, while each has its own
 * m_position; the Buffer's mutex guards both the bytes and the positions. Read, Write and CopyTo
 * move the position, which may lie past the end of the bytes. The free functions wrap a byte
 * vector in such a stream, or collect the bytes of any seekable IStream.
 */
#include "platform/persist/MemoryStream.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// CopyTo moves data in pieces of this size, so that no lock is held while the target writes.
constexpr ULONGLONG kCopyChunk = 64 * 1024;

}  // namespace

// The vector is taken by value and moved into the buffer, so a caller that passes a temporary pays
// for no copy.
CComPtr<CComObject<MemoryStream>> MemoryStream::Create(std::vector<BYTE> bytes)
{
    auto buffer = std::make_shared<Buffer>();
    buffer->bytes = std::move(bytes);
    return MakeComObject<MemoryStream>(std::move(buffer), ULONGLONG{0});
}

std::vector<BYTE> MemoryStream::Bytes() const
{
    std::lock_guard<std::mutex> guard(m_buffer->lock);
    return m_buffer->bytes;
}

STDMETHODIMP MemoryStream::Read(void* pv, ULONG cb, ULONG* pcbRead)
{
    if (pcbRead != nullptr) *pcbRead = 0;
    if (pv == nullptr && cb != 0) return STG_E_INVALIDPOINTER;
    ULONG count = 0;
    {
        std::lock_guard<std::mutex> guard(m_buffer->lock);
        const std::vector<BYTE>& bytes = m_buffer->bytes;
        // The position can lie past the end, for instance after a clone shrank the buffer. Then
        // count stays 0, and the unsigned subtraction below is not reached.
        if (m_position < bytes.size()) {
            count = static_cast<ULONG>(std::min<ULONGLONG>(cb, bytes.size() - m_position));
            std::memcpy(pv, bytes.data() + m_position, count);
            m_position += count;
        }
    }
    if (pcbRead != nullptr) *pcbRead = count;
    // A short read is a success code: with 10 bytes, position 8 and cb 4, the caller gets 2 bytes
    // and S_FALSE. Callers that need all of cb must check the count.
    return count < cb ? S_FALSE : S_OK;
}

STDMETHODIMP MemoryStream::Write(const void* pv, ULONG cb, ULONG* pcbWritten)
{
    if (pcbWritten != nullptr) *pcbWritten = 0;
    if (pv == nullptr && cb != 0) return STG_E_INVALIDPOINTER;
    if (cb == 0) return S_OK;
    {
        std::lock_guard<std::mutex> guard(m_buffer->lock);
        std::vector<BYTE>& bytes = m_buffer->bytes;
        // The first test keeps the subtraction from wrapping. A write that would cross the limit
        // is refused whole, with neither bytes nor position changed.
        if (m_position > kMaxSize || cb > kMaxSize - m_position) return STG_E_MEDIUMFULL;
        const ULONGLONG end = m_position + cb;
        if (end > bytes.size()) {
            try {
                // The resize also fills any gap with zeros: writing 3 bytes at position 10 of a
                // 4-byte stream makes it 13 bytes long, with bytes 4 to 9 zero.
                bytes.resize(static_cast<std::size_t>(end));
            } catch (const std::bad_alloc&) {
                return STG_E_MEDIUMFULL;
            }
        }
        std::memcpy(bytes.data() + m_position, pv, cb);
        m_position = end;
    }
    if (pcbWritten != nullptr) *pcbWritten = cb;
    return S_OK;
}

STDMETHODIMP MemoryStream::Seek(LARGE_INTEGER dlibMove, DWORD dwOrigin, ULARGE_INTEGER* plibNewPosition)
{
    // Held across the call so that the size used for the target cannot be changed by a clone
    // meanwhile.
    std::lock_guard<std::mutex> guard(m_buffer->lock);
    const HRESULT hr = SeekTarget(m_position, m_buffer->bytes.size(), dlibMove, dwOrigin, &m_position);
    if (SUCCEEDED(hr) && plibNewPosition != nullptr) plibNewPosition->QuadPart = m_position;
    return hr;
}

STDMETHODIMP MemoryStream::SetSize(ULARGE_INTEGER libNewSize)
{
    if (libNewSize.QuadPart > kMaxSize) return STG_E_MEDIUMFULL;
    std::lock_guard<std::mutex> guard(m_buffer->lock);
    try {
        // Growing adds zero bytes. No position is adjusted, neither this stream's nor a clone's,
        // so after shrinking a position may be past the end.
        m_buffer->bytes.resize(static_cast<std::size_t>(libNewSize.QuadPart));
    } catch (const std::bad_alloc&) {
        return STG_E_MEDIUMFULL;
    }
    return S_OK;
}

// Alternates between copying a piece out under the lock and writing it to pstm without the lock.
// This matters when pstm is a clone of this stream: its Write takes the same non-recursive mutex.
// The position advances by what was read, even if the target then fails or takes less.
STDMETHODIMP MemoryStream::CopyTo(IStream* pstm, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead, ULARGE_INTEGER* pcbWritten)
{
    if (pcbRead != nullptr) pcbRead->QuadPart = 0;
    if (pcbWritten != nullptr) pcbWritten->QuadPart = 0;
    if (pstm == nullptr) return STG_E_INVALIDPOINTER;
    ULONGLONG totalRead = 0;
    ULONGLONG totalWritten = 0;
    HRESULT hr = S_OK;
    std::vector<BYTE> chunk;
    try {
        // Reserving the largest piece up front means the assign in the loop never has to allocate,
        // so no exception can arise there.
        chunk.reserve(static_cast<std::size_t>(std::min(kCopyChunk, cb.QuadPart)));
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    while (totalRead < cb.QuadPart) {
        {
            std::lock_guard<std::mutex> guard(m_buffer->lock);
            const std::vector<BYTE>& bytes = m_buffer->bytes;
            const ULONGLONG available = m_position < bytes.size() ? bytes.size() - m_position : 0;
            // A cb of 150,000 on a long enough stream goes in pieces of 65,536, 65,536 and 18,928.
            const ULONGLONG count = std::min({kCopyChunk, cb.QuadPart - totalRead, available});
            // Reaching the end of the source before cb bytes is not an error; hr keeps S_OK and
            // the totals tell how much was copied.
            if (count == 0) break;
            const BYTE* from = bytes.data() + m_position;
            chunk.assign(from, from + count);
            m_position += count;
        }
        totalRead += chunk.size();
        ULONG written = 0;
        hr = pstm->Write(chunk.data(), static_cast<ULONG>(chunk.size()), &written);
        totalWritten += written;
        if (FAILED(hr)) break;
        // A target may report success yet take only part of the piece; going on would leave a hole
        // in the copy.
        if (written < chunk.size()) {
            hr = STG_E_MEDIUMFULL;
            break;
        }
    }
    if (pcbRead != nullptr) pcbRead->QuadPart = totalRead;
    if (pcbWritten != nullptr) pcbWritten->QuadPart = totalWritten;
    return FAILED(hr) ? hr : S_OK;
}

// Writes go straight to the shared buffer, so there is nothing to commit, and Revert undoes
// nothing.
STDMETHODIMP MemoryStream::Commit(DWORD) { return S_OK; }

STDMETHODIMP MemoryStream::Revert() { return S_OK; }

STDMETHODIMP MemoryStream::LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) { return STG_E_INVALIDFUNCTION; }

STDMETHODIMP MemoryStream::UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) { return STG_E_INVALIDFUNCTION; }

STDMETHODIMP MemoryStream::Stat(STATSTG* pstatstg, DWORD)
{
    if (pstatstg == nullptr) return STG_E_INVALIDPOINTER;
    // Zeroing leaves pwcsName null, so the caller has no name to free whatever flag it passed.
    std::memset(pstatstg, 0, sizeof *pstatstg);
    pstatstg->type = STGTY_STREAM;
    pstatstg->grfMode = STGM_READWRITE;
    std::lock_guard<std::mutex> guard(m_buffer->lock);
    pstatstg->cbSize.QuadPart = m_buffer->bytes.size();
    return S_OK;
}

STDMETHODIMP MemoryStream::Clone(IStream** ppstm)
{
    if (ppstm == nullptr) return STG_E_INVALIDPOINTER;
    *ppstm = nullptr;
    ULONGLONG position = 0;
    {
        std::lock_guard<std::mutex> guard(m_buffer->lock);
        position = m_position;
    }
    // Passing m_buffer shares the bytes rather than copying them; only the position is a snapshot.
    CComPtr<CComObject<MemoryStream>> clone = MakeComObject<MemoryStream>(m_buffer, position);
    if (!clone) return E_OUTOFMEMORY;
    *ppstm = clone.Detach();
    return S_OK;
}

HRESULT CreateStreamOnHGlobal(HGLOBAL hGlobal, BOOL, LPSTREAM* ppstm)
{
    if (ppstm == nullptr) return E_INVALIDARG;
    *ppstm = nullptr;
    if (hGlobal != nullptr) return E_INVALIDARG;
    return CreateStreamOnBytes({}, ppstm);
}

HRESULT CreateStreamOnBytes(const std::vector<BYTE>& bytes, IStream** ppstm)
{
    if (ppstm == nullptr) return E_INVALIDARG;
    *ppstm = nullptr;
    if (bytes.size() > MemoryStream::kMaxSize) return STG_E_MEDIUMFULL;
    // Covers the copy of bytes into Create's parameter as well as the allocation of the buffer.
    try {
        CComPtr<CComObject<MemoryStream>> stream = MemoryStream::Create(bytes);
        if (!stream) return E_OUTOFMEMORY;
        *ppstm = stream.Detach();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

// Finds the size by seeking to the end, reads everything with one Read from the start, then seeks
// back to where the stream was. On failure *bytes is left empty.
HRESULT GetStreamBytes(IStream* stream, std::vector<BYTE>* bytes)
{
    if (stream == nullptr || bytes == nullptr) return E_INVALIDARG;
    bytes->clear();
    ULARGE_INTEGER position{};
    HRESULT hr = stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_CUR, &position);
    if (FAILED(hr)) return hr;
    ULARGE_INTEGER size{};
    hr = stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_END, &size);
    // This bound also keeps the later cast of the size to ULONG from losing bits.
    if (SUCCEEDED(hr) && size.QuadPart > MemoryStream::kMaxSize) hr = E_OUTOFMEMORY;
    if (SUCCEEDED(hr)) hr = stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr);
    if (SUCCEEDED(hr)) {
        try {
            bytes->resize(static_cast<std::size_t>(size.QuadPart));
            ULONG read = 0;
            hr = bytes->empty() ? S_OK : stream->Read(bytes->data(), static_cast<ULONG>(bytes->size()), &read);
            if (SUCCEEDED(hr)) {
                // Drops the tail if Read delivered less than the size promised; a success code
                // such as S_FALSE then becomes S_OK.
                bytes->resize(read);
                hr = S_OK;
            }
        } catch (const std::bad_alloc&) {
            hr = E_OUTOFMEMORY;
        }
    }
    LARGE_INTEGER back{};
    back.QuadPart = static_cast<LONGLONG>(position.QuadPart);
    // Runs even when the reading failed, so the position is put back on that path too. An earlier
    // error takes precedence over one from this seek.
    const HRESULT restored = stream->Seek(back, STREAM_SEEK_SET, nullptr);
    if (FAILED(hr)) {
        bytes->clear();
        return hr;
    }
    return restored;
}
