/*
 * Keeps a format text that does not fit from reaching the formatter, which gets exactly one double
 * and would otherwise read arguments that were never passed. A scan of the text decides between it
 * and the fallback.
 */
#include "DtmLib/page/FloatFormat.h"

#include "DtmLib/logging/DtmLogger.h"

#include "platform/automation/WideFormat.h"

#include <cwchar>

namespace DtmLib {

bool IsSingleFloatFormat(const std::wstring& format)
{
    int conversions = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != L'%') continue;
        if (++i >= format.size()) return false;
        if (format[i] == L'%') continue;
        while (i < format.size() && std::wcschr(L"-+ #0", format[i]) != nullptr) ++i;
        while (i < format.size() && format[i] >= L'0' && format[i] <= L'9') ++i;
        if (i < format.size() && format[i] == L'.') {
            ++i;
            while (i < format.size() && format[i] >= L'0' && format[i] <= L'9') ++i;
        }
        if (i < format.size() && (format[i] == L'l' || format[i] == L'L')) ++i;
        // A '*' or a size such as 'h' is passed over by no step above, so it is rejected here, as
        // is a text that ends early: "%.2" fails, while "%.2f %%" counts one conversion.
        if (i >= format.size() || std::wcschr(L"fFeEgGaA", format[i]) == nullptr) return false;
        ++conversions;
    }
    return conversions == 1;
}

std::wstring FormatFloat(double value, const std::wstring& format)
{
    if (IsSingleFloatFormat(format)) return FormatWide(format, value);
    DTM_LOG_ERROR(L"DtmLib::FormatFloat format \"" + format + L"\" is no format of one number; \"%g\" used");
    return FormatWide(kFallbackFloatFormat, value);
}

}  // namespace DtmLib
