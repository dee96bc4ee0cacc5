#pragma once
// DtmConfiguration: the root of a configuration tree.
//
// The root owns the element-class registry of its tree. The owner creates the root, calls
// RegisterElementClasses, then LoadConfiguration (path), and owns the root afterwards. The
// load reads the file into a DOM document and builds one definition object per element below
// the document's first "configuration" element, by the registry; elements of unregistered
// names are skipped with their content. The root's own common attributes stay empty and its
// node null. The HART layer derives its own root that registers its own element table.
//
// User-interface thread only (or the one thread that owns the root): no locks.

#include "DtmLib/config/ConfigurationElementDefinition.h"

#include <memory>
#include <string>

namespace DtmLib {

class DtmConfiguration : public ConfigurationElementDefinition {
    DECLARE_DYNCREATE(DtmConfiguration)

public:
    DtmConfiguration();
    ~DtmConfiguration() override;

    // Loads the file and adds the sections it holds to the tree. S_OK when the whole tree was
    // built; E_FAIL when the file is missing, unreadable or not well-formed; the error of the
    // DOM (or E_FAIL, E_OUTOFMEMORY) when building the tree failed. A failed load leaves the
    // tree and the document as they were. A file without a "configuration" element gives S_OK
    // and adds nothing. GetLoadError says what kept the last load from succeeding.
    [[nodiscard]] virtual HRESULT LoadConfiguration(std::wstring path);
    // What was wrong with the file of the last failed load ("the file is missing", "it is not
    // well-formed XML: ..."); "" after a load that succeeded.
    const std::wstring& GetLoadError() const { return m_loadError; }
    // Set-up after a load; nothing in this class.
    virtual void Initialize();
    // Enters the element table of "DtmConfiguration.xml" into the registry.
    virtual void RegisterElementClasses();

    // The section filed under sectionName (the later one of two alike), or null.
    ConfigurationElementDefinition* GetSection(const std::wstring& sectionName) const;
    // The section's node; E_FAIL when there is no such section.
    [[nodiscard]] HRESULT GetSectionNode(const std::wstring& sectionName, IXMLDOMNode** node) const;
    // The XML text of the section's node as a new BSTR; E_FAIL when there is no such section.
    [[nodiscard]] HRESULT GetSectionXml(BSTR sectionName, BSTR* xml) const;
    // The node of the element filed under elementName in the section; E_FAIL when the
    // section or the element is missing.
    [[nodiscard]] HRESULT GetElementNode(const std::wstring& sectionName, const std::wstring& elementName,
                                         IXMLDOMNode** node) const;
    // The XML text of that element's node as a new BSTR; E_FAIL when either is missing.
    [[nodiscard]] HRESULT GetElementXml(BSTR sectionName, BSTR elementName, BSTR* xml) const;
    // The name of the first use case of "useCaseSection", in document order, whose id equals
    // id exactly; "" when there is none.
    std::wstring GetUseCaseNameByID(const std::wstring& id) const;
    // Menu items are not looked up here: always E_FAIL.
    [[nodiscard]] HRESULT GetMenuItem(BSTR menuItemName) const;

    // The node's XML text (the node and its content); "" for a null node. Throws _com_error
    // when the DOM fails.
    static std::wstring GetNodeXml(IXMLDOMNode* node);

    std::wstring GetFilePath() const { return m_filePath; }
    CComPtr<IXMLDOMDocument2> GetDocument() const { return m_document; }

private:
    std::wstring m_filePath;
    std::wstring m_loadError;
    CComPtr<IXMLDOMDocument2> m_document;
    std::unique_ptr<ElementClassProvider> m_ownProvider;
};

}  // namespace DtmLib
