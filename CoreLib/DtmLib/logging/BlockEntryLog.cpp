#include "DtmLib/logging/BlockEntryLog.h"

#include "DtmLib/logging/DtmLogger.h"

#include <atomic>

namespace DtmLib {

namespace {
std::atomic<bool> g_functionLogEnabled{true};
}

void SetFunctionLogEnabled(bool enabled) noexcept { g_functionLogEnabled.store(enabled, std::memory_order_relaxed); }

bool IsFunctionLogEnabled() noexcept { return g_functionLogEnabled.load(std::memory_order_relaxed); }

namespace {

bool TraceWanted(const log4cxx::LoggerPtr& logger) { return IsFunctionLogEnabled() && logger->isDebugEnabled(); }

}  // namespace

BlockEntryLog::BlockEntryLog(const char* functionName) : m_logger(DtmLogger())
{
    if (!TraceWanted(m_logger)) return;
    m_name = functionName != nullptr ? functionName : "";
    Log(" Entering ");
}

BlockEntryLog::BlockEntryLog(std::string functionName) : m_logger(DtmLogger())
{
    if (!TraceWanted(m_logger)) return;
    m_ownName = std::move(functionName);
    m_name = m_ownName.c_str();
    Log(" Entering ");
}

BlockEntryLog::~BlockEntryLog()
{
    // Only while the switch is on at this moment: turned off meanwhile, the scope ends unlogged.
    if (m_name != nullptr && IsFunctionLogEnabled()) Log(" Leaving ");
}

void BlockEntryLog::Log(const char* what) const noexcept
{
    try {
        LOG4CXX_DEBUG(m_logger, std::string(m_name) + what);
    } catch (...) {
        // A trace never fails its caller.
    }
}

}  // namespace DtmLib
