#pragma once
// By-reference VARIANTs for tests of what a callee keeps of them.

#include "platform/automation/Variant.h"

namespace wren::test {

// A VT_BYREF | VT_I4 VARIANT that points to the caller's variable.
inline VARIANT ReferenceTo(LONG* variable)
{
    VARIANT reference;
    VariantInit(&reference);
    reference.vt = VT_BYREF | VT_I4;
    reference.plVal = variable;
    return reference;
}

}  // namespace wren::test
