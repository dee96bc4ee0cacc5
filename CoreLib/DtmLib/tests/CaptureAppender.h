#pragma once
// Test support: a log4cxx appender that keeps every event, and a scope that attaches one to
// the DTM logger at DEBUG level.

#include <log4cxx/appenderskeleton.h>
#include <log4cxx/level.h>
#include <log4cxx/logger.h>
#include <log4cxx/spi/loggingevent.h>

#include <mutex>
#include <string>
#include <vector>

namespace DtmLibTest {

// The log4cxx object macros name helpers:: unqualified.
namespace helpers = ::log4cxx::helpers;

struct CapturedEvent {
    int level;             // ::log4cxx::Level::DEBUG_INT ...
    std::string message;   // UTF-8
    std::string fileName;  // location
};

class CaptureAppender : public ::log4cxx::AppenderSkeleton {
public:
    DECLARE_LOG4CXX_OBJECT(CaptureAppender)
    BEGIN_LOG4CXX_CAST_MAP()
    LOG4CXX_CAST_ENTRY(CaptureAppender)
    LOG4CXX_CAST_ENTRY_CHAIN(::log4cxx::AppenderSkeleton)
    END_LOG4CXX_CAST_MAP()

    void append(const ::log4cxx::spi::LoggingEventPtr& event, ::log4cxx::helpers::Pool& pool) override;
    void close() override {}
    bool requiresLayout() const override { return false; }

    std::vector<CapturedEvent> Events() const;
    std::vector<std::string> Messages() const;
    void Clear();

private:
    mutable std::mutex m_mutex;
    std::vector<CapturedEvent> m_events;
};

// Attaches a CaptureAppender to the DTM logger for its lifetime and sets the logger's level
// (DEBUG unless told otherwise); restores the level and detaches on destruction.
class LogCapture {
public:
    explicit LogCapture(const ::log4cxx::LevelPtr& level = ::log4cxx::Level::getDebug());
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<CapturedEvent> Events() const { return m_appender->Events(); }
    std::vector<std::string> Messages() const { return m_appender->Messages(); }
    // Messages logged at the given level.
    std::vector<std::string> Messages(const ::log4cxx::LevelPtr& level) const;
    void Clear() { m_appender->Clear(); }

private:
    std::shared_ptr<CaptureAppender> m_appender;
    ::log4cxx::LevelPtr m_previousLevel;
};

}  // namespace DtmLibTest
