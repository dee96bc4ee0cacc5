#pragma once
// Log capture for tests: a log4cxx appender that keeps every event, and a scope that attaches one
// to a logger (the DTM's logger unless told otherwise) at a level (DEBUG unless told otherwise),
// restoring the level and detaching on destruction.
//
//   LogCapture log(log4cxx::Level::getError());
//   ... code under test ...
//   EXPECT_THAT(log.Errors(), ElementsAre("DataSource::Read failed"));

#include <log4cxx/appenderskeleton.h>
#include <log4cxx/level.h>
#include <log4cxx/logger.h>
#include <log4cxx/spi/loggingevent.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace wren::test {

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
    void Clear();

private:
    mutable std::mutex m_mutex;
    std::vector<CapturedEvent> m_events;
};

class LogCapture {
public:
    explicit LogCapture(const ::log4cxx::LevelPtr& level = ::log4cxx::Level::getDebug());
    LogCapture(::log4cxx::LoggerPtr logger, const ::log4cxx::LevelPtr& level);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<CapturedEvent> Events() const { return m_appender->Events(); }
    // The messages, in order: all of them, or those logged at one level.
    std::vector<std::string> Messages() const;
    std::vector<std::string> Messages(const ::log4cxx::LevelPtr& level) const;
    std::vector<std::string> Errors() const { return Messages(::log4cxx::Level::getError()); }
    // Some message holds text.
    bool Contains(const std::string& text) const;
    void Clear() { m_appender->Clear(); }

private:
    ::log4cxx::LoggerPtr m_logger;
    std::shared_ptr<CaptureAppender> m_appender;
    ::log4cxx::LevelPtr m_previousLevel;
};

// One of the lines is text.
bool Contains(const std::vector<std::string>& lines, const std::string& text);
// One of the lines starts with prefix.
bool ContainsPrefix(const std::vector<std::string>& lines, const std::string& prefix);

}  // namespace wren::test
