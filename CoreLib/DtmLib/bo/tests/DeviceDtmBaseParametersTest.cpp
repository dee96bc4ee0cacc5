// The frame's parameter document and data-set lock events, and the audit trail whose nested
// sequences reach the frame as one.
#include "DtmLib/bo/DeviceDtmBase.h"

#include "DeviceDtmTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace DtmLib;
using namespace wren::test;

namespace {

// Checks when a device DTM applies parameters, how the data-set lock decides that, and which audit
// calls reach the frame. Configure brings the object to where a direct SetParameters is accepted;
// tests that stop earlier see it refused. Outcomes are read from two records: the object's hook
// list shows whether parameters were applied, and the frame's recorder shows what the frame heard.
class Parameters : public ConfiguredObject {
protected:
    VARIANT_BOOL SetParameters()
    {
        // Starts as true so that a refusal has to be written. A refusal still returns a success
        // HRESULT, so only this value tells the two apart.
        VARIANT_BOOL answer = VARIANT_TRUE;
        EXPECT_OK(As<IDtmParameter>()->SetParameters(CComBSTR(L""), CComBSTR(L"<parameters/>"), &answer));
        return answer;
    }
    long Applied() { return std::count(Dtm().hooks.begin(), Dtm().hooks.end(), "HandleSetParameter"); }
    std::vector<std::wstring> AuditCalls()
    {
        std::vector<std::wstring> calls;
        for (const auto& call : frame->Recorder().Calls()) {
            // rfind with position 0 matches only at the start of the name. The prefix is 22
            // characters long, so IFdtAuditTrailEvents::OnEndTransaction becomes OnEndTransaction.
            if (call.method.rfind(L"IFdtAuditTrailEvents::", 0) == 0) calls.push_back(call.method.substr(22));
        }
        return calls;
    }
};

TEST_F(Parameters, SetParametersIsRefusedBeforeConfigAndForObservers)
{
    TakeEnvironment();
    EXPECT_EQ(SetParameters(), VARIANT_FALSE);
    EXPECT_EQ(Applied(), 0);
    EXPECT_EQ(frame->Recorder().Count(L"IFdtContainer::LockDataSet"), 0u) << "the lock is not touched";
    BSTR document = nullptr;
    // Reading is held back too: the call succeeds, but the document stays null and the hook is not
    // run.
    EXPECT_OK(As<IDtmParameter>()->GetParameters(CComBSTR(L""), &document));
    EXPECT_EQ(document, nullptr);
    EXPECT_EQ(std::count(Dtm().hooks.begin(), Dtm().hooks.end(), "HandleGetParameter"), 0);
}

TEST_F(Parameters, ObserversInAnyLetterCaseMayNotSetParameters)
{
    Configure();
    for (const wchar_t* level : {L"observer", L"OBSERVER"}) {
        Dtm().SetDtmState(DtmState::Initialized);  // where Config is accepted
        VARIANT_BOOL answer = VARIANT_FALSE;
        ASSERT_OK(As<IDtm>()->Config(CComBSTR(UserInformationDocument(level)), &answer));
        ASSERT_EQ(answer, VARIANT_TRUE);
        EXPECT_EQ(SetParameters(), VARIANT_FALSE);
    }
    // Covers both rounds, since the hook list is not cleared between them.
    EXPECT_EQ(Applied(), 0);
}

TEST_F(Parameters, SetParametersTakesTheDataSetLockUnlessAnotherUserHoldsIt)
{
    Configure();
    SetParameters();
    EXPECT_EQ(Applied(), 1);
    EXPECT_EQ(frame->Recorder().Count(L"IFdtContainer::LockDataSet"), 1u);

    CComQIPtr<IFdtEvents> events(static_cast<IDtm*>(object.p));
    // The object took the lock in SetParameters above, so news that bob has it is refused.
    EXPECT_EQ(events->OnLockDataSet(tag, CComBSTR(L"bob")), E_FAIL) << "this DTM holds the lock";
    VARIANT_BOOL unlocked = VARIANT_FALSE;
    // The unlock event makes the object give up its own lock. Only then is bob's lock accepted,
    // and from there SetParameters is refused and the applied count stays at 1.
    EXPECT_OK(events->OnUnlockDataSet(tag, CComBSTR(L"bob"), &unlocked));
    EXPECT_OK(events->OnLockDataSet(tag, CComBSTR(L"bob")));
    EXPECT_EQ(Dtm()._ModifiedInDevice, VARIANT_TRUE);
    EXPECT_EQ(SetParameters(), VARIANT_FALSE);
    EXPECT_EQ(Applied(), 1);
}

TEST_F(Parameters, ParametersChangedElsewhereAreAppliedInAnyState)
{
    // Neither TakeEnvironment nor Configure has run. The event still reaches the same
    // HandleSetParameter hook, without the checks that guard SetParameters.
    CComQIPtr<IFdtEvents> events(static_cast<IDtm*>(object.p));
    EXPECT_OK(events->OnParameterChanged(tag, CComBSTR(L"<parameters/>")));
    EXPECT_EQ(Applied(), 1);
    EXPECT_OK(events->OnChildParameterChanged(tag));
}

TEST_F(Parameters, LockEventsBeforeTheEnvironmentAreRefused)
{
    CComQIPtr<IFdtEvents> events(static_cast<IDtm*>(object.p));
    EXPECT_EQ(events->OnLockDataSet(tag, CComBSTR(L"bob")), E_FAIL);
    // Starts as true to show that the output is set to false even though the call fails.
    VARIANT_BOOL unlocked = VARIANT_TRUE;
    EXPECT_EQ(events->OnUnlockDataSet(tag, CComBSTR(L"bob"), &unlocked), E_FAIL);
    EXPECT_EQ(unlocked, VARIANT_FALSE);
}

// --- Audit trail ------------------------------------------------------------------------------

TEST_F(Parameters, NestedSequencesReachTheFrameAsOne)
{
    Configure();
    CComQIPtr<IGenericAuditTrail> audit = As<IGenericAuditTrail>();
    VARIANT_BOOL result = VARIANT_FALSE;
    EXPECT_OK(audit->StartAuditSequence(&result));
    EXPECT_EQ(result, VARIANT_TRUE);
    // The depth goes 1, 2, 1, 0 over the two starts and two ends. The frame hears only the step up
    // from 0 and the step back down to 0.
    EXPECT_OK(audit->StartAuditSequence(&result));
    EXPECT_OK(audit->AuditTrailEvent(CComBSTR(L"<event/>")));
    EXPECT_OK(audit->EndAuditSequence(&result));
    EXPECT_OK(audit->EndAuditSequence(&result));
    // An event outside a sequence is still forwarded, with no transaction around it.
    EXPECT_OK(audit->AuditTrailEvent(CComBSTR(L"<outside/>")));
    EXPECT_EQ(AuditCalls(), (std::vector<std::wstring>{L"OnStartTransaction", L"OnAuditTrailEvent", L"OnEndTransaction",
                                                       L"OnAuditTrailEvent"}));
    EXPECT_EQ(Dtm()._AuditSequenceCount, 0);
}

// An end without its start left the depth at -1, and every later sequence lost its start and
// its end at the frame.
TEST_F(Parameters, AnUnmatchedEndIsIgnoredAndLaterSequencesReachTheFrame)
{
    Configure();
    CComQIPtr<IGenericAuditTrail> audit = As<IGenericAuditTrail>();
    VARIANT_BOOL result = VARIANT_FALSE;
    // At depth 0 an end succeeds but changes nothing and sends nothing.
    EXPECT_OK(audit->EndAuditSequence(&result));
    EXPECT_EQ(Dtm()._AuditSequenceCount, 0);
    EXPECT_TRUE(AuditCalls().empty());
    // The second round matters most: its start is heard only if the extra end of the first round
    // left the depth at 0.
    for (int round = 0; round < 2; ++round) {
        EXPECT_OK(audit->StartAuditSequence(&result));
        EXPECT_OK(audit->AuditTrailEvent(CComBSTR(L"<event/>")));
        EXPECT_OK(audit->EndAuditSequence(&result));
        EXPECT_OK(audit->EndAuditSequence(&result));  // the second closing path
    }
    EXPECT_EQ(AuditCalls(),
              (std::vector<std::wstring>{L"OnStartTransaction", L"OnAuditTrailEvent", L"OnEndTransaction",
                                         L"OnStartTransaction", L"OnAuditTrailEvent", L"OnEndTransaction"}));
    EXPECT_EQ(Dtm()._AuditSequenceCount, 0);
}

TEST_F(Parameters, AFrameWithoutAnAuditTrailHearsNothing)
{
    frame->Withdraw(wren::test::FrameInterface::AuditTrail);
    Configure();
    CComQIPtr<IGenericAuditTrail> audit = As<IGenericAuditTrail>();
    VARIANT_BOOL result = VARIANT_FALSE;
    EXPECT_OK(audit->StartAuditSequence(&result));
    EXPECT_OK(audit->AuditTrailEvent(CComBSTR(L"<event/>")));
    EXPECT_OK(audit->EndAuditSequence(&result));
    // The depth is counted even when no frame listens, so starts and ends still balance.
    EXPECT_EQ(Dtm()._AuditSequenceCount, 0);
    EXPECT_TRUE(AuditCalls().empty());
}

}  // namespace
