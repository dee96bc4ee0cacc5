#pragma once
// The public records of the control library that the data labels and picture buttons fill: one
// enumeration entry, and the attributes of a data item's "dataItem" element.

#include "platform/xml/XmlDom.h"

#include <string>

namespace wren::controls {

struct EnumData {
    std::wstring name;
    std::wstring code;
    std::wstring Label;
    std::wstring Local;
    std::wstring FunctionId;
    std::wstring Image;
};

struct DeviceDataItem {
    std::wstring name;
    std::wstring Type;
    std::wstring FormatString;
    std::wstring Access;
    std::wstring DefaultValue;
    std::wstring Label;
    std::wstring Unit;
    std::wstring Source;
    std::wstring Description;
    std::wstring Help;
    CComPtr<IXMLDOMNode> ValidatorNode;
};

// The node behind an object handed over as a definition; a null object gives null and S_OK, an
// object that is no XML DOM node the type-mismatch error.
[[nodiscard]] HRESULT DefinitionNode(IDispatch* object, CComPtr<IXMLDOMNode>& node);
// The node's name ("" for null).
std::wstring NodeName(IXMLDOMNode* node);
// Whether the element has the attribute, and its text.
bool Attribute(IXMLDOMNode* node, const wchar_t* name, std::wstring* value);
// Fills the record from a "dataItem" element's attributes; absent attributes leave fields as they
// were, other nodes change nothing.
void ReadDataItem(IXMLDOMNode* node, DeviceDataItem* item);

}  // namespace wren::controls
