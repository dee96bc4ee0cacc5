// The HART layer end to end: the harness of HartExchangeFuzz.h with every exchange going through
// the transaction manager's framework, a scripted FDT channel and the Global Interface Table (the
// set-up of hartlib/tests/HartChannelFixture.h). Slow (a threaded exchange per response): the
// bounded runs of the test suite keep the whole path covered; hart_replies fuzzes the same inputs
// under coverage guidance.
#include "HartExchangeFuzz.h"

#include "platform/apartment/GlobalInterfaceTable.h"
#include "platform/automation/ComBstr.h"
#include "testsupport/FakeFrame.h"

FUZZ_TARGET_SETUP

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input input(data, size);
    fuzz::HartRequest request = fuzz::HartRequestOf(input);

    CComPtr<IGlobalInterfaceTable> table;
    FUZZ_CHECK(SUCCEEDED(GetGlobalInterfaceTable(&table)), "no Global Interface Table");
    CComPtr<wren::test::FakeFrame> frame = wren::test::FakeFrame::Create();
    CComPtr<wren::test::FakeCommunication> channel = frame->Channel();
    CComPtr<wren::test::HartResponseSink> sink = MakeComObject<wren::test::HartResponseSink>();
    DWORD cookie = 0;
    FUZZ_CHECK(SUCCEEDED(table->RegisterInterfaceInGlobal(channel->GetUnknown(), IID_IFdtCommunication, &cookie)),
               "register");
    VARIANT_BOOL accepted = VARIANT_FALSE;
    static_cast<void>(
        channel->ConnectRequest(sink, CComBSTR(L"connect"), CComBSTR(L"HART"), CComBSTR(L"<connect/>"), &accepted));
    channel->AddTransactionRule(
        wren::test::AnyRequest(),
        wren::test::TransactionReply::Decide([&request](const std::wstring&, const std::wstring&) {
            return wren::test::TransactionReply::Respond(fuzz::NextResponse(request));
        }),
        1000);

    {
        fuzz::HartItems items;
        HartLib::HartTransactionManager manager;
        manager.SetGlobalInterfaceTable(table);
        manager.SetCommunicationCookie(cookie);
        sink->SetTarget(&manager);
        fuzz::RunHartRequest(request, manager, items);
        sink->SetTarget(nullptr);
    }
    channel->Shutdown();
    FUZZ_CHECK(SUCCEEDED(table->RevokeInterfaceFromGlobal(cookie)), "revoke");
    return 0;
}
