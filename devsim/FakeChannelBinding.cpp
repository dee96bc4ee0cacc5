/*
 * Routes the connect, disconnect and unmatched replies of the tests' channel to the DeviceChannel
 * method for each, and turns an unanswered result into a time-out.
 */
#include "devsim/FakeChannelBinding.h"

namespace DevSim {

namespace {

using wren::test::TransactionReply;

using Answerer = ChannelAnswer (DeviceChannel::*)(const std::wstring& request);

TransactionReply Decided(std::shared_ptr<DeviceChannel> deviceChannel, Answerer answerer)
{
    // The method runs when a request arrives, not here, so the answer reflects the device's state
    // at that moment. The captured shared pointer keeps the device channel alive for as long as
    // the reply exists.
    return TransactionReply::Decide([deviceChannel = std::move(deviceChannel), answerer](const std::wstring&,
                                                                                         const std::wstring& request) {
        ChannelAnswer answer = ((*deviceChannel).*answerer)(request);
        return answer.answered ? TransactionReply::Respond(std::move(answer.document)) : TransactionReply::TimeOut();
    });
}

}  // namespace

void ServeOn(wren::test::FakeCommunication& channel, std::shared_ptr<DeviceChannel> deviceChannel)
{
    channel.SetConnectReply(Decided(deviceChannel, &DeviceChannel::Connect));
    channel.SetDisconnectReply(Decided(deviceChannel, &DeviceChannel::Disconnect));
    channel.SetUnmatchedReply(Decided(std::move(deviceChannel), &DeviceChannel::Transaction));
}

}  // namespace DevSim
