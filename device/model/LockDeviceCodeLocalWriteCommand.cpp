/*
 * Supplies the MFC runtime class through which this write command is created.
 */
#include "device/model/LockDeviceCodeLocalWriteCommand.h"

IMPLEMENT_DYNCREATE(LockDeviceCodeLocalWriteCommand, LocalValueWriteCommand)
