#pragma once
// BlockEntryLog: a scope trace. Placed as a local at the top of a function, it logs
// "<name> Entering " when constructed and "<name> Leaving " when destroyed, at DEBUG level,
// while the process-wide function-trace switch is on. Any thread. With the switch off or DEBUG
// off it costs a look at both: a name given as a literal is not even copied.

#include <log4cxx/logger.h>

#include <string>

namespace DtmLib {

// The process-wide function-trace switch; on at start. The business object sets it from its
// EnableFunctionLog setting. It governs BlockEntryLog only.
void SetFunctionLogEnabled(bool enabled) noexcept;
bool IsFunctionLogEnabled() noexcept;

class BlockEntryLog {
public:
    explicit BlockEntryLog(const char* functionName);
    explicit BlockEntryLog(std::string functionName);
    ~BlockEntryLog();

    BlockEntryLog(const BlockEntryLog&) = delete;
    BlockEntryLog& operator=(const BlockEntryLog&) = delete;

private:
    void Log(const char* what) const noexcept;

    const log4cxx::LoggerPtr& m_logger;
    const char* m_name = nullptr;  // null when nothing is logged (switch or DEBUG off)
    std::string m_ownName;         // the name when it was built by the caller
};

}  // namespace DtmLib

#define DTM_SCOPE_TRACE_JOIN2(a, b) a##b
#define DTM_SCOPE_TRACE_JOIN(a, b) DTM_SCOPE_TRACE_JOIN2(a, b)
// DTM_SCOPE_TRACE("Class::Method"): a BlockEntryLog for the rest of the enclosing scope.
#define DTM_SCOPE_TRACE(name) const ::DtmLib::BlockEntryLog DTM_SCOPE_TRACE_JOIN(dtmScopeTrace_, __LINE__)(name)
