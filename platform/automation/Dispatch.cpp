/*
 * Answers IDispatch name lookups and calls from tables of members. A call first picks the entry
 * for the dispatch id and flags, walking from a class's table to those of its bases and adjusting
 * the object pointer on the way. It then checks the argument count, converts the arguments into
 * owned variants and runs the member behind a guard that turns C++ exceptions into HRESULTs.
 * Failure details travel in the thread's COM error object, which is therefore cleared just before
 * the member runs.
 */
#include "platform/automation/Dispatch.h"

#include "platform/automation/ComSupport.h"
#include "platform/automation/DispatchMap.h"
#include "platform/automation/ErrorInfo.h"
#include "platform/text/Utf8.h"

#include <cwctype>
#include <exception>
#include <vector>

namespace wren {
namespace {

// Compares without regard to case. The loop stops at the end of the shorter name, so the last test
// is true only when both end together: "Add" against "AddRef" compares 0 with 'R' and fails.
bool SameName(const wchar_t* a, const wchar_t* b)
{
    for (; *a != 0 && *b != 0; ++a, ++b) {
        if (std::towlower(static_cast<wint_t>(*a)) != std::towlower(static_cast<wint_t>(*b))) {
            return false;
        }
    }
    return *a == *b;
}

// self is already adjusted to the table that holds member, so the two must be used as a pair.
struct Found {
    const DispatchMember* member = nullptr;
    void* self = nullptr;
};

bool Accepts(const DispatchMember& member, WORD flags)
{
    switch (member.kind) {
    case DISPATCH_METHOD: return (flags & DISPATCH_METHOD) != 0;
    case DISPATCH_PROPERTYGET: return (flags & DISPATCH_PROPERTYGET) != 0;
    // A put by reference is accepted only when the single parameter is an interface pointer; a
    // plain put is accepted for any parameter type.
    case DISPATCH_PROPERTYPUT: {
        const bool object =
            member.paramCount == 1 && (member.params[0] == VT_DISPATCH || member.params[0] == VT_UNKNOWN);
        return (flags & DISPATCH_PROPERTYPUT) != 0 || (object && (flags & DISPATCH_PROPERTYPUTREF) != 0);
    }
    default: return false;
    }
}

// A put is asked for by its own flags; otherwise a method or a getter answers.
Found Find(const DispatchTable* table, void* self, DISPID dispid, WORD flags)
{
    Found found;
    const bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
    // self is converted with the current table's toBase before table moves on; the reverse order
    // would apply the wrong conversion. Derived tables are searched first, so their members hide
    // base members with the same id and a matching kind.
    for (; table != nullptr;
         self = table->toBase ? table->toBase(self) : self, table = table->base ? table->base() : nullptr) {
        for (std::size_t i = 0; i < table->count; ++i) {
            const DispatchMember& member = table->members[i];
            if (member.dispid != dispid) {
                continue;
            }
            if ((member.kind == DISPATCH_PROPERTYPUT) == put && Accepts(member, flags)) {
                found.member = &member;
                found.self = self;
                return found;
            }
        }
    }
    return found;
}

// Converts one argument to its parameter's type by the automation rules.
HRESULT ConvertArgument(const VARIANT& arg, VARTYPE vt, VARIANT* out)
{
    if ((vt & VT_BYREF) != 0) {
        // The method writes through the caller's reference, so it must be of the very type.
        if (arg.vt == vt && arg.byref != nullptr) {
            *out = arg;
            // The shallow copy is enough, because VariantClear does not free what a VT_BYREF value
            // points to. The caller keeps its data.
            return S_OK;
        }
        // A plain value given for a VARIANT reference becomes a copy of its own, which
        // DispatchCallMember frees after the call.
        if (vt == (VT_BYREF | VT_VARIANT) && (arg.vt & VT_BYREF) == 0) {
            return VariantCopy(out, &arg);
        }
        return DISP_E_TYPEMISMATCH;
    }
    if (vt == VT_VARIANT) {
        return VariantCopyInd(out, &arg);
    }
    // Arrays are not converted element by element: the element type must match exactly, though the
    // array may come directly or by reference.
    if ((vt & VT_ARRAY) != 0) {
        if ((arg.vt & ~VT_BYREF) != vt) {
            return DISP_E_TYPEMISMATCH;
        }
        return VariantCopyInd(out, &arg);
    }
    const HRESULT hr = VariantChangeType(out, &arg, 0, vt);
    // Overflow and lack of memory keep their own codes, so 70000 for a VT_I2 parameter gives
    // DISP_E_OVERFLOW. Other failures become a type mismatch.
    if (SUCCEEDED(hr) || hr == DISP_E_OVERFLOW || hr == E_OUTOFMEMORY) {
        return hr;
    }
    return DISP_E_TYPEMISMATCH;
}

void FillException(HRESULT hr, EXCEPINFO* info)
{
    *info = EXCEPINFO{};
    info->scode = hr;
    CComPtr<IErrorInfo> error;
    // GetErrorInfo hands over the thread's error object and clears it. It returns S_FALSE, a
    // success code, when there is none, hence the test for S_OK.
    if (GetErrorInfo(0, &error) == S_OK && error) {
        error->GetSource(&info->bstrSource);
        error->GetDescription(&info->bstrDescription);
        error->GetHelpFile(&info->bstrHelpFile);
        error->GetHelpContext(&info->dwHelpContext);
    }
    // Without a description from an error object, the system's text for the HRESULT is used.
    if (info->bstrDescription == nullptr) {
        info->bstrDescription = SysAllocString(_com_error(hr).ErrorMessage());
    }
}

// Runs the member with C++ exceptions turned into HRESULTs and an error object of their text.
HRESULT CallGuarded(const DispatchMember& member, void* self, VARIANT* args, VARIANT* result, UINT* argError)
{
    std::wstring description;
    HRESULT hr = E_UNEXPECTED;
    try {
        return member.call(self, args, result, argError);
    } catch (const _com_error& error) {
        // Each Description() result is a temporary that lives until the end of the whole
        // assignment, so the pointer is still valid when the text is copied.
        hr = error.Error();
        description =
            static_cast<const wchar_t*>(error.Description()) ? static_cast<const wchar_t*>(error.Description()) : L"";
    } catch (const std::bad_alloc&) {
        hr = E_OUTOFMEMORY;
    } catch (const std::exception& error) {
        hr = E_FAIL;
        description = utf8::ToWide(error.what());
    } catch (...) {
        hr = E_UNEXPECTED;
    }
    if (!description.empty()) {
        CComPtr<ICreateErrorInfo> create;
        if (SUCCEEDED(CreateErrorInfo(&create))) {
            create->SetDescription(description.data());
            CComPtr<IErrorInfo> error;
            if (SUCCEEDED(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&error)))) {
                SetErrorInfo(0, error);
            }
        }
    }
    // This point is reached only after an exception, so an exception that carries a success code
    // must still report failure.
    return FAILED(hr) ? hr : E_FAIL;
}

}  // namespace

HRESULT DispatchGetIDsOfNames(const DispatchTable* table, REFIID riid, LPOLESTR* names, UINT count, DISPID* ids)
{
    if (riid != IID_NULL) {
        return DISP_E_UNKNOWNINTERFACE;
    }
    if (count == 0) {
        return S_OK;
    }
    if (names == nullptr || ids == nullptr) {
        return E_INVALIDARG;
    }
    // Every id starts as unknown, so the names after the first are reported that way without a
    // search.
    for (UINT i = 0; i < count; ++i) {
        ids[i] = DISPID_UNKNOWN;
    }
    if (names[0] != nullptr) {
        for (const DispatchTable* t = table; t != nullptr && ids[0] == DISPID_UNKNOWN;
             t = t->base ? t->base() : nullptr) {
            for (std::size_t m = 0; m < t->count; ++m) {
                if (SameName(t->members[m].name, names[0])) {
                    ids[0] = t->members[m].dispid;
                    break;
                }
            }
        }
    }
    // The members have no parameter names, so a name beyond the first is never known.
    return ids[0] == DISPID_UNKNOWN || count > 1 ? DISP_E_UNKNOWNNAME : S_OK;
}

HRESULT DispatchInvoke(const DispatchTable* table, void* self, DISPID member, REFIID riid, WORD flags,
                       DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception, UINT* argError)
{
    if (riid != IID_NULL) {
        return DISP_E_UNKNOWNINTERFACE;
    }
    const Found found = Find(table, self, member, flags);
    if (found.member == nullptr) {
        return DISP_E_MEMBERNOTFOUND;
    }
    return DispatchCallMember(*found.member, found.self, params, result, exception, argError);
}

HRESULT DispatchCallMember(const DispatchMember& m, void* self, DISPPARAMS* params, VARIANT* result,
                           EXCEPINFO* exception, UINT* argError)
{
    // Null params count as a call without arguments.
    static DISPPARAMS none{nullptr, nullptr, 0, 0};
    const DISPPARAMS& given = params != nullptr ? *params : none;
    if (given.cArgs > 0 && given.rgvarg == nullptr) {
        return E_INVALIDARG;
    }
    if (m.kind == DISPATCH_PROPERTYPUT) {
        // The value may come named DISPID_PROPERTYPUT, as the rules ask, or unnamed.
        if (given.cNamedArgs > 1 || (given.cNamedArgs == 1 && (given.rgdispidNamedArgs == nullptr ||
                                                               given.rgdispidNamedArgs[0] != DISPID_PROPERTYPUT))) {
            return DISP_E_NONAMEDARGS;
        }
    } else if (given.cNamedArgs != 0) {
        return DISP_E_NONAMEDARGS;
    }
    // The count must match exactly, as there are no optional parameters; for a put, the new value
    // is counted too.
    if (given.cArgs != m.paramCount) {
        return DISP_E_BADPARAMCOUNT;
    }

    // Arguments come last to first; the member takes them in declaration order.
    std::vector<VARIANT> args(m.paramCount);
    for (VARIANT& v : args) {
        VariantInit(&v);
    }
    auto clear = [&args] {
        for (VARIANT& v : args) {
            VariantClear(&v);
        }
    };
    for (UINT i = 0; i < m.paramCount; ++i) {
        // With three parameters, parameter 0 is read from rgvarg[2] and parameter 2 from
        // rgvarg[0]. A conversion error reports this rgvarg position, not the declaration index.
        const UINT position = m.paramCount - 1 - i;
        const HRESULT hr = ConvertArgument(given.rgvarg[position], m.params[i], &args[i]);
        if (FAILED(hr)) {
            clear();
            if (argError != nullptr) {
                *argError = position;
            }
            return hr;
        }
    }
    if (result != nullptr) {
        VariantInit(result);
    }
    // Drops an error object left by earlier work on this thread, which FillException would
    // otherwise report as this call's.
    SetErrorInfo(0, nullptr);
    UINT failedParam = ~0u;  // set by an argument that fails its interface query
    // A member without a result gets a null result pointer, and the caller's variant stays
    // VT_EMPTY.
    const HRESULT hr = CallGuarded(m, self, args.data(), m.result != VT_EMPTY ? result : nullptr, &failedParam);
    clear();
    // The initial ~0u fails the range test, so a type mismatch raised by the member's own code is
    // treated as an ordinary failure below. A marked parameter is turned back into an rgvarg
    // position: parameter 0 of 3 gives 2.
    if (hr == DISP_E_TYPEMISMATCH && m.paramCount > 0 && failedParam < m.paramCount) {
        if (argError != nullptr) {
            *argError = m.paramCount - 1 - failedParam;
        }
        return hr;
    }
    // The real HRESULT moves into scode and the caller sees DISP_E_EXCEPTION. Without an
    // EXCEPINFO, the HRESULT is returned directly.
    if (FAILED(hr) && exception != nullptr) {
        FillException(hr, exception);
        return DISP_E_EXCEPTION;
    }
    return hr;
}

}  // namespace wren
