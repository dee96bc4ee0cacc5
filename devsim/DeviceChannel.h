#pragma once
// DeviceChannel: the answering side of an FDT HART communication channel with the simulated
// device behind it. It takes the request documents the DTM hands to the frame's channel and
// gives the response document, or nothing when the channel is to stay silent (a time-out). The
// frame's channel (the reference frame's, or the test fake through FakeChannelBinding.h) calls
// it and delivers the answer to the DTM.
//
// - Connect: the device at the request's short address (its "polling_address"), or at its long
//   address (device type and device id), is connected under a new communication reference; the
//   response carries the device's tag, preambles and addresses. Another address gives the
//   communication error "noConnection".
// - Transactions go to the device (WrenSimulator::Exchange); a request without a connection
//   gives "noConnection", one with another communication reference
//   "invalidCommunicationReference", a request that does not read "unknownError".
// - Disconnect answers and ends the connection.
//
// Any thread: the connection is guarded by a lock; the device has its own.

#include "devsim/WrenSimulator.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace DevSim {

struct ChannelAnswer {
    bool answered = false;  // false: the channel never answers (the frame's time-out ends it)
    std::wstring document;
};

class DeviceChannel {
public:
    explicit DeviceChannel(std::shared_ptr<WrenSimulator> device);

    // What a connect request meets: an answer (default), no answer at all, or the communication
    // error of that name.
    void SetConnectError(std::optional<std::wstring> error);
    void SetConnectSilent(bool silent);

    ChannelAnswer Connect(const std::wstring& request);
    ChannelAnswer Transaction(const std::wstring& request);
    ChannelAnswer Disconnect(const std::wstring& request);

    bool IsConnected() const;
    // The reference of the connection; empty without one.
    std::wstring CommunicationReference() const;
    std::shared_ptr<WrenSimulator> Device() const { return m_device; }

private:
    const std::shared_ptr<WrenSimulator> m_device;
    mutable std::mutex m_lock;
    std::optional<std::wstring> m_reference;
    std::optional<std::wstring> m_connectError;
    bool m_connectSilent = false;
    unsigned m_connections = 0;
};

}  // namespace DevSim
