#pragma once
// DeviceStatusReadCommand: computes the item "DEVICE_STATUS" from the device's alerts. The
// alert groups "alertAdvisory" (3), "alertMaintenance" (2) and "alertFailed" (1) of the DTM
// configuration are evaluated in this order, so the most severe group with an active alert
// gives the number; 0 when none is active. An alert is active when its "itemName" reads 1, or
// when its condition function (the "module" element named like the alert) returns 1. The
// items that decide the alerts are read through the data source first; when no alert names an
// item, the device's extended field device status is read instead, so that the read always
// reaches the device. The alert items are read for the evaluation only: a read answers the
// items it was asked for, "DEVICE_STATUS" and the field device status of the device's answer
// ("HART_DEVICE_STATUS"), each once.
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

    // Appends one result per asked item: "DEVICE_STATUS" (VT_I4) and "HART_DEVICE_STATUS" (VT_I2,
    // no value when the alert read failed), each with the alert read's status; any other item
    // fails.
    [[nodiscard]] DtmLib::StatusCode Read(const DtmLib::ItemCollection& items,
                                          DtmLib::ItemValueResultCollection& results) override;
    // Reads the alert items into read and sets *deviceStatus to the severity of the worst active
    // group (unchanged when none). A warning is evaluated with the values it came with; a failed
    // read is returned and leaves *deviceStatus unchanged.
    [[nodiscard]] DtmLib::StatusCode GetDeviceStatus(int* deviceStatus, DtmLib::ItemValueResultCollection& read);
    // A warning that nothing uses.
    DtmLib::StatusCode GetStatus() const { return DtmLib::StatusCode(0x04000006u); }
};
