#pragma once
// NavigationMenuBinding: the navigation container's side of its menu control (IDtmNavigation,
// dialog control 1203): binding the menu (CreateNavigation), marking the screen shown
// (SetCurrentModule), switching screens when the user picks an entry (ChangeDialogView) and
// releasing the menu (UnInitialize). NavigationContainerImpl holds one and forwards its hooks.
//
// A pick is refused while the GUI object reads, writes, initialises or switches already: the
// I/O-in-progress message is shown and the menu marks the screen still shown again. The busy flag
// (updateInProgress) is set for the switch and cleared on every way out of it.
//
// User-interface thread only.

#include "platform/com/ComPtr.h"
#include "platform/gendtm/ControlInterfaces.h"

#include <string>

class CWnd;

namespace DtmLib {

class DtmGuiControl;

// The dialog control id of the menu control in the navigation container's template.
inline constexpr int kNavigationControlId = 1203;
// The width the navigation container keeps for its menu.
inline constexpr int kNavigationWidth = 200;
// Pixels between the menu and the screen.
inline constexpr int kNavigationGap = 10;

class NavigationMenuBinding {
public:
    explicit NavigationMenuBinding(DtmGuiControl& control) : m_control(control) {}
    NavigationMenuBinding(const NavigationMenuBinding&) = delete;
    NavigationMenuBinding& operator=(const NavigationMenuBinding&) = delete;

    // Binds the menu control of ownWindow; 0 on success, 1 on failure (logged at debug level).
    long CreateNavigation(HWND ownWindow, IDtmContainerControl* self);
    // Marks the screen shown (the control's _CurrentModule) in the menu.
    void SetCurrentModule(IDtmContainerControl* self);
    // The user picked the entry of key (a use case name).
    void ChangeDialogView(const std::wstring& key, IDtmContainerControl* self);
    void UnInitialize();

    int _NavigationControlId = kNavigationControlId;
    CComPtr<IDtmNavigation> _DtmNavigation;
    CWnd* _NavigationControl = nullptr;

private:
    void RedrawMenu();

    DtmGuiControl& m_control;
};

}  // namespace DtmLib
