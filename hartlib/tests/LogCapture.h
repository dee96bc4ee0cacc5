/*
 * Records the events that reach one named log4cxx logger, as level and text, so that a test can
 * look them up afterwards. Creating a LogCapture hooks a private appender into the logger and
 * destroying it unhooks the appender. In between, the appender fills a list under a mutex, and the
 * queries work on copies of that list.
 */
#pragma once
// Collects what the HART layer logs, for tests that check failure texts.

#include <log4cxx/appenderskeleton.h>
#include <log4cxx/logger.h>
#include <log4cxx/spi/loggingevent.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace HartLibTest {

// Attached to the module logger for the capture's lifetime.
class LogCapture {
public:
    struct Line {
        log4cxx::LevelPtr level;
        std::string text;
    };

    LogCapture() : _Logger(log4cxx::Logger::getLogger("qk.hart.dtmWrenrev1")), _Appender(std::make_shared<Appender>())
    {
        // Without this, a stricter level on the logger would drop low-level events before the
        // appender sees them.
        _Logger->setLevel(log4cxx::Level::getAll());
        _Logger->addAppender(_Appender);
    }
    ~LogCapture() { _Logger->removeAppender(_Appender); }
    // A copy would share the appender, and its destructor would unhook it while the first capture
    // is still in use.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Line> Lines() const { return _Appender->Lines(); }

    // The texts logged at error level, in order.
    std::vector<std::string> Errors() const
    {
        std::vector<std::string> errors;
        for (const Line& line : Lines()) {
            // An exact match: FATAL is left out as well as WARN and below.
            if (line.level->toInt() == log4cxx::Level::ERROR_INT) {
                errors.push_back(line.text);
            }
        }
        return errors;
    }

    bool Contains(const std::string& text) const
    {
        const std::vector<Line> lines = Lines();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const Line& line) { return line.text.find(text) != std::string::npos; });
    }

    void Clear() { _Appender->Clear(); }

private:
    class Appender : public log4cxx::AppenderSkeleton {
    public:
        void close() override {}
        bool requiresLayout() const override { return false; }

        std::vector<Line> Lines() const
        {
            // Held until the copy is made, so a thread that logs meanwhile cannot reallocate the
            // vector under the reader.
            std::lock_guard lock(_Mutex);
            return _Lines;
        }
        void Clear()
        {
            std::lock_guard lock(_Mutex);
            _Lines.clear();
        }

    protected:
        void append(const log4cxx::spi::LoggingEventPtr& event, log4cxx::helpers::Pool&) override
        {
            std::lock_guard lock(_Mutex);
            _Lines.push_back({event->getLevel(), event->getRenderedMessage()});
        }

    private:
        mutable std::mutex _Mutex;
        std::vector<Line> _Lines;
    };

    log4cxx::LoggerPtr _Logger;
    std::shared_ptr<Appender> _Appender;
};

}  // namespace HartLibTest
