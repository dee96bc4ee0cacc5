#pragma once
// ConfigurationElementDefinition: one element of a configuration file as an object.
//
// Each XML element of a configuration file becomes one object of the class that the tree's
// element-class registry (ElementClassProvider) names for the element's tag; the element's
// child elements become its children, kept in document order and found by name. The base
// reads the five common attributes ("name", "type", "label", "id", "value") and offers the
// attribute readers that every definition class uses:
// - text: the attribute's text, "" when the attribute is missing;
// - integer: the C library's decimal conversion (ParseDecimalInt), 0 when missing;
// - true-flag: true only for exactly "true";
// - variant: the text as a VT_BSTR.
// A failing DOM call throws _com_error (E_POINTER for a missing node); the loader catches it.
//
// Not thread-safe: a tree is built once, then only read.

#include "DtmLib/config/ElementClassProvider.h"
#include "DtmLib/config/RandomAccessList.h"
#include "platform/automation/ComVariant.h"
#include "platform/com/ComPtr.h"
#include "platform/runtime/RuntimeClass.h"
#include "platform/text/Decimal.h"
#include "platform/xml/XmlDom.h"

#include <memory>
#include <string>
#include <string_view>

namespace wren::xml {
class NodeObject;
}

namespace DtmLib {

class ConfigurationElementDefinition;

// Child elements by name ("name" attribute, else the tag name), in document order.
using ConfigurationElementList = RandomAccessList<std::wstring, ConfigurationElementDefinition*>;

// The C library's wide decimal conversion (_wtoi), as the platform has it.
using wren::ParseDecimalInt;

class ConfigurationElementDefinition : public CObject {
    DECLARE_DYNCREATE(ConfigurationElementDefinition)

public:
    ConfigurationElementDefinition();
    // Destroys the whole subtree.
    ~ConfigurationElementDefinition() override;

    ConfigurationElementDefinition(const ConfigurationElementDefinition&) = delete;
    ConfigurationElementDefinition& operator=(const ConfigurationElementDefinition&) = delete;

    // Takes ownership of child and files it under its name.
    virtual void AddChild(ConfigurationElementDefinition* child);
    // Takes child out of the child list without deleting it; the caller owns it afterwards.
    virtual void RemoveChild(ConfigurationElementDefinition* child);
    // Keeps node, reads the common attributes and builds the children. Derived classes call
    // this first, then read their own attributes.
    virtual void ParseXML(CComPtr<IXMLDOMNode> node);
    // Creates the definition registered for node's tag, parses it and adds it to parent.
    // Unregistered names (text and comment nodes among them) are skipped with their subtree.
    virtual void CreateChild(ConfigurationElementDefinition* parent, IXMLDOMNode* node);

    // The child filed under name (the one added last when several share it), or null.
    ConfigurationElementDefinition* GetChild(const std::wstring& name) const;
    // The child list; never null.
    ConfigurationElementList* GetChildren() const { return m_children.get(); }
    // The element's node (null before ParseXML).
    CComPtr<IXMLDOMNode> GetXmlNode() const { return m_node; }

    std::wstring GetAttribute(std::wstring_view attributeName) const;
    int GetAttributeAsInt(std::wstring_view attributeName) const;
    bool GetAttributeAsBool(std::wstring_view attributeName) const;
    CComVariant GetAttributeAsVariant(std::wstring_view attributeName) const;

    ElementClassProvider* GetRuntimeClassProvider() const { return m_provider; }
    void SetRuntimeClassProvider(ElementClassProvider* provider) { m_provider = provider; }

    std::wstring GetName() const { return m_name; }
    std::wstring GetType() const { return m_type; }
    std::wstring GetLabel() const { return m_label; }
    std::wstring GetId() const { return m_id; }
    std::wstring GetValue() const { return m_value; }
    // For definitions built by code.
    void SetName(std::wstring name) { m_name = std::move(name); }
    void SetValue(std::wstring value) { m_value = std::move(value); }

    // Readers on any element node.
    static std::wstring GetNodeAttribute(IXMLDOMNode* node, std::wstring_view attributeName);
    static std::wstring GetNodeName(IXMLDOMNode* node);

protected:
    // A true-flag: set only by exactly "true". A not-false-flag: cleared only by exactly "false".
    bool GetAttributeAsNotFalse(std::wstring_view attributeName) const;

    std::unique_ptr<ConfigurationElementList> m_children;
    CComPtr<IXMLDOMNode> m_node;
    // The platform's node behind m_node (null for another DOM), looked up once: attributes are
    // read many at a time.
    wren::xml::NodeObject* m_ownNode = nullptr;
    std::wstring m_name;
    std::wstring m_type;
    std::wstring m_label;
    std::wstring m_id;
    std::wstring m_value;
    ElementClassProvider* m_provider = nullptr;
};

// The record registered for elementName, or null (also for a null provider).
CRuntimeClass* GetElementRuntimeClass(const ElementClassProvider* provider, const std::wstring& elementName);
// A new definition of the class registered for elementName, bound to provider; null when the
// name is not registered or its class is no configuration element.
ConfigurationElementDefinition* CreateElementDefinition(ElementClassProvider* provider,
                                                        const std::wstring& elementName);

// element as T when it is of that class (or derived from it), else null.
template <class T>
T* DefinitionCast(ConfigurationElementDefinition* element)
{
    return element != nullptr && element->IsKindOf(RUNTIME_CLASS(T)) ? static_cast<T*>(element) : nullptr;
}

}  // namespace DtmLib
