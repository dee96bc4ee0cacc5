// String resources: blocks of sixteen UTF-16LE strings, each preceded by its length in code units;
// string n lies in block n / 16 + 1 at place n % 16.

#include "platform/resources/ResourceModule.h"
#include "platform/resources/ResourceText.h"

#include <map>
#include <mutex>
#include <utility>

namespace {

// The strings handed out by pointer (cchBufferMax 0), kept for the life of the process as the
// resource data is.
struct StringCache {
    std::mutex mutex;
    std::map<std::pair<HINSTANCE, UINT>, std::wstring> strings;
};

StringCache& LoadedStrings()
{
    static auto* cache = new StringCache;
    return *cache;
}

// The string, or false when the module has no such string (the block's slot is empty).
bool FindString(HINSTANCE instance, UINT id, std::wstring* text)
{
    const WORD block = static_cast<WORD>((id >> 4) + 1);
    HRSRC resource = FindResourceW(instance, MAKEINTRESOURCEW(block), RT_STRING);
    if (resource == nullptr) {
        wren::rt::SetResourceFailure(L"no string " + std::to_wstring(id) + L": " + wren::LastResourceFailure());
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return false;
    }
    const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(instance, resource)));
    const std::size_t size = SizeofResource(instance, resource);
    std::size_t at = 0;
    for (UINT slot = 0; slot < 16; ++slot) {
        if (at + 2 > size) {
            break;  // a short block holds no more strings
        }
        const WORD length = wren::rt::ReadResourceWord(data, at);
        at += 2;
        if (at + 2 * static_cast<std::size_t>(length) > size) {
            break;
        }
        if (slot == (id & 15)) {
            if (length == 0) {
                break;
            }
            *text = wren::rt::WideFromUtf16Le(data + at, length);
            return true;
        }
        at += 2 * static_cast<std::size_t>(length);
    }
    wren::rt::SetResourceFailure(L"no string " + std::to_wstring(id) + L" in its block");
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return false;
}

}  // namespace

int LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, int cchBufferMax)
{
    if (lpBuffer == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::wstring text;
    if (!FindString(hInstance, uID, &text)) {
        if (cchBufferMax > 0) {
            lpBuffer[0] = L'\0';
        }
        return 0;
    }
    if (cchBufferMax == 0) {
        StringCache& cache = LoadedStrings();
        std::lock_guard<std::mutex> lock(cache.mutex);
        const std::wstring& kept = cache.strings.emplace(std::make_pair(hInstance, uID), text).first->second;
        *reinterpret_cast<LPCWSTR*>(lpBuffer) = kept.c_str();
        return static_cast<int>(kept.size());
    }
    if (cchBufferMax < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const int copied = std::min(static_cast<int>(text.size()), cchBufferMax - 1);
    text.copy(lpBuffer, static_cast<std::size_t>(copied));
    lpBuffer[copied] = L'\0';
    return copied;
}
