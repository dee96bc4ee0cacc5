/*
 * Provides screens that record the calls made to them, a business object that completes requests
 * on its own thread, and an environment that hosts the control between the two. A read or write
 * from the control is queued by CompletingDtm, completed by its worker through the exchange
 * interface, and delivered when the test thread pumps. Screens write to one shared WindowScript,
 * which also holds their scripted answers and hooks. Set-up and teardown depend on order: the
 * worker must be idle and the exchange cleared before the control's last references go.
 */
#include "DtmLib/gui/tests/GuiTestSupport.h"

#include "DtmLib/data/ItemCollections.h"

#include "platform/apartment/Apartment.h"
#include "platform/gendtm/DataItemRecords.h"
#include "platform/loader/Loader.h"
#include "platform/windows/MessageWait.h"
#include "testsupport/HResultChecks.h"

#include <gtest/gtest.h>

#include <cwchar>

// The macro lets code that knows just the runtime class create the object. NotAWindow derives from
// CObject alone, so it can be created this way but is no CWnd.
IMPLEMENT_DYNCREATE(RecordingWindow, CWnd)
IMPLEMENT_DYNCREATE(PlainWnd, CWnd)
IMPLEMENT_DYNCREATE(NotAWindow, CObject)

WindowScript& WindowScript::Current()
{
    // One script serves every RecordingWindow in the process. The record therefore outlives the
    // windows, and GuiEnvironment replaces it so that no test sees calls from the one before.
    static WindowScript script;
    return script;
}

RecordingWindow::RecordingWindow() { Record("constructed"); }
RecordingWindow::~RecordingWindow() { Record("destroyed"); }
void RecordingWindow::Record(std::string call) { WindowScript::Current().calls.push_back(std::move(call)); }

void RecordingWindow::SetAppPath(std::wstring path)
{
    CDtmWindow::SetAppPath(path);
    Record("SetAppPath");
}
void RecordingWindow::OnButtonApplyAll()
{
    Record("OnButtonApplyAll");
    // The hook runs after the call is recorded, so whatever it triggers appears later in the list.
    if (WindowScript::Current().onApplyAll) WindowScript::Current().onApplyAll();
}
long RecordingWindow::Notify(int code)
{
    Record("Notify " + std::to_string(code));
    return 0;
}
long RecordingWindow::NotifyPage(int unused, wchar_t* pageName, int mode)
{
    // Only the length of the page name is recorded, or the word null for a null pointer. For
    // example, NotifyPage(0, L"Main", 2) gives "NotifyPage 0 4 2".
    Record("NotifyPage " + std::to_string(unused) + " " +
           (pageName != nullptr ? std::to_string(std::wcslen(pageName)) : "null") + " " + std::to_string(mode));
    return 0;
}
void RecordingWindow::StopSubscription() { Record("StopSubscription"); }
bool RecordingWindow::PrepareToRelease()
{
    Record("PrepareToRelease");
    if (WindowScript::Current().onPrepareToRelease) WindowScript::Current().onPrepareToRelease();
    return true;
}
int RecordingWindow::IsParameterChanged()
{
    Record("IsParameterChanged");
    return WindowScript::Current().parameterChanged;
}
BOOL RecordingWindow::Create(CWnd* parent)
{
    Record("Create");
    const WindowScript& script = WindowScript::Current();
    // A scripted failure returns before any window is made, but after the attempt has been
    // recorded.
    if (!script.createResult) return FALSE;
    const RECT rect{0, 0, script.size.cx, script.size.cy};
    std::wstring text;
    // Twenty long lines give the window text to show at whatever size the script sets.
    for (int line = 1; line <= 20; ++line) {
        text += L"Line " + std::to_wstring(line) + L" of a screen wider than its control\r\n";
    }
    return CWnd::Create(L"Static", text.c_str(), WS_CHILD | WS_VISIBLE | WS_BORDER | SS_LEFT, rect, parent, 1);
}
void RecordingWindow::Initialize()
{
    Record("Initialize");
    if (WindowScript::Current().onInitialize) WindowScript::Current().onInitialize();
}
void RecordingWindow::Destroy()
{
    Record("Destroy");
    // This ends the window, not the C++ object. The record tells them apart: "Destroy" marks this
    // call and "destroyed" the destructor.
    DestroyWindow();
}
bool RecordingWindow::IsDirty()
{
    Record("IsDirty");
    return WindowScript::Current().dirty;
}
long RecordingWindow::UserValueChanged(IDtmControl*)
{
    Record("UserValueChanged");
    return 0;
}
void RecordingWindow::RefreshItems(DtmLib::ItemCollection& items)
{
    Record("RefreshItems " + std::to_string(items.GetList().size()));
}

namespace wren::test {

std::wstring ProviderFolder() { return WREN_GUI_PROVIDER_DIR; }

// The file name is joined on without a separator, so the folder must end with one.
HINSTANCE TestGuiControl::GetResourceInstance() { return LoadLibrary((ProviderFolder() + L"GuiTestProvider").c_str()); }

// ---- CompletingDtm

CComPtr<CompletingDtm> CompletingDtm::Create()
{
    CComPtr<CComObject<CompletingDtm>> object = MakeComObject<CompletingDtm>();
    return CComPtr<CompletingDtm>(object.p);
}

// The worker starts running inside the constructor and uses the mutex, the queue and the flags at
// once, so those members must be declared before m_worker.
CompletingDtm::CompletingDtm() : m_worker([this] { Run(); }) {}

CompletingDtm::~CompletingDtm()
{
    {
        std::lock_guard lock(m_mutex);
        // The flag is set under the lock so that the worker cannot test it, miss the change and
        // then sleep through the notification. Run still completes what is queued before it ends,
        // while requests on hold are dropped.
        m_stop = true;
    }
    m_changed.notify_all();
    m_worker.join();
}

void CompletingDtm::SetReadValue(std::wstring item, const VARIANT& value)
{
    std::lock_guard lock(m_mutex);
    m_values[std::move(item)] = value;
}

STDMETHODIMP CompletingDtm::ReadAsync2(SAFEARRAY* items, BSTR invokeId, BSTR requestId, int priority)
{
    // The base class supplies the scripted result. Anything but S_OK is passed back without
    // queueing, so a refused request never completes.
    const HRESULT hr = FakeGenericDtm::ReadAsync2(items, invokeId, requestId, priority);
    if (hr != S_OK) return hr;
    DtmLib::ItemCollection collection;
    (void)DtmLib::ItemCollection::FromSafeArray(items, collection);
    Request request{true, {}, BstrToWString(requestId)};
    // The names are copied out now, because the array belongs to the caller and may be gone when
    // the worker gets to the request.
    for (const DtmLib::Item& item : collection.GetList()) request.names.push_back(item.GetName());
    Queue(std::move(request));
    return hr;
}

STDMETHODIMP CompletingDtm::WriteAsync2(SAFEARRAY* values, BSTR invokeId, BSTR requestId, int priority)
{
    // Writes take the same path as reads, but only the names are kept; the written values play no
    // part in the completion.
    const HRESULT hr = FakeGenericDtm::WriteAsync2(values, invokeId, requestId, priority);
    if (hr != S_OK) return hr;
    DtmLib::ItemValueCollection collection;
    (void)DtmLib::ItemValueCollection::FromSafeArray(values, collection);
    Request request{false, {}, BstrToWString(requestId)};
    for (const DtmLib::ItemValue& value : collection.GetList()) request.names.push_back(value.GetName());
    Queue(std::move(request));
    return hr;
}

void CompletingDtm::Queue(Request request)
{
    {
        std::lock_guard lock(m_mutex);
        // The hold is tested under the same lock that Release uses to clear it, so a request
        // cannot be put on hold just after Release has emptied the list and be stranded there.
        if (m_hold) {
            m_held.push_back(std::move(request));
            return;
        }
        m_queue.push_back(std::move(request));
    }
    m_changed.notify_all();
}

void CompletingDtm::Release(int times)
{
    {
        std::lock_guard lock(m_mutex);
        for (Request& request : m_held) {
            // The repeat count applies only to requests held at this moment. Requests that come
            // later keep their default, as the hold ends here too.
            request.times = times;
            m_queue.push_back(std::move(request));
        }
        m_held.clear();
        m_hold = false;
    }
    m_changed.notify_all();
}

std::size_t CompletingDtm::HeldCount()
{
    std::lock_guard lock(m_mutex);
    return m_held.size();
}

void CompletingDtm::WaitIdle()
{
    std::unique_lock lock(m_mutex);
    // The busy flag covers the request that has left the queue but is still being completed. Held
    // requests do not count, so this returns even when some are waiting for Release. Calling it
    // from within a completion would block for ever, since the worker is busy then.
    m_changed.wait(lock, [&] { return m_queue.empty() && !m_busy; });
}

void CompletingDtm::Run()
{
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [&] { return m_stop || !m_queue.empty(); });
        // The wait ends on stop or on work, and the loop is left only with an empty queue, so
        // requests queued before the stop are still completed.
        if (m_queue.empty()) break;
        Request request = std::move(m_queue.front());
        m_queue.pop_front();
        // It is set before the lock is given up. Otherwise WaitIdle could see an empty queue and
        // return while the completion is still running.
        m_busy = true;
        // Complete takes the same mutex to look up values and calls into the control, so the lock
        // must not be held across it.
        lock.unlock();
        Complete(request);
        lock.lock();
        m_busy = false;
        m_changed.notify_all();
    }
    lock.unlock();
    CoUninitialize();
}

void CompletingDtm::Complete(const Request& request)
{
    // Without an exchange there is nobody to complete to, and the request is dropped. The
    // environment relies on this at teardown.
    if (m_exchange == nullptr) return;
    CComPtr<IRecordInfo> record;
    SAFEARRAY* results = nullptr;
    if (request.read) {
        GetItemRecordInfo(L"DataItemValueResult", &record);
        DtmLib::ItemValueResultCollection collection;
        for (const std::wstring& name : request.names) {
            // An item without a set value answers with the length of its name, so tag reads as the
            // LONG 3.
            CComVariant value(static_cast<LONG>(name.size()));
            {
                std::lock_guard lock(m_mutex);
                if (auto found = m_values.find(name); found != m_values.end()) value = found->second;
            }
            collection.Add(DtmLib::ItemValueResult(name, value));
        }
        results = DtmLib::ItemValueResultCollection::ToSafeArray(collection, record);
    } else {
        GetItemRecordInfo(L"DataItemResult", &record);
        DtmLib::ItemResultCollection collection;
        for (const std::wstring& name : request.names) collection.Add(DtmLib::ItemResult(name, DtmLib::StatusCode{0u}));
        results = DtmLib::ItemResultCollection::ToSafeArray(collection, record);
    }
    // The callback takes a writable string pointer, so the id is copied out of the const request.
    std::wstring requestId = request.requestId;
    // Each repetition sends the same array and id, which is how a test produces a duplicate
    // completion.
    for (int time = 0; time < request.times; ++time) {
        if (request.read) {
            // The control is called directly on the worker thread, so it has to bring the result
            // over to its window thread itself.
            m_exchange->ReadAsyncCallback(results, requestId.data(), m_readStatus);
        } else {
            m_exchange->WriteAsyncCallback(results, requestId.data(), 0);
        }
    }
    // The array stays owned here and is destroyed after the last call, so the control must take
    // what it needs during the callback.
    if (results != nullptr) SafeArrayDestroy(results);
}

// ---- The configuration and the fixture

const wchar_t kGuiTestConfiguration[] =
    LR"(<configuration>
  <useCaseSection>
    <useCase name="Overview" id="17" type="Tab" operationalMode="Online">
      <screenInfo name="WideScreen"/>
      <screenInfo name="TallScreen"/>
      <screenInfo name="NoSuchScreen"/>
    </useCase>
    <useCase name="OfflineView" id="18" type="Tab" operationalMode="Offline"/>
    <useCase name="Plain" id="19" type="PlainWnd"/>
    <useCase name="NotWindow" id="20" type="NotAWindow"/>
    <useCase name="Unknown" id="21" type="NoSuchType"/>
    <useCase name="Method" id="22" type="Wizard" operationalMode=""/>
    <useCase name="Prepared" id="23" type="Tab" features="IsWriteProtected, ,NoRelation">
      <screenInfo name="WideScreen" includeIf=" IsDeviceLockEnabled "/>
      <screenInfo name="TallScreen"/>
    </useCase>
    <useCase name="NothingToPrepare" id="24" type="Tab" features="NoRelation, NoSuchFeature"/>
  </useCaseSection>
  <screenSection>
    <screen name="WideScreen" type="Wide"/>
    <screen name="TallScreen" type="Tall"/>
  </screenSection>
  <moduleSection>
    <module name="classProviderMethod" module="GuiTestProvider.GetDtmRuntimeClass"/>
  </moduleSection>
  <featureSection>
    <feature name="IsWriteProtected" module="GuiTestProvider.IsWriteProtected">
      <refreshRelation><refreshItem name="write_protect"/><refreshItem name="lock_status"/></refreshRelation>
    </feature>
    <feature name="IsDeviceLockEnabled" module="GuiTestProvider.IsDeviceLockEnabled">
      <refreshRelation><refreshItem name="device_lock"/></refreshRelation>
    </feature>
    <feature name="NoRelation" module="GuiTestProvider.NoRelation"/>
  </featureSection>
  <deviceInformationSection>
    <deviceInformation name="Wren" transactionTimeOut="900000"/>
    <deviceInformation name="Quick" transactionTimeOut="5000"/>
  </deviceInformationSection>
</configuration>)";

GuiEnvironment::GuiEnvironment()
{
    // This registers the ATL host window class, without which the CAxWindow below could not be
    // created.
    AtlAxWinInit();
    ResetUserInputForTesting();
    MessageBoxScript::Reset();
    // The user input, the message box script and the window script are shared by the whole
    // process, so each is reset before any window or control exists.
    WindowScript::Current() = WindowScript{};
    parent = windowClass.Create(nullptr, WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 800, 600}, 0, L"", 0);
    CAxWindow axWindow;
    // The local CAxWindow only wraps the handle and does not destroy the window when it goes out
    // of scope; the destructor does that through host.
    host = axWindow.Create(parent, RECT{0, 0, 600, 450}, nullptr, WS_CHILD | WS_VISIBLE, 0, 100);
    EXPECT_OK(TestGuiControl::CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&unknown)));
    EXPECT_OK(AtlAxAttachControl(unknown, host, nullptr));
    EXPECT_OK(unknown->QueryInterface(IID_IDtmActiveXControl, reinterpret_cast<void**>(&activeX)));
    // This plain pointer holds no reference. It is valid only as long as activeX or unknown keeps
    // the object alive.
    control = static_cast<TestGuiControl*>(activeX.p);
    EXPECT_OK(dtm->LoadConfiguration(kGuiTestConfiguration));
    dtm->SetTextAnswer(L"IGenericDtm::GetAppPath", ProviderFolder());
    dtm->SetTextAnswer(L"IGenericDtm::GetAppDataPath", ProviderFolder());
    dtm->SetTextAnswer(L"IGenericDtm::GetSystemTag", L"Wren-1");
    dtm->SetTextAnswer(L"IGenericDtm::GetUserLevel", L"maintenance");
    dtm->SetObjectAnswer(L"IGenericDtm::GetFrameApplication", static_cast<IFdtContainer*>(frame.p));
    ParseFunctionCallsAsIds(*dtm);
    // From here on the worker's completions reach the control.
    dtm->SetExchange(static_cast<IDtmDataExchange*>(control));
}

GuiEnvironment::~GuiEnvironment()
{
    // A test that already closed the control has set released. After a refused attempt the flag is
    // still false, so closing is tried again here.
    if (!released && control != nullptr) Release();
    // The worker is let finish first and its posted messages are handled next, so no completion is
    // under way when the host window is destroyed.
    dtm->WaitIdle();
    PumpPendingMessages();
    if (IsWindow(host)) DestroyWindow(host);
    PumpPendingMessages();
    // The exchange is cleared before the last references are released, so a late request finds
    // null instead of a control that is gone.
    dtm->SetExchange(nullptr);
    activeX.Release();
    unknown.Release();
    if (IsWindow(parent)) DestroyWindow(parent);
    PumpPendingMessages();
    MessageBoxScript::Reset();
}

VARIANT_BOOL GuiEnvironment::Init(int functionId, const wchar_t* invokeId)
{
    VARIANT_BOOL result = VARIANT_FALSE;
    // The function call is passed as the plain id in text form, for example "17", which suits the
    // id parsing set up in the constructor.
    std::wstring functionCall = std::to_wstring(functionId);
    std::wstring id = invokeId;
    EXPECT_OK(activeX->Init(id.data(), functionCall.data(), reinterpret_cast<IDtm*>(static_cast<IGenericDtm*>(dtm.p)),
                            &result));
    return result;
}

VARIANT_BOOL GuiEnvironment::InitAndShow(int functionId, const wchar_t* invokeId)
{
    const VARIANT_BOOL result = Init(functionId, invokeId);
    // Messages queued while Init ran are handled before the test looks at the control.
    PumpPendingMessages();
    return result;
}

VARIANT_BOOL GuiEnvironment::Release()
{
    VARIANT_BOOL result = VARIANT_FALSE;
    EXPECT_OK(activeX->PrepareToRelease(&result));
    // A refused release leaves the flag false, so the caller or the destructor can try again.
    released = result == VARIANT_TRUE;
    return result;
}

void GuiEnvironment::PumpUntilIdle()
{
    // Handling a message can start a new request, so waiting and pumping alternate until a pump
    // handles nothing. One asynchronous read takes two rounds: the first delivers it and the
    // second finds the queue empty. The limit of 100 keeps a test that posts endlessly from
    // hanging here.
    for (int round = 0; round < 100; ++round) {
        dtm->WaitIdle();
        if (PumpPendingMessages() == 0) return;
    }
}

}  // namespace wren::test
