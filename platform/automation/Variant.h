/*
 * Declares the tagged VARIANT value, its type codes, the accessor macros and the functions that
 * manage and convert it. A reader looks at vt first and then uses the matching union member, as
 * nothing in the struct enforces the pairing. A variant goes through VariantInit before its first
 * use and VariantClear when done, since it may own a string, interface, array or record.
 */
#pragma once
// VARIANT: the tagged value of OLE automation.

#include <cstddef>
#include "platform/automation/Bstr.h"
#include "platform/com/Unknown.h"

// Declared only by name because the variant just stores pointers to them; SafeArray.h includes
// this header, so including it here would form a circle.
struct IDispatch;
struct IRecordInfo;
struct SAFEARRAY;

// The values are those of OLE automation and must stay as they are. The low 12 bits name a type
// and the high bits modify it.
enum VARENUM : VARTYPE {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_CY = 6,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_DECIMAL = 14,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_UI8 = 21,
    VT_INT = 22,
    VT_UINT = 23,
    VT_VOID = 24,
    VT_HRESULT = 25,
    VT_PTR = 26,
    VT_SAFEARRAY = 27,
    VT_CARRAY = 28,
    VT_USERDEFINED = 29,
    VT_LPSTR = 30,
    VT_LPWSTR = 31,
    VT_RECORD = 36,
    VT_VECTOR = 0x1000,
    // Combined with an element type: an array of VT_I4 is 0x2003, and parray is then the valid
    // member.
    VT_ARRAY = 0x2000,
    // The variant points at storage it does not own: a referenced VT_BSTR is 0x4008 and uses
    // pbstrVal.
    VT_BYREF = 0x4000,
    VT_RESERVED = 0x8000,
    VT_ILLEGAL = 0xffff,
    VT_ILLEGALMASKED = 0x0fff,
    // Strips the modifier bits, so 0x4008 gives 8, which is VT_BSTR.
    VT_TYPEMASK = 0x0fff,
};

// The tag and the three reserved words fill 8 bytes, which puts the union at offset 8. A plain
// byte copy duplicates the pointers without their ownership; VariantCopy makes an independent
// value.
struct VARIANT {
    VARTYPE vt;
    WORD wReserved1;
    WORD wReserved2;
    WORD wReserved3;
    union {
        LONGLONG llVal;
        LONG lVal;
        BYTE bVal;
        SHORT iVal;
        FLOAT fltVal;
        DOUBLE dblVal;
        // Two bytes wide, with true stored as -1, so it is not interchangeable with a C++ bool.
        VARIANT_BOOL boolVal;
        SCODE scode;
        CY cyVal;
        DATE date;
        BSTR bstrVal;
        IUnknown* punkVal;
        IDispatch* pdispVal;
        SAFEARRAY* parray;
        BYTE* pbVal;
        SHORT* piVal;
        LONG* plVal;
        LONGLONG* pllVal;
        FLOAT* pfltVal;
        DOUBLE* pdblVal;
        VARIANT_BOOL* pboolVal;
        SCODE* pscode;
        CY* pcyVal;
        DATE* pdate;
        BSTR* pbstrVal;
        IUnknown** ppunkVal;
        IDispatch** ppdispVal;
        SAFEARRAY** pparray;
        VARIANT* pvarVal;
        PVOID byref;
        CHAR cVal;
        USHORT uiVal;
        ULONG ulVal;
        ULONGLONG ullVal;
        INT intVal;
        UINT uintVal;
        CHAR* pcVal;
        USHORT* puiVal;
        ULONG* pulVal;
        ULONGLONG* pullVal;
        INT* pintVal;
        UINT* puintVal;
        // Two pointers, which makes this the widest member on 64-bit targets, where a VARIANT
        // takes 24 bytes. VariantClear needs pRecInfo to destroy pvRecord.
        struct {
            PVOID pvRecord;
            IRecordInfo* pRecInfo;
        } brecVal;
    };
};
using VARIANTARG = VARIANT;
using LPVARIANT = VARIANT*;
using LPVARIANTARG = VARIANT*;

// These macros take a pointer to a variant and give an lvalue. They neither check nor set vt, so
// the caller keeps tag and member in step.
#define V_VT(X) ((X)->vt)
#define V_ISBYREF(X) (V_VT(X) & VT_BYREF)
#define V_ISARRAY(X) (V_VT(X) & VT_ARRAY)
#define V_UNION(X, Y) ((X)->Y)
#define V_UI1(X) V_UNION(X, bVal)
#define V_I1(X) V_UNION(X, cVal)
#define V_I2(X) V_UNION(X, iVal)
#define V_UI2(X) V_UNION(X, uiVal)
#define V_I4(X) V_UNION(X, lVal)
#define V_UI4(X) V_UNION(X, ulVal)
#define V_I8(X) V_UNION(X, llVal)
#define V_UI8(X) V_UNION(X, ullVal)
#define V_INT(X) V_UNION(X, intVal)
#define V_UINT(X) V_UNION(X, uintVal)
#define V_R4(X) V_UNION(X, fltVal)
#define V_R8(X) V_UNION(X, dblVal)
#define V_CY(X) V_UNION(X, cyVal)
#define V_DATE(X) V_UNION(X, date)
#define V_BSTR(X) V_UNION(X, bstrVal)
#define V_BOOL(X) V_UNION(X, boolVal)
#define V_ERROR(X) V_UNION(X, scode)
#define V_UNKNOWN(X) V_UNION(X, punkVal)
#define V_DISPATCH(X) V_UNION(X, pdispVal)
#define V_ARRAY(X) V_UNION(X, parray)
#define V_BYREF(X) V_UNION(X, byref)
#define V_VARIANTREF(X) V_UNION(X, pvarVal)
#define V_RECORD(X) V_UNION(X, brecVal.pvRecord)
#define V_RECORDINFO(X) V_UNION(X, brecVal.pRecInfo)

// VariantChangeType(Ex) flags.
constexpr unsigned short VARIANT_NOVALUEPROP = 0x01;
// Each flag is its own bit, so they can be combined: VARIANT_ALPHABOOL | VARIANT_LOCALBOOL is
// 0x12.
constexpr unsigned short VARIANT_ALPHABOOL = 0x02;
constexpr unsigned short VARIANT_NOUSEROVERRIDE = 0x04;
constexpr unsigned short VARIANT_CALENDAR_HIJRI = 0x08;
constexpr unsigned short VARIANT_LOCALBOOL = 0x10;

void VariantInit(VARIANTARG* pvarg);
HRESULT VariantClear(VARIANTARG* pvarg);
// The destination must already hold a valid variant, because its old contents are released.
HRESULT VariantCopy(VARIANTARG* pvargDest, const VARIANTARG* pvargSrc);
HRESULT VariantCopyInd(VARIANT* pvarDest, const VARIANTARG* pvargSrc);
// Conversions follow the automation rules; see Variant.cpp and VariantConvert.cpp.
HRESULT VariantChangeType(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, unsigned short wFlags, VARTYPE vt);
HRESULT VariantChangeTypeEx(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, LCID lcid, unsigned short wFlags,
                            VARTYPE vt);

namespace wren {
// Bytes of the value of a fixed-size scalar type (VT_I1 .. VT_DATE, VT_ERROR); 0 for every other
// type (empty, strings, objects, arrays, references).
std::size_t FixedVariantSize(VARTYPE vt);
// The text a control shows for a value: VariantChangeType to VT_BSTR with the user's settings;
// empty for a value that has no text (Null, an array, an object without a value, an error).
std::wstring VariantDisplayText(const VARIANT& value);
}  // namespace wren
