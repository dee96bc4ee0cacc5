#pragma once
// The module logger that every source of the HART layer writes to.

#include <log4cxx/logger.h>

namespace HartLib {

inline const log4cxx::LoggerPtr& HartLogger()
{
    static const log4cxx::LoggerPtr logger = log4cxx::Logger::getLogger("qk.hart.dtmWrenrev1");
    return logger;
}

} // namespace HartLib
