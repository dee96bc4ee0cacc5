/*
 * Answers a DTM's connect, data-exchange and disconnect requests on behalf of one simulated
 * device. A request text is read into a structure, checked against the connection state and
 * answered with a built document; a default ChannelAnswer means silence. The state is the current
 * reference: Connect sets it, Transaction compares with it and Disconnect clears it, so a client
 * connects first and then repeats the reference it was given. The lock covers this state and the
 * connect settings, not the calls into the device.
 */
#include "devsim/DeviceChannel.h"

#include "devsim/ChannelDocuments.h"

namespace DevSim {

namespace {

// FDT communication error names.
constexpr const wchar_t* kNoConnection = L"noConnection";
constexpr const wchar_t* kInvalidReference = L"invalidCommunicationReference";
constexpr const wchar_t* kUnknownError = L"unknownError";

ChannelAnswer Answer(std::wstring document) { return {true, std::move(document)}; }

// An item without a value counts as 0, so Connect needs no case of its own for a missing one.
std::int64_t Integer(const WrenSimulator& device, const wchar_t* item)
{
    const std::optional<Value> value = device.Get(item);
    return value ? AsInteger(*value) : 0;
}

}  // namespace

// The pointer must not be null: Connect and Transaction dereference it unchecked.
DeviceChannel::DeviceChannel(std::shared_ptr<WrenSimulator> device) : m_device(std::move(device)) {}

void DeviceChannel::SetConnectError(std::optional<std::wstring> error)
{
    std::lock_guard guard(m_lock);
    m_connectError = std::move(error);
}

void DeviceChannel::SetConnectSilent(bool silent)
{
    std::lock_guard guard(m_lock);
    m_connectSilent = silent;
}

// The connection changes only after the address has matched, so a refused connect leaves an
// earlier connection usable. A successful one replaces the earlier reference, and requests that
// still carry the old one get kInvalidReference.
ChannelAnswer DeviceChannel::Connect(const std::wstring& request)
{
    std::wstring problem;
    const std::optional<ConnectRequestDocument> connect = ReadConnectRequest(request, &problem);
    {
        std::lock_guard guard(m_lock);
        // Silence outranks a set error, and both outrank a request that does not read.
        if (m_connectSilent) {
            return {};
        }
        if (m_connectError) {
            return Answer(CommunicationErrorText(*m_connectError));
        }
    }
    if (!connect) {
        return Answer(CommunicationErrorText(kUnknownError));
    }
    const std::int64_t deviceId = Integer(*m_device, L"device_id");
    ConnectResponseDocument response;
    response.shortAddress = Integer(*m_device, L"polling_address");
    response.deviceTypeId = Integer(*m_device, L"device_type");
    response.manufacturerId = Integer(*m_device, L"manufacturer_id");
    response.preambleCount = Integer(*m_device, L"response_preambles");
    // The three bytes of the device id, highest first: 0x123456 gives 0x12, 0x34 and 0x56.
    response.address[0] = deviceId >> 16 & 0xFF;
    response.address[1] = deviceId >> 8 & 0xFF;
    response.address[2] = deviceId & 0xFF;
    const bool reached = connect->hasLongAddress ? connect->deviceTypeId == response.deviceTypeId &&
                                                       connect->address[0] == response.address[0] &&
                                                       connect->address[1] == response.address[1] &&
                                                       connect->address[2] == response.address[2]
                                                 : connect->shortAddress == response.shortAddress;
    if (!reached) {
        return Answer(CommunicationErrorText(kNoConnection));
    }
    if (const std::optional<Value> tag = m_device->Get(L"tag")) {
        response.tag = AsText(*tag);
    }
    std::lock_guard guard(m_lock);
    // The counter rises with each successful connect, so a reference is not handed out again after
    // a disconnect.
    response.communicationReference = L"wren-simulator-" + std::to_wstring(++m_connections);
    m_reference = response.communicationReference;
    return Answer(ConnectResponseText(response));
}

ChannelAnswer DeviceChannel::Transaction(const std::wstring& request)
{
    std::wstring problem;
    const std::optional<DataExchangeRequestDocument> exchange = ReadDataExchangeRequest(request, &problem);
    if (!exchange) {
        return Answer(CommunicationErrorText(kUnknownError));
    }
    {
        std::lock_guard guard(m_lock);
        if (!m_reference) {
            return Answer(CommunicationErrorText(kNoConnection));
        }
        if (exchange->communicationReference != *m_reference) {
            return Answer(CommunicationErrorText(kInvalidReference));
        }
    }
    // The lock is released by now, so a slow exchange does not block the other methods. A
    // disconnect during the exchange does not suppress its answer.
    const HartReply reply = m_device->Exchange({exchange->command, exchange->data});
    if (reply.kind == HartReply::Kind::NoAnswer) {
        return {};
    }
    return Answer(DataExchangeResponseText(*exchange, reply));
}

ChannelAnswer DeviceChannel::Disconnect(const std::wstring& request)
{
    std::wstring problem;
    const std::optional<std::wstring> reference = ReadDisconnectRequest(request, &problem);
    if (!reference) {
        return Answer(CommunicationErrorText(kUnknownError));
    }
    std::lock_guard guard(m_lock);
    if (!m_reference || *reference != *m_reference) {
        return Answer(CommunicationErrorText(m_reference ? kInvalidReference : kNoConnection));
    }
    m_reference.reset();
    return Answer(DisconnectResponseText(*reference));
}

bool DeviceChannel::IsConnected() const
{
    std::lock_guard guard(m_lock);
    return m_reference.has_value();
}

std::wstring DeviceChannel::CommunicationReference() const
{
    std::lock_guard guard(m_lock);
    return m_reference.value_or(std::wstring());
}

}  // namespace DevSim
