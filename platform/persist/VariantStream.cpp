/*
 * Stores VARIANTs and strings on an IStream as little-endian records and reads them back. The
 * exported functions check their pointers, turn std::bad_alloc into E_OUTOFMEMORY and leave the
 * work to the helpers in the unnamed namespace; the string record code serves both the variant and
 * the plain string pair. Except for non-null objects, a writer builds its whole record in memory
 * and hands it over in one Write, so a refused value leaves the stream untouched. A reader notes
 * its starting position first and goes back there when anything fails. DescribeUnreadableVariant
 * depends on that: it looks at the same bytes again to find a reason.
 */
#include "platform/persist/VariantStream.h"

#include "platform/automation/Dispatch.h"
#include "platform/com/ComPtr.h"
#include "platform/persist/LittleEndian.h"
#include "platform/persist/OleStream.h"
#include "platform/persist/Persist.h"
#include "platform/text/Utf16.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

namespace {

constexpr ULONG kTypeWordBytes = 2;
constexpr ULONG kCountBytes = 4;
constexpr ULONG kTerminatorBytes = 2;
using wren::persist::kReadChunk;
// The writer's answer to a text longer than the limit.
constexpr HRESULT kStringTooLong = STG_E_MEDIUMFULL;

// Compares the whole type word, so an object type combined with VT_BYREF or VT_ARRAY does not
// match and takes the text path instead.
bool IsObjectType(VARTYPE vt) { return vt == VT_UNKNOWN || vt == VT_DISPATCH; }

using wren::persist::AppendLittleEndian;
using wren::persist::AppendUtf16;
using wren::persist::LittleEndian;

// Appends the string record of text to out; nothing is appended when it is too long.
[[nodiscard]] HRESULT AppendStringRecord(std::vector<BYTE>& out, BSTR text, ULONG maxBytes)
{
    // A null string is a count of 0 and nothing else, while an empty one is a count of 2 and a
    // terminator. The reader relies on this to tell them apart.
    if (text == nullptr) {
        AppendLittleEndian(out, 0, kCountBytes);
        return S_OK;
    }
    const UINT length = SysStringLen(text);
    // Every character takes at least one code unit: refuse hopeless texts before encoding them.
    if (2ull * length + kTerminatorBytes > maxBytes) return kStringTooLong;
    // out may already hold a type word, so the record's own start is kept for the count and for
    // undoing.
    const std::size_t start = out.size();
    // Holds the place of the count, which is known only after encoding.
    AppendLittleEndian(out, 0, kCountBytes);
    AppendUtf16(out, std::wstring_view(text, length));
    // Three code units give 6 bytes: out has grown by 4 + 6 = 10, and 10 - 4 + 2 = 8 is the count,
    // terminator included.
    const std::uint64_t count = out.size() - start - kCountBytes + kTerminatorBytes;
    // The check above assumed 2 bytes a character, but a surrogate pair takes 4. With a limit of
    // 4, one character beyond U+FFFF passes there (2 + 2) and is refused here (4 + 2 = 6). The
    // resize removes this record only and keeps what the caller had put in out.
    if (count > maxBytes) {
        out.resize(start);
        return kStringTooLong;
    }
    AppendLittleEndian(out, 0, kTerminatorBytes);
    // Fills in the reserved count, lowest byte first: 8 becomes 08 00 00 00. It fits in 4 bytes
    // because it is at most maxBytes.
    for (ULONG i = 0; i < kCountBytes; ++i) out[start + i] = static_cast<BYTE>(count >> (8 * i));
    return S_OK;
}

// A stream may report success and still take fewer bytes, so the count written is compared too.
[[nodiscard]] HRESULT WriteAll(IStream* stream, const std::vector<BYTE>& bytes)
{
    ULONG written = 0;
    const HRESULT hr = stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
    if (FAILED(hr)) return hr;
    return written == bytes.size() ? S_OK : STG_E_MEDIUMFULL;
}

// Reads exactly size bytes: a stream that ends first is E_FAIL.
[[nodiscard]] HRESULT ReadExact(IStream* stream, void* buffer, ULONG size)
{
    ULONG read = 0;
    // A short read can come back as S_FALSE, which FAILED does not catch; only the byte count
    // shows it.
    const HRESULT hr = stream->Read(buffer, size, &read);
    if (FAILED(hr)) return hr;
    return read == size ? S_OK : E_FAIL;
}

// Where a read began, so that a failed read can go back there.
class ReadStart {
public:
    // Keeps the bare pointer without a reference, so the stream must outlive this object; both
    // readers use it only within one call.
    explicit ReadStart(IStream* stream) : m_stream(stream)
    {
        // A move of 0 from the current place changes nothing and reports the position. If the
        // stream cannot do that, Restore does nothing.
        m_known = SUCCEEDED(stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_CUR, &m_position));
    }
    void Restore() const
    {
        if (!m_known) return;
        LARGE_INTEGER target{};
        target.QuadPart = static_cast<LONGLONG>(m_position.QuadPart);
        // The result is ignored so that the caller still returns the error that made it go back.
        m_stream->Seek(target, STREAM_SEEK_SET, nullptr);
    }

private:
    IStream* m_stream;
    ULARGE_INTEGER m_position{};
    bool m_known = false;
};

// On success the caller owns *text, which is null for a count of 0; on failure it is null.
[[nodiscard]] HRESULT ReadStringRecord(IStream* stream, BSTR* text, ULONG maxBytes)
{
    *text = nullptr;
    BYTE countBytes[kCountBytes];
    HRESULT hr = ReadExact(stream, countBytes, kCountBytes);
    if (FAILED(hr)) return hr;
    const auto count = static_cast<ULONG>(LittleEndian(countBytes, kCountBytes));
    if (count == 0) return S_OK;
    // Count 1 is odd and falls out here, so the smallest count that goes on is 2 and subtracting
    // the terminator below cannot go under zero.
    if (count % 2 != 0 || count > maxBytes) return E_FAIL;

    std::vector<BYTE> body;
    // The buffer grows one chunk at a time as bytes arrive. A large count in a short stream
    // therefore fails at the first missing piece instead of claiming all its memory up front.
    while (body.size() < count) {
        const std::size_t done = body.size();
        const ULONG piece = std::min<ULONG>(kReadChunk, count - static_cast<ULONG>(done));
        body.resize(done + piece);
        hr = ReadExact(stream, body.data() + done, piece);
        if (FAILED(hr)) return hr;
    }
    // The last code unit is the terminator. Decoded straight into the string (a pair of surrogates
    // is one character, a lone one U+FFFD), which a text of many megabytes costs once only.
    const std::size_t units = (count - kTerminatorBytes) / 2;
    // Decoding never makes more characters than there are code units, so units is room enough.
    BSTR decoded = SysAllocStringLen(nullptr, static_cast<UINT>(units));
    if (decoded == nullptr) return E_OUTOFMEMORY;
    const auto unitAt = [&](std::size_t i) { return static_cast<char32_t>(LittleEndian(body.data() + 2 * i, 2)); };
    std::size_t length = 0;
    for (std::size_t i = 0; i < units; ++i) {
        const char32_t unit = unitAt(i);
        // The test of i + 1 keeps a high surrogate at the very end from pairing with the
        // terminator.
        if (wren::utf16::IsHighSurrogate(unit) && i + 1 < units && wren::utf16::IsLowSurrogate(unitAt(i + 1))) {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra ++i then skips
            // the low half.
            decoded[length++] = static_cast<OLECHAR>(0x10000 + ((unit - 0xD800) << 10) + (unitAt(i + 1) - 0xDC00));
            ++i;
        } else {
            decoded[length++] = static_cast<OLECHAR>(wren::utf16::IsSurrogate(unit) ? 0xFFFD : unit);
        }
    }
    // Without pairs the allocated length is already right. With one, 3 units become 2 characters,
    // and the string is copied because its stored length would still say 3.
    if (length == units) {
        *text = decoded;
        return S_OK;
    }
    *text = SysAllocStringLen(decoded, static_cast<UINT>(length));
    SysFreeString(decoded);
    return *text != nullptr ? S_OK : E_OUTOFMEMORY;
}

// Only asks for the interfaces and saves nothing, so that WriteVariant can refuse an object before
// its type word is on the stream.
bool CanSaveItself(IUnknown* object)
{
    CComPtr<IPersistStream> persistStream;
    if (SUCCEEDED(object->QueryInterface(&persistStream)) && persistStream) return true;
    CComPtr<IPersistStreamInit> persistStreamInit;
    return SUCCEEDED(object->QueryInterface(&persistStreamInit)) && persistStreamInit;
}

[[nodiscard]] HRESULT WriteVariant(IStream* stream, const VARIANT& value, ULONG maxBytes)
{
    const VARTYPE vt = value.vt;
    std::vector<BYTE> bytes;
    AppendLittleEndian(bytes, vt, kTypeWordBytes);

    if (const int size = static_cast<int>(wren::FixedVariantSize(vt)); size != 0) {
        // Reads the value through the unsigned member of the same width, so the bits go out
        // unchanged for signed, floating and date types too. A VT_I2 of -2 is raw 0xFFFE and is
        // written as 02 00 FE FF.
        std::uint64_t raw = 0;
        switch (size) {
        case 1: raw = value.bVal; break;
        case 2: raw = value.uiVal; break;
        case 4: raw = value.ulVal; break;
        default: raw = value.ullVal; break;
        }
        AppendLittleEndian(bytes, raw, size);
        return WriteAll(stream, bytes);
    }

    if (IsObjectType(vt)) {
        if (value.punkVal == nullptr) {
            // Sixteen zero bytes are CLSID_NULL, which ReadVariant turns back into a null pointer.
            bytes.resize(bytes.size() + sizeof(CLSID), 0);
            return WriteAll(stream, bytes);
        }
        if (!CanSaveItself(value.punkVal)) return E_NOINTERFACE;
        // The object writes itself straight to the stream, so the type word has to go out before
        // it. A failure from here on can leave part of the record behind.
        const HRESULT hr = WriteAll(stream, bytes);
        if (FAILED(hr)) return hr;
        return SaveObjectToStream(value.punkVal, stream);
    }

    HRESULT hr = S_OK;
    if (vt == VT_BSTR) {
        hr = AppendStringRecord(bytes, value.bstrVal, maxBytes);
    } else if (vt == VT_EMPTY) {
        // An empty string, not a null one, so that the record has count 2 and a terminator.
        OLECHAR none = 0;
        BSTR empty = SysAllocStringLen(&none, 0);
        if (empty == nullptr) return E_OUTOFMEMORY;
        hr = AppendStringRecord(bytes, empty, maxBytes);
        SysFreeString(empty);
    } else {
        // Every remaining type, arrays and references included, is stored as text or refused with
        // the conversion's error.
        VARIANT text;
        VariantInit(&text);
        hr = VariantChangeType(&text, &value, VARIANT_NOVALUEPROP, VT_BSTR);
        if (SUCCEEDED(hr) && text.vt != VT_BSTR) hr = DISP_E_TYPEMISMATCH;
        if (SUCCEEDED(hr)) hr = AppendStringRecord(bytes, text.bstrVal, maxBytes);
        VariantClear(&text);
    }
    if (FAILED(hr)) return hr;
    return WriteAll(stream, bytes);
}

// Expects *value to be cleared already: the branches below overwrite its fields without releasing
// anything. After a failure the caller clears it.
[[nodiscard]] HRESULT ReadVariant(IStream* stream, VARIANT* value, ULONG maxBytes)
{
    BYTE typeBytes[kTypeWordBytes];
    HRESULT hr = ReadExact(stream, typeBytes, kTypeWordBytes);
    if (FAILED(hr)) return hr;
    const auto vt = static_cast<VARTYPE>(LittleEndian(typeBytes, kTypeWordBytes));

    if (const int size = static_cast<int>(wren::FixedVariantSize(vt)); size != 0) {
        BYTE payload[8];
        hr = ReadExact(stream, payload, static_cast<ULONG>(size));
        if (FAILED(hr)) return hr;
        const std::uint64_t raw = LittleEndian(payload, size);
        value->vt = vt;
        switch (size) {
        case 1: value->bVal = static_cast<BYTE>(raw); break;
        case 2: value->uiVal = static_cast<USHORT>(raw); break;
        case 4: value->ulVal = static_cast<ULONG>(raw); break;
        default: value->ullVal = raw; break;
        }
        return S_OK;
    }

    if (IsObjectType(vt)) {
        CLSID clsid{};
        hr = ReadClassStm(stream, &clsid);
        if (FAILED(hr)) return hr;
        IUnknown* object = nullptr;
        if (clsid != CLSID_NULL) {
            // The interface asked for has to match the type word, since users of a VT_DISPATCH
            // value call it as IDispatch. The reference obtained passes to *value.
            const IID& iid = vt == VT_DISPATCH ? IID_IDispatch : IID_IUnknown;
            hr = LoadObjectFromStream(stream, clsid, iid, reinterpret_cast<void**>(&object));
            if (FAILED(hr)) return hr;
        }
        value->vt = vt;
        value->punkVal = object;
        return S_OK;
    }

    BSTR text = nullptr;
    hr = ReadStringRecord(stream, &text, maxBytes);
    if (FAILED(hr)) return hr;
    if (vt == VT_BSTR) {
        value->vt = VT_BSTR;
        value->bstrVal = text;
        return S_OK;
    }
    // The text is read only to move the stream past it; *value is VT_EMPTY already.
    if (vt == VT_EMPTY) {
        SysFreeString(text);
        return S_OK;
    }
    VARIANT source;
    VariantInit(&source);
    // source takes over the string, so VariantClear frees it whether or not the conversion works.
    source.vt = VT_BSTR;
    source.bstrVal = text;
    hr = VariantChangeType(value, &source, 0, vt);
    VariantClear(&source);
    if (SUCCEEDED(hr) && value->vt != vt) hr = DISP_E_TYPEMISMATCH;
    return hr;
}

}  // namespace

HRESULT WriteVariantToStream(IStream* stream, const VARIANT& value, ULONG maxStringRecordBytes)
{
    if (stream == nullptr) return E_INVALIDARG;
    try {
        return WriteVariant(stream, value, maxStringRecordBytes);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT ReadVariantFromStream(IStream* stream, VARIANT* value, ULONG maxStringRecordBytes)
{
    if (value == nullptr) return E_POINTER;
    // Cleared before the stream is checked, so a null stream also leaves VT_EMPTY behind.
    HRESULT hr = VariantClear(value);
    if (FAILED(hr)) return hr;
    if (stream == nullptr) return E_INVALIDARG;
    const ReadStart start(stream);
    try {
        hr = ReadVariant(stream, value, maxStringRecordBytes);
    } catch (const std::bad_alloc&) {
        hr = E_OUTOFMEMORY;
    }
    // Covers a text that was read whole but did not convert: the stream goes back then too.
    if (FAILED(hr)) {
        VariantClear(value);
        start.Restore();
    }
    return hr;
}

std::wstring DescribeUnreadableVariant(IStream* stream, ULONG maxStringRecordBytes)
{
    constexpr wchar_t kCutShort[] = L"the stream ends inside it (cut short)";
    if (stream == nullptr) return L"there is no stream";
    const ReadStart start(stream);
    ULARGE_INTEGER position{};
    STATSTG statistics{};
    if (FAILED(stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_CUR, &position)) ||
        FAILED(stream->Stat(&statistics, STATFLAG_NONAME))) {
        return L"the stream cannot be read";
    }
    // A position can lie beyond the end of a stream; that counts as nothing left instead of
    // wrapping round.
    const std::uint64_t left =
        statistics.cbSize.QuadPart > position.QuadPart ? statistics.cbSize.QuadPart - position.QuadPart : 0;
    BYTE head[kTypeWordBytes + kCountBytes] = {};
    ULONG read = 0;
    const HRESULT hr = stream->Read(head, static_cast<ULONG>(std::min<std::uint64_t>(left, sizeof head)), &read);
    // Goes back before any verdict, so every return below leaves the position as it was.
    start.Restore();
    if (FAILED(hr)) return L"the stream cannot be read";
    if (left == 0) return L"the stream ends before it";
    if (read < kTypeWordBytes) return kCutShort;
    const auto vt = static_cast<VARTYPE>(LittleEndian(head, kTypeWordBytes));
    if (const std::size_t size = wren::FixedVariantSize(vt); size != 0) {
        // A VT_I4 needs 2 + 4 = 6 bytes, so with 5 left it is cut short.
        return left < kTypeWordBytes + size ? kCutShort : L"it cannot be read";
    }
    if (IsObjectType(vt)) return L"it holds an object";
    if (read < kTypeWordBytes + kCountBytes) return kCutShort;
    const std::uint64_t count = LittleEndian(head + kTypeWordBytes, kCountBytes);
    if (count % 2 != 0) return L"its text record says " + std::to_wstring(count) + L" bytes, an odd number";
    if (count > maxStringRecordBytes) {
        return L"its text record says " + std::to_wstring(count) + L" bytes, more than the " +
               std::to_wstring(maxStringRecordBytes) + L" a text may have";
    }
    // With a count of 10 and 12 bytes left, 2 + 4 + 10 = 16 is too much, and the message says 6
    // are left for the text.
    if (left < kTypeWordBytes + kCountBytes + count) {
        return std::wstring(kCutShort) + L": its text has " + std::to_wstring(count) + L" bytes, " +
               std::to_wstring(left - kTypeWordBytes - kCountBytes) + L" are left";
    }
    // The record is complete here, and only types other than these two need a conversion that
    // could have failed.
    if (vt != VT_BSTR && vt != VT_EMPTY) return L"its text does not convert to its type " + std::to_wstring(vt);
    return L"it cannot be read";
}

// Writes the record without a type word, so it must be read with ReadBstrFromStream, not as a
// variant.
HRESULT WriteBstrToStream(IStream* stream, BSTR text, ULONG maxStringRecordBytes)
{
    if (stream == nullptr) return E_INVALIDARG;
    try {
        std::vector<BYTE> bytes;
        const HRESULT hr = AppendStringRecord(bytes, text, maxStringRecordBytes);
        if (FAILED(hr)) return hr;
        return WriteAll(stream, bytes);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT ReadBstrFromStream(IStream* stream, BSTR* text, ULONG maxStringRecordBytes)
{
    if (text == nullptr) return E_POINTER;
    *text = nullptr;
    if (stream == nullptr) return E_INVALIDARG;
    const ReadStart start(stream);
    HRESULT hr = S_OK;
    try {
        hr = ReadStringRecord(stream, text, maxStringRecordBytes);
    } catch (const std::bad_alloc&) {
        hr = E_OUTOFMEMORY;
    }
    if (FAILED(hr)) {
        SysFreeString(*text);
        *text = nullptr;
        start.Restore();
    }
    return hr;
}
