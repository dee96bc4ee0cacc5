#pragma once
// Text conversions the frame's sources share: BSTRs, UTF-8 for the console.

#include "platform/automation/Bstr.h"
#include "platform/text/Utf8.h"

#include <string>

namespace wren::frame {

inline std::wstring BstrText(BSTR text)
{
    return text != nullptr ? std::wstring(text, SysStringLen(text)) : std::wstring();
}
inline std::string Narrow(const std::wstring& text) { return utf8::FromWide(text); }
inline std::wstring Wide(const std::string& text) { return utf8::ToWide(text); }

}  // namespace wren::frame
