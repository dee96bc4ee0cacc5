/*
 * Supplies the helpers that HartXmlDocument and its classes need but that do not depend on the
 * template parameter: failure texts, logging, an element test, and the handling of byte arrays and
 * automation errors. The functions share no state.
 */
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

HRESULT IsElementNamed(IXMLDOMNode* node, std::wstring_view namespaceUri, std::wstring_view localName, bool* named)
{
    *named = false;
    DOMNodeType type = NODE_INVALID;
    HRESULT hr = node->get_nodeType(&type);
    // Other node types, such as text or comments, are a plain no and not an error.
    if (FAILED(hr) || type != NODE_ELEMENT) return FAILED(hr) ? hr : S_OK;
    CComBSTR uri, name;
    hr = node->get_namespaceURI(&uri);
    if (SUCCEEDED(hr)) hr = node->get_baseName(&name);
    if (FAILED(hr)) return hr;
    *named = uri.view() == namespaceUri && name.view() == localName;
    return S_OK;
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
    // The type must match exactly; any other value stays untouched with the caller.
    if (value->vt != (VT_ARRAY | VT_UI1)) return XMLOBJ_E_TYPEMISMATCH;
    *bytes = value->parray;
    // The array now belongs to bytes. Emptying value keeps a later clear from freeing it a second
    // time.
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
