#pragma once
// The chart controls' enumeration reader: an enumeration definition (element "enumeration") into
// EnumerationEntry slots, and the attribute look-ups that the library's definition readers share.
// A data item definition is read by the data controls' reader (ReadDeviceDataItem,
// controls/data/DataControlRecords.h). Each single-item chart control keeps one record and one set
// of entries; its definition setters keep the node first and then call the reader.
//
// - A null node, or an element of another name (compared exactly), leaves the entries as they
//   were, without an error.
// - ReadEnumerationNode replaces the entries by number-of-children + 1 empty slots, then fills
//   them from 0 with the children that have both a name and a code (label: the label attribute,
//   else the name; text: the label translated by GetLocalizedString). The last slot stays spare.
// - A failure of the DOM or of the translation ends a reader at that point and is returned: what
//   was read before stays. A child without attributes (a comment, a text) is such a failure
//   (kErrObjectVariableNotSet).
//
// User-interface thread only (the translation provider is the thread's).

#include "platform/com/ComPtr.h"
#include "platform/xml/XmlDom.h"

#include <optional>
#include <string>
#include <vector>

namespace wren::controls {

struct EnumerationEntry {
    std::wstring name, code, label, text;

    bool operator==(const EnumerationEntry&) const = default;
};

// Slots 0 to the number of children; nullopt until an enumeration has been read.
using EnumerationEntries = std::optional<std::vector<EnumerationEntry>>;

[[nodiscard]] HRESULT ReadEnumerationNode(IXMLDOMNode* node, EnumerationEntries* entries);

// The node's attributes; a node without any (a comment, a text) is kErrObjectVariableNotSet.
[[nodiscard]] HRESULT AttributesOf(IXMLDOMNode* node, IXMLDOMNamedNodeMap** attributes);

// The text of a node's attribute; S_FALSE with *present false when it has none.
[[nodiscard]] HRESULT AttributeText(IXMLDOMNamedNodeMap* attributes, const wchar_t* name, std::wstring* text,
                                    bool* present);

}  // namespace wren::controls
