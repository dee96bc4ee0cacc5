#pragma once
// The DTM's one logger and the macros every DtmLib source logs with.
//
// Messages start with "Class::Method" (free functions: "DtmLib::Function"), then a blank and
// the text; values follow "= " as signed decimal numbers. Failures go at ERROR, progress at
// DEBUG. The message expression is evaluated only when the level is enabled.
//
// A message is one string expression, narrow or wide: build it with std::string or
// std::wstring concatenation (or std::to_string / std::to_wstring for numbers) rather than
// mixing narrow and wide parts in one stream.

#include <log4cxx/logger.h>

#include <string>

namespace DtmLib {

inline constexpr char kDtmLoggerName[] = "qk.hart.dtmWrenrev1";

// The logger "qk.hart.dtmWrenrev1", fetched once per process. Any thread.
const log4cxx::LoggerPtr& DtmLogger();

// A value as logged: signed decimal.
inline std::string Decimal(long long value) { return std::to_string(value); }

}  // namespace DtmLib

#define DTM_LOG_DEBUG(message) LOG4CXX_DEBUG(::DtmLib::DtmLogger(), message)
#define DTM_LOG_INFO(message) LOG4CXX_INFO(::DtmLib::DtmLogger(), message)
#define DTM_LOG_WARN(message) LOG4CXX_WARN(::DtmLib::DtmLogger(), message)
#define DTM_LOG_ERROR(message) LOG4CXX_ERROR(::DtmLib::DtmLogger(), message)
