/*
 * Collects one attribute from every element with a given tag into a string array. Both properties
 * share CollectAttributes and differ only in the tag and attribute they pass.
 */
#include "xmldocs/DeviceType.h"

#include <memory>

DeviceType::DeviceType() : XmlDocumentComObject(L"DeviceType") {}

DeviceType::~DeviceType() = default;

STDMETHODIMP DeviceType::get_BusCategory(SAFEARRAY** busCategories)
{
    return CallGuarded([&] { return CollectAttributes(L"fdt:BusCategory", L"busCategory", busCategories); });
}

STDMETHODIMP DeviceType::get_Language(SAFEARRAY** languages)
{
    return CallGuarded([&] { return CollectAttributes(L"fdt:LanguageId", L"languageId", languages); });
}

HRESULT DeviceType::CollectAttributes(std::wstring_view tag, std::wstring_view attribute, SAFEARRAY** values)
{
    if (values == nullptr) {
        return E_POINTER;
    }
    *values = nullptr;
    CComPtr<IXMLDOMNodeList> elements;
    HRESULT hr = ElementsByTag(tag, &elements);
    if (FAILED(hr)) {
        return hr;
    }
    long count = 0;
    hr = elements->get_length(&count);
    if (FAILED(hr)) {
        return hr;
    }
    // Checked before the array is created, so an oversized list costs no allocation.
    if (count > kMaxEntries) {
        return XMLOBJ_E_OVERFLOW;
    }
    // One entry more than there are values: the last one stays an empty string.
    wren::SafeArrayPtr array(SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(count) + 1));
    if (!array) {
        return E_OUTOFMEMORY;
    }
    // Runs one step past the values: two elements fill indexes 0 and 1 and put "" at 2, and no
    // elements give a single "". An early return destroys the partly filled array and leaves the
    // caller's pointer null.
    for (LONG i = 0; i <= count; ++i) {
        CComBSTR text;
        if (i < count) {
            CComPtr<IXMLDOMNode> element;
            hr = elements->get_item(i, &element);
            if (FAILED(hr)) {
                return hr;
            }
            CComVariant value;
            hr = ReadAttribute(element, attribute, VT_BSTR, &value);
            if (FAILED(hr)) {
                return hr;
            }
            text.Attach(value.bstrVal);
            value.vt = VT_EMPTY;
        } else {
            text = L"";
        }
        // SafeArrayPutElement stores its own copy of a BSTR, so text still frees its string at the
        // end of each pass.
        hr = SafeArrayPutElement(array.get(), &i, text.m_str);
        if (FAILED(hr)) {
            return hr;
        }
    }
    *values = array.release();
    return S_OK;
}
