#pragma once
// Internal to the dialog manager: the state it keeps per dialog and the helpers its sources share.
// Window's thread only.

#include "platform/dialogs/DialogTemplate.h"
#include "platform/windows/WindowObject.h"

#include <memory>
#include <string>
#include <vector>

namespace wren::dialogs {

// What the dialog manager knows of a dialog it made (attached to the dialog's window).
struct DialogState : WindowExtension {
    ~DialogState() override;

    HINSTANCE instance = nullptr;
    HFONT font = nullptr;     // WM_GETFONT
    HFONT ownFont = nullptr;  // made from the template, deleted with the dialog
    SIZE baseUnits{};
    WORD defaultId = 0;  // DM_GETDEFID, 0 for none
    bool modal = false;
    bool ended = false;
    INT_PTR result = 0;
    HWND disabledOwner = nullptr;  // the owner a modal dialog disabled
    HWND savedFocus = nullptr;     // the focus when the dialog was last deactivated
};

std::shared_ptr<DialogState> StateOf(HWND dialog);
// At WM_NCCREATE: attaches the state of the dialog this thread is creating (DialogCreate.cpp).
void AttachCreatingState(HWND dialog, const CREATESTRUCTW* create);

// Creates a dialog from a resource template (its RT_DLGINIT data goes to its ActiveX sites) or
// from a template in memory with the initialisation data given. A modal dialog is created hidden.
HWND CreateFromResource(HINSTANCE instance, LPCWSTR name, HWND parent, DLGPROC proc, LPARAM param, bool modal);
HWND CreateFromMemory(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, std::span<const BYTE> init, HWND parent,
                      DLGPROC proc, LPARAM param, bool modal);

// The font a template names (null when it names none). The caller deletes it.
HFONT CreateTemplateFont(const DialogTemplateInfo& info);
// Average character width of the alphabet and character height of a font.
SIZE BaseUnitsOfFont(HFONT font);
// Writes a line to the log, once per text.
void LogOnce(const std::wstring& text);

// The dialog's controls in tab order, with the children of visible, enabled WS_EX_CONTROLPARENT
// windows in place of their parent.
std::vector<HWND> DialogControls(HWND dialog);
// Whether the control takes the focus from the dialog manager: visible and enabled itself.
bool IsUsable(HWND control);
// The control of `controls` that is hwnd or holds it (a combo box's edit field), or null.
HWND ControlOf(const std::vector<HWND>& controls, HWND hwnd);
// Moves the focus to a control as the dialog manager does: an edit's text is selected, and the
// default push button follows the focus.
void SetDialogFocus(HWND dialog, HWND control);
// Shows the push button that has the focus as the default one, else the dialog's default button.
void CheckDefaultButton(HWND dialog, HWND focus);

}  // namespace wren::dialogs
