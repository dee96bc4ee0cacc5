#pragma once
// GUIDs: the 128-bit identifiers of classes and interfaces, with their text forms.

#include "platform/com/HResult.h"

#include <compare>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

struct GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];

    friend constexpr bool operator==(const GUID& a, const GUID& b)
    {
        if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) {
            return false;
        }
        for (int i = 0; i < 8; ++i) {
            if (a.Data4[i] != b.Data4[i]) {
                return false;
            }
        }
        return true;
    }
    friend constexpr bool operator<(const GUID& a, const GUID& b)
    {
        if (a.Data1 != b.Data1) return a.Data1 < b.Data1;
        if (a.Data2 != b.Data2) return a.Data2 < b.Data2;
        if (a.Data3 != b.Data3) return a.Data3 < b.Data3;
        for (int i = 0; i < 8; ++i) {
            if (a.Data4[i] != b.Data4[i]) return a.Data4[i] < b.Data4[i];
        }
        return false;
    }
};

using IID = GUID;
using CLSID = GUID;
using UUID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;
using LPGUID = GUID*;
using LPCLSID = CLSID*;

namespace wren::detail {
constexpr int HexDigit(char c)
{
    return (c >= '0' && c <= '9')   ? c - '0'
           : (c >= 'a' && c <= 'f') ? c - 'a' + 10
           : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                    : -1;
}
constexpr unsigned long long HexField(std::string_view s, std::size_t pos, std::size_t len)
{
    unsigned long long v = 0;
    for (std::size_t i = 0; i < len; ++i) {
        const int d = HexDigit(s[pos + i]);
        if (d < 0) {
            throw "bad hex digit in GUID literal";  // compile-time error when constant-evaluated
        }
        v = (v << 4) | static_cast<unsigned>(d);
    }
    return v;
}
}  // namespace wren::detail

// A GUID from its text form "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx", with or without braces.
// Usable in constant expressions: a malformed literal does not compile.
constexpr GUID GuidFromLiteral(std::string_view s)
{
    if (!s.empty() && s.front() == '{') {
        s = s.substr(1, s.size() - 2);
    }
    if (s.size() != 36 || s[8] != '-' || s[13] != '-' || s[18] != '-' || s[23] != '-') {
        throw "malformed GUID literal";
    }
    using wren::detail::HexField;
    GUID g{};
    g.Data1 = static_cast<DWORD>(HexField(s, 0, 8));
    g.Data2 = static_cast<WORD>(HexField(s, 9, 4));
    g.Data3 = static_cast<WORD>(HexField(s, 14, 4));
    g.Data4[0] = static_cast<BYTE>(HexField(s, 19, 2));
    g.Data4[1] = static_cast<BYTE>(HexField(s, 21, 2));
    for (int i = 0; i < 6; ++i) {
        g.Data4[2 + i] = static_cast<BYTE>(HexField(s, 24 + 2 * i, 2));
    }
    return g;
}

inline constexpr GUID GUID_NULL{};
inline constexpr IID IID_NULL{};
inline constexpr CLSID CLSID_NULL{};

inline bool IsEqualGUID(REFGUID a, REFGUID b) { return a == b; }
inline bool IsEqualIID(REFIID a, REFIID b) { return a == b; }
inline bool IsEqualCLSID(REFCLSID a, REFCLSID b) { return a == b; }

// The interface identifier of an interface type. DECLARE_IID gives each interface one,
// found by argument-dependent lookup so that interfaces may live in any namespace;
// __uuidof(IFoo) and uuidof<IFoo>() read it. An interface without its own DECLARE_IID
// does not compile rather than borrowing its base's identifier.
template <class I>
constexpr const IID& uuidof()
{
    return WrenIidOf(static_cast<std::remove_cv_t<I>*>(nullptr));
}
#define __uuidof(Type) (::uuidof<Type>())

// Declares IID_<Name> and binds it to the interface type <Name>.
#define DECLARE_IID(Name, text)                                   \
    struct Name;                                                  \
    inline constexpr IID IID_##Name = GuidFromLiteral(text);      \
    template <class WrenT>                                        \
    requires std::is_same_v<WrenT, Name>                          \
    constexpr const IID& WrenIidOf(WrenT*) { return IID_##Name; } \
    static_assert(true, "")

// Declares a class identifier constant.
#define DECLARE_CLSID(Name, text) inline constexpr CLSID CLSID_##Name = GuidFromLiteral(text)

// Text forms.
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case (braces=true), or the same without braces.
std::wstring GuidToString(REFGUID guid, bool braces = true);
// Parses the braced or unbraced form, either case; false on anything else.
bool GuidFromString(std::wstring_view text, GUID* guid);

HRESULT StringFromCLSID(REFCLSID clsid, LPOLESTR* text);  // braced, CoTaskMemAlloc'ed
HRESULT StringFromIID(REFIID iid, LPOLESTR* text);        // braced, CoTaskMemAlloc'ed
int StringFromGUID2(REFGUID guid, LPOLESTR buffer,
                    int cchMax);                         // characters written with the terminator, 0 if too small
HRESULT CLSIDFromString(LPCOLESTR text, LPCLSID clsid);  // braced form; CO_E_CLASSSTRING otherwise
HRESULT IIDFromString(LPCOLESTR text, IID* iid);

// New random GUIDs.
HRESULT CoCreateGuid(GUID* guid);
using RPC_STATUS = long;
constexpr RPC_STATUS RPC_S_OK = 0;
constexpr RPC_STATUS RPC_S_INVALID_STRING_UUID = 1705;
RPC_STATUS UuidCreate(UUID* uuid);
// The lower-case text form without braces ("xxxxxxxx-..."), CoTaskMemAlloc'ed; free with RpcStringFree.
RPC_STATUS UuidToString(const UUID* uuid, LPOLESTR* text);
RPC_STATUS UuidFromString(LPCOLESTR text, UUID* uuid);
RPC_STATUS RpcStringFree(LPOLESTR* text);

// COM task memory.
void* CoTaskMemAlloc(SIZE_T size);
void* CoTaskMemRealloc(void* p, SIZE_T size);
void CoTaskMemFree(void* p);
