// The persistence adapter over a property bag and over a stream.
#include "DtmLib/data/PersistManager.h"

#include "testsupport/LogCapture.h"

#include "platform/persist/MemoryPropertyBag.h"
#include "platform/persist/MemoryStream.h"
#include "platform/persist/OleStream.h"
#include "platform/persist/VariantStream.h"
#include "platform/text/Utf8.h"
#include "testsupport/HResultChecks.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace DtmLib;
using Bytes = std::vector<BYTE>;

namespace {

// The string record of a text: count, UTF-16LE characters, terminator.
Bytes StringRecord(const std::wstring& text)
{
    // The count is in bytes and includes the two-byte terminator: "TT-101" gives 2 * 6 + 2 = 14,
    // and an empty text gives 2, not 0.
    const ULONG count = static_cast<ULONG>(2 * text.size() + 2);
    Bytes bytes = {BYTE(count), BYTE(count >> 8), BYTE(count >> 16), BYTE(count >> 24)};
    for (wchar_t c : text) {
        // Low byte first, two bytes for each wchar_t, whatever the size of wchar_t on the
        // platform.
        bytes.push_back(BYTE(c));
        bytes.push_back(BYTE(c >> 8));
    }
    bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The name of a pair as it lies in a stream.
Bytes NameBytes(const std::wstring& name) { return Concat({{0x08, 0x00}, StringRecord(name)}); }

// The reader under test starts at the first byte. The stream holds exactly these bytes, so a
// shortened or altered vector becomes a damaged stream.
CComPtr<IStream> StreamOver(const Bytes& bytes)
{
    CComPtr<IStream> stream;
    EXPECT_OK(CreateStreamOnBytes(bytes, &stream));
    return stream;
}

ULONGLONG Position(IStream* stream)
{
    // Seeking by zero from the current place moves nothing and reports where the stream stands.
    ULARGE_INTEGER position{};
    EXPECT_OK(stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_CUR, &position));
    return position.QuadPart;
}

// Expects the call to throw std::runtime_error with exactly the text.
template <class F>
void ExpectFailure(F call, const std::string& text)
{
    // A read failure is checked both here and through ReasonOf, so PersistReadError has to stay
    // catchable as std::runtime_error. An exception of another type leaves this function and fails
    // the test in gtest.
    try {
        call();
        ADD_FAILURE() << "no exception, expected \"" << text << "\"";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), text);
    }
}

// The reason a failed read gives (empty when the call does not fail with one).
template <class F>
std::string ReasonOf(F call)
{
    // The callers compare the result with a non-empty reason, so a read that wrongly succeeds
    // shows up as a mismatch against the empty string.
    try {
        call();
    } catch (const PersistReadError& error) {
        EXPECT_STREQ(error.what(), "Read Failed");
        return wren::utf8::FromWide(error.Reason());
    }
    return {};
}

class PersistManagerStream : public ::testing::Test {
protected:
    // TRUE hands the memory block to the stream, which frees it with its last release. Each test
    // starts with an empty stream of its own.
    PersistManagerStream() { EXPECT_OK(CreateStreamOnHGlobal(nullptr, TRUE, &stream)); }

    // The tests call this right after a write, with the stream standing at its end, and still
    // expect the whole content from the first byte.
    Bytes Written() const
    {
        Bytes bytes;
        EXPECT_OK(GetStreamBytes(stream, &bytes));
        return bytes;
    }
    // A writer and a reader over the same stream share its position. Without this step the reader
    // would start behind the last pair written.
    void Rewind() { EXPECT_OK(stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr)); }

    CComPtr<IStream> stream;
};

}  // namespace

// The bytes are spelled out instead of built with StringRecord, so an error in that helper can't
// hide one in the adapter. 0x08 is VT_BSTR, 0x12 = 18 = 2 * 8 + 2 is the byte count of "Address1",
// and 0x11 is VT_UI1, followed by its single byte 5.
TEST_F(PersistManagerStream, WritesTheByteFormOfAPair)
{
    PersistManager adapter(stream);
    CComVariant value(BYTE(5));
    EXPECT_EQ(adapter.Write(L"Address1", value), S_OK);
    const Bytes expected = {0x08, 0x00, 0x12, 0x00, 0x00, 0x00, 0x41, 0x00, 0x64, 0x00, 0x64, 0x00, 0x72, 0x00,
                            0x65, 0x00, 0x73, 0x00, 0x73, 0x00, 0x31, 0x00, 0x00, 0x00, 0x11, 0x00, 0x05};
    EXPECT_EQ(Written(), expected);
}

namespace {

struct ValueCase {
    // Shown by SCOPED_TRACE, since all cases run in one test and a failure would otherwise not
    // tell which one it was.
    const char* label;
    CComVariant value;
    Bytes valueBytes;  // what follows the name
};

// Each value starts with its type as a 16-bit word, then the data, low byte first: 1033 = 0x0409
// becomes 09 04 00 00, and DISP_E_PARAMNOTFOUND = 0x80020004 becomes 04 00 02 80. A true flag is
// VARIANT_TRUE, hence FF FF.
std::vector<ValueCase> ValueCases()
{
    CComVariant empty;
    // A null BSTR is stored with count 0 and no terminator, which keeps it apart from an empty
    // text with its count of 2.
    CComVariant nullText;
    nullText.vt = VT_BSTR;
    nullText.bstrVal = nullptr;
    CComVariant error;
    error.vt = VT_ERROR;
    error.scode = DISP_E_PARAMNOTFOUND;
    return {
        {"LanguageCode as a 4-byte integer", CComVariant(1033), {0x03, 0x00, 0x09, 0x04, 0x00, 0x00}},
        {"true flag", CComVariant(true), {0x0B, 0x00, 0xFF, 0xFF}},
        {"empty value as an empty text", empty, {0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {"text", CComVariant(L"TT-101"), Concat({{0x08, 0x00}, StringRecord(L"TT-101")})},
        {"null text", nullText, {0x08, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {"signed byte", CComVariant(char(-2)), {0x10, 0x00, 0xFE}},
        {"unsigned short", CComVariant(static_cast<unsigned short>(0xBEEF)), {0x12, 0x00, 0xEF, 0xBE}},
        {"double", CComVariant(1.5), {0x05, 0x00, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F}},
        {"error code", error, {0x0A, 0x00, 0x04, 0x00, 0x02, 0x80}},
    };
}

}  // namespace

TEST_F(PersistManagerStream, ValuesOfEachKindRoundTripThroughASecondAdapter)
{
    for (ValueCase& c : ValueCases()) {
        SCOPED_TRACE(c.label);
        // The pointer is released before its address is passed on. Creating a new stream over a
        // held one would lose the reference to the old one.
        stream = nullptr;
        ASSERT_OK(CreateStreamOnHGlobal(nullptr, TRUE, &stream));
        PersistManager writer(stream);
        EXPECT_EQ(writer.Write(L"LanguageCode", c.value), S_OK);
        // The name bytes are the same in each case, so a difference here comes from the type word
        // or the data of the value.
        EXPECT_EQ(Written(), Concat({NameBytes(L"LanguageCode"), c.valueBytes}));

        // The reader gets a stream of its own over the bytes, so its position starts at 0 and the
        // written stream stays as it is for the comparisons below.
        CComPtr<IStream> copy = StreamOver(Written());
        PersistManager reader(copy);
        // Filled beforehand to show that a successful read replaces both the type and the content.
        CComVariant read(L"previous content");
        EXPECT_EQ(reader.Read(L"LanguageCode", read), S_OK);
        const VARTYPE expectedType = c.value.vt;
        // This matters most for the empty value: its bytes carry a text record, yet it has to come
        // back as VT_EMPTY and not as a text.
        EXPECT_EQ(read.vt, expectedType);
        // The read must use up exactly one pair. A byte too few or too many would put the next
        // read out of step with the stream.
        EXPECT_EQ(Position(copy), Written().size());
        // Written again, the value read gives the same bytes.
        CComPtr<IStream> again;
        ASSERT_OK(CreateStreamOnHGlobal(nullptr, TRUE, &again));
        // The result isn't checked here, as a failed or partial write shows in the comparison of
        // the bytes.
        PersistManager(again).Write(L"LanguageCode", read);
        Bytes rewritten;
        ASSERT_OK(GetStreamBytes(again, &rewritten));
        EXPECT_EQ(rewritten, Written());
    }
}

// A stream is read in sequence, and the name stored with each value is the only check that it
// belongs to the field asked for. A mismatch must leave both the caller's value and the stream
// position unchanged.
TEST_F(PersistManagerStream, PairOfAnotherNameIsACleanReadFailureNotAValueForTheWrongField)
{
    {
        PersistManager writer(stream);
        CComVariant stage(1), tag(L"TT-101");
        writer.Write(L"DtmDataStage", stage);
        writer.Write(L"DeviceTag", tag);
    }
    Rewind();
    PersistManager reader(stream);
    CComVariant value(L"as it was");
    {
        // The inner block ends the capture after this one read. A mismatch logs this message
        // alone, without the line with the HR that a cut-short stream adds.
        wren::test::LogCapture capture(log4cxx::Level::getError());
        ExpectFailure([&] { reader.Read(L"DeviceTag", value); }, "Read Failed");
        EXPECT_EQ(capture.Messages(), std::vector<std::string>{"PersistManager::Read stored name DtmDataStage is not "
                                                               "the name asked for DeviceTag"});
    }
    ASSERT_EQ(value.vt, VT_BSTR);
    EXPECT_EQ(std::wstring(value.bstrVal), L"as it was");
    // Because the position is restored, the same pair can be asked for again, as the following
    // reads do.
    EXPECT_EQ(Position(stream), 0u) << "back at the start of the pair";
    EXPECT_EQ(ReasonOf([&] { reader.Read(L"dtmDataStage", value); }),  // letter case counts
              "the stream holds the value DtmDataStage where dtmDataStage belongs: it is not a state this DTM saved");

    // Asked in the order written, the pairs read as before.
    EXPECT_EQ(reader.Read(L"DtmDataStage", value), S_OK);
    EXPECT_EQ(value.vt, VT_I4);
    EXPECT_EQ(value.lVal, 1);
    EXPECT_EQ(reader.Read(L"DeviceTag", value), S_OK);
    ASSERT_EQ(value.vt, VT_BSTR);
    EXPECT_EQ(std::wstring(value.bstrVal), L"TT-101");
}

TEST_F(PersistManagerStream, LargeTextValueIsReadBack)
{
    // Far beyond the old 1 MiB read limit: an offline data set of a few megabytes.
    const std::wstring text(700000, L'x');
    {
        PersistManager writer(stream);
        CComVariant value{std::wstring_view(text)};
        writer.Write(L"OffLineData", value);
    }
    Rewind();
    PersistManager reader(stream);
    CComVariant value;
    EXPECT_EQ(reader.Read(L"OffLineData", value), S_OK);
    ASSERT_EQ(value.vt, VT_BSTR);
    // Only the length is compared, in characters and without the terminator.
    EXPECT_EQ(SysStringLen(value.bstrVal), text.size());
}

namespace {

// A stream that refuses every operation.
class RefusingStream : public CComObjectRootEx<CComMultiThreadModel>, public IStream {
public:
    // A query for an interface other than IStream or IUnknown fails, so the adapter can't get
    // around the refusals by another route.
    BEGIN_COM_MAP(RefusingStream)
        COM_INTERFACE_ENTRY(IStream)
    END_COM_MAP()
    STDMETHOD(Read)(void*, ULONG, ULONG*) override { return STG_E_ACCESSDENIED; }
    // The same code comes from all operations, so the test doesn't depend on which of them the
    // adapter calls first.
    STDMETHOD(Write)(const void*, ULONG, ULONG*) override { return STG_E_ACCESSDENIED; }
    STDMETHOD(Seek)(LARGE_INTEGER, DWORD, ULARGE_INTEGER*) override { return STG_E_ACCESSDENIED; }
    STDMETHOD(SetSize)(ULARGE_INTEGER) override { return STG_E_ACCESSDENIED; }
    STDMETHOD(CopyTo)(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override
    {
        return STG_E_ACCESSDENIED;
    }
    STDMETHOD(Commit)(DWORD) override { return STG_E_ACCESSDENIED; }
    STDMETHOD(Revert)() override { return STG_E_ACCESSDENIED; }
    STDMETHOD(LockRegion)(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_ACCESSDENIED; }
    STDMETHOD(UnlockRegion)(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_ACCESSDENIED; }
    STDMETHOD(Stat)(STATSTG*, DWORD) override { return STG_E_ACCESSDENIED; }
    STDMETHOD(Clone)(IStream**) override { return STG_E_ACCESSDENIED; }
};

}  // namespace

TEST(PersistManagerStreamFailure, FailedWriteIsLoggedWithItsNameAndThrown)
{
    wren::test::LogCapture capture(log4cxx::Level::getError());
    CComPtr<IStream> refusing = MakeComObject<RefusingStream>();
    PersistManager writer(refusing);
    CComVariant value(L"TT-101");
    ExpectFailure([&] { writer.Write(L"DeviceTag", value); }, "Write Failed");
    // The HRESULT is logged as a signed decimal number, so an error code shows up negative. The
    // comparison comes before the read below, whose own messages would otherwise be in the list.
    EXPECT_EQ(capture.Messages(),
              std::vector<std::string>{"PersistManager::Write HR = " + std::to_string(long(STG_E_ACCESSDENIED)) +
                                       " Name DeviceTag"});
    PersistManager reader(refusing);
    ExpectFailure([&] { reader.Read(L"DeviceTag", value); }, "Read Failed");
}

TEST_F(PersistManagerStream, TruncatedStreamIsRejectedWithAClearError)
{
    // The whole pair has 46 bytes: 2 + 4 + 20 = 26 for the name and 2 + 4 + 14 = 20 for the value.
    // The cuts are derived from these sizes.
    const Bytes whole = Concat({NameBytes(L"DeviceTag"), {0x08, 0x00}, StringRecord(L"TT-101")});
    struct Cut {
        const char* label;
        std::size_t keep;
        const char* log;
        ULONGLONG position;  // where the stream stands afterwards
        const char* reason;
    };
    // Cut three bytes before its end, the name keeps 23 bytes; less the 6 of type word and count,
    // 17 of its 20 text bytes are left. A failure in the name puts the stream back to 0, one in
    // the value only to 26, behind the name.
    const std::size_t nameSize = NameBytes(L"DeviceTag").size();
    const Cut cuts[] = {
        {"empty stream", 0, "PersistManager::Read from stream failed for key", 0,
         "the stream ends before the value DeviceTag (cut short)"},
        {"half a type word", 1, "PersistManager::Read from stream failed for key", 0,
         "the name of the value DeviceTag: the stream ends inside it (cut short)"},
        {"name cut short", nameSize - 3, "PersistManager::Read from stream failed for key", 0,
         "the name of the value DeviceTag: the stream ends inside it (cut short): its text has 20 bytes, 17 are left"},
        {"value missing", nameSize, "PersistManager::Read from stream failed for value", nameSize,
         "the value DeviceTag: the stream ends before it"},
        {"value text cut short", whole.size() - 1, "PersistManager::Read from stream failed for value", nameSize,
         "the value DeviceTag: the stream ends inside it (cut short): its text has 14 bytes, 13 are left"},
    };
    for (const Cut& cut : cuts) {
        SCOPED_TRACE(cut.label);
        wren::test::LogCapture capture(log4cxx::Level::getError());
        CComPtr<IStream> truncated = StreamOver(Bytes(whole.begin(), whole.begin() + cut.keep));
        PersistManager reader(truncated);
        CComVariant value(L"previous content");
        EXPECT_EQ(ReasonOf([&] { reader.Read(L"DeviceTag", value); }), cut.reason);
        // Unlike a name mismatch, a cut-short stream clears the caller's value, even when the cut
        // lies in the name.
        EXPECT_EQ(value.vt, VT_EMPTY);
        EXPECT_EQ(Position(truncated), cut.position);
        // -2147467259 is E_FAIL. The first message tells whether the name or the value failed, and
        // the second gives the result.
        EXPECT_EQ(capture.Messages(), (std::vector<std::string>{cut.log, "PersistManager::Read HR = -2147467259"}));
    }
}

// The count is judged before the text is read. Only four bytes follow it, yet the oversized count
// is reported as over the limit and not as cut short.
TEST_F(PersistManagerStream, OverlongOrOddCountIsRejected)
{
    const struct {
        ULONG count;
        std::string reason;
    } rows[] = {
        {1u, "the value DeviceTag: its text record says 1 bytes, an odd number"},
        {3u, "the value DeviceTag: its text record says 3 bytes, an odd number"},
        {kMaxStringRecordBytes + 2, "the value DeviceTag: its text record says " +
                                        std::to_string(kMaxStringRecordBytes + 2) + " bytes, more than the " +
                                        std::to_string(kMaxStringRecordBytes) + " a text may have"},
    };
    for (const auto& [count, reason] : rows) {
        SCOPED_TRACE(count);
        // The four bytes after the count are the text "A" and its terminator. They suffice for a
        // count of 3, so there only the odd number can be the reason.
        Bytes bytes = Concat({NameBytes(L"DeviceTag"),
                              {0x08, 0x00, BYTE(count), BYTE(count >> 8), BYTE(count >> 16), BYTE(count >> 24), 0x41,
                               0x00, 0x00, 0x00}});
        CComPtr<IStream> bad = StreamOver(bytes);
        PersistManager reader(bad);
        CComVariant value;
        EXPECT_EQ(ReasonOf([&] { reader.Read(L"DeviceTag", value); }), reason);
    }
}

namespace {

// Global because the creator is a plain function and has no object to keep its count in.
int g_objectsAsked = 0;

HRESULT CountingCreator(REFCLSID, REFIID, void** ppv)
{
    ++g_objectsAsked;
    *ppv = nullptr;
    // It never supplies an object, so a read that did ask for one would still not get it, but the
    // count would show the attempt.
    return E_NOTIMPL;
}

}  // namespace

TEST_F(PersistManagerStream, ObjectInTheStreamIsRefusedWithoutCreatingIt)
{
    // The creator is a shared setting. The previous one is kept and put back at the end, so that
    // later tests don't run with the counting one.
    const ObjectCreator previous = SetObjectCreatorForTesting(CountingCreator);
    g_objectsAsked = 0;
    const Bytes classId = {0x40, 0x2A, 0x1F, 0x8C, 0x5D, 0x3B, 0x6F, 0x4E,
                           0x80, 0x71, 0x92, 0xA3, 0xB4, 0xC5, 0xD6, 0xE7};
    for (BYTE vt : {BYTE(VT_UNKNOWN), BYTE(VT_DISPATCH)}) {
        SCOPED_TRACE(int(vt));
        wren::test::LogCapture capture(log4cxx::Level::getError());
        CComPtr<IStream> hostile = StreamOver(Concat({NameBytes(L"ChannelData"), {vt, 0x00}, classId, {1, 2, 3, 4}}));
        PersistManager reader(hostile);
        CComVariant value;
        ExpectFailure([&] { reader.Read(L"ChannelData", value); }, "Read Failed");
        EXPECT_EQ(value.vt, VT_EMPTY);
        // The stream goes back to the type word of the value, not to the start of the pair, as
        // with a value that is cut short.
        EXPECT_EQ(Position(hostile), NameBytes(L"ChannelData").size());
        EXPECT_EQ(capture.Messages().back(),
                  "PersistManager::Read HR = " + std::to_string(long(kPersistObjectRefused)));
    }
    // An object in place of the name is refused as well.
    CComPtr<IStream> hostileKey = StreamOver(Concat({{0x0D, 0x00}, classId, {1, 2, 3, 4}}));
    PersistManager reader(hostileKey);
    CComVariant value;
    EXPECT_EQ(ReasonOf([&] { reader.Read(L"ChannelData", value); }),
              "the stream holds no name where the value ChannelData belongs: it is not a state this DTM saved");
    // One check covers all three reads, the two object types as a value and the one in place of
    // the name.
    EXPECT_EQ(g_objectsAsked, 0);
    SetObjectCreatorForTesting(previous);
}

TEST(PersistManagerBag, PairsRoundTripThroughTheBag)
{
    CComPtr<IPropertyBag> bag;
    ASSERT_OK(CreateMemoryPropertyBag(&bag));
    {
        PersistManager writer(bag, nullptr);
        CComVariant language(1033), tag(L"TT-101");
        EXPECT_EQ(writer.Write(L"LanguageCode", language), S_OK);
        EXPECT_EQ(writer.Write(L"DeviceTag", tag), S_OK);
    }
    // The values are asked for in the reverse of the order written, which over a stream would fail
    // on the first name.
    PersistManager reader(bag, nullptr);
    CComVariant tag, language;
    EXPECT_EQ(reader.Read(L"DeviceTag", tag), S_OK) << "a bag is read by name, in any order";
    EXPECT_EQ(std::wstring(tag.bstrVal), L"TT-101");
    EXPECT_EQ(reader.Read(L"LanguageCode", language), S_OK);
    EXPECT_EQ(language.vt, VT_I4);
    EXPECT_EQ(language.lVal, 1033);
}

TEST(PersistManagerBag, MissingPropertyFailsTheRead)
{
    CComPtr<IPropertyBag> bag;
    ASSERT_OK(CreateMemoryPropertyBag(&bag));
    wren::test::LogCapture capture(log4cxx::Level::getError());
    PersistManager reader(bag, nullptr);
    CComVariant value;
    EXPECT_EQ(ReasonOf([&] { reader.Read(L"ChannelData", value); }),
              "the property bag has no readable value ChannelData");
    // The bag's failure gives a single message, with the HRESULT and without the "from stream
    // failed" line.
    EXPECT_EQ(capture.Messages(),
              std::vector<std::string>{"PersistManager::Read HR = " + std::to_string(long(E_INVALIDARG))});
}

TEST(PersistManagerBag, AdapterWithoutBagOrStreamDoesNothing)
{
    // The cast picks the constructor, as a bare nullptr has no pointer type of its own.
    PersistManager adapter(static_cast<IPropertyBag*>(nullptr), nullptr);
    CComVariant value(7);
    // S_FALSE counts as success for SUCCEEDED, so a caller that must know whether something was
    // stored or read has to compare with S_OK.
    EXPECT_EQ(adapter.Write(L"BusAddress", value), S_FALSE);
    EXPECT_EQ(adapter.Read(L"BusAddress", value), S_FALSE);
    EXPECT_EQ(value.lVal, 7);
    PersistManager streamless(static_cast<IStream*>(nullptr));
    EXPECT_EQ(streamless.Read(L"BusAddress", value), S_FALSE);
}
