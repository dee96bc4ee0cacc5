/*
 * Implements Windows-style process and environment calls on top of POSIX ones, converting between
 * wide strings and UTF-8 at the boundary. Both GetEnvironmentVariableW and
 * ExpandEnvironmentStringsW read through wren::GetEnvironmentText, which shares one process-wide
 * mutex with SetEnvironmentVariableW. That mutex is not recursive, so none of these may be called
 * while it is held. Ending a host goes through a hook kept per thread and falls back to ending the
 * process.
 */
#include "platform/threading/Process.h"

#include "platform/text/Utf8.h"

#include <unistd.h>
#include <climits>
#include <cstdlib>
#include <cwchar>
#include <mutex>

namespace {

std::mutex& EnvironmentMutex()
{
    // Allocated once and never destroyed, so code running during static destruction can still lock
    // it.
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}

HANDLE CurrentProcessPseudoHandle() { return reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1)); }

// Copies text with its terminator when it fits; the Windows length convention.
DWORD CopyOut(const std::wstring& text, LPWSTR buffer, DWORD size)
{
    const auto needed = static_cast<DWORD>(text.size() + 1);
    // For "abc" needed is 4: a size of 3 returns 4 and leaves the buffer untouched, a size of 4
    // copies and returns 3. A result below size therefore means the text was copied.
    if (buffer == nullptr || size < needed) {
        return needed;
    }
    std::wmemcpy(buffer, text.c_str(), needed);
    return needed - 1;
}

}  // namespace

DWORD GetCurrentProcessId() { return static_cast<DWORD>(::getpid()); }

HANDLE GetCurrentProcess() { return CurrentProcessPseudoHandle(); }

BOOL TerminateProcess(HANDLE hProcess, UINT uExitCode)
{
    if (hProcess != CurrentProcessPseudoHandle()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    ::_exit(static_cast<int>(uExitCode));
}

namespace {
thread_local wren::HostEndHook t_hostEndHook;
}

void wren::SetHostEndHook(HostEndHook hook) { t_hostEndHook = std::move(hook); }

void wren::EndHost(UINT exitCode)
{
    // TerminateProcess does not return for the pseudo handle, so the hook below is never empty.
    if (!t_hostEndHook) TerminateProcess(GetCurrentProcess(), exitCode);
    // A copy: the hook may remove itself.
    const HostEndHook hook = t_hostEndHook;
    hook(exitCode);
}

std::optional<std::wstring> wren::GetEnvironmentText(const std::wstring& name)
{
    if (name.empty() || name.find(L'=') != std::wstring::npos) {
        return std::nullopt;
    }
    const std::string key = utf8::FromWide(name);
    // Held until the value is converted: getenv returns a pointer into the environment, which a
    // concurrent setenv or unsetenv could invalidate.
    std::lock_guard<std::mutex> lock(EnvironmentMutex());
    const char* value = std::getenv(key.c_str());
    if (value == nullptr) {
        return std::nullopt;
    }
    return utf8::ToWide(value);
}

DWORD GetEnvironmentVariableW(LPCWSTR lpName, LPWSTR lpBuffer, DWORD nSize)
{
    if (lpName == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::optional<std::wstring> value = wren::GetEnvironmentText(lpName);
    if (!value) {
        SetLastError(ERROR_ENVVAR_NOT_FOUND);
        return 0;
    }
    // An empty value that fits also returns 0, so the cleared last error is what tells it from a
    // failure.
    SetLastError(ERROR_SUCCESS);
    return CopyOut(*value, lpBuffer, nSize);
}

BOOL SetEnvironmentVariableW(LPCWSTR lpName, LPCWSTR lpValue)
{
    if (lpName == nullptr || *lpName == L'\0' || std::wcschr(lpName, L'=') != nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string key = wren::utf8::FromWide(lpName);
    std::lock_guard<std::mutex> lock(EnvironmentMutex());
    const int r =
        lpValue == nullptr ? ::unsetenv(key.c_str()) : ::setenv(key.c_str(), wren::utf8::FromWide(lpValue).c_str(), 1);
    if (r != 0) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    return TRUE;
}

DWORD ExpandEnvironmentStringsW(LPCWSTR lpSrc, LPWSTR lpDst, DWORD nSize)
{
    if (lpSrc == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::wstring source(lpSrc);
    std::wstring out;
    std::size_t i = 0;
    while (i < source.size()) {
        const std::size_t open = source.find(L'%', i);
        if (open == std::wstring::npos) {
            out.append(source, i, std::wstring::npos);
            break;
        }
        out.append(source, i, open - i);
        const std::size_t close = source.find(L'%', open + 1);
        if (close == std::wstring::npos) {
            out.append(source, open, std::wstring::npos);
            break;
        }
        const std::optional<std::wstring> value = wren::GetEnvironmentText(source.substr(open + 1, close - open - 1));
        if (value) {
            out += *value;
            i = close + 1;
        } else {
            // Unknown: the first '%' stays, and the second may open the next name.
            out.append(source, open, close - open);
            // Still moves forward, since close lies beyond open. With only B set, to "x", "%A%B%"
            // first yields "%A", then resumes at the second '%' and reads B, giving "%Ax".
            i = close;
        }
    }
    const auto needed = static_cast<DWORD>(out.size() + 1);
    if (lpDst != nullptr && nSize >= needed) {
        std::wmemcpy(lpDst, out.c_str(), needed);
    }
    return needed;
}

std::wstring wren::GetExecutablePath()
{
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) {
        return std::wstring();
    }
    // readlink writes no terminator, so the length has to come from n.
    return utf8::ToWide(std::string_view(path, static_cast<std::size_t>(n)));
}

std::wstring wren::GetExecutableName()
{
    const std::wstring path = GetExecutablePath();
    const std::size_t slash = path.rfind(L'/');
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}
