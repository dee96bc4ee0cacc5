/*
 * Puts text on the system clipboard, reads it back or empties it; each function opens the
 * clipboard for its own call, closes it before returning and gives up if it cannot be opened.
 */
#include "platform/usercontrol/Clipboard.h"

#include "platform/windows/WinUser.h"

#include <cstring>

namespace wren::clipboard {

void Clear()
{
    if (!OpenClipboard(nullptr)) return;
    EmptyClipboard();
    CloseClipboard();
}

void SetText(std::wstring_view text)
{
    if (!OpenClipboard(nullptr)) return;
    // One more character than the text, for the ending null.
    HANDLE memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    if (auto* buffer = static_cast<wchar_t*>(GlobalLock(memory))) {
        std::memcpy(buffer, text.data(), text.size() * sizeof(wchar_t));
        buffer[text.size()] = L'\0';
        GlobalUnlock(memory);
        // On success the clipboard owns the memory, so it is not freed here.
        SetClipboardData(CF_UNICODETEXT, memory);
    }
    CloseClipboard();
}

std::wstring GetText()
{
    if (!OpenClipboard(nullptr)) return {};
    std::wstring text;
    if (HANDLE memory = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* buffer = static_cast<const wchar_t*>(GlobalLock(memory))) {
            text = buffer;
            GlobalUnlock(memory);
        }
    }
    CloseClipboard();
    return text;
}

}  // namespace wren::clipboard
