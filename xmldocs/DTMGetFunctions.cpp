/*
 * Reads the operation phase from the document element and replaces a failed read with an empty
 * string and an error entry.
 */
#include "xmldocs/DTMGetFunctions.h"

#include "xmldocs/DocumentLog.h"

#include <new>
#include <string>

namespace {

constexpr XmlNodePath kRoot = XmlNodePath::XPath(L"fdt:FDT");
constexpr wchar_t kOperationPhase[] = L"operationPhase";

}  // namespace

DTMGetFunctions::DTMGetFunctions() : XmlDocumentComObject(L"DTMGetFunctions") {}

DTMGetFunctions::~DTMGetFunctions() = default;

STDMETHODIMP DTMGetFunctions::get_OperationPhase(BSTR* operationPhase)
{
    return CallGuarded([&]() -> HRESULT {
        if (operationPhase == nullptr) {
            return E_POINTER;
        }
        *operationPhase = nullptr;
        // Kept apart from the later logging result, because the log entry must describe why the
        // read failed.
        const HRESULT failure = GetString(kRoot, kOperationPhase, operationPhase);
        if (SUCCEEDED(failure)) {
            return S_OK;
        }
        *operationPhase = SysAllocString(L"");
        if (*operationPhase == nullptr) {
            return E_OUTOFMEMORY;
        }
        // The empty string is already in place, so the caller owns it even when logging fails and
        // that code is returned.
        const HRESULT hr = LogError(L"OperationPhase " + ErrorCodeText(failure));
        return FAILED(hr) ? hr : S_OK;
    });
}
