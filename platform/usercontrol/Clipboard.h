#pragma once
// The Clipboard object of user-control code: its text (CF_UNICODETEXT) and Clear, over the
// process-wide clipboard of the platform. A clipboard another window holds open makes a put do
// nothing and a read give an empty text.
//
// User-interface thread only.

#include <string>
#include <string_view>

namespace wren::clipboard {

void Clear();
void SetText(std::wstring_view text);
std::wstring GetText();

}  // namespace wren::clipboard
