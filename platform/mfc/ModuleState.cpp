/*
 * Holds one atomic module handle behind both the resource and the instance getter, so setting the
 * resource handle also changes what AfxGetInstanceHandle returns.
 */
#include "platform/mfc/ModuleState.h"

#include <atomic>

// Empty, as only its address matters: the three getters return the same object.
struct AFX_MODULE_STATE {};

namespace {

std::atomic<HINSTANCE> g_resourceHandle{nullptr};
AFX_MODULE_STATE g_moduleState;

}  // namespace

HINSTANCE AfxGetResourceHandle() { return g_resourceHandle.load(); }
void AfxSetResourceHandle(HINSTANCE instance) { g_resourceHandle.store(instance); }
HINSTANCE AfxGetInstanceHandle() { return g_resourceHandle.load(); }
AFX_MODULE_STATE* AfxGetStaticModuleState() { return &g_moduleState; }
AFX_MODULE_STATE* AfxGetModuleState() { return &g_moduleState; }
AFX_MODULE_STATE* AfxGetAppModuleState() { return &g_moduleState; }
