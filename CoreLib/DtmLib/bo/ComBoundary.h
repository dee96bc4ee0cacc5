#pragma once
// The business object's interface boundary: no exception leaves one of its COM methods. Called
// inside a catch block, HResultFromCurrentException logs the exception once, under the
// method's scope name, and gives the HRESULT the caller receives: the code of a _com_error,
// E_OUTOFMEMORY, E_FAIL for another standard exception, E_UNEXPECTED for anything else.
//
// Any thread.

#include "platform/com/HResult.h"

namespace DtmLib {

HRESULT HResultFromCurrentException(const char* scope) noexcept;

}  // namespace DtmLib
