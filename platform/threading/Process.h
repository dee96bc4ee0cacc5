#pragma once
// The current process: its id, its executable, its environment, its end. Any thread.

#include "platform/threading/SystemErrors.h"

#include <functional>
#include <optional>
#include <string>

DWORD GetCurrentProcessId();
// The pseudo handle of the current process ((HANDLE)-1), accepted by TerminateProcess and
// DuplicateHandle.
HANDLE GetCurrentProcess();
// Ends the current process at once with the exit code (no destructors, no atexit handlers).
// Other process handles: FALSE with ERROR_INVALID_HANDLE.
BOOL TerminateProcess(HANDLE hProcess, UINT uExitCode);

// Environment variables of the process. Calls through these functions are serialised, also with
// each other's readers; code that calls getenv/setenv directly is not.
// GetEnvironmentVariableW: the length without the terminator when the value fits, else the size
// needed with the terminator; 0 with ERROR_ENVVAR_NOT_FOUND when not set.
DWORD GetEnvironmentVariableW(LPCWSTR lpName, LPWSTR lpBuffer, DWORD nSize);
// A null value removes the variable. A name that is empty or holds '=' is refused.
BOOL SetEnvironmentVariableW(LPCWSTR lpName, LPCWSTR lpValue);
// Replaces each %NAME% of a set variable by its value; unknown names stay as written. Returns
// the size needed with the terminator (copied when nSize suffices), 0 on bad arguments.
DWORD ExpandEnvironmentStringsW(LPCWSTR lpSrc, LPWSTR lpDst, DWORD nSize);

inline DWORD GetEnvironmentVariable(LPCWSTR name, LPWSTR buffer, DWORD size)
{
    return GetEnvironmentVariableW(name, buffer, size);
}
inline BOOL SetEnvironmentVariable(LPCWSTR name, LPCWSTR value) { return SetEnvironmentVariableW(name, value); }
inline DWORD ExpandEnvironmentStrings(LPCWSTR source, LPWSTR destination, DWORD size)
{
    return ExpandEnvironmentStringsW(source, destination, size);
}

namespace wren {

// The value of an environment variable, or nothing when it is not set.
std::optional<std::wstring> GetEnvironmentText(const std::wstring& name);
// The absolute path of the running executable ("/opt/wren/bin/wren-frame"); empty if unknown.
std::wstring GetExecutablePath();
// Its file name ("wren-frame").
std::wstring GetExecutableName();

// A method host that runs on a thread of another program's process ends through a hook it sets on
// its thread, so that ending the host does not end that program. EndHost calls the calling thread's
// hook with the exit code and returns; on a thread without a hook it ends the process.
using HostEndHook = std::function<void(UINT exitCode)>;
void SetHostEndHook(HostEndHook hook);  // an empty hook removes it
void EndHost(UINT exitCode);

}  // namespace wren
