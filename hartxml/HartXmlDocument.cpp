#include "hartxml/HartXmlDocument.h"

#include <new>

namespace HartXml {

std::wstring FailureText(std::wstring_view prefix, HRESULT failure, std::wstring_view separator)
{
    std::wstring text(prefix);
    text += std::to_wstring(XmlErrorNumber(failure));
    text += separator;
    text += XmlErrorDescription(failure);
    return text;
}

HRESULT LogErrorTo(IGenericDtm* logger, std::wstring_view source, std::wstring_view text)
{
    if (logger == nullptr) return XMLOBJ_E_OBJECTNOTSET;
    CComBSTR sourceText(source);
    CComBSTR message(text);
    if (!sourceText || !message) return E_OUTOFMEMORY;
    return logger->Error(sourceText, message);
}

HRESULT TakeByteArray(VARIANT* value, SAFEARRAY** bytes)
{
    *bytes = nullptr;
    if (value->vt != (VT_ARRAY | VT_UI1)) return XMLOBJ_E_TYPEMISMATCH;
    *bytes = value->parray;
    value->parray = nullptr;
    value->vt = VT_EMPTY;
    return S_OK;
}

HRESULT ToAutomationError(HRESULT hr) noexcept
{
    if (hr == DISP_E_TYPEMISMATCH) return XMLOBJ_E_TYPEMISMATCH;
    if (hr == DISP_E_OVERFLOW) return XMLOBJ_E_OVERFLOW;
    return hr;
}

std::wstring DecimalText(long value) { return std::to_wstring(value); }

}  // namespace HartXml
