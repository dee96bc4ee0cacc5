#pragma once
// FormatTranslated: fills a translated text that serves as a printf-style format. The text comes
// from the language files, so it may ask for other or more values than the caller gives: such a
// text is logged with `where` and shown as it stands, unformatted, rather than half filled.
//
//   ShowMessageText(FormatTranslated(GetLocalizedString(L"sensor_connection_set_label").GetString(),
//                                    "DisplayConfigureSensorCoeff::HandleOKBtnClick", label));
//
// User-interface thread only (the format error handler is swapped for the call).

#include "DtmLib/logging/DtmLogger.h"

#include "platform/automation/WideFormat.h"

#include <string>
#include <vector>

template <class... Args>
std::wstring FormatTranslated(const std::wstring& format, const char* where, const Args&... args)
{
    std::vector<std::wstring> reports;
    FormatErrorHandler previous =
        SetFormatErrorHandler([&reports](const std::wstring& report) { reports.push_back(report); });
    std::wstring text = FormatWide(format, args...);
    SetFormatErrorHandler(std::move(previous));
    if (reports.empty()) return text;
    DTM_LOG_ERROR(std::wstring(where, where + std::char_traits<char>::length(where)) +
                  L" the text does not fit its values: " + reports.front());
    return format;
}
