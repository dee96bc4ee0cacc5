/*
 * Carries a run-time error from a failing method to its caller: the number travels in the HRESULT,
 * the source and description in the thread's error object. RaiseAutomationError fills that object
 * and TakeAutomationError empties it, so both must run on the same thread with no other use of the
 * error object in between. When no description arrives, it is derived again from the HRESULT.
 */
#include "platform/automation/AutomationError.h"

#include "platform/automation/ComSupport.h"
#include "platform/automation/ErrorInfo.h"

#include <string>

namespace {

struct StandardError {
    LONG number;
    const wchar_t* description;
};

const StandardError kStandardErrors[] = {
    {kErrInvalidProcedureCall, L"Invalid procedure call or argument"},
    {kErrOverflow, L"Overflow"},
    {kErrOutOfMemory, L"Out of memory"},
    {kErrSubscriptOutOfRange, L"Subscript out of range"},
    {kErrTypeMismatch, L"Type mismatch"},
    {kErrObjectVariableNotSet, L"Object variable or With block variable not set"},
    {kErrInvalidUseOfNull, L"Invalid use of Null"},
    {kErrInvalidPropertyValue, L"Invalid property value"},
    {kErrKeyAlreadyAssociated, L"This key is already associated with an element of this collection"},
};

constexpr wchar_t kApplicationDefined[] = L"Application-defined or object-defined error";

bool IsControlFailure(HRESULT hr) { return FAILED(hr) && HRESULT_FACILITY(hr) == FACILITY_CONTROL; }

}  // namespace

LONG ErrorNumberFromHResult(HRESULT hr)
{
    if (SUCCEEDED(hr)) return 0;
    // 0x800A000D gives 13, while E_FAIL has another facility and stays 0x80004005.
    return IsControlFailure(hr) ? HRESULT_CODE(hr) : hr;
}

std::wstring StandardErrorDescription(LONG number)
{
    for (const StandardError& error : kStandardErrors) {
        if (error.number == number) return error.description;
    }
    return kApplicationDefined;
}

HRESULT RaiseAutomationError(LONG number, std::wstring_view source, std::wstring_view description)
{
    const HRESULT hr = HResultFromErrorNumber(number);
    CComPtr<ICreateErrorInfo> create;
    if (FAILED(CreateErrorInfo(&create))) {
        // An object left by an earlier failure would otherwise be read as the source and
        // description of this one.
        SetErrorInfo(0, nullptr);
        return hr;
    }
    // The views need not be zero-terminated, and SetSource and SetDescription are given no length.
    const std::wstring sourceText(source);
    const std::wstring descriptionText =
        description.empty() ? StandardErrorDescription(number) : std::wstring(description);
    create->SetSource(const_cast<LPOLESTR>(sourceText.c_str()));
    create->SetDescription(const_cast<LPOLESTR>(descriptionText.c_str()));
    CComQIPtr<IErrorInfo> info(create);
    SetErrorInfo(0, info);
    return hr;
}

AutomationError TakeAutomationError(HRESULT hr)
{
    AutomationError error;
    error.number = ErrorNumberFromHResult(hr);
    CComPtr<IErrorInfo> info;
    if (GetErrorInfo(0, &info) == S_OK && info) {
        BSTR text = nullptr;
        if (SUCCEEDED(info->GetSource(&text))) error.source = wren::BstrToWString(text);
        SysFreeString(text);
        // GetDescription may fail without writing text, and the pointer just freed would then be
        // freed a second time.
        text = nullptr;
        if (SUCCEEDED(info->GetDescription(&text))) error.description = wren::BstrToWString(text);
        SysFreeString(text);
    }
    // A success code without a description keeps it empty.
    if (error.description.empty() && FAILED(hr)) {
        error.description =
            IsControlFailure(hr) ? StandardErrorDescription(error.number) : _com_error(hr).ErrorMessage();
    }
    return error;
}
