#pragma once
// What the test library libWrenTestLib.so serves, shared with the tests that load it.

#include "platform/com/Unknown.h"

#include <string>

DECLARE_IID(IWrenTestWidget, "6A1F3C52-7E0B-4B8D-9C21-3D54E6F7A801");
struct IWrenTestWidget : IUnknown {
    STDMETHOD(GetAnswer)(LONG* answer) PURE;
    // The thread the call runs on.
    STDMETHOD(ThreadOfCall)(DWORD* thread) PURE;

protected:
    ~IWrenTestWidget() = default;
};

DECLARE_CLSID(WrenTestWidget, "6A1F3C52-7E0B-4B8D-9C21-3D54E6F7A802");
inline constexpr GUID CATID_WrenTestCategory = GuidFromLiteral("6A1F3C52-7E0B-4B8D-9C21-3D54E6F7A803");

inline constexpr const wchar_t* kWrenTestWidgetProgId = L"WrenTestLib.Widget.1";
inline constexpr const wchar_t* kWrenTestWidgetVersionIndependentProgId = L"WrenTestLib.Widget";
inline constexpr const wchar_t* kWrenTestWidgetDescription = L"Widget Class";
inline constexpr const wchar_t* kWrenTestCategoryName = L"Wren Test Category";
inline constexpr LONG kWrenTestWidgetAnswer = 42;

// Exports bound by name.
using WrenTestLibAddFunction = int (*)(int, int);
// The run-time class the library defines ("CWrenTestShape", derived from CObject).

#ifdef WREN_TEST_LIBRARY_DIR
// Where the tests find the test libraries: the output folder.
inline const std::wstring kLibraryDir = L"" WREN_TEST_LIBRARY_DIR;
#endif
