/*
 * Implements run-time creation for the command that writes the local period.
 */
#include "device/model/UpdateRateLocalWriteCommand.h"

IMPLEMENT_DYNCREATE(UpdateRateLocalWriteCommand, LocalValueWriteCommand)
