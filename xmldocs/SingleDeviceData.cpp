/*
 * Appends one item description per call to the item info list of the loaded document. The new
 * element gets its attributes from a table and then two children, one for the semantic information
 * and one for the item kind. The document must have been parsed before, since the list is looked
 * up by XPath on each call. Elements join the tree as soon as they are created, so a failure
 * halfway leaves the part built so far in the document.
 */
#include "xmldocs/SingleDeviceData.h"

#include <string>
#include <string_view>
#include <utility>

namespace {

constexpr wchar_t kItemInfoList[] = L"fdt:FDT/fdt:DtmItemInfoList";
constexpr wchar_t kItemListNamespace[] = L"x-schema:DTMItemListSchema.xml";

}  // namespace

SingleDeviceData::SingleDeviceData() : XmlDocumentComObject(L"SingleDeviceData") {}

SingleDeviceData::~SingleDeviceData() = default;

STDMETHODIMP SingleDeviceData::AddDtmItemInfo(short id, BSTR name, BSTR dataType, BSTR itemType, BSTR label,
                                              short readAccess, short writeAccess, BSTR applicationDomain,
                                              BSTR semanticId, BSTR itemKind)
{
    return CallGuarded([&]() -> HRESULT {
        CComPtr<IXMLDOMNode> itemInfoList;
        HRESULT hr = SelectNode(kItemInfoList, &itemInfoList);
        // A failed selection is passed on, for example when there is no document; a missing list
        // comes back as S_FALSE with null and counts as success.
        if (FAILED(hr) || !itemInfoList) {
            return FAILED(hr) ? hr : S_OK;
        }
        CComPtr<IXMLDOMElement> itemInfo;
        hr = CreateElementWithNameSpace(itemInfoList, L"DtmItemInfo", kItemListNamespace, &itemInfo);
        if (FAILED(hr)) {
            return hr;
        }
        // Numbers and texts are brought to one string type so that a single loop can write them; a
        // readAccess of 1 is written as the text 1. Attributes are added in table order.
        const std::pair<const wchar_t*, std::wstring> itemAttributes[] = {
            {L"fdt:id", std::to_wstring(id)},
            {L"fdt:name", std::wstring(BstrView(name))},
            {L"fdt:dataType", std::wstring(BstrView(dataType))},
            {L"itemType", std::wstring(BstrView(itemType))},
            {L"label", std::wstring(BstrView(label))},
            {L"fdt:readAccess", std::to_wstring(readAccess)},
            {L"fdt:writeAccess", std::to_wstring(writeAccess)},
        };
        for (const auto& [attributeName, value] : itemAttributes) {
            hr = AddAttribute(itemInfo, attributeName, value);
            if (FAILED(hr)) {
                return hr;
            }
        }
        CComPtr<IXMLDOMElement> semantic;
        hr = CreateElement(itemInfo, L"fdt:SemanticInformation", &semantic);
        if (FAILED(hr)) {
            return hr;
        }
        hr = AddAttribute(semantic, L"applicationDomain", BstrView(applicationDomain));
        if (FAILED(hr)) {
            return hr;
        }
        hr = AddAttribute(semantic, L"semanticId", BstrView(semanticId));
        if (FAILED(hr)) {
            return hr;
        }
        CComPtr<IXMLDOMElement> kind;
        // The kind is a child of the item, beside the semantic element and not inside it.
        hr = CreateElementWithNameSpace(itemInfo, L"ItemKind", kItemListNamespace, &kind);
        if (FAILED(hr)) {
            return hr;
        }
        return AddAttribute(kind, L"itemKind", BstrView(itemKind));
    });
}
