#pragma once
// Internal to platform/controls: how a combo box and its "ComboLBox" list speak. The combo box
// creates the list with its own window as the creation parameter; the list then sends it
// kComboListChosen (wParam: the item, -1 for none; lParam: TRUE when the choice ends the drop-down,
// as a click does, FALSE for a key that only moves the selection). Window's thread only.

#include "platform/controls/ControlSupport.h"

namespace wren::controls {

constexpr UINT kComboListChosen = WM_USER + 0x7F01;

}  // namespace wren::controls
