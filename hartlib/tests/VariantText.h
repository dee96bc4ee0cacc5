/*
 * Turns VARIANT values and byte vectors into text that a test can compare with a literal, and lets
 * tests skip where variants cannot be coerced. Show puts the type before the value, so a 3 held as
 * I2 and a 3 held as I4 give different texts.
 */
#pragma once
// Short readable forms of values and byte vectors for test expectations.

#include "platform/automation/Variant.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace wren::test {

// "UI1 3", "I4 -2", "R4 0x3F800000", "BSTR 'AB'", "EMPTY".
inline std::string Show(const VARIANT& v)
{
    char buf[64];
    switch (v.vt) {
    case VT_EMPTY: return "EMPTY";
    case VT_UI1: std::snprintf(buf, sizeof buf, "UI1 %u", v.bVal); break;
    case VT_I2: std::snprintf(buf, sizeof buf, "I2 %d", v.iVal); break;
    case VT_UI2: std::snprintf(buf, sizeof buf, "UI2 %u", v.uiVal); break;
    case VT_I4: std::snprintf(buf, sizeof buf, "I4 %d", v.lVal); break;
    case VT_UI4: std::snprintf(buf, sizeof buf, "UI4 %u", v.ulVal); break;
    case VT_INT: std::snprintf(buf, sizeof buf, "INT %d", v.intVal); break;
    case VT_BOOL: std::snprintf(buf, sizeof buf, "BOOL %d", v.boolVal); break;
    case VT_I8: std::snprintf(buf, sizeof buf, "I8 %lld", static_cast<long long>(v.llVal)); break;
    case VT_UI8: std::snprintf(buf, sizeof buf, "UI8 %llu", static_cast<unsigned long long>(v.ullVal)); break;
    case VT_R4: {
        // Printed as the bit pattern, so decimal rounding cannot hide a difference: 0.0f gives
        // 0x00000000 and -0.0f gives 0x80000000.
        std::uint32_t bits = 0;
        std::memcpy(&bits, &v.fltVal, sizeof bits);
        std::snprintf(buf, sizeof buf, "R4 0x%08X", bits);
        break;
    }
    case VT_BSTR: {
        std::string text = "BSTR '";
        // A null BSTR prints as '', the same as an empty one.
        if (v.bstrVal != nullptr) {
            for (UINT i = 0; i < SysStringLen(v.bstrVal); ++i) {
                const wchar_t c = v.bstrVal[i];
                if (c >= 0x20 && c < 0x7F) {
                    text.push_back(static_cast<char>(c));
                } else {
                    std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(c));
                    text += buf;
                }
            }
        }
        return text + "'";
    }
    // Other types show their number without the value: any VT_R8 gives "vt 5".
    default: std::snprintf(buf, sizeof buf, "vt %u", v.vt); break;
    }
    return buf;
}

// "12 34 FF".
inline std::string Hex(const std::vector<unsigned char>& bytes)
{
    std::string text;
    char buf[4];
    for (unsigned char b : bytes) {
        std::snprintf(buf, sizeof buf, "%02X", b);
        if (!text.empty()) {
            text.push_back(' ');
        }
        text += buf;
    }
    return text;
}

}  // namespace wren::test

namespace wren::test {

// False while the platform has no VariantChangeType yet; the tests that coerce values skip.
inline bool HasVariantConversion()
{
    VARIANT probe;
    VariantInit(&probe);
    probe.vt = VT_I4;
    probe.lVal = 1;
    VARIANT converted;
    VariantInit(&converted);
    const HRESULT hr = VariantChangeType(&converted, &probe, 0, VT_I2);
    VariantClear(&converted);
    // Any other failure counts as present, so the tests run and show it.
    return hr != E_NOTIMPL;
}

}  // namespace wren::test

// A macro because GTEST_SKIP returns from the function it stands in; inside a helper it would
// leave only the helper.
#define SKIP_WITHOUT_VARIANT_CONVERSION()          \
    if (!::wren::test::HasVariantConversion()) {   \
        GTEST_SKIP() << "needs VariantChangeType"; \
    }
