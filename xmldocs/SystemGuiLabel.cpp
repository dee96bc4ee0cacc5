/*
 * Hands out the label attribute of the loaded document and falls back to an empty text when it
 * cannot be read. A failed read is logged and then reported as success, so callers normally get a
 * string they own and must free.
 */
#include "xmldocs/SystemGuiLabel.h"

#include "xmldocs/DocumentLog.h"

#include <string>

namespace {

constexpr wchar_t kLabelElement[] = L"fdt:FDT/fdt:SystemGuiLabel";
constexpr wchar_t kSystemGuiLabel[] = L"fdt:systemGuiLabel";

}  // namespace

SystemGuiLabel::SystemGuiLabel() : XmlDocumentComObject(L"SystemGuiLabel") {}

SystemGuiLabel::~SystemGuiLabel() = default;

STDMETHODIMP SystemGuiLabel::get_GuiLabel(BSTR* guiLabel)
{
    return CallGuarded([&]() -> HRESULT {
        if (guiLabel == nullptr) {
            return E_POINTER;
        }
        *guiLabel = nullptr;
        CComPtr<IXMLDOMNode> labelElement;
        HRESULT failure = SelectNode(kLabelElement, &labelElement);
        // S_FALSE, meaning no element, must not enter this branch; it stays in failure and later
        // passes the SUCCEEDED test, which skips the log entry.
        if (failure == S_OK) {
            CComVariant label;
            failure = ReadAttribute(labelElement, kSystemGuiLabel, VT_BSTR, &label);
            if (SUCCEEDED(failure)) {
                *guiLabel = label.bstrVal;
                label.vt = VT_EMPTY;  // the text now belongs to the caller
                return S_OK;
            }
        }
        *guiLabel = SysAllocString(L"");
        if (*guiLabel == nullptr) {
            return E_OUTOFMEMORY;
        }
        if (SUCCEEDED(failure)) {
            return S_OK;  // no label element
        }
        // Reached for a failed selection as well as for a missing or unconvertible attribute. If
        // logging fails, its error is returned although the empty text is already set.
        const HRESULT hr = LogError(L"GuiLabel " + ErrorCodeText(failure));
        return FAILED(hr) ? hr : S_OK;
    });
}
