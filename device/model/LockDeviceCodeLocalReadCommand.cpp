/*
 * Supplies the MFC runtime class through which this read command is created.
 */
#include "device/model/LockDeviceCodeLocalReadCommand.h"

IMPLEMENT_DYNCREATE(LockDeviceCodeLocalReadCommand, LocalValueReadCommand)
