// The user-message frame and the device DTM's hidden window: messages posted from worker threads
// reach the business object on the window's thread; records nobody takes are freed.
#include "DtmLib/bo/HiddenWindow.h"
#include "DtmLib/usermsg/DTMUserMessage.h"

#include "platform/windows/MessageWait.h"
#include "testsupport/FakeGenericDtm.h"
#include "testsupport/HResultChecks.h"
#include "testsupport/MainApartment.h"
#include "testsupport/TestThread.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

// Exercises both windows with a real message queue: posts are made, often from a worker that is
// then joined, and PumpPendingMessages dispatches them on the test's own thread, which created the
// windows. What arrived is read from the fake business object's recorder or from RecordingHandler.
// Joining the worker before pumping ensures that its posts are already queued, so no test waits or
// polls. The destruction tests pump once more after the window is gone, so that a message
// outliving it would be noticed.
WREN_TEST_MAIN_APARTMENT(COINIT_APARTMENTTHREADED);

namespace wren::test {
namespace {

using ::testing::ElementsAre;

// A business object in the Global Interface Table, as the device DTM registers it.
struct RegisteredDtm {
    // Tests create this before the frame, so the registration outlives the window that uses the
    // cookie.
    RegisteredDtm()
    {
        EXPECT_OK(GetGlobalInterfaceTable(&table));
        EXPECT_OK(table->RegisterInterfaceInGlobal(static_cast<IGenericDtm*>(dtm.p), IID_IGenericDtm, &cookie));
    }
    // The destructor body runs before the members are released, so the table is still held here
    // and gives up its entry before the fake goes.
    ~RegisteredDtm() { table->RevokeInterfaceFromGlobal(cookie); }
    CComPtr<FakeGenericDtm> dtm = FakeGenericDtm::Create();
    CComPtr<IGlobalInterfaceTable> table;
    DWORD cookie = 0;
};

// Returns after the worker has ended, so the titles are queued in their given order and the
// references the lambda captured stay valid throughout.
void PostFromWorker(DtmLib::CDTMUserMessage& frame, const std::vector<std::wstring>& titles)
{
    TestThread worker([&] {
        for (const std::wstring& title : titles) {
            EXPECT_TRUE(frame.PostUserMessage(L"messageInformation", L"buttonsOk", L"buttonOk", title, L"text"));
        }
    });
    worker.Join();
}

TEST(DTMUserMessage, PostsFromAWorkerAreShownOnTheWindowThread)
{
    RegisteredDtm registered;
    DtmLib::CDTMUserMessage frame;
    ASSERT_NE(frame.GetSafeHwnd(), nullptr);
    EXPECT_FALSE(IsWindowVisible(frame.GetSafeHwnd()));
    frame.SetGenericDtm(registered.table, registered.cookie);
    PostFromWorker(frame, {L"first"});
    EXPECT_EQ(registered.dtm->Recorder().Count(L"IGenericDtm::ShowUserDialog"), 0u);  // not on the worker
    PumpPendingMessages();
    const auto shown = registered.dtm->Recorder().Last(L"IGenericDtm::ShowUserDialog");
    ASSERT_TRUE(shown);
    EXPECT_THAT(shown->args, ElementsAre(L"messageInformation", L"buttonsOk", L"buttonOk", L"first", L"text"));
    // The recorded thread is the test's own, which created the frame; the worker that posted had
    // another id.
    EXPECT_EQ(shown->thread, std::this_thread::get_id());
}

// Both posts are made before anything is pumped, so the two records must exist side by side in the
// queue.
TEST(DTMUserMessage, SecondPostNoLongerOverwritesTheFirst)
{
    RegisteredDtm registered;
    DtmLib::CDTMUserMessage frame;
    frame.SetGenericDtm(registered.table, registered.cookie);
    PostFromWorker(frame, {L"first", L"second"});
    PumpPendingMessages();
    std::vector<std::wstring> titles;
    for (const auto& call : registered.dtm->Recorder().Calls()) {
        // Argument 3 is the title; kind, buttons and default button are arguments 0 to 2.
        if (call.method == L"IGenericDtm::ShowUserDialog") titles.push_back(call.args.at(3));
    }
    EXPECT_THAT(titles, ElementsAre(L"first", L"second"));
}

// Each row breaks one link to the business object: the first leaves the frame without a table, the
// second gives it a table but a cookie that was never registered.
TEST(DTMUserMessage, MessagesThatCannotBeShownAreDropped)
{
    const struct {
        const char* name;
        bool setTable;
        bool validCookie;
    } cases[] = {
        {"posted before the table was set", false, true},
        {"business object not in the table", true, false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        RegisteredDtm registered;
        DtmLib::CDTMUserMessage frame;
        if (row.setTable) frame.SetGenericDtm(registered.table, row.validCookie ? registered.cookie : 0xBAD);
        // Posting still succeeds in both rows, since true means the message was queued, not that
        // it was shown.
        EXPECT_TRUE(frame.PostUserMessage(L"messageStop", L"buttonsOk", L"buttonOk", L"title", L"text"));
        PumpPendingMessages();
        EXPECT_EQ(registered.dtm->Recorder().Count(L"IGenericDtm::ShowUserDialog"), 0u);
    }
}

// The table and cookie are valid here, so only the frame's destruction can keep the message from
// being shown.
TEST(DTMUserMessage, FrameDestroyedWithItsOwnerFreesQueuedMessages)
{
    RegisteredDtm registered;
    HWND window = nullptr;
    {
        DtmLib::CDTMUserMessage frame;
        frame.SetGenericDtm(registered.table, registered.cookie);
        // The handle is copied out because the frame no longer exists when IsWindow is asked.
        window = frame.GetSafeHwnd();
        PostFromWorker(frame, {L"never shown"});
    }
    EXPECT_FALSE(IsWindow(window));
    PumpPendingMessages();
    EXPECT_EQ(registered.dtm->Recorder().Count(L"IGenericDtm::ShowUserDialog"), 0u);
}

// The hidden window "DTM Window" and its close requests (lParam: a heap invoke id).
class RecordingHandler : public DtmLib::IMessageHandler {
public:
    void HandleMessage(UINT message, void* parameter) override
    {
        // The handler becomes the owner of the posted string and frees it on return; a null
        // parameter is recorded as an empty id.
        const std::unique_ptr<std::wstring> invokeId(static_cast<std::wstring*>(parameter));
        received.push_back({message, invokeId ? *invokeId : L""});
    }
    std::vector<std::pair<UINT, std::wstring>> received;
};

bool PostClose(HWND window, const std::wstring& invokeId)
{
    // Ownership passes to the window only if the post succeeds; otherwise the string is deleted
    // below.
    auto* parameter = new std::wstring(invokeId);
    if (PostMessageW(window, DtmLib::WM_DTM_CLOSE_ACTIVEX, DtmLib::WM_DTM_CLOSE_ACTIVEX,
                     reinterpret_cast<LPARAM>(parameter))) {
        return true;
    }
    delete parameter;
    return false;
}

TEST(HiddenWindow, CloseByInvokeIdReachesTheHandlerOnTheWindowThread)
{
    DtmLib::CHiddenWindow window;
    ASSERT_NE(window.GetSafeHwnd(), nullptr);
    RecordingHandler handler;
    window.SetMessageHandler(&handler);
    TestThread worker([&] { EXPECT_TRUE(PostClose(window.GetSafeHwnd(), L"{invoke-1}")); });
    worker.Join();
    // Still empty after the join: the post alone must not call the handler on the worker's thread.
    EXPECT_TRUE(handler.received.empty());
    PumpPendingMessages();
    ASSERT_EQ(handler.received.size(), 1u);
    EXPECT_EQ(handler.received[0].first, DtmLib::WM_DTM_CLOSE_ACTIVEX);
    EXPECT_EQ(handler.received[0].second, L"{invoke-1}");
}

// Under AddressSanitizer a string that nobody freed fails the run.
TEST(HiddenWindow, InvokeIdOfACloseWithoutHandlerIsFreed)
{
    DtmLib::CHiddenWindow window;
    // With no handler set, nobody but the window can free the string.
    ASSERT_TRUE(PostClose(window.GetSafeHwnd(), L"{no handler}"));
    PumpPendingMessages();
}

TEST(HiddenWindow, WindowDestroyedWithItsOwnerFreesQueuedClosesAndCallsNoHandler)
{
    // Declared outside the inner scope so that the handler outlives the window that points to it.
    RecordingHandler handler;
    HWND hwnd = nullptr;
    {
        DtmLib::CHiddenWindow window;
        window.SetMessageHandler(&handler);
        hwnd = window.GetSafeHwnd();
        ASSERT_TRUE(PostClose(hwnd, L"{queued}"));
    }
    EXPECT_FALSE(IsWindow(hwnd));
    PumpPendingMessages();
    EXPECT_TRUE(handler.received.empty());
}

TEST(HiddenWindow, OtherMessagesGoToTheDefaultProcedure)
{
    DtmLib::CHiddenWindow window;
    RecordingHandler handler;
    window.SetMessageHandler(&handler);
    // SendMessageW calls the window procedure directly, so no pump is needed; the default
    // procedure answers 0 to a message it does not know.
    EXPECT_EQ(SendMessageW(window.GetSafeHwnd(), WM_USER + 1, 0, 0), 0);
    wchar_t title[32] = {};
    GetWindowTextW(window.GetSafeHwnd(), title, 32);
    EXPECT_STREQ(title, DtmLib::kHiddenWindowName);
    EXPECT_TRUE(handler.received.empty());
}

}  // namespace
}  // namespace wren::test
