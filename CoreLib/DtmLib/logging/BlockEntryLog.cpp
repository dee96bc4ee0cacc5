#include "DtmLib/logging/BlockEntryLog.h"

#include "DtmLib/logging/DtmLogger.h"

#include <atomic>

namespace DtmLib {

namespace {
std::atomic<bool> g_functionLogEnabled{true};
}

void SetFunctionLogEnabled(bool enabled) noexcept { g_functionLogEnabled.store(enabled, std::memory_order_relaxed); }

bool IsFunctionLogEnabled() noexcept { return g_functionLogEnabled.load(std::memory_order_relaxed); }

BlockEntryLog::BlockEntryLog(std::string functionName) : m_logger(DtmLogger())
{
    if (!IsFunctionLogEnabled()) {
        return;
    }
    m_functionName = std::move(functionName);
    try {
        LOG4CXX_DEBUG(m_logger, m_functionName + " Entering ");
    } catch (...) {
        // A trace never fails its caller.
    }
}

BlockEntryLog::~BlockEntryLog()
{
    if (!IsFunctionLogEnabled()) {
        return;
    }
    try {
        LOG4CXX_DEBUG(m_logger, m_functionName + " Leaving ");
    } catch (...) {
    }
}

}  // namespace DtmLib
