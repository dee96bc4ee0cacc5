/*
 * Turns a control's named properties into a byte stream and back. A set keeps its properties in a
 * vector, in stream order; saving builds the whole stream in memory, fills in the offsets known
 * only at the end and writes it in one call. Loading reads and checks the fixed header, then reads
 * the length it declares and parses from memory. Records are checked one after another into a
 * local list, which replaces the caller's set only when the last has passed. Writer and parser
 * share the name hash and the rounding to 4 bytes, so a change to either affects both.
 */
#include "platform/persist/ControlPropertyStream.h"

#include "platform/automation/WideFormat.h"
#include "platform/persist/LittleEndian.h"
#include "platform/text/Utf16.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cwctype>
#include <limits>

namespace {

using wren::persist::AppendLittleEndian;
using wren::persist::kClassIdBytes;
using wren::persist::kReadChunk;
using wren::persist::LittleEndian32;

constexpr std::size_t kHeaderBytes = 12;        // leading word, signature, N
// N leaves out the leading word: a stream of 28 bytes in all declares N = 24.
constexpr std::size_t kSignatureOffset = 4;     // where N counts from
constexpr std::size_t kRecordHeaderBytes = 12;  // type, name length, hash, next
constexpr std::size_t kMaxNameUnits = 0xFFFF;
// This cap lets N and every next offset fit a signed 32-bit field, and the byte count fit the
// ULONG that IStream::Write takes.
constexpr std::size_t kMaxStreamBytes = 0x7FFFFFFF;
constexpr int kHashRotation = 13;
constexpr WORD kTrue = 0xFFFF;

// Rounds up to a multiple of 4 and leaves multiples alone: 22 gives 24, 24 gives 24.
std::size_t PaddedTo4(std::size_t size) { return (size + 3) & ~std::size_t{3}; }

wchar_t Lower(wchar_t c) { return static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c))); }

std::wstring LowerCase(std::wstring_view name)
{
    std::wstring lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(), Lower);
    return lower;
}

bool SameName(std::wstring_view a, std::wstring_view b)
{
    // The four-iterator form of std::equal also compares lengths, so a name does not match a
    // longer one that starts with it.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](wchar_t x, wchar_t y) { return Lower(x) == Lower(y); });
}

// Overwrites four bytes that are already in out, low byte first; the caller must have appended the
// placeholder at that place before.
void Patch(std::vector<BYTE>& out, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<BYTE>(value >> (8 * i));
}

void SetError(std::wstring* error, std::wstring text)
{
    if (error != nullptr) *error = std::move(text);
}

// Checks the 12-byte header and gives the stream's whole length (N + 4).
[[nodiscard]] HRESULT CheckHeader(const BYTE* header, std::size_t* streamBytes, std::wstring* error)
{
    const std::uint32_t signature = LittleEndian32(header + kSignatureOffset, 4);
    if (signature != kControlPropertySignature) {
        SetError(error, FormatWide(L"signature 0x%08X is not 0x%08X", signature, kControlPropertySignature));
        return kControlPropertiesCorrupt;
    }
    // N is read as signed, so 0xFFFFFFFF is -1 and fails the test below. The smallest accepted
    // value is 12 - 4 = 8, a stream with no records; this also keeps streamBytes - kHeaderBytes
    // from wrapping in the callers.
    const auto declared = static_cast<std::int32_t>(LittleEndian32(header + 8, 4));
    if (declared < static_cast<std::int32_t>(kHeaderBytes - kSignatureOffset)) {
        SetError(error, FormatWide(L"declared length %d is shorter than the header", declared));
        return kControlPropertiesCorrupt;
    }
    *streamBytes = static_cast<std::size_t>(declared) + kSignatureOffset;
    return S_OK;
}

// The value of one record, read from [at, end): the value and its padding. needed receives the
// bytes the value itself takes.
[[nodiscard]] HRESULT ReadValue(WORD type, const BYTE* at, const BYTE* end, ControlPropertyValue* value,
                                std::size_t* needed, std::wstring* why)
{
    const auto available = static_cast<std::size_t>(end - at);
    // Each case calls this before it touches the bytes. The size comes in as 64 bits and is
    // clamped before it is stored, so a huge count cannot wrap where size_t has 32 bits.
    auto fits = [&](std::uint64_t size) {
        *needed = static_cast<std::size_t>(std::min<std::uint64_t>(size, kMaxStreamBytes + 1));
        if (size <= available) return true;
        *why = FormatWide(L"its value needs %llu bytes, the record has %zu", static_cast<unsigned long long>(size),
                          available);
        return false;
    };
    switch (type) {
    case VT_I2:
        if (!fits(2)) return kControlPropertiesCorrupt;
        *value = static_cast<SHORT>(LittleEndian32(at, 2));
        return S_OK;
    case VT_I4:
        if (!fits(4)) return kControlPropertiesCorrupt;
        *value = static_cast<LONG>(LittleEndian32(at, 4));
        return S_OK;
    case VT_BOOL:
        // Any nonzero word reads as true, while AppendValue writes 0xFFFF, so saving again
        // normalises other true values.
        if (!fits(2)) return kControlPropertiesCorrupt;
        *value = LittleEndian32(at, 2) != 0;
        return S_OK;
    case VT_BSTR: {
        // Two checks are needed: the count itself must lie inside the record before it can be
        // read, and only then is the size of the text known. For a count of 0xFFFFFFFF the second
        // asks for 4 + 2 * 4294967295 = 8589934594 bytes, which 32-bit arithmetic would have cut
        // down to a small number.
        if (!fits(4)) return kControlPropertiesCorrupt;
        const std::uint32_t units = LittleEndian32(at, 4);
        if (!fits(4 + 2 * std::uint64_t{units})) return kControlPropertiesCorrupt;
        *value = wren::persist::DecodeUtf16(at + 4, units);
        return S_OK;
    }
    case VT_UNKNOWN: {
        if (!fits(kClassIdBytes)) return kControlPropertiesCorrupt;
        PersistedObject object;
        object.clsid.Data1 = LittleEndian32(at, 4);
        // Data1 to Data3 are integers and are put together from little-endian bytes; Data4 is a
        // byte array and is copied as it stands.
        object.clsid.Data2 = static_cast<WORD>(LittleEndian32(at + 4, 2));
        object.clsid.Data3 = static_cast<WORD>(LittleEndian32(at + 6, 2));
        std::copy(at + 8, at + kClassIdBytes, object.clsid.Data4);
        // An object carries no length of its own, so padding cannot be told from data. Everything
        // up to the record's end is kept and counted as needed, which makes the length comparison
        // in FromBytes hold for objects. An object whose record was padded on saving therefore
        // comes back with those zeros at the end of data.
        object.data.assign(at + kClassIdBytes, end);
        *needed = available;
        *value = std::move(object);
        return S_OK;
    }
    default: *why = FormatWide(L"its type %u is not one of 2, 3, 8, 11 and 13", type); return kControlPropertiesCorrupt;
    }
}

void AppendValue(std::vector<BYTE>& out, const ControlPropertyValue& value)
{
    // One overload for each alternative of ControlPropertyValue. What each writes must mirror the
    // matching case in ReadValue; the padding is left to ToBytes.
    struct Writer {
        std::vector<BYTE>& out;
        void operator()(SHORT v) const { AppendLittleEndian(out, static_cast<WORD>(v), 2); }
        void operator()(LONG v) const { AppendLittleEndian(out, static_cast<std::uint32_t>(v), 4); }
        void operator()(bool v) const { AppendLittleEndian(out, v ? kTrue : 0, 2); }
        void operator()(const std::wstring& v) const
        {
            // The count is in UTF-16 code units, not in wchar_t: where wchar_t has 32 bits, a
            // character beyond U+FFFF counts as two.
            AppendLittleEndian(out, static_cast<std::uint32_t>(wren::utf16::CodeUnits(v)), 4);
            wren::persist::AppendUtf16(out, v);
        }
        void operator()(const PersistedObject& v) const
        {
            AppendLittleEndian(out, v.clsid.Data1, 4);
            AppendLittleEndian(out, v.clsid.Data2, 2);
            AppendLittleEndian(out, v.clsid.Data3, 2);
            out.insert(out.end(), std::begin(v.clsid.Data4), std::end(v.clsid.Data4));
            out.insert(out.end(), v.data.begin(), v.data.end());
        }
    };
    std::visit(Writer{out}, value);
}

// Appends up to size bytes; *complete is false when the stream ended first.
[[nodiscard]] HRESULT ReadInto(IStream* stream, std::vector<BYTE>& bytes, std::size_t size, bool* complete)
{
    *complete = false;
    // The new bytes go after those already in the vector, so the header read by a first call stays
    // in front of the records read by a second.
    const std::size_t target = bytes.size() + size;
    while (bytes.size() < target) {
        const std::size_t done = bytes.size();
        // The buffer grows one piece at a time as data arrives, so a large declared length does
        // not reserve its memory up front.
        const auto piece = static_cast<ULONG>(std::min<std::size_t>(kReadChunk, target - done));
        bytes.resize(done + piece);
        ULONG read = 0;
        const HRESULT hr = stream->Read(bytes.data() + done, piece, &read);
        // Cut back to what was delivered before looking at hr, so that bytes holds only real data
        // on every way out.
        bytes.resize(done + read);
        if (FAILED(hr)) return hr;
        // A short piece is taken as the end of the stream: the call succeeds and *complete stays
        // false, which leaves it to the caller to word the error.
        if (read < piece) return S_OK;
    }
    *complete = true;
    return S_OK;
}

}  // namespace

VARTYPE ControlPropertyType(const ControlPropertyValue& value)
{
    // Indexed by the variant's alternative, so the order here must follow the order in
    // ControlPropertyValue. The assertion catches a differing count, not a swapped order.
    static constexpr VARTYPE kTypes[] = {VT_I2, VT_I4, VT_BSTR, VT_BOOL, VT_UNKNOWN};
    static_assert(std::size(kTypes) == std::variant_size_v<ControlPropertyValue>);
    return kTypes[value.index()];
}

DWORD HashControlPropertyName(std::wstring_view name)
{
    std::uint32_t hash = 0;
    // Lower-casing first makes the hash the same for any spelling of the case. For "ab": 0 rotated
    // is 0, xor 0x61 gives 0x61; rotated left by 13 that is 0xC2000, and xor 0x62 gives 0xC2062.
    for (const char16_t unit : wren::utf16::FromWide(LowerCase(name))) {
        hash = std::rotl(hash, kHashRotation) ^ unit;
    }
    return hash;
}

const ControlPropertyValue* ControlPropertySet::Find(std::wstring_view name) const
{
    for (const ControlProperty& property : m_properties) {
        if (SameName(property.name, name)) return &property.value;
    }
    return nullptr;
}

void ControlPropertySet::Set(std::wstring_view name, ControlPropertyValue value)
{
    // Replacing in place keeps the property's position in the stream. If a loaded set holds a name
    // twice, the first is replaced, the same one that Find answers.
    for (ControlProperty& property : m_properties) {
        if (SameName(property.name, name)) {
            property.value = std::move(value);
            return;
        }
    }
    m_properties.push_back({LowerCase(name), std::move(value)});
}

HRESULT ControlPropertySet::ToBytes(std::vector<BYTE>* bytes) const
{
    if (bytes == nullptr) return E_POINTER;
    std::vector<BYTE> out;
    AppendLittleEndian(out, 0, 4);
    AppendLittleEndian(out, kControlPropertySignature, 4);
    AppendLittleEndian(out, 0, 4);  // N, below

    // Where each record begins in out. A record's next offset depends on the padded length of its
    // value, so the offsets are filled in after all records are laid out.
    std::vector<std::size_t> starts;
    for (const ControlProperty& property : m_properties) {
        const std::size_t nameUnits = wren::utf16::CodeUnits(property.name);
        if (nameUnits > kMaxNameUnits) return E_INVALIDARG;
        starts.push_back(out.size());
        AppendLittleEndian(out, ControlPropertyType(property.value), 2);
        AppendLittleEndian(out, static_cast<std::uint32_t>(nameUnits), 2);
        AppendLittleEndian(out, HashControlPropertyName(property.name), 4);
        AppendLittleEndian(out, 0, 4);  // next, below
        wren::persist::AppendUtf16(out, property.name);
        AppendValue(out, property.value);
        // Padding counts from the start of the stream, which equals padding each record by itself,
        // since the header has 12 bytes and every record starts on a multiple of 4.
        out.resize(PaddedTo4(out.size()), 0);
        if (out.size() > kMaxStreamBytes) return E_INVALIDARG;
    }
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const bool last = i + 1 == starts.size();
        // Two records of 16 bytes start at 12 and 28: the first gets 28 - 12 = 16, the last -(28 -
        // 12) = -16. A single record starts at 12 and gets 0.
        const auto next = last ? -static_cast<std::int64_t>(starts[i] - kHeaderBytes)
                               : static_cast<std::int64_t>(starts[i + 1] - starts[i]);
        Patch(out, starts[i] + 8, static_cast<std::uint32_t>(next));
    }
    // With no properties this is 12 - 4 = 8, the least CheckHeader accepts, so an empty set can be
    // saved and loaded.
    Patch(out, 8, static_cast<std::uint32_t>(out.size() - kSignatureOffset));
    *bytes = std::move(out);
    return S_OK;
}

HRESULT ControlPropertySet::FromBytes(std::span<const BYTE> bytes, ControlPropertySet* set, std::wstring* error)
{
    if (set == nullptr) return E_POINTER;
    if (bytes.size() < kHeaderBytes) {
        SetError(error, FormatWide(L"the stream holds %zu bytes, fewer than its header", bytes.size()));
        return kControlPropertiesCorrupt;
    }
    std::size_t streamBytes = 0;
    HRESULT hr = CheckHeader(bytes.data(), &streamBytes, error);
    if (FAILED(hr)) return hr;
    if (streamBytes > bytes.size()) {
        SetError(error, FormatWide(L"declared length %zu runs past the end of the stream (%zu bytes)",
                                   streamBytes - kSignatureOffset, bytes.size()));
        return kControlPropertiesCorrupt;
    }

    const BYTE* const base = bytes.data();
    std::vector<ControlProperty> properties;
    std::size_t offset = kHeaderBytes;
    while (offset < streamBytes) {
        std::wstring why;
        std::wstring name;
        // Captures by reference, so it reports why, name and offset as they are when it is called.
        // The name appears in the text only once it has been decoded; records are numbered from 1.
        auto fail = [&] {
            SetError(error, FormatWide(L"record %zu%s at offset %zu: %s", properties.size() + 1,
                                       name.empty() ? std::wstring() : L" \"" + name + L"\"", offset, why));
            return kControlPropertiesCorrupt;
        };
        // Written as a subtraction because offset is below streamBytes here, so it cannot wrap.
        // The same holds for the check of next further down.
        if (streamBytes - offset < kRecordHeaderBytes) {
            why = FormatWide(L"its header runs past the end of the records (%zu bytes)", streamBytes);
            return fail();
        }
        const BYTE* const record = base + offset;
        const auto type = static_cast<WORD>(LittleEndian32(record, 2));
        const std::size_t nameUnits = LittleEndian32(record + 2, 2);
        const std::uint32_t hash = LittleEndian32(record + 4, 4);
        const auto next = static_cast<std::int32_t>(LittleEndian32(record + 8, 4));
        // At most offset + 12 + 2 * 65535, so the sum stays small enough to compare directly with
        // streamBytes.
        const std::size_t nameEnd = offset + kRecordHeaderBytes + 2 * nameUnits;
        if (nameEnd > streamBytes) {
            why = FormatWide(L"its name of %zu units runs past the end of the records", nameUnits);
            return fail();
        }
        name = wren::persist::DecodeUtf16(record + kRecordHeaderBytes, nameUnits);
        if (hash != HashControlPropertyName(name)) {
            why = FormatWide(L"its hash 0x%08X does not match its name (0x%08X)", hash, HashControlPropertyName(name));
            return fail();
        }

        // Every record but the last leads to the one after it; the last leads back to the first.
        std::size_t recordEnd = streamBytes;
        // A positive next sets where this record ends. Otherwise the record is taken as the last
        // one and reaches to the end of the stream.
        if (next > 0) {
            if (static_cast<std::size_t>(next) > streamBytes - offset) {
                why = FormatWide(L"its next offset %d points outside the stream", next);
                return fail();
            }
            recordEnd = offset + static_cast<std::size_t>(next);
            // A record ending exactly at the stream's end has no successor, so a positive next
            // there would leave the ring open.
            if (recordEnd == streamBytes) {
                why = L"the last record's next offset does not lead back to the first record";
                return fail();
            }
        } else if (next != -static_cast<std::int64_t>(offset - kHeaderBytes)) {
            // For a record at offset 28 the only accepted value that is not positive is -(28 - 12)
            // = -16; 0 is right only for the first record, when it is also the last.
            why = FormatWide(L"its next offset %d leads neither forward nor back to the first record", next);
            return fail();
        }
        // The name was first checked against the whole stream, since the record's end was not yet
        // known. This check also makes recordEnd - nameEnd valid for ReadValue and ensures that
        // the loop moves forward.
        if (nameEnd > recordEnd) {
            why = FormatWide(L"its next offset %d cuts into its name", next);
            return fail();
        }
        if ((recordEnd - offset) % 4 != 0) {
            why = FormatWide(L"its length %zu is not a multiple of 4", recordEnd - offset);
            return fail();
        }

        ControlPropertyValue value;
        std::size_t valueBytes = 0;
        hr = ReadValue(type, base + nameEnd, base + recordEnd, &value, &valueBytes, &why);
        if (FAILED(hr)) return fail();
        // The length given by the ring must equal the length the content needs, so no unexplained
        // bytes sit between records. A four-letter name with a VT_BOOL needs 12 + 8 + 2 = 22
        // bytes, so its record must be 24 long.
        const std::size_t expected = PaddedTo4(nameEnd + valueBytes - offset);
        if (expected != recordEnd - offset) {
            why = FormatWide(L"its length %zu does not match its content (%zu bytes)", recordEnd - offset, expected);
            return fail();
        }
        properties.push_back({std::move(name), std::move(value)});
        offset = recordEnd;
    }
    // The first change to *set; every failure above has already returned.
    set->m_properties = std::move(properties);
    return S_OK;
}

HRESULT SaveControlProperties(IStream* stream, const ControlPropertySet& set)
{
    if (stream == nullptr) return E_POINTER;
    std::vector<BYTE> bytes;
    HRESULT hr = set.ToBytes(&bytes);
    if (FAILED(hr)) return hr;
    ULONG written = 0;
    hr = stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
    if (FAILED(hr)) return hr;
    // Write may succeed and still take fewer bytes, which is reported as a full medium. What was
    // written by then stays in the stream.
    return written == bytes.size() ? S_OK : STG_E_MEDIUMFULL;
}

HRESULT LoadControlProperties(IStream* stream, ControlPropertySet* set, std::wstring* error)
{
    if (stream == nullptr || set == nullptr) return E_POINTER;
    ULARGE_INTEGER start{};
    // Moving by zero from the current position asks where the stream stands. If that fails,
    // loading still goes on, but a failure later cannot put the position back.
    const bool seekable = SUCCEEDED(stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_CUR, &start));
    auto failed = [&](HRESULT hr) {
        if (seekable) {
            LARGE_INTEGER back{};
            back.QuadPart = static_cast<LONGLONG>(start.QuadPart);
            stream->Seek(back, STREAM_SEEK_SET, nullptr);
        }
        return hr;
    };

    std::vector<BYTE> bytes;
    bool complete = false;
    // The header is read alone, so a wrong signature or length is refused after 12 bytes.
    HRESULT hr = ReadInto(stream, bytes, kHeaderBytes, &complete);
    if (FAILED(hr)) return failed(hr);
    if (!complete) {
        SetError(error, FormatWide(L"the stream holds %zu bytes, fewer than its header", bytes.size()));
        return failed(kControlPropertiesCorrupt);
    }
    std::size_t streamBytes = 0;
    hr = CheckHeader(bytes.data(), &streamBytes, error);
    if (FAILED(hr)) return failed(hr);
    // Reads exactly up to the declared end, so whatever follows in the stream is left for the next
    // reader.
    hr = ReadInto(stream, bytes, streamBytes - kHeaderBytes, &complete);
    if (FAILED(hr)) return failed(hr);
    if (!complete) {
        SetError(error, FormatWide(L"the stream ends after %zu of its %zu bytes", bytes.size(), streamBytes));
        return failed(kControlPropertiesCorrupt);
    }
    // FromBytes checks the header again, as it is also called directly with bytes that have not
    // been through this function.
    hr = ControlPropertySet::FromBytes(bytes, set, error);
    return FAILED(hr) ? failed(hr) : S_OK;
}
