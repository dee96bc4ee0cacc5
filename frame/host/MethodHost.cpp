#include "frame/host/MethodHost.h"

#include "platform/activation/Activation.h"
#include "platform/apartment/Apartment.h"
#include "platform/apartment/GlobalInterfaceTable.h"
#include "platform/atl/AtlHost.h"
#include "platform/automation/Bstr.h"
#include "platform/com/Guid.h"
#include "platform/fdt/FdtDtm.h"
#include "platform/registry/RegKey.h"
#include "platform/registry/Registry.h"
#include "platform/threading/Process.h"
#include "platform/threading/Synchronization.h"
#include "platform/threading/Thread.h"
#include "platform/threading/Timing.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace wren::frame {

namespace {

constexpr wchar_t kHostWindowClass[] = L"WrenMethodHostWindow";
constexpr int kHostWidth = 640;
constexpr int kHostHeight = 480;
// Posted to the host's window: lParam is a new std::shared_ptr<HostCall>, which the host thread
// deletes once it ran the call (or, when the host ends first, without running it).
constexpr UINT WM_METHOD_HOST_CALL = WM_APP + 0x2F1;

// A call on the host thread. `finished` is set once it ran or will not run; `done`, when there is
// one, is signalled then too.
struct HostCall {
    explicit HostCall(std::function<void()> call, bool withEvent = false)
        : fn(std::move(call)), done(withEvent ? CreateEventW(nullptr, TRUE, FALSE, nullptr) : nullptr)
    {}
    ~HostCall()
    {
        if (done != nullptr) CloseHandle(done);
    }
    HostCall(const HostCall&) = delete;
    HostCall& operator=(const HostCall&) = delete;

    std::function<void()> fn;
    HANDLE done = nullptr;
    std::atomic<bool> ran{false};
    std::atomic<bool> finished{false};
};

// Takes the call out of a WM_METHOD_HOST_CALL, runs it when asked and marks it finished.
void TakeCall(LPARAM parameter, bool run)
{
    const std::unique_ptr<std::shared_ptr<HostCall>> call(reinterpret_cast<std::shared_ptr<HostCall>*>(parameter));
    if (run) {
        (*call)->fn();
        (*call)->ran = true;
    }
    (*call)->finished = true;
    if ((*call)->done != nullptr) SetEvent((*call)->done);
}

// The WindowTitle of the host description (INI text of the section "DtmHostGui").
std::wstring WindowTitleOf(const std::wstring& description)
{
    std::size_t at = 0;
    while (at < description.size()) {
        std::size_t end = description.find_first_of(L"\r\n", at);
        if (end == std::wstring::npos) end = description.size();
        const std::wstring line = description.substr(at, end - at);
        const std::size_t equals = line.find(L'=');
        if (equals != std::wstring::npos) {
            std::wstring key = line.substr(0, equals);
            key.erase(key.find_last_not_of(L" \t") + 1);
            if (key == L"WindowTitle") {
                const std::size_t value = line.find_first_not_of(L" \t", equals + 1);
                return value == std::wstring::npos ? std::wstring() : line.substr(value);
            }
        }
        at = end + 1;
    }
    return L"Method";
}

LRESULT CALLBACK HostWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_METHOD_HOST_CALL) {
        TakeCall(lParam, true);
        return 0;
    }
    // A host whose window goes away (closed by the user) ends.
    if (message == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

// What the host object, its thread and the frame's view share.
struct MethodHostState {
    std::mutex mutex;  // guards acceptingCalls and the posting of calls
    bool acceptingCalls = false;
    std::atomic<bool> ended{false};
    std::atomic<UINT> exitCode{0};
    std::atomic<HWND> window{nullptr};
    HANDLE thread = nullptr;
    DWORD threadId = 0;
    HANDLE ready = nullptr;
    // Init's arguments and result (written before the thread starts and before ready is set).
    std::wstring invokeId;
    std::wstring functionCall;
    std::wstring title;
    DWORD dtmCookie = 0;
    HRESULT initResult = E_FAIL;
    VARIANT_BOOL initialised = VARIANT_FALSE;
};

namespace {

// The hosts whose window is up, oldest first, and the threads of the hosts released while
// running (to be waited for by WaitForReleasedMethodHosts).
std::mutex g_runningMutex;
std::vector<std::weak_ptr<MethodHostState>> g_running;
std::vector<HANDLE> g_ending;

void SetRunning(const std::shared_ptr<MethodHostState>& state, bool running)
{
    std::lock_guard lock(g_runningMutex);
    std::erase_if(g_running, [&](const std::weak_ptr<MethodHostState>& entry) {
        const auto held = entry.lock();
        return !held || held == state;
    });
    if (running) g_running.push_back(state);
}

// Posts a call to the host's window; false when the host takes no more calls.
bool PostCall(MethodHostState& state, const std::shared_ptr<HostCall>& call)
{
    std::lock_guard lock(state.mutex);
    const HWND window = state.window.load();
    if (!state.acceptingCalls || window == nullptr) return false;
    auto* parameter = new std::shared_ptr<HostCall>(call);
    if (PostMessageW(window, WM_METHOD_HOST_CALL, 0, reinterpret_cast<LPARAM>(parameter))) return true;
    delete parameter;
    return false;
}

// On the host thread: asks the GUI object to release unless forced and, when it agrees, ends the
// host's loop. Answers whether the host closes.
bool CloseOnHost(const MethodHostState& state, bool force)
{
    bool agreed = force;
    if (!agreed) {
        // The GUI object may refuse (work under way, the user keeps unwritten values).
        CComPtr<IUnknown> control;
        CComPtr<IDtmActiveXControl> activeX;
        if (const HWND window = state.window.load()) {
            const HWND holder = GetWindow(window, GW_CHILD);
            if (holder != nullptr && SUCCEEDED(AtlAxGetControl(holder, &control)))
                control->QueryInterface(IID_IDtmActiveXControl, reinterpret_cast<void**>(&activeX));
        }
        VARIANT_BOOL released = VARIANT_TRUE;
        if (activeX) (void)activeX->PrepareToRelease(&released);
        agreed = released != VARIANT_FALSE;
    }
    if (agreed) PostQuitMessage(0);
    return agreed;
}

// The host thread's side: its window, the GUI object and the loop.
class HostThread {
public:
    explicit HostThread(std::shared_ptr<MethodHostState> state) : m_shared(std::move(state)), m_state(*m_shared) {}

    void Run()
    {
        const bool apartment = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
        wren::SetHostEndHook([this](UINT exitCode) {
            m_state.exitCode = exitCode;
            PostQuitMessage(static_cast<int>(exitCode));
        });
        m_state.initResult = apartment ? Start() : CO_E_NOTINITIALIZED;
        {
            std::lock_guard lock(m_state.mutex);
            m_state.acceptingCalls = SUCCEEDED(m_state.initResult);
        }
        // Listed before Init returns, so that the frame sees the host once the launch is over.
        if (SUCCEEDED(m_state.initResult)) SetRunning(m_shared, true);
        SetEvent(m_state.ready);
        if (SUCCEEDED(m_state.initResult)) Loop();
        SetRunning(m_shared, false);
        End();
        wren::SetHostEndHook({});
        if (apartment) CoUninitialize();
    }

private:
    HRESULT Start()
    {
        AtlAxWinInit();
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = &HostWindowProc;
        windowClass.lpszClassName = kHostWindowClass;
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
        if (RegisterClassExW(&windowClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
            return HRESULT_FROM_WIN32(GetLastError());
        }
        m_window =
            CreateWindowExW(0, kHostWindowClass, m_state.title.c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE, CW_USEDEFAULT,
                            CW_USEDEFAULT, kHostWidth, kHostHeight, nullptr, nullptr, nullptr, nullptr);
        if (m_window == nullptr) return HRESULT_FROM_WIN32(GetLastError());
        m_state.window = m_window;
        RECT client{};
        GetClientRect(m_window, &client);
        m_holder = CreateWindowExW(0, CAxWindowClassName, nullptr, WS_CHILD | WS_VISIBLE, 0, 0, client.right,
                                   client.bottom, m_window, nullptr, nullptr, nullptr);
        if (m_holder == nullptr) return HRESULT_FROM_WIN32(GetLastError());

        HRESULT hr = AtlAxCreateControl(kMethodGuiProgId, m_holder, nullptr, nullptr);
        CComPtr<IUnknown> created;
        if (SUCCEEDED(hr)) hr = AtlAxGetControl(m_holder, &created);
        if (SUCCEEDED(hr)) hr = created->QueryInterface(IID_IDtmActiveXControl, reinterpret_cast<void**>(&m_control));
        if (FAILED(hr) || !m_control) return FAILED(hr) ? hr : E_NOINTERFACE;

        CComPtr<IGlobalInterfaceTable> table;
        CComPtr<IDtm> dtm;
        hr = GetGlobalInterfaceTable(&table);
        if (SUCCEEDED(hr))
            hr = table->GetInterfaceFromGlobal(m_state.dtmCookie, IID_IDtm, reinterpret_cast<void**>(&dtm));
        if (FAILED(hr)) return hr;
        return m_control->Init(m_state.invokeId.data(), m_state.functionCall.data(), dtm, &m_state.initialised);
    }

    void Loop()
    {
        MSG msg{};
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            if (msg.message == WM_METHOD_HOST_CLOSE && (msg.hwnd == m_window || msg.hwnd == m_holder)) return;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }

    void End()
    {
        m_state.ended = true;
        {
            // Calls still queued are answered as not run; none can be posted any more.
            std::lock_guard lock(m_state.mutex);
            m_state.acceptingCalls = false;
            MSG pending{};
            while (PeekMessageW(&pending, nullptr, WM_METHOD_HOST_CALL, WM_METHOD_HOST_CALL, PM_REMOVE)) {
                TakeCall(pending.lParam, false);
            }
        }
        m_control.Release();
        m_state.window = nullptr;
        if (m_window != nullptr && IsWindow(m_window)) DestroyWindow(m_window);
    }

    const std::shared_ptr<MethodHostState> m_shared;
    MethodHostState& m_state;
    HWND m_window = nullptr;
    HWND m_holder = nullptr;
    CComPtr<IDtmActiveXControl> m_control;
};

DWORD WINAPI HostThreadMain(LPVOID parameter)
{
    const std::unique_ptr<std::shared_ptr<MethodHostState>> state(
        static_cast<std::shared_ptr<MethodHostState>*>(parameter));
    HostThread(*state).Run();
    return 0;
}

// Waits for a handle while the calling thread serves calls into its apartment.
void WaitServing(HANDLE handle)
{
    DWORD index = 0;
    (void)CoWaitForMultipleHandles(0, INFINITE, 1, &handle, &index);
}

HRESULT CreateMethodHost(IUnknown* outer, REFIID riid, void** ppv)
{
    return MethodHost::CreateInstance(outer, riid, ppv);
}

const ComClassEntry kMethodHostClass = {&CLSID_WrenMethodHost, kProgIdActiveXHost, nullptr, L"DTM method host",
                                        L"Apartment",          &CreateMethodHost,  nullptr};

}  // namespace

const ComClassEntry& MethodHostClass() { return kMethodHostClass; }

LONG RegisterMethodHostProgId(bool add)
{
    if (!add) {
        const LONG removed = RegDeleteTree(HKEY_CLASSES_ROOT, kProgIdActiveXHost);
        return removed == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : removed;
    }
    CRegKey key;
    LONG written = key.Create(HKEY_CLASSES_ROOT, (std::wstring(kProgIdActiveXHost) + L"\\CLSID").c_str());
    if (written == ERROR_SUCCESS) written = key.SetStringValue(nullptr, GuidToString(CLSID_WrenMethodHost).c_str());
    return written;
}

HRESULT ServeMethodHost(DWORD* cookie)
{
    static ComModule module(L"wren-frame", std::span<const ComClassEntry>(&kMethodHostClass, 1));
    CComPtr<IUnknown> factory;
    HRESULT hr = module.GetClassObject(CLSID_WrenMethodHost, IID_IUnknown, reinterpret_cast<void**>(&factory));
    if (SUCCEEDED(hr))
        hr = CoRegisterClassObject(CLSID_WrenMethodHost, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, cookie);
    return hr;
}

MethodHost::MethodHost() : m_state(std::make_shared<MethodHostState>()) {}

MethodHost::~MethodHost()
{
    if (m_state->ready != nullptr) CloseHandle(m_state->ready);
    if (m_state->thread == nullptr) return;
    // A host still running when the last reference goes is asked to end, as a host process whose
    // object is released ends on its own. The end is not waited for here: the last reference may
    // go inside a call that the host thread is waiting for (its GUI object, closing, has the
    // business object drop the host), and waiting would hold both threads for good.
    (void)PostCall(*m_state, std::make_shared<HostCall>([] { PostQuitMessage(0); }));
    std::lock_guard lock(g_runningMutex);
    g_ending.push_back(m_state->thread);
}

STDMETHODIMP MethodHost::Init(BSTR invokeId, BSTR functionCall, BSTR hostDescription, IDtm* dtm, VARIANT_BOOL* result)
{
    if (result != nullptr) *result = VARIANT_FALSE;
    if (dtm == nullptr) return E_POINTER;
    if (m_state->thread != nullptr) return E_UNEXPECTED;
    CComPtr<IGlobalInterfaceTable> table;
    HRESULT hr = GetGlobalInterfaceTable(&table);
    if (SUCCEEDED(hr)) hr = table->RegisterInterfaceInGlobal(dtm, IID_IDtm, &m_state->dtmCookie);
    if (FAILED(hr)) return hr;
    m_state->invokeId = BstrToWString(invokeId);
    m_state->functionCall = BstrToWString(functionCall);
    m_state->title = WindowTitleOf(BstrToWString(hostDescription));
    m_state->ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    auto* parameter = new std::shared_ptr<MethodHostState>(m_state);
    m_state->thread = CreateThread(nullptr, 0, &HostThreadMain, parameter, 0, &m_state->threadId);
    if (m_state->thread == nullptr) {
        delete parameter;
        (void)table->RevokeInterfaceFromGlobal(m_state->dtmCookie);
        return HRESULT_FROM_WIN32(GetLastError());
    }
    WaitServing(m_state->ready);
    (void)table->RevokeInterfaceFromGlobal(m_state->dtmCookie);
    if (result != nullptr) *result = m_state->initialised;
    return m_state->initResult;
}

bool MethodHost::RunOnHost(std::function<void()> fn)
{
    const auto call = std::make_shared<HostCall>(std::move(fn), true);
    if (PostCall(*m_state, call)) WaitServing(call->done);
    return call->ran;
}

STDMETHODIMP MethodHost::CloseActiveXHostWindow(VARIANT_BOOL force, VARIANT_BOOL* closed)
{
    if (closed != nullptr) *closed = VARIANT_FALSE;
    bool agreed = false;
    const bool ran = RunOnHost([&] { agreed = CloseOnHost(*m_state, force != VARIANT_FALSE); });
    if (!ran) return RPC_E_DISCONNECTED;
    if (closed != nullptr) *closed = agreed ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

STDMETHODIMP MethodHost::Activate()
{
    const bool ran = RunOnHost([this] {
        if (const HWND window = m_state->window.load()) {
            ShowWindow(window, SW_SHOW);
            SetForegroundWindow(window);
        }
    });
    return ran ? S_OK : RPC_E_DISCONNECTED;
}

STDMETHODIMP MethodHost::GetProcessId(LONG* processId)
{
    if (processId == nullptr) return E_POINTER;
    if (m_state->thread == nullptr || m_state->ended) return RPC_E_DISCONNECTED;
    *processId = static_cast<LONG>(GetCurrentProcessId());
    return S_OK;
}

HWND MethodHost::WindowForTesting() const { return m_state->window.load(); }
UINT MethodHost::ExitCodeForTesting() const { return m_state->exitCode.load(); }
bool MethodHost::HasEndedForTesting() const { return m_state->ended.load(); }

void MethodHost::WaitForEndForTesting()
{
    if (m_state->thread != nullptr) WaitServing(m_state->thread);
}

bool WaitForReleasedMethodHosts(DWORD timeoutMs)
{
    std::vector<HANDLE> threads;
    {
        std::lock_guard lock(g_runningMutex);
        threads.swap(g_ending);
    }
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    std::vector<HANDLE> running;
    for (HANDLE thread : threads) {
        const ULONGLONG now = GetTickCount64();
        const DWORD left = now < deadline ? static_cast<DWORD>(deadline - now) : 0;
        DWORD index = 0;
        if (CoWaitForMultipleHandles(0, left, 1, &thread, &index) == S_OK) {
            CloseHandle(thread);
        } else {
            running.push_back(thread);
        }
    }
    if (running.empty()) return true;
    std::lock_guard lock(g_runningMutex);
    g_ending.insert(g_ending.end(), running.begin(), running.end());
    return false;
}

HWND RunningMethodHost::Window() const { return m_state->window.load(); }

std::wstring RunningMethodHost::Title() const { return m_state->title; }

bool RunningMethodHost::HasEnded() const { return m_state->ended.load(); }

bool RunningMethodHost::Run(std::function<void()> fn,
                            const std::function<void(const std::function<bool()>&)>& pumpUntil) const
{
    const auto call = std::make_shared<HostCall>(std::move(fn));
    if (!PostCall(*m_state, call)) return false;
    pumpUntil([&] { return call->finished.load(); });
    return call->ran.load();
}

bool RunningMethodHost::Close(const std::function<void(const std::function<bool()>&)>& pumpUntil) const
{
    const auto agreed = std::make_shared<bool>(false);
    const std::shared_ptr<MethodHostState> state = m_state;
    return Run([state, agreed] { *agreed = CloseOnHost(*state, false); }, pumpUntil) && *agreed;
}

std::optional<RunningMethodHost> NewestRunningMethodHost()
{
    std::lock_guard lock(g_runningMutex);
    for (auto entry = g_running.rbegin(); entry != g_running.rend(); ++entry) {
        if (auto state = entry->lock(); state && !state->ended) return RunningMethodHost(std::move(state));
    }
    return std::nullopt;
}

}  // namespace wren::frame
