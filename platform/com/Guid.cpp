/*
 * Converts GUIDs to and from text, generates random ones and provides the task allocator. Text
 * conversion goes through GuidToString and GuidFromString, around which the API functions put
 * their own rules for braces, null arguments and error codes. Strings returned through a pointer
 * come from CoTaskMemAlloc, and the caller must free them with CoTaskMemFree or RpcStringFree.
 */
#include "platform/com/Guid.h"

#include <pthread.h>
#include <sys/random.h>
#include <uuid/uuid.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>

std::wstring GuidToString(REFGUID g, bool braces)
{
    static constexpr wchar_t kHex[] = L"0123456789ABCDEF";
    std::wstring text;
    // Room for 32 digits, 4 dashes and 2 braces.
    text.reserve(38);
    // Writes the highest digit first and keeps leading zeros: put(0x1A, 4) shifts by 12, 8, 4 and
    // 0 and gives 001A.
    const auto put = [&](std::uint64_t value, int digits) {
        for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) text.push_back(kHex[(value >> shift) & 0xF]);
    };
    if (braces) text.push_back(L'{');
    put(g.Data1, 8);
    text.push_back(L'-');
    put(g.Data2, 4);
    text.push_back(L'-');
    put(g.Data3, 4);
    text.push_back(L'-');
    put(g.Data4[0], 2);
    put(g.Data4[1], 2);
    text.push_back(L'-');
    for (int i = 2; i < 8; ++i) put(g.Data4[i], 2);
    if (braces) text.push_back(L'}');
    return text;
}

// Accepts 36 characters, or 38 with both braces, in either letter case. The output is written only
// after every character has passed, so a failure leaves it unchanged.
bool GuidFromString(std::wstring_view s, GUID* guid)
{
    if (guid == nullptr) {
        return false;
    }
    if (s.size() == 38) {
        if (s.front() != L'{' || s.back() != L'}') {
            return false;
        }
        s = s.substr(1, 36);
    }
    if (s.size() != 36) {
        return false;
    }
    std::string narrow(36, '\0');
    for (std::size_t i = 0; i < 36; ++i) {
        const wchar_t c = s[i];
        const bool dash = (i == 8 || i == 13 || i == 18 || i == 23);
        // The range test must come before the narrowing: U+0141 would otherwise shrink to 0x41 and
        // pass as the digit A.
        if (dash ? c != L'-' : (c > 0x7f || wren::detail::HexDigit(static_cast<char>(c)) < 0)) {
            return false;
        }
        narrow[i] = static_cast<char>(c);
    }
    *guid = GuidFromLiteral(narrow);
    return true;
}

namespace {
// Copies the terminator as well. Returns null when allocation fails, which each caller turns into
// its own error code.
LPOLESTR TaskString(const std::wstring& s)
{
    auto* p = static_cast<LPOLESTR>(CoTaskMemAlloc((s.size() + 1) * sizeof(OLECHAR)));
    if (p != nullptr) {
        std::wmemcpy(p, s.c_str(), s.size() + 1);
    }
    return p;
}
}  // namespace

HRESULT StringFromCLSID(REFCLSID clsid, LPOLESTR* text)
{
    if (text == nullptr) {
        return E_INVALIDARG;
    }
    *text = TaskString(GuidToString(clsid, true));
    return *text ? S_OK : E_OUTOFMEMORY;
}

HRESULT StringFromIID(REFIID iid, LPOLESTR* text) { return StringFromCLSID(iid, text); }

int StringFromGUID2(REFGUID guid, LPOLESTR buffer, int cchMax)
{
    const std::wstring s = GuidToString(guid, true);
    // The count includes the terminator, so the buffer needs 39 characters; with 38 nothing is
    // written and the result is 0.
    if (buffer == nullptr || cchMax < static_cast<int>(s.size() + 1)) {
        return 0;
    }
    std::wmemcpy(buffer, s.c_str(), s.size() + 1);
    return static_cast<int>(s.size() + 1);
}

HRESULT CLSIDFromString(LPCOLESTR text, LPCLSID clsid)
{
    if (clsid == nullptr) {
        return E_INVALIDARG;
    }
    // Null text is not an error here: it yields the null CLSID.
    if (text == nullptr) {
        *clsid = CLSID_NULL;
        return S_OK;
    }
    std::wstring_view s(text);
    // The length test rejects the form without braces, which GuidFromString alone would accept.
    if (s.size() != 38 || !GuidFromString(s, clsid)) {
        *clsid = CLSID_NULL;
        return CO_E_CLASSSTRING;
    }
    return S_OK;
}

HRESULT IIDFromString(LPCOLESTR text, IID* iid)
{
    const HRESULT hr = CLSIDFromString(text, iid);
    return hr == CO_E_CLASSSTRING ? E_INVALIDARG : hr;
}

HRESULT CoCreateGuid(GUID* guid)
{
    if (guid == nullptr) {
        return E_INVALIDARG;
    }
    // A random (version 4) UUID from the kernel's generator, taken sixteen at a time per thread:
    // a call into the kernel costs more than the rest of a transaction's GUIDs.
    struct RandomBytes {
        unsigned char bytes[256];
        // Starts as if used up, so a thread's first call fills the buffer.
        std::size_t used = sizeof bytes;
    };
    // One buffer per thread needs no lock. After a fork only the forking thread exists in the
    // child, so resetting that thread's buffer is enough.
    static thread_local RandomBytes random;
    // A child process must not hand out its parent's bytes again.
    static const int forkHandler = pthread_atfork(nullptr, nullptr, [] { random.used = sizeof random.bytes; });
    (void)forkHandler;
    uuid_t raw;
    // At 240 used bytes the last sixteen still fit; at 256 a refill is due. If it fails or comes
    // back short, the position stays put and the next test falls through to uuid_generate_random.
    if (random.used + sizeof raw > sizeof random.bytes &&
        getrandom(random.bytes, sizeof random.bytes, 0) == static_cast<ssize_t>(sizeof random.bytes)) {
        random.used = 0;
    }
    if (random.used + sizeof raw <= sizeof random.bytes) {
        std::memcpy(raw, random.bytes + random.used, sizeof raw);
        std::memset(random.bytes + random.used, 0, sizeof raw);  // each value is handed out once
        random.used += sizeof raw;
        // The top four bits of byte 6 carry the version and the top two of byte 8 the variant:
        // 0xAB becomes 0x4B, and 0xFF becomes 0xBF. The fallback sets these bits itself.
        raw[6] = static_cast<unsigned char>((raw[6] & 0x0F) | 0x40);
        raw[8] = static_cast<unsigned char>((raw[8] & 0x3F) | 0x80);
    } else {
        uuid_generate_random(raw);
    }
    // Shifts read the bytes highest first on any machine, so 12 34 56 78 becomes 0x12345678 and
    // prints in the same order.
    guid->Data1 = (DWORD(raw[0]) << 24) | (DWORD(raw[1]) << 16) | (DWORD(raw[2]) << 8) | raw[3];
    guid->Data2 = static_cast<WORD>((raw[4] << 8) | raw[5]);
    guid->Data3 = static_cast<WORD>((raw[6] << 8) | raw[7]);
    std::memcpy(guid->Data4, raw + 8, 8);
    return S_OK;
}

RPC_STATUS UuidCreate(UUID* uuid) { return SUCCEEDED(CoCreateGuid(uuid)) ? RPC_S_OK : RPC_S_INVALID_STRING_UUID; }

RPC_STATUS UuidToString(const UUID* uuid, LPOLESTR* text)
{
    if (uuid == nullptr || text == nullptr) {
        return RPC_S_INVALID_STRING_UUID;
    }
    std::wstring s = GuidToString(*uuid, false);
    // This form is lower case without braces, unlike StringFromCLSID's.
    for (auto& c : s) {
        c = static_cast<wchar_t>(std::towlower(c));
    }
    *text = TaskString(s);
    return *text ? RPC_S_OK : RPC_S_INVALID_STRING_UUID;
}

RPC_STATUS UuidFromString(LPCOLESTR text, UUID* uuid)
{
    if (text == nullptr || uuid == nullptr) {
        return RPC_S_INVALID_STRING_UUID;
    }
    std::wstring_view s(text);
    // Only the form without braces is accepted here, and null text is an error, unlike in
    // CLSIDFromString.
    return (s.size() == 36 && GuidFromString(s, uuid)) ? RPC_S_OK : RPC_S_INVALID_STRING_UUID;
}

// Clearing the caller's pointer makes a second call harmless, since freeing null does nothing.
RPC_STATUS RpcStringFree(LPOLESTR* text)
{
    if (text != nullptr) {
        CoTaskMemFree(*text);
        *text = nullptr;
    }
    return RPC_S_OK;
}

// A zero size asks for one byte, so a null result can only mean failure.
void* CoTaskMemAlloc(SIZE_T size) { return std::malloc(size == 0 ? 1 : size); }
// With size zero, realloc could free the block and return null; asking for one byte keeps a valid
// block.
void* CoTaskMemRealloc(void* p, SIZE_T size) { return std::realloc(p, size == 0 ? 1 : size); }
void CoTaskMemFree(void* p) { std::free(p); }
