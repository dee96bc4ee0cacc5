#pragma once
// Logging of the configuration classes: the DTM logger and scope traces.
// PENDING: until the logging module is part of the library, traces and messages go nowhere.

#if __has_include("DtmLib/BlockEntryLog.h") && __has_include("DtmLib/DtmLogger.h")
#include "DtmLib/BlockEntryLog.h"
#include "DtmLib/DtmLogger.h"
#else
#define DTM_SCOPE_TRACE(name) static_cast<void>(name)
#define DTM_LOG_DEBUG(message) static_cast<void>(message)
#define DTM_LOG_ERROR(message) static_cast<void>(message)
#endif
