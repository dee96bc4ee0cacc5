// Values read from data files once per process and file: a file written anew is read anew, and a
// value that could not be made is asked for again.

#include "DtmLib/util/FileShelf.h"

#include "ConfigTestSupport.h"

#include "platform/text/Utf8.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

using DtmLib::FileShelf;
using wren::test::TempFile;

namespace {

// Reads a file's content, counting the reads; gives nothing for an empty file.
struct CountingReader {
    int reads = 0;

    FileShelf<std::string>::Reader Reader()
    {
        return [this](const std::wstring& path) -> std::shared_ptr<const std::string> {
            ++reads;
            std::ifstream in(wren::utf8::FromWide(path));
            std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (content.empty()) return nullptr;
            return std::make_shared<const std::string>(std::move(content));
        };
    }
};

}  // namespace

TEST(FileShelf, AFileIsReadOnceUntilItIsWrittenAnew)
{
    FileShelf<std::string> shelf;
    CountingReader reader;
    const TempFile file("first");
    const TempFile other("other");
    const std::shared_ptr<const std::string> first = shelf.Get(file.Path(), reader.Reader());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(*first, "first");
    EXPECT_EQ(shelf.Get(file.Path(), reader.Reader()), first);
    EXPECT_EQ(reader.reads, 1);
    EXPECT_EQ(*shelf.Get(other.Path(), reader.Reader()), "other") << "each file its own value";
    EXPECT_EQ(reader.reads, 2);

    std::ofstream(wren::utf8::FromWide(file.Path()), std::ios::trunc) << "written anew";
    const std::shared_ptr<const std::string> second = shelf.Get(file.Path(), reader.Reader());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(*second, "written anew");
    EXPECT_EQ(*first, "first") << "its holders keep the old value";
    EXPECT_EQ(reader.reads, 3);
}

TEST(FileShelf, AValueThatCouldNotBeMadeIsAskedForAgain)
{
    FileShelf<std::string> shelf;
    CountingReader reader;
    const TempFile file("");
    EXPECT_EQ(shelf.Get(file.Path(), reader.Reader()), nullptr);
    EXPECT_EQ(shelf.Get(file.Path(), reader.Reader()), nullptr);
    EXPECT_EQ(reader.reads, 2);
}
