// Opening user interfaces (the one-method and popup rules), the registry of open controls
// (deferred close, release with the control's requests) and the method host's side.
#include "DtmLib/bo/DeviceDtmBase.h"
#include "DtmLib/sheet/NotifyCodes.h"

#include "DeviceDtmTestSupport.h"

#include "platform/gendtm/ActiveXHost.h"
#include "platform/windows/MessageWait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using namespace DtmLib;
using namespace wren::test;

namespace {

// A method host whose process can end.
class FakeMethodHost : public CComObjectRootEx<CComSingleThreadModel>, public IDispatchImpl<IActiveXHost> {
public:
    BEGIN_COM_MAP(FakeMethodHost)
        COM_INTERFACE_ENTRY(IActiveXHost)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    bool ended = false;
    int closeRequests = 0;
    STDMETHOD(Init)(BSTR, BSTR, BSTR, IDtm*, VARIANT_BOOL*) override { return S_OK; }
    // Counts the request and agrees to it, but does not end the process. Only the flag above does
    // that, so a test can tell a host asked to close from one that is gone.
    STDMETHOD(CloseActiveXHostWindow)(VARIANT_BOOL, VARIANT_BOOL* closed) override
    {
        ++closeRequests;
        *closed = VARIANT_TRUE;
        return S_OK;
    }
    STDMETHOD(Activate)() override { return S_OK; }
    STDMETHOD(GetProcessId)(LONG* id) override
    {
        // The same error a COM proxy gives once the process behind it is gone. This is the one
        // method that the flag changes.
        if (ended) return RPC_E_DISCONNECTED;
        *id = 4711;
        return S_OK;
    }
};

class Controls : public ConfiguredObject {
protected:
    // The base fixture comes first because it provides the installed data folder that the template
    // is copied into. The copy is in place before a test calls Configure().
    void SetUp() override
    {
        ConfiguredObject::SetUp();
        std::filesystem::copy_file(std::filesystem::path(WREN_DEVICE_DATA) / "FunctionCallTemplate.xml",
                                   installed.DataPath("FunctionCallTemplate.xml"));
    }
    // Asks the DTM through its application data, the way a screen could, and so reads the count of
    // registered controls without touching the registry itself.
    long OpenControls()
    {
        CComVariant count;
        VARIANT_BOOL found = VARIANT_FALSE;
        EXPECT_OK(As<IGenericDtm>()->GetApplicationData(CComBSTR(L"ACTIVE_ACTIVEX_COUNT"), &count, &found));
        return count.lVal;
    }
    // Registers a fake screen under the given invoke id and returns it. The caller's pointer keeps
    // the screen alive, so its deliveries can still be read after the DTM has released it.
    CComPtr<CComObject<FakeGuiObject>> Register(const wchar_t* invokeId)
    {
        auto gui = MakeComObject<FakeGuiObject>();
        EXPECT_OK(As<IGenericDtm>()->RegisterActiveX(static_cast<IDtmContainerControl*>(gui.p), CComBSTR(invokeId)));
        return gui;
    }
};

// The steps build on each other, since nothing is closed in between: 51 is refused because 50
// still runs, and 61 and the second 60 because the first 60 is open.
TEST_F(Controls, PopupsFollowTheOneMethodAndPopupRules)
{
    Configure();
    struct Step {
        int functionId;
        HRESULT answer;
        const char* why;
    };
    const Step steps[] = {
        {50, S_OK, "a method"},
        {51, S_FALSE, "a second method while one runs"},
        {60, S_OK, "a popup screen"},
        {61, S_FALSE, "another popup screen"},
        {60, S_FALSE, "the same screen again"},
        {62, S_OK, "a screen that may open on a popup"},
        {63, S_OK, "an online screen while offline opens nothing"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.why);
        EXPECT_EQ(As<IGenericDtm>()->OpenDialogActiveXControl(step.functionId), step.answer);
    }
    // The three requests are those for 50, 60 and 62. Function 63 succeeds without opening
    // anything, and the three refused steps give one dialog each.
    EXPECT_EQ(frame->Recorder().Count(L"IFdtActiveX::OpenActiveXControlRequest"), 3u)
        << "an FDT 1.2 frame opens popups as tabs";
    const auto dialogs = frame->Recorder().CallsTo(L"IFdtDialog::UserDialog");
    ASSERT_EQ(dialogs.size(), 3u);
    EXPECT_NE(dialogs[0].args.at(1).find(L"Method Error"), std::wstring::npos);
    EXPECT_NE(dialogs[1].args.at(1).find(L"Screen Error"), std::wstring::npos);
}

TEST_F(Controls, TheClassOfAFunctionDependsOnTheConnection)
{
    Configure();
    const auto call = [](int id) {
        return CComBSTR(
            (L"<FDT xmlns=\"x-schema:DTMFunctionCallSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\" "
             L"xmlns:func=\"x-schema:DTMFunctionsSchema.xml\"><FDTFunctionCall func:functionId=\"" +
             std::to_wstring(id) + L"\"/></FDT>")
                .c_str());
    };
    CComBSTR progId;
    ASSERT_OK(As<IDtmActiveXInformation>()->GetActiveXProgId(call(60), &progId));
    EXPECT_EQ(std::wstring(progId), L"DTMWrenRev1.DtmGuiContainer");
    // The string is freed before its address is passed again, because the call would overwrite the
    // pointer and leak the old text.
    progId.Empty();
    ASSERT_OK(As<IDtmActiveXInformation>()->GetActiveXProgId(call(63), &progId));
    // The call succeeds although there is no class to give, so a caller has to look at the length
    // and not at the HRESULT.
    EXPECT_EQ(progId.Length(), 0u) << "an online screen while offline";
}

// Closing takes three stages: the call only leaves a message for the hidden window, handling that
// message asks the frame to close the control, and the control leaves the registry with
// ReleaseActiveX.
TEST_F(Controls, ACloseByInvokeIdWaitsForTheHiddenWindowsMessage)
{
    Configure();
    auto gui = Register(L"gui-1");
    EXPECT_EQ(OpenControls(), 1);
    ASSERT_OK(As<IGenericDtm>()->CloseActiveXByInvokeID(CComBSTR(L"gui-1")));
    EXPECT_EQ(frame->Recorder().Count(L"IFdtActiveX::CloseActiveXControlRequest"), 0u) << "not inside the call";
    ASSERT_TRUE(PumpUntil([&] { return frame->Recorder().Count(L"IFdtActiveX::CloseActiveXControlRequest") == 1; }));
    EXPECT_EQ(frame->Recorder().Last(L"IFdtActiveX::CloseActiveXControlRequest")->args.at(0), L"gui-1");
    EXPECT_EQ(OpenControls(), 1) << "the control goes when it releases itself";
    ASSERT_OK(As<IGenericDtm>()->ReleaseActiveX(CComBSTR(L"gui-1")));
    EXPECT_EQ(OpenControls(), 0);
}

TEST_F(Controls, AReleasedControlDropsItsRequests)
{
    Configure();
    auto gui = Register(L"gui-1");
    ItemCollection items;
    items.Add(Item(L"level"));
    CComPtr<IRecordInfo> record;
    ASSERT_OK(As<ITypeInfoProvider>()->GetRecordInfo(CComBSTR(L"DataItem"), &record));
    SAFEARRAY* array = ItemCollection::ToSafeArray(items, record);
    // Holding the source keeps the worker inside the first read, so the second one has to stay in
    // the queue.
    offline->Hold();
    ASSERT_OK(As<IGenericDtm2>()->ReadAsync2(array, CComBSTR(L"gui-1"), CComBSTR(L"busy"), 9));
    // The second read may be sent only when the worker has taken the first. Before that, both
    // would still be queued and neither would be the busy one.
    ASSERT_TRUE(PumpUntil([&] { return offline->holding.load(); }));
    ASSERT_OK(As<IGenericDtm2>()->ReadAsync2(array, CComBSTR(L"gui-1"), CComBSTR(L"queued"), 1));
    SafeArrayDestroy(array);
    // The read in progress counts as pending as well as the queued one. The release takes both off
    // the list at once, while the worker is still held inside the first.
    EXPECT_EQ(Dtm().PendingRequests(), 2u);
    ASSERT_OK(As<IGenericDtm>()->ReleaseActiveX(CComBSTR(L"gui-1")));
    EXPECT_EQ(Dtm().PendingRequests(), 0u);
    offline->Release();
    ASSERT_TRUE(PumpUntil([&] { return !offline->holding.load(); }));
    // The read the worker had taken still completes; the queued one never runs.
    ASSERT_TRUE(PumpUntil([&] { return gui->deliveries.size() == 1; }));
    EXPECT_EQ(gui->deliveries.front().requestId, L"busy");
    EXPECT_EQ(offline->Processed(), std::vector<std::wstring>{L"busy"});
}

TEST_F(Controls, TheMethodHostGetsItsIniText)
{
    Configure();
    CComBSTR meta;
    // Function 50 has a label, which appears in the window title and as the method name. Function
    // 51 has none and falls back to its name.
    ASSERT_OK(As<IGenericDtmExternal>()->GetMeta(50, &meta));
    EXPECT_EQ(std::wstring(meta, meta.Length()),
              L"[DtmHostGui]\r\nVersion = 1\r\nWindowTitle = Sensor trim-Wren Wireless Transmitter-Method\r\n"
              L"IconPath = " +
                  installed.DataFolder() + L"images/devicesmall.ico\r\nDtmMutexName = " + Dtm().MutexName() +
                  L"\r\nMethodName = Sensor trim\r\n");
    meta.Empty();
    ASSERT_OK(As<IGenericDtmExternal>()->GetMeta(51, &meta));
    EXPECT_NE(std::wstring(meta).find(L"MethodName = Method B\r\n"), std::wstring::npos) << "no label: the name";
}

TEST_F(Controls, AMethodHostWhoseProcessEndedIsRemovedWithItsControl)
{
    Configure();
    auto host = MakeComObject<FakeMethodHost>();
    const CComBSTR invokeId(L"{85858585-0000-9999-0000-000000000001}");
    ASSERT_EQ(As<IGenericDtmExternal>()->RegisterMethodHost(host, invokeId, 50), S_OK);
    // The invoke id alone decides: another function id under the same invoke id is refused as
    // well.
    EXPECT_EQ(As<IGenericDtmExternal>()->RegisterMethodHost(host, invokeId, 51), S_FALSE) << "one host per id";
    auto gui = Register(invokeId);
    EXPECT_EQ(OpenControls(), 1);

    CComPtr<IUnknown> found;
    ASSERT_OK(As<IGenericDtmExternal>()->GetMethodHostByFunctionId(50, &found));
    EXPECT_TRUE(found);
    // The pointer is emptied before its address is passed again, because an overwritten reference
    // would not be released.
    found.Release();
    ASSERT_OK(As<IGenericDtm>()->CloseAllActiveXControls());
    EXPECT_EQ(host->closeRequests, 1) << "a method host is asked to close its window";

    host->ended = true;
    // The lookup itself asks the host for its process id. When that fails it succeeds with a null
    // pointer, and it takes away both the host and the control registered under the same invoke
    // id.
    ASSERT_OK(As<IGenericDtmExternal>()->GetMethodHostByFunctionId(50, &found));
    EXPECT_FALSE(found);
    EXPECT_EQ(OpenControls(), 0) << "its control no longer counts as open";
}

// A method host that could not take a delivery was only logged: its control kept receiving
// deliveries and counting as open until the next poll. A failed delivery to a screen of the
// frame drops nothing.
TEST_F(Controls, AMethodHostThatTakesNoDeliveryIsDropped)
{
    struct Case {
        const char* what;
        const wchar_t* invokeId;
        bool write;
        bool dropped;
    };
    const Case cases[] = {
        {"read, the DTM's own method host", L"{85858585-0000-9999-0000-000000000001}", false, true},
        {"write, the DTM's own method host", L"{85858585-0000-9999-0000-000000000002}", true, true},
        {"read, a screen of the frame", L"gui-1", false, false},
    };
    Configure();
    CComPtr<IRecordInfo> itemRecord;
    ASSERT_OK(As<ITypeInfoProvider>()->GetRecordInfo(CComBSTR(L"DataItem"), &itemRecord));
    CComPtr<IRecordInfo> valueRecord;
    ASSERT_OK(As<ITypeInfoProvider>()->GetRecordInfo(CComBSTR(L"DataItemValue"), &valueRecord));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto host = MakeComObject<FakeMethodHost>();
        const CComBSTR invokeId(c.invokeId);
        // Only the rows that expect a drop have a method host behind the control. The last row
        // registers just a screen, so the same failing delivery has nothing to remove.
        if (c.dropped) {
            ASSERT_EQ(As<IGenericDtmExternal>()->RegisterMethodHost(host, invokeId, 50), S_OK);
        }
        auto gui = Register(invokeId);
        // Makes the delivery to this control fail as if its process were gone, while the host
        // itself still answers. A drop is therefore due to the failed delivery and not to a poll
        // of the host.
        gui->deliveryAnswer = RPC_E_DISCONNECTED;
        ASSERT_EQ(OpenControls(), 1);
        if (c.write) {
            ItemValueCollection values;
            values.Add(ItemValue(L"level", CComVariant(3.0f)));
            SAFEARRAY* array = ItemValueCollection::ToSafeArray(values, valueRecord);
            ASSERT_OK(As<IGenericDtm2>()->WriteAsync2(array, invokeId, CComBSTR(L"w"), 1));
            SafeArrayDestroy(array);
        } else {
            ItemCollection items;
            items.Add(Item(L"level"));
            SAFEARRAY* array = ItemCollection::ToSafeArray(items, itemRecord);
            ASSERT_OK(As<IGenericDtm2>()->ReadAsync2(array, invokeId, CComBSTR(L"r"), 1));
            SafeArrayDestroy(array);
        }
        // Waits for the attempt to deliver and for the request to leave the list. From here on
        // only the drop is still open. The row of the frame's screen uses up the whole 500 ms
        // below, which shows that its control stays.
        ASSERT_TRUE(PumpUntil([&] { return gui->deliveries.size() == 1 && Dtm().PendingRequests() == 0; }));
        // The drop reaches the user-interface thread by a posted message.
        EXPECT_EQ(PumpUntil([&] { return OpenControls() == 0; }, std::chrono::milliseconds(500)), c.dropped);
        CComPtr<IUnknown> found;
        ASSERT_OK(As<IGenericDtmExternal>()->GetMethodHostByFunctionId(50, &found));
        EXPECT_FALSE(found) << "the host is gone as well";
        if (!c.dropped) {
            // The frame's screen was not dropped, so it is still registered and has to be released
            // here.
            ASSERT_OK(As<IGenericDtm>()->ReleaseActiveX(invokeId));
        }
    }
}

// Disconnect asked "Online screens are open..." for the rest of the session once an online screen
// had been handed out, closed or not.
// A screen that had read once kept showing its values after the device stopped answering: the
// loss (told from the worker) makes the DTM no longer connected on the user-interface thread,
// tells the frame and has every open screen read again, once.
TEST_F(Controls, ALostDeviceTakesTheDtmOfflineAndEveryOpenScreenReadsAgain)
{
    Configure();
    Dtm()._DataSource = std::make_unique<ScriptedSource>();
    Dtm()._IgnoreDeviceValidity = true;
    Connect();
    ASSERT_TRUE(PumpUntil([&] { return Dtm()._ConnectionStatus == kConnectionConnected; }));
    const auto first = Register(L"a");
    const auto second = Register(L"b");
    // Connecting also reported an online state. It is cleared away so that the count of one at the
    // end belongs to the loss alone.
    frame->Recorder().Clear();

    // The call only posts the loss. Until the message is handled, the status is still connected
    // and no screen has been told.
    Dtm().NoticeDeviceLost();
    EXPECT_TRUE(first->notified.empty()) << "not before the hidden window's message";
    EXPECT_EQ(Dtm()._ConnectionStatus, kConnectionConnected);
    ASSERT_TRUE(PumpUntil([&] { return !first->notified.empty() && !second->notified.empty(); }));
    EXPECT_EQ(first->notified, std::vector<int>{kNotifyRefresh});
    EXPECT_EQ(second->notified, std::vector<int>{kNotifyRefresh});
    EXPECT_EQ(Dtm()._ConnectionStatus, kConnectionAborted);
    const auto online = frame->Recorder().Last(L"IDtmEvents::OnOnlineStateChanged");
    ASSERT_TRUE(online.has_value());
    EXPECT_EQ(online->args.back(), L"false");

    // Told again while no longer connected: nothing more.
    Dtm().NoticeDeviceLost();
    // Messages already waiting are handled first, so a second notice, had one been posted, would
    // show in the counts below.
    wren::PumpPendingMessages();
    EXPECT_EQ(first->notified.size(), 1u);
    EXPECT_EQ(frame->Recorder().Count(L"IDtmEvents::OnOnlineStateChanged"), 1u);
}

// Function 63 is an online screen and 60 is one without a mode. With two online screens and one
// released, the other still makes the DTM ask. With 63 released and 60 left open it does not, so
// the number of open controls alone does not decide.
TEST_F(Controls, DisconnectAsksAboutOnlineScreensOnlyWhileOneIsOpen)
{
    struct Screen {
        const wchar_t* invokeId;
        int functionId;
    };
    struct Case {
        const char* what;
        std::vector<Screen> opened;
        std::vector<const wchar_t*> released;
        // A close request to the frame is enough to stop the question, although the control stays
        // registered until it releases itself.
        std::vector<const wchar_t*> closedByFrame;
        bool asked;
        bool handle = false;  // the screens keep their handle as a GUI object does, cleared after release
    };
    const Case cases[] = {
        {"an online screen open", {{L"a", 63}}, {}, {}, true},
        {"an online screen released", {{L"a", 63}}, {L"a"}, {}, false},
        {"an online screen closed by the frame", {{L"a", 63}}, {}, {L"a"}, false},
        {"one of two online screens released", {{L"a", 63}, {L"b", 63}}, {L"a"}, {}, true},
        {"an online screen released, one without a mode open", {{L"a", 63}, {L"b", 60}}, {L"a"}, {}, false},
        {"an online screen released, then its handle cleared", {{L"a", 63}}, {L"a"}, {}, false, true},
        {"an online screen holding its handle", {{L"a", 63}}, {}, {}, true, true},
    };
    // The gtest ASSERT macros return without a value, so the lambda has to return void. A failure
    // in it leaves the lambda and not the test.
    const auto setHandle = [&](const wchar_t* text) {
        VARIANT_BOOL found = VARIANT_FALSE;
        ASSERT_OK(As<IGenericDtm>()->SetApplicationData(CComBSTR(L"ONLINE_UI_HANDLE"), CComVariant(text), &found));
    };
    Configure();
    // A scripted device whose identity is not checked: the connection does not wait on a device.
    Dtm()._DataSource = std::make_unique<ScriptedSource>();
    Dtm()._IgnoreDeviceValidity = true;
    Connect();
    ASSERT_TRUE(PumpUntil([&] { return Dtm()._ConnectionStatus == kConnectionConnected; }));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frame->Recorder().Clear();
        // Keeps the screens alive until the end of the row, past the release of the DTM's
        // registration.
        std::vector<CComPtr<CComObject<FakeGuiObject>>> screens;
        for (const Screen& screen : c.opened) {
            const std::wstring call =
                L"<FDT xmlns=\"x-schema:DTMFunctionCallSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\" "
                L"xmlns:func=\"x-schema:DTMFunctionsSchema.xml\"><FDTFunctionCall func:functionId=\"" +
                std::to_wstring(screen.functionId) + L"\"/></FDT>";
            CComBSTR progId;
            // Asking for the class is how a screen is handed out, and it comes before the
            // registration. Function 63 gives a class only while the DTM is online, which is why
            // the test connects first.
            ASSERT_OK(As<IDtmActiveXInformation>()->GetActiveXProgId(CComBSTR(call.c_str()), &progId));
            ASSERT_GT(progId.Length(), 0u);
            screens.push_back(Register(screen.invokeId));
            screens.back()->functionId = screen.functionId;
            if (c.handle) setHandle(screen.invokeId);
        }
        for (const wchar_t* id : c.closedByFrame) {
            ASSERT_OK(As<IGenericDtm>()->CloseActiveXByInvokeID(CComBSTR(id)));
            // One close request is enough to wait for: the recorder is cleared for each row, and a
            // row closes one screen at most.
            ASSERT_TRUE(
                PumpUntil([&] { return frame->Recorder().Count(L"IFdtActiveX::CloseActiveXControlRequest") > 0; }));
        }
        for (const wchar_t* id : c.released) {
            // The release comes before the handle is cleared, the order a GUI object follows. The
            // DTM must therefore lower the flag with the handle still set, and clearing it
            // afterwards must not raise the flag again.
            ASSERT_OK(As<IGenericDtm>()->ReleaseActiveX(CComBSTR(id)));
            if (c.handle) setHandle(L"");
        }

        // The flag that makes PrepareToReleaseCommunication ask.
        EXPECT_EQ(Dtm()._OnlineGuiRequested, c.asked);
        // Leaves no handle and no screen for the next row. Some screens were already released
        // above, so the results of these calls are ignored.
        setHandle(L"");
        for (const Screen& screen : c.opened) (void)As<IGenericDtm>()->ReleaseActiveX(CComBSTR(screen.invokeId));
    }
}

}  // namespace
