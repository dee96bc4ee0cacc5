// Stands in for CoCreateInstance until the activation module is linked into the platform library:
// the activation module's definition replaces this weak one. Remove this file once it is there.
#include "platform/com/ComPtr.h"

__attribute__((weak)) HRESULT CoCreateInstance(REFCLSID, IUnknown*, DWORD, REFIID, void** ppv)
{
    if (ppv != nullptr) *ppv = nullptr;
    return REGDB_E_CLASSNOTREG;
}
