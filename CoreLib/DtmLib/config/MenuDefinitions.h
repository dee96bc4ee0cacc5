#pragma once
// The navigation tree ("navigationSection" while connected, "offlineNavigationSection" while
// not): MenuGroupDefinition ("menuGroup", a folder; groups nest) and MenuItem ("menuItem", a
// leaf). Every field is text, "functionId" included; the navigation control gives them their
// meaning.

#include "DtmLib/config/ConditionalElementDefinition.h"

namespace DtmLib {

class MenuGroupDefinition : public ConfigurationElementDefinition {
    DECLARE_DYNCREATE(MenuGroupDefinition)

public:
    MenuGroupDefinition() = default;
    ~MenuGroupDefinition() override = default;

    void ParseXML(CComPtr<IXMLDOMNode> node) override;

    std::wstring GetKey() const { return m_key; }
    std::wstring GetTreeName() const { return m_treeName; }
    std::wstring GetIconPath() const { return m_iconPath; }
    std::wstring GetFunctionId() const { return m_functionId; }

private:
    std::wstring m_key;
    std::wstring m_treeName;
    std::wstring m_iconPath;
    std::wstring m_functionId;
};

class MenuItem : public ConditionalElementDefinition {
    DECLARE_DYNCREATE(MenuItem)

public:
    MenuItem() = default;
    ~MenuItem() override = default;

    void ParseXML(CComPtr<IXMLDOMNode> node) override;

    std::wstring GetKey() const { return m_key; }
    std::wstring GetAction() const { return m_action; }
    std::wstring GetFunctionId() const { return m_functionId; }

private:
    std::wstring m_key;
    std::wstring m_action;
    std::wstring m_functionId;
};

}  // namespace DtmLib
