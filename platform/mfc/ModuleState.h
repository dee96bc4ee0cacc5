#pragma once
// The module state of the MFC layer: the module whose resources the layer loads (dialog templates
// of pages and dialogs, strings of CString::LoadString). A library sets it once while it starts
// (AfxSetResourceHandle with its own module); there is one per process. AFX_MANAGE_STATE, which
// switches between the states of several MFC libraries on Windows, does nothing here: a template
// names its module explicitly where more than one library has resources.
//
// Any thread.

#include "platform/com/WinTypes.h"

struct AFX_MODULE_STATE;

// Null (the program) until a library sets it.
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE instance);
HINSTANCE AfxGetInstanceHandle();
AFX_MODULE_STATE* AfxGetStaticModuleState();
AFX_MODULE_STATE* AfxGetModuleState();
AFX_MODULE_STATE* AfxGetAppModuleState();

#define AFX_MANAGE_STATE(state) static_cast<void>(state)
