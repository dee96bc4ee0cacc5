#include "platform/com/ComPtr.h"
#include "platform/persist/FileStream.h"
#include "testsupport/HResultChecks.h"

#include <sys/stat.h>
#include <unistd.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// A folder of the test's own, removed with what it holds.
class FileStream : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/wren-file-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    std::string Write(const std::string& name, const std::string& bytes) const
    {
        const std::string path = folder + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    std::string folder;
};

TEST_F(FileStream, ReadsTheFileAsAskedAndStopsAtItsSizeWhenOpened)
{
    const std::string path = Write("state", "0123456789");
    CComPtr<IStream> stream;
    ASSERT_OK(OpenFileStream(path, 10, &stream));
    char bytes[8] = {};
    ULONG read = 0;
    ASSERT_OK(stream->Read(bytes, 4, &read));
    EXPECT_EQ(std::string(bytes, read), "0123");
    // What is added after opening is not read: the size is the one seen then.
    std::ofstream(path, std::ios::binary | std::ios::app) << "more";
    EXPECT_HR(S_FALSE, stream->Read(bytes, 8, &read));
    EXPECT_EQ(std::string(bytes, read), "456789");
    STATSTG stat{};
    ASSERT_OK(stream->Stat(&stat, STATFLAG_NONAME));
    EXPECT_EQ(stat.cbSize.QuadPart, 10u);

    LARGE_INTEGER back{};
    back.QuadPart = -3;
    ULARGE_INTEGER position{};
    ASSERT_OK(stream->Seek(back, STREAM_SEEK_END, &position));
    EXPECT_EQ(position.QuadPart, 7u);
    CComPtr<IStream> clone;
    ASSERT_OK(stream->Clone(&clone));
    stream.Release();  // the clone keeps the file open
    ASSERT_OK(clone->Read(bytes, 3, &read));
    EXPECT_EQ(std::string(bytes, read), "789");
    ULONG written = 1;
    EXPECT_HR(STG_E_ACCESSDENIED, clone->Write("x", 1, &written));
    EXPECT_EQ(written, 0u);
}

// A session file of /dev/zero grew the frame past a gigabyte and a FIFO without a writer kept it
// waiting for ever: what is no regular file, or is beyond the bound, is refused before a byte is read.
TEST_F(FileStream, RefusesWhatIsNoRegularFileOrBeyondTheBoundAtOnce)
{
    const std::string fifo = folder + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string large = Write("large", "");
    ASSERT_EQ(truncate(large.c_str(), 1 << 30), 0);  // sparse: a gigabyte that costs no disk
    struct Case {
        std::string path;
        HRESULT hr;
        std::wstring reason;
    };
    const Case cases[] = {
        {folder + "/missing", STG_E_FILENOTFOUND, L"does not exist"},
        {folder, STG_E_INVALIDFUNCTION, L"is a directory, not a file"},
        {fifo, STG_E_INVALIDFUNCTION, L"is a FIFO, not a regular file"},
        {"/dev/zero", STG_E_INVALIDFUNCTION, L"is a character device, not a regular file"},
        {large, STG_E_DOCFILETOOLARGE, L"holds 1073741824 bytes, more than the 1048576 bytes allowed"},
        {Write("just-over", std::string(1048577, 'x')), STG_E_DOCFILETOOLARGE,
         L"holds 1048577 bytes, more than the 1048576 bytes allowed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const auto start = std::chrono::steady_clock::now();
        CComPtr<IStream> stream;
        std::wstring reason;
        EXPECT_HR(c.hr, OpenFileStream(c.path, 1 << 20, &stream, &reason));
        EXPECT_EQ(stream, nullptr);
        EXPECT_EQ(reason, c.reason);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));  // a guard against a hang
    }
    CComPtr<IStream> atTheBound;
    EXPECT_OK(OpenFileStream(Write("at-the-bound", std::string(1 << 20, 'x')), 1 << 20, &atTheBound));
}

}  // namespace
