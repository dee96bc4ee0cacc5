#include "DtmLib/logging/DtmLogger.h"

namespace DtmLib {

const log4cxx::LoggerPtr& DtmLogger()
{
    static const log4cxx::LoggerPtr logger = log4cxx::Logger::getLogger(kDtmLoggerName);
    return logger;
}

}  // namespace DtmLib
