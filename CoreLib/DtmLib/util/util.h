#pragma once
// Free utility functions of the DTM: small text files, safe arrays and strings, binding of
// configured functions to exports of a module, a waiting call that keeps window messages
// flowing, numbers in the user's locale, FDT type names, GUID texts and the DTM's own
// invoke ids. None of them keeps state between calls; all are reentrant.
//
// The process's ANSI code page is UTF-8 on this platform (wren::utf8 stands where Windows
// code converts through CP_ACP).

#include "platform/automation/ComSupport.h"
#include "platform/automation/SafeArray.h"
#include "platform/com/Guid.h"
#include "platform/mfc/CString.h"

#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <vector>

struct CRuntimeClass;

namespace DtmLib {

// Files.
// Reads the whole file and converts it from the ANSI code page (UTF-8; malformed sequences
// become U+FFFD), up to its first zero byte.
// A file that cannot be opened, is no regular file (a folder, a pipe that may never end) or is
// larger than kMaxDataFileBytes is logged at ERROR and gives false, text unchanged.
bool ReadFileToString(const std::wstring& path, std::wstring& text);
// The largest data file read whole: 16 MiB, sixty times the largest the DTM ships.
inline constexpr std::uintmax_t kMaxDataFileBytes = 16 * 1024 * 1024;
// Creates or truncates the file and writes the first text.size() bytes of the UTF-16LE
// form of text ("TRUE" gives 54 00 52 00). False when the file cannot be created or written.
bool WriteStringToFile(const std::wstring& path, const std::wstring& text);

// Arrays and strings.
// Appends the first cElements bytes of the array's data (the element size is not looked
// at). False for a null array or one whose data cannot be reached.
bool SafeArrayToVector(SAFEARRAY* array, std::vector<unsigned char>& bytes);
// A new VT_UI1 vector, lower bound 0, holding the bytes; the caller owns it. False when it
// cannot be created.
bool VectorToSafeArray(const std::vector<unsigned char>& bytes, SAFEARRAY** array);
void AppendBytes(std::vector<unsigned char>& target, const std::vector<unsigned char>& source);
// A new VT_BSTR vector, lower bound 0, one copy per string in list order; the caller owns
// it. A failed string allocation throws _com_error(E_OUTOFMEMORY).
[[nodiscard]] HRESULT StringListToSafeArray(const std::list<std::wstring>& strings, SAFEARRAY** array);
// Appends UBound - LBound elements of a BSTR vector, from its first, in upper case, and
// returns that count: the element at the upper bound is not read (the producers leave it
// empty). The count may be 0 or -1 (one or no element); then nothing is read. A null array
// or one that is not of strings gives 0.
int SafeArrayToUpperStringVector(SAFEARRAY* array, std::vector<std::wstring>& strings);
// A new BSTR with the text up to its first zero character (null when out of memory).
BSTR WStringToBSTR(const std::wstring& text);
// One byte per UTF-16 code unit: its low byte (no code-page conversion).
std::string RewriteNarrowString(const std::wstring& text);
// The text without leading and trailing white space (iswspace).
std::wstring Trim(const std::wstring& text);
// part occurs in text; an empty part always does.
bool Contains(const std::wstring& text, const std::wstring& part);
// False for '0'..'9', '.' and '-'; true for every other character code.
bool IsNonNumericChar(int character);
// Sets *answer when the caller gave a place for it (an optional out-parameter).
inline void SetAnswer(VARIANT_BOOL* answer, VARIANT_BOOL value)
{
    if (answer != nullptr) *answer = value;
}

// Binding functions that the configuration names by module and function.
// The generic pointer type (the one a function pointer casts to and from without complaint);
// callers cast it to the signature of the configured export.
using DtmFunction = void (*)();
// Screen factory record that a runtime-class provider gives for a screen name.
struct RuntimeClassRecord {
    CRuntimeClass* runtimeClass;
    UINT dialogTemplateId;  // (UINT)-1 when the class has no template
};
using RuntimeClassProvider = const RuntimeClassRecord* (*)(std::wstring screenName);

// The export function of the module file path + module (path ends with a separator): an
// already loaded module of that file name is used, else the file is loaded (and stays
// loaded). An empty module name, or a module that cannot be loaded, is logged at ERROR and
// gives null (nothing is loaded for an empty name); a missing export gives null without a
// message.
DtmFunction GetFunction(const std::wstring& path, const std::wstring& module, const std::wstring& function);
// qualifiedName is "<module>.<function>", split at its first "."; without a "." both parts
// are the whole text.
DtmFunction GetFunctionByQualifiedName(const std::wstring& path, const std::wstring& qualifiedName);
template <class F>
F GetConfiguredFunction(const std::wstring& path, const std::wstring& qualifiedName)
{
    return reinterpret_cast<F>(GetFunctionByQualifiedName(path, qualifiedName));
}
template <class F>
F GetModuleFunction(const std::wstring& path, const std::wstring& module, const std::wstring& function)
{
    return reinterpret_cast<F>(GetFunction(path, module, function));
}
RuntimeClassProvider GetRuntimeClassIDInfo(const std::wstring& path, const std::wstring& qualifiedName);

// Waiting.
// Waits for handle while dispatching the calling thread's window messages: 1 when the
// handle is signalled, 0 when timeoutMs have passed (or the handle is not valid). The
// time-out holds however many messages keep arriving. Meant for the user-interface thread;
// a call from another thread is logged at ERROR and goes on.
int WaitWithMessageLoop(HANDLE handle, DWORD timeoutMs);

// The application's main user-interface thread, which the message-pumping waits expect to
// run on. The business object names it when it is created; until then (0) no thread is
// reported as a stranger. Any thread.
void SetUserInterfaceThreadId(DWORD threadId);
DWORD GetUserInterfaceThreadId();
// True on the user-interface thread, and on every thread while none is named.
bool IsUserInterfaceThread();

// Numbers and the user's locale.
// The user's decimal separator (LOCALE_SDECIMAL of the user default locale).
std::wstring GetUserDecimalSeparator();
// Every "." replaced by the user's decimal separator.
std::wstring ToLocaleDecimalSeparator(const std::wstring& number);
// Every occurrence of the user's decimal separator replaced by ".".
std::wstring FromLocaleDecimalSeparator(const std::wstring& number);
// Converts value to VT_R4 into result (they may be the same VARIANT). A string value is
// first rewritten in place to the user's decimal separator.
[[nodiscard]] HRESULT VariantChangeTypeFloat(VARIANT* result, VARIANT* value);
// Converts value to VT_BSTR into result; for VT_R4 and VT_BSTR sources the text then gets
// "." as its decimal separator. Other sources (VT_R8 among them) keep the locale's.
[[nodiscard]] HRESULT VariantChangeTypeString(VARIANT* value, VARIANT* result);

// Data types: the FDT type name of a configuration data type name ("int" for any other text).
std::wstring GetFdtDataType(const std::wstring& typeName);

// GUIDs in the text form "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" (upper case, no braces).
CString GuidToString(const GUID& guid);
std::wstring GuidToWString(const GUID& guid);
// A new GUID from the system's generator, in that form.
CString CreateGuidCString();
std::wstring CreateGuidString();
_bstr_t CreateGuidBstr();

// Invoke ids: true for the ids that the DTM's own user-interface objects give their
// requests: a GUID (braces allowed) whose first group is 85858585 and third group 9999.
bool IsDtmOwnHostInvokeId(const wchar_t* invokeId);

}  // namespace DtmLib
