#pragma once
// Input as a person gives it, for tests and the reference frame: the pointer moves, buttons and
// keys go down and up, the wheel turns. Each event is turned into the messages Windows makes of it
// when it happens: WM_NCHITTEST, WM_MOUSEACTIVATE and activation, WM_SETCURSOR (sent), then the
// mouse or key message queued as input for the thread of the window it goes to (the capture
// window, else the window under the pointer; keys to the focus window). When that thread is the
// calling thread its queue is then pumped until idle, as a person waits for the screen to react
// before the next step; other threads handle the input when they look at their queue.
//
// TranslateMessage turns key messages into WM_CHAR with a US keyboard layout; characters the
// layout has no key for are given as VK_PACKET with the character in the high word of lParam.
//
// Any thread.

#include "platform/windows/WinUser.h"

#include <string>

namespace wren {

class UserInput {
public:
    // The pointer, in screen coordinates or in the client coordinates of a window.
    static void MoveTo(POINT screen);
    static void MoveTo(HWND hwnd, POINT client);
    static void ButtonDown(int button = VK_LBUTTON);
    static void ButtonUp(int button = VK_LBUTTON);
    static void Click(HWND hwnd, POINT client, int button = VK_LBUTTON);
    // Two clicks within the double-click time: the second gives WM_LBUTTONDBLCLK to a window whose
    // class has CS_DBLCLKS.
    static void DoubleClick(HWND hwnd, POINT client);
    // Button down at `from`, moves in `steps` steps to `to`, button up there.
    static void Drag(HWND hwnd, POINT from, POINT to, int steps = 4);
    // Wheel notches of WHEEL_DELTA (positive: away from the user) to the focus window.
    static void Wheel(int delta);
    static void KeyDown(int vk);
    static void KeyUp(int vk);
    static void Key(int vk);
    // Each character by its key (with Shift where the layout needs it) or as VK_PACKET.
    static void Type(const std::wstring& text);
};

// "IDC_WAIT", "IDC_ARROW"... for the system cursors, "" for null, "custom" for others.
std::wstring CursorName(HCURSOR cursor);

// Forgets the pointer position, pressed keys and buttons, the current cursor and the clipboard.
void ResetUserInputForTesting();

}  // namespace wren
