#pragma once
// The MFC exception classes. As in MFC they are thrown as pointers to heap objects, and the catcher
// ends them with Delete():
//
//   try { DDX_Control(pDX, IDC_FRAME, m_frame); }
//   catch (CException* e) { e->Delete(); }
//
// Any thread.

#include "platform/runtime/RuntimeClass.h"

class CException : public CObject {
    DECLARE_DYNAMIC(CException)
public:
    // Frees the exception (the catcher's duty).
    void Delete() { delete this; }
    // The text of the failure, at most maxLength - 1 characters and a terminator; FALSE without one.
    virtual BOOL GetErrorMessage(LPWSTR text, UINT maxLength, UINT* helpContext = nullptr) const;

protected:
    CException() = default;
    virtual const wchar_t* Text() const { return L""; }
};

class CNotSupportedException : public CException {
    DECLARE_DYNAMIC(CNotSupportedException)
public:
    CNotSupportedException() = default;

protected:
    const wchar_t* Text() const override { return L"An unsupported operation was attempted."; }
};

// A validation failure the user has already been told about (DDX and DDV); carries no text.
class CUserException : public CException {
    DECLARE_DYNAMIC(CUserException)
public:
    CUserException() = default;
};

class CMemoryException : public CException {
    DECLARE_DYNAMIC(CMemoryException)
public:
    CMemoryException() = default;

protected:
    const wchar_t* Text() const override { return L"Out of memory."; }
};

class CInvalidArgException : public CException {
    DECLARE_DYNAMIC(CInvalidArgException)
public:
    CInvalidArgException() = default;

protected:
    const wchar_t* Text() const override { return L"Encountered an improper argument."; }
};

[[noreturn]] void AfxThrowNotSupportedException();
[[noreturn]] void AfxThrowMemoryException();
[[noreturn]] void AfxThrowUserException();
[[noreturn]] void AfxThrowInvalidArgException();
