/*
 * Implements run-time creation for the command that writes the period's time item.
 */
#include "device/model/UpdateRateLocalTimeWriteCommand.h"

IMPLEMENT_DYNCREATE(UpdateRateLocalTimeWriteCommand, LocalValueWriteCommand)
