#pragma once
// The hook through which the dialog manager has ActiveX sites hosted: a control of a template whose
// class is a CLSID ("{...}") or a ProgID is handed, with its place and its initialisation data
// (RT_DLGINIT, normally the control's persisted stream under 0x0376), to the factory the ActiveX
// container installs. The factory creates the site's window as a child of the dialog with the id,
// rectangle and styles given, or answers null.
//
// Without a factory, or when it answers null, the dialog gets an empty site in the control's place
// (window class kEmptyActiveXSiteClass, same id and rectangle, so that layout and tab order hold),
// and the log says so once per class.
//
// SetActiveXSiteFactory: any thread (process-wide); the factory runs on the dialog's thread.

#include "platform/dialogs/DialogTemplate.h"

#include <functional>

namespace wren {

struct ActiveXSiteRequest {
    HWND dialog = nullptr;
    HINSTANCE instance = nullptr;  // the module whose template holds the site
    int id = 0;
    std::wstring classText;  // "{XXXXXXXX-...}" or a ProgID, as the template has it
    std::wstring text;
    DWORD style = 0;  // WS_CHILD and the template's styles
    DWORD exStyle = 0;
    RECT rect{};           // pixels, in the dialog's client coordinates
    HFONT font = nullptr;  // the dialog's font
    // The site's initialisation record, when the template has one (message and bytes).
    bool hasInitData = false;
    WORD initMessage = 0;
    std::vector<BYTE> initData;
};

using ActiveXSiteFactory = std::function<HWND(const ActiveXSiteRequest&)>;

// Installs the factory (an empty one removes it); returns the one it replaces.
ActiveXSiteFactory SetActiveXSiteFactory(ActiveXSiteFactory factory);

inline constexpr wchar_t kEmptyActiveXSiteClass[] = L"WrenEmptyActiveXSite";

}  // namespace wren
