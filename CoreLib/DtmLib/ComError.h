#pragma once
// Raising the COM error exception (_com_error) for a failed HRESULT inside DtmLib.

#include "platform/com/HResult.h"

namespace DtmLib {

[[noreturn]] void ThrowComError(HRESULT hr);

inline void ThrowIfFailed(HRESULT hr)
{
    if (FAILED(hr)) {
        ThrowComError(hr);
    }
}

}  // namespace DtmLib
