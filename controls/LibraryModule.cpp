/*
 * Finds the module by asking which loaded one contains the address of a static defined here,
 * without adding a reference.
 */
#include "controls/LibraryModule.h"

HINSTANCE ControlsLibraryInstance()
{
    HMODULE module = nullptr;
    static const int anchor = 0;
    GetModuleHandleEx(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                      reinterpret_cast<LPCWSTR>(&anchor), &module);
    return module;
}
