// PrepareToLaunch: the items a use case's features and page conditions depend on are read before
// its view is created; the view follows the read's completion, unless the control was released or
// another use case was prepared meanwhile.
#include "DtmLib/gui/tests/GuiTestSupport.h"

#include "platform/windows/MessageWait.h"
#include "testsupport/HResultChecks.h"
#include "testsupport/LogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace wren::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;

using GuiLaunchPreparation = GuiObjectTest;

TEST_F(GuiLaunchPreparation, ViewIsCreatedOnceTheItemsOfItsConditionsAreRead)
{
    dtm->Hold();
    ASSERT_EQ(InitAndShow(23), VARIANT_TRUE);
    EXPECT_EQ(control->_DtmWindow, nullptr) << "no view before the read completes";
    EXPECT_THAT(WindowScript::Current().calls, IsEmpty());
    const auto reads = dtm->Recorder().CallsTo(L"IGenericDtm2::ReadAsync2");
    ASSERT_EQ(reads.size(), 1u);
    // write_protect and lock_status of the features, device_lock of the page condition.
    EXPECT_EQ(reads[0].args.at(0), L"(3 elements)");
    EXPECT_THAT(reads[0].args.at(2), StartsWith(L"PrepareToLaunch::Prepared::"));
    EXPECT_EQ(reads[0].args.at(3), L"0");
    EXPECT_EQ(control->_LaunchUseCaseName, L"Prepared");

    dtm->Release();
    PumpUntilIdle();
    ASSERT_NE(control->_DtmWindow, nullptr);
    EXPECT_THAT(WindowScript::Current().calls, ElementsAre("constructed", "SetAppPath", "Initialize", "Create"));
    EXPECT_EQ(control->_CurrentModule, L"Prepared");
    EXPECT_EQ(control->PendingCallbackCountForTesting(), 0u);
}

TEST(GuiLaunchPreparationTable, UseCaseWithoutItemsToReadIsCreatedAtOnce)
{
    for (const int functionId : {17, 24}) {
        SCOPED_TRACE(functionId);
        GuiEnvironment t;
        ASSERT_EQ(t.InitAndShow(functionId), VARIANT_TRUE);
        EXPECT_NE(t.control->_DtmWindow, nullptr);
        EXPECT_EQ(t.dtm->Recorder().Count(L"IGenericDtm2::ReadAsync2"), 0u);
    }
}

TEST_F(GuiLaunchPreparation, OnlyTheCompletionOfThePreparedUseCaseCreatesTheView)
{
    dtm->Hold();
    ASSERT_EQ(InitAndShow(23), VARIANT_TRUE);
    DtmLib::ItemValueResultCollection results;
    const struct {
        std::wstring requestId;
        bool creates;
    } cases[] = {
        {L"PrepareToLaunch::Overview::5B7E", false},  // the user switched views meanwhile
        {L"REFRESH::Prepared::5B7E", false},
        {L"Prepared", false},
        {L"PrepareToLaunch::Prepared", true},  // the use case's name up to the end of the id
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(::testing::PrintToString(row.requestId));
        std::wstring requestId = row.requestId;
        control->ReadCallbackFunc(results, requestId, DtmLib::StatusCode(0x80000000u));
        EXPECT_EQ(control->_DtmWindow != nullptr, row.creates);
    }
}

// The sheet chose its screens from conditions that counted an item they could not read as 0.
TEST(GuiLaunchPreparationTable, ConditionItemsNotReadUsableAreHandedToTheView)
{
    const struct {
        const char* name;
        std::vector<DtmLib::ItemValueResult> results;
        std::set<std::wstring> unread;
    } cases[] = {
        {"read", {DtmLib::ItemValueResult(L"device_lock", CComVariant(0), DtmLib::StatusCode(0))}, {}},
        {"failed", {DtmLib::ItemValueResult(L"device_lock", DtmLib::StatusCode(0x80000000u))}, {L"device_lock"}},
        {"warning",
         {DtmLib::ItemValueResult(L"device_lock", CComVariant(1), DtmLib::StatusCode(0x04000000u))},
         {L"device_lock"}},
        {"missing from the results", {}, {L"device_lock"}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        GuiEnvironment t;
        t.dtm->Hold();
        ASSERT_EQ(t.InitAndShow(23), VARIANT_TRUE);
        // Only the pages' conditions count, not the use case's own features.
        EXPECT_EQ(t.control->unreadConditionItems, std::set<std::wstring>{L"device_lock"});
        DtmLib::ItemValueResultCollection results;
        for (const DtmLib::ItemValueResult& result : row.results) results.Add(result);
        std::wstring requestId = L"PrepareToLaunch::Prepared::5B7E";
        t.control->ReadCallbackFunc(results, requestId, DtmLib::StatusCode(0));
        EXPECT_NE(t.control->_DtmWindow, nullptr);
        EXPECT_EQ(t.control->unreadConditionItems, row.unread);
        t.dtm->Release();
    }
}

TEST_F(GuiLaunchPreparation, CompletionAfterTheReleaseCreatesNothing)
{
    dtm->Hold();
    ASSERT_EQ(InitAndShow(23), VARIANT_TRUE);
    // Without a view the control may go at once.
    ASSERT_EQ(Release(), VARIANT_TRUE);
    dtm->Release();
    PumpUntilIdle();
    EXPECT_EQ(control->_DtmWindow, nullptr);
    EXPECT_THAT(WindowScript::Current().calls, IsEmpty());
}

// A read that was never queued never completes: the view used to stay missing for good.
TEST_F(GuiLaunchPreparation, FeatureReadThatCannotBeQueuedNoLongerLeavesTheControlEmpty)
{
    dtm->Recorder().SetResult(L"IGenericDtm2::ReadAsync2", E_FAIL);
    LogCapture log(log4cxx::Level::getError());
    ASSERT_EQ(InitAndShow(23), VARIANT_TRUE);
    EXPECT_NE(control->_DtmWindow, nullptr);
    EXPECT_TRUE(log.Contains("IDtmActiveXControl::PrepareToLaunch the read of the feature items failed for Prepared"));
    EXPECT_EQ(control->PendingCallbackCountForTesting(), 0u);
}

}  // namespace
}  // namespace wren::test
