// The variant stream form and the persistence adapter's stream form, read from arbitrary bytes.
//
// Input: one byte choosing the string-record limit, then the stream.
// - Every variant read either succeeds and moves the stream past it, or fails with the value
//   empty and the stream back where the variant began.
// - What was read writes back (objects aside), and what was written reads back to the same value
//   and the same bytes, taking all of them.
// - A string record read on its own behaves the same way.
// - The persistence adapter reads the same bytes as name/value pairs, each under its stored name: a
//   failure leaves the value empty (or, for a pair of another name, as it was), and the pairs read
//   write back and read again alike.
#include "FuzzSupport.h"

#include "DtmLib/data/PersistManager.h"
#include "platform/automation/ComBstr.h"
#include "platform/persist/MemoryStream.h"
#include "platform/persist/VariantStream.h"

#include <stdexcept>

namespace {

using fuzz::Bytes;

ULONGLONG Position(IStream* stream)
{
    ULARGE_INTEGER position{};
    FUZZ_CHECK(SUCCEEDED(stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_CUR, &position)), "seek");
    return position.QuadPart;
}

Bytes Contents(IStream* stream)
{
    Bytes bytes;
    FUZZ_CHECK(SUCCEEDED(GetStreamBytes(stream, &bytes)), "stream bytes");
    return bytes;
}

bool HoldsObject(const VARIANT& value)
{
    const VARTYPE base = value.vt & VT_TYPEMASK;
    return base == VT_UNKNOWN || base == VT_DISPATCH;
}

// Writes the value; a refused write leaves the stream empty. Returns the bytes written, or
// nothing when the write was refused.
bool WriteAlone(const VARIANT& value, ULONG limit, Bytes* bytes)
{
    CComPtr<IStream> stream;
    FUZZ_CHECK(SUCCEEDED(CreateStreamOnBytes({}, &stream)), "new stream");
    const HRESULT hr = WriteVariantToStream(stream, value, limit);
    *bytes = Contents(stream);
    if (FAILED(hr)) {
        FUZZ_CHECK(bytes->empty(),
                   "a refused write wrote " + fuzz::Hex(bytes->data(), bytes->size()) + " of " + fuzz::Describe(value));
        return false;
    }
    return true;
}

void CheckRoundTrip(const VARIANT& value, ULONG limit)
{
    Bytes written;
    if (!WriteAlone(value, limit, &written)) return;
    CComPtr<IStream> stream;
    FUZZ_CHECK(SUCCEEDED(CreateStreamOnBytes(written, &stream)), "new stream");
    CComVariant again;
    const HRESULT hr = ReadVariantFromStream(stream, &again, limit);
    FUZZ_CHECK(SUCCEEDED(hr), "what was written does not read back: " + fuzz::Describe(value) + " as " +
                                  fuzz::Hex(written.data(), written.size()));
    FUZZ_CHECK(Position(stream) == written.size(), "the read did not take what was written");
    if (HoldsObject(value)) return;  // objects are compared by their own state, not here
    FUZZ_CHECK(fuzz::SameVariant(value, again),
               "read back differs: " + fuzz::Describe(value) + " became " + fuzz::Describe(again));
    Bytes rewritten;
    FUZZ_CHECK(WriteAlone(again, limit, &rewritten), "what was read back does not write");
    FUZZ_CHECK(rewritten == written, "a second write differs: " + fuzz::Hex(written.data(), written.size()) + " then " +
                                         fuzz::Hex(rewritten.data(), rewritten.size()));
}

void ReadVariants(const Bytes& bytes, ULONG limit)
{
    CComPtr<IStream> stream;
    FUZZ_CHECK(SUCCEEDED(CreateStreamOnBytes(bytes, &stream)), "new stream");
    for (int i = 0; i < 32; ++i) {
        const ULONGLONG before = Position(stream);
        CComVariant value(12345);
        const HRESULT hr = ReadVariantFromStream(stream, &value, limit);
        const ULONGLONG after = Position(stream);
        if (FAILED(hr)) {
            FUZZ_CHECK(value.vt == VT_EMPTY, "a failed read left " + fuzz::Describe(value));
            FUZZ_CHECK(after == before, "a failed read moved the stream from " + std::to_string(before) + " to " +
                                            std::to_string(after));
            return;
        }
        FUZZ_CHECK(after > before && after <= bytes.size(), "a read took no bytes or more than there were");
        CheckRoundTrip(value, limit);
    }
}

void ReadString(const Bytes& bytes, ULONG limit)
{
    CComPtr<IStream> stream;
    FUZZ_CHECK(SUCCEEDED(CreateStreamOnBytes(bytes, &stream)), "new stream");
    CComBSTR text;
    if (FAILED(ReadBstrFromStream(stream, &text, limit))) {
        FUZZ_CHECK(!text, "a failed string read left a text");
        FUZZ_CHECK(Position(stream) == 0, "a failed string read moved the stream");
        return;
    }
    CComPtr<IStream> copy;
    FUZZ_CHECK(SUCCEEDED(CreateStreamOnBytes({}, &copy)), "new stream");
    FUZZ_CHECK(SUCCEEDED(WriteBstrToStream(copy, text, limit)), "a string read does not write back");
    FUZZ_CHECK(SUCCEEDED(copy->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr)), "seek");
    CComBSTR again;
    FUZZ_CHECK(SUCCEEDED(ReadBstrFromStream(copy, &again, limit)), "a string written does not read back");
    FUZZ_CHECK(text.view() == again.view() && !text == !again, "a string read back differs");
}

// The adapter over the same bytes: pairs until the first failure, then the pairs written back.
void ReadPairs(const Bytes& bytes)
{
    CComPtr<IStream> stream;
    FUZZ_CHECK(SUCCEEDED(CreateStreamOnBytes(bytes, &stream)), "new stream");
    std::vector<std::pair<std::wstring, CComVariant>> pairs;
    {
        DtmLib::PersistManager reader(stream);
        for (int i = 0; i < 16; ++i) {
            // The adapter reads a pair only under its own name: the name is looked at first.
            const ULONGLONG start = Position(stream);
            CComVariant stored;
            std::wstring name = L"item";
            if (SUCCEEDED(ReadVariantFromStream(stream, &stored)) && stored.vt == VT_BSTR &&
                stored.bstrVal != nullptr) {
                name.assign(stored.bstrVal, SysStringLen(stored.bstrVal));
            }
            LARGE_INTEGER back{};
            back.QuadPart = static_cast<LONGLONG>(start);
            FUZZ_CHECK(SUCCEEDED(stream->Seek(back, STREAM_SEEK_SET, nullptr)), "seek");
            const CComVariant before(7);
            CComVariant value(before);
            try {
                reader.Read(name.c_str(), value);
            } catch (const std::runtime_error&) {
                FUZZ_CHECK(value.vt == VT_EMPTY || fuzz::SameVariant(value, before),
                           "a failed adapter read left " + fuzz::Describe(value));
                break;
            } catch (const _com_error&) {
                break;  // a stored name that is no text
            }
            FUZZ_CHECK(!HoldsObject(value), "the adapter read an object");
            pairs.emplace_back(name, value);
        }
    }
    CComPtr<IStream> copy;
    FUZZ_CHECK(SUCCEEDED(CreateStreamOnBytes({}, &copy)), "new stream");
    std::size_t written = 0;
    {
        DtmLib::PersistManager writer(copy);
        for (auto& [name, value] : pairs) {
            try {
                writer.Write(name.c_str(), value);
            } catch (const std::runtime_error&) {
                break;  // a value with no stream form (an array, say): the rest is not written
            }
            ++written;
        }
    }
    FUZZ_CHECK(SUCCEEDED(copy->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr)), "seek");
    DtmLib::PersistManager again(copy);
    for (std::size_t i = 0; i < written; ++i) {
        CComVariant value;
        try {
            again.Read(pairs[i].first.c_str(), value);
        } catch (const std::exception&) {
            FUZZ_CHECK(false, "a pair the adapter wrote does not read back: " + fuzz::Describe(pairs[i].second));
        }
        FUZZ_CHECK(fuzz::SameVariant(value, pairs[i].second),
                   "pair read back differs: " + fuzz::Describe(pairs[i].second) + " became " + fuzz::Describe(value));
    }
}

}  // namespace

FUZZ_TARGET_SETUP

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input input(data, size);
    // Mostly the real limit; sometimes a small one, so that the limit's edges are met.
    const std::uint8_t choice = input.Byte();
    const ULONG limit = (choice & 0x80) != 0 ? kMaxStringRecordBytes : choice * 2u;
    const Bytes bytes = input.Take(input.Remaining());
    ReadVariants(bytes, limit);
    ReadString(bytes, limit);
    ReadPairs(bytes);
    return 0;
}
