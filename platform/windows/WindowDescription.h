#pragma once
// What a screen reader tells of a window, as the window itself knows it: the kind of control (its
// class, or the ProgID of an ActiveX control) and the text or value it shows, in words ("Next,
// button, enabled"; "Device status: Good").
//
//   for (const DescribedWindow& w : DescribeWindowTree(dialog))
//       print(w.id, w.description.role, w.description.text);
//
// DescribeWindow fills in the default (the class name and the window's text) and sends
// WM_GETDESCRIPTION with it; a window procedure that knows better completes or replaces it, and
// DefWindowProc leaves it as it is. The platform's controls answer for themselves, and so do user
// controls (UserControlBase::Describe).
//
// User-interface thread of the windows (the message is sent).

#include "platform/windows/WinUser.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace wren {

struct WindowDescription {
    std::wstring role;  // the window class, or the ProgID of the control the window belongs to
    std::wstring text;  // what it shows, read out
    // False for a window that only holds others (a dialog, a control's host): its children are
    // told, it is not.
    bool listed = true;
    // Its child windows are parts of it (a combo box's list, a user control's constituents),
    // already told in its text.
    bool childrenAreParts = false;
};

// lParam: the WindowDescription to complete; the result is not used.
constexpr UINT WM_GETDESCRIPTION = 0x03F0;

// The description of one window. By default a window without text that holds visible windows is
// a container (not listed).
WindowDescription DescribeWindow(HWND hwnd);

struct DescribedWindow {
    HWND hwnd = nullptr;
    int id = 0;     // the control id
    int depth = 0;  // 0 for a child of the root
    WindowDescription description;
};

// The listed windows inside root (root left out), each before its children, siblings in z-order
// (a dialog's tab order). Hidden windows and what they hold are left out, and so are the parts of
// a window. A window without a control id takes that of the unlisted window around it (an
// ActiveX control the id of its host).
std::vector<DescribedWindow> DescribeWindowTree(HWND root);

// Texts that the descriptions share: "text, kind" and ", state" joined as a screen reader says them,
// without the blanks around each part.
std::wstring JoinDescription(std::initializer_list<std::wstring> parts);

}  // namespace wren
