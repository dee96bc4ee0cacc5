/*
 * Creates a message-only window whose procedure passes four private messages to the handler set on
 * the object and leaves the others to Windows. The object's address lies in the window's user
 * data: the constructor stores it once the window exists, the procedure reads it back, and the
 * destructor clears it before draining the queue and destroying the window. A posted
 * WM_DTM_CLOSE_ACTIVEX owns a heap string, so it is deleted by the handler or, when none gets the
 * message, here.
 */
#include "DtmLib/bo/HiddenWindow.h"

#include "DtmLib/logging/DtmLogger.h"

#include <string>

namespace DtmLib {

namespace {

// Class names are process-wide: the first registration stays, later ones find it there.
bool RegisterHiddenWindowClass(WNDPROC procedure)
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.lpszClassName = kHiddenWindowClassName;
    return RegisterClassExW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

void FreeParameter(UINT message, LPARAM lParam)
{
    if (message == WM_DTM_CLOSE_ACTIVEX) delete reinterpret_cast<std::wstring*>(lParam);
}

bool IsOwnMessage(UINT message)
{
    return message == WM_DTM_CLOSE_ACTIVEX || message == WM_DTM_DROP_METHOD_HOSTS || message == WM_DTM_DEVICE_LOST ||
           message == WM_DTM_OFFLINE_DATA_CHANGED;
}

}  // namespace

CHiddenWindow::CHiddenWindow()
{
    if (!RegisterHiddenWindowClass(&CHiddenWindow::WindowProc)) {
        DTM_LOG_ERROR("CHiddenWindow::CHiddenWindow RegisterClassEx failed, error = " + std::to_string(GetLastError()));
        return;
    }
    // HWND_MESSAGE as the parent makes the window message-only: it is never shown, cannot be
    // enumerated and receives no broadcasts.
    m_hwnd = CreateWindowExW(0, kHiddenWindowClassName, kHiddenWindowName, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                             nullptr, nullptr);
    if (m_hwnd == nullptr) {
        DTM_LOG_ERROR("CHiddenWindow::CHiddenWindow CreateWindowEx failed, error = " + std::to_string(GetLastError()));
        return;
    }
    SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

CHiddenWindow::~CHiddenWindow()
{
    if (m_hwnd == nullptr) return;
    SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, 0);
    MSG pending{};
    // Destroying the window discards its queued messages without freeing what lParam points to, so
    // the strings are taken out first. The other private messages carry no parameter and can
    // simply be lost.
    while (PeekMessageW(&pending, m_hwnd, WM_DTM_CLOSE_ACTIVEX, WM_DTM_CLOSE_ACTIVEX, PM_REMOVE)) {
        FreeParameter(pending.message, pending.lParam);
    }
    DestroyWindow(m_hwnd);
}

LRESULT CALLBACK CHiddenWindow::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!IsOwnMessage(message)) return DefWindowProcW(hwnd, message, wParam, lParam);
    auto* window = reinterpret_cast<CHiddenWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // The user data is 0 until the constructor has stored the object and again once the destructor
    // has begun.
    IMessageHandler* handler = window != nullptr ? window->m_handler : nullptr;
    if (handler != nullptr) {
        handler->HandleMessage(message, reinterpret_cast<void*>(lParam));
    } else {
        DTM_LOG_ERROR("CHiddenWindow::WindowProc no message handler, the message is dropped");
        FreeParameter(message, lParam);
    }
    return 0;
}

}  // namespace DtmLib
