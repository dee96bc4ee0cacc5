#pragma once
// Owner drawing of the selection controls' lists: the entry that matches a control's value is
// painted on white, every other entry on yellow (the colour of a changed, unwritten value).
//
// - ComboListHookScope: while one lives, a WH_CALLWNDPROC hook of the thread gives every new
//   "ComboLBox" (the drop-down list of a combo box) the style LBS_OWNERDRAWVARIABLE, so that the
//   list asks the combo box's parent to draw its items. A control creates its own combo box inside
//   the scope and nothing else, so no other list of the thread is touched.
// - InstallComboOwnerDraw(parent) subclasses the parent window of a control's combo box (the
//   control's own window) with ComboOwnerDrawWndProc, which paints the combo items arriving as
//   WM_DRAWITEM and passes every other message to the procedure that window had before. Each window
//   keeps its own previous procedure; RemoveComboOwnerDraw puts it back (also done when the window
//   goes).
// - The selected-index table remembers, per combo or list window, the list position of the entry
//   matching the control's value (SetComboSelectedIndex, run whenever the value is set). Windows
//   are searched in the order of their first registration; at most 32,767 are remembered (further
//   ones answer -1). ForgetComboEntry drops a window's entry when its control ends, so a new window
//   that is given the same handle starts without one.
// - Item text is read with CB_GETLBTEXTLEN and CB_GETLBTEXT, whatever its length; an item id of -1
//   (an empty list) paints only the focus rectangle.
//
// Module data is per thread; the user-interface thread of the frame is the only one that uses it.

#include "platform/windows/WinUser.h"

namespace wren::controls {

LRESULT CALLBACK ComboOwnerDrawWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Remembers index for the window (replacing what it remembered).
void SetComboSelectedIndex(HWND hwnd, SHORT index);
// The window's position in the table, -1 without one.
SHORT FindComboEntry(HWND hwnd);
// The index remembered for the window, -1 without one.
SHORT GetComboSelectedIndex(HWND hwnd);
void ForgetComboEntry(HWND hwnd);

// Subclasses parent with ComboOwnerDrawWndProc (once per window); false when it already is.
bool InstallComboOwnerDraw(HWND parent);
// Puts back the procedure that InstallComboOwnerDraw replaced; false when there is none.
bool RemoveComboOwnerDraw(HWND parent);

class ComboListHookScope {
public:
    ComboListHookScope();
    ~ComboListHookScope();
    ComboListHookScope(const ComboListHookScope&) = delete;
    ComboListHookScope& operator=(const ComboListHookScope&) = delete;

    // Whether a hook of the thread is in place now.
    static bool ActiveForTesting();
};

// Number of windows in the table and of subclassed windows (for tests).
std::size_t ComboEntryCountForTesting();
void ResetComboTableForTesting();

}  // namespace wren::controls
