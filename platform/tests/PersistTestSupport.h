#pragma once
// The bytes a control saves of itself through IPersistStreamInit, as a container stores them.

#include "platform/persist/MemoryStream.h"
#include "platform/persist/Persist.h"
#include "testsupport/HResultChecks.h"

#include <vector>

namespace wren::test {

inline std::vector<BYTE> SavedStream(IUnknown* control)
{
    CComPtr<IPersistStreamInit> persist;
    EXPECT_OK(control->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&persist)));
    CComPtr<IStream> stream;
    EXPECT_OK(CreateStreamOnBytes({}, &stream));
    if (persist) {
        EXPECT_OK(persist->Save(stream, TRUE));
    }
    std::vector<BYTE> bytes;
    EXPECT_OK(GetStreamBytes(stream, &bytes));
    return bytes;
}

}  // namespace wren::test
