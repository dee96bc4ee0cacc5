#pragma once
// Helpers of the configuration tests: element nodes from XML text, definitions parsed with the
// element table of "DtmConfiguration.xml", and the path of the test data.

#include "DtmLib/config/DtmConfiguration.h"
#include "testsupport/HResultChecks.h"

#include <memory>
#include <string>
#include <vector>

namespace wren::test {

// The document element of xml (null, with a test failure, when the text does not parse).
// The node keeps its document alive.
CComPtr<IXMLDOMNode> LoadXmlElement(const std::wstring& xml);

// The names of a list's elements, in order.
inline std::vector<std::wstring> Names(const DtmLib::ConfigurationElementList* list)
{
    std::vector<std::wstring> names;
    for (const auto* entry : *list) {
        names.push_back(entry->GetName());
    }
    return names;
}

// The path of a file of the test data folder.
std::wstring TestDataPath(const std::wstring& fileName);

// A file with the given content in the temporary folder, removed again with the object.
class TempFile {
public:
    explicit TempFile(const std::string& content);
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    const std::wstring& Path() const { return m_widePath; }

private:
    std::string m_path;
    std::wstring m_widePath;
};

// Parses definitions with the element table of "DtmConfiguration.xml".
class ElementParser {
public:
    ElementParser() { m_root.RegisterElementClasses(); }

    DtmLib::ElementClassProvider* Provider() const { return m_root.GetRuntimeClassProvider(); }

    // A T bound to the table and parsed from xml's document element.
    template <class T>
    std::unique_ptr<T> Parse(const std::wstring& xml) const
    {
        auto element = std::make_unique<T>();
        element->SetRuntimeClassProvider(Provider());
        CComPtr<IXMLDOMNode> node = LoadXmlElement(xml);
        if (node) {
            element->ParseXML(node);
        }
        return element;
    }

private:
    DtmLib::DtmConfiguration m_root;
};

}  // namespace wren::test
