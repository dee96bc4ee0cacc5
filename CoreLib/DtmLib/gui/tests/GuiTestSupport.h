#pragma once
// Test support of the GUI object tests: a test class of the GUI template, the windows the screen
// factory of GuiTestProvider creates, a business object that completes reads and writes on a
// worker thread, and a fixture that embeds a control in a container window as a frame does.

#include "DtmLib/gui/DtmGuiImpl.h"

#include "platform/atl/AtlHost.h"
#include "platform/gendtm/DtmClasses.h"
#include "platform/mfc/Afxwin.h"
#include "platform/tests/UiTestSupport.h"
#include "testsupport/FakeBusinessObject.h"
#include "testsupport/FakeFrame.h"
#include "testsupport/FakeGenericDtm.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// What the screen factory's windows were asked, and how they answer.
struct WindowScript {
    std::vector<std::string> calls;
    bool dirty = false;
    bool dirtyToDevice = true;  // where Apply puts the unwritten edits
    int parameterChanged = 0;
    SIZE size{400, 300};
    BOOL createResult = TRUE;
    // Run inside OnButtonApplyAll, Initialize and PrepareToRelease.
    std::function<void()> onApplyAll;
    std::function<void()> onInitialize;
    std::function<void()> onPrepareToRelease;
    static WindowScript& Current();
};

// The container window the factory names "RecordingWindow": records every call of the interface.
class RecordingWindow : public CWnd, public DtmLib::CDtmWindow {
    DECLARE_DYNCREATE(RecordingWindow)

public:
    RecordingWindow();
    ~RecordingWindow() override;
    void SetAppPath(std::wstring path) override;
    void OnButtonApplyAll() override;
    long Notify(int code) override;
    long NotifyPage(int unused, wchar_t* pageName, int mode) override;
    void StopSubscription() override;
    bool PrepareToRelease() override;
    int IsParameterChanged() override;
    BOOL Create(CWnd* parent) override;
    void Initialize() override;
    void Destroy() override;
    bool IsDirty() override;
    bool DirtyEditsGoToDevice() override { return WindowScript::Current().dirtyToDevice; }
    long UserValueChanged(IDtmControl* control) override;
    void RefreshItems(DtmLib::ItemCollection& items) override;

private:
    void Record(std::string call);
};

// A window that is no CDtmWindow ("PlainWnd"), and an object that is no window ("NotAWindow").
class PlainWnd : public CWnd {
    DECLARE_DYNCREATE(PlainWnd)
};
class NotAWindow : public CObject {
    DECLARE_DYNCREATE(NotAWindow)
};

namespace wren::test {

DECLARE_CLSID(WrenTestGuiControl, "9B0A6C51-3E1D-4F7A-8C52-1D6E0F9A7B31");

// The folder of GuiTestProvider (the application folder the tests configure).
std::wstring ProviderFolder();

// A GUI object over the test library's template 702.
class TestGuiControl : public DtmLib::DtmGuiImpl<TestGuiControl, &CLSID_WrenTestGuiControl> {
public:
    enum { IDD = 702 };
    TestGuiControl() { CalcExtent(m_sizeExtent); }
    static HINSTANCE GetResourceInstance();
    static const IID& OwnInterfaceId() { return IID_IDtmGuiContainer; }
};

// A business object that completes ReadAsync2 and WriteAsync2 from a worker thread: each read
// item gets the value set for it (else its name's length) with status 0, each write item status 0.
// With Hold() the requests wait until Release() hands them to the worker.
class CompletingDtm : public FakeGenericDtm {
public:
    static CComPtr<CompletingDtm> Create();

    void SetExchange(IDtmDataExchange* exchange) { m_exchange = exchange; }
    void SetReadValue(std::wstring item, const VARIANT& value);
    void SetReadStatus(ULONG status) { m_readStatus = status; }
    void Hold() { m_hold = true; }
    // Hands every held request to the worker; each completes `times` times.
    void Release(int times = 1);
    // Waits until the worker has nothing left to do.
    void WaitIdle();
    std::size_t HeldCount();
    std::thread::id WorkerThreadId() const { return m_worker.get_id(); }

    STDMETHOD(ReadAsync2)(SAFEARRAY* items, BSTR invokeId, BSTR requestId, int priority) override;
    STDMETHOD(WriteAsync2)(SAFEARRAY* values, BSTR invokeId, BSTR requestId, int priority) override;

protected:
    CompletingDtm();
    ~CompletingDtm();

private:
    struct Request {
        bool read;
        std::vector<std::wstring> names;
        std::wstring requestId;
        int times = 1;
    };
    void Queue(Request request);
    void Run();
    void Complete(const Request& request);

    IDtmDataExchange* m_exchange = nullptr;  // borrowed: the control outlives the requests
    std::map<std::wstring, CComVariant> m_values;
    ULONG m_readStatus = 0;
    bool m_hold = false;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Request> m_queue;
    std::vector<Request> m_held;
    bool m_busy = false;
    bool m_stop = false;
    std::thread m_worker;
};

// A configuration with use cases 17 (a tabbed online screen of two screens), 18 (offline), 19 (a
// plain window), 20 (no window), 21 (an unknown type), 22 (method), 23 (features and a page
// condition on three items), 24 (features on no item), and features.
extern const wchar_t kGuiTestConfiguration[];

// A parent window with a container window that holds a new TestGuiControl, a business object, a
// frame, and Init with a function id. One at a time (the parent's window class is shared).
class GuiEnvironment {
public:
    GuiEnvironment();
    virtual ~GuiEnvironment();
    GuiEnvironment(const GuiEnvironment&) = delete;
    GuiEnvironment& operator=(const GuiEnvironment&) = delete;

    // Init with the function call of functionId under invokeId (pumps nothing).
    VARIANT_BOOL Init(int functionId, const wchar_t* invokeId = L"{11111111-2222-3333-4444-555555555555}");
    // Init and the deferred initialisation.
    VARIANT_BOOL InitAndShow(int functionId, const wchar_t* invokeId = L"{11111111-2222-3333-4444-555555555555}");
    VARIANT_BOOL Release();
    // The messages that wait, and those the worker posts until it is idle.
    void PumpUntilIdle();

    UiWindowClass windowClass{L"WrenGuiObjectTest"};
    CComPtr<CompletingDtm> dtm = CompletingDtm::Create();
    CComPtr<FakeFrame> frame = FakeFrame::Create();
    HWND parent = nullptr;
    HWND host = nullptr;
    CComPtr<IUnknown> unknown;
    TestGuiControl* control = nullptr;
    CComPtr<IDtmActiveXControl> activeX;
    bool released = false;
};

class GuiObjectTest : public ::testing::Test, public GuiEnvironment {};

}  // namespace wren::test
