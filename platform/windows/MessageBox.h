#pragma once
// Answers for MessageBoxW, which shows a real modal box: a window with the text, an icon and its
// buttons, and a message loop of its own that keeps timers, posted messages and calls from other
// threads running until a button is pressed. Tests and the reference frame answer it as a person
// would: a scripted answer clicks the button after a delay on the platform clock (a test with a
// manual clock advances it); anything else (UserInput, another thread) may press it too.
//
// Without a script the answers come from $WREN_MESSAGEBOX_ANSWERS when set: a comma-separated
// list of button names ("IDYES,IDNO,IDOK") or numbers, taken in order, one per box.
//
// MessageBoxScript: any thread.

#include "platform/windows/WinUser.h"

#include <functional>
#include <string>
#include <vector>

namespace wren {

struct MessageBoxInfo {
    HWND hwnd = nullptr;
    HWND owner = nullptr;
    std::wstring text;
    std::wstring caption;
    UINT style = 0;
    std::vector<int> buttons;  // IDOK, IDCANCEL... in the order shown
    int defaultButton = 0;
    int answer = 0;  // the button pressed, once it was
};

class MessageBoxScript {
public:
    // The next box (of any thread) is answered with `button` after delayMs of the platform clock.
    static void Answer(int button, DWORD delayMs = 0);
    // Called when a box opens, before the queued answers; returns a button, or 0 to leave the box
    // to the queue or to the user.
    static void SetHandler(std::function<int(const MessageBoxInfo&)> handler);
    // Every box shown since the last Reset, with its answer.
    static std::vector<MessageBoxInfo> History();
    static void Reset();
};

// The message box open on any thread (the most recent), or null. Any thread.
HWND FindMessageBox();
// What a box shows and which button is the default, on the box's own thread (a handler of
// MessageBoxScript runs there).
bool GetMessageBoxInfo(HWND box, MessageBoxInfo* info);
// The button id of a button name ("IDYES", "Yes", "6"); 0 when unknown.
int MessageBoxButtonOfName(const std::wstring& name);

}  // namespace wren
