#pragma once
// BlockEntryLog: a scope trace. Placed as a local at the top of a function, it logs
// "<name> Entering " when constructed and "<name> Leaving " when destroyed, at DEBUG level,
// while the process-wide function-trace switch is on. Any thread.

#include <log4cxx/logger.h>

#include <string>

namespace DtmLib {

// The process-wide function-trace switch; on at start. The business object sets it from its
// EnableFunctionLog setting. It governs BlockEntryLog only.
void SetFunctionLogEnabled(bool enabled) noexcept;
bool IsFunctionLogEnabled() noexcept;

class BlockEntryLog {
public:
    explicit BlockEntryLog(std::string functionName);
    ~BlockEntryLog();

    BlockEntryLog(const BlockEntryLog&) = delete;
    BlockEntryLog& operator=(const BlockEntryLog&) = delete;

private:
    const log4cxx::LoggerPtr& m_logger;
    std::string m_functionName;  // empty when the switch was off at construction
};

}  // namespace DtmLib

#define DTM_SCOPE_TRACE_JOIN2(a, b) a##b
#define DTM_SCOPE_TRACE_JOIN(a, b) DTM_SCOPE_TRACE_JOIN2(a, b)
// DTM_SCOPE_TRACE("Class::Method"): a BlockEntryLog for the rest of the enclosing scope.
#define DTM_SCOPE_TRACE(name) const ::DtmLib::BlockEntryLog DTM_SCOPE_TRACE_JOIN(dtmScopeTrace_, __LINE__)(name)
