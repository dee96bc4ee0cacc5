/*
 * Collects log events in memory so that tests can compare them. LogCapture puts a CaptureAppender
 * on the DTM logger; append stores each event as plain values, and the accessors return copies. A
 * mutex guards the list, so threads may log while a test reads.
 */
#include "CaptureAppender.h"

#include "DtmLib/logging/DtmLogger.h"

namespace DtmLibTest {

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

std::vector<std::string> CaptureAppender::Messages() const
{
    std::vector<std::string> messages;
    // Goes through Events, which takes the lock itself. Locking here as well would deadlock, as
    // the mutex is not recursive.
    for (const CapturedEvent& e : Events()) messages.push_back(e.message);
    return messages;
}

void CaptureAppender::Clear()
{
    const std::lock_guard lock(m_mutex);
    m_events.clear();
}

// The old level is read in the initializer list, before the body overwrites it.
LogCapture::LogCapture(const ::log4cxx::LevelPtr& level)
    : m_appender(std::make_shared<CaptureAppender>()), m_previousLevel(DtmLib::DtmLogger()->getLevel())
{
    DtmLib::DtmLogger()->setLevel(level);
    DtmLib::DtmLogger()->addAppender(m_appender);
}

LogCapture::~LogCapture()
{
    DtmLib::DtmLogger()->removeAppender(m_appender);
    DtmLib::DtmLogger()->setLevel(m_previousLevel);
}

std::vector<std::string> LogCapture::Messages(const ::log4cxx::LevelPtr& level) const
{
    std::vector<std::string> messages;
    for (const CapturedEvent& e : Events()) {
        if (e.level == level->toInt()) messages.push_back(e.message);
    }
    return messages;
}

}  // namespace DtmLibTest
