#pragma once
// The records a data control reads from the definitions its host hands it: the data item's
// attributes (DeviceDataItem, from a "dataItem" element) and the entries of its enumeration
// (EnumData, from an "enumeration" element). Both are public types of the control library.
//
// - ReadDeviceDataItem reads nothing from a null node, an element of another name (compared
//   exactly) or one without attributes; otherwise it copies each attribute that is present and
//   leaves the fields of absent ones as they were (the record is not cleared between definitions).
//   ValidatorNode is the "validators" attribute node itself, when there is one. The data controls
//   and the chart controls read a data item through this one reader.
// - ReadEnumData reads nothing (entries untouched, *read false) from a null node, an element of
//   another name or one without a child list. Otherwise it visits the children in document order:
//   a child whose trimmed "includeIf" is not empty and that the business object's
//   EvaluateExpression answers False is left out (an empty condition is still asked, its answer
//   ignored); a child without "name" or "code" is left out; the label is "label", else "name", and
//   Local its translation (GetLocalizedString). More than 32,767 entries is an overflow (error 6).
//   The entries are replaced only when the whole visit succeeds; a failed condition fails it.
//   A child with "includeIf" and no business object to ask is the error 91.
//
// User-interface thread only (translation and conditions go through the thread's business object).

#include "platform/com/ComPtr.h"
#include "platform/gendtm/GenericDtm.h"
#include "platform/xml/XmlDom.h"

#include <string>
#include <vector>

namespace wren::controls {

struct DeviceDataItem {
    std::wstring name, Type, FormatString, Access, DefaultValue, Label, Unit, Source, Description, Help, Secret;
    CComPtr<IXMLDOMNode> ValidatorNode;
};

// A secret item (secret="true": a join key) is shown masked with this character.
inline constexpr wchar_t kSecretMask = L'*';
inline bool IsSecretItem(const DeviceDataItem& item) { return item.Secret == L"true" || item.Secret == L"1"; }

struct EnumData {
    std::wstring name, code, Label, Local, FunctionId, Image;

    bool operator==(const EnumData&) const = default;
};

// The node behind a definition handed over as IDispatch; null for null or a non-node.
CComPtr<IXMLDOMNode> DefinitionNode(IDispatch* definition);

// Whether node is an element named name (false for null).
[[nodiscard]] HRESULT IsElementNamed(IXMLDOMNode* node, const wchar_t* name, bool* named);

[[nodiscard]] HRESULT ReadDeviceDataItem(IXMLDOMNode* node, DeviceDataItem* record);
[[nodiscard]] HRESULT ReadEnumData(IXMLDOMNode* node, IGenericDtm* genericDtm, std::vector<EnumData>* entries,
                                   bool* read);

}  // namespace wren::controls
