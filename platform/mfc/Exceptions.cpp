/*
 * Supplies the runtime class data of the exception classes, the copying of their texts, and the
 * functions that throw them as heap objects.
 */
#include "platform/mfc/Exceptions.h"

#include <cwchar>

IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CNotSupportedException, CException)
IMPLEMENT_DYNAMIC(CUserException, CException)
IMPLEMENT_DYNAMIC(CMemoryException, CException)
IMPLEMENT_DYNAMIC(CInvalidArgException, CException)

BOOL CException::GetErrorMessage(LPWSTR text, UINT maxLength, UINT* helpContext) const
{
    if (helpContext != nullptr) {
        *helpContext = 0;
    }
    if (text == nullptr || maxLength == 0) {
        return FALSE;
    }
    // Copies at most maxLength - 1 characters; wcsncpy adds no terminator when it cuts a text, so
    // the next line writes one.
    std::wcsncpy(text, Text(), maxLength - 1);
    text[maxLength - 1] = L'\0';
    return Text()[0] != L'\0';
}

void AfxThrowNotSupportedException() { throw new CNotSupportedException; }
void AfxThrowMemoryException() { throw new CMemoryException; }
void AfxThrowUserException() { throw new CUserException; }
void AfxThrowInvalidArgException() { throw new CInvalidArgException; }
