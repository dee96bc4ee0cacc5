/*
 * Turns a write request's XML into two parallel lists, item ids and item values, and serves them
 * by index. ParseText drops the old items, has the base class load the text and set up XPath
 * selection, then lets ReadRequestData walk the children of the item list. ParseRequestData runs
 * that same walk again on the document already loaded. The getters read only the stored members,
 * so they give what the last walk left there and do not touch the document.
 */
#include "xmldocs/SingleDevWriteRequest.h"

#include <limits>
#include <string_view>

namespace {

constexpr wchar_t kWriteSource[] = L"SingleDeviceWriteRequest";
constexpr wchar_t kItemList[] = L"fdt:FDT/fdt:DtmItemList";
constexpr wchar_t kWriteItemId[] = L"fdt:id";
// The item's children are time stamp, quality and the value holder.
constexpr long kValueHolderIndex = 2;

constexpr std::wstring_view kNumberData = L"NumberData";
constexpr wchar_t kNumber[] = L"number";
constexpr std::wstring_view kStringData = L"StringData";
constexpr wchar_t kString[] = L"string";

}  // namespace

SingleDevWriteRequest::SingleDevWriteRequest() : XmlDocumentComObject(kWriteSource) {}

SingleDevWriteRequest::~SingleDevWriteRequest() = default;

HRESULT SingleDevWriteRequest::ParseText(BSTR xmlData)
{
    // A new request: nothing of an earlier one stays, whether this one parses or not.
    ForgetItems();
    const HRESULT hr = ParseCommonForm(xmlData);
    if (FAILED(hr)) {
        return hr;
    }
    return ReadRequestData();
}

STDMETHODIMP SingleDevWriteRequest::ParseRequestData()
{
    // This entry comes straight from COM and needs its own guard; ParseText already runs inside
    // the guard of Parse.
    return CallGuarded([&] { return ReadRequestData(); });
}

HRESULT SingleDevWriteRequest::ReadRequestData()
{
    CComPtr<IXMLDOMNode> itemList;
    HRESULT hr = SelectNode(kItemList, &itemList);
    if (FAILED(hr)) {
        return hr;
    }
    // SelectNode reports no match as S_FALSE, which FAILED lets through, so the null list needs a
    // test of its own.
    if (!itemList) {
        return LogError(L"Failed to get DtmItemList");
    }
    CComPtr<IXMLDOMNodeList> items;
    hr = itemList->get_childNodes(&items);
    if (FAILED(hr)) {
        return hr;
    }
    long count = 0;
    if (items) {
        hr = items->get_length(&count);
        if (FAILED(hr)) {
            return hr;
        }
    }
    // Nothing of an earlier request stays behind, also when this one fails.
    ForgetItems();
    // The count is kept in a short, as callers index with a short: 32767 items pass, 32768 give
    // the overflow error with the lists left empty.
    if (count > std::numeric_limits<short>::max()) {
        return XMLOBJ_E_OVERFLOW;
    }
    m_itemNodes = items;
    m_itemCount = static_cast<short>(count);
    if (count == 0) {
        return XMLOBJ_E_SUBSCRIPTOUTOFRANGE;
    }
    // Both lists get their full length before the walk. If item 1 of 3 has an unreadable id, item
    // 0 is filled while items 1 and 2 keep id 0 and an empty value.
    m_itemIds.assign(static_cast<std::size_t>(count), 0);
    m_itemValues.resize(static_cast<std::size_t>(count));
    for (long index = 0; index < count; ++index) {
        CComPtr<IXMLDOMNode> item;
        hr = items->get_item(index, &item);
        if (FAILED(hr)) {
            return hr;
        }
        CComVariant id;
        // The conversion to VT_I2 is what makes iVal the valid field below. An item without the
        // attribute ends the walk with a failure.
        hr = ReadAttribute(item, kWriteItemId, VT_I2, &id);
        if (FAILED(hr)) {
            return hr;
        }
        m_itemIds[static_cast<std::size_t>(index)] = id.iVal;
        CComVariant value;
        hr = GetVariantValue(item, &value);
        if (FAILED(hr)) {
            return hr;
        }
        m_itemValues[static_cast<std::size_t>(index)] = std::move(value);
    }
    return S_OK;
}

void SingleDevWriteRequest::ForgetItems()
{
    m_itemNodes.Release();
    m_itemCount = 0;
    m_itemIds.clear();
    m_itemValues.clear();
}

HRESULT SingleDevWriteRequest::GetVariantValue(IXMLDOMNode* item, VARIANT* value)
{
    CComPtr<IXMLDOMNodeList> children;
    HRESULT hr = item->get_childNodes(&children);
    if (FAILED(hr)) {
        return hr;
    }
    CComPtr<IXMLDOMNode> holder;
    if (children) {
        hr = children->get_item(kValueHolderIndex, &holder);
        if (FAILED(hr)) {
            return hr;
        }
    }
    // An index past the end yields a null node, not a failure, so an item with only two children
    // keeps an empty value.
    if (!holder) {
        return S_OK;
    }
    CComPtr<IXMLDOMNode> data;
    hr = holder->get_firstChild(&data);
    if (FAILED(hr)) {
        return hr;
    }
    // A holder that is present but has no child is an error, unlike a missing holder.
    if (!data) {
        return XMLOBJ_E_OBJECTNOTSET;
    }
    CComBSTR localName;
    // The base name leaves out the prefix, so fdt:NumberData compares as NumberData.
    hr = data->get_baseName(&localName);
    if (FAILED(hr)) {
        return hr;
    }
    const wchar_t* attributeName = nullptr;
    if (BstrView(localName) == kNumberData) {
        attributeName = kNumber;
    } else if (BstrView(localName) == kStringData) {
        attributeName = kString;
    } else {
        return S_OK;
    }
    CComPtr<IXMLDOMNode> attribute;
    hr = FindAttribute(data, attributeName, &attribute);
    if (FAILED(hr)) {
        return hr;
    }
    // The value keeps the type the DOM gives it; unlike the id, it is not converted.
    return attribute->get_nodeTypedValue(value);
}

STDMETHODIMP SingleDevWriteRequest::GetItemListSize(short* size)
{
    if (size == nullptr) {
        return E_POINTER;
    }
    *size = m_itemCount;
    return S_OK;
}

STDMETHODIMP SingleDevWriteRequest::GetItemID(short* index, short* id)
{
    if (index == nullptr || id == nullptr) {
        return E_POINTER;
    }
    *id = 0;
    // Indexes start at 0: with three items 0 to 2 pass, while -1 and 3 are refused and the id
    // stays 0.
    if (*index < 0 || static_cast<std::size_t>(*index) >= m_itemIds.size()) {
        return XMLOBJ_E_SUBSCRIPTOUTOFRANGE;
    }
    *id = m_itemIds[static_cast<std::size_t>(*index)];
    return S_OK;
}

STDMETHODIMP SingleDevWriteRequest::GetItemValue(short* index, VARIANT* value)
{
    return CallGuarded([&]() -> HRESULT {
        if (index == nullptr || value == nullptr) {
            return E_POINTER;
        }
        // VariantInit overwrites without freeing, so the caller must not pass a variant that still
        // owns something. It also leaves a refused index with an empty value.
        VariantInit(value);
        if (*index < 0 || static_cast<std::size_t>(*index) >= m_itemValues.size()) {
            return XMLOBJ_E_SUBSCRIPTOUTOFRANGE;
        }
        // VariantCopy duplicates a string, so the caller clears its own copy and the stored one
        // stays valid.
        return VariantCopy(value, &m_itemValues[static_cast<std::size_t>(*index)]);
    });
}
