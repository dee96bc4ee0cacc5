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

// The refusal of a name that the DTM or the registry would take as text, which holds bytes that
// are no UTF-8: converted, it would name another file ("the data folder /x/d\xe9: ...").
inline std::string NotUtf8Refusal(const std::string& what, const std::string& name)
{
    return what + " " + name + ": the name is not UTF-8 text, and the DTM and the registry hold names as text";
}

}  // namespace wren::frame
