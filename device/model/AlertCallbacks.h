#pragma once
// The alert callbacks of the Wren DTM: the computed alerts that the configuration's module
// section names ("DTMWrenRev1.<function>") for the electronics, terminal-block and radio
// failures and their history twins. Each takes its own copy of a set of read results and tests
// bits of the device status items in it, whatever their read status: 1 when the alert is active,
// else 0. An item missing from the results, or whose value is no integer (logged), counts as 0.
// No exception leaves a callback. Any thread; no state.

#include "DtmLib/data/ItemCollections.h"

#include "platform/com/WinTypes.h"

extern "C" {

WREN_EXPORT int AlertElectronicsFailure(DtmLib::ItemValueResultCollection results);
WREN_EXPORT int AlertTerminalBlockFailure(DtmLib::ItemValueResultCollection results);
WREN_EXPORT int AlertRadioFailure(DtmLib::ItemValueResultCollection results);
WREN_EXPORT int AlertHistoryElectronicsFailure(DtmLib::ItemValueResultCollection results);
WREN_EXPORT int AlertHistoryTerminalBlockFailure(DtmLib::ItemValueResultCollection results);
WREN_EXPORT int AlertHistoryRadioFailure(DtmLib::ItemValueResultCollection results);

}  // extern "C"
