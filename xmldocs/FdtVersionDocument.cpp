/*
 * Reads the four parts of an FDT version from one element, for two document classes that differ in
 * interface and path. Each getter calls GetVersion, which finds the element through
 * GetFdtVersionNode and reads one attribute as a 16-bit number. Nothing is cached, so every call
 * queries the document again, and the derived class must have bound its prefixes first.
 */
#include "xmldocs/FdtVersionDocument.h"

#include "xmldocs/DocumentLog.h"

// versionPath is kept as a view, not a copy, so its text must outlive the object. FrameInformation
// passes a constant array, which does.
template <class Interface>
FdtVersionDocument<Interface>::FdtVersionDocument(std::wstring parseSource, std::wstring getterSource,
                                                  std::wstring_view versionPath)
    : XmlDocumentComObject<Interface>(std::move(parseSource)),
      m_getterSource(std::move(getterSource)),
      m_versionPath(versionPath)
{}

template <class Interface>
FdtVersionDocument<Interface>::~FdtVersionDocument() = default;

template <class Interface>
STDMETHODIMP FdtVersionDocument<Interface>::GetFdtVersionNode(IXMLDOMNode** node)
{
    return CallGuarded([&]() -> HRESULT {
        if (node == nullptr) {
            return E_POINTER;
        }
        // The base class depends on the template parameter, so its members are found only when
        // named through this.
        return this->SelectNode(m_versionPath, node);
    });
}

template <class Interface>
HRESULT FdtVersionDocument<Interface>::GetVersion(std::wstring_view getterName, std::wstring_view attribute,
                                                  short* value)
{
    if (value == nullptr) {
        return E_POINTER;
    }
    *value = 0;
    CComPtr<IXMLDOMNode> node;
    HRESULT hr = GetFdtVersionNode(&node);
    // A document without the element is a normal case: the value stays 0 and nothing is logged.
    if (SUCCEEDED(hr) && !node) {
        return S_OK;
    }
    CComVariant version;
    if (SUCCEEDED(hr)) {
        // VT_I2 makes iVal the valid member below. The read is skipped if the lookup failed, so
        // that hr still holds the lookup's error for the entry.
        hr = this->ReadAttribute(node, attribute, VT_I2, &version);
    }
    if (FAILED(hr)) {
        std::wstring message(getterName);
        message += L" ";
        message += ErrorCodeText(hr);
        // The source is given explicitly because getters log under another name than parsing does:
        // "FrameInformation" against "DTMFrameInformation" for the frame's document.
        const HRESULT logged = LogErrorAs(this->Logger(), m_getterSource, message);
        return FAILED(logged) ? logged : S_OK;
    }
    *value = version.iVal;
    return S_OK;
}

template <class Interface>
STDMETHODIMP FdtVersionDocument<Interface>::get_MajorVersion(short* major)
{
    return CallGuarded([&] { return GetVersion(L"MajorVersion", L"major", major); });
}

template <class Interface>
STDMETHODIMP FdtVersionDocument<Interface>::get_MinorVersion(short* minor)
{
    return CallGuarded([&] { return GetVersion(L"MinorVersion", L"minor", minor); });
}

template <class Interface>
STDMETHODIMP FdtVersionDocument<Interface>::get_ReleaseVersion(short* release)
{
    return CallGuarded([&] { return GetVersion(L"ReleaseVersion", L"release", release); });
}

template <class Interface>
STDMETHODIMP FdtVersionDocument<Interface>::get_BuildVersion(short* build)
{
    return CallGuarded([&] { return GetVersion(L"BuildVersion", L"build", build); });
}

// The member definitions are visible just in this source file, so a further interface needs a line
// here and an extern one in the header, or it will not link.
template class FdtVersionDocument<_FrameInformation>;
template class FdtVersionDocument<_ParentInformation>;
