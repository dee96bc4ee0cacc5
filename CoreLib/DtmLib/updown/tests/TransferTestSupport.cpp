/*
 * Starts and cancels transfers through the business object's COM interface and turns the calls
 * recorded by the frame into texts that tests can compare. A test goes online, scripts the
 * device's answers, starts a transfer and pumps until no handler runs, then reads what the frame
 * was told. Read earlier, the recorder shows only the calls made so far.
 */
#include "TransferTestSupport.h"

namespace wren::test {

void TransferFixture::GoOnline(const wchar_t* userLevel) { GoOnlineWith(kTransferDataSet, userLevel); }

void TransferFixture::AnswerAll()
{
    device->SetAnswer(L"tag", CComVariant(L"TT-202"));
    device->SetAnswer(L"descriptor", CComVariant(L"furnace"));
    device->SetAnswer(L"damping", CComVariant(2.5f));
    device->SetAnswer(L"no_definition", CComVariant(1));
    device->SetAnswer(L"level", CComVariant(3.0f));
}

std::vector<std::wstring> TransferFixture::Progress() const
{
    std::vector<std::wstring> shown;
    for (const RecordedCall& call : frame->Recorder().CallsTo(L"IDtmEvents::OnProgress")) {
        shown.push_back(call.args.at(1) + L"|" + call.args.at(2) + L"|" + call.args.at(3));
    }
    return shown;
}

std::vector<std::wstring> TransferFixture::Args(const wchar_t* method) const
{
    std::vector<std::wstring> args;
    for (const RecordedCall& call : frame->Recorder().CallsTo(method)) {
        std::wstring joined;
        // The arguments up-1 and true become "up-1|true". No separator is added while the joined
        // text is still empty, so leading empty arguments leave no trace.
        for (const std::wstring& arg : call.args) joined += (joined.empty() ? L"" : L"|") + arg;
        args.push_back(joined);
    }
    return args;
}

void TransferFixture::AwaitHandlers()
{
    ASSERT_TRUE(PumpUntil([&] { return Dtm().RunningHandlers() == 0; }));
    // What the handlers posted on their way out.
    ASSERT_TRUE(PumpUntil([] { return true; }));
}

VARIANT_BOOL TransferFixture::Upload(const wchar_t* invokeId)
{
    // Neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so a call that leaves the result unset
    // matches neither expected value.
    VARIANT_BOOL started = 7;
    EXPECT_OK(As<IDtmOnlineParameter>()->UploadRequest(CComBSTR(invokeId), CComBSTR(L""), &started));
    return started;
}

VARIANT_BOOL TransferFixture::Download(const wchar_t* invokeId)
{
    VARIANT_BOOL started = 7;
    EXPECT_OK(As<IDtmOnlineParameter>()->DownloadRequest(CComBSTR(invokeId), CComBSTR(L""), &started));
    return started;
}

VARIANT_BOOL TransferFixture::Cancel()
{
    VARIANT_BOOL cancelled = 7;
    EXPECT_OK(As<IDtmOnlineParameter>()->CancelAction(CComBSTR(L"any"), &cancelled));
    return cancelled;
}

}  // namespace wren::test
