#pragma once
// FdtVersionDocument<Interface>: a received document that names an FDT version in an element
// with the attributes "major", "minor", "release" and "build"; shared by FrameInformation (the
// frame's environment document) and ParentInformation (the parent component's connect
// response). The getters never fail: a missing version element gives 0, any other problem 0
// and one error entry under the getter source.
// User-interface thread only.

#include "xmldocs/GenericDtmWrenR1.h"
#include "xmldocs/frame/XmlDocumentComObject.h"

#include <string>
#include <string_view>

template <class Interface>
class FdtVersionDocument : public XmlDocumentComObject<Interface> {
public:
    STDMETHOD(get_MajorVersion)(short* major) override;
    STDMETHOD(get_MinorVersion)(short* minor) override;
    STDMETHOD(get_ReleaseVersion)(short* release) override;
    STDMETHOD(get_BuildVersion)(short* build) override;
    // The version element, or S_FALSE and null when the document has none.
    STDMETHOD(GetFdtVersionNode)(IXMLDOMNode** node) override;

protected:
    // parseSource names the class in Parse's entries, getterSource in the getters' entries;
    // versionPath is evaluated with the class's selection namespaces.
    FdtVersionDocument(std::wstring parseSource, std::wstring getterSource, std::wstring_view versionPath);
    ~FdtVersionDocument() override;

private:
    [[nodiscard]] HRESULT GetVersion(std::wstring_view getterName, std::wstring_view attribute, short* value);

    std::wstring m_getterSource;
    std::wstring_view m_versionPath;
};

extern template class FdtVersionDocument<_FrameInformation>;
extern template class FdtVersionDocument<_ParentInformation>;
