/*
 * Queues a DTM's connect, disconnect and transaction requests and answers each later from the
 * message loop, so no answer is delivered inside the call that made the request. Accept stores the
 * request and posts a message; WindowProc then has AnswerNext ask the simulated device and Deliver
 * call the DTM back. A request the device leaves unanswered moves from m_pending to m_silent until
 * its timer ends it with a time-out error. Open must come first, and a connect request must supply
 * the callback before other requests are taken.
 */
#include "frame/HartChannel.h"
#include "frame/FrameText.h"
#include "frame/Interruption.h"

#include "devsim/ChannelDocuments.h"

#include "platform/automation/ComBstr.h"

namespace wren::frame {

namespace {

constexpr wchar_t kWindowClass[] = L"WrenFrameHartChannel";
constexpr UINT kAnswerMessage = WM_APP + 27;
// The run was interrupted: the channel aborts the exchange.
constexpr UINT kAbortMessage = WM_APP + 28;

}  // namespace

HartChannel::~HartChannel() { Close(); }

bool HartChannel::Open(std::shared_ptr<DevSim::DeviceChannel> device, unsigned timeOutMilliseconds)
{
    Close();
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &HartChannel::WindowProc;
    windowClass.lpszClassName = kWindowClass;
    if (RegisterClassExW(&windowClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
    m_window =
        CreateWindowExW(0, kWindowClass, L"HART channel", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    if (m_window == nullptr) return false;
    // Messages sent while the window is being created find no pointer here and go to the default
    // procedure.
    SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    m_device = std::move(device);
    m_timeOut = timeOutMilliseconds;
    m_aborted = false;
    PostOnInterruption(m_window, kAbortMessage);
    return true;
}

// Can be called repeatedly: Open and the destructor both call it. The counts and the next timer id
// carry over to a reopened channel.
void HartChannel::Close()
{
    if (m_window != nullptr) {
        StopPostingOnInterruption(m_window);
        for (const auto& [timer, request] : m_silent) KillTimer(m_window, timer);
        // Cleared before DestroyWindow, so that messages sent during destruction cannot reach the
        // channel. From the destructor, WindowProc's temporary reference would otherwise revive
        // and release an object already going away.
        SetWindowLongPtrW(m_window, GWLP_USERDATA, 0);
        DestroyWindow(m_window);
        m_window = nullptr;
    }
    m_silent.clear();
    m_pending.clear();
    m_callback.Release();
}

STDMETHODIMP HartChannel::ConnectRequest(IFdtCommunicationEvents* callback, BSTR invokeId, BSTR, BSTR request,
                                         VARIANT_BOOL* accepted)
{
    if (accepted == nullptr) return E_POINTER;
    if (callback == nullptr) {
        *accepted = VARIANT_FALSE;
        return E_INVALIDARG;
    }
    // Set before Accept, which turns down a request while no callback is held.
    m_callback = callback;
    return Accept(RequestKind::Connect, invokeId, request, accepted);
}

STDMETHODIMP HartChannel::DisconnectRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* accepted)
{
    return Accept(RequestKind::Disconnect, invokeId, request, accepted);
}

STDMETHODIMP HartChannel::TransactionRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* accepted)
{
    return Accept(RequestKind::Transaction, invokeId, request, accepted);
}

HRESULT HartChannel::Accept(RequestKind kind, BSTR invokeId, BSTR request, VARIANT_BOOL* accepted)
{
    if (accepted == nullptr) return E_POINTER;
    *accepted = VARIANT_FALSE;
    // Without a window nothing could answer; without a connection nothing could deliver; an
    // aborted channel takes nothing more.
    if (m_window == nullptr || !m_callback || m_aborted) return S_OK;
    Request taken{kind, BstrText(invokeId), BstrText(request)};
    if (m_observer) m_observer(kind, false, taken.document);
    m_pending.push_back(std::move(taken));
    // The message names no request: there is one message per queued entry, and each takes the
    // front, so answers keep the order of the requests. When posting fails, the entry just added
    // is still the last one and is taken back.
    if (!PostMessageW(m_window, kAnswerMessage, 0, 0)) {
        m_pending.pop_back();
        return S_OK;
    }
    switch (kind) {
    case RequestKind::Connect: ++m_counts.connects; break;
    case RequestKind::Disconnect: ++m_counts.disconnects; break;
    case RequestKind::Transaction: ++m_counts.transactions; break;
    }
    *accepted = VARIANT_TRUE;
    return S_OK;
}

LRESULT CALLBACK HartChannel::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* channel = reinterpret_cast<HartChannel*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (channel == nullptr || (message != kAnswerMessage && message != kAbortMessage && message != WM_TIMER)) {
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    // The delivery may make the DTM let go of the channel: keep it until the answer is out.
    CComPtr<IFdtCommunication> keep(channel);
    if (message == kAnswerMessage) {
        channel->AnswerNext();
    } else if (message == kAbortMessage) {
        channel->Abort();
    } else {
        channel->AnswerSilent(static_cast<UINT_PTR>(wParam));
    }
    return 0;
}

void HartChannel::AnswerNext()
{
    // Abort empties the queue but leaves answer messages already posted, which then find nothing.
    if (m_pending.empty()) return;
    Request request = std::move(m_pending.front());
    // Removed before the device and the DTM are called, because the callback may queue a new
    // request from inside its answer.
    m_pending.pop_front();
    DevSim::ChannelAnswer answer;
    switch (request.kind) {
    case RequestKind::Connect: answer = m_device->Connect(request.document); break;
    case RequestKind::Disconnect: answer = m_device->Disconnect(request.document); break;
    case RequestKind::Transaction: answer = m_device->Transaction(request.document); break;
    }
    if (answer.answered) {
        Deliver(request, answer.document);
        return;
    }
    // The device keeps silent: the channel gives up after its time-out.
    const UINT_PTR timer = m_nextTimer++;
    // Each silent request has its own timer id, counted up from 1 and not reused, so several can
    // wait side by side. Without a timer nothing would end the wait, so the time-out is answered
    // at once.
    if (SetTimer(m_window, timer, m_timeOut, nullptr) == 0) {
        ++m_counts.timeOuts;
        Deliver(request, DevSim::CommunicationErrorText(L"timeout"));
        return;
    }
    m_silent.emplace(timer, std::move(request));
}

void HartChannel::Abort()
{
    if (m_aborted) return;
    m_aborted = true;
    // The dropped requests get no answer of their own; the one OnAbort call stands for them.
    for (const auto& [timer, request] : m_silent) KillTimer(m_window, timer);
    m_silent.clear();
    m_pending.clear();
    // The DTM's transaction under way ends at once, whatever the device does with it.
    if (CComPtr<IFdtCommunicationEvents> callback = m_callback) (void)callback->OnAbort(CComBSTR(L"wren-frame"));
}

void HartChannel::AnswerSilent(UINT_PTR timer)
{
    // A window timer repeats until killed; this one must fire once.
    KillTimer(m_window, timer);
    const auto found = m_silent.find(timer);
    // A timer message already queued when Abort cleared the map ends here.
    if (found == m_silent.end()) return;
    const Request request = std::move(found->second);
    m_silent.erase(found);
    ++m_counts.timeOuts;
    Deliver(request, DevSim::CommunicationErrorText(L"timeout"));
}

void HartChannel::Deliver(const Request& request, const std::wstring& response)
{
    // A local reference keeps the callback alive while it runs, even if it closes the channel or
    // the disconnect case releases the member.
    CComPtr<IFdtCommunicationEvents> callback = m_callback;
    // Requests still queued behind a disconnect end here unanswered, unless a new connect request
    // has set a callback meanwhile.
    if (!callback) return;
    if (m_observer) m_observer(request.kind, true, response);
    const CComBSTR invokeId(request.invokeId.c_str());
    const CComBSTR document(response.c_str());
    switch (request.kind) {
    case RequestKind::Connect: (void)callback->OnConnectResponse(invokeId, document); break;
    case RequestKind::Transaction: (void)callback->OnTransactionResponse(invokeId, document); break;
    // Released before the call, so that a connect request made from within OnDisconnectResponse
    // keeps the callback it sets.
    case RequestKind::Disconnect:
        // The connection ends with its disconnect answer.
        m_callback.Release();
        (void)callback->OnDisconnectResponse(invokeId, document);
        break;
    }
}

}  // namespace wren::frame
