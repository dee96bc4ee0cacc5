#pragma once
// RangeWriteCommand: writes the primary variable's range (units, upper and lower value) in one
// command. Range values are judged against the sensor limits converted into the units the same
// request sends, before anything goes out. Units written without values keep the physical range:
// the values the device holds are converted into the new units and sent with them, and the units'
// result says so; a range that cannot be converted (into another quantity) is refused. A value the
// write does not give, next to new units, is converted the same way.
//
// One request, one thread (the data source's); no locks.

#include "hartlib/WriteCommand.h"

class RangeWriteCommand : public HartLib::WriteCommand {
    DECLARE_DYNCREATE(RangeWriteCommand)

public:
    [[nodiscard]] DtmLib::StatusCode Write(DtmLib::ItemValueCollection values,
                                           DtmLib::ItemResultCollection& results) override;
};
