#pragma once
// Puts the simulated device behind the tests' scripted channel: connect, disconnect and every
// transaction request that no scripted rule takes are answered by the device channel, with
// silence where it stays silent (the frame's time-out ends the transaction).
//
//   auto device = std::make_shared<DevSim::WrenSimulator>();
//   device->LoadCommands(dataFolder + L"/HartConfiguration.xml");
//   auto deviceChannel = std::make_shared<DevSim::DeviceChannel>(device);
//   DevSim::ServeOn(*frame->Channel(), deviceChannel);
//
// Rules added to the channel afterwards still come first, so a test can script a single
// answer and let the device answer the rest.

#include "devsim/DeviceChannel.h"

#include "testsupport/FakeCommunication.h"

#include <memory>

namespace DevSim {

void ServeOn(wren::test::FakeCommunication& channel, std::shared_ptr<DeviceChannel> deviceChannel);

}  // namespace DevSim
