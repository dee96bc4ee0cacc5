#pragma once
// HartChannel: the reference frame's HART communication channel, with the simulated device
// behind it. The DTM hands it connect, disconnect and transaction requests (the transaction
// manager's worker reaches it through the Global Interface Table, so every call runs on the
// frame's user-interface thread); each request is accepted at once and answered later, when the
// user-interface thread's message loop takes the answer message posted to the channel's hidden
// window. A request the device leaves unanswered is answered with the communication error
// "timeout" once the channel's time-out has passed. When the run is interrupted (Interruption.h)
// the channel aborts: it drops what it holds, tells the DTM (IFdtCommunicationEvents::OnAbort) and
// takes no request more.
//
// User-interface thread only: create, use and close it there.
//
//   auto device = std::make_shared<DevSim::DeviceChannel>(simulator);
//   CComPtr<CComObject<HartChannel>> channel = MakeComObject<HartChannel>();
//   channel->Open(device, 2000);
//   dtm->SetCommunication(channel, &result);
//   ... pump messages ...
//   channel->Close();

#include "devsim/DeviceChannel.h"

#include "platform/automation/Dispatch.h"
#include "platform/com/ComObject.h"
#include "platform/fdt/FdtCommunication.h"
#include "platform/windows/WinUser.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace wren::frame {

class HartChannel : public CComObjectRootEx<CComSingleThreadModel>, public IDispatchImpl<IFdtCommunication> {
public:
    BEGIN_COM_MAP(HartChannel)
        COM_INTERFACE_ENTRY(IFdtCommunication)
        COM_INTERFACE_ENTRY2(IDispatch, IFdtCommunication)
    END_COM_MAP()

    enum class RequestKind { Connect, Disconnect, Transaction };

    // Requests served so far, and those of them answered with the channel's time-out.
    struct Counts {
        std::size_t connects = 0;
        std::size_t disconnects = 0;
        std::size_t transactions = 0;
        std::size_t timeOuts = 0;
    };

    // Sees every request and every answer (the document text, or a time-out), for a trace.
    using Observer = std::function<void(RequestKind kind, bool answer, const std::wstring& document)>;

    // Creates the channel's window on the calling thread; false when it cannot be made.
    bool Open(std::shared_ptr<DevSim::DeviceChannel> device, unsigned timeOutMilliseconds);
    // Drops unanswered requests and the connect request's callback, and destroys the window.
    void Close();
    void SetObserver(Observer observer) { m_observer = std::move(observer); }

    const Counts& GetCounts() const { return m_counts; }
    // Requests accepted and not answered yet.
    std::size_t Outstanding() const { return m_pending.size() + m_silent.size(); }
    // Of those, the ones the device answers; a silent device's wait only for the channel's time-out,
    // which the DTM may long have given up.
    std::size_t AnswersDue() const { return m_pending.size(); }

    STDMETHOD(ConnectRequest)
    (IFdtCommunicationEvents* callback, BSTR invokeId, BSTR protocolId, BSTR request, VARIANT_BOOL* accepted) override;
    STDMETHOD(DisconnectRequest)(BSTR invokeId, BSTR request, VARIANT_BOOL* accepted) override;
    STDMETHOD(TransactionRequest)(BSTR invokeId, BSTR request, VARIANT_BOOL* accepted) override;

protected:
    HartChannel() = default;
    ~HartChannel();

private:
    struct Request {
        RequestKind kind = RequestKind::Transaction;
        std::wstring invokeId;
        std::wstring document;
    };

    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    HRESULT Accept(RequestKind kind, BSTR invokeId, BSTR request, VARIANT_BOOL* accepted);
    void AnswerNext();
    void AnswerSilent(UINT_PTR timer);
    void Abort();
    void Deliver(const Request& request, const std::wstring& response);

    std::shared_ptr<DevSim::DeviceChannel> m_device;
    HWND m_window = nullptr;
    unsigned m_timeOut = 0;
    CComPtr<IFdtCommunicationEvents> m_callback;
    std::deque<Request> m_pending;
    std::map<UINT_PTR, Request> m_silent;  // by timer id
    UINT_PTR m_nextTimer = 1;
    Counts m_counts;
    Observer m_observer;
    bool m_aborted = false;
};

}  // namespace wren::frame
