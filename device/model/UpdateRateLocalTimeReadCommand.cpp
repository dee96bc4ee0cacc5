/*
 * Implements run-time creation for the command that reads the period's time item.
 */
#include "device/model/UpdateRateLocalTimeReadCommand.h"

IMPLEMENT_DYNCREATE(UpdateRateLocalTimeReadCommand, LocalValueReadCommand)
