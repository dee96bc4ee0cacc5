#include "DtmLib/logging/DtmLogger.h"

#include "DtmLib/logging/Logging.h"

#include <atomic>

namespace DtmLib {

namespace {

std::atomic<bool> g_defaultLevelApplied{false};

}  // namespace

void ApplyDefaultLogLevel()
{
    const log4cxx::LoggerPtr root = log4cxx::Logger::getRootLogger();
    if (root == nullptr || !root->getAllAppenders().empty()) return;
    root->setLevel(log4cxx::Level::getWarn());
    g_defaultLevelApplied = true;
}

void ClearDefaultLogLevel()
{
    if (!g_defaultLevelApplied.exchange(false)) return;
    if (const log4cxx::LoggerPtr root = log4cxx::Logger::getRootLogger()) root->setLevel(log4cxx::Level::getDebug());
}

const log4cxx::LoggerPtr& DtmLogger()
{
    static const log4cxx::LoggerPtr logger = [] {
        ApplyDefaultLogLevel();
        return log4cxx::Logger::getLogger(kDtmLoggerName);
    }();
    return logger;
}

}  // namespace DtmLib
