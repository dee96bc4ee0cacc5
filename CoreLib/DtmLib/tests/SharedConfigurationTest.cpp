// The shared configuration trees: one per file, root class and thread, kept for the process; a
// failed load is nobody's but the caller's.

#include "ConfigTestSupport.h"

#include "DtmLib/config/SharedConfiguration.h"
#include "platform/text/Utf8.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

using DtmLib::DtmConfiguration;
using DtmLib::LoadSharedConfiguration;
using DtmLib::SharedConfigurationCount;
using wren::test::TempFile;

namespace {

// The section in this small document is the mark by which the tests tell a loaded tree from an
// empty root.
constexpr char kConfiguration[] =
    "<configuration><dataItemSection><dataItem name=\"tag\" value=\"T1\"/></dataItemSection></configuration>";

// A root of another class (its own element table) for the same file.
class OtherRoot : public DtmConfiguration {};

// hr starts as E_UNEXPECTED, so a load that forgets to set it fails the check. The tree is
// returned after a failed load too.
std::shared_ptr<DtmConfiguration> Load(const std::wstring& path, HRESULT expected = S_OK)
{
    HRESULT hr = E_UNEXPECTED;
    std::shared_ptr<DtmConfiguration> tree = LoadSharedConfiguration<DtmConfiguration>(path, &hr);
    EXPECT_HR(expected, hr);
    return tree;
}

}  // namespace

TEST(SharedConfiguration, OneTreePerFileKeptForTheProcess)
{
    // The count covers the whole process and other tests may have added trees, so the tests
    // compare differences.
    const std::size_t before = SharedConfigurationCount();
    const TempFile file(kConfiguration);
    const TempFile other(kConfiguration);
    std::shared_ptr<DtmConfiguration> first = Load(file.Path());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->GetSection(L"dataItemSection"), nullptr) << "loaded";
    EXPECT_EQ(Load(file.Path()), first);
    EXPECT_NE(Load(other.Path()), first) << "another file, another tree";
    HRESULT hr = E_UNEXPECTED;
    EXPECT_NE(LoadSharedConfiguration<OtherRoot>(file.Path(), &hr), first) << "another root class";
    EXPECT_HR(S_OK, hr);
    // Three new trees: file and other as DtmConfiguration, and file as OtherRoot. The repeated
    // load of file adds none.
    EXPECT_EQ(SharedConfigurationCount(), before + 3);

    const DtmConfiguration* address = first.get();
    first.reset();
    EXPECT_EQ(Load(file.Path()).get(), address) << "kept when no instance holds it";
}

TEST(SharedConfiguration, AFileWrittenAnewIsLoadedAnew)
{
    const TempFile file(kConfiguration);
    const std::shared_ptr<DtmConfiguration> first = Load(file.Path());
    // The temporary stream closes at the end of this statement, so the new content is on disk
    // before the next load.
    std::ofstream(wren::utf8::FromWide(file.Path()), std::ios::trunc) << "<configuration/>";
    const std::shared_ptr<DtmConfiguration> second = Load(file.Path());
    EXPECT_NE(second, first);
    EXPECT_EQ(second->GetSection(L"dataItemSection"), nullptr) << "the new content";
    EXPECT_NE(first->GetSection(L"dataItemSection"), nullptr) << "its holders keep the old tree";
}

TEST(SharedConfiguration, EachThreadHasItsOwnTree)
{
    const TempFile file(kConfiguration);
    const std::shared_ptr<DtmConfiguration> mine = Load(file.Path());
    std::shared_ptr<DtmConfiguration> theirs;
    // The join comes before theirs is read, so the pointer needs no lock.
    std::thread([&] { theirs = Load(file.Path()); }).join();
    ASSERT_NE(theirs, nullptr);
    EXPECT_NE(theirs, mine) << "the DOM nodes serve one thread";
    EXPECT_NE(theirs->GetSection(L"dataItemSection"), nullptr);
}

TEST(SharedConfiguration, AFailedLoadIsNotShared)
{
    const std::size_t before = SharedConfigurationCount();
    // The elements are left open, so parsing fails.
    const TempFile broken("<configuration><dataItemSection>");
    const std::shared_ptr<DtmConfiguration> first = Load(broken.Path(), E_FAIL);
    ASSERT_NE(first, nullptr) << "the caller gets the empty root";
    EXPECT_TRUE(first->GetChildren()->GetList().empty());
    // first is still held, so its address cannot be reused and a different pointer proves a new
    // root.
    EXPECT_NE(Load(broken.Path(), E_FAIL), first);
    EXPECT_NE(Load(L"/no/such/folder/DtmConfiguration.xml", E_FAIL), nullptr);
    EXPECT_EQ(SharedConfigurationCount(), before);
}
