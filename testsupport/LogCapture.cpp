/*
 * Keeps log events in memory for tests to look at. A LogCapture attaches a CaptureAppender to a
 * logger; each event then reaches append, which stores it under a mutex, and the queries filter a
 * copy taken under the same mutex.
 */
#include "testsupport/LogCapture.h"

#include "DtmLib/logging/DtmLogger.h"

#include <algorithm>

namespace wren::test {

IMPLEMENT_LOG4CXX_OBJECT(CaptureAppender)

void CaptureAppender::append(const ::log4cxx::spi::LoggingEventPtr& event, ::log4cxx::helpers::Pool&)
{
    const std::lock_guard lock(m_mutex);
    m_events.push_back(
        {event->getLevel()->toInt(), event->getRenderedMessage(), event->getLocationInformation().getFileName()});
}

std::vector<CapturedEvent> CaptureAppender::Events() const
{
    const std::lock_guard lock(m_mutex);
    return m_events;
}

void CaptureAppender::Clear()
{
    const std::lock_guard lock(m_mutex);
    m_events.clear();
}

LogCapture::LogCapture(const ::log4cxx::LevelPtr& level)
    : LogCapture(::log4cxx::Logger::getLogger(DtmLib::kDtmLoggerName), level)
{}

// The logger is moved into its member first, so the old level must be read from m_logger; this
// relies on the declaration order of the members.
LogCapture::LogCapture(::log4cxx::LoggerPtr logger, const ::log4cxx::LevelPtr& level)
    : m_logger(std::move(logger)),
      m_appender(std::make_shared<CaptureAppender>()),
      m_previousLevel(m_logger->getLevel())
{
    m_logger->setLevel(level);
    m_logger->addAppender(m_appender);
}

LogCapture::~LogCapture()
{
    m_logger->removeAppender(m_appender);
    // The saved level is null when the logger had none of its own, and setting null lets it
    // inherit from its parent again.
    m_logger->setLevel(m_previousLevel);
}

std::vector<std::string> LogCapture::Messages() const
{
    std::vector<std::string> messages;
    for (const CapturedEvent& e : Events()) messages.push_back(e.message);
    return messages;
}

std::vector<std::string> LogCapture::Messages(const ::log4cxx::LevelPtr& level) const
{
    std::vector<std::string> messages;
    for (const CapturedEvent& e : Events()) {
        if (e.level == level->toInt()) messages.push_back(e.message);
    }
    return messages;
}

bool LogCapture::Contains(const std::string& text) const
{
    // One snapshot serves both iterators; two calls to Events() would give iterators into
    // different vectors.
    const std::vector<CapturedEvent> events = Events();
    return std::any_of(events.begin(), events.end(),
                       [&](const CapturedEvent& e) { return e.message.find(text) != std::string::npos; });
}

bool Contains(const std::vector<std::string>& lines, const std::string& text)
{
    // Compares whole lines, unlike LogCapture::Contains, which looks for a substring.
    return std::find(lines.begin(), lines.end(), text) != lines.end();
}

bool ContainsPrefix(const std::vector<std::string>& lines, const std::string& prefix)
{
    // rfind from position 0 can match just at the start, so the rest of a long line is not
    // searched.
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
}

}  // namespace wren::test
