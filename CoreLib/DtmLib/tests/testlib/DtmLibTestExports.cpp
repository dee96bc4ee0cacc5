// A test library whose exports the DtmLib tests bind by name.

#include "DtmLib/util/util.h"

extern "C" {

WREN_EXPORT int DtmLibTestAnswer() { return 42; }

// An export whose name holds a point, as in the qualified name "Module.dll.Func".
WREN_EXPORT int DtmLibTestDottedExport() __asm__("dll.Func");
int DtmLibTestDottedExport() { return 7; }

WREN_EXPORT const DtmLib::RuntimeClassRecord* GetDtmRuntimeClass(std::wstring screenName)
{
    static const DtmLib::RuntimeClassRecord kTab{nullptr, 9794};
    return screenName == L"Tab" ? &kTab : nullptr;
}
}
