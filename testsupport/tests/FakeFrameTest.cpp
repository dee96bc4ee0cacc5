/*
 * Calls a scripted frame object directly and through COM queries, then checks its answers and the
 * log its recorder keeps of each call's method, arguments and thread. Settings on the frame choose
 * the answers, and a result set in the recorder overrides them for one method until it is cleared.
 * Interfaces can be withdrawn and offered again one by one, to imitate frames that lack them. The
 * communication channel that the frame hands out is a COM object separate from the frame.
 */
#include "testsupport/FakeFrame.h"

#include "platform/automation/ComBstr.h"

#include "testsupport/HResultChecks.h"

#include <thread>

namespace wren::test {
namespace {

// Each test gets a new frame, so recorded calls, settings and withdrawn interfaces do not carry
// over. The tag is just a recognisable argument.
class FakeFrameTest : public ::testing::Test {
protected:
    CComPtr<FakeFrame> frame = FakeFrame::Create();
    CComBSTR tag{L"Wren_1"};
};

TEST_F(FakeFrameTest, RecordsContainerAndEventCallsWithArguments)
{
    VARIANT_BOOL saved = VARIANT_FALSE;
    EXPECT_OK(frame->SaveRequest(tag, &saved));
    EXPECT_EQ(saved, VARIANT_TRUE);
    EXPECT_OK(frame->OnErrorMessage(tag, CComBSTR(L"Device not found")));
    EXPECT_OK(frame->OnProgress(tag, CComBSTR(L"Uploading"), 40, VARIANT_TRUE));
    EXPECT_OK(frame->OnApplicationClosed(nullptr));

    const std::vector<RecordedCall> calls = frame->Recorder().Calls();
    // Exactly four calls in call order: the frame records nothing besides what the test called.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].method, L"IFdtContainer::SaveRequest");
    EXPECT_EQ(calls[0].args, std::vector<std::wstring>{L"Wren_1"});
    EXPECT_EQ(calls[1].args, (std::vector<std::wstring>{L"Wren_1", L"Device not found"}));
    // Arguments are kept as text, so 40 becomes "40" and VARIANT_TRUE becomes "true". The null tag
    // of the next call becomes kNullText.
    EXPECT_EQ(calls[2].args, (std::vector<std::wstring>{L"Wren_1", L"Uploading", L"40", L"true"}));
    EXPECT_EQ(calls[3].args, std::vector<std::wstring>{kNullText});
    EXPECT_EQ(calls[3].thread, std::this_thread::get_id());
}

TEST_F(FakeFrameTest, OffersEveryFrameInterfaceOfOneObjectUntilWithdrawn)
{
    struct Case {
        const IID* iid;
        FrameInterface which;
    };
    const Case cases[] = {
        {&IID_IDtmEvents, FrameInterface::Events},
        {&IID_IFdtDialog, FrameInterface::Dialog},
        {&IID_IFdtActiveX, FrameInterface::ActiveX},
        {&IID_IFdtActiveX2, FrameInterface::ActiveX2},
        {&IID_IFdtAuditTrailEvents, FrameInterface::AuditTrail},
        {&IID_IFdtTopology, FrameInterface::Topology},
        {&IID_IDtmSingleDeviceDataAccessEvents, FrameInterface::SingleDeviceAnswers},
    };
    // The queries start from the container interface, the one that is never withdrawn here.
    CComPtr<IFdtContainer> container(frame);
    for (const Case& c : cases) {
        CComPtr<IUnknown> offered;
        ASSERT_OK(container->QueryInterface(*c.iid, reinterpret_cast<void**>(&offered)))
            << GuidToString(*c.iid).c_str();
        // Compares COM identity, which shows that the interface belongs to the same object and not
        // to a helper object.
        EXPECT_TRUE(offered.IsEqualObject(container));

        frame->Withdraw(c.which);
        // A non-null marker, so the check for null proves that the failed query cleared the out
        // pointer. It is a raw pointer because a smart pointer would call Release on the address 1
        // if the query left it there.
        IUnknown* withdrawn = reinterpret_cast<IUnknown*>(1);
        EXPECT_HR(E_NOINTERFACE, container->QueryInterface(*c.iid, reinterpret_cast<void**>(&withdrawn)));
        EXPECT_EQ(withdrawn, nullptr);
        // Withdrawing one interface must leave the others reachable.
        CComPtr<IFdtContainer> stillThere;
        EXPECT_OK(container.QueryInterface(&stillThere));

        // Offered again before the next case, so each case runs with only its own interface
        // withdrawn.
        frame->Offer(c.which);
        CComPtr<IUnknown> again;
        EXPECT_OK(container->QueryInterface(*c.iid, reinterpret_cast<void**>(&again)));
    }
}

TEST_F(FakeFrameTest, FailingResultLeavesOutValueUnwritten)
{
    frame->Recorder().SetResult(L"IFdtContainer::LockDataSet", E_FAIL);
    // 7 is no VARIANT_BOOL value, so finding it afterwards proves that the failing call wrote
    // nothing.
    VARIANT_BOOL locked = 7;
    EXPECT_HR(E_FAIL, frame->LockDataSet(tag, &locked));
    EXPECT_EQ(locked, 7);
    // The call is recorded even though it was made to fail.
    EXPECT_EQ(frame->Recorder().Count(L"IFdtContainer::LockDataSet"), 1u);

    // The forced result has to go first: while it is set, the call fails and the configured answer
    // never reaches the caller.
    frame->Recorder().ClearResult(L"IFdtContainer::LockDataSet");
    frame->SetLockDataSetAnswer(VARIANT_FALSE);
    EXPECT_OK(frame->LockDataSet(tag, &locked));
    EXPECT_EQ(locked, VARIANT_FALSE);
}

TEST_F(FakeFrameTest, AnswersComeFromTheSettings)
{
    CComBSTR path;
    EXPECT_OK(frame->GetXmlSchemaPath(&path));
    EXPECT_EQ(path, L"/fdt/schemas");
    // Without a path the call still succeeds and hands out a null BSTR, so callers cannot rely on
    // S_OK alone.
    frame->SetXmlSchemaPath(std::nullopt);
    CComBSTR none;
    EXPECT_OK(frame->GetXmlSchemaPath(&none));
    EXPECT_TRUE(!none);

    CComBSTR answer;
    frame->SetUserDialogAnswer(L"<FDT><FDTUserMessage resultMessage=\"buttonYes\"/></FDT>");
    EXPECT_OK(frame->UserDialog(tag, CComBSTR(L"<FDT/>"), &answer));
    EXPECT_EQ(answer, L"<FDT><FDTUserMessage resultMessage=\"buttonYes\"/></FDT>");

    frame->SetActiveXAnswer(VARIANT_FALSE);
    VARIANT_BOOL closed = VARIANT_TRUE;
    EXPECT_OK(frame->CloseActiveXControlRequest(CComBSTR(L"{85858585-0000-9999-0000-000000000000}"), &closed));
    EXPECT_EQ(closed, VARIANT_FALSE);

    CComPtr<IUnknown> dtm;
    // Until a DTM is set the lookup fails and leaves the pointer null, so the same variable can
    // take the later result.
    EXPECT_HR(E_FAIL, frame->GetDtmForSystemTag(tag, &dtm));
    EXPECT_FALSE(dtm);
    CComPtr<FakeFrame> other = FakeFrame::Create();
    frame->SetTopologyDtm(CComPtr<IFdtContainer>(other));
    EXPECT_OK(frame->GetDtmForSystemTag(tag, &dtm));
    EXPECT_TRUE(dtm.IsEqualObject(CComPtr<IFdtContainer>(other)));
    frame->SetTopologyDtm(nullptr);
}

TEST_F(FakeFrameTest, NullOutPointersAreRefusedAndUnusedPlacesAreNotImplemented)
{
    // The tag is valid in these calls, so E_POINTER can only come from the null out pointer.
    EXPECT_HR(E_POINTER, frame->SaveRequest(tag, nullptr));
    EXPECT_HR(E_POINTER, frame->GetXmlSchemaPath(nullptr));
    EXPECT_HR(E_POINTER, frame->UserDialog(tag, tag, nullptr));
    EXPECT_HR(E_POINTER, frame->OnStartTransaction(tag, nullptr));
    EXPECT_HR(E_POINTER, frame->GetDtmForSystemTag(tag, nullptr));
    EXPECT_HR(E_NOTIMPL, frame->Reserved1());
    EXPECT_HR(E_NOTIMPL, frame->Reserved7());
    EXPECT_HR(E_NOTIMPL, frame->ReservedAnswer2());
}

TEST_F(FakeFrameTest, RecordsTheThreadOfEveryCall)
{
    // Written on the worker and read here only after join, which orders the two accesses without a
    // lock.
    std::thread::id worker;
    std::thread t([&] {
        worker = std::this_thread::get_id();
        frame->OnItemListResponse(CComBSTR(L"invoke-1"), CComBSTR(L"<FDT/>"));
    });
    t.join();
    const auto call = frame->Recorder().Last(L"IDtmSingleDeviceDataAccessEvents::OnItemListResponse");
    ASSERT_TRUE(call.has_value());
    EXPECT_EQ(call->thread, worker);
    EXPECT_EQ(call->args, (std::vector<std::wstring>{L"invoke-1", L"<FDT/>"}));
}

TEST_F(FakeFrameTest, KeepsOneCommunicationChannel)
{
    CComPtr<FakeCommunication> channel = frame->Channel();
    ASSERT_TRUE(channel);
    // Repeated calls return the same object, so rules set through one pointer apply to all users
    // of the channel.
    EXPECT_EQ(frame->Channel().p, channel.p);
    CComPtr<IFdtCommunication> communication(channel);
    CComPtr<IFdtContainer> notTheContainer;
    // The channel does not lead back to the frame by QueryInterface, unlike the frame's own
    // interfaces, which share one identity.
    EXPECT_HR(E_NOINTERFACE, communication.QueryInterface(&notTheContainer));
}

}  // namespace
}  // namespace wren::test
