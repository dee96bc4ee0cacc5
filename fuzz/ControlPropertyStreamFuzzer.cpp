// The persisted properties of a control (the stream dialog templates carry for each control) and
// the standard font's stream inside them, read from arbitrary bytes.
//
// Input: the stream. Each record's name hash is a checksum that a mutated name almost never
// matches, so the stream is also checked with every hash set to its name's (the records walked as
// their header's lengths and next offsets lead), which lets the mutations of names and values go
// deeper.
// - A corrupt stream fails with kControlPropertiesCorrupt and a reason, the set unchanged; read
//   from an IStream, the position goes back to where it was.
// - Read from an IStream, the stream gives what the bytes give, and on success the position is
//   just after the length the header declares.
// - What was read writes to bytes that read back to the same properties, and those write the same
//   bytes again; saved to a stream, the same bytes.
// - Find answers the first property of a name, whatever its case.
// - An object's stream read as a font either fails with a reason, the font unchanged, or gives a font that
//   encodes and decodes to itself.
#include "FuzzSupport.h"

#include "platform/persist/ControlPropertyStream.h"
#include "platform/persist/FontStream.h"
#include "platform/persist/LittleEndian.h"
#include "platform/persist/MemoryStream.h"

#include <algorithm>
#include <cwctype>

namespace {

using fuzz::Bytes;

ControlPropertySet Sentinel()
{
    ControlPropertySet set;
    set.Set(L"sentinel", LONG{0x5EE});
    return set;
}

std::string DescribeSet(const ControlPropertySet& set)
{
    std::string out;
    for (const ControlProperty& property : set.Properties()) {
        out += fuzz::Narrow(property.name) + " type " + std::to_string(ControlPropertyType(property.value)) + "; ";
    }
    return out;
}

ULONGLONG Position(IStream* stream)
{
    ULARGE_INTEGER position{};
    FUZZ_CHECK(SUCCEEDED(stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_CUR, &position)), "seek");
    return position.QuadPart;
}

bool SameNameIgnoringCase(std::wstring_view a, std::wstring_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](wchar_t x, wchar_t y) { return std::towlower(x) == std::towlower(y); });
}

void CheckFind(const ControlPropertySet& set)
{
    const auto& properties = set.Properties();
    for (std::size_t i = 0; i < properties.size(); ++i) {
        std::wstring upper = properties[i].name;
        std::transform(upper.begin(), upper.end(), upper.begin(), [](wchar_t c) { return std::towupper(c); });
        const ControlPropertyValue* found = set.Find(upper);
        FUZZ_CHECK(found != nullptr, "Find misses " + fuzz::Narrow(upper));
        const auto first = std::find_if(properties.begin(), properties.end(), [&](const ControlProperty& p) {
            return SameNameIgnoringCase(p.name, properties[i].name);
        });
        FUZZ_CHECK(found == &first->value, "Find does not answer the first property named " + fuzz::Narrow(upper));
    }
}

void CheckFont(const PersistedObject& object)
{
    const FontDescription before{L"sentinel", 1, 2, 3, 4};
    FontDescription font = before;
    std::wstring error;
    if (FAILED(DecodeStdFont(object.data, &font, &error))) {
        FUZZ_CHECK(!error.empty(), "a font that does not decode gives no reason");
        FUZZ_CHECK(font == before, "a font that does not decode changed the font");
        return;
    }
    Bytes encoded;
    // Name bytes that were no UTF-8 come back longer (U+FFFD): past 255 bytes the encoder refuses.
    if (FAILED(EncodeStdFont(font, &encoded))) return;
    FontDescription again;
    FUZZ_CHECK(SUCCEEDED(DecodeStdFont(encoded, &again)), "an encoded font does not decode");
    FUZZ_CHECK(again == font, "a font changed on its way through its stream: " + fuzz::Narrow(font.name) + " / " +
                                  fuzz::Narrow(again.name));
}

// The stream with the hash of each record that the walk reaches set to its name's.
Bytes WithNameHashes(Bytes bytes)
{
    if (bytes.size() < 12) return bytes;
    const std::size_t end =
        std::min<std::size_t>(bytes.size(), std::size_t{wren::persist::LittleEndian32(bytes.data() + 8, 4)} + 4);
    std::size_t offset = 12;
    while (offset + 12 <= end) {
        BYTE* record = bytes.data() + offset;
        const std::size_t units = wren::persist::LittleEndian32(record + 2, 2);
        if (offset + 12 + 2 * units > end) break;
        const DWORD hash = HashControlPropertyName(wren::persist::DecodeUtf16(record + 12, units));
        for (int i = 0; i < 4; ++i) record[4 + i] = static_cast<BYTE>(hash >> (8 * i));
        const auto next = static_cast<std::int32_t>(wren::persist::LittleEndian32(record + 8, 4));
        if (next <= 0) break;
        offset += static_cast<std::size_t>(next);
    }
    return bytes;
}

void CheckStream(const Bytes& input)
{
    ControlPropertySet set = Sentinel();
    std::wstring error;
    const HRESULT hr = ControlPropertySet::FromBytes(input, &set, &error);

    // The same bytes read from a stream, after a few bytes that are not part of it.
    Bytes prefixed(2 + input.size());
    prefixed[0] = 0xAB;
    prefixed[1] = 0xCD;
    std::copy(input.begin(), input.end(), prefixed.begin() + 2);
    CComPtr<IStream> stream;
    FUZZ_CHECK(SUCCEEDED(CreateStreamOnBytes(prefixed, &stream)), "new stream");
    LARGE_INTEGER skip{};
    skip.QuadPart = 2;
    FUZZ_CHECK(SUCCEEDED(stream->Seek(skip, STREAM_SEEK_SET, nullptr)), "seek");
    ControlPropertySet loaded = Sentinel();
    std::wstring loadError;
    const HRESULT loadHr = LoadControlProperties(stream, &loaded, &loadError);

    if (FAILED(hr)) {
        FUZZ_CHECK(hr == kControlPropertiesCorrupt, "a bad stream failed with another error");
        FUZZ_CHECK(!error.empty(), "a corrupt stream gives no reason");
        FUZZ_CHECK(set.Properties() == Sentinel().Properties(), "a failed read changed the set");
        FUZZ_CHECK(loadHr == hr, "the stream reads where the bytes do not");
        FUZZ_CHECK(!loadError.empty(), "a corrupt stream gives no reason");
        FUZZ_CHECK(loaded.Properties() == Sentinel().Properties(), "a failed load changed the set");
        FUZZ_CHECK(Position(stream) == 2, "a failed load moved the stream");
        return;
    }
    FUZZ_CHECK(loadHr == S_OK, "the bytes read where the stream does not: " + fuzz::Narrow(loadError));
    FUZZ_CHECK(loaded.Properties() == set.Properties(), "the stream and the bytes read apart");
    const std::uint32_t declared = static_cast<std::uint32_t>(input[8]) | input[9] << 8 | input[10] << 16 |
                                   static_cast<std::uint32_t>(input[11]) << 24;
    FUZZ_CHECK(Position(stream) == 2 + 4 + ULONGLONG{declared}, "the load left the stream elsewhere than its end");

    Bytes written;
    FUZZ_CHECK(SUCCEEDED(set.ToBytes(&written)), "what was read does not write: " + DescribeSet(set));
    ControlPropertySet again;
    FUZZ_CHECK(
        SUCCEEDED(ControlPropertySet::FromBytes(written, &again, &error)),
        "what was written does not read: " + fuzz::Narrow(error) + "\n" + fuzz::Hex(written.data(), written.size()));
    FUZZ_CHECK(again.Properties() == set.Properties(), "the properties changed on their way through the stream: " +
                                                           DescribeSet(set) + " / " + DescribeSet(again));
    Bytes rewritten;
    FUZZ_CHECK(SUCCEEDED(again.ToBytes(&rewritten)) && rewritten == written, "the same properties wrote other bytes");
    CComPtr<IStream> saved;
    FUZZ_CHECK(SUCCEEDED(CreateStreamOnBytes({}, &saved)), "new stream");
    Bytes savedBytes;
    FUZZ_CHECK(SUCCEEDED(SaveControlProperties(saved, set)) && SUCCEEDED(GetStreamBytes(saved, &savedBytes)) &&
                   savedBytes == written,
               "saved to a stream, the properties give other bytes than written");

    CheckFind(set);
    for (const ControlProperty& property : set.Properties()) {
        // Every object's bytes, not only the standard font's: the decoder must hold against any.
        if (const auto* object = std::get_if<PersistedObject>(&property.value)) CheckFont(*object);
    }
}

}  // namespace

FUZZ_TARGET_SETUP

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Bytes input(data, data + size);
    CheckStream(input);
    const Bytes hashed = WithNameHashes(input);
    if (hashed != input) CheckStream(hashed);
    return 0;
}
