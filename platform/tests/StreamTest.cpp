/*
 * Exercises memory-backed IStream objects, class ids written to streams, and the saving and
 * loading of COM objects through them. Most tests build a stream from known bytes, move its
 * position with SeekTo, make the call under test and compare the whole contents and the position
 * afterwards. Reads and writes share one position, so a test that writes and then reads through
 * the same stream has to seek back first. The object tests run in a fixture that holds a creator
 * for the test classes, and the bytes they check are a 16-byte class id followed by the object's
 * own data.
 */
#include "PersistTestObjects.h"
#include "platform/persist/MemoryStream.h"
#include "platform/persist/OleStream.h"
#include "testsupport/HResultChecks.h"

#include <string>
#include <vector>

using namespace wren::test;

namespace {

Bytes BytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Wraps the LARGE_INTEGER arguments of Seek so that tests can pass plain numbers. The position is
// handed back whether or not the seek succeeded, and it is 0 if Seek wrote none, so look at the
// HRESULT before using it.
HRESULT SeekTo(IStream* stream, LONGLONG move, DWORD origin, ULONGLONG* position = nullptr)
{
    LARGE_INTEGER distance{};
    distance.QuadPart = move;
    ULARGE_INTEGER result{};
    const HRESULT hr = stream->Seek(distance, origin, &result);
    if (position != nullptr) *position = result.QuadPart;
    return hr;
}

TEST(MemoryStream, GrowsOnWriteAndReadsBackWhatWasWritten)
{
    CComPtr<IStream> stream;
    ASSERT_OK(CreateStreamOnHGlobal(nullptr, TRUE, &stream));
    ULONG written = 0;
    ASSERT_OK(stream->Write("hello", 5, &written));
    EXPECT_EQ(written, 5u);
    ASSERT_OK(stream->Write(" world", 6, nullptr));
    STATSTG stat{};
    // STATFLAG_NONAME asks Stat to leave the name out, so pwcsName stays null and there is no
    // string to free with CoTaskMemFree.
    ASSERT_OK(stream->Stat(&stat, STATFLAG_NONAME));
    EXPECT_EQ(stat.type, static_cast<DWORD>(STGTY_STREAM));
    EXPECT_EQ(stat.cbSize.QuadPart, 11u);
    EXPECT_EQ(stat.pwcsName, nullptr);

    // The two writes left the position at 5 + 6 = 11, the end. Without this seek the read below
    // would find nothing.
    ASSERT_OK(SeekTo(stream, 0, STREAM_SEEK_SET));
    char text[11] = {};
    ULONG read = 0;
    ASSERT_OK(stream->Read(text, 11, &read));
    EXPECT_EQ(read, 11u);
    EXPECT_EQ(std::string(text, 11), "hello world");
    EXPECT_EQ(Contents(stream), BytesOf("hello world"));
}

TEST(MemoryStream, ShortReadIsSFalseWithTheCountRead)
{
    CComPtr<IStream> stream = StreamOf(BytesOf("abc"));
    char buffer[8] = {};
    // Starts at a value no read here can give, so the check for 3 shows that Read stored the count
    // even though it returned S_FALSE.
    ULONG read = 99;
    EXPECT_HR(S_FALSE, stream->Read(buffer, 8, &read));
    EXPECT_EQ(read, 3u);
    EXPECT_EQ(std::string(buffer, 3), "abc");
    EXPECT_HR(S_FALSE, stream->Read(buffer, 1, &read));  // at the end
    EXPECT_EQ(read, 0u);
    // Asking for zero bytes is a full success even at the end of the stream, because nothing asked
    // for is missing. One byte asked for at the same place is S_FALSE.
    EXPECT_OK(stream->Read(buffer, 0, &read));
    EXPECT_HR(S_FALSE, stream->Read(buffer, 1, nullptr));
}

TEST(MemoryStream, SeeksFromEveryOriginAndRefusesNegativePositions)
{
    CComPtr<IStream> stream = StreamOf(BytesOf("0123456789"));
    struct Case {
        LONGLONG move;
        DWORD origin;
        HRESULT expected;
        ULONGLONG position;  // afterwards
    };
    // The rows run in order on one stream of 10 bytes, and each starts where the one before ended:
    // 4, then 4 + 2 = 6, 6 - 3 = 3, 10 - 1 = 9, 10 + 5 = 15. The refused rows would give 15 - 16 =
    // -1, -1 and 10 - 11 = -1, or name an origin that does not exist, and must leave the position
    // at 15. Moving or adding a row changes what later rows expect.
    const Case cases[] = {
        {4, STREAM_SEEK_SET, S_OK, 4},
        {2, STREAM_SEEK_CUR, S_OK, 6},
        {-3, STREAM_SEEK_CUR, S_OK, 3},
        {-1, STREAM_SEEK_END, S_OK, 9},
        {5, STREAM_SEEK_END, S_OK, 15},  // beyond the end is allowed
        {-16, STREAM_SEEK_CUR, STG_E_INVALIDFUNCTION, 15},
        {-1, STREAM_SEEK_SET, STG_E_INVALIDFUNCTION, 15},
        {-11, STREAM_SEEK_END, STG_E_INVALIDFUNCTION, 15},
        {0, 3, STG_E_INVALIDFUNCTION, 15},
        {0, STREAM_SEEK_SET, S_OK, 0},
    };
    for (const Case& c : cases) {
        EXPECT_HR(c.expected, SeekTo(stream, c.move, c.origin)) << c.move << " from " << c.origin;
        EXPECT_EQ(Position(stream), c.position) << c.move << " from " << c.origin;
    }
    EXPECT_OK(stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_END, nullptr));
}

TEST(MemoryStream, WriteBeyondTheEndFillsTheGapWithZeros)
{
    CComPtr<IStream> stream = StreamOf(BytesOf("ab"));
    // Seeking to 4 in a stream of 2 bytes does not lengthen it; only the write does, and bytes 2
    // and 3 then have to read as zero.
    ASSERT_OK(SeekTo(stream, 4, STREAM_SEEK_SET));
    ASSERT_OK(stream->Write("z", 1, nullptr));
    EXPECT_EQ(Contents(stream), (Bytes{'a', 'b', 0, 0, 'z'}));
}

TEST(MemoryStream, SetSizeTruncatesAndExtendsWithoutMoving)
{
    CComPtr<IStream> stream = StreamOf(BytesOf("abcdef"));
    ASSERT_OK(SeekTo(stream, 5, STREAM_SEEK_SET));
    ULARGE_INTEGER size{};
    size.QuadPart = 2;
    ASSERT_OK(stream->SetSize(size));
    // The position stays at 5 although the stream now ends at 2. SetSize never pulls it back to
    // the new end.
    EXPECT_EQ(Position(stream), 5u);
    EXPECT_EQ(Contents(stream), BytesOf("ab"));
    size.QuadPart = 4;
    ASSERT_OK(stream->SetSize(size));
    // Growing from 2 to 4 must give zeros, not the "cd" that stood there before the stream was
    // cut.
    EXPECT_EQ(Contents(stream), (Bytes{'a', 'b', 0, 0}));
}

TEST(MemoryStream, RefusesToGrowBeyondItsLimit)
{
    CComPtr<IStream> stream = StreamOf({});
    // The seek to the limit itself succeeds. It is the write of one byte there that would make the
    // size kMaxSize + 1.
    ASSERT_OK(SeekTo(stream, static_cast<LONGLONG>(MemoryStream::kMaxSize), STREAM_SEEK_SET));
    ULONG written = 7;
    EXPECT_HR(STG_E_MEDIUMFULL, stream->Write("x", 1, &written));
    EXPECT_EQ(written, 0u);
    // The low 32 bits of 2^40 are all zero, so code that narrowed the position to 32 bits would
    // take it for 0 and let the write through.
    ASSERT_OK(SeekTo(stream, LONGLONG(1) << 40, STREAM_SEEK_SET));
    EXPECT_HR(STG_E_MEDIUMFULL, stream->Write("x", 1, nullptr));
    ULARGE_INTEGER size{};
    size.QuadPart = MemoryStream::kMaxSize + 1;
    EXPECT_HR(STG_E_MEDIUMFULL, stream->SetSize(size));
    // None of the refused calls may leave a partly grown stream behind.
    EXPECT_TRUE(Contents(stream).empty());
}

TEST(MemoryStream, CloneSharesTheBytesButKeepsItsOwnPosition)
{
    CComPtr<IStream> stream = StreamOf(BytesOf("abc"));
    ASSERT_OK(SeekTo(stream, 1, STREAM_SEEK_SET));
    CComPtr<IStream> clone;
    ASSERT_OK(stream->Clone(&clone));
    EXPECT_EQ(Position(clone), 1u);
    // The clone starts at the position copied from the stream, 1, so "XY" replaces "bc". The
    // original sees the new bytes, while its own position stays at 1.
    ASSERT_OK(clone->Write("XY", 2, nullptr));
    EXPECT_EQ(Position(clone), 3u);
    EXPECT_EQ(Position(stream), 1u);
    EXPECT_EQ(Contents(stream), BytesOf("aXY"));
}

TEST(MemoryStream, CopyToTakesBytesFromThePosition)
{
    CComPtr<IStream> source = StreamOf(BytesOf("abcdef"));
    CComPtr<IStream> target = StreamOf({});
    ASSERT_OK(SeekTo(source, 2, STREAM_SEEK_SET));
    ULARGE_INTEGER count{}, read{}, written{};
    count.QuadPart = 3;
    ASSERT_OK(source->CopyTo(target, count, &read, &written));
    EXPECT_EQ(read.QuadPart, 3u);
    EXPECT_EQ(written.QuadPart, 3u);
    EXPECT_EQ(Position(source), 5u);
    EXPECT_EQ(Contents(target), BytesOf("cde"));

    count.QuadPart = 100;  // more than is left
    // The first copy left the source at 2 + 3 = 5 of 6, so one byte remains. Running out of source
    // is still success, and the count read tells how much came. The target kept its position at 3,
    // so the "f" lands after "cde".
    ASSERT_OK(source->CopyTo(target, count, &read, &written));
    EXPECT_EQ(read.QuadPart, 1u);
    EXPECT_EQ(Contents(target), BytesOf("cdef"));

    // Into a clone of itself: the bytes are taken before the clone writes.
    CComPtr<IStream> clone;
    // The source stands at its end, 6, when it is cloned, so the clone writes there. Only
    // afterwards does the source go back to 0, and its first two bytes are appended to the bytes
    // both share.
    ASSERT_OK(source->Clone(&clone));
    ASSERT_OK(SeekTo(source, 0, STREAM_SEEK_SET));
    count.QuadPart = 2;
    ASSERT_OK(source->CopyTo(clone, count, nullptr, nullptr));
    EXPECT_EQ(Contents(source), BytesOf("abcdefab"));
}

TEST(MemoryStream, CommitAndRevertDoNothingAndRegionsCannotBeLocked)
{
    CComPtr<IStream> stream = StreamOf(BytesOf("abc"));
    EXPECT_OK(stream->Commit(STGC_DEFAULT));
    EXPECT_OK(stream->Revert());
    ULARGE_INTEGER offset{}, count{};
    count.QuadPart = 1;
    EXPECT_HR(STG_E_INVALIDFUNCTION, stream->LockRegion(offset, count, LOCK_WRITE));
    EXPECT_HR(STG_E_INVALIDFUNCTION, stream->UnlockRegion(offset, count, LOCK_WRITE));
    EXPECT_EQ(Contents(stream), BytesOf("abc"));
}

TEST(MemoryStream, AnswersForItsInterfacesAndRejectsNullArguments)
{
    CComPtr<IStream> stream = StreamOf({});
    CComPtr<ISequentialStream> sequential;
    EXPECT_OK(stream->QueryInterface(&sequential));
    CComPtr<IUnknown> unknown;
    EXPECT_OK(stream->QueryInterface(&unknown));

    ULONG count = 0;
    EXPECT_HR(STG_E_INVALIDPOINTER, stream->Read(nullptr, 1, &count));
    EXPECT_HR(STG_E_INVALIDPOINTER, stream->Write(nullptr, 1, &count));
    EXPECT_HR(STG_E_INVALIDPOINTER, stream->Stat(nullptr, STATFLAG_DEFAULT));
    EXPECT_HR(STG_E_INVALIDPOINTER, stream->Clone(nullptr));
    EXPECT_HR(STG_E_INVALIDPOINTER, stream->CopyTo(nullptr, ULARGE_INTEGER{}, nullptr, nullptr));
    IStream* created = nullptr;
    int memory = 0;
    EXPECT_HR(E_INVALIDARG, CreateStreamOnHGlobal(&memory, TRUE, &created));
    EXPECT_EQ(created, nullptr);
    EXPECT_HR(E_INVALIDARG, CreateStreamOnHGlobal(nullptr, TRUE, nullptr));
    Bytes bytes;
    EXPECT_HR(E_INVALIDARG, GetStreamBytes(nullptr, &bytes));
}

TEST(GetStreamBytes, ReturnsEveryByteAndLeavesThePositionAlone)
{
    CComPtr<IStream> stream = StreamOf(BytesOf("abcdef"));
    ASSERT_OK(SeekTo(stream, 4, STREAM_SEEK_SET));
    EXPECT_EQ(Contents(stream), BytesOf("abcdef"));
    EXPECT_EQ(Position(stream), 4u);
}

constexpr CLSID kOrderedClassId = GuidFromLiteral("{00112233-4455-6677-8899-AABBCCDDEEFF}");

TEST(ClassStm, WritesTheClassIdWithLittleEndianFields)
{
    CComPtr<IStream> stream = StreamOf({});
    ASSERT_OK(WriteClassStm(stream, kOrderedClassId));
    // The first three fields of the id are stored lowest byte first, so 00112233 becomes 33 22 11
    // 00 and 4455 becomes 55 44. The last eight bytes are kept in the order they are written.
    const Bytes expected{0x33, 0x22, 0x11, 0x00, 0x55, 0x44, 0x77, 0x66,
                         0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
    EXPECT_EQ(Contents(stream), expected);
    ASSERT_OK(SeekTo(stream, 0, STREAM_SEEK_SET));
    CLSID read{};
    ASSERT_OK(ReadClassStm(stream, &read));
    EXPECT_EQ(read, kOrderedClassId);
}

TEST(ClassStm, ShortStreamIsAReadFault)
{
    // A class id takes 16 bytes, so 15 is the longest stream that is still too short.
    CComPtr<IStream> stream = StreamOf(Bytes(15, 0x11));
    // Starts as a real id, so that the comparison with CLSID_NULL proves the failed read cleared
    // it.
    CLSID read = kOrderedClassId;
    EXPECT_HR(STG_E_READFAULT, ReadClassStm(stream, &read));
    EXPECT_EQ(read, CLSID_NULL);
    EXPECT_HR(E_INVALIDARG, ReadClassStm(nullptr, &read));
    EXPECT_HR(E_INVALIDARG, WriteClassStm(nullptr, kOrderedClassId));
}

class OleStreamTest : public ::testing::Test {
protected:
    ScopedTestObjectCreator creator;
};

TEST_F(OleStreamTest, SavesTheClassIdThenTheObjectAndClearsItsDirtyFlag)
{
    CComPtr<CComObject<PersistedNumber>> number = MakeComObject<PersistedNumber>();
    number->SetValue(0x01020304);
    CComPtr<IStream> stream = StreamOf({});
    ASSERT_OK(OleSaveToStream(number, stream));
    EXPECT_FALSE(number->Dirty());
    Bytes expected;
    {
        // The expected id bytes come from a scratch stream, so the test does not depend on the
        // value of the id. The byte order itself is checked by the ClassStm tests.
        CComPtr<IStream> id = StreamOf({});
        ASSERT_OK(WriteClassStm(id, CLSID_PersistedNumber));
        expected = Contents(id);
    }
    expected.insert(expected.end(), {0x04, 0x03, 0x02, 0x01});
    EXPECT_EQ(Contents(stream), expected);

    ASSERT_OK(SeekTo(stream, 0, STREAM_SEEK_SET));
    CComPtr<INumber> loaded;
    ASSERT_OK(OleLoadFromStream(stream, IID_INumber, reinterpret_cast<void**>(&loaded)));
    EXPECT_EQ(loaded->Value(), 0x01020304);
    // 16 bytes of class id and 4 bytes of number. Loading must stop right after the object, so
    // that whatever follows it in a stream can be read next.
    EXPECT_EQ(Position(stream), 20u);
}

TEST_F(OleStreamTest, NullObjectIsWrittenAsTheNullClassId)
{
    CComPtr<IStream> stream = StreamOf({});
    // The two savers treat a null object differently in their result only: OleSaveToStream reports
    // OLE_E_BLANK and SaveObjectToStream succeeds. Both write 16 zero bytes, which makes 32 after
    // the second call.
    EXPECT_HR(OLE_E_BLANK, OleSaveToStream(nullptr, stream));
    EXPECT_EQ(Contents(stream), Bytes(16, 0));
    EXPECT_OK(SaveObjectToStream(nullptr, stream));
    EXPECT_EQ(Contents(stream), Bytes(32, 0));

    ASSERT_OK(SeekTo(stream, 0, STREAM_SEEK_SET));
    int sentinel = 0;
    // The pointer starts as a non-null address that is no COM object, so a load that fails without
    // clearing it is noticed. It is a raw pointer on purpose: a CComPtr would call Release on such
    // a value.
    IUnknown* loaded = reinterpret_cast<IUnknown*>(&sentinel);
    EXPECT_HR(REGDB_E_CLASSNOTREG, OleLoadFromStream(stream, IID_IUnknown, reinterpret_cast<void**>(&loaded)));
    EXPECT_EQ(loaded, nullptr);
}

TEST_F(OleStreamTest, ObjectsThatOnlyHavePersistStreamInitSaveAndLoad)
{
    CComPtr<IStream> stream = StreamOf({});
    ASSERT_OK(SaveObjectToStream(MakeNumber<InitOnlyNumber>(-5), stream));
    ASSERT_OK(SeekTo(stream, 0, STREAM_SEEK_SET));
    CComPtr<INumber> loaded;
    ASSERT_OK(OleLoadFromStream(stream, IID_INumber, reinterpret_cast<void**>(&loaded)));
    EXPECT_EQ(loaded->Value(), -5);
}

TEST_F(OleStreamTest, ObjectThatCannotSaveItselfWritesNothing)
{
    CComPtr<IStream> stream = StreamOf({});
    EXPECT_HR(E_NOINTERFACE, SaveObjectToStream(MakeNumber<PlainNumber>(1), stream));
    // The missing interface has to be found before the class id is written. Otherwise the stream
    // would hold an id with no object data behind it.
    EXPECT_TRUE(Contents(stream).empty());
}

TEST_F(OleStreamTest, LoadFailsForUnknownClassesAndObjectsThatCannotLoad)
{
    struct Case {
        CLSID clsid;
        HRESULT expected;
    };
    // Both streams hold a complete class id, so neither failure comes from a short read. The first
    // id names no known class; the second gets past that point and fails with E_NOINTERFACE.
    const Case cases[] = {
        {kOrderedClassId, REGDB_E_CLASSNOTREG},
        {CLSID_BrokenNumber, E_NOINTERFACE},
    };
    for (const Case& c : cases) {
        CComPtr<IStream> stream = StreamOf({});
        ASSERT_OK(WriteClassStm(stream, c.clsid));
        ASSERT_OK(SeekTo(stream, 0, STREAM_SEEK_SET));
        int sentinel = 0;
        IUnknown* loaded = reinterpret_cast<IUnknown*>(&sentinel);
        EXPECT_HR(c.expected, OleLoadFromStream(stream, IID_IUnknown, reinterpret_cast<void**>(&loaded)));
        EXPECT_EQ(loaded, nullptr);
    }
    // A number whose data is cut short.
    CComPtr<IStream> truncated = StreamOf({});
    ASSERT_OK(WriteClassStm(truncated, CLSID_PersistedNumber));
    // Two bytes where the number needs four: the id can be read, but the object's own load runs
    // out of data. The caller must get a null pointer, not a half-loaded object.
    ASSERT_OK(truncated->Write("\x01\x02", 2, nullptr));
    ASSERT_OK(SeekTo(truncated, 0, STREAM_SEEK_SET));
    CComPtr<INumber> loaded;
    EXPECT_HR(E_FAIL, OleLoadFromStream(truncated, IID_INumber, reinterpret_cast<void**>(&loaded)));
    EXPECT_EQ(loaded, nullptr);
}

}  // namespace
