/*
 * Checks how DataSource stores, ages, expires and logs cached values, with no real reads behind
 * them. The fixture gives the source a configuration helper, which supplies the item definitions,
 * and a clock that returns the member now, so a test ages entries by assigning a new time. A test
 * typically stores a value, moves the clock or expires the entry, then checks the expiry answers,
 * the value read back and the captured log lines. Expiring marks an entry as old but keeps its
 * value, and many of the tests rest on that difference.
 */
#include "DtmLib/data/DataSource.h"

#include "DataSourceTestSupport.h"
#include "testsupport/LogCapture.h"

#include "DtmLib/config/DataItemDefinition.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace DtmLib;
using ::testing::ElementsAre;
using wren::test::LogCapture;

namespace {

constexpr std::int64_t kStart = 1'700'000'000;
constexpr char kExpiredLine[] = "DataSource::IsCacheExpired : Expired";
constexpr char kNotCachedLine[] = "DataSource::GetCachedValue Data Not available in cache";
constexpr char kStaleLine[] = "DataSource::GetCachedValue CRITICAL ERROR Trying to read expired cache data";
// One log line holding both messages. The tests compare it whole, so a change of wording in
// DataSource has to be repeated here.
constexpr char kDynamicUpdateLine[] =
    "DataSource::UpdateCache Updating dynamic value in cache;Dynamic items should not be added into cache";
constexpr char kDynamicExpireLine[] = "DataSource::ExpireCache of dynamic value";

// Fails each read and write, so a value a test sees can only have come from the cache. The using
// declarations keep the base overloads visible, which the overrides of the same name would
// otherwise hide.
class CacheSource : public DataSource {
public:
    using DataSource::Read;
    using DataSource::Write;
    void Initialize() override {}
    StatusCode Read(DtmReadRequest*) override { return kStatusFailure; }
    StatusCode Read(ItemCollection&, ItemValueResultCollection&) override { return kStatusFailure; }
    StatusCode Write(DtmWriteRequest*) override { return kStatusFailure; }
    StatusCode Write(ItemValueCollection&, ItemResultCollection&) override { return kStatusFailure; }
};

// A source with the test configuration's definitions and a clock the test moves.
class DataSourceCache : public ::testing::Test {
protected:
    DataSourceCache() : fixture(wren::test::ReadTestData(L"DataSourceConfiguration.xml"))
    {
        source.SetConfigurationHelper(&fixture.helper);
        // The clock reads now at each call, so assigning now is enough to age entries that are
        // already stored.
        source.SetClockForTesting([this] { return now.load(); });
    }

    void Store(const wchar_t* name, int value)
    {
        // The stamp comes from the source's own clock, so the entry has age 0 until the test moves
        // now.
        source.UpdateCacheValue(name, source.CurrentTime(), CComVariant(value));
    }
    // Takes the integer member without looking at the variant's type, so it suits only entries
    // stored as integers.
    int Cached(const wchar_t* name) { return CComVariant(source.GetCachedValue(name)).intVal; }

    // The data source's own lines at that level (the helper logs its look-ups too).
    std::vector<std::string> Lines(const LogCapture& log, const log4cxx::LevelPtr& level)
    {
        std::vector<std::string> lines;
        for (std::string& line : log.Messages(level)) {
            // Searching backwards from position 0 can match only at the start, which makes this a
            // prefix test.
            if (line.rfind("DataSource::", 0) == 0) {
                lines.push_back(std::move(line));
            }
        }
        return lines;
    }

    // Declared before the source, so it is destroyed after it: the source holds a pointer to the
    // helper in here.
    wren::test::HelperFixture fixture;
    CacheSource source;
    // Atomic because the thread test reads the clock from two threads at once.
    std::atomic<std::int64_t> now{kStart};
};

}  // namespace

TEST_F(DataSourceCache, ItemExpiresWhenItsCacheExpiryHasPassedExactly)
{
    Store(L"units", 32);  // cacheExpiry 5
    struct Step {
        std::int64_t elapsed;
        bool expired;
    };
    // The limit itself counts as expired: with an expiry of 5, age 4 is still fresh and age 5 is
    // not. Both calls log one debug line when they find the entry expired, hence the count of 2.
    for (const Step step : {Step{0, false}, Step{4, false}, Step{5, true}, Step{6, true}}) {
        SCOPED_TRACE(step.elapsed);
        now = kStart + step.elapsed;
        LogCapture log;
        EXPECT_EQ(source.IsItemCacheExpired(L"units"), step.expired);
        EXPECT_EQ(source.IsCacheExpired(L"units", 5), step.expired);
        const auto debug = Lines(log, log4cxx::Level::getDebug());
        EXPECT_EQ(std::count(debug.begin(), debug.end(), kExpiredLine), step.expired ? 2 : 0);
    }
}

// An entry stored in the same second has age 0, which already reaches a limit of 0. A name with no
// entry is expired however large the limit is.
TEST_F(DataSourceCache, ZeroSecondsAreExpiredForEveryEntry)
{
    Store(L"units", 32);
    Store(L"tag", 1);  // cacheExpiry 0
    EXPECT_TRUE(source.IsCacheExpired(L"units", 0));
    EXPECT_TRUE(source.IsItemCacheExpired(L"tag"));
    EXPECT_TRUE(source.IsCacheExpired(L"never_cached", 1000));
}

// IsItemCacheExpired takes its limit from the definition and answers false when there is none,
// entry or not. IsCacheExpired uses the caller's limit instead, so the same entry, stamped 0, is
// expired for 10 seconds.
TEST_F(DataSourceCache, ItemWithoutDefinitionNeverExpires)
{
    EXPECT_FALSE(source.IsItemCacheExpired(L"unknown_item"));
    source.UpdateCacheValue(L"unknown_item", 0, CComVariant(1));
    now = kStart + 100000;
    EXPECT_FALSE(source.IsItemCacheExpired(L"unknown_item"));
    EXPECT_TRUE(source.IsCacheExpired(L"unknown_item", 10));
}

// The clock stands still here, so the expiry comes from ExpireCache alone. Reading such an entry
// still returns 32, and the logged error is the only sign that the value is old.
TEST_F(DataSourceCache, ExpiredEntryKeepsItsValueAndReadsWithAnError)
{
    Store(L"units", 32);
    source.ExpireCache(L"units");
    EXPECT_TRUE(source.IsInCache(L"units"));
    EXPECT_TRUE(source.IsItemCacheExpired(L"units"));
    LogCapture log;
    EXPECT_EQ(Cached(L"units"), 32);
    EXPECT_THAT(Lines(log, log4cxx::Level::getError()), ElementsAre(kStaleLine));
}

TEST_F(DataSourceCache, FreshEntryReadsWithoutAnError)
{
    Store(L"units", 32);
    now = kStart + 4;
    LogCapture log;
    EXPECT_EQ(Cached(L"units"), 32);
    EXPECT_TRUE(Lines(log, log4cxx::Level::getError()).empty());
}

TEST_F(DataSourceCache, UncachedNameReadsEmpty)
{
    LogCapture log;
    EXPECT_EQ(source.GetCachedValue(L"units").vt, VT_EMPTY);
    EXPECT_THAT(Lines(log, log4cxx::Level::getError()), ElementsAre(kNotCachedLine));
}

TEST_F(DataSourceCache, ExpiringAnUncachedNameCreatesNothing)
{
    source.ExpireCache(L"units");
    source.ExpireCache(L"unknown_item");
    EXPECT_FALSE(source.IsInCache(L"units"));
    EXPECT_FALSE(source.IsInCache(L"unknown_item"));
}

// After 100 seconds the first stamp would be far beyond the expiry of 5, so the entry is fresh
// again only if the update replaced the stamp as well as the value. The second update shows that
// the value's type may change too.
TEST_F(DataSourceCache, UpdateReplacesValueAndTimeStamp)
{
    Store(L"units", 32);
    source.ExpireCache(L"units");
    now = kStart + 100;
    Store(L"units", 33);
    EXPECT_FALSE(source.IsItemCacheExpired(L"units"));
    EXPECT_EQ(Cached(L"units"), 33);

    CacheInfo info;
    info.value = CComVariant(L"text");
    info.timeStamp = kStart + 100;
    source.UpdateCache(L"units", info);
    EXPECT_EQ(std::wstring(source.GetCachedValue(L"units").bstrVal), L"text");
}

TEST_F(DataSourceCache, OnlyDynamicItemsLogWhenCachedOrExpired)
{
    struct Case {
        const wchar_t* name;
        bool dynamic;
    };
    const Case cases[] = {
        {L"units", false},         // Static
        {L"upper_range", false},   // NonVolatile
        {L"lower_range", false},   // Constant
        {L"request_only", false},  // ApplicationRequest
        {L"message", false},       // no storage type
        {L"unknown_item", false},  // no definition
        {L"pv", true},             // Dynamic
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(wren::test::ToUtf8(c.name));
        LogCapture log;
        Store(c.name, 7);
        EXPECT_EQ(Cached(c.name), 7);  // stored and readable all the same
        source.ExpireCache(c.name);
        std::vector<std::string> dynamicLines;
        // GetCachedValue can log errors of its own, such as kStaleLine, so only the two lines
        // under test are kept.
        for (const std::string& line : Lines(log, log4cxx::Level::getError())) {
            if (line == kDynamicUpdateLine || line == kDynamicExpireLine) {
                dynamicLines.push_back(line);
            }
        }
        if (c.dynamic) {
            EXPECT_THAT(dynamicLines, ElementsAre(kDynamicUpdateLine, kDynamicExpireLine));
        } else {
            EXPECT_TRUE(dynamicLines.empty());
        }
    }
}

TEST_F(DataSourceCache, ExpireAllCacheExpiresEveryEntryAndKeepsTheValues)
{
    Store(L"units", 1);
    Store(L"pv", 2);
    Store(L"unknown_item", 3);
    // Capturing starts after the stores, so the line logged for storing pv is left out and just
    // the one for expiring it remains.
    LogCapture log;
    source.ExpireAllCache();
    for (const wchar_t* name : {L"units", L"pv", L"unknown_item"}) {
        EXPECT_TRUE(source.IsInCache(name));
        EXPECT_TRUE(source.IsCacheExpired(name, 1000));
    }
    EXPECT_THAT(Lines(log, log4cxx::Level::getError()), ElementsAre(kDynamicExpireLine));
    EXPECT_EQ(Cached(L"unknown_item"), 3);
}

TEST_F(DataSourceCache, ExpireRefreshItemsExpiresTheRelatedItemsOnly)
{
    Store(L"units", 1);
    Store(L"upper_range", 2);
    Store(L"lower_range", 3);
    Store(L"message", 4);
    // The refresh items of units are the two ranges. Units itself stays fresh, so a caller that
    // wants it expired must do that separately.
    source.ExpireRefreshItems(fixture.helper.GetDataItemDefinition(L"units"));
    EXPECT_FALSE(source.IsItemCacheExpired(L"units"));
    EXPECT_TRUE(source.IsItemCacheExpired(L"upper_range"));
    EXPECT_TRUE(source.IsItemCacheExpired(L"lower_range"));
    EXPECT_FALSE(source.IsCacheExpired(L"message", 1000));

    // No definition, or one without refresh items: nothing changes.
    Store(L"upper_range", 2);
    source.ExpireRefreshItems(nullptr);
    source.ExpireRefreshItems(fixture.helper.GetDataItemDefinition(L"message"));
    EXPECT_FALSE(source.IsItemCacheExpired(L"upper_range"));
}

TEST_F(DataSourceCache, ApplicationDataChangeOfTheBaseChangesNothing)
{
    Store(L"units", 1);
    source.OnApplicationDataChanged(L"CACHE::units");
    EXPECT_FALSE(source.IsItemCacheExpired(L"units"));
}

// With no helper there are no definitions, so units is treated like an undefined item and does not
// expire by itself. Expiring everything still works, as it needs only the entries.
TEST_F(DataSourceCache, WorksWithoutAConfigurationHelper)
{
    CacheSource bare;
    bare.UpdateCacheValue(L"units", bare.CurrentTime(), CComVariant(1));
    EXPECT_FALSE(bare.IsItemCacheExpired(L"units"));
    bare.ExpireAllCache();
    EXPECT_TRUE(bare.IsCacheExpired(L"units", 1));
}

TEST_F(DataSourceCache, UserInterfaceAndWorkerThreadsShareTheCache)
{
    // The worker caches read values while the user-interface thread hands over application
    // data, expires entries and reads them.
    const std::wstring names[] = {L"units", L"upper_range", L"lower_range", L"message", L"pv"};
    std::atomic<bool> stop{false};
    std::thread worker([&] {
        int i = 0;
        while (!stop) {
            const std::wstring& name = names[i % std::size(names)];
            source.UpdateCacheValue(
                name, source.CurrentTime(),
                CComVariant(std::wstring_view(std::wstring(64, static_cast<wchar_t>(L'a' + i % 26)))));
            source.ExpireRefreshItems(fixture.helper.GetDataItemDefinition(L"units"));
            ++i;
        }
    });
    for (int i = 0; i < 300; ++i) {
        const std::wstring& name = names[i % std::size(names)];
        source.UpdateCacheValue(name, source.CurrentTime(), CComVariant(i));
        CComVariant value = source.GetCachedValue(name);
        // This thread has just stored the name and nothing removes entries, so the value is its
        // own integer or the worker's string, but not empty.
        EXPECT_TRUE(value.vt == VT_I4 || value.vt == VT_BSTR);
        if (i % 10 == 0) {
            source.ExpireAllCache();
        }
        // The answer depends on timing and is ignored; the call is there to run the check
        // alongside the worker's updates.
        source.IsItemCacheExpired(name);
    }
    // Must come before the join, or the worker would loop forever.
    stop = true;
    worker.join();
    for (const std::wstring& name : names) {
        EXPECT_TRUE(source.IsInCache(name));
    }
}
