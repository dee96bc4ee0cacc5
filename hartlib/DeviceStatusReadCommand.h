#pragma once
// DeviceStatusReadCommand: computes the item "DEVICE_STATUS" from the device's alerts. The
// alert groups "alertAdvisory" (3), "alertMaintenance" (2) and "alertFailed" (1) of the DTM
// configuration are evaluated in this order, so the most severe group with an active alert
// gives the number; 0 when none is active. An alert is active when its "itemName" reads 1, or
// when its condition function (the "module" element named like the alert) returns 1. The
// items that decide the alerts are read through the data source first; when no alert names an
// item, the device's extended field device status is read instead, so that the read always
// reaches the device. The field device status of the device's answer is given as
// "HART_DEVICE_STATUS".
//
// One request, one thread (the data source's); no locks.

#include "hartlib/ReadCommand.h"

class DeviceStatusReadCommand : public HartLib::ReadCommand {
    DECLARE_DYNCREATE(DeviceStatusReadCommand)

public:
    // The exported condition function of an alert: the read values in, 1 for active.
    using ConditionFunction = int (*)(DtmLib::ItemValueResultCollection);

    DeviceStatusReadCommand();
    ~DeviceStatusReadCommand() override;

    // Appends the results of the items read, "HART_DEVICE_STATUS" (VT_I2) when the read succeeded,
    // then "DEVICE_STATUS" (VT_I4) with the read's status.
    [[nodiscard]] DtmLib::StatusCode Read(const DtmLib::ItemCollection& items,
                                          DtmLib::ItemValueResultCollection& results) override;
    // Reads the alert items and sets *deviceStatus to the severity of the worst active group
    // (unchanged when none). A read that is not a success is returned and changes nothing.
    [[nodiscard]] DtmLib::StatusCode GetDeviceStatus(int* deviceStatus, DtmLib::ItemValueResultCollection& results);
    // A warning that nothing uses.
    DtmLib::StatusCode GetStatus() const { return DtmLib::StatusCode(0x04000006u); }
};
