// Values known without the device: the value cache of the current source, conditions bound from
// the tests' library, feature reads, the offline data set through the business object's own
// interface, and the application-data keys.
#include "DtmLib/bo/DeviceDtmBase.h"

#include "DeviceDtmTestSupport.h"
#include "testsupport/LogCapture.h"

#include "DtmLib/data/OffLineDataSource.h"

#include "platform/persist/MemoryStream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace DtmLib;
using namespace wren::test;

namespace {

// Both tag and level are marked as not modified and are still expected in the list of modified
// items; RESERVED is the one to be left out. An item named plain is absent, yet the write test
// expects its value to appear in the XML.
constexpr wchar_t kOfflineDataSet[] =
    L"<configuration><dataSection>"
    L"<dataItem name=\"tag\" isValueModified=\"false\">TT-101</dataItem>"
    L"<dataItem name=\"RESERVED\">x</dataItem>"
    L"<dataItem name=\"level\" isValueModified=\"false\">1.5</dataItem>"
    L"</dataSection></configuration>";

// The helpers wrap the COM calls so that a test can speak in names and plain values. Record,
// Evaluate and GetData expect S_OK themselves, while SetData returns the HRESULT for the test to
// judge.
class Values : public ConfiguredObject {
protected:
    // The record info describes the named record type; ToSafeArray needs it to build an array of
    // such records.
    CComPtr<IRecordInfo> Record(const wchar_t* name)
    {
        CComPtr<IRecordInfo> record;
        EXPECT_OK(As<ITypeInfoProvider>()->GetRecordInfo(CComBSTR(name), &record));
        return record;
    }
    // The caller owns the returned array and frees it with SafeArrayDestroy.
    SAFEARRAY* Items(std::initializer_list<const wchar_t*> names)
    {
        ItemCollection items;
        for (const wchar_t* name : names) items.Add(Item(name));
        return ItemCollection::ToSafeArray(items, Record(L"DataItem"));
    }
    // The offline data set of kOfflineDataSet as the offline source.
    OffLineDataSource* ConfigureWithOfflineDataSet()
    {
        auto source = std::make_unique<OffLineDataSource>();
        // Taken before Configure receives the unique_ptr, so that the test can still look into the
        // source. The pointer is good only as long as the source is kept alive there.
        OffLineDataSource* data = source.get();
        data->SetConfigurationHelper(&Dtm()._DtmConfigurationHelper);
        EXPECT_EQ(data->LoadXML(kOfflineDataSet), VARIANT_TRUE);
        Configure(std::move(source));
        return data;
    }
    VARIANT_BOOL Evaluate(const wchar_t* expression)
    {
        // 7 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so a call that leaves the result
        // unwritten cannot pass for an answer.
        VARIANT_BOOL result = 7;
        EXPECT_OK(As<IGenericDtm>()->EvaluateExpression(CComBSTR(expression), &result));
        return result;
    }
    // The found flag is optional: without a pointer it goes to a local, so the call gets a valid
    // address either way.
    HRESULT SetData(const wchar_t* key, const CComVariant& value, VARIANT_BOOL* found = nullptr)
    {
        VARIANT_BOOL ignored = VARIANT_FALSE;
        return As<IGenericDtm>()->SetApplicationData(CComBSTR(key), value, found != nullptr ? found : &ignored);
    }
    // The value goes in as well as out: CHECK_BOX_STATUS, for one, is asked with 5 in it and
    // answers 1 or 0. The flag is reset first, so a TRUE can only come from the call.
    CComVariant GetData(const wchar_t* key, VARIANT_BOOL& found, CComVariant value = CComVariant())
    {
        found = VARIANT_FALSE;
        EXPECT_OK(As<IGenericDtm>()->GetApplicationData(CComBSTR(key), &value, &found));
        return value;
    }
};

// --- The value cache --------------------------------------------------------------------------

TEST_F(Values, ACacheReadFailsAsAWholeWhenOneItemHasNoValue)
{
    SAFEARRAY* results = nullptr;
    // A marker that both the failed read before Configure and the successful one after it are
    // expected to leave in place.
    ULONG status = 99;
    SAFEARRAY* items = Items({L"level"});
    EXPECT_EQ(As<IGenericDtm1>()->ReadDataFromCache(items, &results, &status), kNotInCacheResult)
        << "before the environment nothing is cached";
    Configure();
    // Only level gets a value; plain stays without one for the combined read below.
    offline->UpdateCacheValue(L"level", offline->CurrentTime(), CComVariant(4.0f));
    EXPECT_OK(As<IGenericDtm1>()->ReadDataFromCache(items, &results, &status));
    EXPECT_EQ(status, 99u) << "not written on success";
    ASSERT_NE(results, nullptr);
    SafeArrayDestroy(results);
    results = nullptr;
    SafeArrayDestroy(items);
    // One item with a value and one without: the call fails for both and hands out no array, so
    // there is nothing to free after a failure.
    items = Items({L"level", L"plain"});
    EXPECT_EQ(As<IGenericDtm1>()->ReadDataFromCache(items, &results, &status), kNotInCacheResult);
    EXPECT_EQ(results, nullptr);
    SafeArrayDestroy(items);

    ItemValueResult one;
    EXPECT_EQ(Dtm().ReadDataFromCache(L"level", one), kStatusSuccess);
    EXPECT_EQ(one.GetFloatValue(), 4.0f);
    // The name is set beforehand to show that a failed read leaves the caller's result object as
    // it was.
    ItemValueResult missing(L"untouched");
    EXPECT_EQ(Dtm().ReadDataFromCache(L"plain", missing), kStatusFailure);
    EXPECT_EQ(missing.name, L"untouched");
}

TEST_F(Values, AnExpiredOnlineValueIsGivenAndRefreshedInTheBackground)
{
    Configure();
    auto online = std::make_unique<ScriptedSource>();
    ScriptedSource* source = online.get();
    source->SetConfigurationHelper(&Dtm()._DtmConfigurationHelper);
    source->SetAnswer(L"pressure", CComVariant(2.0f));
    // The object takes ownership here, while the transaction manager and the test hold plain
    // pointers, so the source must not be replaced while requests still run. It is installed and
    // registered before the status switches to online.
    Dtm()._DataSource = std::move(online);
    Dtm().GetTransactionManager()->SetOnlineDataSource(source);
    Dtm().SetDataSourceStatus(kSwitchToOnline);
    // An age of 60 exceeds the expiry of 10, so the entry is expired but still holds 1.0. The
    // scripted answer is 2.0, which lets the old value and the refreshed one be told apart.
    source->UpdateCacheValue(L"pressure", source->CurrentTime() - 60, CComVariant(1.0f));  // cacheExpiry 10

    const ItemValueResult cached = Dtm().GetCachedItem(L"pressure");
    EXPECT_EQ(cached.GetFloatValue(), 1.0f);
    // Both conditions are needed: no pending requests would also be true if no refresh had ever
    // been started, and the read count of 1 shows that one reached the source.
    ASSERT_TRUE(PumpUntil([&] { return Dtm().PendingRequests() == 0 && source->reads.load() == 1; }));
    EXPECT_EQ(source->Processed(), std::vector<std::wstring>{kFeaturesReadRequestId});
    EXPECT_EQ(Dtm().GetCachedItem(L"pressure").GetFloatValue(), 2.0f) << "the refresh went into the cache";
    Dtm().SetDataSourceStatus(kSwitchToOffline);
    // Waits for the transaction manager's queue to empty, so that no request is left over when the
    // fixture is taken down.
    ASSERT_TRUE(PumpUntil([&] { return Dtm().GetTransactionManager()->GetQueueSize() == 0; }));
}

TEST_F(Values, AFailedFeatureReadKeepsTheLastGoodValue)
{
    Configure();
    offline->UpdateCacheValue(L"level", offline->CurrentTime(), CComVariant(5.0f));
    ItemValueResultCollection read;
    // The timed-out result carries an empty value; storing it would wipe out the 5.0 cached above.
    // The good result for plain in the same batch must still go in, so failure is judged item by
    // item.
    read.Add(ItemValueResult(L"level", CComVariant(), kStatusTransactionTimedOut));
    read.Add(ItemValueResult(L"plain", CComVariant(6.0f), kStatusSuccess));
    SAFEARRAY* results = ItemValueResultCollection::ToSafeArray(read, Record(L"DataItemValueResult"));
    EXPECT_EQ(Dtm().FeaturesReadCallback(results), 0);
    SafeArrayDestroy(results);
    EXPECT_EQ(Dtm().GetCachedItem(L"level").GetFloatValue(), 5.0f);
    EXPECT_EQ(Dtm().GetCachedItem(L"plain").GetFloatValue(), 6.0f);
}

TEST_F(Values, WriteDataToCacheGoesThroughTheCacheKeys)
{
    Configure();
    ItemValueCollection values;
    values.Add(ItemValue(L"level", CComVariant(8.0f)));
    // The return of 0 covers this entry too: the notice is accepted without an error, and plain
    // still has no value afterwards.
    values.Add(ItemValue(L"plain", CComVariant(888)));
    EXPECT_EQ(Dtm().WriteDataToCache(values), 0);
    EXPECT_EQ(Dtm().GetCachedItem(L"level").GetFloatValue(), 8.0f);
    EXPECT_TRUE(Dtm().GetCachedItem(L"plain").GetValue().vt == VT_EMPTY)
        << "an integer 888 is the notice that the values changed, not a value";
}

TEST_F(Values, AFeatureReadOfTheDeviceDtmsItems)
{
    Configure();
    wren::test::LogCapture capture(log4cxx::Level::getInfo());
    Dtm().ReadDeviceFeatures();
    EXPECT_EQ(Dtm().PendingRequests(), 0u) << "no feature items: nothing read";
    Dtm().featureItems = {L"level"};
    // Nothing has put level into the cache in this test, so the 3.0 found at the end can only come
    // from the read that follows.
    offline->SetAnswer(L"level", CComVariant(3.0f));
    Dtm().ReadDeviceFeatures();
    ASSERT_TRUE(PumpUntil([&] { return Dtm().PendingRequests() == 0; }));
    EXPECT_EQ(Dtm().GetCachedItem(L"level").GetFloatValue(), 3.0f);
}

// --- Conditions -------------------------------------------------------------------------------

TEST_F(Values, ConditionsEvaluateThroughTheBoundFunctions)
{
    // An empty or blank expression counts as true, and spaces around the two fixed tokens do not
    // matter. The FALSE for the last two names comes with S_OK, which Evaluate checks as well, so
    // a caller cannot tell them from a condition that is simply false.
    const struct {
        const wchar_t* expression;
        VARIANT_BOOL result;
    } cases[] = {
        {L"", VARIANT_TRUE},
        {L"   ", VARIANT_TRUE},
        {L" $__TRUE__$ ", VARIANT_TRUE},
        {L" $__FALSE__$ ", VARIANT_FALSE},
        {L"always", VARIANT_TRUE},
        {L"never", VARIANT_FALSE},
        {L"unbound", VARIANT_FALSE},
        {L"undefined", VARIANT_FALSE},
    };
    Configure();
    for (const auto& c : cases) {
        SCOPED_TRACE(wren::test::ToUtf8(c.expression));
        EXPECT_EQ(Evaluate(c.expression), c.result);
    }
}

// --- The offline data set ---------------------------------------------------------------------

TEST_F(Values, OfflineItemsAreReadWrittenAndListed)
{
    ConfigureWithOfflineDataSet();
    SAFEARRAY* items = Items({L"tag"});
    SAFEARRAY* results = nullptr;
    EXPECT_OK(As<IGenericDtm>()->ReadOffLineItems(items, &results));
    ItemValueResultCollection read;
    ASSERT_OK(ItemValueResultCollection::FromSafeArray(results, read));
    EXPECT_EQ(read.GetList().front().GetStringValue(), L"TT-101");
    SafeArrayDestroy(results);
    SafeArrayDestroy(items);

    ItemValueResult viaCollection;
    EXPECT_EQ(Dtm().ReadOffLineItem(Item(L"level"), viaCollection), kStatusSuccess);
    EXPECT_EQ(viaCollection.GetStringValue(), L"1.5");
    ItemCollection none;
    ItemValueResultCollection nothing;
    // An empty request is answered as a failure, not as a success with no results.
    EXPECT_EQ(Dtm().ReadOffLineItems(none, nothing), kStatusFailure);

    SAFEARRAY* listed = nullptr;
    EXPECT_OK(As<IGenericDtm>()->GetModifiedOffLineItems(&listed));
    ItemCollection names;
    ASSERT_OK(ItemCollection::FromSafeArray(listed, names));
    SafeArrayDestroy(listed);
    ASSERT_EQ(names.size(), 2u) << "every item but RESERVED, modified or not";
    // The list is expected in the order of the data set, tag before level.
    EXPECT_EQ(names.GetList()[0].name, L"tag");
    EXPECT_EQ(names.GetList()[1].name, L"level");
}

TEST_F(Values, AnOfflineWriteWhoseUnlockIsRefusedIsWrittenButAnsweredAsFailed)
{
    OffLineDataSource* data = ConfigureWithOfflineDataSet();
    ItemValueCollection values;
    // 2.25 and, further down, 3.75 are exact in binary floating point, so a text search in the XML
    // can find them without rounding digits getting in the way.
    values.Add(ItemValue(L"plain", CComVariant(2.25f)));
    SAFEARRAY* array = ItemValueCollection::ToSafeArray(values, Record(L"DataItemValue"));
    SAFEARRAY* results = nullptr;
    EXPECT_OK(As<IGenericDtm>()->WriteOffLineItems(array, &results));
    ASSERT_NE(results, nullptr);
    EXPECT_NE(data->GetXML().find(L"2.25"), std::wstring::npos);
    SafeArrayDestroy(results);
    // Cleared so that the null check below speaks about the second call and not about the array
    // just freed.
    results = nullptr;

    // The refusal comes only at the unlock, after the value has been written: the answer is
    // S_FALSE without results, yet 3.75 is in the XML. A caller must not take S_FALSE to mean that
    // the data set is unchanged.
    frame->SetUnlockDataSetAnswer(VARIANT_FALSE);
    values.Clear();
    values.Add(ItemValue(L"plain", CComVariant(3.75f)));
    SafeArrayDestroy(array);
    array = ItemValueCollection::ToSafeArray(values, Record(L"DataItemValue"));
    EXPECT_EQ(As<IGenericDtm>()->WriteOffLineItems(array, &results), S_FALSE);
    EXPECT_EQ(results, nullptr);
    SafeArrayDestroy(array);
    EXPECT_NE(data->GetXML().find(L"3.75"), std::wstring::npos);
    frame->SetUnlockDataSetAnswer(VARIANT_TRUE);
}

TEST_F(Values, SetOffLineFileKeepsTheDataSetWhenTheFileIsNoDataSet)
{
    OffLineDataSource* data = ConfigureWithOfflineDataSet();
    const std::filesystem::path folder = installed.DataPath("");
    const std::wstring missing = (folder / "missing.xml").wstring();
    // The file does not exist, and the failed load must not empty the source: the TT-101 loaded at
    // the start has to be there still.
    EXPECT_EQ(As<IGenericDtm>()->SetOffLineFile(CComBSTR(missing.c_str())), E_FAIL);
    EXPECT_NE(data->GetXML().find(L"TT-101"), std::wstring::npos);

    const std::filesystem::path other = folder / "other.xml";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // SetOffLineFile opens it.
    std::ofstream(other) << "<configuration><dataSection><dataItem name=\"tag\">NEW</dataItem></dataSection>"
                            "</configuration>";
    EXPECT_OK(As<IGenericDtm>()->SetOffLineFile(CComBSTR(other.wstring().c_str())));
    EXPECT_NE(data->GetXML().find(L"NEW"), std::wstring::npos);
}

TEST_F(Values, ImportAndExportCheckTheirConditionsAndRefuse)
{
    Configure();
    CComPtr<IStream> stream;
    // TRUE makes the stream free its memory on its last release, so the test has nothing to free
    // itself.
    ASSERT_OK(CreateStreamOnHGlobal(nullptr, TRUE, &stream));
    const struct {
        const char* name;
        DtmState state;
        IStream* stream;
    } cases[] = {
        {"configured, with a stream", DtmState::Configured, stream.p},
        {"online", DtmState::CommunicationSet, stream.p},
        {"without a stream", DtmState::Configured, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the object straight into the state without the calls that normally lead there,
        // since only the check against that state matters here.
        Dtm().SetDtmState(c.state);
        // Both flags start as TRUE, so the FALSE expected below must have been written by the
        // calls.
        VARIANT_BOOL imported = VARIANT_TRUE;
        VARIANT_BOOL exported = VARIANT_TRUE;
        // The call answers S_OK in all three cases. Online it is the state table that refuses,
        // since Import and Export accept Configured alone and their refusal code is S_OK; the flag
        // is what tells the caller that nothing was done.
        EXPECT_OK(object->Import(c.stream, &imported));
        EXPECT_OK(object->Export(c.stream, &exported));
        EXPECT_EQ(imported, VARIANT_FALSE) << "nothing is imported, so it does not say it was";
        EXPECT_EQ(exported, VARIANT_FALSE);
    }
    Dtm().SetDtmState(DtmState::Configured);
    ULARGE_INTEGER end{};
    // Seeking to the end reports the stream's size, and a stream newly created without memory of
    // its own starts at 0.
    ASSERT_OK(stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_END, &end));
    EXPECT_EQ(end.QuadPart, 0u) << "the stream is not touched";
}

TEST_F(Values, SaveRequestReachesTheFrame)
{
    Configure();
    VARIANT_BOOL saved = VARIANT_FALSE;
    EXPECT_OK(As<IGenericDtm>()->SaveRequest(&saved));
    EXPECT_EQ(saved, VARIANT_TRUE);
    // The count shows that the request was passed on exactly once, which the flag alone would not
    // tell.
    EXPECT_EQ(frame->Recorder().Count(L"IFdtContainer::SaveRequest"), 1u);
}

// --- Application data -------------------------------------------------------------------------

TEST_F(Values, DownloadListKeys)
{
    Configure();
    // Adding the same item twice leaves a single entry, and INITIAL_DOWNLOAD_ITEM with the same
    // name takes it out again.
    EXPECT_OK(SetData(L"DOWNLOAD_ITEM", CComVariant(L"tag")));
    EXPECT_OK(SetData(L"DOWNLOAD_ITEM", CComVariant(L"tag")));
    EXPECT_EQ(Dtm()._DownloadItems, std::vector<std::wstring>{L"tag"});
    EXPECT_OK(SetData(L"INITIAL_DOWNLOAD_ITEM", CComVariant(L"tag")));
    EXPECT_TRUE(Dtm()._DownloadItems.empty());

    VARIANT_BOOL found = VARIANT_FALSE;
    EXPECT_OK(SetData(L"CHECK_BOX_STATUS", CComVariant(5)));
    // The 5 in the variant selects the box and is overwritten by the answer: 1 as VT_I4 after
    // CHECK_BOX_STATUS was set with 5, and 0 after INITIAL_CHECKED_BOX was set with 5.
    CComVariant ticked = GetData(L"CHECK_BOX_STATUS", found, CComVariant(5));
    EXPECT_EQ(found, VARIANT_TRUE);
    EXPECT_EQ(ticked.vt, VT_I4);
    EXPECT_EQ(ticked.lVal, 1);
    EXPECT_OK(SetData(L"INITIAL_CHECKED_BOX", CComVariant(5)));
    EXPECT_EQ(GetData(L"CHECK_BOX_STATUS", found, CComVariant(5)).lVal, 0);

    EXPECT_OK(SetData(L"DOWNLOAD_LIST", CComVariant(1)));
    EXPECT_EQ(GetData(L"DOWNLOAD_LIST", found).lVal, 1);
}

TEST_F(Values, StateKeys)
{
    Configure();
    // The 5 for DTM_STATE_MACHINE is DtmState::Configured, the state that Configure leaves behind.
    // PARAM_GET_CONNECTION_STATUS fills in a typed 0 and still reports not found, so the value and
    // the flag are checked separately.
    const struct {
        const wchar_t* key;
        VARTYPE type;
        long value;  // the value as a number (flags: -1 or 0)
        VARIANT_BOOL found;
    } cases[] = {
        {L"DTM_STATE_MACHINE", VT_I4, 5, VARIANT_TRUE},
        {L"DATA_MODE", VT_BOOL, 0, VARIANT_TRUE},
        {L"PARAM_GET_CONNECTION_STATUS", VT_I4, 0, VARIANT_FALSE},
        {L"DTM_WRITE_FROM_DTM", VT_BOOL, 1, VARIANT_TRUE},
        {L"PARAM_PREPARE_TO_RELEASE_CALLED", VT_BOOL, 0, VARIANT_TRUE},
        {L"ACTIVE_ACTIVEX_COUNT", VT_I4, 0, VARIANT_TRUE},
        {L"DTM_LOG_LIFE", VT_INT, 7, VARIANT_TRUE},
        {L"SimulateIOInProgress", VT_BOOL, 0, VARIANT_TRUE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(wren::test::ToUtf8(c.key));
        VARIANT_BOOL found = VARIANT_FALSE;
        const CComVariant value = GetData(c.key, found);
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(value.vt, c.type);
        // A variant's members share storage, so the type decides which one is read: boolVal has 16
        // bits, lVal 32, and VT_INT can be read through lVal. The raw number is compared:
        // DTM_WRITE_FROM_DTM gives 1, which is not VARIANT_TRUE (-1).
        EXPECT_EQ(value.vt == VT_BOOL ? value.boolVal : value.lVal, c.value);
    }
    installed.SetSetting(L"SimulateIOInProgress", L"1");
    VARIANT_BOOL found = VARIANT_FALSE;
    EXPECT_EQ(GetData(L"SimulateIOInProgress", found).boolVal, VARIANT_TRUE) << "read afresh";
}

TEST_F(Values, KeysThatServeNothingLeaveTheirArgumentsAlone)
{
    Configure();
    // 5 is no valid flag value, so finding it unchanged shows that an unknown key does not even
    // write FALSE. The HRESULT is S_OK all the same, so callers must set the flag before they ask.
    VARIANT_BOOL found = 5;
    CComVariant value(L"as it was");
    EXPECT_OK(As<IGenericDtm>()->GetApplicationData(CComBSTR(L"NO_SUCH_KEY"), &value, &found));
    EXPECT_EQ(found, 5);
    EXPECT_EQ(std::wstring(value.bstrVal), L"as it was");
    // With logging off, the path key behaves differently from an unknown one: it does write FALSE
    // to the flag, but leaves the value alone.
    Dtm()._EnableLog = false;
    EXPECT_OK(As<IGenericDtm>()->GetApplicationData(CComBSTR(L"DTM_LOGFILE_PATH"), &value, &found));
    EXPECT_EQ(found, VARIANT_FALSE);
    EXPECT_EQ(std::wstring(value.bstrVal), L"as it was");
}

TEST_F(Values, CacheKeysWriteIntoTheCurrentSourceAndOnlyAnInteger888ExpiresIt)
{
    Configure();
    EXPECT_OK(SetData(L"CACHE::level", CComVariant(2.5f)));
    EXPECT_EQ(Dtm().GetCachedItem(L"level").GetFloatValue(), 2.5f);
    // The same number as a float is VT_R4 and is stored like any other value; only the integer
    // further down acts as the notice.
    EXPECT_OK(SetData(L"CACHE::level", CComVariant(888.0f)));
    EXPECT_EQ(Dtm().GetCachedItem(L"level").GetFloatValue(), 888.0f) << "a real value 888 is kept";
    // A request served makes the offline source current, the source the notice goes to.
    SAFEARRAY* items = Items({L"level"});
    ASSERT_OK(As<IGenericDtm>()->ReadAsync(items, CComBSTR(L"gui-1"), CComBSTR(L"r")));
    SafeArrayDestroy(items);
    ASSERT_TRUE(PumpUntil([&] { return Dtm().PendingRequests() == 0; }));
    // Checked just before the notice, so the one entry expected below belongs to it and neither
    // float write has reported a change.
    EXPECT_TRUE(offline->applicationDataChanges.empty());
    EXPECT_OK(SetData(L"CACHE::level", CComVariant(888)));
    EXPECT_EQ(offline->applicationDataChanges, std::vector<std::wstring>{L"CACHE::level"});
    EXPECT_EQ(Dtm().GetCachedItem(L"level").GetFloatValue(), 888.0f) << "the notice does not touch the entry";
}

}  // namespace
