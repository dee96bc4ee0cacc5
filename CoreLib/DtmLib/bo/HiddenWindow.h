#pragma once
// CHiddenWindow: the device DTM's hidden message window "DTM Window" of the window class
// "CMainWindow". Messages posted to it reach the message handler set on it, on the window's
// thread, with their lParam as the parameter.
//
// The window belongs to the thread that creates the object (the user-interface thread), which
// also destroys it. Destruction frees the parameters of its messages still queued for it.

#include "DtmLib/bo/MessageHandler.h"

namespace DtmLib {

inline constexpr wchar_t kHiddenWindowClassName[] = L"CMainWindow";
inline constexpr wchar_t kHiddenWindowName[] = L"DTM Window";

class CHiddenWindow {
public:
    CHiddenWindow();
    ~CHiddenWindow();
    CHiddenWindow(const CHiddenWindow&) = delete;
    CHiddenWindow& operator=(const CHiddenWindow&) = delete;

    // Null when the window could not be created (logged).
    HWND GetSafeHwnd() const { return m_hwnd; }
    void SetMessageHandler(IMessageHandler* handler) { m_handler = handler; }
    IMessageHandler* GetMessageHandler() const { return m_handler; }

private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    HWND m_hwnd = nullptr;
    IMessageHandler* m_handler = nullptr;
};

}  // namespace DtmLib
