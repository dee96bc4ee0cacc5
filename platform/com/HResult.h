/*
 * Packs success and failure results into one signed 32-bit number whose top bit marks failure, so
 * a sign test is enough to tell them apart. Below that bit sit a facility, which says whose code
 * it is, and a 16-bit code. The macros split a value into these parts, MakeHResult builds one, and
 * HRESULT_FROM_WIN32 carries a Win32 error over into the same scheme. The ERROR_ constants are
 * plain positive DWORDs and need that conversion before they are returned as an HRESULT.
 */
#pragma once
// HRESULT values and tests.

#include "platform/com/WinTypes.h"

#include <string>

// Only the code is masked, so severity must be 0 or 1 and the facility must stay clear of bit 31.
// MakeHResult(1, 7, 5) gives 0x80070005, which is E_ACCESSDENIED.
constexpr HRESULT MakeHResult(unsigned severity, unsigned facility, unsigned code)
{
    return static_cast<HRESULT>((severity << 31) | (facility << 16) | (code & 0xFFFF));
}

// Tests the sign, not equality with S_OK, so S_FALSE also counts as success.
#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)
#define IS_ERROR(hr) (static_cast<unsigned long>(hr) >> 31 == 1)
#define HRESULT_CODE(hr) ((hr)&0xFFFF)
// The mask drops the severity bit and the sign bits that the shift of a negative value brings in:
// 0x80070005 yields 7.
#define HRESULT_FACILITY(hr) (((hr) >> 16) & 0x1fff)
#define SCODE_CODE(sc) ((sc)&0xFFFF)
#define MAKE_HRESULT(sev, fac, code) MakeHResult((sev), (fac), (code))

#define FACILITY_NULL 0
#define FACILITY_RPC 1
#define FACILITY_DISPATCH 2
#define FACILITY_STORAGE 3
#define FACILITY_ITF 4
#define FACILITY_WIN32 7
#define FACILITY_WINDOWS 8
#define SEVERITY_SUCCESS 0
#define SEVERITY_ERROR 1

// Zero stays S_OK, and a value that is already a failing HRESULT passes unchanged, so converting
// twice does no harm. Positive codes get facility 7 and the failure bit: 2 becomes 0x80070002.
// Only the low 16 bits of such a code survive.
constexpr HRESULT HRESULT_FROM_WIN32(unsigned long x)
{
    return static_cast<HRESULT>(x) <= 0 ? static_cast<HRESULT>(x)
                                        : static_cast<HRESULT>((x & 0x0000FFFF) | (FACILITY_WIN32 << 16) | 0x80000000);
}

// The failure literals are above the largest HRESULT, so they start out unsigned; the cast keeps
// their bits and makes them negative, which is what FAILED looks for.
constexpr HRESULT HResultOf(std::uint32_t v) { return static_cast<HRESULT>(v); }

// Success codes.
constexpr HRESULT S_OK = 0;
// A success with a second meaning, usually "nothing to do" or "no". Code that must tell it from
// S_OK has to compare values, since SUCCEEDED accepts both.
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT NOERROR = 0;

// General failures.
constexpr HRESULT E_UNEXPECTED = HResultOf(0x8000FFFF);
constexpr HRESULT E_NOTIMPL = HResultOf(0x80004001);
constexpr HRESULT E_NOINTERFACE = HResultOf(0x80004002);
constexpr HRESULT E_POINTER = HResultOf(0x80004003);
constexpr HRESULT E_ABORT = HResultOf(0x80004004);
constexpr HRESULT E_FAIL = HResultOf(0x80004005);
constexpr HRESULT E_PENDING = HResultOf(0x8000000A);
// Equal to HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED). E_HANDLE, E_OUTOFMEMORY and E_INVALIDARG match
// Win32 errors 6, 14 and 87 in the same way.
constexpr HRESULT E_ACCESSDENIED = HResultOf(0x80070005);
constexpr HRESULT E_HANDLE = HResultOf(0x80070006);
constexpr HRESULT E_OUTOFMEMORY = HResultOf(0x8007000E);
constexpr HRESULT E_INVALIDARG = HResultOf(0x80070057);
constexpr HRESULT E_BOUNDS = HResultOf(0x8000000B);

// Automation.
constexpr HRESULT DISP_E_UNKNOWNINTERFACE = HResultOf(0x80020001);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = HResultOf(0x80020003);
constexpr HRESULT DISP_E_PARAMNOTFOUND = HResultOf(0x80020004);
constexpr HRESULT DISP_E_TYPEMISMATCH = HResultOf(0x80020005);
constexpr HRESULT DISP_E_UNKNOWNNAME = HResultOf(0x80020006);
constexpr HRESULT DISP_E_NONAMEDARGS = HResultOf(0x80020007);
constexpr HRESULT DISP_E_BADVARTYPE = HResultOf(0x80020008);
constexpr HRESULT DISP_E_EXCEPTION = HResultOf(0x80020009);
constexpr HRESULT DISP_E_OVERFLOW = HResultOf(0x8002000A);
constexpr HRESULT DISP_E_BADINDEX = HResultOf(0x8002000B);
constexpr HRESULT DISP_E_ARRAYISLOCKED = HResultOf(0x8002000D);
constexpr HRESULT DISP_E_BADPARAMCOUNT = HResultOf(0x8002000E);
constexpr HRESULT DISP_E_DIVBYZERO = HResultOf(0x80020012);
// Differs from DISP_E_TYPEMISMATCH despite the similar name, so a test for one does not catch the
// other.
constexpr HRESULT TYPE_E_TYPEMISMATCH = HResultOf(0x80028CA0);
constexpr HRESULT TYPE_E_ELEMENTNOTFOUND = HResultOf(0x8002802B);

// Classes, registration and activation.
constexpr HRESULT CLASS_E_NOAGGREGATION = HResultOf(0x80040110);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = HResultOf(0x80040111);
constexpr HRESULT REGDB_E_READREGDB = HResultOf(0x80040150);
constexpr HRESULT REGDB_E_WRITEREGDB = HResultOf(0x80040151);
constexpr HRESULT REGDB_E_KEYMISSING = HResultOf(0x80040152);
constexpr HRESULT REGDB_E_INVALIDVALUE = HResultOf(0x80040153);
constexpr HRESULT REGDB_E_CLASSNOTREG = HResultOf(0x80040154);
constexpr HRESULT REGDB_E_IIDNOTREG = HResultOf(0x80040155);
constexpr HRESULT SELFREG_E_TYPELIB = HResultOf(0x80040200);
constexpr HRESULT SELFREG_E_CLASS = HResultOf(0x80040201);
constexpr HRESULT CO_E_NOTINITIALIZED = HResultOf(0x800401F0);
constexpr HRESULT CO_E_ALREADYINITIALIZED = HResultOf(0x800401F1);
constexpr HRESULT CO_E_CLASSSTRING = HResultOf(0x800401F3);
constexpr HRESULT CO_E_DLLNOTFOUND = HResultOf(0x800401F8);
constexpr HRESULT CO_E_ERRORINDLL = HResultOf(0x800401F9);
constexpr HRESULT CO_E_OBJNOTCONNECTED = HResultOf(0x800401FD);
constexpr HRESULT CO_E_SERVER_EXEC_FAILURE = HResultOf(0x80080005);
constexpr HRESULT RPC_E_CHANGED_MODE = HResultOf(0x80010106);
constexpr HRESULT RPC_E_WRONG_THREAD = HResultOf(0x8001010E);
constexpr HRESULT RPC_E_DISCONNECTED = HResultOf(0x80010108);
constexpr HRESULT RPC_E_SERVERFAULT = HResultOf(0x80010105);
constexpr HRESULT RPC_E_CALL_REJECTED = HResultOf(0x80010001);
constexpr HRESULT RPC_E_TIMEOUT = HResultOf(0x8001011F);
constexpr HRESULT OLE_E_BLANK = HResultOf(0x80040007);
constexpr HRESULT OLE_E_NOTRUNNING = HResultOf(0x80040005);

// Storage and streams.
constexpr HRESULT STG_E_INVALIDFUNCTION = HResultOf(0x80030001);
constexpr HRESULT STG_E_FILENOTFOUND = HResultOf(0x80030002);
// The low word repeats Win32 error 5 but the facility is storage, so this is not equal to
// E_ACCESSDENIED.
constexpr HRESULT STG_E_ACCESSDENIED = HResultOf(0x80030005);
constexpr HRESULT STG_E_INSUFFICIENTMEMORY = HResultOf(0x80030008);
constexpr HRESULT STG_E_INVALIDPOINTER = HResultOf(0x80030009);
constexpr HRESULT STG_E_WRITEFAULT = HResultOf(0x8003001D);
constexpr HRESULT STG_E_READFAULT = HResultOf(0x8003001E);
constexpr HRESULT STG_E_MEDIUMFULL = HResultOf(0x80030070);
constexpr HRESULT STG_E_INVALIDPARAMETER = HResultOf(0x80030057);
constexpr HRESULT STG_E_CANTSAVE = HResultOf(0x80030103);
constexpr HRESULT STG_E_DOCFILETOOLARGE = HResultOf(0x80030111);

// Win32 errors the platform reports as HRESULTs.
constexpr DWORD ERROR_SUCCESS = 0;
// As a bare number this would pass SUCCEEDED, because it is positive; convert it first.
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
// Converts to 0x80070008, which is not E_OUTOFMEMORY; only ERROR_OUTOFMEMORY converts to that.
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_OUTOFMEMORY = 14;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_MOD_NOT_FOUND = 126;
constexpr DWORD ERROR_PROC_NOT_FOUND = 127;
constexpr DWORD ERROR_ALREADY_EXISTS = 183;
constexpr DWORD ERROR_MORE_DATA = 234;
constexpr DWORD ERROR_NO_MORE_ITEMS = 259;
constexpr DWORD ERROR_INVALID_DATA = 13;
constexpr DWORD ERROR_BAD_FORMAT = 11;
constexpr DWORD ERROR_KEY_DELETED = 1018;
constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;
constexpr DWORD ERROR_TIMEOUT = 1460;
constexpr DWORD ERROR_CANCELLED = 1223;
constexpr DWORD ERROR_NOT_FOUND = 1168;
constexpr DWORD ERROR_CANTREAD = 1012;
constexpr DWORD ERROR_CANTWRITE = 1013;
constexpr DWORD ERROR_REGISTRY_CORRUPT = 1015;
constexpr DWORD ERROR_UNSUPPORTED_TYPE = 1630;

// The symbolic name of a known HRESULT ("E_FAIL"), else its value as 0x%08X.
std::string HResultName(HRESULT hr);

// Win32 last-error of the calling thread.
DWORD GetLastError();
// Later calls on the same thread may overwrite the value, so read it right after the call that
// failed.
void SetLastError(DWORD error);
