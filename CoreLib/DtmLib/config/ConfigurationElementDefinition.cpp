/*
 * Builds a tree of definition objects from an XML tree. ParseXML reads an element's common
 * attributes, then has CreateChild make, parse and file an object for each child node, which
 * repeats the process one level down. The class provider maps tag names to classes and is handed
 * from parent to child. A parent owns its children and deletes them with itself. Derived classes
 * read their own attributes through the GetAttribute family once the base parse has stored the
 * node.
 */
#include "DtmLib/config/ConfigurationElementDefinition.h"

#include "platform/automation/ComSupport.h"
#include "platform/xml/XmlAttributeReader.h"

namespace DtmLib {

IMPLEMENT_DYNCREATE(ConfigurationElementDefinition, CObject)

ConfigurationElementDefinition::ConfigurationElementDefinition()
    : m_children(std::make_unique<ConfigurationElementList>())
{}

ConfigurationElementDefinition::~ConfigurationElementDefinition()
{
    if (m_children) {
        // The pointers are copied before Clear because they are needed for the deletes, and the
        // list is emptied first so that it never holds a pointer to a deleted child.
        const ConfigurationElementList::List doomed = m_children->GetList();
        m_children->Clear();
        for (ConfigurationElementDefinition* child : doomed) {
            delete child;
        }
    }
}

void ConfigurationElementDefinition::AddChild(ConfigurationElementDefinition* child)
{
    if (m_children && child != nullptr) {
        // The key is the name the child has now, so a child must be parsed before it is added.
        m_children->Add(child->m_name, child);
    }
}

void ConfigurationElementDefinition::RemoveChild(ConfigurationElementDefinition* child)
{
    if (m_children) {
        m_children->Remove(child);
    }
}

void ConfigurationElementDefinition::ParseXML(CComPtr<IXMLDOMNode> node)
{
    if (!node) {
        _com_issue_error(E_POINTER);
    }
    // Both node members must be set before the first GetAttribute call, which reads from one of
    // them.
    m_node = node;
    m_ownNode = PlatformXmlNode(node);
    m_name = GetAttribute(L"name");
    // An empty "name" counts as missing: a "channel" element with name="" is named "channel".
    if (m_name.empty()) {
        m_name = GetNodeName(node);
    }
    m_type = GetAttribute(L"type");
    m_value = GetAttribute(L"value");
    m_label = GetAttribute(L"label");
    m_id = GetAttribute(L"id");

    CComPtr<IXMLDOMNodeList> childNodes;
    wren::ThrowIfFailed(node->get_childNodes(&childNodes));
    if (!childNodes) {
        return;
    }
    long count = 0;
    wren::ThrowIfFailed(childNodes->get_length(&count));
    for (long i = 0; i < count; ++i) {
        CComPtr<IXMLDOMNode> childNode;
        wren::ThrowIfFailed(childNodes->get_item(i, &childNode));
        CreateChild(this, childNode);
    }
}

void ConfigurationElementDefinition::CreateChild(ConfigurationElementDefinition* parent, IXMLDOMNode* node)
{
    if (node == nullptr || parent == nullptr) {
        return;
    }
    const std::wstring elementName = GetNodeName(node);
    if (elementName.empty()) {
        return;
    }
    // Held by unique_ptr until it is filed, so the child is freed if its ParseXML throws.
    std::unique_ptr<ConfigurationElementDefinition> child(CreateElementDefinition(m_provider, elementName));
    // A tag without a class is skipped together with everything below it, and its siblings are
    // still parsed.
    if (!child) {
        return;
    }
    child->ParseXML(node);
    parent->AddChild(child.release());
}

ConfigurationElementDefinition* ConfigurationElementDefinition::GetChild(const std::wstring& name) const
{
    return m_children ? m_children->Find(name) : nullptr;
}

std::wstring ConfigurationElementDefinition::GetNodeName(IXMLDOMNode* node)
{
    if (node == nullptr) {
        _com_issue_error(E_POINTER);
    }
    CComBSTR name;
    wren::ThrowIfFailed(node->get_nodeName(&name));
    return wren::BstrToWString(name);
}

std::wstring ConfigurationElementDefinition::GetNodeAttribute(IXMLDOMNode* node, std::wstring_view attributeName)
{
    if (node == nullptr) {
        _com_issue_error(E_POINTER);
    }
    // The platform's own nodes are read directly; others through getAttribute.
    std::wstring text;
    const HRESULT read = ReadXmlAttribute(node, attributeName, &text);
    // Only E_NOINTERFACE selects the DOM route below; any other failure is thrown instead of being
    // retried there.
    if (read != E_NOINTERFACE) {
        wren::ThrowIfFailed(read);
        return text;
    }
    CComQIPtr<IXMLDOMElement> element(node);
    if (!element) {
        return {};  // only elements carry attributes
    }
    CComBSTR name(std::wstring(attributeName).c_str());
    if (!name && !attributeName.empty()) {
        _com_issue_error(E_OUTOFMEMORY);
    }
    CComVariant value;
    wren::ThrowIfFailed(element->getAttribute(name, &value));
    if (value.vt != VT_BSTR) {
        return {};  // S_FALSE with VT_NULL: no such attribute
    }
    return wren::BstrToWString(value.bstrVal);
}

std::wstring ConfigurationElementDefinition::GetAttribute(std::wstring_view attributeName) const
{
    // The pointer stored by ParseXML spares finding out for each attribute which kind of node this
    // is.
    if (m_ownNode == nullptr) return GetNodeAttribute(m_node, attributeName);
    std::wstring text;
    wren::ThrowIfFailed(ReadXmlAttribute(*m_ownNode, attributeName, &text));
    return text;
}

int ConfigurationElementDefinition::GetAttributeAsInt(std::wstring_view attributeName) const
{
    return ParseDecimalInt(GetAttribute(attributeName));
}

bool ConfigurationElementDefinition::GetAttributeAsBool(std::wstring_view attributeName) const
{
    // Only the exact text "true" counts; "True", "1" and a missing attribute give false.
    return GetAttribute(attributeName) == L"true";
}

bool ConfigurationElementDefinition::GetAttributeAsNotFalse(std::wstring_view attributeName) const
{
    // For flags that are on by default: a missing attribute gives true, and so does "False".
    return GetAttribute(attributeName) != L"false";
}

CComVariant ConfigurationElementDefinition::GetAttributeAsVariant(std::wstring_view attributeName) const
{
    const std::wstring text = GetAttribute(attributeName);
    // Passing the length keeps embedded null characters. An empty text still yields a non-null
    // BSTR, so null means that memory ran out, and a missing attribute becomes an empty string
    // variant.
    BSTR copy = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    if (copy == nullptr) {
        _com_issue_error(E_OUTOFMEMORY);
    }
    CComVariant result;
    result.vt = VT_BSTR;
    // The variant takes over the string and frees it; no second free is needed.
    result.bstrVal = copy;
    return result;
}

CRuntimeClass* GetElementRuntimeClass(const ElementClassProvider* provider, const std::wstring& elementName)
{
    return provider != nullptr ? provider->Find(elementName) : nullptr;
}

ConfigurationElementDefinition* CreateElementDefinition(ElementClassProvider* provider, const std::wstring& elementName)
{
    CRuntimeClass* runtimeClass = GetElementRuntimeClass(provider, elementName);
    if (runtimeClass == nullptr) {
        return nullptr;
    }
    CObject* created = runtimeClass->CreateObject();
    // CreateObject gives null for a class declared without DYNCREATE, such as an abstract base.
    if (created == nullptr) {
        return nullptr;
    }
    // The provider may name any CObject class, so the type is checked before the static_cast
    // relies on it.
    if (!created->IsKindOf(RUNTIME_CLASS(ConfigurationElementDefinition))) {
        delete created;
        return nullptr;
    }
    auto* element = static_cast<ConfigurationElementDefinition*>(created);
    // Must happen before the element is parsed: without a provider no class is found for its
    // children, and they would be dropped without an error.
    element->SetRuntimeClassProvider(provider);
    return element;
}

}  // namespace DtmLib
