#pragma once
// The process's ActiveX container for the screens and wizards that the GUI objects open: the host
// window class, the dialog manager's site factory for controls of page templates and the factory
// of CWnd::CreateControl (the launch buttons and alert controls that pages create themselves).

namespace DtmLib {

// Sets the container up once per process; a factory that the process installed already stays.
// User-interface thread.
void EnableControlContainer();

}  // namespace DtmLib
