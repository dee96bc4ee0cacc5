#pragma once
// The readers the data labels and picture buttons use on the control library's records
// (controls/data/DataControlRecords.h).

#include "controls/data/DataControlRecords.h"
#include "platform/xml/XmlDom.h"

#include <string>

namespace wren::controls {

// The node behind an object handed over as a definition; a null object gives null and S_OK, an
// object that is no XML DOM node the type-mismatch error.
[[nodiscard]] HRESULT DefinitionNode(IDispatch* object, CComPtr<IXMLDOMNode>& node);
// The node's name ("" for null).
std::wstring NodeName(IXMLDOMNode* node);
// Whether the element has the attribute, and its text.
bool Attribute(IXMLDOMNode* node, const wchar_t* name, std::wstring* value);
// Fills the record from a "dataItem" element (ReadDeviceDataItem); a failed read changes what it
// reached and is not reported.
void ReadDataItem(IXMLDOMNode* node, DeviceDataItem* item);

}  // namespace wren::controls
