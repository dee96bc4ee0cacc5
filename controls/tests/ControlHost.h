#pragma once
// Test helpers for the control library's classes as a container holds them: the library loaded
// and registered, a control made by its ProgID in a host window (new, or loaded from stream
// bytes), and its stream saved.

#include "platform/atl/AtlHost.h"
#include "platform/loader/Loader.h"
#include "platform/persist/ControlPropertyStream.h"
#include "platform/persist/MemoryStream.h"
#include "platform/persist/Persist.h"
#include "platform/tests/PersistTestSupport.h"
#include "testsupport/HResultChecks.h"

#include <string>
#include <vector>

namespace wren::test {

// Loads the control library and registers its classes (in the test's registry).
inline void RegisterControlsLibrary()
{
    EXPECT_TRUE(AtlAxWinInit());
    HMODULE module = LoadLibrary(L"" WREN_CONTROLS_LIBRARY);
    ASSERT_NE(module, nullptr);
    const auto registerServer = reinterpret_cast<HRESULT (*)()>(GetProcAddress(module, "DllRegisterServer"));
    ASSERT_NE(registerServer, nullptr);
    ASSERT_OK(registerServer());
}

// A host window in parent at place with the control of progId in it; saved: its stream bytes.
inline HWND HostControl(HWND parent, RECT place, const wchar_t* progId, const std::vector<BYTE>* saved,
                        IUnknown** control)
{
    CAxWindow window;
    HWND host = window.Create(parent, place, nullptr, WS_CHILD | WS_VISIBLE, 0, 100);
    CComPtr<IStream> stream;
    if (saved != nullptr) {
        EXPECT_OK(CreateStreamOnBytes(*saved, &stream));
    }
    EXPECT_OK(AtlAxCreateControlEx(progId, host, stream, nullptr, control));
    return host;
}

inline std::vector<BYTE> StreamBytes(const ControlPropertySet& set)
{
    CComPtr<IStream> stream;
    EXPECT_OK(CreateStreamOnBytes({}, &stream));
    EXPECT_OK(SaveControlProperties(stream, set));
    std::vector<BYTE> bytes;
    EXPECT_OK(GetStreamBytes(stream, &bytes));
    return bytes;
}

}  // namespace wren::test
