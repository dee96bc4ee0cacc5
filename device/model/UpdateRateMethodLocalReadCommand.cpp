/*
 * Implements run-time creation for the command that reads the local method.
 */
#include "device/model/UpdateRateMethodLocalReadCommand.h"

IMPLEMENT_DYNCREATE(UpdateRateMethodLocalReadCommand, LocalValueReadCommand)
