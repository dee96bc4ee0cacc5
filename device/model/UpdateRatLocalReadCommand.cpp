/*
 * Implements the run-time creation support that the class declares with DECLARE_DYNCREATE.
 */
#include "device/model/UpdateRatLocalReadCommand.h"

IMPLEMENT_DYNCREATE(UpdateRatLocalReadCommand, LocalValueReadCommand)
