/*
 * Checks loading and storing application data against a fake DTM that records its calls. The tests
 * cover known and unknown keys, a granted and a denied data set lock, and an apply without
 * changes. Each store goes through the fixture's Apply, which checks the returned HRESULT and the
 * lock answer before handing back the item results.
 */
#include "device/screens/transfer/CommunicationParameters.h"

#include "testsupport/FakeGenericDtm.h"

#include <gtest/gtest.h>

namespace Wren {
namespace {

class CommunicationParametersStore : public ::testing::Test {
protected:
    CComPtr<wren::test::FakeGenericDtm> dtm = wren::test::FakeGenericDtm::Create();

    DtmLib::ItemResultCollection Apply(DtmLib::ItemValueCollection values, bool expectLocked)
    {
        DtmLib::ItemResultCollection results;
        // Starts as the opposite of the expected answer, so the check below fails if the call
        // leaves it untouched.
        bool locked = !expectLocked;
        EXPECT_EQ(StoreApplicationData(dtm, values, results, locked), S_OK);
        EXPECT_EQ(locked, expectLocked);
        return results;
    }
    static DtmLib::ItemValueCollection Tag(const wchar_t* tag)
    {
        DtmLib::ItemValueCollection values;
        values.Add(DtmLib::ItemValue(L"DEVICE_TAG", CComVariant(tag)));
        return values;
    }
};

TEST_F(CommunicationParametersStore, LoadRequiresFoundForAGoodValue)
{
    dtm->PutApplicationData(L"DEVICE_TAG", CComVariant(L"TT-101"));
    DtmLib::ItemValueResultCollection results;
    // One unknown key does not fail the whole call: it returns S_OK and the failure shows only in
    // that item's status.
    ASSERT_EQ(LoadApplicationDataResults(dtm, {L"DEVICE_TAG", L"NOT_A_KEY"}, results), S_OK);
    EXPECT_EQ(results[L"DEVICE_TAG"].GetStatus(), DtmLib::kStatusSuccess);
    EXPECT_EQ(std::wstring(CComVariant(results[L"DEVICE_TAG"].GetValue()).bstrVal), L"TT-101");
    // S_OK without found: the business object does not know the key.
    EXPECT_EQ(results[L"NOT_A_KEY"].GetStatus(), DtmLib::kStatusFailure);
    EXPECT_EQ(LoadApplicationDataResults(nullptr, {L"DEVICE_TAG"}, results), E_POINTER);
}

TEST_F(CommunicationParametersStore, LockGrantedStoresTheChangedValues)
{
    auto results = Apply(Tag(L"TT-202"), true);
    EXPECT_EQ(results[L"DEVICE_TAG"].GetStatus(), DtmLib::kStatusSuccess);
    EXPECT_EQ(std::wstring(dtm->ApplicationData(L"DEVICE_TAG")->bstrVal), L"TT-202");
    EXPECT_EQ(dtm->Recorder().Count(L"IGenericDtm2::ReportErrorMessageToFrame"), 0u);
}

TEST_F(CommunicationParametersStore, LockDeniedStoresNothingAndTellsTheFrame)
{
    // The fake now refuses the lock. Apply still expects S_OK, because the refusal is reported
    // through locked and the item's status, not through the HRESULT.
    dtm->SetFlagAnswer(L"IGenericDtm2::LockDataSet", VARIANT_FALSE);
    auto results = Apply(Tag(L"TT-303"), false);
    EXPECT_EQ(results[L"DEVICE_TAG"].GetStatus(), DtmLib::StatusCode(kStatusDataSetNotLocked));
    // The tag was not put there beforehand, so an empty answer proves that nothing was stored.
    EXPECT_FALSE(dtm->ApplicationData(L"DEVICE_TAG").has_value());
    ASSERT_EQ(dtm->Recorder().Count(L"IGenericDtm2::ReportErrorMessageToFrame"), 1u);
    const auto report = dtm->Recorder().Last(L"IGenericDtm2::ReportErrorMessageToFrame");
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->args, std::vector<std::wstring>{kWriteAccessDeniedText});
}

TEST_F(CommunicationParametersStore, UnchangedApplyTakesTheLockAndStoresNothing)
{
    auto results = Apply({}, true);
    EXPECT_TRUE(results.empty());
    // Even an empty collection takes the lock once, so the caller learns whether the data set can
    // be written.
    EXPECT_EQ(dtm->Recorder().Count(L"IGenericDtm2::LockDataSet"), 1u);
    EXPECT_EQ(dtm->Recorder().Count(L"IGenericDtm::SetApplicationData"), 0u);
}

}  // namespace
}  // namespace Wren
